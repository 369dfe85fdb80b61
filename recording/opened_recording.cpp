#include "recording/opened_recording.hpp"

namespace korvan {

OpenOutcome OutcomeOf(ScanOutcome scan) {
  switch (scan) {
    case ScanOutcome::Listed:
      return OpenOutcome::Listed;
    case ScanOutcome::ReadError:
      return OpenOutcome::ReadError;
    case ScanOutcome::Abandoned:
      return OpenOutcome::Abandoned;
    case ScanOutcome::NoRecord:
      return OpenOutcome::NoRecord;
    case ScanOutcome::TooLarge:
      return OpenOutcome::TooLarge;
  }
  return OpenOutcome::ReadError;
}

ListedRecord ListedAt(const RecordList& list, std::size_t index) {
  ListedRecord record;
  record.offset = list.RecordOffsets[index];
  record.listNumber = static_cast<std::int32_t>(index + 1);
  record.listedCount = static_cast<std::int32_t>(list.RecordOffsets.size());
  if (index < list.facts.size()) record.facts = list.facts[index];
  return record;
}

OpenedRecording OpenRecording(FileSystem& fs, const std::filesystem::path& path,
                              Progress& progress) {
  OpenedRecording opened;
  opened.file = fs.OpenRead(path, opened.error);
  if (opened.file == nullptr) {
    opened.outcome = OpenOutcome::CannotOpen;
    return opened;
  }
  opened.list = ScanRecording(*opened.file, progress);
  opened.outcome = OutcomeOf(opened.list.outcome);
  opened.error = opened.list.error;
  if (opened.outcome != OpenOutcome::Listed) opened.file.reset();
  return opened;
}

}  // namespace korvan
