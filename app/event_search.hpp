// F3 and Shift+F3 of a record window: the next (or previous) event with a
// value at or above the threshold, as the statistics and the report count
// (a number not below it, an overflow where the threshold is not above its
// limit, a value beyond a float always). A reduced record's pixel columns
// say which stretches can hold one, so that only those are read.
#pragma once

#include <cstdint>
#include <optional>

#include "export/views/record_entries.hpp"
#include "export/views/record_series.hpp"
#include "files/file_io.hpp"
#include "recording/opened_recording.hpp"
#include "recording/progress.hpp"

namespace korvan::app {

// Whether a value of a record is at or above a threshold in its unit.
bool AtOrAbove(const ColumnValue& v, double threshold, std::optional<double> limit);

// The first event after entry `from` (forward) or the last before it, a value
// of which is at or above `threshold`; nothing where there is none, or when
// stopped. `from` may lie one beyond either end (none: search from there).
std::optional<EventRow> FindAtOrAbove(InputFile& recording, const ListedRecord& record,
                                      const RecordSeries& whole, std::int64_t from, bool forward,
                                      double threshold, Progress& progress);

}  // namespace korvan::app
