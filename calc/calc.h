// calc.h - the batch calculator vlmcalc: one command for each analysis of the three programs,
// numbers in from the command line, the records of the matching data file (or CSV, or JSON)
// out. The commands call the programs' arithmetic libraries (tf_arith, sv_arith, util_arith)
// and shared/numeric, the very functions behind the screens; shared/text serves the number
// syntax, the data-file number form and the notes, the platform's writer writes -o and --plot,
// and shared/display draws the plots (calc/plot.cpp alone, in the headless frame).
//
// [SECTION] Commands
// [SECTION] Options and their values
// [SECTION] Plots
// [SECTION] Results
// [SECTION] Writing
// [SECTION] Many designs in one process
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "numeric/numeric.h"

namespace calc {

// Exit statuses.
constexpr int status_ok = 0;
constexpr int status_no_result = 1;    // the analysis has no answer (singular, uncontrollable, ...)
constexpr int status_refused = 2;      // a bad command line or a value the screens refuse
constexpr int status_not_written = 3;  // the output or the plot could not be written

struct Args;
struct Result;

// [SECTION] Commands

// One option of a command: its name as typed ("-K", "--num"), the word shown for its value
// (null for a flag) and one line of help.
struct OptionSpec {
  const char* name;
  const char* value;
  const char* help;
};

// The options of a command that reads a group of options in common (a plant, a model) before
// its own: the group, then own.
template <size_t N>
std::vector<OptionSpec> with_options(const OptionSpec (&group)[N], std::vector<OptionSpec> own) {
  own.insert(own.begin(), group, group + N);
  return own;
}

// A command: its adapter fills the result from the options (or refuses them) and returns an
// exit status; the output and the plot are written by the caller.
struct CommandSpec {
  const char* name;
  const char* program;  // "vlm37", "vlm36" or "vlm33": whose analysis it is
  const char* summary;
  std::vector<OptionSpec> options;
  const char* records;  // the record form, for the command's --help
  bool plot;            // whether it takes --plot
  int (*run)(Args& a, Result& r);
};

// The commands of each program (tf_commands.cpp, sv_commands.cpp, util_commands.cpp).
const std::vector<CommandSpec>& tf_commands();
const std::vector<CommandSpec>& sv_commands();
const std::vector<CommandSpec>& util_commands();
// The command of that name in any of the three tables, or null (main.cpp).
const CommandSpec* find_command(const std::string& name);

// One line on standard error, "vlmcalc COMMAND: what" ("vlmcalc: what" for an empty command),
// with its control bytes escaped as the programs escape them; returns status (main.cpp).
int say(const char* command, const std::string& what, int status);
// Text a user gave, as a message quotes it: between marks, control bytes and bytes that are
// not well-formed UTF-8 escaped (platform::printable), and a text of more than 64 characters
// cut after 40 and its length given ("'1111...' (120000 characters)").
std::string quoted(std::string_view text, const char* mark = "'");

// [SECTION] Options and their values
//
// Values are read with the package's number syntax (text::parse_number: blanks, sign,
// digits with a point, exponent E or D; an empty value is 0) one number at a time. Lists
// separate their numbers by blanks or commas, matrices their rows by ';'. Polynomials are
// typed highest power first, as Octave and numpy write them, or lowest first with
// --ascending, the order of the screens. Every getter returns false after recording the first
// refusal ("-T: ...") in a.error.

struct Args {
  const CommandSpec* command = nullptr;
  std::vector<std::pair<std::string, std::string>> values;  // option name, value as typed
  std::vector<std::string> flags;
  std::string error;
};

// Reads argv[first..] into a by the command's options (and the common ones); false with
// a.error set for an unknown option, a missing value or an option given twice. The word after
// an option that takes a value is its value, whatever it looks like (-T --help is a T of
// "--help", and refused as one).
bool parse_args(int argc, char** argv, int first, Args& a);
// Whether argv[first..] asks for the command's help: --help where an option may stand, not as
// the value of one.
bool asks_for_help(int argc, char** argv, int first, const CommandSpec& c);
// The option of that name that c takes (its own, or a common one), or null.
const OptionSpec* find_option(const CommandSpec& c, const std::string& name);
// One option as given, value null when none was (a flag; an option whose value is missing);
// false with a.error set as parse_args sets it. Then finish_args once all are given (the
// options that exclude each other).
bool add_option(Args& a, const std::string& name, const std::string* value);
bool finish_args(Args& a);

bool has(const Args& a, const char* name);
// The value of an option as typed; null when the option is not given.
const std::string* value_of(const Args& a, const char* name);
// Records the refusal "name: reason" (the first one only) and returns false.
bool refuse(Args& a, const char* name, const std::string& reason);

// One number: required, or fallback when the option is not given.
bool number(Args& a, const char* name, float& v);
bool number(Args& a, const char* name, float fallback, float& v);
// A whole number lo..hi (the screens' order rule: whole and in range), with what it counts.
bool count(Args& a, const char* name, const char* what, int lo, int hi, int fallback, int& v);
// A list of numbers as typed (empty when the option is not given).
bool list(Args& a, const char* name, std::vector<float>& v);
// A list of real or complex numbers (poles): a number, or a+bj / a-bj (also bj, a+j; i for
// j), each part in the number syntax, as typed.
struct Complex {
  float re = 0, im = 0;
  std::string typed;
};
bool complex_list(Args& a, const char* name, std::vector<Complex>& v);
// A polynomial: its coefficients in ascending powers p[0..degree], degree = count - 1, from
// at least min_count and at most max_count numbers in the typed order.
bool polynomial(Args& a, const char* name, int min_count, int max_count, numeric::Poly& p,
                int& degree);
// A square matrix of order 1..max_n, row by row; n = its order.
bool matrix(Args& a, const char* name, int max_n, numeric::Matrix& M, int& n);
// A vector of exactly n elements (one row or one column), into v[1..n]; absent: zeros when
// optional, else a refusal.
bool vector(Args& a, const char* name, int n, bool optional, numeric::Vector& v);
// One of the words of a choice (e.g. "open" or "closed"); fallback when not given.
bool word(Args& a, const char* name, const std::vector<const char*>& words, int fallback,
          int& index);
// The number of points of a response: 30, 60 or 90 (the screens' three items).
bool points(Args& a, const char* name, int& L);

// [SECTION] Plots
//
// The plot a program's screen draws for the same results, drawn by the same routine (its
// draw-only entry: no menu, no key box) into the frame and made a PNG (plot.cpp, the only file
// that sees the display and the platform's screen, for the PNG alone).
enum class PlotKind { none, time, estimate, bode };
struct Plot {
  PlotKind kind = PlotKind::none;
  numeric::Sequence y{};  // time, estimate: y(0..N)
  numeric::Sequence e{};  // estimate: its estimate e(0..N)
  std::string caption;    // time: the caption at row 7
  float T = 0, state_number = 0, gain = 0, N = 0;
  numeric::FreqCurves curves;  // bode
  std::string title;           // bode
  // The JSON field of the result plotted: the notes on it stand on the plot, as on the screen.
  const char* result = "response";
};
// Draws r.plot with the notes of its result and gives its PNG; false with reason when it cannot
// be made.
bool plot_png(const Result& r, std::string& png, std::string& reason);

// [SECTION] Results

// A table of numbers: the records of the default output (and of --csv, under its header).
// With blank_nan a NaN is a value that does not exist, written as an empty field.
struct Table {
  std::vector<std::string> columns;
  std::vector<std::vector<float>> rows;
  bool blank_nan = false;
};

// A note of a check, with the JSON fields of the results it concerns ("poles"; "num" and "den"
// for a G(z)).
struct Note {
  std::vector<std::string> results;
  std::string text;
};

// What a command gives: its table, the fields of its JSON object (each value already in JSON,
// in order) and the notes of its checks, each with its result (also written on standard error).
struct Result {
  Table table;
  std::vector<std::pair<std::string, std::string>> json;
  std::vector<Note> notes;
  std::string message;  // why there is no result (status_no_result)
  Plot plot;            // the screen's plot of these results (kind none: the command has none)
};

// Whether the json_ functions below form their texts (the default) or return an empty text at
// once: a run whose output is not JSON builds no JSON.
void form_json(bool on);

// JSON values: a number in the data-file form made JSON (".5" as 0.5; inf and nan as null),
// lists, matrices (rows 1..n), text, and an object of named columns.
std::string json_number(float v);
std::string json_list(const std::vector<float>& v);
std::string json_list(const float* v, int first, int last);
std::string json_matrix(const numeric::Matrix& M, int rows, int columns);
std::string json_text(const std::string& s);
std::string json_texts(const std::vector<std::string>& v);
// The notes as an object of the results they concern, each with its texts in the order given
// (a note on two results under each): {"poles": ["..."], "f": ["..."]}; {} for none.
std::string json_notes(const std::vector<Note>& notes);
std::string json_object(const std::vector<std::pair<std::string, std::string>>& fields);
// The columns of a table as an object of lists, e.g. {"t": [...], "y": [...]}.
std::string json_columns(const Table& t);

// A polynomial p[0..degree] as a list in the order of --ascending (highest first without it),
// and the column names of such a record ("z^2", "z^1", "z^0").
std::vector<float> coefficients(const Args& a, const numeric::Poly& p, int degree);
std::vector<std::string> power_columns(const Args& a, const char* variable, int degree);

// The poles re + j im of 1..n with a damping ratio each (nan where it is not defined), as
// the table "re,im,zeta" and its JSON columns.
Table pole_table(const numeric::Vector& re, const numeric::Vector& im, const numeric::Vector& zeta,
                 int n);

// [SECTION] Writing

// The output as the options ask: the records (data-file numbers, commas, CR LF, no header),
// --csv (a header row, LF) or --json.
std::string format_output(const Args& a, const Result& r);
// The JSON object of --json: "command", the result's fields, "notes", then the fields of
// extra; on one line (the fields after ", ") or as --json writes it (one field a line,
// indented by two blanks). No line end.
std::string json_result(const Args& a, const Result& r, bool one_line,
                        const std::vector<std::pair<std::string, std::string>>& extra = {});
// Writes the output (to standard output, or with -o FILE to FILE) and the plot (--plot FILE)
// by the platform's one writer of named files: a file through a temporary file beside it,
// renamed over it once complete, so a failure never leaves a partial file nor destroys an old
// one. Both files are located before anything is made: names that lead to one file are refused.
// Then both are written, and neither is replaced (nor standard output written) until both are
// ready. status_ok, or status_not_written with the failure in message: "-o: FILE: reason",
// "--plot: FILE: reason", "standard output: reason" ("-o: standard output" for -o -: "-o"
// only where -o was given).
int write_results(const Args& a, const Result& r, std::string& message);
// The plot of r (with the notes of its result) to the file path by the same writer (vlmcalc
// batch, a plot a line). False with reason when it cannot be made or written.
bool write_plot(const Result& r, const std::string& path, std::string& reason);

// [SECTION] Many designs in one process (batch.cpp)

extern const char* const batch_summary;  // its line in vlmcalc --help
extern const char* const batch_help;     // vlmcalc batch --help
// vlmcalc batch [FILE]: JSON Lines in (FILE or standard input), one design a line, one line
// out for each: the object of the command's --json and its "status". The exit status is the
// worst line's, or status_not_written when the output could not be written.
int run_batch(int argc, char** argv);

}  // namespace calc
