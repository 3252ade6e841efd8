// options.cpp - the command line of a command: its options, and their values read with the
// package's number syntax (text::parse_number) and the screens' range rules. No
// exceptions: a getter records its refusal in Args::error and returns false.
#include <cstring>
#include <string>
#include <vector>

#include "calc.h"
#include "text/numbers.h"

namespace calc {

namespace {

// The options every command takes, beside its own (--plot only where it has a plot).
const OptionSpec output_option{"-o", "FILE", ""};
const OptionSpec csv_option{"--csv", nullptr, ""};
const OptionSpec json_option{"--json", nullptr, ""};
const OptionSpec ascending_option{"--ascending", nullptr, ""};
const OptionSpec plot_option{"--plot", "FILE", ""};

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

// What the screens answer with "Redo from start".
std::string not_a_number(const std::string& text) {
  return "'" + text + "' is not a number (typed as on the screens: 2, -.5, 1.5E-3; within " +
         "the range of 32-bit reals)";
}

bool separator(char c) { return c == ' ' || c == '\t' || c == ','; }

// The numbers of one row of a list: blanks and commas separate them.
bool row_numbers(Args& a, const char* name, const std::string& text, std::vector<float>& v) {
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && separator(text[i])) ++i;
    size_t end = i;
    while (end < text.size() && !separator(text[end])) ++end;
    if (end == i) break;
    const std::string token = text.substr(i, end - i);
    float value = 0;
    if (!text::parse_number(token, value)) {
      return refuse(a, name, not_a_number(token));
    }
    v.push_back(value);
    i = end;
  }
  return true;
}

// The rows of a matrix value, split at ';' (rows without a number are dropped, so a trailing
// ';' is allowed as in Octave).
bool rows_of(Args& a, const char* name, const std::string& text,
             std::vector<std::vector<float>>& rows) {
  size_t start = 0;
  for (;;) {
    size_t end = text.find(';', start);
    std::vector<float> row;
    if (!row_numbers(a, name, text.substr(start, end - start), row)) return false;
    if (!row.empty()) rows.push_back(row);
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}

std::string whole_text(int v) { return std::to_string(v); }

}  // namespace

const std::string* value_of(const Args& a, const char* name) {
  for (const auto& [option, value] : a.values) {
    if (option == name) return &value;
  }
  return nullptr;
}

bool refuse(Args& a, const char* name, const std::string& reason) {
  if (a.error.empty()) a.error = std::string(name) + ": " + reason;
  return false;
}

bool parse_args(int argc, char** argv, int first, Args& a) {
  const CommandSpec& c = *a.command;
  for (int i = first; i < argc; ++i) {
    std::string arg = argv[i];
    std::string name = arg, value;
    bool inline_value = false;
    const size_t eq = arg.find('=');
    if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      inline_value = true;
    }
    if (name.size() < 2 || name[0] != '-') {
      a.error = "unexpected argument '" + arg + "'";
      return false;
    }
    const OptionSpec* o = find_option(c, name);
    if (o == nullptr) {
      a.error = "unknown option '" + name + "'";
      return false;
    }
    if (has(a, o->name)) {
      a.error = name + ": given twice";
      return false;
    }
    if (o->value == nullptr) {
      if (inline_value) {
        a.error = name + ": takes no value";
        return false;
      }
      a.flags.push_back(o->name);
      continue;
    }
    if (!inline_value) {
      // The next word is the value, whatever it looks like: -K -2, --num "-1 2".
      if (i + 1 >= argc) {
        a.error = name + ": needs a value (" + o->value + ")";
        return false;
      }
      value = argv[++i];
    }
    a.values.emplace_back(o->name, value);
  }
  if (has(a, "--csv") && has(a, "--json")) {
    a.error = "--csv and --json: choose one";
    return false;
  }
  return true;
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
  if (!text::parse_number(*text, v)) {
    return refuse(a, name, not_a_number(*text));
  }
  return true;
}

bool number(Args& a, const char* name, float fallback, float& v) {
  if (value_of(a, name) == nullptr) {
    v = fallback;
    return true;
  }
  return number(a, name, v);
}

bool count(Args& a, const char* name, const char* what, int lo, int hi, int fallback, int& v) {
  float f = static_cast<float>(fallback);
  if (!number(a, name, f, f)) return false;
  if (!text::is_whole(f)) return refuse(a, name, std::string(what) + " must be a whole number");
  if (f < static_cast<float>(lo) || f > static_cast<float>(hi)) {
    return refuse(a, name,
                  std::string(what) + " must be from " + whole_text(lo) + " to " + whole_text(hi));
  }
  v = static_cast<int>(f);
  return true;
}

bool list(Args& a, const char* name, std::vector<float>& v) {
  v.clear();
  const std::string* text = value_of(a, name);
  if (text == nullptr) return true;
  if (text->find(';') != std::string::npos) {
    return refuse(a, name, "a list of numbers separated by blanks or commas, without ';'");
  }
  return row_numbers(a, name, *text, v);
}

bool polynomial(Args& a, const char* name, int min_count, int max_count, numeric::Poly& p,
                int& degree) {
  std::vector<float> typed;
  if (!list(a, name, typed)) return false;
  const int k = static_cast<int>(typed.size());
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
  for (int i = 0; i < k; ++i) p[i] = ascending ? typed[i] : typed[k - 1 - i];
  degree = k - 1;
  return true;
}

bool matrix(Args& a, const char* name, int max_n, numeric::Matrix& M, int& n) {
  const std::string* text = value_of(a, name);
  if (text == nullptr) return refuse(a, name, "missing: the command needs it");
  std::vector<std::vector<float>> rows;
  if (!rows_of(a, name, *text, rows)) return false;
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
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) M[i][j] = rows[i - 1][j - 1];
  }
  return true;
}

bool vector(Args& a, const char* name, int n, bool optional, numeric::Vector& v) {
  v = numeric::Vector{};
  const std::string* text = value_of(a, name);
  if (text == nullptr) return optional ? true : refuse(a, name, "missing: the command needs it");
  std::vector<std::vector<float>> rows;
  if (!rows_of(a, name, *text, rows)) return false;
  std::vector<float> elements;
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
  if (f != 30 && f != 60 && f != 90) return refuse(a, name, "must be 30, 60 or 90");
  L = static_cast<int>(f);
  return true;
}

}  // namespace calc
