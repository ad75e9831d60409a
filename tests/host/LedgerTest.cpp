/*
 * Checks that the ledger counts outstanding handles for each kind, and reports both a second take
 * of one handle and a handle never taken back.
 */
#include <gtest/gtest.h>

#include "SimHost.h"

TEST(Ledger, ReportsLeaksAndDoubleReturns) {
  sim::Ledger ledger;
  int a = 0, b = 0;
  ledger.Give(sim::HandleKind::Stream, &a, "a");
  ledger.Give(sim::HandleKind::Stream, &b, "b");
  EXPECT_TRUE(ledger.Take(sim::HandleKind::Stream, &a));
  EXPECT_FALSE(ledger.Take(sim::HandleKind::Stream, &a));
  const auto problems = ledger.Problems();
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(ledger.Outstanding(sim::HandleKind::Stream), 1u);
}
