#include "export/walk/chosen_entries.hpp"

#include <string>

namespace korvan {

ExportResult ChosenResult(ExportResult walked, std::uint64_t taken, const EntryChoice& choice) {
  const std::uint64_t chosen = choice.count > 0 ? choice.count : taken;
  walked.entriesDone = static_cast<std::uint32_t>(taken);
  walked.EventCount = static_cast<std::uint32_t>(chosen);
  walked.entriesPresent = static_cast<std::uint32_t>(chosen);
  if (walked.status == ExportStatus::CutShort) walked.status = ExportStatus::Complete;
  return walked;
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
