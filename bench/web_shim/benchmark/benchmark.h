// benchmark.h - the few parts of Google Benchmark that accuracy_bench.cpp uses, for a build
// with Emscripten (bench/web_accuracy_bench.sh), where the library is not at hand: each
// benchmark runs its loop for about half a second and prints the mean time per iteration in
// the form Google Benchmark prints it.
#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace benchmark {

class State {
 public:
  explicit State(long iterations) : left_(iterations) {}
  struct Iterator {
    State* s;
    bool operator!=(const Iterator&) const { return s->left_ > 0; }
    void operator++() { --s->left_; }
    int operator*() const { return 0; }
  };
  Iterator begin() { return {this}; }
  Iterator end() { return {this}; }
  void SetLabel(const std::string& label) { label_ = label; }
  const std::string& label() const { return label_; }

 private:
  long left_;
  std::string label_;
};

template <class T>
inline void DoNotOptimize(T&& value) {
  asm volatile("" : : "r,m"(value) : "memory");
}

namespace internal {

struct Registered {
  std::string name;
  std::function<void(State&)> run;
};
inline std::vector<Registered>& all() {
  static std::vector<Registered> list;
  return list;
}
inline bool add(std::string name, std::function<void(State&)> run) {
  all().push_back({std::move(name), std::move(run)});
  return true;
}

inline int run_all() {
  using clock = std::chrono::steady_clock;
  std::printf("%-56s %14s %12s\n", "Benchmark", "Time", "Iterations");
  for (const Registered& r : all()) {
    long n = 1;
    double seconds = 0;
    std::string label;
    for (;;) {
      State s(n);
      const auto t0 = clock::now();
      r.run(s);
      seconds = std::chrono::duration<double>(clock::now() - t0).count();
      label = s.label();
      if (seconds > 0.5 || n > (1L << 30)) break;
      n = seconds < 0.05 ? n * 10 : static_cast<long>(n * 0.6 / seconds) + 1;
    }
    std::printf("%-56s %11.0f ns %12ld %s\n", r.name.c_str(), seconds / n * 1E9, n, label.c_str());
  }
  return 0;
}

}  // namespace internal
}  // namespace benchmark

#define VLM_BENCH_CAT2(a, b) a##b
#define VLM_BENCH_CAT(a, b) VLM_BENCH_CAT2(a, b)
#define BENCHMARK(f) \
  static const bool VLM_BENCH_CAT(registered_, __LINE__) = benchmark::internal::add(#f, f)
#define BENCHMARK_CAPTURE(f, name, ...)                    \
  static const bool VLM_BENCH_CAT(registered_, __LINE__) = \
      benchmark::internal::add(#f "/" #name, [](benchmark::State& s) { f(s, __VA_ARGS__); })
#define BENCHMARK_MAIN() \
  int main() { return benchmark::internal::run_all(); }
