// session.cpp - the child-process runner behind the session tests, its script vocabulary,
// its screen reader and the checks of the one shape of their tables.
#include "support/session.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/test_support.h"

#ifndef VLM_BIN_DIR
#error "VLM_BIN_DIR must name the folder of the programs"
#endif

namespace session {

using test_support::read_file;

// Runs a program as a child process on an event script and turns what it leaves behind into values
// that tests compare. The script builders produce plain text, run feeds it to the child inside a
// fresh folder, and the Result keeps that folder's path so that snap, file and pixels read from it
// afterwards. Screen checks go from run through snap to expect_rows, where the readers cut a row
// by line feeds and then by UTF-8 characters, one per column. Rows and columns count from 1, and a
// missing row or file reads as empty. Files must be read while a copy of the Result still holds
// its folder.
std::string Result::row(const std::string& screen, int r) {
  if (r < 1) return "";
  size_t pos = 0;
  for (int i = 1; i < r; ++i) {
    pos = screen.find('\n', pos);
    if (pos == std::string::npos) return "";
    ++pos;
  }
  size_t end = screen.find('\n', pos);
  if (end == std::string::npos) return "";
  return screen.substr(pos, end - pos);
}

std::string cells(const std::string& screen, int r, int first, int last) {
  std::string row = Result::row(screen, r);
  std::string out;
  int col = 0;
  for (size_t i = 0; i < row.size();) {
    size_t len = 1;
    unsigned char lead = static_cast<unsigned char>(row[i]);
    // The lead byte gives the length of the UTF-8 sequence, so a three-byte box character moves i
    // by 3 but col by 1. Counting bytes instead would shift the columns after it.
    if (lead >= 0xF0) {
      len = 4;
    } else if (lead >= 0xE0) {
      len = 3;
    } else if (lead >= 0xC0) {
      len = 2;
    }
    ++col;
    if (col >= first && col <= last) out += row.substr(i, len);
    i += len;
  }
  return out;
}

std::string text_at(const std::string& screen, int r, int col) {
  std::string text = cells(screen, r, col, 78);
  size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? "" : text.substr(0, end + 1);
}

// [SECTION] Expected rows and screen cases

Row rest(int row, int col, const std::string& text) { return {row, col, text, Span::rest}; }

Row part(int row, int col, const std::string& text) { return {row, col, text, Span::part}; }

std::string inside(const std::string& screen, int r) { return text_at(screen, r, 3); }

namespace {

// Where the character after the first count characters of a UTF-8 text begins.
size_t after_characters(const std::string& text, int count) {
  // Continuation bytes (10xxxxxx) are passed over before the count is tested, so the result never
  // splits a character. A text with too few characters gives its size, which substr accepts and
  // turns into "".
  size_t i = 0;
  for (int seen = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (seen == count) break;
    ++seen;
  }
  return i;
}

}  // namespace

// Trailing blanks are dropped for Span::row alone. A rest row must be written without them,
// because text_at trims the screen side and the two would never match.
std::string expected(const Row& e) {
  if (e.span != Span::row) return e.text;
  // Column 5 puts two blanks before the text; column 1 drops its first two characters.
  std::string s = e.col >= 3 ? std::string(e.col - 3, ' ') + e.text
                             : e.text.substr(after_characters(e.text, 3 - e.col));
  // For an all-blank text npos + 1 wraps to 0, which leaves "".
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

std::string shown(const std::string& screen, const Row& e) {
  switch (e.span) {
    case Span::row: return inside(screen, e.row);
    case Span::rest: return text_at(screen, e.row, e.col);
    case Span::part: break;
  }
  // The text's characters, each one cell (UTF-8 sequences counted once).
  int count = 0;
  for (unsigned char ch : e.text) count += (ch & 0xC0) != 0x80;
  // Three characters at column 10 read columns 10 to 12. Blanks at the end are kept here, unlike
  // in the other two spans.
  return cells(screen, e.row, e.col, e.col + count - 1);
}

// The ASSERT leaves just this function, so a caller carries on after an empty screen. The row
// comparisons are EXPECTs, so one run reports each row that differs.
void expect_rows(const std::string& screen, const std::vector<Row>& rows, const std::string& what) {
  ASSERT_FALSE(screen.empty()) << what << ": no screen";
  for (const Row& e : rows) {
    EXPECT_EQ(shown(screen, e), expected(e)) << what << " row " << e.row << ", column " << e.col;
  }
}

void expect_blank(const std::string& screen, int first, int last, const std::string& what) {
  for (int r = first; r <= last; ++r) EXPECT_EQ(inside(screen, r), "") << what << " row " << r;
}

// GoogleTest finds this by argument-dependent lookup and prints the case name in place of the raw
// bytes of the struct.
void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

Result check_screen(const ScreenCase& c, const std::string& program, const Options& options) {
  Result r = run(c.program.empty() ? program : c.program, c.script, options);
  if (r.status != 3) {
    ADD_FAILURE() << "exit status " << r.status << ": " << r.err;
    return r;
  }
  // Read while r is alive, since r may hold the last reference to the folder. expect_rows comes
  // before expect_blank because the rows of an empty screen would also read as blank.
  const std::string screen = r.snap(c.shot);
  expect_rows(screen, c.rows, c.shot);
  if (c.blank_first > 0) expect_blank(screen, c.blank_first, c.blank_last, c.shot);
  return r;
}

// "1\r\n2\r\nx" gives the lines "1" and "2" and leaves "x" in rest. A line feed without a carriage
// return stays inside its line.
std::vector<std::string> data_lines(const std::string& file, std::string& rest) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end = file.find("\r\n"); end != std::string::npos; end = file.find("\r\n", start)) {
    lines.push_back(file.substr(start, end - start));
    start = end + 2;
  }
  rest = file.substr(start);
  return lines;
}

// An empty field between commas counts as 0, so "1,,2" gives 1, 0, 2. Nothing is added after a
// final comma, and an empty line gives no fields.
std::vector<double> data_fields(const std::string& line) {
  std::vector<double> fields;
  std::stringstream in(line);
  std::string field;
  while (std::getline(in, field, ',')) fields.push_back(std::strtod(field.c_str(), nullptr));
  return fields;
}

std::string Result::snap(const std::string& name) const {
  return read_file(dir + "/" + name + ".txt");
}

std::string Result::file(const std::string& name) const { return read_file(dir + "/" + name); }

std::vector<unsigned char> Result::pixels(const std::string& name) const {
  return png_pixels(file(name + ".png"));
}

std::vector<unsigned char> png_pixels(const std::string& png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return {};
  // The format must be set before PNG_IMAGE_SIZE, which derives the buffer size from it; libpng
  // then converts the picture to three bytes a pixel.
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
  if (image.width != 640 || image.height != 480 ||
      !png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    // A wrong size skips the finishing read, which would otherwise release libpng's state, so it
    // is released here.
    png_image_free(&image);
    return {};
  }
  return rgb;
}

std::string frame_faults(const std::vector<unsigned char>& rgb) {
  if (rgb.size() != 640u * 480u * 3u) return "no 640 x 480 picture";
  const unsigned char edge[3] = {170, 0, 0}, band[3] = {85, 85, 255}, white[3] = {255, 255, 255};
  // The order of the tests matters: the top and bottom bands are settled first, so the inner sides
  // exist just for y 12 to 467. Thus (11, 12) is a corner in the edge colour, (11, 13) is white
  // and (5, 200) is band.
  auto expected = [&](int x, int y) -> const unsigned char* {
    if (x == 0 || x == 639 || y == 0 || y == 479) return edge;
    if (y < 12 || y > 467) return band;
    const bool side = x == 10 || x == 629, beside = x == 11 || x == 628;
    if (side || (beside && (y == 12 || y == 467))) return edge;
    return beside ? white : band;
  };
  std::string faults;
  int last_row = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      if (x >= 12 && x <= 627 && y >= 12 && y <= 467) continue;
      const unsigned char* want = expected(x, y);
      const unsigned char* got = &rgb[(static_cast<size_t>(y) * 640 + x) * 3];
      // A text row is 16 pixels high, so y 40 belongs to row 3. Rows are scanned downwards, so
      // remembering the last one reported is enough to name each once, as in "rows 1 3".
      if (std::memcmp(got, want, 3) != 0 && y / 16 + 1 != last_row) {
        last_row = y / 16 + 1;
        faults += (faults.empty() ? "rows" : "") + std::string(" ") + std::to_string(last_row);
      }
    }
  }
  return faults;
}

Result run(const std::string& program, const std::string& script, const Options& options) {
  Result result;
  // VLM_SESSION_DIR names the folder that holds the session folders (tools/capture_sessions.sh
  // gives each test its own); /tmp when it is not set.
  const char* parent = std::getenv("VLM_SESSION_DIR");
  // mkdtemp replaces the X's in place, so tmpl holds the real path afterwards. An empty
  // VLM_SESSION_DIR counts as unset.
  std::string tmpl =
      std::string(parent != nullptr && *parent != 0 ? parent : "/tmp") + "/vlm-session-XXXXXX";
  if (mkdtemp(tmpl.data()) == nullptr) {
    ADD_FAILURE() << "no session folder " << tmpl << ": " << std::strerror(errno);
    return result;
  }
  result.dir = tmpl;
  if (std::getenv("VLM_KEEP_SESSIONS") == nullptr) {
    // The deleter removes the folder along with the string. It uses the error_code overload so
    // that a failed removal does not throw out of a destructor.
    result.folder =
        std::shared_ptr<const std::string>(new std::string(result.dir), [](const std::string* dir) {
          std::error_code ignored;
          std::filesystem::remove_all(*dir, ignored);
          delete dir;
        });
  }
  std::string script_path = result.dir + "/session.script";
  // The temporary stream is closed at the end of this statement, so the whole script is on disk
  // before the child starts.
  std::ofstream(script_path, std::ios::binary) << script;
  std::string err_path = result.dir + "/stderr.txt";
  std::string exe =
      (options.bin_dir.empty() ? std::string(VLM_BIN_DIR) : options.bin_dir) + "/" + program;
  pid_t pid = fork();
  if (pid == 0) {
    // The child leaves through _exit, so it neither flushes copied stdio buffers nor runs the test
    // binary's exit handlers. As the exec comes after this chdir, a relative bin_dir would be
    // looked up from the session folder.
    if (chdir(result.dir.c_str()) != 0) _exit(127);
    setenv("VLM_DISPLAY", "headless", 1);
    setenv("VLM_SNAP_DIR", result.dir.c_str(), 1);
    // Both branches set the state explicitly, so a VLM_MOUSE inherited from the caller's
    // environment cannot change the run.
    if (options.mouse) {
      unsetenv("VLM_MOUSE");
    } else {
      setenv("VLM_MOUSE", "none", 1);
    }
    int in = open(options.script_on_stdin ? script_path.c_str() : "/dev/null", O_RDONLY);
    dup2(in, 0);
    if (options.script_on_stdin) {
      unsetenv("VLM_SCRIPT");
    } else {
      setenv("VLM_SCRIPT", script_path.c_str(), 1);
    }
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(err, 2);
    int out = open("/dev/null", O_WRONLY);
    dup2(out, 1);
    execl(exe.c_str(), program.c_str(), static_cast<char*>(nullptr));
    // Reached when execl fails, so a program that cannot be started shows up as status 127.
    _exit(127);
  }
  int wstatus = 0;
  // The files below are read after the child has ended, when its output is complete.
  waitpid(pid, &wstatus, 0);
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  result.err = read_file(err_path);
  result.end_screen = read_file(result.dir + "/end.txt");
  return result;
}

std::string key(const std::string& k) { return "type " + k + "\n"; }

std::string keys(int count, const std::string& k) {
  std::string s;
  for (int i = 0; i < count; ++i) s += key(k);
  return s;
}

std::string snap(const std::string& name) { return "snap " + name + "\n"; }

// {"2", ""} becomes "type 2", "enter", "enter", one line each.
std::string answers(const std::vector<std::string>& values) {
  std::string s;
  for (const std::string& v : values) {
    if (!v.empty()) s += key(v);
    s += "enter\n";
  }
  return s;
}

// {"#1", "5", "@a"} becomes "type 1", "type 5", "enter", "snap a". A text that itself starts with
// # or @ has to go through answers or key.
std::string steps(std::initializer_list<std::string> list) {
  std::string s;
  for (const std::string& step : list) {
    if (!step.empty() && step[0] == '#') {
      s += key(step.substr(1));
    } else if (!step.empty() && step[0] == '@') {
      s += snap(step.substr(1));
    } else {
      s += answers({step});
    }
  }
  return s;
}

std::string item_text(const std::string& screen, int row, int col) {
  std::string text = text_at(screen, row, col + 3);
  // Cutting at the shade character comes first, so that the blanks before it are then trimmed as
  // trailing ones.
  text = text.substr(0, text.find("\u2591"));
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// The first occurrence of label counts. A label followed by no number gives 0, not NaN.
double number_after(const std::string& text, const std::string& label) {
  size_t at = text.find(label);
  if (at == std::string::npos) return NAN;
  return std::strtod(text.c_str() + at + label.size(), nullptr);
}

double number_after(const std::string& screen, int r, const std::string& label) {
  return number_after(Result::row(screen, r), label);
}

std::vector<double> numbers_in(const std::string& text) {
  std::vector<double> v;
  const char* p = text.c_str();
  while (*p != '\0') {
    if ((*p >= '0' && *p <= '9') ||
        ((*p == '-' || *p == '.') && (p[1] == '.' || (p[1] >= '0' && p[1] <= '9')))) {
      char* end = nullptr;
      v.push_back(std::strtod(p, &end));
      // Scanning resumes where strtod stopped, so "1E-3" is one number while "1-2" gives 1 and -2.
      p = end;
    } else {
      ++p;
    }
  }
  return v;
}

// Text after "=" that is not a number adds 0, so the positions in the list still match the signs
// in the row.
std::vector<double> values_after_equals(const std::string& row) {
  std::vector<double> v;
  for (size_t pos = row.find('='); pos != std::string::npos; pos = row.find('=', pos + 1)) {
    v.push_back(std::strtod(row.c_str() + pos + 1, nullptr));
  }
  return v;
}

// The failure is not fatal: the complete lines are still returned, and records goes on to parse
// them.
std::vector<std::string> lines(const std::string& file) {
  std::string rest;
  std::vector<std::string> out = data_lines(file, rest);
  if (!rest.empty()) ADD_FAILURE() << "line without CR LF: " << rest;
  return out;
}

std::vector<std::vector<double>> records(const std::string& file) {
  std::vector<std::vector<double>> out;
  for (const std::string& line : lines(file)) out.push_back(data_fields(line));
  return out;
}

}  // namespace session
