/*
 * Runs the frequency-table dialogue. FrequencyTables asks for a table number with
 * FrequencyTablePrompt, reads the answer with ReadTableNumber and checks the table's class count.
 * writeTable then appends the table to the standard output file, and showWrittenTable displays it.
 * writeTable stores the table's largest count in Frequencies.BarLargest before writing any row,
 * because WriteFrequencyBar scales every class's bar against it. The question repeats until the
 * answer is not a positive number, no tables are defined, or the chosen table is empty.
 */
#include "reports/FrequencyTables.h"

#include <array>

#include "base/TextFormat.h"
#include "interaction/Dialogs.h"
#include "interaction/MessagePump.h"
#include "interaction/OutputFiles.h"
#include "interaction/StatusWindow.h"
#include "platform/Platform.h"
#include "reports/FrequencyTable.h"
#include "reports/ReportOutput.h"

namespace tarven {

namespace {

// Two classes are the two open ends alone; the upper bound is the number of counters in Counts, so
// a table in range never indexes past them.
constexpr std::int32_t MinClasses = 2;
constexpr std::int32_t MaxClasses =
    static_cast<std::int32_t>(std::tuple_size_v<decltype(FrequencyTable::Counts)>);

// Gives the digit's value, or -1 when c is no hex digit or its value is not below base, so an 'a'
// ends a decimal number.
int digitValue(char c, int base) {
  int v = -1;
  if (c >= '0' && c <= '9') v = c - '0';
  else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
  return v < base ? v : -1;
}

// Writes table t (its class count already checked). False when it holds no
// observation: the dialogue then ends.
bool writeTable(std::int32_t t) {
  const FrequencyTable& table = FreqTables[static_cast<std::size_t>(t)];
  // Only the whole part of Classes is used. Lower 10, Width 5 and Classes 4 give the rows "..<10",
  // "10..<15", "15..<20" and ">=20".
  const std::int32_t n = static_cast<std::int32_t>(table.Classes);
  std::int64_t total = 0;
  std::int64_t largest = table.Counts[0];
  for (std::int32_t j = 0; j < n; ++j) {
    total += table.Counts[static_cast<std::size_t>(j)];
    if (table.Counts[static_cast<std::size_t>(j)] > largest)
      largest = table.Counts[static_cast<std::size_t>(j)];
  }
  if (total == 0) {
    WriteLine("No values tabulated");
    return false;
  }
  // Must be stored before the first countAndBar call, since every bar is scaled to it.
  Frequencies.BarLargest = largest;

  EndLine();
  WriteField("Table ");
  WriteField(table.TableName);
  WriteField(" of variable ");
  WriteField(table.VariableName);
  EndLine();
  EndLine();
  WriteLine(" Interval         Freq. Rel.Fr. ");
  EndLine();

  auto countAndBar = [&](std::int32_t j) {
    const std::int32_t count = table.Counts[static_cast<std::size_t>(j)];
    WriteField(FormatInt(count, 6));
    WriteField(FormatFixed(static_cast<double>(count) / static_cast<double>(total), 8, 3));
    WriteFrequencyBar(count);
    EndLine();
  };

  WriteField("      ..<");
  WriteField(FormatFixed(table.Lower, 6, 2));
  countAndBar(0);
  double b = table.Lower;
  // Closed classes are 1..n-2. With n 2 there are none, and the upper open class starts at Lower.
  for (std::int32_t j = 1; j <= n - 2; ++j) {
    WriteField(FormatFixed(b, 6, 2));
    WriteField("..<");
    WriteField(FormatFixed(b + table.Width, 6, 2));
    countAndBar(j);
    b = b + table.Width;
  }
  WriteField("       >=");
  WriteField(FormatFixed(b, 6, 2));
  countAndBar(n - 1);

  WriteField("Total          ");
  WriteField(FormatInt(total, 6));
  WriteField(FormatFixed(1, 8, 3));
  EndLine();
  return true;
}

void showWrittenTable() {
  ShowStatus("Frequency Tables");
  EndLine();
  // The file is closed while it is shown, then reopened for appending, so the next table goes
  // after this one.
  StandardOutputFile.Close();
  ShowStandardOutput(StandardOutputName);
  StandardOutputFile.Assign(StandardOutputName);
  StandardOutputFile.Append();
}

bool classesInRange(double classes) {
  return classes >= MinClasses && classes < MaxClasses + 1;  // whole part 2..50; NaN fails
}

std::string classesText(double classes) { return FormatGeneral(classes, 6); }

}  // namespace

std::string FrequencyTablePrompt() {
  std::string prompt;
  for (std::int32_t i = 1; i <= NumFreqTables(); ++i)
    prompt += FormatInt(i, 4) + ": " + FreqTables[static_cast<std::size_t>(i)].VariableName;
  return prompt + "  0 for quit";
}

std::optional<long> ReadTableNumber(std::string_view answer) {
  // Only five characters are read: "  $1A9" keeps "  $1A" and gives 26, and "12abc" gives 12.
  std::string_view s = answer.substr(0, FirstCharsSize(answer, 5));
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  int base = 10;
  bool anyDigit = false;
  if (i < s.size() && s[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
    // So "0x" with no digit after it reads as 0, while a lone "$" reads as nothing.
    anyDigit = true;  // the 0 of the prefix has been read
  }
  long value = 0;
  for (; i < s.size(); ++i) {
    const int d = digitValue(s[i], base);
    if (d < 0) break;
    value = value * base + d;  // five characters: no overflow
    anyDigit = true;
  }
  if (!anyDigit) return std::nullopt;
  return negative ? -value : value;
}

void WriteFrequencyBar(std::int32_t count) {
  WriteField("  ");
  if (Frequencies.BarLargest <= 0 || count <= 0) return;
  const std::int64_t chars =
      static_cast<std::int64_t>(count) * FrequencyBarLength / Frequencies.BarLargest;
  std::string bar;
  for (std::int64_t k = 0; k < chars; ++k) bar += FrequencyBarCharacter;
  WriteField(bar);
}

void FrequencyTables() {
  for (;;) {
    if (NumFreqTables() < 1 || FreqTables[1].VariableName == "_VFA") {
      ShowWarning("No tables defined");
      return;
    }
    const std::string answer =
        platform().dialogs().inputBox("Variable number", FrequencyTablePrompt(), "0");
    CheckTermination();
    const std::optional<long> number = ReadTableNumber(answer);
    // An unreadable, zero or negative answer ends the dialogue; a number past the last table asks
    // again.
    if (!number || *number <= 0) return;
    if (*number > NumFreqTables()) {
      ShowWarning("Variable not tabulated");
      continue;
    }
    const auto t = static_cast<std::int32_t>(*number);
    const double classes = FreqTables[static_cast<std::size_t>(t)].Classes;
    if (!classesInRange(classes)) {
      // Counts holds 50 classes and a table needs its two open ends: any
      // other size would read counters that do not exist.
      ShowWarning("Table " + std::to_string(t) + " has " + classesText(classes) +
                  " classes and cannot be written: a table has 2 to 50 classes");
      continue;
    }
    // An empty table ends the dialogue without showing the file.
    if (!writeTable(t)) return;
    showWrittenTable();
  }
}

}  // namespace tarven
