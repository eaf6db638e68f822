#pragma once
// The statistics report: brings the accumulators up to the clock, appends the
// report to "$CON1", shows it and offers the statistics menu.

namespace tarven {

inline double StatTime = 0.0;

void StatisticsReport();
// Offers the model's frequency tables until the user answers 0.
void FrequencyTables();

}  // namespace tarven
