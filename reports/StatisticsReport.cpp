/*
 * Writes the statistics report to the standard output file, then runs the statistics menu.
 * StatisticsReport first sets StatTime and brings every list and variable instance up to the
 * clock. The writers that follow divide by StatTime and read ListStats.MeanLength, so that order
 * is required. statisticsRows walks Model->StatEntries by their Main code into list, generation
 * and group rows, and WriteListLine writes each list's line; the variables table follows from
 * Model->VariableEntries. Every number taken from the model's tables passes through element, which
 * reports an index outside an array's slots 1..size-1 through ExecutionError.
 */
#include "reports/StatisticsReport.h"

#include <cmath>
#include <filesystem>
#include <string>

#include "base/TextFormat.h"
#include "interaction/Dialogs.h"
#include "interaction/OutputFiles.h"
#include "interaction/PopupMenus.h"
#include "interaction/StatusWindow.h"
#include "kernel/ModelDefinition.h"
#include "kernel/SimState.h"
#include "reports/FrequencyTables.h"
#include "reports/ReportOutput.h"
#include "reports/StatNumber.h"
#include "reports/StatsAccumulators.h"

namespace tarven {

namespace {

// 24 hours of 360000 hundredths each: 8,640,000.
constexpr std::int32_t HundredthsPerDay = 24 * 360000;

PopupMenu statisticsMenu() {
  using enum StatisticsMenuItem;
  return {PopupMenuKind::Statistics,
          {MenuItem("&Continue", Continue, "MS2"), MenuItem("&Menu", Menu, "MS3"),
           MenuItem("&Frequency tables", FrequencyTables, "MS5")},
          75};
}

// The model's tables name lists, slots and instances by number; a number
// outside what the model allocated is a fault of the model's tables, reported
// as such instead of reading memory that is not there.
template <class V>
auto& element(V& array, std::int32_t index, const char* what) {
  // Slot 0 is unused, so index 0 is out of range too.
  if (index < 1 || index >= static_cast<std::int32_t>(array.size()))
    ExecutionError(std::string("Statistics table names ") + what + " " + std::to_string(index) +
                   ", which the model does not have");
  return array[static_cast<std::size_t>(index)];
}

// Only the size of Length bounds l; the other ListStats arrays are indexed with the same number.
void checkList(std::int32_t l) { element(ListStats.Length, l, "list"); }

// A variance that rounding made negative gives no deviation.
double deviation(double var) { return var > 0 ? std::sqrt(var) : 0.0; }

// Takes the sums over the list's entry count n: mean = SumTime/n and variance = SumSquareTime/n −
// mean². With no entries, only the label is written before the line ends.
void timeInSystemLine(std::int32_t list, std::int32_t slot) {
  WriteField("  Time in System: Mean ");
  const std::int32_t n = ListStats.Entries[static_cast<std::size_t>(list)];
  if (n != 0) {
    const auto& t = SystemTimeStats;
    // Only SumTime bounds the slot; SumSquareTime, MaxTime and MinTime are read at the same slot.
    const double sum = element(t.SumTime, slot, "time-in-system slot");
    const double mean = sum / n;
    const double var = (t.SumSquareTime[static_cast<std::size_t>(slot)] - n * mean * mean) / n;
    WriteStatNumber(mean);
    WriteField("   Dev. ");
    WriteStatNumber(deviation(var));
    WriteField("   Max. ");
    WriteStatNumber(t.MaxTime[static_cast<std::size_t>(slot)]);
    WriteField("   Min. ");
    WriteStatNumber(t.MinTime[static_cast<std::size_t>(slot)]);
  }
  EndLine();
}

void listRow(const StatEntry& row) {
  // Writes Count consecutive lists from Main. Aux > 0 pairs each with an IL list numbered from
  // Aux, on its own line; Aux < 0 pairs each with a time-in-system slot numbered from -Aux. Main
  // 5, Aux -3 and Count 2 give lists 5 and 6 with slots 3 and 4.
  for (std::int32_t k = 1; k <= row.Count; ++k) {
    const std::int32_t el = row.Main + k - 1;
    WriteField(FormatInt(k, 4));
    WriteField(" EL");
    WriteListLine(el);
    if (row.Aux > 0) {
      WriteField("     IL");
      WriteListLine(row.Aux + k - 1);
    } else if (row.Aux < 0) {
      timeInSystemLine(el, -row.Aux + k - 1);
    }
  }
}

void generationRow(const StatEntry& row) {
  for (std::int32_t k = 1; k <= row.Count; ++k) {
    WriteField(FormatInt(k, 4));
    WriteField(" # Gen. ");
    // Reads counters Aux..Aux+Count-1 of GeneratedCounts.
    WriteField(FormatInt(element(GeneratedCounts, row.Aux + k - 1, "generation slot"), 7));
    EndLine();
  }
}

void groupMember(const StatEntry& group, const StatEntry& member) {
  // Main -1 marks a member whose Count lists from Aux are written once, not once per instance.
  if (member.Main == -1) {
    // One plain array of lists.
    WriteField("     ");
    WriteField(member.Name);
    EndLine();
    for (std::int32_t k = 1; k <= member.Count; ++k) {
      WriteField(FormatInt(k, 7));
      WriteListLine(member.Aux + k - 1);
    }
    return;
  }
  // Count lists for each instance of the group.
  for (std::int32_t m = 1; m <= group.Count; ++m) {
    WriteField(FormatInt(m, 4));
    WriteField(" ");
    WriteField(member.Name);
    EndLine();
    for (std::int32_t k = 1; k <= member.Count; ++k) {
      WriteField("   ");
      WriteField(FormatInt(k, 4));
      // Each instance has its own block of Count lists: Aux 10 and Count 3 give lists 10..12 for
      // instance 1 and 13..15 for instance 2.
      WriteListLine(member.Aux + member.Count * (m - 1) + k - 1);
    }
  }
}

// The rows of the statistics table. A group's members are the Aux rows that
// follow it: all of them are written as members, and the walk goes on after
// the last one.
void statisticsRows(const std::vector<StatEntry>& rows) {
  const auto count = static_cast<std::int32_t>(rows.size());
  std::int32_t r = 1;
  while (r <= count) {
    const StatEntry& row = rows[static_cast<std::size_t>(r - 1)];
    // Every row's name is written, even for a Main code that writes nothing else.
    WriteLine(row.Name);
    if (row.Main > 0) {
      listRow(row);
      ++r;
    } else if (row.Main == -2) {
      generationRow(row);
      ++r;
    } else if (row.Main == -1) {
      // A negative Aux is taken as no members.
      const std::int32_t members = row.Aux > 0 ? row.Aux : 0;
      std::int32_t m = 1;
      // The members are the rows at r+1..r+members, cut off at the last row.
      for (; m <= members && r + m <= count; ++m)
        groupMember(row, rows[static_cast<std::size_t>(r + m - 1)]);
      // m ends one past the members read, so r skips the group and its members: r 3, Aux 2 and ten
      // rows give members 4 and 5, and r becomes 6.
      r += m;
    } else {
      ++r;
    }
  }
}

void variablesTable(const std::vector<VariableEntry>& rows) {
  EndLine();
  EndLine();
  WriteField("Var/Ind                 Mean(t) Dev.(t)    Max.    Min. ");
  WriteField("Mean(v) Dev.(v)  Actual");
  EndLine();
  const auto& s = VariableStats;
  std::int32_t i = 1;
  for (const VariableEntry& row : rows) {
    // i numbers instances across all rows from 1, so the first instance of the second row follows
    // the last instance of the first.
    for (std::int32_t u = 1; u <= row.Count; ++u, ++i) {
      const auto at = static_cast<std::size_t>(i);
      // Checks i against ValueTime only, before anything for the instance is written.
      element(s.ValueTime, i, "variable instance");
      WriteField(PadLeft(row.Name, 12));
      WriteField(FormatInt(u, 3));
      WriteField("        ");

      double mean = 0.0, dev = 0.0;
      // The time-weighted mean and deviation over the statistics period; both stay 0 when the
      // period has zero length.
      if (StatTime != 0) {
        mean = s.ValueTime[at] / StatTime;
        dev = deviation((s.ValueSquareTime[at] - StatTime * mean * mean) / StatTime);
      }
      WriteStatNumber(mean);
      WriteStatNumber(dev);

      // These values mark an instance with no maximum or minimum; eight blanks keep its field.
      if (s.MaxValue[at] == NoMaxValue) WriteField("        ");
      else WriteStatNumber(s.MaxValue[at]);
      if (s.MinValue[at] == NoMinValue) WriteField("        ");
      else WriteStatNumber(s.MinValue[at]);

      mean = dev = 0.0;
      // The mean and deviation per observation, over the Observations count.
      const std::int32_t c = s.Observations[at];
      if (c != 0) {
        mean = s.ValueSum[at] / c;
        dev = deviation((s.ValueSquareSum[at] - c * mean * mean) / c);
      }
      WriteStatNumber(mean);
      WriteStatNumber(dev);
      WriteStatNumber(s.Actual[at]);
      EndLine();
    }
  }
}

bool standardOutputHoldsText() {
  // The file is flushed first so its size includes everything written; a size error counts as
  // empty, and then nothing is shown.
  StandardOutputFile.Flush();
  std::error_code ec;
  const auto size = std::filesystem::file_size(StandardOutputName, ec);
  return !ec && size > 0;
}

void showStandardOutput() {
  ShowStatus("Standard Output");
  EndLine();
  // The file is closed while shown, then reopened for appending, so later output follows the
  // report.
  StandardOutputFile.Close();
  ShowStandardOutput(StandardOutputName);
  StandardOutputFile.Assign(StandardOutputName);
  StandardOutputFile.Append();
}

}  // namespace

ElapsedTime ElapsedBetween(const ClockReading& start, const ClockReading& now) {
  std::int32_t dh = now.hours - start.hours;
  if (dh < 0) dh += 24;
  // Start 23:59:59.50 and now 00:00:01.25 give dh = -23 + 24 = 1 and t = 360000 − 354000 − 5800 −
  // 25 = 175, which is 1.75 s.
  std::int32_t t = dh * 360000 + (now.minutes - start.minutes) * 6000 +
                   (now.seconds - start.seconds) * 100 + (now.hundredths - start.hundredths);
  // Same hour of the next day, a little earlier in it: still less than a day.
  if (t < 0) t += HundredthsPerDay;
  return {t / 360000, (t % 360000) / 6000, (t % 6000) / 100, t % 100};
}

void WriteReportHeader() {
  WriteLine(ExperimentTitle);

  WriteField("Time ");
  WriteField(FormatFixed(TIME, 10, 2));
  WriteField(" Time Stat.");
  WriteField(FormatFixed(StatTime, 10, 2));
  WriteField("  Replication ");
  WriteField(FormatInt(Replication, 4));
  WriteField("  ");
  WriteField(FormatInt(ReportClock.day, 2));
  WriteField("/");
  WriteField(FormatInt(ReportClock.month, 2));
  WriteField("/");
  WriteField(FormatInt(ReportClock.year, 4));
  WriteField(" ");
  WriteField(FormatInt(ReportClock.hours, 2));
  WriteField("h ");
  WriteField(FormatInt(ReportClock.minutes, 2));
  WriteField("m ");
  WriteField(FormatInt(ReportClock.seconds, 2));
  WriteField("s");
  EndLine();

  WriteField("Elapsed time ");
  WriteField(FormatInt(ReportElapsed.hours, 2));
  WriteField("h ");
  WriteField(FormatInt(ReportElapsed.minutes, 2));
  WriteField("m ");
  WriteField(FormatInt(ReportElapsed.seconds, 2));
  WriteField(".");
  // Hundredths are padded to two digits: 7 is written as 07.
  WriteField(ReportElapsed.hundredths < 10 ? "0" + std::to_string(ReportElapsed.hundredths)
                                           : std::to_string(ReportElapsed.hundredths));
  WriteField("s");
  EndLine();

  WriteField("Nod/Ind Ant/Li #Ent Lgth   Max    Mean    Dev   ");
  WriteField("MaxSt   MeanSt    Dev    T.Free");
  EndLine();
}

void WriteListLine(std::int32_t l) {
  checkList(l);
  auto& s = ListStats;
  const auto at = static_cast<std::size_t>(l);

  double devL = 0.0;
  // The time-weighted deviation of the length around MeanLength, which StatisticsReport sets for
  // every list before writing.
  if (StatTime != 0)
    devL = deviation((s.LengthSquareTime[at] - StatTime * s.MeanLength[at] * s.MeanLength[at]) /
                     StatTime);
  double devS = 0.0;
  // The deviation of the stay over the list's entries.
  if (s.Entries[at] > 0)
    devS = deviation((s.StaySquareSum[at] - s.Entries[at] * s.MeanStay[at] * s.MeanStay[at]) /
                     s.Entries[at]);

  WriteField("      ");
  WriteField(FormatInt(s.Entries[at], 6));
  WriteField(FormatInt(s.Length[at], 5));
  WriteField(FormatInt(s.MaxLength[at], 6));
  WriteStatNumber(s.MeanLength[at]);
  WriteStatNumber(devL);
  WriteStatNumber(s.MaxStay[at]);
  // The zero is written back into ListStats, not only into the report.
  if (s.Entries[at] == 0) s.MeanStay[at] = 0;
  WriteStatNumber(s.MeanStay[at]);
  WriteStatNumber(devS);
  WriteStatNumber(s.TimeFree[at]);
  EndLine();
}

void StatisticsReport() {
  EnableInterrupt(false);
  if (TraceOn) {
    TraceFile.Close();
    ShowTraceOutput(TraceFileName);
  }

  ReportElapsed = ElapsedBetween(RunStartClock, ReadTimeOfDay());
  const WallClockReading now = ReadWallClock();
  ReportClock = {now.day, now.month, now.year, now.hours, now.minutes, now.seconds};

  // Cleared here and set only when the user picks Menu.
  RunMenuRequest = false;
  // Set before the loops below, because MeanLength and every deviation divide by it.
  StatTime = TIME - StatStartTime;

  for (std::int32_t l = 1; l <= Model->NumLists; ++l) {
    checkList(l);
    UpdateListToClock(l);
    const auto at = static_cast<std::size_t>(l);
    ListStats.MeanLength[at] = StatTime != 0 ? ListStats.LengthTime[at] / StatTime : 0.0;
  }
  if (Model->ReportHook) Model->ReportHook();
  for (std::int32_t v = 1; v <= Model->NumVariableInstances; ++v) {
    // Bounds the instance number against LastUpdate before the instance is brought up to the
    // clock.
    element(VariableStats.LastUpdate, v, "variable instance");
    UpdateVariableToClock(v);
  }

  if (!Model->StatEntries.empty()) {
    WriteReportHeader();
    statisticsRows(Model->StatEntries);
  }
  if (!Model->VariableEntries.empty()) variablesTable(Model->VariableEntries);

  if (standardOutputHoldsText()) showStandardOutput();

  // Any other choice code shows the menu again; after the frequency-table dialogue the menu also
  // comes back.
  for (;;) {
    ShowStatisticsMenu();
    const auto picked = static_cast<StatisticsMenuItem>(MenuChoice);
    if (picked == StatisticsMenuItem::FrequencyTables) {
      FrequencyTables();
    } else if (picked == StatisticsMenuItem::Continue) {
      return;
    } else if (picked == StatisticsMenuItem::Menu) {
      RunMenuRequest = true;
      return;
    }
  }
}

void ShowStatisticsMenu() {
  MenuDone = false;
  MenuChoice = static_cast<std::uint8_t>(ShowPopupMenu(statisticsMenu()));
}

}  // namespace tarven
