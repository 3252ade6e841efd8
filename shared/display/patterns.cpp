// patterns.cpp - the recurring dialogue patterns: numbers read in place, the Yes/No question,
// element lists and the entry-and-check forms, results menu, paged numeric listing, data file
// dialogue. Screens through the display model; the data file through the platform's one writer
// of named files (platform_files.h).
//
// [SECTION] Screen helpers
// [SECTION] Numbers read in place
// [SECTION] Yes/No question
// [SECTION] Element lists
// [SECTION] Polynomial entry and check
// [SECTION] Vector entry and check
// [SECTION] Matrix entry and check
// [SECTION] Results menu
// [SECTION] Numeric listing
// [SECTION] Data file
#include "display/patterns.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "display/display.h"
#include "display/menu.h"
#include "platform.h"
#include "platform_files.h"

namespace display {

// [SECTION] Screen helpers

void restore_screen() {
  select_graphics_mode();
  set_window(Window::standard);
  clear_screen();
  draw_frame();
}

void blank_rows(int first, int last) {
  for (int r = first; r <= last; ++r) blank_row(r, blank_col, row_blanks);
}

void continue_after_notes(int first_row, const Notes& notes, int key_row) {
  print_notes(first_row, notes);
  menu_continue(row_after_notes(first_row, notes, key_row));
}

// [SECTION] Numbers read in place

float read_number_at(int row, int col, std::string_view question, std::string_view prompt) {
  blank_rows(row, row);
  print_at(row, col, question);
  return input_number(prompt);
}

float ask_number(int row, int col, std::string_view question, Refusal refuse, void* context,
                 int reason_row, std::string_view prompt) {
  for (;;) {
    // A number taken wipes the reason of the try before (input_number).
    float v = read_number_at(row, col, question, prompt);
    const char* reason = refuse(context, v);
    if (reason == nullptr) return v;
    if (reason[0] != 0 && reason_row > 0) show_refusal(reason_row, reason);
  }
}

const char* refuse_not_positive(float v) { return v > 0 ? nullptr : ""; }

const char* refuse_zero(float v) { return v == 0 ? "" : nullptr; }

int read_order(const OrderPrompt& p) {
  std::string at_most =
      "   At most" + free_format(static_cast<float>(p.max_order)) + "is possible here.";
  float v = ask_number(
      p.row, p.col, p.prompt,
      [&](float value) -> const char* {
        // A fraction above 0 is not whole whatever the least order is (0.5 as 1.5).
        const bool whole = is_whole(value);
        if (!whole && value > 0 && p.not_whole != nullptr) return p.not_whole;
        if (value < static_cast<float>(p.min_order)) return "";
        if (!whole) return p.not_whole != nullptr ? p.not_whole : "";
        if (value > static_cast<float>(p.max_order)) {
          return p.reason != nullptr ? p.reason : at_most.c_str();
        }
        return nullptr;
      },
      p.reason_row, p.entry_prompt);
  return static_cast<int>(v);
}

// [SECTION] Yes/No question

bool ask_yes_no(int question_row, int yes_no_row, const char* question, Answer default_answer) {
  print_at(question_row, text_col, question);
  std::string answer;
  menu_yes_no(yes_no_row, default_answer == Answer::yes ? "y" : "n", answer);
  return default_answer == Answer::yes ? answer == "1" : answer == "2";
}

// [SECTION] Element lists

std::string element_label(const char* prefix, int i, const char* close) {
  return prefix + free_format(static_cast<float>(i)) + close;
}

std::string element_label(const char* prefix, int i, int j, const char* close) {
  return prefix + free_format(static_cast<float>(i)) + "," + free_format(static_cast<float>(j)) +
         close;
}

namespace {

std::string element_label(const ElementList& l, int i, int j) {
  return l.columns > 0 ? display::element_label(l.prefix, i, j, l.close)
                       : display::element_label(l.prefix, i, l.close);
}

float& element(const ElementList& l, int i, int j) {
  return l.columns > 0 ? l.values[i * l.stride + j] : l.values[i];
}

// Walks the elements in order and pages as the layout says; write(row, label, value). A page
// that ends with a Continue shows the notes right above its key box, and ends before them.
template <class Write>
int walk_list(const ElementList& l, const ListPaging& p, const Notes& notes, Write&& write) {
  int row = p.first_row;
  int last_row = p.first_row - 1;
  int columns = l.columns > 0 ? l.columns : 1;
  bool band_reached = false;
  const bool paged_notes = !notes.empty() && p.page_last_row > 0 && p.continue_row > 0;
  const int notes_row = row_above_key_box(p.continue_row) - notes.count + 1;
  const int page_last_row =
      paged_notes ? std::min(p.page_last_row, notes_row - 1) : p.page_last_row;
  for (int i = l.first; i <= l.last; ++i) {
    for (int j = 1; j <= columns; ++j) {
      write(row, element_label(l, i, j), element(l, i, j));
      last_row = row;
      if (page_last_row > 0 && row >= page_last_row) {
        if (paged_notes) print_notes(notes_row, notes);
        if (p.continue_row > 0) menu_continue(p.continue_row);
        band_reached = band_reached || p.continue_row >= display::last_row;
        clear_inside();
        if (p.heading != nullptr) print_line_at(p.heading_row, text_col, p.heading);
        row = p.next_first_row;
        last_row = row - 1;
      } else {
        ++row;
      }
    }
  }
  // A Continue on the last row reached into the frame's band: once the list is done the
  // frame is drawn again.
  if (band_reached) draw_frame();
  return last_row;
}

}  // namespace

int enter_elements(const ElementList& list, const ListPaging& paging) {
  return walk_list(list, paging, Notes{}, [&](int row, const std::string& label, float& value) {
    print_at(row, paging.col, label);
    value = input_number(" ");
  });
}

int check_elements(const ElementList& list, const ListPaging& paging, const Notes& notes) {
  return walk_list(list, paging, notes, [&](int row, const std::string& label, float& value) {
    print_at(row, paging.col, label + free_format(value) + std::string(10, ' '));
  });
}

// [SECTION] Polynomial entry and check

int entry_and_check(const EntryCheckForm& form, int* question_row) {
  int groups = std::clamp(form.group_count, 1, 2);
  auto new_page = [&] {
    clear_inside();
    form.header();
  };
  for (;;) {
    int n = read_order(form.order);
    // On one page the question stands on the row after the last element, Yes/No two below.
    int one_page_yes_no = form.heading_row + 2;
    for (int g = 0; g < groups; ++g) one_page_yes_no += 1 + n + form.group[g].extra;
    bool paged = form.header != nullptr && !fits(one_page_yes_no);
    int heading_row[2] = {0, 0};
    ElementList list[2];
    int row = form.heading_row;
    for (int g = 0; g < groups; ++g) {
      const ElementGroup& group = form.group[g];
      if (paged && g > 0) {
        menu_continue(foot_key_row);
        new_page();
        row = form.heading_row;
      }
      heading_row[g] = row;
      print_line_at(row, text_col, group.heading);
      list[g] = ElementList{.prefix = group.prefix,
                            .close = form.close,
                            .values = group.values,
                            .first = 0,
                            .last = n - 1 + group.extra};
      enter_elements(list[g], ListPaging{.col = form.col, .first_row = row + 1});
      row += 1 + (n + group.extra);
    }
    // The check listing over the same rows (or pages): each row wiped first, so that no part
    // of a long typed answer stays beside the value.
    int last_row = row - 1;
    for (int g = 0; g < groups; ++g) {
      if (paged) {
        if (g > 0) menu_continue(foot_key_row);
        new_page();
      }
      const ElementGroup& group = form.group[g];
      blank_rows(heading_row[g], heading_row[g] + n + group.extra);
      print_line_at(heading_row[g], text_col, group.check_heading);
      last_row =
          check_elements(list[g], ListPaging{.col = form.col, .first_row = heading_row[g] + 1});
    }
    if (question_row != nullptr) *question_row = last_row + 1;
    if (!ask_yes_no(last_row + 1, last_row + 1 + answer_gap, "   Want to correct them? ",
                    form.default_answer)) {
      return n;
    }
    if (paged) {
      new_page();
    } else {
      blank_rows(form.order.row, form.blank_last_row);
    }
  }
}

// [SECTION] Vector entry and check

void vector_entry_and_check(const VectorForm& form) {
  const ElementList entry{.prefix = form.prefix,
                          .close = form.close,
                          .values = form.values,
                          .first = form.first,
                          .last = form.last};
  ElementList check = entry;
  if (form.check_close != nullptr) check.close = form.check_close;
  const int count = form.last - form.first + 1;
  const int entry_row = form.heading_row + 2;
  for (;;) {
    clear_inside();
    if (form.header != nullptr) form.header(form.context);
    print_line_at(form.heading_row, text_col, form.heading);
    enter_elements(entry, ListPaging{.first_row = entry_row});
    int check_heading_row = entry_row + count - 1 + form.check_gap;
    int question_row = check_heading_row + 2 + count - 1 + form.question_gap;
    if (!fits(question_row + form.yes_no_gap)) {
      // The listing would run into the band: it goes on a page of its own.
      clear_inside();
      check_heading_row = top_row;
      question_row = check_heading_row + 2 + count - 1 + form.question_gap;
    }
    print_line_at(check_heading_row, text_col, form.check_heading);
    check_elements(check, ListPaging{.first_row = check_heading_row + 2});
    if (!ask_yes_no(question_row, question_row + form.yes_no_gap, form.question,
                    form.default_answer)) {
      return;
    }
  }
}

// [SECTION] Matrix entry and check

int matrix_entry_and_check(const MatrixForm& form, MatrixIntro intro, void* context) {
  for (;;) {
    clear_inside();
    const int n = intro(context);
    const ElementList list{.prefix = form.prefix,
                           .close = form.close,
                           .values = &(*form.values)[0][0],
                           .first = 1,
                           .last = n,
                           .columns = n,
                           .stride = numeric::max_order + 1};
    if (form.entry_heading != nullptr) {
      print_line_at(form.entry_heading_row, text_col, form.entry_heading);
    }
    int last = enter_elements(list, form.entry);
    if (form.continue_after_entry) menu_continue(last + 2);
    clear_inside();
    print_line_at(form.check_heading_row, text_col, form.check_heading);
    last = check_elements(list, form.check);
    if (form.continue_after_check > 0) menu_continue(form.continue_after_check);
    if (!ask_yes_no(last + 2, last + 2 + form.yes_no_gap, form.question, form.default_answer)) {
      return n;
    }
  }
}

// [SECTION] Results menu

int results_menu_notes_row(const ResultsMenu& m, const Notes& notes) {
  int lowest = 0;
  for (int i = 0; i < std::clamp(m.item_count, 1, 9); ++i)
    lowest = std::max(lowest, m.items[i].row);
  const int below = lowest + 2;
  return fits(below + notes.count - 1) ? below : m.question_row - notes.count;
}

int results_menu(MenuTables& t, const ResultsMenu& m, const Notes& notes) {
  print_at(m.question_row, m.question_col, m.question);
  print_notes(results_menu_notes_row(m, notes), notes);
  int count = std::clamp(m.item_count, 1, 9);
  for (int i = 1; i <= count; ++i) {
    t.item_pos[i][1] = static_cast<int16_t>(m.items[i - 1].row);
    t.item_pos[i][2] = static_cast<int16_t>(m.items[i - 1].col);
    t.item_pos[i][3] = -1;
    t.item_text[i] = m.items[i - 1].text;
  }
  t.item_count = static_cast<int16_t>(count);
  menu_select(t.item_pos, key_labels(), t.item_text, t.item_count, t.menu_choice);
  return t.menu_choice[0] - '0';
}

// [SECTION] Numeric listing

namespace {

// The last row of the notes on a page with a Continue, and on a last page without one.
int notes_end_row(const Listing& l) { return row_above_key_box(l.continue_row); }
int last_notes_end_row(const Listing& l) {
  return !l.continue_after_last && l.menu_row > 0 ? l.menu_row - 1 : notes_end_row(l);
}

int page_span(const Listing& l, int note_count) {
  return (listing_page_lines(l, note_count) - 1) * std::max(l.step, 1);
}

}  // namespace

int listing_page_lines(const Listing& l, int note_count) {
  int lines = std::max(l.page_lines, 2);
  if (note_count > 0) {
    // The lines end on the row above the first note, on every page alike.
    const int end = std::min(notes_end_row(l), last_notes_end_row(l)) - note_count;
    lines = std::max(std::min(lines, end - l.first_row + 1), 2);
  }
  return lines;
}

int listing_pages(const Listing& l, int note_count) {
  int span = page_span(l, note_count);
  if (l.last <= l.first) return 1;
  return (l.last - l.first + span - 1) / span;
}

void numeric_listing(const Listing& l, ListingHeading heading, ListingLine line, void* context,
                     const Notes& notes) {
  int pages = listing_pages(l, notes.count);
  int span = page_span(l, notes.count);
  int step = std::max(l.step, 1);
  for (int page = 1; page <= pages; ++page) {
    int start = l.first + (page - 1) * span;
    int end = std::min(start + span, l.last);
    clear_inside();
    heading(context, page);
    int row = l.first_row;
    for (int index = start; index <= end; index += step) line(context, index, row++);
    const bool with_continue = page < pages || l.continue_after_last;
    const int notes_end = with_continue ? notes_end_row(l) : last_notes_end_row(l);
    print_notes(notes_end - notes.count + 1, notes);
    if (with_continue) menu_continue(l.continue_row);
  }
}

// [SECTION] Data file

namespace {

constexpr const char* error_line = "Incorrect drive specified or no disk in the drive.";
// The name is typed after the prompt's blank at (name_row, prompt_col), from column 11 on,
// and may go on at (name_row + 1, name_col): 68 characters on each row.
constexpr int name_row = 9;
constexpr int prompt_col = 10;
constexpr int name_col = 11;
constexpr size_t name_cells_first_row = 68;
constexpr const char* name_too_long = "The name is longer than the two rows above hold.";

// The records, in index order, each with its CR LF, written in blocks as they are formed.
bool write_records(platform::OutFile& file, const DataFile& f, DataRecord record, void* context,
                   platform::FileError& e) {
  char buffer[4096];
  size_t used = 0;
  int fields = std::clamp(f.field_count, 1, max_fields);
  for (int index = f.first_record; index <= f.last_record; ++index) {
    float values[max_fields] = {};
    record(context, index, values);
    // A record (at most max_fields numbers of 13 characters, their commas and CR LF) always
    // fits the buffer once it is written out.
    const std::string text = record_text(values, fields);
    if (used + text.size() + 2 > sizeof buffer) {
      if (!platform::write_data(file, buffer, used, e)) return false;
      used = 0;
    }
    std::memcpy(buffer + used, text.data(), text.size());
    used += text.size();
    buffer[used++] = '\r';
    buffer[used++] = '\n';
  }
  return platform::write_data(file, buffer, used, e);
}

}  // namespace

bool data_file_path(std::string_view typed, std::string& path, std::string& reason) {
  reason.clear();
  size_t begin = typed.find_first_not_of(" \t");
  if (begin == std::string_view::npos) return false;
  size_t end = typed.find_last_not_of(" \t");
  std::string_view name = typed.substr(begin, end - begin + 1);
  if (name.size() >= 2 && name[1] == ':' &&
      ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'))) {
    reason = std::string(name.substr(0, 2)) +
             " names no drive on this system; type the folder and name without it";
    return false;
  }
  // Typed characters are code-page-437 bytes; names on the disk are UTF-8.
  path = platform::utf8_of_cp437(name);
  std::replace(path.begin(), path.end(), '\\', '/');
  if (path.back() == '/') {
    reason = "The name of the file is missing after the folder.";
    return false;
  }
  path += ".txt";
  return true;
}

int write_data_file(const std::string& path, const DataFile& f, DataRecord record, void* context,
                    std::string& reason) {
  platform::OutFile file;
  platform::FileError e;
  if (platform::open_file(path, file, e)) {
    if (write_records(file, f, record, context, e)) {
      platform::finish_file(file, e);
    } else {
      platform::discard_file(file);
    }
  }
  reason = e.reason;
  return e.code;
}

bool data_file_dialogue(const DataFile& f, DataRecord record, void* context) {
  clear_inside();
  print_at(top_row, text_col,
           "For this data file a .txt extension will be assigned automatically.");
  print_at(5, text_col, "Input the drive:\\directory\\filename without an extension");
  print_at(7, text_col,
           "The \\directory may be omitted if you want to write to the root directory");
  size_t previous = 0;
  bool error_shown = false;
  for (;;) {
    // The blanks of this screen, or more if the previous answer was longer (up to column 78);
    // a name that went on to row 10 is wiped there too.
    int blanks = std::max(f.name_blanks, static_cast<int>(std::min<size_t>(previous + 1, 69)));
    blank_row(name_row, prompt_col, std::min(blanks, 69));
    if (previous > name_cells_first_row) blank_row(name_row + 1, name_col, 79 - name_col);
    locate(name_row, prompt_col);
    const TypedText typed = input_text(" ", 1, name_col);
    previous = typed.text.size();
    std::string path;
    std::string reason;
    bool valid = false;
    if (!typed.shown) {
      reason = name_too_long;
    } else {
      valid = data_file_path(typed.text, path, reason);
      if (!valid && reason.empty()) {
        clear_inside();
        return false;
      }
    }
    // The lines of a failure before go before the file is written: what stands then is this
    // name's outcome only.
    if (error_shown) blank_rows(11, 12);
    if (valid && write_data_file(path, f, record, context, reason) == 0) break;
    print_at(11, text_col, error_line);
    print_at(12, text_col, reason.substr(0, 70));
    error_shown = true;
  }
  menu_continue(13);
  clear_inside();
  return true;
}

}  // namespace display
