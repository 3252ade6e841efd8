// menu.h - the menu selector: key boxes, choice by digit key or left button, the flash.
// Each program owns one MenuTables and passes it to every menu it shows.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

namespace display {

// item_pos[i][1] text row, [2] text column of the key label, [3] state (-1 normal, 0 pressed).
using ItemPos = int16_t[11][4];
using ItemStrings = std::string[11];

struct MenuTables {
  ItemPos item_pos{};
  ItemStrings item_text;
  int16_t item_count = 0;
  std::string menu_choice;
};

void menu_select(ItemPos& item_pos, const std::string* item_keys, const std::string* item_text,
                 int16_t item_count, std::string& menu_choice);
void draw_menu_item(int row, int col, const std::string& key, const std::string& text, int state);
void track_menu_pointer(ItemPos& item_pos, const std::string* item_keys, int16_t item_count, int x,
                        int y);

// One "Continue" item at (row, key_col); returns when it is chosen. Rows are whole: no screen
// places a key box between two rows.
void menu_continue(int row);
// "Yes"/"No" at (row, key_col) and (row, key_col_2), the default on the left; answer "1" (left)
// or "2".
void menu_yes_no(int row, const std::string& default_answer, std::string& answer);

// Convenience over menu_select: fills the tables with the items (rows, columns, texts; keys
// from the key label table, states normal), shows the menu and returns the chosen digit 1..n.
struct MenuItem {
  int row;
  int col;
  const char* text;
};
int choose(MenuTables& t, std::initializer_list<MenuItem> items);

}  // namespace display
