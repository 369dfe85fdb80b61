#include "export/save_all.hpp"

#include <algorithm>
#include <array>
#include <functional>
#include <memory>

#include "export/exporter.hpp"
#include "export/output_outcome.hpp"
#include "export/record_walk.hpp"
#include "export/save_flow.hpp"
#include "export/tidy_csv.hpp"
#include "recording/sensor_family.hpp"
#ifdef KORVAN_HAVE_WORKBOOK
#include "export/workbook.hpp"
#endif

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

using PathOf = std::function<std::filesystem::path(const ListedRecord&)>;
using SaveOne =
    std::function<ExportResult(const ListedRecord&, const std::filesystem::path&, Progress&)>;

// List line after list line: a record cut short is kept and the next one
// follows; a stop, a read error or a write error ends the run.
void SaveEach(std::span<const std::int32_t> RecordOffsets, SaveAllObserver& observer,
              const PathOf& pathOf, const SaveOne& save, SaveAllResult& run) {
  const std::size_t count = RecordOffsets.size();
  for (std::size_t i = 0; i < count; ++i) {
    const ListedRecord record = ListedAt(RecordOffsets, i);
    const auto path = pathOf(record);
    Progress& progress = observer.RecordProgress(record, count, path);
    if (progress.StopRequested()) {
      run.status = ExportStatus::Stopped;
      return;
    }
    SavedRecord saved{record, path, save(record, path, progress)};
    const ExportStatus status = saved.result.status;
    run.records.push_back(std::move(saved));
    const bool finished = status == ExportStatus::Complete || status == ExportStatus::CutShort;
    if (finished) ++run.saved;
    if (status == ExportStatus::CutShort) run.status = status;
    const bool goOn = observer.RecordSaved(run.records.back());
    if (!finished) {
      run.status = status;
      return;
    }
    if (!goOn) return;
  }
}

// The one file of every record, in a workbook or tidy format.
class OneFile {
 public:
  virtual ~OneFile() = default;
  virtual ExportResult Add(InputFile& recording, const ListedRecord& record,
                           Progress& progress) = 0;
  // Writes the rest of the file into out; false with the reason. progress:
  // the last record's, asked for a stop while the file is made.
  virtual bool Finish(OutputFile& out, std::error_code& error, Progress& progress) = 0;
};

class TidyFile final : public OneFile {
 public:
  explicit TidyFile(OutputFile& out) : tidy_(out) {}
  ExportResult Add(InputFile& recording, const ListedRecord& record, Progress& progress) override {
    return tidy_.Add(recording, record, progress);
  }
  bool Finish(OutputFile& out, std::error_code& error, Progress&) override {
    if (tidy_.Flush()) return true;
    error = out.LastError();
    return false;
  }

 private:
  TidyCsv tidy_;
};

#ifdef KORVAN_HAVE_WORKBOOK
class WorkbookFile final : public OneFile {
 public:
  // Past a few hundred records, one long sheet of them all.
  explicit WorkbookFile(std::size_t records) : book_(true, Options(records)) {}
  ExportResult Add(InputFile& recording, const ListedRecord& record, Progress& progress) override {
    return book_.Add(recording, record, progress);
  }
  bool Finish(OutputFile& out, std::error_code& error, Progress& progress) override {
    return book_.Finish(out, error, progress);
  }

 private:
  static WorkbookOptions Options(std::size_t records) {
    WorkbookOptions options;
    options.records = records;
    return options;
  }

  Workbook book_;
};
#endif

std::unique_ptr<OneFile> MakeOneFile(SaveFormat format, OutputFile& out, std::size_t records) {
  if (format == SaveFormat::Tidy) return std::make_unique<TidyFile>(out);
#ifdef KORVAN_HAVE_WORKBOOK
  if (format == SaveFormat::Workbook) return std::make_unique<WorkbookFile>(records);
#else
  (void)records;
#endif
  return nullptr;
}

// Every record into out, and the end of the file; the file's own failure in
// the run's outputError, and as the result.
ExportResult WriteOneFile(InputFile& recording, std::span<const std::int32_t> RecordOffsets,
                          OutputFile& out, SaveFormat format, const std::filesystem::path& path,
                          SaveAllObserver& observer, SaveAllResult& run) {
  ExportResult result;
  const std::unique_ptr<OneFile> file = MakeOneFile(format, out, RecordOffsets.size());
  if (file == nullptr) {
    result.status = ExportStatus::WriteError;
    result.error = FileError::NoWorkbooks;
  } else {
    NoProgress none;
    Progress* last = &none;  // the last record's progress, which the making polls
    SaveEach(
        RecordOffsets, observer, [&](const ListedRecord&) { return path; },
        [&](const ListedRecord& record, const std::filesystem::path&, Progress& progress) {
          last = &progress;
          return file->Add(recording, record, progress);
        },
        run);
    if (!file->Finish(out, result.error, *last)) {
      // A stop while the workbook was made leaves nothing of it.
      result.status = result.error == OutputOutcome::StoppedWhileMade ? ExportStatus::Stopped
                                                                      : ExportStatus::WriteError;
    }
  }
  return result;
}

void NoteOutput(const ExportResult& output, SaveAllResult& run) {
  if (output.status == ExportStatus::Stopped) {
    // The one file given up while it was made: the run was stopped and holds
    // nothing.
    run.status = ExportStatus::Stopped;
  } else if (output.status != ExportStatus::WriteError) {
    return;
  }
  run.outputFailed = true;
  run.outputError = output.error;
  if (run.status == ExportStatus::Complete || run.status == ExportStatus::CutShort) {
    run.status = ExportStatus::WriteError;
  }
  run.saved = 0;  // nothing of the file can be counted on
}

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
  SaveEach(
      RecordOffsets, observer,
      [&](const ListedRecord& record) {
        return folder /
               AllRecordsFileName(record.listNumber, ProposedName(recording, record.offset));
      },
      [&](const ListedRecord& record, const std::filesystem::path& path, Progress& progress) {
        return SaveRecord(fs, recording, record, path, progress);
      },
      run);
  return run;
}

SaveAllResult SaveAllRecords(FileSystem& fs, InputFile& recording,
                             std::span<const std::int32_t> RecordOffsets,
                             const std::filesystem::path& folder, Progress& progress) {
  return SaveAllRecords(fs, recording, RecordOffsets, folder, SaveFormat::Csv, progress);
}

SaveAllResult SaveAllRecords(FileSystem& fs, InputFile& recording,
                             std::span<const std::int32_t> RecordOffsets,
                             const std::filesystem::path& target, SaveFormat format,
                             SaveAllObserver& observer) {
  if (format == SaveFormat::Csv)
    return SaveAllRecords(fs, recording, RecordOffsets, target, observer);
  SaveAllResult run;
  const ExportResult output = SaveOutput(fs, recording, target, [&](OutputFile& out) {
    return WriteOneFile(recording, RecordOffsets, out, format, target, observer, run);
  });
  NoteOutput(output, run);
  return run;
}

SaveAllResult SaveAllRecords(FileSystem& fs, InputFile& recording,
                             std::span<const std::int32_t> RecordOffsets,
                             const std::filesystem::path& target, SaveFormat format,
                             Progress& progress) {
  OverallProgress overall(progress, RecordShares(recording, RecordOffsets));
  OverallObserver observer(overall);
  SaveAllResult run = SaveAllRecords(fs, recording, RecordOffsets, target, format, observer);
  if (run.status == ExportStatus::Complete || run.status == ExportStatus::CutShort) {
    progress.SetProgress(overall.maximum());
  }
  return run;
}

SaveAllResult WriteAllRecords(InputFile& recording, std::span<const std::int32_t> RecordOffsets,
                              OutputFile& out, SaveFormat format, SaveAllObserver& observer) {
  SaveAllResult run;
  NoteOutput(WriteOneFile(recording, RecordOffsets, out, format, {}, observer, run), run);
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
