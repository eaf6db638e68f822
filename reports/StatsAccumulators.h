#pragma once
// The statistics a run collects as it goes on: per waiting list, per
// time-in-system slot, per generation slot and per statistics-variable
// instance. Arrays are numbered from 1 (element 0 unused).

#include <cstdint>
#include <functional>
#include <vector>

#include "base/StateRegistry.h"

namespace tarven {

struct ListStatsArrays {
  std::vector<std::int32_t> Length, MaxLength, Entries;
  std::vector<double> LengthTime, MeanLength, LengthSquareTime, LastChange, TimeFree;
  std::vector<double> Unused9, Unused10;  // allocated, read by nobody; 9 is cleared
  std::vector<double> StaySquareSum;
  std::vector<double> Unused12;
  std::vector<double> MeanStay, MaxStay;
  std::vector<double> Unused15, Unused16;
};

struct SystemTimeStatsArrays {
  std::vector<double> SumTime, SumSquareTime, MaxTime, MinTime;
};

struct VariableStatsArrays {
  std::vector<double> ValueTime, ValueSquareTime, MaxValue, MinValue, LastUpdate, ValueSum,
      ValueSquareSum, Actual;
  std::vector<std::int32_t> Observations;
  std::vector<double> Current, LastInterval;
};

struct ClockReading {
  std::uint16_t hours = 0, minutes = 0, seconds = 0, hundredths = 0;
};

// A reading of the wall clock: date and time of day.
struct WallClockReading {
  std::uint16_t year = 0, month = 0, day = 0;
  std::uint16_t hours = 0, minutes = 0, seconds = 0, hundredths = 0;
};

struct StatsAccumulatorsState {
  ListStatsArrays ListStats;
  SystemTimeStatsArrays SystemTimeStats;
  std::vector<std::int32_t> GeneratedCounts;
  VariableStatsArrays VariableStats;
  // Where the statistics period began (the last clearing of the statistics).
  double StatStartTime = 0.0;
  // The time of day at which the model's initialization began the run.
  ClockReading RunStartClock;
  // Where the wall clock is read. Empty: the system's local time. Tests put
  // a clock of their own here so that reports come out the same on every
  // run.
  std::function<WallClockReading()> WallClockSource;
};

inline StatsAccumulatorsState StatsAccumulators;
inline const StateRegistration StatsAccumulatorsReset{StateLevel::ReportsAndGraphics,
                                                      "StatsAccumulatorsState",
                                                      [] { StatsAccumulators = {}; }};

inline ListStatsArrays& ListStats = StatsAccumulators.ListStats;
inline SystemTimeStatsArrays& SystemTimeStats = StatsAccumulators.SystemTimeStats;
inline std::vector<std::int32_t>& GeneratedCounts = StatsAccumulators.GeneratedCounts;
inline VariableStatsArrays& VariableStats = StatsAccumulators.VariableStats;
inline double& StatStartTime = StatsAccumulators.StatStartTime;
inline ClockReading& RunStartClock = StatsAccumulators.RunStartClock;
inline std::function<WallClockReading()>& WallClockSource = StatsAccumulators.WallClockSource;

// "No value yet" markers of MaxValue and MinValue.
constexpr double NoMaxValue = -1.7e37;
constexpr double NoMinValue = 1.7e37;

// Allocates the sixteen list arrays for `lists` lists, zeroed.
void AllocateListStats(std::int32_t lists);
// Allocates the slot and instance arrays, zeroed (extremes at their markers).
void AllocateSlotStats(std::int32_t systemTimeSlots, std::int32_t generationSlots,
                       std::int32_t variableInstances);
// Zeroes what a clearing of the statistics zeroes and starts the period at TIME.
void ClearListStats(std::int32_t lists);

void UpdateListToClock(std::int32_t l);
void UpdateVariableToClock(std::int32_t v);

// The wall-clock date and time of day now.
WallClockReading ReadWallClock();
// The wall-clock time of day now.
ClockReading ReadTimeOfDay();

}  // namespace tarven
