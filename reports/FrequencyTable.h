#pragma once
// A model's frequency tables: each observation of a tabulated variable is
// counted in one class.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/StateRegistry.h"

namespace tarven {

struct FrequencyTable {
  std::string TableName;
  std::string VariableName;  // "_VFA" in slot 1: the model has no tables
  double Lower = 0.0;        // upper limit of the lowest class
  double Classes = 0.0;      // number of classes, open ends included (whole part used)
  double Width = 0.0;        // width of every closed class
  std::array<std::int32_t, 50> Counts{};
};

struct FrequencyTablesState {
  // Table slots 1..NumFreqTables (element 0 unused).
  std::vector<FrequencyTable> FreqTables;
  // The largest count of the table being written; its bars are scaled to it.
  std::int64_t BarLargest = 0;
};

inline FrequencyTablesState Frequencies;
inline const StateRegistration FrequenciesReset{StateLevel::ReportsAndGraphics,
                                                "FrequencyTablesState", [] { Frequencies = {}; }};

inline std::vector<FrequencyTable>& FreqTables = Frequencies.FreqTables;

inline std::int32_t NumFreqTables() {
  return FreqTables.empty() ? 0 : static_cast<std::int32_t>(FreqTables.size()) - 1;
}

inline void ClearFrequencyCounts() {
  for (auto& t : FreqTables) t.Counts.fill(0);
}

}  // namespace tarven
