#include "export/save/save_all.hpp"

#include <algorithm>
#include <functional>
#include <memory>

#include "export/formats/writer/output_outcome.hpp"
#include "export/save/save_flow.hpp"
#include "export/save/save_record.hpp"
#include "export/save/writer_ends.hpp"
#include "files/path_text.hpp"

namespace korvan {

namespace {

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

// List line after list line: a record cut short or of an unknown mode is kept
// and the next one follows; a stop, a read error or a write error ends the run.
void SaveEach(const RecordList& list, SaveAllObserver& observer, const PathOf& pathOf,
              const SaveOne& save, SaveAllResult& run) {
  const std::size_t count = list.RecordOffsets.size();
  for (std::size_t i = 0; i < count; ++i) {
    const ListedRecord record = ListedAt(list, i);
    const auto path = pathOf(record);
    Progress& progress = observer.RecordProgress(record, count, path);
    if (progress.StopRequested()) {
      run.status = ExportStatus::Stopped;
      return;
    }
    SavedRecord saved{record, path, save(record, path, progress)};
    const ExportStatus status = saved.result.status;
    // A file complete when a stop came is saved; the run ends there all the same.
    const bool finished = Finished(status) || saved.result.stoppedWhenComplete;
    run.records.push_back(std::move(saved));
    if (finished) ++run.saved;
    if (finished && status != ExportStatus::Complete && run.status == ExportStatus::Complete) {
      run.status = status;
    }
    const bool goOn = observer.RecordSaved(run.records.back());
    if (!Finished(status)) {
      run.status = status;
      return;
    }
    if (!goOn) return;
  }
}

// Every record into out through the format's one writer, and the end of the
// file; the file's own failure as the result. `last` is the progress of the
// last record begun.
ExportResult WriteOneFile(InputFile& recording, const RecordList& list, OutputFile& out,
                          const OutputFormat& format, const std::filesystem::path& path,
                          SaveAllObserver& observer, SaveAllResult& run, Progress*& last) {
  ExportResult result;
  WriterOptions options;
  options.allRecords = true;
  options.records = list.RecordOffsets.size();
  const std::unique_ptr<OutputWriter> writer = MakeWriter(format, out, options, result);
  if (writer == nullptr) return result;
  SaveEach(
      list, observer, [&](const ListedRecord&) { return path; },
      [&](const ListedRecord& record, const std::filesystem::path&, Progress& progress) {
        last = &progress;
        return writer->Add(recording, record, progress);
      },
      run);
  // A run that ended at the first record's header, which could not be read,
  // has nothing of any record: the name keeps what it holds.
  if (run.status == ExportStatus::ReadError && run.saved == 0 && !run.records.empty() &&
      !run.records.back().result.headerRead) {
    result.status = ExportStatus::ReadError;
    result.kept = OutputKept::Previous;
    return result;
  }
  // The last record's progress, which the making of the file polls.
  NoProgress none;
  if (FinishWriter(*writer, last != nullptr ? *last : none, result) && !Finished(run.status)) {
    // The file is made but not of every record: the save flow keeps it as
    // partial after a stop or a read error, and none after a failed write.
    result.status = run.status;
    if (run.status == ExportStatus::WriteError) result.error = run.records.back().result.error;
  }
  return result;
}

// The one file's own ending: what its name holds, and a failure of its own
// (a record's failed write was the record's).
void NoteOutput(const ExportResult& output, SaveAllResult& run) {
  run.kept = output.kept;
  run.replaced = output.replaced;
  if (output.stoppedWhenComplete) {
    // Every record is in it, whole; the stop is said all the same.
    run.status = ExportStatus::Stopped;
    run.stoppedWhenComplete = true;
    return;
  }
  if (output.status == ExportStatus::Stopped && output.kept != OutputKept::Whole &&
      output.kept != OutputKept::Partial) {
    // Given up before it was made: none of the records is in a file.
    run.status = ExportStatus::Stopped;
    run.saved = 0;
    return;
  }
  if (output.status != ExportStatus::WriteError) return;
  run.outputFailed = true;
  run.outputError = output.error;
  if (Finished(run.status)) run.status = ExportStatus::WriteError;
  run.saved = 0;  // nothing of the file can be counted on
}

}  // namespace

SaveAllResult SaveAllRecords(FileSystem& fs, InputFile& recording, const RecordList& list,
                             const std::filesystem::path& target, const OutputFormat& format,
                             SaveAllObserver& observer, std::string_view recordingName) {
  SaveAllResult run;
  if (!format.allInOneFile) {
    SaveEach(
        list, observer,
        [&](const ListedRecord& record) {
          return target / PathFromUtf8(AllRecordsFileName(
                              record.listNumber, record.facts.modeName(), format, recordingName));
        },
        [&](const ListedRecord& record, const std::filesystem::path& path, Progress& progress) {
          return SaveRecord(fs, recording, record, path, format, progress);
        },
        run);
    return run;
  }
  Progress* last = nullptr;
  const ExportResult output = SaveOutput(
      fs, recording, target, format.backup,
      [&](OutputFile& out) {
        return WriteOneFile(recording, list, out, format, target, observer, run, last);
      },
      [&] { return last != nullptr && last->StopRequested(); }, ScratchFor(format));
  NoteOutput(output, run);
  return run;
}

SaveAllResult SaveAllRecords(FileSystem& fs, InputFile& recording, const RecordList& list,
                             const std::filesystem::path& target, const OutputFormat& format,
                             Progress& progress, std::string_view recordingName) {
  OverallProgress overall(progress, RecordShares(list));
  OverallObserver observer(overall);
  SaveAllResult run = SaveAllRecords(fs, recording, list, target, format, observer, recordingName);
  if (Finished(run.status)) progress.SetProgress(overall.maximum());
  return run;
}

SaveAllResult AddAllRecords(OutputWriter& writer, InputFile& recording, const RecordList& list,
                            SaveAllObserver& observer) {
  SaveAllResult run;
  SaveEach(
      list, observer, [](const ListedRecord&) { return std::filesystem::path(); },
      [&](const ListedRecord& record, const std::filesystem::path&, Progress& progress) {
        return writer.Add(recording, record, progress);
      },
      run);
  return run;
}

SaveAllResult WriteAllRecords(InputFile& recording, const RecordList& list, OutputFile& out,
                              const OutputFormat& format, SaveAllObserver& observer) {
  SaveAllResult run;
  Progress* last = nullptr;
  NoteOutput(WriteToStream(recording, out,
                           [&](OutputFile& stream) {
                             return WriteOneFile(recording, list, stream, format, {}, observer, run,
                                                 last);
                           }),
             run);
  return run;
}

SaveAllSummary Summarize(const SaveAllResult& run, std::size_t total, const OutputFormat& format) {
  SaveAllSummary summary;
  summary.status = run.status;
  summary.oneFile = format.allInOneFile;
  summary.total = total;
  summary.saved = run.saved;
  summary.kept = run.kept;
  summary.stoppedWhenComplete = run.stoppedWhenComplete;
  summary.replaced = run.replaced;
  for (const SavedRecord& saved : run.records) {
    const ExportStatus status = saved.result.status;
    if (status == ExportStatus::CutShort) ++summary.cutShort;
    if (saved.result.replaced.kind == Replacement::Kind::Backup) ++summary.backups;
    if (saved.result.replaced.kind == Replacement::Kind::Overwrite) ++summary.overwritten;
    if (status == ExportStatus::UnknownMode) ++summary.unknownMode;
    const bool written = Finished(status) || status == ExportStatus::Stopped;
    if (format.datedTimes && written && saved.record.facts.knownMode() &&
        !saved.record.facts.calendarDate) {
      summary.undated.push_back(saved.record.listNumber);
    }
  }
  // A file given up while it was made holds nothing of the record.
  const bool kept = format.allInOneFile ? run.kept == OutputKept::Partial
                                        : !run.records.empty() &&
                                              run.records.back().result.kept == OutputKept::Partial;
  if (run.status == ExportStatus::Stopped && run.records.size() > run.saved && kept) {
    summary.partial = &run.records.back();
  }
  return summary;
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

std::vector<std::int64_t> RecordShares(const RecordList& list) {
  std::vector<std::int64_t> shares;
  shares.reserve(list.facts.size());
  for (const RecordFacts& facts : list.facts) {
    shares.push_back(std::int64_t{facts.entriesPresent} + 1);
  }
  return shares;
}

}  // namespace korvan
