// script_reference.h - a second, independent reading of the event script of the headless back
// end, for the fuzz target and the regression tests: what a whole script must deliver, event by
// event, and where it must stop. Written from the headless contract:
//   one event per line; blank lines and lines whose first non-blank character is # are skipped;
//   type TEXT (each character after the first blank, verbatim), enter, key NAME, move X Y,
//   press, release, click X Y, snap NAME; any other line stops with status 2 naming its line;
//   a used-up script ends with status 3.
// Where the contract leaves room, the reading follows the back end's stated limits: a line
// holds at most 1024 bytes and no NUL byte, a trailing CR is dropped, keywords and key names
// are taken in either case, TEXT is UTF-8 and each character must have a code-page-437 code,
// a coordinate is a whole number of at most 6 digits with an optional sign, a snapshot name
// is one word that is not "." or ".." and holds no "/".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz_ref {

// What a program sees of the script: a key (0..255 a character, 256 + scan code an extended
// key), the mouse after an event (shown only when something a program can read changed: the
// pointer, the button, a press), or a snapshot.
struct Seen {
  enum Kind { a_key, a_mouse_change, a_snapshot } kind;
  int key;
  int x, y, buttons, presses;
  std::string name;
  bool operator==(const Seen& o) const {
    return kind == o.kind && key == o.key && x == o.x && y == o.y && buttons == o.buttons &&
           presses == o.presses && name == o.name;
  }
};

struct ScriptVerdict {
  std::vector<Seen> seen;
  int status;  // 3: the script was used up; 2: refused at line bad_line
  int bad_line;
};

// The code-page-437 code of a Unicode character other than ASCII, or -1; filled by the caller
// from the platform's font table (data, not the parser).
using Cp437Of = int (*)(char32_t u);

namespace detail_ref {

inline char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

inline bool word_is(const std::string& w, const char* name) {
  size_t i = 0;
  for (; name[i] != '\0'; ++i) {
    if (i >= w.size() || lower(w[i]) != name[i]) return false;
  }
  return i == w.size();
}

// Strict UTF-8: shortest forms only, no surrogates, at most 3 bytes (code page 437 has nothing
// beyond U+FFFF). Returns false for a malformed sequence.
inline bool decode_utf8(const std::string& s, size_t& i, char32_t& u) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) {
    u = c;
    ++i;
    return true;
  }
  int extra;
  char32_t min;
  if (c >= 0xC2 && c <= 0xDF) {
    extra = 1;
    u = c & 0x1F;
    min = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    extra = 2;
    u = c & 0x0F;
    min = 0x800;
  } else {
    return false;
  }
  ++i;
  for (int k = 0; k < extra; ++k, ++i) {
    if (i >= s.size()) return false;
    const unsigned char t = static_cast<unsigned char>(s[i]);
    if ((t & 0xC0) != 0x80) return false;
    u = (u << 6) | (t & 0x3F);
  }
  return u >= min && !(u >= 0xD800 && u <= 0xDFFF);
}

// The key of one character, or -1.
inline int key_of(char32_t u, Cp437Of cp437_of) {
  if (u == 0) return -1;
  if (u < 0x80) return static_cast<int>(u);
  return cp437_of(u);
}

inline bool whole_number(const std::string& w, int& v) {
  size_t i = 0;
  bool negative = false;
  if (i < w.size() && (w[i] == '+' || w[i] == '-')) negative = w[i++] == '-';
  if (i == w.size() || w.size() - i > 6) return false;
  int value = 0;
  for (; i < w.size(); ++i) {
    if (w[i] < '0' || w[i] > '9') return false;
    value = value * 10 + (w[i] - '0');
  }
  v = negative ? -value : value;
  return true;
}

struct KeyName {
  const char* name;
  int key;
};
// The contract's key names and the codes a program reads for them (extended keys: 256 + the
// PC scan code).
constexpr KeyName key_names[] = {
    {"enter", 13},       {"escape", 27},     {"backspace", 8},   {"tab", 9},
    {"space", 32},       {"up", 256 + 72},   {"down", 256 + 80}, {"left", 256 + 75},
    {"right", 256 + 77}, {"home", 256 + 71}, {"end", 256 + 79},  {"pgup", 256 + 73},
    {"pgdn", 256 + 81},  {"ins", 256 + 82},  {"del", 256 + 83},  {"f1", 256 + 59},
    {"f2", 256 + 60},    {"f3", 256 + 61},   {"f4", 256 + 62},   {"f5", 256 + 63},
    {"f6", 256 + 64},    {"f7", 256 + 65},   {"f8", 256 + 66},   {"f9", 256 + 67},
    {"f10", 256 + 68},   {"f11", 256 + 133}, {"f12", 256 + 134},
};

}  // namespace detail_ref

// The whole script as a program polling keys and mouse in turn sees it, the pointer confined
// to the whole screen (0..639, 0..479) and starting at (0, 0).
inline ScriptVerdict reference_script(const std::string& script, Cp437Of cp437_of) {
  using namespace detail_ref;
  ScriptVerdict v{{}, 3, 0};
  int mx = 0, my = 0, mb = 0;
  auto mouse = [&](int x, int y, int b, bool press) {
    x = x < 0 ? 0 : (x > 639 ? 639 : x);
    y = y < 0 ? 0 : (y > 479 ? 479 : y);
    if (x == mx && y == my && b == mb && !press) return;
    mx = x;
    my = y;
    mb = b;
    v.seen.push_back(Seen{Seen::a_mouse_change, 0, mx, my, mb, press ? 1 : 0, ""});
  };
  auto key = [&](int k) { v.seen.push_back(Seen{Seen::a_key, k, 0, 0, 0, 0, ""}); };
  auto refuse = [&](int line) {
    v.status = 2;
    v.bad_line = line;
    return v;
  };

  size_t pos = 0;
  int line_no = 0;
  while (pos < script.size()) {
    size_t nl = script.find('\n', pos);
    const size_t end = nl == std::string::npos ? script.size() : nl;
    std::string line = script.substr(pos, end - pos);
    pos = nl == std::string::npos ? script.size() : nl + 1;
    ++line_no;
    if (line.find('\0') != std::string::npos) return refuse(line_no);
    if (line.size() > 1024) return refuse(line_no);
    if (!line.empty() && line.back() == '\r') line.pop_back();

    // Words separated by blanks (space, tab); the keyword is the first.
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    size_t i = 0;
    while (i < line.size() && blank(line[i])) ++i;
    if (i == line.size() || line[i] == '#') continue;
    const size_t kw_begin = i;
    while (i < line.size() && !blank(line[i])) ++i;
    const std::string kw = line.substr(kw_begin, i - kw_begin);
    std::vector<std::string> words;
    for (size_t j = i;;) {
      while (j < line.size() && blank(line[j])) ++j;
      if (j == line.size()) break;
      const size_t b = j;
      while (j < line.size() && !blank(line[j])) ++j;
      words.push_back(line.substr(b, j - b));
    }

    if (word_is(kw, "type")) {
      // The text starts after the one blank that ends the keyword.
      const std::string text = i < line.size() ? line.substr(i + 1) : std::string();
      std::vector<int> keys;
      for (size_t j = 0; j < text.size();) {
        char32_t u;
        if (!decode_utf8(text, j, u)) return refuse(line_no);
        const int k = key_of(u, cp437_of);
        if (k < 0) return refuse(line_no);
        keys.push_back(k);
      }
      for (int k : keys) key(k);
    } else if (word_is(kw, "enter")) {
      if (!words.empty()) return refuse(line_no);
      key(13);
    } else if (word_is(kw, "press") || word_is(kw, "release")) {
      if (!words.empty()) return refuse(line_no);
      const bool press = word_is(kw, "press");
      mouse(mx, my, press ? 1 : 0, press);
    } else if (word_is(kw, "key")) {
      if (words.size() != 1) return refuse(line_no);
      const std::string& w = words[0];
      size_t j = 0;
      char32_t u = 0;
      int k = -1;
      if (decode_utf8(w, j, u) && j == w.size()) k = key_of(u, cp437_of);
      if (!(k >= 32 && k != 127)) {
        k = -1;
        for (const KeyName& kn : key_names) {
          if (word_is(w, kn.name)) k = kn.key;
        }
        if (k < 0) return refuse(line_no);
      }
      key(k);
    } else if (word_is(kw, "move") || word_is(kw, "click")) {
      int x, y;
      if (words.size() != 2 || !whole_number(words[0], x) || !whole_number(words[1], y)) {
        return refuse(line_no);
      }
      mouse(x, y, mb, false);
      if (word_is(kw, "click")) {
        mouse(mx, my, 1, true);
        mouse(mx, my, 0, false);
      }
    } else if (word_is(kw, "snap")) {
      if (words.size() != 1 || words[0] == "." || words[0] == ".." ||
          words[0].find('/') != std::string::npos) {
        return refuse(line_no);
      }
      v.seen.push_back(Seen{Seen::a_snapshot, 0, 0, 0, 0, 0, words[0]});
    } else {
      return refuse(line_no);
    }
  }
  return v;
}

}  // namespace fuzz_ref
