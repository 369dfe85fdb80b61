// Finding in the events table, in its order: the next (or previous) row whose
// event matches what is looked for (an event, the events of a time, a
// value); and the entries of its rows, all or those of spans selected, as a
// choice that a walk hands on (to save them, or to count their statistics).
// Rows lie in the order of their keys (EventRows::KeyOf), so both take a
// read of the rows' stretch, and none a copy of the rows.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "export/views/event_rows.hpp"
#include "export/walk/chosen_entries.hpp"
#include "files/file_io.hpp"
#include "recording/opened_recording.hpp"
#include "recording/progress.hpp"

namespace korvan {

// What a find looks for: entries of a stretch (an event's one, a time's), and
// of those the ones a test takes (nothing: all).
struct RowMatch {
  EntryRange within;
  std::function<bool(const WalkEntry&)> takes;
};

struct FoundRow {
  std::uint64_t row = 0;
  std::uint32_t entry = 0;
  bool wrapped = false;  // past the last row (the first, backwards), from the other end
};

// The first row after the row of entry `from` (before it, backwards) whose
// entry matches, going on from the other end where none does; from the first
// (the last) row without `from`. Nothing where no row matches, or stopped.
std::optional<FoundRow> FindRow(const EventRows& rows, InputFile& recording,
                                const ListedRecord& record, const RowMatch& match,
                                std::optional<std::uint32_t> from, bool forward,
                                Progress& progress);

// Rows first to end - 1 of a table, and the entries of its first and last
// rows where the table knows them already.
struct RowSpan {
  std::uint64_t first = 0;
  std::uint64_t end = 0;
  std::optional<std::uint32_t> firstEntry;
  std::optional<std::uint32_t> lastEntry;
};

// The entries of the rows (every row without spans; else those of the spans,
// in the table's order and apart), as a choice in event order: what the rows'
// filter keeps, and of the spans, the entries whose keys lie between those of
// each span's first and last rows. Its note says what they are; with spans,
// "selected rows of" them. Nothing where stopped.
std::optional<EntryChoice> ChoiceOfRows(std::shared_ptr<const EventRows> rows, InputFile& recording,
                                        const ListedRecord& record, std::span<const RowSpan> spans,
                                        Progress& progress);

}  // namespace korvan
