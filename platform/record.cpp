// record.cpp - the event script of a session (record.h): the lines of the events a program
// takes, for the window's recording and the page's.
#include "record.h"

#include <cstdio>

#include "backend.h"

namespace platform::detail {

namespace {

struct KeyLine {
  uint16_t code;  // as in Input::keys
  const char* line;
};
const KeyLine key_lines[] = {
    {'\r', "enter"},        {'\b', "key backspace"}, {27, "key escape"},
    {'\t', "key tab"},      {256 + 72, "key up"},    {256 + 80, "key down"},
    {256 + 75, "key left"}, {256 + 77, "key right"}, {256 + 71, "key home"},
    {256 + 79, "key end"},  {256 + 73, "key pgup"},  {256 + 81, "key pgdn"},
    {256 + 82, "key ins"},  {256 + 83, "key del"},   {256 + 59, "key f1"},
    {256 + 60, "key f2"},   {256 + 61, "key f3"},    {256 + 62, "key f4"},
    {256 + 63, "key f5"},   {256 + 64, "key f6"},    {256 + 65, "key f7"},
    {256 + 66, "key f8"},   {256 + 67, "key f9"},    {256 + 68, "key f10"},
    {256 + 133, "key f11"}, {256 + 134, "key f12"},
};

void put(Recorder& r, const char* text) {
  if (r.write != nullptr && !r.write(text)) r.write = nullptr;
}

}  // namespace

void record_start(Recorder& r, bool (*write)(const char* text)) {
  r = Recorder{};
  r.write = write;
}

bool recording(const Recorder& r) { return r.write != nullptr; }

// Blanks at the end of the run are written as "key space" lines, so that no line of the script
// ends in a blank an editor might drop.
void record_flush(Recorder& r) {
  if (r.run_len <= 0) return;
  int len = r.run_len, spaces = 0;
  while (len > 0 && r.run[len - 1] == ' ') --len, ++spaces;
  r.run[len] = '\0';
  r.run_len = r.run_chars = 0;
  if (len > 0) {
    put(r, "type ");
    put(r, r.run);
    put(r, "\n");
  }
  for (int i = 0; i < spaces; ++i) put(r, "key space\n");
}

void record_line(Recorder& r, const char* line) {
  if (!recording(r)) return;
  record_flush(r);
  put(r, line);
  put(r, "\n");
}

void record_key(Recorder& r, uint16_t code) {
  if (!recording(r)) return;
  if (code >= 32 && code < 256 && code != 127) {
    const char32_t u = unicode_of_cp437(static_cast<unsigned char>(code));
    char* o = r.run + r.run_len;
    if (u < 0x80) {
      *o++ = static_cast<char>(u);
    } else if (u < 0x800) {
      *o++ = static_cast<char>(0xC0 | (u >> 6));
      *o++ = static_cast<char>(0x80 | (u & 0x3F));
    } else {
      *o++ = static_cast<char>(0xE0 | (u >> 12));
      *o++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      *o++ = static_cast<char>(0x80 | (u & 0x3F));
    }
    r.run_len = static_cast<int>(o - r.run);
    if (++r.run_chars == max_type_run) record_flush(r);
    return;
  }
  for (const KeyLine& k : key_lines) {
    if (k.code == code) return record_line(r, k.line);
  }
}

void record_button(Recorder& r, bool down) {
  const Input& in = input();
  if (!recording(r) || !in.mouse_present) return;
  if (down || !r.have_pos || in.x != r.x || in.y != r.y) {
    char line[40];
    std::snprintf(line, sizeof line, "move %d %d", in.x, in.y);
    record_line(r, line);
    r.have_pos = true;
    r.x = in.x;
    r.y = in.y;
  }
  record_line(r, down ? "press" : "release");
}

}  // namespace platform::detail
