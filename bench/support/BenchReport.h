// A console reporter that also keeps each benchmark's median, so a program can
// print the ratio between a workload and its baseline run in the same process.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace benchutil {

class MedianReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
        medians_[r.run_name.function_name] = r.GetAdjustedRealTime();
        counters_[r.run_name.function_name] = r.counters;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // Median real time per iteration, in the benchmark's time unit; 0 if missing.
  [[nodiscard]] double median(const std::string& name) const {
    auto it = medians_.find(name);
    return it == medians_.end() ? 0.0 : it->second;
  }
  [[nodiscard]] double counter(const std::string& name, const std::string& key) const {
    auto it = counters_.find(name);
    if (it == counters_.end()) return 0.0;
    auto c = it->second.find(key);
    return c == it->second.end() ? 0.0 : static_cast<double>(c->second);
  }

 private:
  std::map<std::string, double> medians_;
  std::map<std::string, benchmark::UserCounters> counters_;
};

inline void printRatio(const char* label, double ours, double base, double goal) {
  double ratio = base > 0 ? ours / base : 0.0;
  std::printf("%-58s %10.3f / %10.3f = %5.2fx  (goal <= %.2fx) %s\n", label, ours, base, ratio,
              goal, ratio <= goal ? "ok" : "MISSED");
}

}  // namespace benchutil
