/*
 * Checks that the list and variable statistics build time-weighted sums up to the simulation clock
 * TIME. Each update adds the value held since the last change, multiplied by the elapsed interval,
 * and a second update at the same time adds nothing.
 */
#include <gtest/gtest.h>

#include "kernel/SimState.h"
#include "reports/StatsAccumulators.h"
#include "support/TestSupport.h"

using namespace tarven;
using namespace tarven::testing;

namespace {

class StatsAccumulatorsTest : public RunTimeTest {};

TEST_F(StatsAccumulatorsTest, ListsIntegrateTheirLengthUpToTheClock) {
  AllocateListStats(2);
  TIME = 5.0;
  ClearListStats(2);
  EXPECT_EQ(ListStats.LastChange[1], 5.0);
  // Clearing at time 5 stamped LastChange, so the update below covers 5 to 7: a length of 3 gives
  // 3 × 2 = 6 and a square of 9 × 2 = 18.
  ListStats.Length[2] = 3;
  TIME = 7.0;
  UpdateListToClock(1);
  UpdateListToClock(2);
  // Empty list: the whole interval is free time, nothing else grows.
  EXPECT_EQ(ListStats.TimeFree[1], 2.0);
  EXPECT_EQ(ListStats.LengthTime[1], 0.0);
  EXPECT_EQ(ListStats.LengthSquareTime[1], 0.0);
  // Length 3 for 2 time units.
  EXPECT_EQ(ListStats.LengthTime[2], 6.0);
  EXPECT_EQ(ListStats.LengthSquareTime[2], 18.0);
  EXPECT_EQ(ListStats.TimeFree[2], 0.0);
  // Again at the same time: nothing changes.
  UpdateListToClock(2);
  EXPECT_EQ(ListStats.LengthTime[2], 6.0);
  EXPECT_EQ(ListStats.LastChange[2], 7.0);
}

TEST_F(StatsAccumulatorsTest, ClearingLeavesTheLengthAlone) {
  AllocateListStats(1);
  ListStats.Length[1] = 4;
  ListStats.Entries[1] = 9;
  TIME = 3.0;
  ClearListStats(1);
  EXPECT_EQ(ListStats.Length[1], 4);
  EXPECT_EQ(ListStats.Entries[1], 0);
  EXPECT_EQ(StatStartTime, 3.0);
}

TEST_F(StatsAccumulatorsTest, VariablesWeightTheirValueByTime) {
  AllocateSlotStats(0, 0, 1);
  EXPECT_EQ(VariableStats.MaxValue[1], NoMaxValue);
  EXPECT_EQ(VariableStats.MinValue[1], NoMinValue);
  VariableStats.Current[1] = 2.0;
  TIME = 4.0;
  UpdateVariableToClock(1);
  // No clear ran, so the interval starts at time 0: 2 × 4 gives 8, and 2 squared × 4 gives 16.
  EXPECT_EQ(VariableStats.ValueTime[1], 8.0);
  EXPECT_EQ(VariableStats.ValueSquareTime[1], 16.0);
  EXPECT_EQ(VariableStats.LastInterval[1], 4.0);
  UpdateVariableToClock(1);
  EXPECT_EQ(VariableStats.ValueTime[1], 8.0);
}

}  // namespace
