// options.cpp - the command line of a command: its options, and their values read with the
// package's number syntax (text::parse_number) and the screens' range rules. No
// exceptions: a getter records its refusal in Args::error and returns false.
#include <cstring>
#include <string>
#include <vector>

#include "calc.h"
#include "printable.h"
#include "text/numbers.h"

namespace calc {

namespace {

// The options every command takes, beside its own (--plot only where it has a plot).
const OptionSpec output_option{"-o", "FILE", ""};
// The null value field makes this a flag: add_option then refuses a value for it, and parse_args
// does not take the next word.
const OptionSpec csv_option{"--csv", nullptr, ""};
const OptionSpec json_option{"--json", nullptr, ""};
const OptionSpec ascending_option{"--ascending", nullptr, ""};
// Kept out of the list of common options in find_option, which offers it only when the command's
// plot member is set.
const OptionSpec plot_option{"--plot", "FILE", ""};

// What the screens answer with "Redo from start": text that is not one number, or a line
// longer than they take.
bool not_a_number(Args& a, const char* name, const std::string& text) {
  // Length is tested first, so an overlong text gets a message with its size instead of being
  // quoted back.
  if (text.size() > text::max_line_chars) {
    return refuse(a, name,
                  "a number of " + std::to_string(text.size()) + " characters: the screens take " +
                      std::to_string(text::max_line_chars) + " at most");
  }
  return refuse(a, name,
                quoted(text) + " is not a number (typed as on the screens: 2, -.5, 1.5E-3; " +
                    "within the range of 32-bit reals)");
}

// One number as typed, refused as the screens refuse it.
bool one_number(Args& a, const char* name, const std::string& text, float& v) {
  if (text.size() <= text::max_line_chars && text::parse_number(text, v)) return true;
  return not_a_number(a, name, text);
}

// A line break is not a separator: it stays inside the word and is left to the number reader.
bool separator(char c) { return c == ' ' || c == '\t' || c == ','; }

// The words of one row of a list: blanks and commas separate them; a ';' is refused (a list
// has no rows).
bool row_words(Args& a, const char* name, const std::string& text,
               std::vector<std::string>& words) {
  // Only list and complex_list can meet this refusal, since rows_of has already split its text at
  // ';' before the row gets here.
  if (text.find(';') != std::string::npos) {
    return refuse(a, name, "a list of numbers separated by blanks or commas, without ';'");
  }
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && separator(text[i])) ++i;
    size_t end = i;
    while (end < text.size() && !separator(text[end])) ++end;
    // An empty word means that only separators were left. Runs of separators count as one, so "1,
    // 2,,3 " gives the three words 1, 2 and 3.
    if (end == i) break;
    words.push_back(text.substr(i, end - i));
    i = end;
  }
  return true;
}

// The numbers of one row of a list.
bool row_numbers(Args& a, const char* name, const std::string& text, std::vector<float>& v) {
  std::vector<std::string> words;
  if (!row_words(a, name, text, words)) return false;
  for (const std::string& word : words) {
    float value = 0;
    if (!one_number(a, name, word, value)) return false;
    v.push_back(value);
  }
  return true;
}

// The rows of a matrix value, split at ';' (rows without a number are dropped, so a trailing
// ';' is allowed as in Octave).
bool rows_of(Args& a, const char* name, const std::string& text,
             std::vector<std::vector<float>>& rows) {
  // For "1 2; 3 4;" the pieces are "1 2", " 3 4" and an empty one. The last yields no numbers and
  // is dropped, leaving two rows.
  size_t start = 0;
  for (;;) {
    size_t end = text.find(';', start);
    std::vector<float> row;
    // Without a further ';' end is npos, and the large count that results makes substr take the
    // rest of the text.
    if (!row_numbers(a, name, text.substr(start, end - start), row)) return false;
    if (!row.empty()) rows.push_back(row);
    // Tested after the row is stored, so that the piece behind the last ';' is read too.
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}

std::string whole_text(int v) { return std::to_string(v); }

}  // namespace

std::string quoted(std::string_view text, const char* mark) {
  // Up to 64 characters are shown whole; a longer text is cut to its first 40 and its length
  // added. 70 letters thus become 40 letters, "..." and "(70 characters)", while 50 letters stay
  // as they are although cut was set.
  constexpr size_t longest = 64, shown = 40;
  // Characters: the bytes that do not continue a UTF-8 sequence.
  size_t characters = 0, cut = text.size();
  for (size_t i = 0; i < text.size(); ++i) {
    // Continuation bytes have the top bits 10. Skipping them puts cut on the first byte of a
    // character, so the shortened text does not end inside a UTF-8 sequence.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (characters == shown) cut = i;
    ++characters;
  }
  if (characters <= longest) return mark + platform::printable(text) + mark;
  return mark + platform::printable(text.substr(0, cut)) + "..." + mark + " (" +
         std::to_string(characters) + " characters)";
}

// Null means that the option was not given as one with a value; flags are not searched here. The
// pointer leads into a.values and is good only while that entry stays in place.
const std::string* value_of(const Args& a, const char* name) {
  for (const auto& [option, value] : a.values) {
    if (option == name) return &value;
  }
  return nullptr;
}

bool refuse(Args& a, const char* name, const std::string& reason) {
  // The first reason is kept, so a caller may refuse again without hiding the more exact message
  // from a deeper call. To replace it, a.error must be cleared first, as complex_list does.
  if (a.error.empty()) a.error = std::string(name) + ": " + reason;
  return false;
}

// The command's own options are searched first, so one with the name of a common option takes
// precedence over it.
const OptionSpec* find_option(const CommandSpec& c, const std::string& name) {
  for (const OptionSpec& o : c.options) {
    if (name == o.name) return &o;
  }
  for (const OptionSpec* o : {&output_option, &csv_option, &json_option, &ascending_option}) {
    if (name == o->name) return o;
  }
  if (c.plot && name == plot_option.name) return &plot_option;
  return nullptr;
}

bool add_option(Args& a, const std::string& name, const std::string* value) {
  const OptionSpec* o = find_option(*a.command, name);
  if (o == nullptr) {
    a.error = "unknown option " + quoted(name);
    return false;
  }
  // Checked for flags and valued options alike. value_of would find only the first of two entries,
  // so a repeated option is refused here.
  if (has(a, o->name)) {
    a.error = name + ": given twice";
    return false;
  }
  if (o->value == nullptr) {
    if (value != nullptr) {
      a.error = name + ": takes no value";
      return false;
    }
    a.flags.push_back(o->name);
    return true;
  }
  if (value == nullptr) {
    a.error = name + ": needs a value (" + o->value + ")";
    return false;
  }
  a.values.emplace_back(o->name, *value);
  return true;
}

// Needs the complete set of options, so it runs after the last add_option; the order in which the
// two were typed then makes no difference.
bool finish_args(Args& a) {
  if (has(a, "--csv") && has(a, "--json")) {
    a.error = "--csv and --json: choose one";
    return false;
  }
  return true;
}

bool parse_args(int argc, char** argv, int first, Args& a) {
  for (int i = first; i < argc; ++i) {
    const std::string arg = argv[i];
    const size_t eq = arg.find('=');
    // Only words that begin with "--" are split, at their first '='. A word such as -K=2 is looked
    // up whole. A flag with '=' still hands over its value, so that add_option can refuse it.
    if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      const std::string value = arg.substr(eq + 1);
      if (!add_option(a, arg.substr(0, eq), &value)) return false;
      continue;
    }
    // A lone "-" is refused as an argument of its own, but still works as the value of -o, because
    // the value is consumed together with its option below.
    if (arg.size() < 2 || arg[0] != '-') {
      a.error = "unexpected argument " + quoted(arg);
      return false;
    }
    // The next word is the value, whatever it looks like: -K -2, --num "-1 2", -T --help.
    const OptionSpec* o = find_option(*a.command, arg);
    // When a valued option is the last word, the branch below passes a null value on and
    // add_option reports that one is needed.
    if (o != nullptr && o->value != nullptr && i + 1 < argc) {
      const std::string value = argv[++i];
      if (!add_option(a, arg, &value)) return false;
    } else if (!add_option(a, arg, nullptr)) {
      return false;
    }
  }
  return finish_args(a);
}

// Has to step over values exactly as parse_args does: in "-T --help" the second word is the value
// of -T, not a request for help. The "--name=value" form matches no option name here, so it skips
// nothing.
bool asks_for_help(int argc, char** argv, int first, const CommandSpec& c) {
  for (int i = first; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) return true;
    const OptionSpec* o = find_option(c, argv[i]);
    if (o != nullptr && o->value != nullptr) ++i;  // its value, whatever it looks like
  }
  return false;
}

bool has(const Args& a, const char* name) {
  if (value_of(a, name) != nullptr) return true;
  for (const std::string& f : a.flags) {
    if (f == name) return true;
  }
  return false;
}

bool number(Args& a, const char* name, float& v) {
  const std::string* text = value_of(a, name);
  if (text == nullptr) return refuse(a, name, "missing: the command needs it");
  return one_number(a, name, *text, v);
}

// The fallback is stored as it is, without passing through the number reader; only a typed value
// can be refused here.
bool number(Args& a, const char* name, float fallback, float& v) {
  if (value_of(a, name) == nullptr) {
    v = fallback;
    return true;
  }
  return number(a, name, v);
}

bool count(Args& a, const char* name, const char* what, int lo, int hi, int fallback, int& v) {
  float f = static_cast<float>(fallback);
  // f is passed twice: by value as the fallback and by reference for the result. The fallback then
  // goes through the same tests below as a typed value, so it must be whole and within lo to hi.
  if (!number(a, name, f, f)) return false;
  if (!text::is_whole(f)) return refuse(a, name, std::string(what) + " must be a whole number");
  // The range is tested on the float, before the cast, because converting a value that does not
  // fit an int is undefined.
  if (f < static_cast<float>(lo) || f > static_cast<float>(hi)) {
    return refuse(a, name,
                  std::string(what) + " must be from " + whole_text(lo) + " to " + whole_text(hi));
  }
  v = static_cast<int>(f);
  return true;
}

// An absent option gives an empty list and true, the same as an empty text. A caller that must
// tell them apart asks value_of, as polynomial does.
bool list(Args& a, const char* name, std::vector<float>& v) {
  v.clear();
  const std::string* text = value_of(a, name);
  if (text == nullptr) return true;
  return row_numbers(a, name, *text, v);
}

bool complex_list(Args& a, const char* name, std::vector<Complex>& v) {
  v.clear();
  const std::string* text = value_of(a, name);
  if (text == nullptr) return refuse(a, name, "missing: the command needs it");
  std::vector<std::string> words;
  if (!row_words(a, name, *text, words)) return false;
  for (const std::string& word : words) {
    Complex c;
    c.typed = word;
    std::string re = c.typed, im;
    // Safe on the word because row_words does not store empty ones.
    const char last = re.back();
    if (last == 'j' || last == 'i' || last == 'J' || last == 'I') {
      re.pop_back();
      // The imaginary part starts at the last sign that is neither the first character nor
      // the sign of an exponent (none: the whole number is imaginary).
      size_t at = 0;
      // Runs from the end down to index 1. "1.5E-3+2j" splits at the '+', giving 1.5E-3 and +2,
      // since the '-' follows an E. "1E-3j" has no splitting sign, so at stays 0 and the real part
      // becomes 0.
      for (size_t k = re.size(); k-- > 1;) {
        const char before = re[k - 1];
        if ((re[k] == '+' || re[k] == '-') && before != 'E' && before != 'e' && before != 'D' &&
            before != 'd') {
          at = k;
          break;
        }
      }
      im = re.substr(at);
      re = at == 0 ? "0" : re.substr(0, at);
      // "j", "+j", "-j": a unit imaginary part, as Octave and Python take it.
      if (im.empty() || im == "+" || im == "-") im += "1";
    }
    if (!one_number(a, name, re, c.re) || (!im.empty() && !one_number(a, name, im, c.im))) {
      if (c.typed.size() > text::max_line_chars) return false;  // refused for its length
      // one_number has already recorded its own reason, and refuse would keep that one; clearing
      // it lets the message about the whole pole take its place.
      a.error.clear();
      return refuse(a, name,
                    quoted(c.typed) + " is not a pole: a number, or a complex one as a+bj or " +
                        "a-bj (the numbers typed as on the screens)");
    }
    v.push_back(c);
  }
  return true;
}

bool polynomial(Args& a, const char* name, int min_count, int max_count, numeric::Poly& p,
                int& degree) {
  std::vector<float> typed;
  if (!list(a, name, typed)) return false;
  const int k = static_cast<int>(typed.size());
  // An option given with an empty text passes this test and is refused below for having too few
  // coefficients.
  if (k == 0 && value_of(a, name) == nullptr)
    return refuse(a, name, "missing: the command needs it");
  if (k < min_count) {
    return refuse(a, name, "needs at least " + whole_text(min_count) + " coefficients");
  }
  if (k > max_count) {
    return refuse(a, name, "takes at most " + whole_text(max_count) + " coefficients here");
  }
  const bool ascending = has(a, "--ascending");
  p = numeric::Poly{};
  // p[i] belongs to power i, whichever order was typed. "1 3 2" is stored as p[0] = 2, p[1] = 3,
  // p[2] = 1 with degree 2; with --ascending the same text gives p[0] = 1 and p[2] = 2.
  for (int i = 0; i < k; ++i) p[i] = ascending ? typed[i] : typed[k - 1 - i];
  // This is the count typed less one, even when the top coefficient is 0: "0 1 2" has degree 2.
  // Callers deal with leading zeros themselves, as numerator does.
  degree = k - 1;
  return true;
}

bool matrix(Args& a, const char* name, int max_n, numeric::Matrix& M, int& n) {
  const std::string* text = value_of(a, name);
  if (text == nullptr) return refuse(a, name, "missing: the command needs it");
  std::vector<std::vector<float>> rows;
  if (!rows_of(a, name, *text, rows)) return false;
  // The number of rows sets the order, and each row must have as many elements. M and n are
  // assigned only after the checks, so a refusal leaves them as they were.
  const size_t order = rows.size();
  for (const std::vector<float>& row : rows) {
    if (row.size() != order) {
      return refuse(a, name, "a square matrix, row by row with ';' between rows (\"1 2; 3 4\")");
    }
  }
  if (order == 0) return refuse(a, name, "has no elements");
  if (order > static_cast<size_t>(max_n)) {
    return refuse(a, name, "the order can be at most " + whole_text(max_n));
  }
  n = static_cast<int>(order);
  M = numeric::Matrix{};
  // Matrices and vectors count from 1 here while the parsed rows count from 0, hence the shift.
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) M[i][j] = rows[i - 1][j - 1];
  }
  return true;
}

bool vector(Args& a, const char* name, int n, bool optional, numeric::Vector& v) {
  // Cleared before the option is looked up, so an optional vector that was not given comes back as
  // zeros.
  v = numeric::Vector{};
  const std::string* text = value_of(a, name);
  if (text == nullptr) return optional ? true : refuse(a, name, "missing: the command needs it");
  std::vector<std::vector<float>> rows;
  if (!rows_of(a, name, *text, rows)) return false;
  std::vector<float> elements;
  // "1 2 3" is one row of three and "1; 2; 3" is three rows of one; both give the same elements.
  // Text without numbers gives no rows and fails the count below when n is at least 1.
  if (rows.size() == 1) {
    elements = rows[0];
  } else {
    for (const std::vector<float>& row : rows) {
      if (row.size() != 1) return refuse(a, name, "a vector: one row or one column");
      elements.push_back(row[0]);
    }
  }
  if (static_cast<int>(elements.size()) != n) {
    return refuse(a, name,
                  "needs " + whole_text(n) + " elements, one for each state (the order of A)");
  }
  for (int i = 1; i <= n; ++i) v[i] = elements[i - 1];
  return true;
}

bool word(Args& a, const char* name, const std::vector<const char*>& words, int fallback,
          int& index) {
  const std::string* text = value_of(a, name);
  if (text == nullptr) {
    index = fallback;
    return true;
  }
  // Built up during the search and used only when nothing matches: for the words a, b and c it
  // reads "a, b or c".
  std::string all;
  for (size_t i = 0; i < words.size(); ++i) {
    if (*text == words[i]) {
      index = static_cast<int>(i);
      return true;
    }
    all += (i == 0 ? "" : (i + 1 == words.size() ? " or " : ", ")) + std::string(words[i]);
  }
  return refuse(a, name, "must be " + all);
}

bool points(Args& a, const char* name, int& L) {
  float f = 30;
  if (!number(a, name, 30, f)) return false;
  // Exact comparison is sound because these small whole numbers are held exactly in a float.
  if (f != 30 && f != 60 && f != 90) return refuse(a, name, "must be 30, 60 or 90");
  L = static_cast<int>(f);
  return true;
}

}  // namespace calc
