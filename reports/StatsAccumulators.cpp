/*
 * Sizes, clears and time-weights the per-run statistics arrays held in StatsAccumulators, and
 * reads the wall clock. The Allocate functions size every array to its count plus one so that
 * indices 1..n can be used. ClearListStats starts a new statistics period. The UpdateToClock
 * functions fold the time since the last change into integrals of the value and of its square, so
 * they must run before the value changes. ReadWallClock uses WallClockSource when it is set.
 */
#include "reports/StatsAccumulators.h"

#include <chrono>
#include <ctime>

#include "kernel/SimState.h"

namespace tarven {

namespace {
// Makes n+1 elements and clamps a negative n to 0. For example, n = 3 gives 4 elements (index 0
// unused), and n = -2 gives 1.
template <class T>
void zeroed(std::vector<T>& v, std::int32_t n, T value = T{}) {
  v.assign(static_cast<std::size_t>(n < 0 ? 0 : n) + 1, value);
}
}  // namespace

void AllocateListStats(std::int32_t n) {
  auto& s = ListStats;
  // Two loops because one brace list needs a single pointer type: these three hold int32, the rest
  // hold double.
  for (auto* v : {&s.Length, &s.MaxLength, &s.Entries}) zeroed(*v, n);
  for (auto* v : {&s.LengthTime, &s.MeanLength, &s.LengthSquareTime, &s.LastChange, &s.TimeFree,
                  &s.Unused9, &s.Unused10, &s.StaySquareSum, &s.Unused12, &s.MeanStay, &s.MaxStay,
                  &s.Unused15, &s.Unused16})
    zeroed(*v, n);
}

void AllocateSlotStats(std::int32_t timeSlots, std::int32_t genSlots, std::int32_t instances) {
  auto& t = SystemTimeStats;
  for (auto* v : {&t.SumTime, &t.SumSquareTime, &t.MaxTime, &t.MinTime}) zeroed(*v, timeSlots);
  zeroed(GeneratedCounts, genSlots);
  auto& s = VariableStats;
  for (auto* v : {&s.ValueTime, &s.ValueSquareTime, &s.LastUpdate, &s.ValueSum, &s.ValueSquareSum,
                  &s.Actual, &s.Current, &s.LastInterval})
    zeroed(*v, instances);
  // The extremes start at their markers, so the first observation always replaces them.
  zeroed(s.MaxValue, instances, NoMaxValue);
  zeroed(s.MinValue, instances, NoMinValue);
  zeroed(s.Observations, instances);
}

void ClearListStats(std::int32_t n) {
  StatStartTime = TIME;
  auto& s = ListStats;
  // Bounded by both n and the allocated size, so an n that is too large stops at the allocated
  // lists. Length itself is not cleared: current lengths carry into the new period.
  for (std::int32_t l = 1; l <= n && l < static_cast<std::int32_t>(s.Length.size()); ++l) {
    s.MaxLength[l] = 0;
    s.Entries[l] = 0;
    s.LengthTime[l] = 0;
    s.MeanLength[l] = 0;
    s.LengthSquareTime[l] = 0;
    s.TimeFree[l] = 0;
    s.Unused9[l] = 0;
    s.StaySquareSum[l] = 0;
    s.MeanStay[l] = 0;
    s.MaxStay[l] = 0;
    s.LastChange[l] = StatStartTime;
  }
}

// No bounds check: l must be allocated. Example: Length 2 from LastChange 10 to TIME 14 gives dt
// 4, so LengthTime grows by 8 and LengthSquareTime by 16.
void UpdateListToClock(std::int32_t l) {
  auto& s = ListStats;
  double dt = TIME - s.LastChange[l];
  s.LengthTime[l] += s.Length[l] * dt;
  s.LengthSquareTime[l] += s.Length[l] * dt * s.Length[l];
  if (s.Length[l] == 0) s.TimeFree[l] += dt;
  s.LastChange[l] = TIME;
}

// Example: Current 3, LastUpdate 5, TIME 7 gives LastInterval 2, ValueTime +6 and ValueSquareTime
// +18.
void UpdateVariableToClock(std::int32_t v) {
  auto& s = VariableStats;
  s.LastInterval[v] = TIME - s.LastUpdate[v];
  s.ValueTime[v] += s.Current[v] * s.LastInterval[v];
  s.ValueSquareTime[v] += s.Current[v] * s.Current[v] * s.LastInterval[v];
  s.LastUpdate[v] = TIME;
}

WallClockReading ReadWallClock() {
  if (WallClockSource) return WallClockSource();
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  // The milliseconds within the second divided by 10. For example, 1234567 ms gives 567, which
  // gives 56.
  auto cs = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000 / 10;
  auto u16 = [](long v) { return static_cast<std::uint16_t>(v); };
  // tm_year counts from 1900 and tm_mon from 0, hence the offsets.
  return {u16(local.tm_year + 1900),
          u16(local.tm_mon + 1),
          u16(local.tm_mday),
          u16(local.tm_hour),
          u16(local.tm_min),
          u16(local.tm_sec),
          u16(cs)};
}

ClockReading ReadTimeOfDay() {
  WallClockReading now = ReadWallClock();
  return {now.hours, now.minutes, now.seconds, now.hundredths};
}

}  // namespace tarven
