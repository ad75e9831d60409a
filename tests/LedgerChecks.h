// Checks on the simulated host's ledger that several test programs share.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SimHost.h"

// Every give is matched by exactly one take, and every take returns the most recently
// given object still live: objects come back innermost first.
inline testing::AssertionResult DisposedInnermostFirst(const sim::Ledger& ledger) {
  for (const std::string& p : ledger.Problems()) return testing::AssertionFailure() << p;
  std::vector<sim::LedgerEvent> live;
  for (const sim::LedgerEvent& e : ledger.Events()) {
    if (e.given) {
      live.push_back(e);
      continue;
    }
    if (live.empty() || live.back().handle != e.handle || live.back().kind != e.kind)
      return testing::AssertionFailure() << "returned out of order: " << sim::HandleKindName(e.kind) << " " << e.what
                                         << (live.empty() ? std::string() : " while " + live.back().what + " is live");
    live.pop_back();
  }
  return testing::AssertionSuccess();
}
