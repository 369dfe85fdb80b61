#include "export/save_all.hpp"

#include <algorithm>
#include <array>

#include "export/exporter.hpp"
#include "export/record_walk.hpp"
#include "recording/sensor_family.hpp"

namespace korvan {

namespace {

constexpr int kListNumberDigits = 5;

class OverallObserver final : public SaveAllObserver {
 public:
  explicit OverallObserver(OverallProgress& progress) : progress_(progress) {}
  Progress& RecordProgress(const ListedRecord& record, std::size_t,
                           const std::filesystem::path&) override {
    progress_.BeginRecord(static_cast<std::size_t>(record.listNumber - 1));
    return progress_;
  }
  bool RecordSaved(const SavedRecord&) override { return true; }

 private:
  OverallProgress& progress_;
};

}  // namespace

std::string AllRecordsFileName(std::int32_t listNumber, std::optional<std::string_view> modeName) {
  std::string name = std::to_string(listNumber);
  if (name.size() < kListNumberDigits) name.insert(0, kListNumberDigits - name.size(), '0');
  name += '_';
  name += modeName.value_or(kUnknownModeName);
  name += ".csv";
  return name;
}

SaveAllResult SaveAllRecords(FileSystem& fs, InputFile& recording,
                             std::span<const std::int32_t> RecordOffsets,
                             const std::filesystem::path& folder, SaveAllObserver& observer) {
  SaveAllResult run;
  const std::size_t count = RecordOffsets.size();
  for (std::size_t i = 0; i < count; ++i) {
    const ListedRecord record = ListedAt(RecordOffsets, i);
    const auto path =
        folder / AllRecordsFileName(record.listNumber, ProposedName(recording, record.offset));
    Progress& progress = observer.RecordProgress(record, count, path);
    if (progress.StopRequested()) {
      run.status = ExportStatus::Stopped;
      return run;
    }
    SavedRecord saved{record, path, SaveRecord(fs, recording, record, path, progress)};
    const ExportStatus status = saved.result.status;
    run.records.push_back(std::move(saved));
    const bool finished = status == ExportStatus::Complete || status == ExportStatus::CutShort;
    if (finished) ++run.saved;
    if (status == ExportStatus::CutShort) run.status = status;
    const bool goOn = observer.RecordSaved(run.records.back());
    if (!finished) {
      run.status = status;
      return run;
    }
    if (!goOn) return run;
  }
  return run;
}

SaveAllResult SaveAllRecords(FileSystem& fs, InputFile& recording,
                             std::span<const std::int32_t> RecordOffsets,
                             const std::filesystem::path& folder, Progress& progress) {
  OverallProgress overall(progress, RecordShares(recording, RecordOffsets));
  OverallObserver observer(overall);
  SaveAllResult run = SaveAllRecords(fs, recording, RecordOffsets, folder, observer);
  if (run.status == ExportStatus::Complete || run.status == ExportStatus::CutShort) {
    progress.SetProgress(overall.maximum());
  }
  return run;
}

OverallProgress::OverallProgress(Progress& whole, const std::vector<std::int64_t>& shares)
    : Progress(whole.polling()), whole_(whole) {
  starts_.reserve(shares.size() + 1);
  starts_.push_back(0);
  for (const auto share : shares) starts_.push_back(starts_.back() + share);
  whole_.Start(maximum());
}

void OverallProgress::BeginRecord(std::size_t index) {
  const std::size_t last = starts_.size() - 1;
  base_ = starts_[std::min(index, last)];
  share_ = starts_[std::min(index + 1, last)] - base_;
  whole_.SetProgress(base_);
}

void OverallProgress::SetProgress(std::int64_t value) {
  whole_.SetProgress(base_ + std::clamp<std::int64_t>(value, 0, share_));
}

std::vector<std::int64_t> RecordShares(InputFile& recording,
                                       std::span<const std::int32_t> RecordOffsets) {
  std::vector<std::int64_t> shares;
  shares.reserve(RecordOffsets.size());
  for (std::size_t i = 0; i < RecordOffsets.size(); ++i) {
    WalkedRecord record;
    ExportResult result;
    // A header that cannot be read has no entries to take.
    StartWalk(recording, ListedAt(RecordOffsets, i), record, result);
    shares.push_back(std::int64_t{record.entriesPresent} + 1);
  }
  return shares;
}

}  // namespace korvan
