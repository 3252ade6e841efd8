// trust_sweep.h - the sweep that judges what the screens and vlmcalc show against the accurate
// answer for the user's own numbers. Each kind of result (roots, eigenvalues, a time response,
// ...) is a file of its own in bench/trust/ that draws its cases from random and adversarial
// classes, computes a reference in extended precision by its own means, calls the very routine
// whose result a screen shows, and reports each case here. trust_sweep.cpp prints, per kind and
// class: cases, right, recomputed with a note, not trustworthy with a note, wrong without a note,
// wrong under a note that says the values are accurate (or under one whose claim does not
// hold), false alarms and refusals where an answer exists. The last three and "wrong" must be 0.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace trust {

// What the screen put beside the values it showed.
enum class Shown {
  plain,            // the values with no note
  recomputed,       // the accurate values with the "recomputed" note
  not_trustworthy,  // a note that the values (or some of them) are not determined
  other_note,       // another note that qualifies the values (a mean of a cluster, ...)
  refused,          // no values: a refusal (uncontrollable, singular, no answer in 32-bit reals)
};

// One case as its kind judged it.
struct Verdict {
  Shown shown = Shown::plain;
  bool answer_exists = true;  // the reference has an answer that 32-bit reals can show
  bool raw_ok = true;         // the 32-bit method's own values were within the tolerance
  bool shown_ok = true;       // every shown value was within the tolerance of the reference
                              // (and on the same side of the unit circle, where that applies)
  bool note_holds = true;     // a note that qualifies the values (other_note) says what is
                              // true of them (a cluster's mean: its values within the spread)
};

// The counts of one kind or class.
struct Tally {
  long cases = 0, right = 0, recomputed = 0, not_trustworthy = 0, other_note = 0, refused = 0;
  long wrong_silent = 0;    // shown plainly (or as recomputed) but beyond the tolerance, or
                            // under a note that qualifies them but does not hold
  long false_alarm = 0;     // a note although the 32-bit values were within the tolerance
  long refused_answer = 0;  // refused although an answer exists
  // Counts the case; true when it is wrong, a false alarm or a refusal with an answer.
  bool add(const Verdict& v);
  Tally& operator+=(const Tally& t);
};

// What a kind's runner gets: how many cases to draw, its random source, and where to report.
class Sweep {
 public:
  Sweep(int cases, uint64_t seed, bool verbose) : cases_(cases), rng_(seed), verbose_(verbose) {}
  int cases() const { return cases_; }
  std::mt19937_64& rng() { return rng_; }
  bool verbose() const { return verbose_; }
  // One case of the named class; detail is printed with -v when the case is wrong, a false
  // alarm or a refusal with an answer.
  void report(const char* cls, const Verdict& v, const std::string& detail = {});
  const std::vector<std::pair<std::string, Tally>>& classes() const { return classes_; }

 private:
  int cases_;
  std::mt19937_64 rng_;
  bool verbose_;
  std::vector<std::pair<std::string, Tally>> classes_;
};

// A kind: its name (as --kind takes it) and its runner, which draws sweep.cases() cases.
struct Kind {
  const char* name;
  void (*run)(Sweep& sweep);
};

// Registers a kind at start-up: static const bool registered = trust::add_kind({"roots", run});
bool add_kind(const Kind& kind);

}  // namespace trust
