#include "export/chosen_entries.hpp"

#include <algorithm>

#include "export/save_flow.hpp"
#include "export/save_record.hpp"

namespace korvan {

namespace {

// Tallies the values of the entries it is given.
class Tally {
 public:
  explicit Tally(ChosenTally& out) : out_(out) {}
  bool Begin(const WalkedRecord& record) {
    out_.count = record.columns ? record.columns->count() : 0;
    return true;
  }
  bool Take(const WalkEntry& e) {
    if (out_.events++ == 0) out_.firstEvent = e.index() + 1;
    out_.lastEvent = e.index() + 1;
    for (std::size_t c = 0; c < out_.count; ++c) out_.values[c].Add(e.Value(c));
    return true;
  }
  bool End() { return true; }
  std::error_code OutputError() const { return {}; }

 private:
  ChosenTally& out_;
};

}  // namespace

ExportResult ChosenResult(ExportResult walked, std::uint64_t taken, const EntryChoice& choice) {
  const std::uint64_t chosen = choice.count > 0 ? choice.count : taken;
  walked.entriesDone = static_cast<std::uint32_t>(taken);
  walked.EventCount = static_cast<std::uint32_t>(chosen);
  walked.entriesPresent = static_cast<std::uint32_t>(chosen);
  if (walked.status == ExportStatus::CutShort) walked.status = ExportStatus::Complete;
  return walked;
}

ChosenTally TallyChosen(InputFile& recording, const ListedRecord& record, const EntryChoice& choice,
                        Progress& progress) {
  ChosenTally out;
  Tally tally(out);
  ChosenEntries<Tally> chosen(tally, choice);
  out.result = WalkRecordRange(recording, record, choice.within, progress, chosen);
  return out;
}

ExportResult SaveChosenEntries(FileSystem& fs, InputFile& recording, const ListedRecord& record,
                               const EntryChoice& choice, const std::filesystem::path& chosen,
                               const OutputFormat& format, Progress& progress) {
  WriterOptions options;
  options.choice = &choice;
  return SaveOutput(
      fs, recording, chosen, format.backup,
      [&](OutputFile& out) {
        return WriteRecord(recording, record, out, format, progress, options);
      },
      [&] { return progress.StopRequested(); }, ScratchFor(format));
}

std::string SelectionNote(const EntryChoice& choice, std::uint32_t entriesPresent) {
  std::string note = choice.count > 0
                         ? "selection: " + std::to_string(choice.count) + " of " +
                               std::to_string(entriesPresent) + " events"
                         : "selection of " + std::to_string(entriesPresent) + " events";
  if (!choice.note.empty()) note += ": " + choice.note;
  return note;
}

}  // namespace korvan
