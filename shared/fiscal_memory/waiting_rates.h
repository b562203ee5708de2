// The fiscal memory's record of department tax rates that wait for the day close.
#pragma once

namespace fmrecords {

// The department table that a set-up save on a day with sales leaves for the next day: NOD_D_SUM's
// layout for departments 1..24, its day sums 0. The day's receipts keep the rates they were
// charged at; the day close writes these rates into NOD_D_SUM as it zeroes the day sums, and
// clears this record with them. Blank when no rate waits; outside the size table, made when
// first written.
inline constexpr const char* kWaitingRatesRecord = "NOD_LIKMES";
inline constexpr int kWaitingRatesSize = 240;

}  // namespace fmrecords
