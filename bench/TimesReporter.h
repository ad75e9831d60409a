// A console reporter that also keeps each case's real time (the median when a case is
// repeated), so that a benchmark program can print the ratios it is judged by after the table.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class TimesReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
      if (run.aggregate_name.empty() || run.aggregate_name == "median")
        times_[run.run_name.str()] = run.GetAdjustedRealTime();
  }

 protected:
  std::map<std::string, double> times_;  // by case name, in the cases' time unit
};
