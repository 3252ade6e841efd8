// main.cpp - vlmcalc COMMAND [options]: finds the command, reads its options, runs its adapter,
// writes the notes on standard error, then the output (standard output or -o FILE) and the plot
// (--plot FILE). --help and --version as the other programs answer them; vlmcalc batch runs
// many commands in one process (batch.cpp).
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "calc.h"
#include "printable.h"

#ifndef VLM_VERSION
#error "VLM_VERSION must give the package version"
#endif

namespace calc {

namespace {

// Ties a help heading to a function that hands out a table of commands by reference. find_command
// returns pointers into those tables, so a table must stay in place once it has been handed out.
struct ProgramGroup {
  const char* heading;
  const std::vector<CommandSpec>& (*commands)();
};
// The order here is both the order of the help listing and the order of the search: if two tables
// held the same name, the earlier group would win.
const ProgramGroup groups[] = {
    {"Transfer-function design (the analyses of vlm37):", tf_commands},
    {"State-variable design (the analyses of vlm36):", sv_commands},
    {"Utilities (the analyses of vlm33):", util_commands},
};

const char* const usage =
    "Usage: vlmcalc COMMAND [options]\n"
    "       vlmcalc COMMAND --help\n"
    "       vlmcalc batch [FILE]\n"
    "       vlmcalc --help | --version\n";

const char* const common_help =
    "Options of every command:\n"
    "  -o FILE      write to FILE instead of standard output (through a temporary\n"
    "               file beside it, renamed over it once complete)\n"
    "  --csv        comma-separated values with a header row and LF line ends\n"
    "  --json       one JSON object with named fields, and the notes of the checks\n"
    "  --ascending  polynomials lowest power first (the screens' order), in and out\n"
    "  --plot FILE  (the commands with a plot) the program's plot as a 640x480 PNG\n"
    "  --help       the command's options and its records\n"
    "\n"
    "Numbers are typed as on the screens: optional sign, digits with a point, an\n"
    "exponent E or D (\"1.5E-3\"). Lists separate them by blanks or commas;\n"
    "polynomials go highest power first as in Octave and numpy (\"1 3 2\" is\n"
    "z^2 + 3z + 2); matrices row by row (\"1 2; 3 4\"). What a screen refuses is\n"
    "refused here, with a line on standard error that names the option.\n"
    "\n"
    "Output: by default the records of the data file the program writes for the\n"
    "same numbers, byte for byte (data-file numbers such as .5 and -1.5E-03,\n"
    "commas, CR LF); analyses without a data file have records of the same form\n"
    "(vlmcalc(1) lists them). Notes of the checks go to standard error.\n"
    "\n"
    "Exit status:\n"
    "  0  the results were written\n"
    "  1  the analysis has no result (a singular matrix, an uncontrollable system)\n"
    "  2  a bad command line or a value the screens refuse\n"
    "  3  the output or the plot could not be written\n";

void main_help() {
  std::printf("%s\n", usage);
  std::fputs(
      "The batch calculator of VELMORAN: each analysis of the transfer-function,\n"
      "state-variable and utility programs as one command, with the numbers on the\n"
      "command line and the results on standard output, computed by the same\n"
      "arithmetic as the screens.\n\n",
      stdout);
  for (const ProgramGroup& g : groups) {
    std::printf("%s\n", g.heading);
    // The name is padded to 12 columns, so a name of 12 characters or more would run straight into
    // its summary.
    for (const CommandSpec& c : g.commands()) std::printf("  %-12s%s\n", c.name, c.summary);
    std::printf("\n");
  }
  std::printf("Many designs in one process:\n  %-12s%s\n\n", "batch", batch_summary);
  std::fputs(common_help, stdout);
}

void command_help(const CommandSpec& c) {
  std::printf("Usage: vlmcalc %s [options]\n\n%s (%s).\n\nOptions:\n", c.name, c.summary,
              c.program);
  for (const OptionSpec& o : c.options) {
    // A null value marks a flag. Name and value are joined first so that the pair is padded to 16
    // columns as one unit.
    std::string left = std::string(o.name) + (o.value != nullptr ? std::string(" ") + o.value : "");
    std::printf("  %-16s %s\n", left.c_str(), o.help);
  }
  std::printf("  -o FILE, --csv, --json, --ascending%s: see vlmcalc --help\n\nRecords:\n%s",
              c.plot ? ", --plot FILE" : "", c.records);
}

// Standard output flushed after --help or --version: status_ok, or status_not_written with the
// reason on standard error (a full device, a closed pipe).
int help_written(const char* command) {
  // errno is cleared so that an old error is not reported as this one. The stream may also have
  // failed in an earlier print, leaving fflush nothing to do; ferror still shows that, and with
  // errno at 0 the reason falls back to EIO.
  errno = 0;
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return status_ok;
  return say(command, std::string("standard output: ") + std::strerror(errno != 0 ? errno : EIO),
             status_not_written);
}

}  // namespace

// Exact match on the name; null when no group has it. The caller gets a pointer into the group's
// own table and must not free it.
const CommandSpec* find_command(const std::string& name) {
  for (const ProgramGroup& g : groups) {
    for (const CommandSpec& c : g.commands()) {
      if (name == c.name) return &c;
    }
  }
  return nullptr;
}

// Returns the status it was given, so a caller can report and return in one statement. An empty
// command leaves out the blank: say("", "x", 2) writes "vlmcalc: x" and gives 2. The whole line
// passes through printable, because it may quote text from the command line.
int say(const char* command, const std::string& what, int status) {
  const std::string line =
      std::string("vlmcalc") + (command[0] != '\0' ? " " : "") + command + ": " + what;
  std::fprintf(stderr, "%s\n", platform::printable(line).c_str());
  return status;
}

int run(int argc, char** argv) {
  // A closed output or a file-size limit fails the write (status 3) instead of ending the
  // process.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  if (argc < 2) {
    std::fputs(usage, stderr);
    return status_refused;
  }
  // Taken only when it stands alone: with a further word it falls through to find_command and is
  // refused as an unknown option.
  if (std::strcmp(argv[1], "--help") == 0 && argc == 2) {
    main_help();
    return help_written("");
  }
  if (std::strcmp(argv[1], "--version") == 0 && argc == 2) {
    std::printf("vlmcalc (VELMORAN) %s\n", VLM_VERSION);
    return help_written("");
  }
  // Tested before the tables are searched, so a command named batch in a table could not be
  // reached from here.
  if (std::strcmp(argv[1], "batch") == 0) {
    if (argc >= 3 && std::strcmp(argv[2], "--help") == 0) {
      std::fputs(batch_help, stdout);
      return help_written("batch");
    }
    return run_batch(argc, argv);
  }
  const CommandSpec* c = find_command(argv[1]);
  if (c == nullptr) {
    return say("",
               std::string(argv[1][0] == '-' ? "unknown option " : "unknown command ") +
                   quoted(argv[1]) + " (vlmcalc --help lists the commands)",
               status_refused);
  }
  // Must come before parse_args, which knows no common --help option. It also lets help appear
  // when other options on the line are wrong or missing.
  if (asks_for_help(argc, argv, 2, *c)) {
    command_help(*c);
    return help_written(c->name);
  }

  // The command has to be set before parsing, since parse_args looks options up through a.command.
  Args a;
  a.command = c;
  if (!parse_args(argc, argv, 2, a)) return say(c->name, a.error, status_refused);
  // The JSON fields are formed only for the JSON output.
  form_json(has(a, "--json"));
  Result r;
  const int status = c->run(a, r);
  // A refusal has its text in a.error and ends here, without notes. Other failures have theirs in
  // r.message and are reported after the notes, which may help to explain them.
  if (status == status_refused) return say(c->name, a.error, status);
  for (const Note& n : r.notes) {
    std::string results;
    for (const std::string& name : n.results) results += (results.empty() ? "" : ", ") + name;
    say(c->name, "note (" + results + "): " + n.text, status_ok);
  }
  if (status != status_ok) return say(c->name, r.message, status);

  std::string failure;
  if (write_results(a, r, failure) != status_ok) {
    return say(c->name, failure, status_not_written);
  }
  return status_ok;
}

}  // namespace calc

int main(int argc, char** argv) { return calc::run(argc, argv); }
