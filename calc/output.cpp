// output.cpp - what a command writes: the records of a data file (the data-file number form,
// commas, CR LF), a CSV file with a header row, or a JSON object; and the writing itself, to
// standard output or to files by the platform's one writer (platform_files.h), as the programs
// write their data files.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "calc.h"
#include "platform_files.h"
#include "text/numbers.h"

namespace calc {

// [SECTION] JSON values

namespace {
// Shared by the whole process. While it is false the value builders below return empty strings,
// which spares a command the formatting of fields that will not be printed. json_result does not
// test it, so the flag must be on before the command runs and fills r.json.
bool forming_json = true;
}  // namespace

void form_json(bool on) { forming_json = on; }

std::string json_number(float v) {
  if (!forming_json) return {};
  // JSON has no infinity or NaN, so such values become null.
  if (!std::isfinite(v)) return "null";
  // The digits of the data file; JSON wants a digit before the point.
  std::string s = text::data_format(v);
  // .5 becomes 0.5 and, in the next line, -.5 becomes -0.5. The rest of the text, including an
  // exponent as in -1.5E-03, is already valid JSON.
  if (s[0] == '.') return "0" + s;
  if (s[0] == '-' && s[1] == '.') return "-0" + s.substr(1);
  return s;
}

std::string json_list(const std::vector<float>& v) {
  if (!forming_json) return {};
  std::string s = "[";
  for (size_t i = 0; i < v.size(); ++i) s += (i == 0 ? "" : ", ") + json_number(v[i]);
  return s + "]";
}

std::string json_list(const float* v, int first, int last) {
  // last is included, hence the + 1. With first = 1 this suits the arrays that count from 1.
  return json_list(std::vector<float>(v + first, v + last + 1));
}

std::string json_matrix(const numeric::Matrix& M, int rows, int columns) {
  if (!forming_json) return {};
  std::string s = "[";
  for (int i = 1; i <= rows; ++i) {
    // Passes the start of the row and the range 1..columns, so element 0 is skipped but the
    // indices stay those of the matrix.
    s += (i == 1 ? "" : ", ") + json_list(&M[i][0], 1, columns);
  }
  return s + "]";
}

std::string json_text(const std::string& text) {
  if (!forming_json) return {};
  std::string s = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') {
      s += '\\';
      s += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char code[8];
      std::snprintf(code, sizeof code, "\\u%04x", static_cast<unsigned>(c));
      s += code;
    } else {
      s += c;
    }
  }
  return s + "\"";
}

std::string json_texts(const std::vector<std::string>& v) {
  if (!forming_json) return {};
  std::string s = "[";
  for (size_t i = 0; i < v.size(); ++i) s += (i == 0 ? "" : ", ") + json_text(v[i]);
  return s + "]";
}

// Turns notes that name results into results that list notes. With note A on num and den and note
// B on num, the object is {"num": ["A", "B"], "den": ["A"]}. A vector of pairs keeps the results
// in the order of their first mention.
std::string json_notes(const std::vector<Note>& notes) {
  if (!forming_json) return {};
  std::vector<std::pair<std::string, std::vector<std::string>>> by_result;
  for (const Note& n : notes) {
    for (const std::string& result : n.results) {
      auto at = std::find_if(by_result.begin(), by_result.end(),
                             [&](const auto& entry) { return entry.first == result; });
      // The iterator is taken anew from insert, since growing the vector may move its entries.
      if (at == by_result.end()) at = by_result.insert(by_result.end(), {result, {}});
      at->second.push_back(n.text);
    }
  }
  std::vector<std::pair<std::string, std::string>> fields;
  for (const auto& [result, texts] : by_result) fields.emplace_back(result, json_texts(texts));
  return json_object(fields);
}

std::string json_object(const std::vector<std::pair<std::string, std::string>>& fields) {
  if (!forming_json) return {};
  std::string s = "{";
  for (size_t i = 0; i < fields.size(); ++i) {
    // Only the name is escaped here. The second member must already be JSON text, from one of the
    // other builders.
    s += (i == 0 ? "" : ", ") + json_text(fields[i].first) + ": " + fields[i].second;
  }
  return s + "}";
}

std::string json_columns(const Table& t) {
  if (!forming_json) return {};
  std::vector<std::pair<std::string, std::string>> fields;
  for (size_t c = 0; c < t.columns.size(); ++c) {
    std::vector<float> column;
    // Turns the rows into one list per column, so each row needs at least as many values as there
    // are column names.
    for (const std::vector<float>& row : t.rows) column.push_back(row[c]);
    fields.emplace_back(t.columns[c], json_list(column));
  }
  return json_object(fields);
}

// [SECTION] Polynomials and poles

std::vector<float> coefficients(const Args& a, const numeric::Poly& p, int degree) {
  // The counterpart of polynomial in the options: p holds power i at index i, and the output
  // follows the order the user chose for typing. power_columns must use the same rule, or the
  // headings would not match their values.
  const bool ascending = has(a, "--ascending");
  std::vector<float> v;
  for (int i = 0; i <= degree; ++i) v.push_back(ascending ? p[i] : p[degree - i]);
  return v;
}

std::vector<std::string> power_columns(const Args& a, const char* variable, int degree) {
  const bool ascending = has(a, "--ascending");
  std::vector<std::string> names;
  for (int i = 0; i <= degree; ++i) {
    // For variable z and degree 2 the names are z^2, z^1, z^0, or the reverse with --ascending.
    names.push_back(std::string(variable) + "^" + std::to_string(ascending ? i : degree - i));
  }
  return names;
}

Table pole_table(const numeric::Vector& re, const numeric::Vector& im, const numeric::Vector& zeta,
                 int n) {
  Table t{{"re", "im", "zeta"}, {}};
  for (int i = 1; i <= n; ++i) t.rows.push_back({re[i], im[i], zeta[i]});
  return t;
}

// [SECTION] The three forms

std::string json_result(const Args& a, const Result& r, bool one_line,
                        const std::vector<std::pair<std::string, std::string>>& extra) {
  const char* const between = one_line ? ", " : ",\n  ";
  std::string out =
      std::string(one_line ? "{" : "{\n  ") + "\"command\": " + json_text(a.command->name);
  // The values go in unescaped because the command has already formed them as JSON; only the names
  // pass through json_text.
  for (const auto& [name, value] : r.json) out += between + json_text(name) + ": " + value;
  out += between + std::string("\"notes\": ") + json_notes(r.notes);
  for (const auto& [name, value] : extra) out += between + json_text(name) + ": " + value;
  return out + (one_line ? "}" : "\n}");
}

std::string format_output(const Args& a, const Result& r) {
  if (has(a, "--json")) return json_result(a, r, false) + "\n";
  std::string out;
  const bool csv = has(a, "--csv");
  // Only CSV gets a header row and bare LF ends; the default records have no header and end in CR
  // LF, as data files do.
  const char* line_end = csv ? "\n" : "\r\n";
  if (csv) {
    for (size_t c = 0; c < r.table.columns.size(); ++c) {
      out += (c == 0 ? "" : ",") + r.table.columns[c];
    }
    out += line_end;
  }
  for (const std::vector<float>& row : r.table.rows) {
    // A NaN in such a table stands for a cell without a value: the field is left empty but its
    // comma stays, so the later columns keep their places.
    if (r.table.blank_nan) {
      for (size_t c = 0; c < row.size(); ++c) {
        out += (c == 0 ? "" : ",") + (std::isnan(row[c]) ? "" : text::data_format(row[c]));
      }
    } else {
      out += text::record_text(row.data(), static_cast<int>(row.size()));
    }
    out += line_end;
  }
  return out;
}

// [SECTION] Writing

namespace {

// A file that an option names: the option and the name, for messages, and the file itself.
struct Named {
  const char* option;
  const std::string* path;  // null when the option is not given
  platform::OutFile file;

  // Reads *path, so it may be called only for a file whose option was given.
  std::string failure(const platform::FileError& e) const {
    return std::string(option) + ": " + quoted(*path, "") + ": " + e.reason;
  }
};

}  // namespace

int write_results(const Args& a, const Result& r, std::string& message) {
  Named output{"-o", value_of(a, "-o"), {}};
  // The name "-" is treated from here on as if no file was given, though a later failure message
  // still mentions -o.
  if (output.path != nullptr && *output.path == "-") output.path = nullptr;  // standard output
  Named plot{"--plot", value_of(a, "--plot"), {}};
  Named* const files[] = {&output, &plot};
  platform::FileError e;
  // Covers both entries whatever stage they reached, so discard_file has to accept a file that was
  // not located or opened.
  auto discard_all = [&] {
    for (Named* n : files) platform::discard_file(n->file);
  };

  // Where each name leads, before anything is made.
  for (Named* n : files) {
    if (n->path != nullptr && !platform::locate_file(*n->path, n->file, e)) {
      message = n->failure(e);
      discard_all();
      return status_not_written;
    }
  }
  // Compares where the names lead, not their spelling, since two different paths can reach one
  // file. Both must have been located first.
  if (output.path != nullptr && plot.path != nullptr &&
      platform::same_file(output.file, plot.file)) {
    message = "-o and --plot name one file (" + quoted(*plot.path, "") + "): nothing is written";
    discard_all();
    return status_not_written;
  }

  // Both contents, then both files written and made ready.
  const std::string text = format_output(a, r);
  std::string png;
  if (plot.path != nullptr && !plot_png(r, png, message)) {
    // plot_png leaves its reason in message, which is then wrapped with the option and the file
    // name.
    message = "--plot: " + quoted(*plot.path, "") + ": " + message;
    discard_all();
    return status_not_written;
  }
  // Must stay in the order of files, as the loop pairs them by index. The views refer to text and
  // png, which outlive the loop.
  const std::string_view contents[] = {text, png};
  for (int i = 0; i < 2; ++i) {
    Named& n = *files[i];
    if (n.path == nullptr) continue;
    if (!platform::open_file(n.file, e) ||
        !platform::write_data(n.file, contents[i].data(), contents[i].size(), e) ||
        !platform::ready_file(n.file, e)) {
      message = n.failure(e);
      discard_all();
      return status_not_written;
    }
  }

  // Then standard output, or the renames.
  if (output.path == nullptr && !platform::write_descriptor(1, text.data(), text.size(), e)) {
    message =
        std::string(value_of(a, "-o") != nullptr ? "-o: " : "") + "standard output: " + e.reason;
    discard_all();
    return status_not_written;
  }
  for (Named* n : files) {
    if (n->path != nullptr && !platform::finish_file(n->file, e)) {
      message = n->failure(e);
      discard_all();
      return status_not_written;
    }
  }
  return status_ok;
}

bool write_plot(const Result& r, const std::string& path, std::string& reason) {
  std::string png;
  // The picture is complete in memory before the path is touched, so a plot that cannot be drawn
  // leaves an existing file as it was.
  if (!plot_png(r, png, reason)) return false;
  platform::FileError e;
  if (!platform::write_file(path, png, e)) reason = e.reason;
  return e.code == 0;
}

}  // namespace calc
