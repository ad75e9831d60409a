// A console reporter that also keeps each case's time (the median where cases repeat), so a
// benchmark can print the ratios it is judged by after its table, from the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class CaseTimesReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
      if (run.aggregate_name.empty() || run.aggregate_name == "median")
        times_[run.run_name.str()] = run.GetAdjustedRealTime();
  }

 protected:
  std::map<std::string, double> times_;  // by case name
};
