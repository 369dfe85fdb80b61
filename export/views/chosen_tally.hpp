// The statistics of some of a record's entries, chosen (the rows selected in
// the events table), as the shown range's panel gives them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "export/views/record_series.hpp"
#include "export/walk/chosen_entries.hpp"
#include "files/file_io.hpp"
#include "recording/opened_recording.hpp"
#include "recording/progress.hpp"

namespace korvan {

// The chosen entries' statistics as the shown range's panel gives them: how
// many, the first and last event (1-based), and each value column's tally.
struct ChosenTally {
  std::uint64_t events = 0;
  std::uint32_t firstEvent = 0;
  std::uint32_t lastEvent = 0;
  std::size_t count = 0;  // value columns
  std::array<ValueTally, 2> values{};
  ExportResult result;
};
ChosenTally TallyChosen(InputFile& recording, const ListedRecord& record, const EntryChoice& choice,
                        Progress& progress);

}  // namespace korvan
