// batch.cpp - vlmcalc batch [FILE]: many designs in one process. Each line of the input is a
// JSON object, {"command": "step", "num": "2", "den": [1, 3, 2], "T": 0.5, ...}; its options
// go through the same reading (add_option), the same adapter and the same JSON formatter as
// `vlmcalc COMMAND ... --json`, and its line of the output is that object on one line with
// "status" (and "error") added. A line that is refused or not JSON gives its own line and the
// stream goes on. Nothing is written to disk but the plots asked for; the output is written in
// large pieces, and before each wait for more input, so a program that feeds one line and
// reads one line sees its answer at once.
//
// [SECTION] JSON of one line
// [SECTION] A line's options
// [SECTION] The stream
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "calc.h"
#include "platform_files.h"

namespace calc {

const char* const batch_summary = "one design a line of JSON in, one line of JSON out each";

const char* const batch_help =
    "Usage: vlmcalc batch [FILE]\n"
    "\n"
    "Many designs in one process: JSON Lines from FILE (or standard input, also for\n"
    "\"-\"), one design a line, and one line out for each, in order.\n"
    "\n"
    "A line is an object with \"command\" and the command's options under their long\n"
    "names without dashes, the short ones by their letter:\n"
    "  {\"command\": \"step\", \"continuous\": true, \"num\": \"2\", \"den\": \"1 3 2\",\n"
    "   \"T\": 0.5, \"K\": 2, \"points\": 30}\n"
    "A flag is true (false leaves it out); a value is a number or a text as typed on\n"
    "the command line; a list is a text or an array of numbers, a matrix a text or\n"
    "an array of rows. --plot FILE is taken on each line; -o and --csv are not.\n"
    "\n"
    "Each line out is the object that vlmcalc COMMAND ... --json writes, on one line,\n"
    "with \"status\" added: 0 results, 1 no result, 2 refused (a line that is not\n"
    "JSON too), 3 the plot not written; \"error\" gives the reason of 1, 2 and 3.\n"
    "Notes are in the objects, not on standard error.\n"
    "\n"
    "Exit status: the worst line's; 3 when the output cannot be written (it stops).\n";

namespace {

// [SECTION] JSON of one line

// A field of an object. Its own type, not a std::pair of the value: a pair of a type that is
// not yet complete is instantiated too early by C++20's library under clang.
struct JsonField;
struct JsonValue {
  enum Kind { null, boolean, number, text, array, object } kind = null;
  bool truth = false;
  std::string chars;  // a number as written, a text decoded
  std::vector<JsonValue> items;
  std::vector<JsonField> fields;
};
struct JsonField {
  std::string first;  // the name
  JsonValue second;   // the value
};

// A JSON text read strictly (RFC 8259): one value between optional blanks, texts of
// well-formed UTF-8, numbers kept as written. Nested at most max_depth deep (an object of
// matrices).
class JsonReader {
 public:
  explicit JsonReader(const std::string& s) : s_(s) {}

  // The value of the whole text; false with error() set.
  bool read(JsonValue& v) {
    skip_blanks();
    if (!value(v, 0)) return false;
    skip_blanks();
    return at_ == s_.size() || fail("more after the object");
  }
  const std::string& error() const { return error_; }

 private:
  static constexpr int max_depth = 4;

  bool fail(const std::string& what) {
    if (error_.empty()) error_ = "not JSON: " + what + " at column " + std::to_string(at_ + 1);
    return false;
  }
  void skip_blanks() {
    while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\t' || s_[at_] == '\r')) ++at_;
  }
  bool take(char c) {
    skip_blanks();
    if (at_ < s_.size() && s_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  bool word(const char* w) {
    const size_t n = std::strlen(w);
    if (s_.compare(at_, n, w) != 0) return fail("an unknown word");
    at_ += n;
    return true;
  }

  bool value(JsonValue& v, int depth) {
    skip_blanks();
    if (at_ >= s_.size()) return fail("a value missing");
    const char c = s_[at_];
    if (c == '{' || c == '[') {
      if (depth >= max_depth) return fail("nested too deeply");
      return c == '{' ? object(v, depth) : array(v, depth);
    }
    if (c == '"') {
      v.kind = JsonValue::text;
      return text(v.chars);
    }
    if (c == 't' || c == 'f') {
      v.kind = JsonValue::boolean;
      v.truth = c == 't';
      return word(v.truth ? "true" : "false");
    }
    if (c == 'n') return word("null");
    v.kind = JsonValue::number;
    return number(v.chars);
  }

  bool object(JsonValue& v, int depth) {
    v.kind = JsonValue::object;
    ++at_;
    if (take('}')) return true;
    do {
      std::string key;
      skip_blanks();
      if (at_ >= s_.size() || s_[at_] != '"') return fail("a name in quotes expected");
      if (!text(key)) return false;
      if (!take(':')) return fail("':' expected");
      v.fields.push_back(JsonField{std::move(key), JsonValue{}});
      if (!value(v.fields.back().second, depth + 1)) return false;
    } while (take(','));
    return take('}') || fail("',' or '}' expected");
  }

  bool array(JsonValue& v, int depth) {
    v.kind = JsonValue::array;
    ++at_;
    if (take(']')) return true;
    do {
      v.items.emplace_back();
      if (!value(v.items.back(), depth + 1)) return false;
    } while (take(','));
    return take(']') || fail("',' or ']' expected");
  }

  bool digits() {
    const size_t from = at_;
    while (at_ < s_.size() && s_[at_] >= '0' && s_[at_] <= '9') ++at_;
    return at_ > from;
  }
  bool number(std::string& out) {
    const size_t from = at_;
    if (s_[at_] == '-') ++at_;
    if (at_ < s_.size() && s_[at_] == '0') {
      ++at_;
    } else if (!digits()) {
      return fail("a value expected");
    }
    if (at_ < s_.size() && s_[at_] == '.') {
      ++at_;
      if (!digits()) return fail("digits expected after the point");
    }
    if (at_ < s_.size() && (s_[at_] == 'e' || s_[at_] == 'E')) {
      ++at_;
      if (at_ < s_.size() && (s_[at_] == '+' || s_[at_] == '-')) ++at_;
      if (!digits()) return fail("digits expected in the exponent");
    }
    out = s_.substr(from, at_ - from);
    return true;
  }

  // Four hex digits of a \u escape.
  bool hex4(unsigned& code) {
    code = 0;
    for (int k = 0; k < 4; ++k, ++at_) {
      if (at_ >= s_.size()) return fail("a \\u escape cut short");
      const char h = s_[at_];
      const int d = h >= '0' && h <= '9'   ? h - '0'
                    : h >= 'a' && h <= 'f' ? h - 'a' + 10
                    : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                           : -1;
      if (d < 0) return fail("a \\u escape with a character that is not hexadecimal");
      code = code * 16 + static_cast<unsigned>(d);
    }
    return true;
  }
  static void append_utf8(std::string& out, unsigned code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  // The length of the well-formed UTF-8 character at at_ (a byte 0x80 or above), 0 for none.
  size_t utf8_length() const {
    const auto byte = [&](size_t k) {
      return at_ + k < s_.size() ? static_cast<unsigned char>(s_[at_ + k]) : 0u;
    };
    const unsigned c = byte(0), c1 = byte(1);
    if (c < 0xC2 || c > 0xF4 || (c1 & 0xC0) != 0x80) return 0;
    if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 >= 0xA0) || (c == 0xF0 && c1 < 0x90) ||
        (c == 0xF4 && c1 >= 0x90)) {
      return 0;
    }
    const size_t n = c < 0xE0 ? 2 : (c < 0xF0 ? 3 : 4);
    for (size_t k = 2; k < n; ++k) {
      if ((byte(k) & 0xC0) != 0x80) return 0;
    }
    return n;
  }
  bool text(std::string& out) {
    ++at_;
    for (;;) {
      if (at_ >= s_.size()) return fail("a text without its closing quote");
      const unsigned char c = static_cast<unsigned char>(s_[at_]);
      if (c == '"') {
        ++at_;
        return true;
      }
      if (c < 0x20) return fail("a control character in a text");
      if (c >= 0x80) {
        const size_t n = utf8_length();
        if (n == 0) return fail("a byte that is not UTF-8");
        out.append(s_, at_, n);
        at_ += n;
        continue;
      }
      ++at_;
      if (c != '\\') {
        out += static_cast<char>(c);
        continue;
      }
      if (at_ >= s_.size()) return fail("an escape cut short");
      const char e = s_[at_++];
      const char* const simple = "\"\\/bfnrt";
      const char* const meant = "\"\\/\b\f\n\r\t";
      if (const char* at = std::strchr(simple, e); at != nullptr && e != '\0') {
        out += meant[at - simple];
        continue;
      }
      if (e != 'u') return fail("an unknown escape");
      unsigned code = 0;
      if (!hex4(code)) return false;
      if (code >= 0xDC00 && code <= 0xDFFF) return fail("a lone low surrogate");
      if (code >= 0xD800 && code <= 0xDBFF) {
        unsigned low = 0;
        if (s_.compare(at_, 2, "\\u") != 0) return fail("a lone high surrogate");
        at_ += 2;
        if (!hex4(low)) return false;
        if (low < 0xDC00 || low > 0xDFFF) return fail("a lone high surrogate");
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
      }
      append_utf8(out, code);
    }
  }

  const std::string& s_;
  size_t at_ = 0;
  std::string error_;
};

// [SECTION] A line's options

// The value of an option as the command line would give it: a number as written, a text as
// it stands, a list of numbers separated by blanks, the rows of a matrix by "; ". False when
// the value is no such thing.
bool typed_value(const JsonValue& v, std::string& typed) {
  if (v.kind == JsonValue::number || v.kind == JsonValue::text) {
    typed = v.chars;
    return true;
  }
  if (v.kind != JsonValue::array) return false;
  typed.clear();
  const bool rows = !v.items.empty() && v.items[0].kind == JsonValue::array;
  for (size_t i = 0; i < v.items.size(); ++i) {
    const JsonValue& item = v.items[i];
    if (!rows) {
      if (item.kind != JsonValue::number) return false;
      typed += (i == 0 ? "" : " ") + item.chars;
      continue;
    }
    if (item.kind != JsonValue::array) return false;
    typed += i == 0 ? "" : "; ";
    for (size_t j = 0; j < item.items.size(); ++j) {
      if (item.items[j].kind != JsonValue::number) return false;
      typed += (j == 0 ? "" : " ") + item.items[j].chars;
    }
  }
  return true;
}

// The options of one design into a (its command found first); false with a.error set.
bool read_design(const JsonValue& design, Args& a) {
  if (design.kind != JsonValue::object) {
    a.error = "not a JSON object: a line is one design, {\"command\": ..., options}";
    return false;
  }
  const JsonValue* command = nullptr;
  for (const auto& [key, value] : design.fields) {
    if (key != "command") continue;
    if (command != nullptr) {
      a.error = "\"command\" given twice";
      return false;
    }
    command = &value;
  }
  if (command == nullptr || command->kind != JsonValue::text) {
    a.error = command == nullptr ? "no \"command\"" : "\"command\" must be a text";
    return false;
  }
  a.command = find_command(command->chars);
  if (a.command == nullptr) {
    a.error = "unknown command " + quoted(command->chars) + " (vlmcalc --help lists the commands)";
    return false;
  }
  for (const auto& [key, value] : design.fields) {
    if (&value == command) continue;
    if (key.empty() || key[0] == '-') {
      a.error = "unknown option " + quoted(key) + " (options go without dashes: \"num\", \"T\")";
      return false;
    }
    const std::string name = (key.size() == 1 ? "-" : "--") + key;
    if (name == "-o" || name == "--csv") {
      a.error = name + ": not in batch: each design's output is its line of JSON";
      return false;
    }
    const OptionSpec* o = find_option(*a.command, name);
    std::string typed;
    if (value.kind == JsonValue::boolean && (value.truth || o == nullptr || o->value != nullptr)) {
      // true is the flag itself (and the missing value of any other option).
      if (!add_option(a, name, nullptr)) return false;
    } else if (value.kind == JsonValue::boolean) {
      continue;  // a flag that is false is not given
    } else if (value.kind == JsonValue::null) {
      a.error = name + ": null is not a value (leave the option out)";
      return false;
    } else if (!typed_value(value, typed)) {
      a.error = name + ": a number, a text, a list of numbers or a list of rows of numbers";
      return false;
    } else if (!add_option(a, name, &typed)) {
      return false;
    }
  }
  return finish_args(a);
}

// The line of one design: the command's JSON object with its status, or the refusal.
int design_line(const std::string& line, std::string& out) {
  Args a;
  JsonValue design;
  JsonReader reader(line);
  const bool blank = line.find_first_not_of(" \t") == std::string::npos;
  const bool read = !blank && reader.read(design);
  if (!read) a.error = blank ? "an empty line (one design a line)" : reader.error();
  if (!read || !read_design(design, a)) {
    out += "{";
    if (a.command != nullptr) out += "\"command\": " + json_text(a.command->name) + ", ";
    out += "\"status\": 2, \"error\": " + json_text(a.error) + "}\n";
    return status_refused;
  }
  Result r;
  int status = a.command->run(a, r);
  if (status == status_refused) {
    out += "{\"command\": " + json_text(a.command->name) +
           ", \"status\": 2, \"error\": " + json_text(a.error) + "}\n";
    return status;
  }
  std::string error;
  if (status == status_no_result) {
    // The single command writes no object then: only the notes and the reason.
    r.json.clear();
    error = r.message;
  } else if (const std::string* plot = value_of(a, "--plot"); plot != nullptr) {
    std::string reason;
    if (!write_plot(r, *plot, reason)) {
      status = status_not_written;
      error = "--plot: " + quoted(*plot, "") + ": " + reason;
    }
  }
  std::vector<std::pair<std::string, std::string>> extra{{"status", std::to_string(status)}};
  if (status != status_ok) extra.emplace_back("error", json_text(error));
  out += json_result(a, r, true, extra) + "\n";
  return status;
}

// [SECTION] The stream

// The lines of a file descriptor, read in large pieces; before each read that may wait, the
// output gathered so far is written.
class LineReader {
 public:
  static constexpr size_t longest_line = 1 << 20;

  explicit LineReader(int fd) : fd_(fd) {}

  // The next line without its line end; false at the end of the input, or on a read error
  // (err() then). too_long: the line had more than longest_line bytes (line is empty).
  template <class BeforeWait>
  bool next(std::string& line, bool& too_long, BeforeWait&& before_wait) {
    too_long = false;
    for (;;) {
      const size_t end = buffer_.find('\n', at_);
      if (end != std::string::npos || eof_) {
        if (end == std::string::npos && at_ >= buffer_.size() && !skipping_) return false;
        const size_t stop = end == std::string::npos ? buffer_.size() : end;
        too_long = skipping_;
        line = skipping_ ? std::string() : buffer_.substr(at_, stop - at_);
        if (!too_long && stop - at_ > longest_line) {
          too_long = true;
          line.clear();
        }
        skipping_ = false;
        at_ = stop + 1;
        return true;
      }
      buffer_.erase(0, at_);
      at_ = 0;
      if (buffer_.size() > longest_line) {
        skipping_ = true;
        buffer_.clear();
      }
      if (!before_wait()) return false;
      char piece[1 << 16];
      const ssize_t n = ::read(fd_, piece, sizeof piece);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        err_ = errno;
        return false;
      }
      if (n == 0) eof_ = true;
      buffer_.append(piece, static_cast<size_t>(n));
    }
  }
  int err() const { return err_; }

 private:
  int fd_;
  std::string buffer_;
  size_t at_ = 0;
  bool eof_ = false, skipping_ = false;
  int err_ = 0;
};

}  // namespace

int run_batch(int argc, char** argv) {
  if (argc > 3) return say("batch", "unexpected argument " + quoted(argv[3]), status_refused);
  const std::string path = argc == 3 ? argv[2] : "-";
  if (path.size() > 1 && path[0] == '-') {
    return say("batch", "unknown option " + quoted(path) + " (vlmcalc batch --help)",
               status_refused);
  }
  const int fd = path == "-" ? 0 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return say("batch", quoted(path, "") + ": " + std::strerror(errno), status_refused);

  form_json(true);
  std::string out, line;
  int worst = status_ok, write_error = 0;
  platform::FileError failure;
  const auto flush = [&] {
    if (write_error == 0 && !out.empty())
      write_error =
          platform::write_descriptor(1, out.data(), out.size(), failure) ? 0 : failure.code;
    out.clear();
    return write_error == 0;
  };
  LineReader reader(fd);
  bool too_long = false;
  while (reader.next(line, too_long, flush)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (too_long) {
      out += "{\"status\": 2, \"error\": \"a line of more than " +
             std::to_string(LineReader::longest_line) + " bytes\"}\n";
      worst = std::max(worst, status_refused);
    } else {
      worst = std::max(worst, design_line(line, out));
    }
    if (out.size() >= (1 << 16) && !flush()) break;
  }
  flush();
  if (fd != 0) ::close(fd);
  if (write_error != 0) {
    return say("batch", std::string("standard output: ") + std::strerror(write_error),
               status_not_written);
  }
  if (reader.err() != 0) {
    return say(
        "batch",
        quoted(path == "-" ? "standard input" : path, "") + ": " + std::strerror(reader.err()),
        status_refused);
  }
  return worst;
}

}  // namespace calc
