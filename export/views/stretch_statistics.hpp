// The statistics of a stretch of a record's entries (what a zoomed chart
// shows), counted as StatisticsOf counts a whole record, with the event
// numbers and times a walk from the record's start gives them: the event
// clock goes on from the one a whole read of the record kept at the clock
// stride before the stretch (RecordSeries::clocks).
#pragma once

#include "export/statistics/record_statistics.hpp"
#include "export/statistics/statistics_options.hpp"
#include "export/views/record_series.hpp"
#include "export/walk/record_walk.hpp"
#include "files/file_io.hpp"
#include "recording/opened_recording.hpp"
#include "recording/progress.hpp"

namespace korvan {

// The statistics of the entries of `range`, found with the record's series
// `whole` as ReadRecordSeries read it. Its result's entriesDone are the
// entries of the range taken; an empty range, or one beyond what `whole`
// read, has no events. The progress maximum is the walk's entries, from the
// clock stride at or before the range.
RecordStatistics StatisticsOfStretch(InputFile& recording, const ListedRecord& record,
                                     const RecordSeries& whole, EntryRange range,
                                     const StatisticsOptions& options, Progress& progress);

}  // namespace korvan
