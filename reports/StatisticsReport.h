#pragma once
// The statistics report: brings the accumulators up to the clock, appends the
// report to "$CON1", shows it and offers the statistics menu.

#include <cstdint>

#include "base/StateRegistry.h"
#include "reports/FrequencyTables.h"
#include "reports/StatsAccumulators.h"

namespace tarven {

// The statistics menu's items by their choice codes.
enum class StatisticsMenuItem : std::uint8_t { Continue = 2, Menu = 3, FrequencyTables = 4 };

struct ReportClockReading {
  std::uint16_t day = 0, month = 0, year = 0;
  std::uint16_t hours = 0, minutes = 0, seconds = 0;
};

struct ElapsedTime {
  std::int32_t hours = 0, minutes = 0, seconds = 0, hundredths = 0;
};

struct StatisticsReportState {
  // Length of the statistics period, TIME - StatStartTime, as of the last
  // report.
  double StatTime = 0.0;
  // The wall-clock date and time at which the last report started.
  ReportClockReading ReportClock;
  // Wall-clock time from the model's initialization to the last report.
  ElapsedTime ReportElapsed;
};

inline StatisticsReportState Report;
inline const StateRegistration ReportReset{StateLevel::ReportsAndGraphics, "StatisticsReportState",
                                           [] { Report = {}; }};

inline double& StatTime = Report.StatTime;
inline ReportClockReading& ReportClock = Report.ReportClock;
inline ElapsedTime& ReportElapsed = Report.ReportElapsed;

// The time from `start` to `now`, two readings of the time of day less than a
// day apart; a run that crossed midnight still gives the time it took.
ElapsedTime ElapsedBetween(const ClockReading& start, const ClockReading& now);

void StatisticsReport();
// Shows the statistics menu and leaves the pick in MenuChoice, with MenuDone
// cleared.
void ShowStatisticsMenu();
// The four head lines of the statistics table.
void WriteReportHeader();
// The statistics columns of list l from the eighth column on; ends the line.
void WriteListLine(std::int32_t l);

}  // namespace tarven
