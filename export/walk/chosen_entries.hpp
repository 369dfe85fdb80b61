// Some of a record's entries, chosen (the events a table keeps, or the rows
// selected in it), walked as the record is and handed on to an output's
// consumer alone: the outputs are the record's own, line for line, for those
// events. Every entry is walked, so that the event clock (the days a time
// earlier than the one before adds) is the record's; a consumer whose output
// carries something from entry to entry has a Pass(entry) that the entries
// not chosen go to.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "export/walk/export_result.hpp"
#include "export/walk/record_walk.hpp"
#include "files/file_io.hpp"
#include "recording/opened_recording.hpp"
#include "recording/progress.hpp"

namespace korvan {

struct EntryChoice {
  // No entry from its end on is chosen: the walk ends there.
  EntryRange within;
  std::function<bool(std::uint32_t entry, const Entry& bytes)> chosen;
  // How many are chosen, where known beforehand (0: not known).
  std::uint64_t count = 0;
  // What they are, for an output with a place for a note: "peak at or above
  // 100 V/m", "rows selected in the events table".
  std::string note;

  bool Chosen(std::uint32_t entry, const Entry& bytes) const {
    return entry >= within.first && entry < within.end && chosen(entry, bytes);
  }
};

// A consumer's walk that hands it the chosen entries alone.
template <WalkConsumer Consumer>
class ChosenEntries {
 public:
  ChosenEntries(Consumer& consumer, const EntryChoice& choice)
      : consumer_(consumer), choice_(choice) {}

  bool Begin(const WalkedRecord& record) { return consumer_.Begin(record); }
  bool Take(const WalkEntry& e) {
    if (choice_.Chosen(e.index(), e.bytes())) {
      ++taken_;
      return consumer_.Take(e);
    }
    if constexpr (requires { consumer_.Pass(e); }) consumer_.Pass(e);
    return true;
  }
  bool End() { return consumer_.End(); }
  std::error_code OutputError() const { return consumer_.OutputError(); }
  std::uint64_t taken() const { return taken_; }

 private:
  Consumer& consumer_;
  const EntryChoice& choice_;
  std::uint64_t taken_ = 0;
};

// The result of a walk of chosen entries, told in them: entriesDone the ones
// taken, EventCount and entriesPresent how many are chosen (as many where
// that is not known); a record cut short holds every chosen entry, which are
// of the entries present: complete.
ExportResult ChosenResult(ExportResult walked, std::uint64_t taken, const EntryChoice& choice);

// Walks the record's entries up to the end of the choice's stretch into the
// consumer, the chosen ones taken and the others passed. The progress
// maximum is that stretch's end.
template <WalkConsumer Consumer>
ExportResult WalkChosen(InputFile& recording, const ListedRecord& record, const EntryChoice& choice,
                        Progress& progress, Consumer& consumer) {
  ChosenEntries<Consumer> chosen(consumer, choice);
  const ExportResult walked =
      WalkRecordRange(recording, record, {0, choice.within.end}, progress, chosen);
  return ChosenResult(walked, chosen.taken(), choice);
}

// The note of a file of chosen entries: "selection: 12 of 92 events", and what they are.
std::string SelectionNote(const EntryChoice& choice, std::uint32_t entriesPresent);

}  // namespace korvan
