// trust_sweep.cpp - the driver of the trust sweep (trust_sweep.h): runs every registered kind,
// or those named, and prints the table. Built with the benchmarks, never run by CI:
//   build/bin/trust_sweep [--cases N] [--seed S] [--kind NAME]... [-v]
// N cases per kind (default 10000); the same seed draws the same cases.
#include "trust_sweep.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace trust {

namespace {

// The list is built on the first call, so a kind in another source file can register during static
// initialisation, whatever order the files are initialised in.
std::vector<Kind>& kinds() {
  static std::vector<Kind> all;
  return all;
}

// The bracketed rate is false alarms over cases: 3 in 200 prints 1.50%. A row without cases prints
// 0 instead of dividing by zero.
void print_row(const char* name, const Tally& t) {
  std::printf("  %-34s %7ld %7ld %7ld %7ld %7ld %7ld | %6ld %6ld %6ld  (%5.2f%%)\n", name, t.cases,
              t.right, t.recomputed, t.not_trustworthy, t.other_note, t.refused, t.wrong_silent,
              t.false_alarm, t.refused_answer,
              t.cases > 0
                  ? 100.0 * static_cast<double>(t.false_alarm) / static_cast<double>(t.cases)
                  : 0.0);
}

}  // namespace

bool Tally::add(const Verdict& v) {
  // Sum of the three fault counters before this case; the return value tells whether any of them
  // rose.
  const long counted = wrong_silent + false_alarm + refused_answer;
  ++cases;
  switch (v.shown) {
    case Shown::plain: ++right; break;
    case Shown::recomputed: ++recomputed; break;
    case Shown::not_trustworthy: ++not_trustworthy; break;
    case Shown::other_note: ++other_note; break;
    case Shown::refused: ++refused; break;
  }
  const bool claims_accurate = v.shown == Shown::plain || v.shown == Shown::recomputed;
  if (claims_accurate && !v.shown_ok) {
    ++wrong_silent;
    // A wrong plain case leaves "right", which was raised above: ten plain cases with one wrong
    // give right 9, WRONG 1. A wrong recomputed case stays in its own column and is counted in
    // WRONG as well.
    if (v.shown == Shown::plain) --right;
  }
  // Such a note is judged by its claim alone; shown_ok plays no part here.
  if (v.shown == Shown::other_note && !v.note_holds) ++wrong_silent;
  // "Recomputed" counts as a note too, so one case can raise both wrong_silent and false_alarm.
  if (v.shown != Shown::plain && v.shown != Shown::refused && v.raw_ok) ++false_alarm;
  if (v.shown == Shown::refused && v.answer_exists) ++refused_answer;
  return wrong_silent + false_alarm + refused_answer != counted;
}

Tally& Tally::operator+=(const Tally& t) {
  cases += t.cases;
  right += t.right;
  recomputed += t.recomputed;
  not_trustworthy += t.not_trustworthy;
  other_note += t.other_note;
  refused += t.refused;
  wrong_silent += t.wrong_silent;
  false_alarm += t.false_alarm;
  refused_answer += t.refused_answer;
  return *this;
}

void Sweep::report(const char* cls, const Verdict& v, const std::string& detail) {
  auto at =
      std::find_if(classes_.begin(), classes_.end(), [&](const auto& c) { return c.first == cls; });
  // New classes go at the end, so rows keep the order of first report. The iterator is taken from
  // insert because growth may invalidate the old one.
  if (at == classes_.end()) at = classes_.insert(classes_.end(), {cls, Tally{}});
  const bool bad = at->second.add(v);
  if (verbose_ && bad && !detail.empty()) std::printf("    [%s] %s\n", cls, detail.c_str());
}

bool add_kind(const Kind& kind) {
  // The copy holds only the name's pointer, so the text must outlive the registry, as a string
  // literal does.
  kinds().push_back(kind);
  return true;
}

int sweep_main(int argc, char** argv) {
  int cases = 10000;
  uint64_t seed = 20270103;
  bool verbose = false;
  std::vector<std::string> chosen;
  for (int i = 1; i < argc; ++i) {
    // An option given last without its value fails this test and ends in the usage message.
    if (std::strcmp(argv[i], "--cases") == 0 && i + 1 < argc) {
      cases = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
      seed = std::strtoull(argv[++i], nullptr, 10);
    } else if (std::strcmp(argv[i], "--kind") == 0 && i + 1 < argc) {
      chosen.emplace_back(argv[++i]);
    } else if (std::strcmp(argv[i], "-v") == 0) {
      verbose = true;
    } else {
      std::fprintf(stderr, "usage: trust_sweep [--cases N] [--seed S] [--kind NAME]... [-v]\n");
      return 2;
    }
  }
  std::vector<Kind> run = kinds();
  // A name that is no kind is refused, with the names there are, rather than run as nothing.
  for (const std::string& name : chosen) {
    if (std::none_of(run.begin(), run.end(), [&](const Kind& k) { return name == k.name; })) {
      std::fprintf(stderr, "trust_sweep: no kind '%s'; the kinds are:", name.c_str());
      for (const Kind& k : run) std::fprintf(stderr, " %s", k.name);
      std::fprintf(stderr, "\n");
      return 2;
    }
  }
  // Registration order across source files is not fixed; sorting a copy by name keeps the table's
  // order stable.
  std::sort(run.begin(), run.end(),
            [](const Kind& a, const Kind& b) { return std::strcmp(a.name, b.name) < 0; });
  int bad = 0;
  std::printf("  %-34s %7s %7s %7s %7s %7s %7s | %6s %6s %6s\n", "kind / class", "cases", "right",
              "recomp", "untrust", "other", "refused", "WRONG", "false", "REFUSE");
  for (const Kind& k : run) {
    if (!chosen.empty() && std::find(chosen.begin(), chosen.end(), k.name) == chosen.end())
      continue;
    // Each kind starts afresh from the same seed, so its draws are the same whether it runs alone
    // or with others.
    Sweep sweep(cases, seed, verbose);
    k.run(sweep);
    Tally all;
    for (const auto& [name, t] : sweep.classes()) all += t;
    print_row(k.name, all);
    for (const auto& [name, t] : sweep.classes()) print_row(("  " + name).c_str(), t);
    // Adds at most 1 per kind; false alarms are printed but do not affect the exit code.
    bad += all.wrong_silent > 0 || all.refused_answer > 0;
  }
  std::printf(
      "WRONG: shown without a note (or as recomputed) beyond the tolerance, or under a note\n"
      "whose claim does not hold; false: a note where the 32-bit values were within it (rate\n"
      "in brackets); REFUSE: refused although an answer exists. WRONG and REFUSE must be 0.\n");
  return bad == 0 ? 0 : 1;
}

}  // namespace trust

int main(int argc, char** argv) { return trust::sweep_main(argc, argv); }
