// headless.cpp - the back end without a window: input from an event script (VLM_SCRIPT or
// standard input), snapshots on request, a virtual tick counter. Script events enter the same
// key queue and mouse driver that window events fill.
//
// Delivery: key_read takes the next event only if it is a key; key_wait takes events until a
// key, applying mouse events on the way; mouse_read_presses takes the next event only if it is
// a mouse event, one per call; mouse_read_state takes none. A snap is carried out when the
// program next reads a key or the presses (the calls that take events), before any later event
// is taken; mouse_read_state only looks at the pointer, and read_ticks is not input. A program
// that polls a million times without taking an event can never go on: it is stopped (status 2).
//
// Hand-over: before exec the reader's position goes to the started program in the environment
// variable VLM_SCRIPT_RESUME: "pid offset line progress x y buttons ticks\n" followed by the
// raw text of a line already read but not fully delivered. Standard input is read one byte at
// a time, so it is never read ahead of that line; a script file is read in blocks, opened
// again and continued at the offset. The pid guards against a stale value: exec keeps the
// process id.
//
// Index: [SECTION] State  [SECTION] Reading lines  [SECTION] Parsing a line
//        [SECTION] Snapshots and the end  [SECTION] Delivery  [SECTION] Hand-over
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "backend.h"

namespace platform::detail {

namespace {

// [SECTION] State

constexpr int max_line = 1024;
constexpr long stall_polls = 1000000;

enum class LineKind { type, key, move, press, release, click, snap };
enum class EventKind { key, move, press, release, snap };

struct Event {
  EventKind kind;
  int key;  // 0..255 a character, 256 + scan code an extended key
  int x, y;
};

struct Headless {
  int fd;
  const char* path;  // VLM_SCRIPT, or null for standard input
  long long offset;  // bytes of the script read so far
  int line_no;       // number of the last line read
  bool at_end;       // the script is used up
  // The line being delivered: read and parsed, progress events of it taken.
  bool pending;
  int pending_line_no;
  char raw[max_line + 1];
  int raw_len;
  LineKind kind;
  uint16_t keys[max_line];  // type: the key of each character; key/enter: one
  int key_count;
  int x, y;
  char name[max_line + 1];  // snap
  int progress;
  uint32_t ticks;
  long idle_polls;  // input calls since an event was last taken
  // A script file read ahead: block[block_at .. block_len) not yet taken into lines.
  char block[4096];
  int block_at, block_len;
};

Headless h;

[[noreturn]] void fail_at(int line_no, const char* what) {
  report("input script line %d: %s", line_no, what);
  platform_exit(2);
}

// A fault of the line being parsed or delivered; the line is quoted with its control bytes
// escaped.
[[noreturn]] void fail(const char* what) {
  report("input script line %d: %s: %s", h.pending_line_no, what,
         printable(std::string_view(h.raw, static_cast<size_t>(h.raw_len))).c_str());
  platform_exit(2);
}

// [SECTION] Reading lines

// The next byte of the script into c; false at its end. A file is read a block at a time;
// standard input a byte at a time, since the started program reads on where this one stops.
bool next_byte(char& c) {
  if (h.block_at == h.block_len) {
    ssize_t n;
    do {
      n = read(h.fd, h.block, h.path != nullptr ? sizeof h.block : 1);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
      report("input script: %s", std::strerror(errno));
      platform_exit(2);
    }
    if (n == 0) return false;
    h.block_at = 0;
    h.block_len = static_cast<int>(n);
  }
  c = h.block[h.block_at++];
  return true;
}

// Reads the next line into h.raw, without its line feed. False at the end of the script.
bool read_line() {
  int len = 0;
  bool any = false;
  for (;;) {
    char c;
    if (!next_byte(c)) break;
    ++h.offset;
    any = true;
    if (c == '\n') break;
    if (len == max_line) fail_at(h.line_no + 1, "the line is too long");
    if (c == '\0') fail_at(h.line_no + 1, "the line holds a NUL byte");
    h.raw[len++] = c;
  }
  if (!any) return false;
  ++h.line_no;
  if (len > 0 && h.raw[len - 1] == '\r') --len;
  h.raw[len] = '\0';
  h.raw_len = len;
  return true;
}

// [SECTION] Parsing a line

bool blank(char c) { return c == ' ' || c == '\t'; }

bool same_word(const char* a, int len, const char* b) {
  if (static_cast<int>(std::strlen(b)) != len) return false;
  for (int i = 0; i < len; ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != b[i]) return false;
  }
  return true;
}

// Decodes one UTF-8 character at s[i] into its code-page-437 code; -1 when it has none.
int next_cp437(const char* s, int len, int& i) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  char32_t u = 0;
  int extra = 0;
  if (c < 0x80) {
    u = c;
  } else if ((c & 0xE0) == 0xC0) {
    u = c & 0x1F;
    extra = 1;
  } else if ((c & 0xF0) == 0xE0) {
    u = c & 0x0F;
    extra = 2;
  } else {
    return -1;
  }
  ++i;
  for (int k = 0; k < extra; ++k, ++i) {
    if (i >= len || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return -1;
    u = (u << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
  }
  // An overlong form (a longer spelling of a shorter character) is malformed.
  const char32_t shortest[3] = {0, 0x80, 0x800};
  if (u == 0 || u < shortest[extra]) return -1;
  return u < 0x80 ? static_cast<int>(u) : cp437_of_unicode(u);
}

struct KeyName {
  const char* name;
  int key;
};
const KeyName key_names[] = {
    {"enter", '\r'},     {"escape", 27},     {"backspace", '\b'}, {"tab", '\t'},
    {"space", ' '},      {"up", 256 + 72},   {"down", 256 + 80},  {"left", 256 + 75},
    {"right", 256 + 77}, {"home", 256 + 71}, {"end", 256 + 79},   {"pgup", 256 + 73},
    {"pgdn", 256 + 81},  {"ins", 256 + 82},  {"del", 256 + 83},   {"f1", 256 + 59},
    {"f2", 256 + 60},    {"f3", 256 + 61},   {"f4", 256 + 62},    {"f5", 256 + 63},
    {"f6", 256 + 64},    {"f7", 256 + 65},   {"f8", 256 + 66},    {"f9", 256 + 67},
    {"f10", 256 + 68},   {"f11", 256 + 133}, {"f12", 256 + 134},
};

// Splits the arguments after the keyword into blank-separated words.
int split_words(const char* s, int len, int start, int* begin, int* end, int max_words) {
  int n = 0, i = start;
  for (;;) {
    while (i < len && blank(s[i])) ++i;
    if (i >= len) return n;
    if (n == max_words) return max_words + 1;
    begin[n] = i;
    while (i < len && !blank(s[i])) ++i;
    end[n] = i;
    ++n;
  }
}

bool parse_int(const char* s, int b, int e, int& v) {
  const bool negative = b < e && s[b] == '-';
  if (b < e && (s[b] == '-' || s[b] == '+')) ++b;
  if (b >= e || e - b > 6) return false;
  int value = 0;
  for (int i = b; i < e; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    value = value * 10 + (s[i] - '0');
  }
  v = negative ? -value : value;
  return true;
}

// Parses h.raw into the pending line. False for a blank line or a comment.
bool parse_line() {
  const char* s = h.raw;
  const int len = h.raw_len;
  int i = 0;
  while (i < len && blank(s[i])) ++i;
  if (i == len || s[i] == '#') return false;
  const int kw = i;
  while (i < len && !blank(s[i])) ++i;
  const int kw_len = i - kw;
  h.pending_line_no = h.line_no;
  h.progress = 0;
  h.key_count = 0;
  int wb[3], we[3];
  auto args = [&](int max_words) { return split_words(s, len, i, wb, we, max_words); };
  if (same_word(s + kw, kw_len, "type")) {
    h.kind = LineKind::type;
    // Everything after the first space is typed as it stands.
    for (int k = i < len ? i + 1 : len; k < len;) {
      const int code = next_cp437(s, len, k);
      if (code < 0) fail("a character of the text has no key in code page 437");
      h.keys[h.key_count++] = static_cast<uint16_t>(code);
    }
    return h.key_count > 0;
  }
  if (same_word(s + kw, kw_len, "enter") || same_word(s + kw, kw_len, "press") ||
      same_word(s + kw, kw_len, "release")) {
    if (args(0) != 0) fail("this event takes no arguments");
    h.kind = same_word(s + kw, kw_len, "enter")   ? LineKind::key
             : same_word(s + kw, kw_len, "press") ? LineKind::press
                                                  : LineKind::release;
    h.keys[0] = '\r';
    h.key_count = 1;
    return true;
  }
  if (same_word(s + kw, kw_len, "key")) {
    if (args(1) != 1) fail("key needs one key name");
    h.kind = LineKind::key;
    h.key_count = 1;
    int k = wb[0];
    const int code = next_cp437(s, we[0], k);
    if (k == we[0] && code >= 32 && code != 127) {
      h.keys[0] = static_cast<uint16_t>(code);
      return true;
    }
    for (const KeyName& kn : key_names) {
      if (same_word(s + wb[0], we[0] - wb[0], kn.name)) {
        h.keys[0] = static_cast<uint16_t>(kn.key);
        return true;
      }
    }
    fail("unknown key name");
  }
  if (same_word(s + kw, kw_len, "move") || same_word(s + kw, kw_len, "click")) {
    h.kind = same_word(s + kw, kw_len, "move") ? LineKind::move : LineKind::click;
    if (args(2) != 2 || !parse_int(s, wb[0], we[0], h.x) || !parse_int(s, wb[1], we[1], h.y)) {
      fail("a pointer position needs two whole numbers X Y");
    }
    return true;
  }
  if (same_word(s + kw, kw_len, "snap")) {
    if (args(1) != 1) fail("snap needs one file name");
    const int n = we[0] - wb[0];
    std::memcpy(h.name, s + wb[0], static_cast<size_t>(n));
    h.name[n] = '\0';
    if (std::strchr(h.name, '/') != nullptr || std::strcmp(h.name, ".") == 0 ||
        std::strcmp(h.name, "..") == 0) {
      fail("a snapshot name is a plain file name");
    }
    h.kind = LineKind::snap;
    return true;
  }
  fail("not an event (type, enter, key, move, press, release, click, snap)");
}

int events_of_line() {
  switch (h.kind) {
    case LineKind::type: return h.key_count;
    case LineKind::click: return 3;
    default: return 1;
  }
}

// The next event of the script, without taking it. False when the script is used up.
bool peek(Event& ev) {
  while (!h.pending) {
    if (h.at_end || !read_line()) {
      h.at_end = true;
      return false;
    }
    h.pending = parse_line();
  }
  ev = Event{EventKind::key, 0, h.x, h.y};
  switch (h.kind) {
    case LineKind::type: ev.key = h.keys[h.progress]; break;
    case LineKind::key: ev.key = h.keys[0]; break;
    case LineKind::move: ev.kind = EventKind::move; break;
    case LineKind::press: ev.kind = EventKind::press; break;
    case LineKind::release: ev.kind = EventKind::release; break;
    case LineKind::snap: ev.kind = EventKind::snap; break;
    case LineKind::click:
      ev.kind = h.progress == 0 ? EventKind::move
                                : (h.progress == 1 ? EventKind::press : EventKind::release);
      break;
  }
  return true;
}

void take() {
  h.idle_polls = 0;
  if (++h.progress >= events_of_line()) h.pending = false;
}

// [SECTION] Snapshots and the end

// The snapshot NAME.png and NAME.txt in dir; false with what failed and why.
bool snap_files(const char* dir, const char* name, std::string& failure) {
  const std::string base = std::string(dir) + "/" + name;
  std::string reason;
  for (const char* extension : {".png", ".txt"}) {
    const std::string path = base + extension;
    const bool written =
        extension[1] == 'p' ? write_png(path, reason) : write_text_dump(path, reason);
    if (!written) {
      failure = "cannot write the snapshot " + printable(path) + ": " + reason;
      return false;
    }
  }
  return true;
}

void carry_out_snaps() {
  Event ev;
  while (peek(ev) && ev.kind == EventKind::snap) {
    const char* dir = std::getenv("VLM_SNAP_DIR");
    if (dir == nullptr || dir[0] == '\0') dir = ".";
    std::string failure;
    if (!snap_files(dir, h.name, failure)) fail(failure.c_str());
    take();
  }
}

[[noreturn]] void script_ended() {
  const char* dir = std::getenv("VLM_SNAP_DIR");
  std::string failure;
  if (dir != nullptr && dir[0] != '\0' && !snap_files(dir, "end", failure)) {
    report("%s", failure.c_str());
  }
  report("input script ended");
  platform_exit(3);
}

// [SECTION] Delivery

void apply_mouse(const Event& ev) {
  if (ev.kind == EventKind::move)
    mouse_moved(ev.x, ev.y);
  else
    mouse_button(0, ev.kind == EventKind::press);
}

void deliver_key(const Event& ev) {
  if (ev.key < 256)
    push_key(static_cast<char>(ev.key));
  else
    push_extended_key(ev.key - 256);
}

// One more input call that takes nothing: after a million of them the program is stuck.
void idle_poll() {
  if (++h.idle_polls < stall_polls) return;
  Event ev;
  if (!peek(ev)) script_ended();
  report("input script line %d is never read: the program keeps polling for %s", h.pending_line_no,
         ev.kind == EventKind::key ? "the mouse" : "a key");
  platform_exit(2);
}

void headless_pump(InputCall call) {
  Event ev;
  switch (call) {
    case InputCall::key_read:
      carry_out_snaps();
      if (!peek(ev)) script_ended();
      if (ev.kind != EventKind::key) return idle_poll();
      take();
      return deliver_key(ev);
    case InputCall::key_wait:
      for (;;) {
        carry_out_snaps();
        if (!peek(ev)) script_ended();
        take();
        if (ev.kind == EventKind::key) return deliver_key(ev);
        apply_mouse(ev);
      }
    case InputCall::mouse_presses:
      carry_out_snaps();
      if (!peek(ev)) script_ended();
      if (ev.kind == EventKind::key) return idle_poll();
      take();
      return apply_mouse(ev);
    case InputCall::mouse_state: return idle_poll();
  }
}

// [SECTION] Hand-over

constexpr const char* resume_var = "VLM_SCRIPT_RESUME";

void take_resume() {
  const char* r = std::getenv(resume_var);
  if (r == nullptr) return;
  long pid = 0;
  long long offset = 0;
  int line_no = 0, progress = 0, x = 0, y = 0, buttons = 0;
  unsigned long ticks = 0;
  int used = 0;
  const bool ok = std::sscanf(r, "%ld %lld %d %d %d %d %d %lu%n", &pid, &offset, &line_no,
                              &progress, &x, &y, &buttons, &ticks, &used) == 8 &&
                  pid == static_cast<long>(getpid()) && r[used] == '\n';
  if (ok) {
    if (h.path != nullptr && lseek(h.fd, static_cast<off_t>(offset), SEEK_SET) < 0) {
      report("input script %s: %s", printable(h.path).c_str(), std::strerror(errno));
      platform_exit(2);
    }
    h.offset = offset;
    h.line_no = line_no;
    h.ticks = static_cast<uint32_t>(ticks);
    Input& in = input();
    in.x = x;
    in.y = y;
    in.buttons = buttons & 7;
    const char* rest = r + used + 1;
    if (progress >= 0) {
      const size_t n = std::strlen(rest);
      std::memcpy(h.raw, rest, n < max_line ? n : max_line);
      h.raw_len = static_cast<int>(n < max_line ? n : max_line);
      h.raw[h.raw_len] = '\0';
      h.pending = parse_line();
      h.pending_line_no = line_no;
      h.progress = progress;
      if (h.pending && h.progress >= events_of_line()) h.pending = false;
    }
  }
  unsetenv(resume_var);
}

void headless_before_exec() {
  const Input& in = input();
  char head[160];
  std::snprintf(head, sizeof head, "%ld %lld %d %d %d %d %d %lu\n", static_cast<long>(getpid()),
                h.offset, h.line_no, h.pending ? h.progress : -1, in.x, in.y, in.buttons,
                static_cast<unsigned long>(h.ticks));
  std::string value(head);
  if (h.pending) value.append(h.raw, static_cast<size_t>(h.raw_len));
  setenv(resume_var, value.c_str(), 1);
  // What was read ahead of the lines taken goes back, so that whatever reads on from this
  // descriptor (this program again, if the start fails) meets the next line.
  if (h.path != nullptr && h.block_at < h.block_len) {
    lseek(h.fd, static_cast<off_t>(h.offset), SEEK_SET);
    h.block_at = h.block_len = 0;
  }
}

void headless_after_failed_exec() { unsetenv(resume_var); }

void headless_open() {
  h.path = std::getenv("VLM_SCRIPT");
  if (h.path != nullptr && h.path[0] == '\0') h.path = nullptr;
  if (h.path != nullptr) {
    h.fd = open(h.path, O_RDONLY | O_CLOEXEC);
    if (h.fd < 0) {
      report("cannot read the input script %s: %s", printable(h.path).c_str(),
             std::strerror(errno));
      std::exit(2);
    }
  } else {
    h.fd = 0;
  }
  take_resume();
}

uint32_t headless_read_ticks() { return h.ticks++; }

void headless_set_pointer_visible(bool) {}

void headless_close() {}

}  // namespace

const Backend headless_backend = {headless_open,        headless_pump,
                                  headless_read_ticks,  headless_set_pointer_visible,
                                  headless_before_exec, headless_after_failed_exec,
                                  headless_close};

}  // namespace platform::detail
