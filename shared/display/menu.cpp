// menu.cpp - the menu selector: key boxes, choice by digit key or left button, the flash.
// Uses the platform's pixel operations only; knows nothing about dialogues.
#include "display/menu.h"

#include <algorithm>
#include <string>

#include "display/display.h"
#include "platform.h"

namespace display {

namespace {

constexpr int key_pair = (9 << 8) | 0;  // white digit on the blue box

// The area is inclusive and worked out from the text cell. For row 8, column 12 it is x 81 to 101
// and y 111 to 133, while the box face drawn there starts at y 109.
bool in_mouse_area(int row, int col, int x, int y) {
  return x >= 8 * col - 15 && x <= 8 * col + 5 && y >= 16 * row - 17 && y <= 16 * row + 5;
}

}  // namespace

// State 0 draws the pressed look and any other value the raised one. Both fill the same outer
// rectangle, (x - 3, y - 3) to (x + 23, y + 25), so one drawn over the other leaves no old pixels.
// An empty text changes the box alone and leaves the printed label as it is.
void draw_menu_item(int row, int col, const std::string& key, const std::string& text, int state) {
  int x = 8 * col - 15;
  int y = 16 * row - 19;
  platform::mouse_hide();
  if (state != 0) {
    platform::fill_box_px(x, y, x + 20, y + 22, 9);
    for (int k = 1; k <= 2; ++k) {
      platform::draw_line_px(x - k, y - k, x + 20 + k, y - k, 0);
      platform::draw_line_px(x - k, y - k, x - k, y + 22 + k, 0);
      platform::draw_line_px(x - k + 1, y + 22 + k, x + 20 + k, y + 22 + k, 0);
      platform::draw_line_px(x + 20 + k, y + 22 + k, x + 20 + k, y - k + 1, 0);
    }
    platform::box_outline_px(x - 3, y - 3, x + 23, y + 25, 14);
  } else {
    platform::fill_box_px(x, y, x + 22, y + 24, 9);
    for (int k = 1; k <= 2; ++k) {
      platform::draw_line_px(x - k, y - k, x + 22, y - k, 8);
      platform::draw_line_px(x - k, y - k, x - k, y + 24, 8);
    }
    platform::box_outline_px(x - 3, y - 3, x + 23, y + 25, 14);
    platform::box_outline_px(x - 2, y - 2, x + 22, y + 24, 14);
  }
  platform::draw_cell_text(row, col, key, key_pair);
  print_at(row, col + 3, text);
  platform::mouse_show();
}

// Slot 3 of each item remembers the look on screen, 0 pressed and -1 raised, so a box is redrawn
// only when the pointer enters or leaves it. menu_select reads the same slot to find the choice on
// release.
void track_menu_pointer(ItemPos& item_pos, const std::string* item_keys, int16_t item_count, int x,
                        int y) {
  for (int i = 1; i <= item_count; ++i) {
    int row = item_pos[i][1];
    int col = item_pos[i][2];
    bool inside = in_mouse_area(row, col, x, y);
    if (inside && item_pos[i][3] != 0) {
      draw_menu_item(row, col, item_keys[i], "", 0);
      item_pos[i][3] = 0;
    } else if (!inside && item_pos[i][3] == 0) {
      draw_menu_item(row, col, item_keys[i], "", -1);
      item_pos[i][3] = -1;
    }
  }
}

void menu_select(ItemPos& item_pos, const std::string* item_keys, const std::string* item_text,
                 int16_t item_count, std::string& menu_choice) {
  // The tables count from 1 and hold ten choices. Three items accept "123"; ten accept
  // "1234567890", the tenth answering to 0.
  int n = std::clamp<int>(item_count, 1, 10);
  std::string valid = "1";
  for (int i = 2; i <= n; ++i) valid += std::to_string(i).back();
  for (int i = 1; i <= n; ++i) {
    item_pos[i][3] = -1;
    draw_menu_item(item_pos[i][1], item_pos[i][2], item_keys[i], item_text[i], -1);
  }
  // The limits come from the first and last items alone, so items must be listed from top left to
  // bottom right.
  platform::mouse_confine(2 * item_pos[1][1] - 2, item_pos[1][2] - 4, 2 * item_pos[n][1] + 2,
                          std::min(item_pos[n][2] + 10, 80));
  platform::mouse_show();
  bool held = false;
  std::string answer;
  for (;;) {
    int status = 0, count = 0, x = 0, y = 0;
    platform::mouse_read_presses(1, status, count, x, y);
    // Without a new press the current pointer position is used, so the pressed look follows a
    // drag.
    if (count == 0) {
      int buttons = 0;
      platform::mouse_read_state(x, y, buttons);
    }
    if (status == 1) {
      held = true;
      track_menu_pointer(item_pos, item_keys, static_cast<int16_t>(n), x, y);
    } else if (held) {
      held = false;
      // The choice falls on release, at the final position: letting go outside every box leaves no
      // item pressed and the loop goes on.
      track_menu_pointer(item_pos, item_keys, static_cast<int16_t>(n), x, y);
      for (int i = 1; i <= n; ++i) {
        if (item_pos[i][3] == 0) answer = item_keys[i];
      }
    } else {
      answer = platform::key_read();
    }
    if (answer.size() == 1 && valid.find(answer) != std::string::npos) break;
  }
  platform::mouse_hide();
  int k = answer == "0" ? 10 : answer[0] - '0';
  // The flash: pressed look until the counter has advanced twice, then the normal look.
  uint32_t t0 = platform::read_ticks();
  draw_menu_item(item_pos[k][1], item_pos[k][2], item_keys[k], item_text[k], 0);
  // Counting starts partway through a tick, so the flash lasts between one and two full ticks.
  while (platform::read_ticks() - t0 < 2u) {
  }
  draw_menu_item(item_pos[k][1], item_pos[k][2], item_keys[k], item_text[k], -1);
  // A key box on the last row reaches into the frame's band: the frame is drawn again.
  for (int i = 1; i <= n; ++i) {
    if (item_pos[i][1] >= last_row) {
      draw_frame();
      break;
    }
  }
  menu_choice = answer;
}

int choose(MenuTables& t, std::initializer_list<MenuItem> items) {
  int i = 0;
  for (const MenuItem& item : items) {
    // An eleventh item stops the copy with i at 11; menu_select clamps that count to 10.
    if (++i > 10) break;
    t.item_pos[i][1] = static_cast<int16_t>(item.row);
    t.item_pos[i][2] = static_cast<int16_t>(item.col);
    t.item_pos[i][3] = -1;
    t.item_text[i] = item.text;
  }
  t.item_count = static_cast<int16_t>(i);
  menu_select(t.item_pos, key_labels(), t.item_text, t.item_count, t.menu_choice);
  return t.menu_choice == "0" ? 10 : t.menu_choice[0] - '0';
}

void menu_continue(int row) {
  MenuTables t;
  choose(t, {{row, key_col, "Continue"}});
}

// The answer is the position "1" or "2", not a letter. With default "y", "1" means Yes; with any
// default other than "y" or "Y", "1" means No, so the caller must read it against the same
// default.
void menu_yes_no(int row, const std::string& default_answer, std::string& answer) {
  MenuTables t;
  bool yes_first = default_answer == "y" || default_answer == "Y";
  choose(t, {{row, key_col, yes_first ? "Yes" : "No"}, {row, key_col_2, yes_first ? "No" : "Yes"}});
  answer = t.menu_choice;
}

}  // namespace display
