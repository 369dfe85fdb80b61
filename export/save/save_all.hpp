// Saving every record of the list: a file per record into one folder (the
// fixed CSV), or all of them into one file (the workbook, the tidy CSV), as the
// format says; each through the one save flow.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "export/formats/output_format.hpp"
#include "export/walk/export_result.hpp"
#include "files/file_io.hpp"
#include "recording/opened_recording.hpp"
#include "recording/progress.hpp"
#include "recording/record_scanner.hpp"

namespace korvan {

struct SavedRecord {
  ListedRecord record;
  std::filesystem::path path;  // its file, or the one file of every record
  ExportResult result;
};

// What a front end is told while the records are saved.
class SaveAllObserver {
 public:
  virtual ~SaveAllObserver() = default;
  // Before each record: the progress its export reports to. A stop requested
  // there (asked once before each record) ends the run before the record is begun.
  virtual Progress& RecordProgress(const ListedRecord& record, std::size_t count,
                                   const std::filesystem::path& path) = 0;
  // After each record; false ends the run there.
  virtual bool RecordSaved(const SavedRecord& saved) = 0;
};

struct SaveAllResult {
  // Complete: every record complete. CutShort, UnknownMode: every record
  // saved, some cut short or of an unknown mode (the first such status).
  // Stopped, ReadError, WriteError: the run ended at records[saved].
  ExportStatus status = ExportStatus::Complete;
  std::size_t saved = 0;             // records whose file is finished
  std::vector<SavedRecord> records;  // every record begun, in list order
  // The one workbook or tidy file of a run in those formats: true where it
  // could not be begun, made, written or closed, with the reason; the records'
  // own endings are in records. A stop while the workbook was made gives up
  // the file: status Stopped, outputFailed, and OutputOutcome::StoppedWhileMade.
  bool outputFailed = false;
  std::error_code outputError;
  // What the one file's name holds afterwards (see OutputKept): Partial after
  // a stop or a read error, Previous or Nothing where it was not put in place
  // (a failed write, a workbook given up while it was made, a first record
  // whose header could not be read).
  OutputKept kept = OutputKept::Whole;
  // Stopped once the one file was complete: it is kept whole (see
  // ExportResult::stoppedWhenComplete).
  bool stoppedWhenComplete = false;
  // What putting the one file in place did to the file its name held.
  Replacement replaced;
};

// Saves list line after list line in the format: as a file per record into the
// folder `target` (which must exist), named by AllRecordsFileName; or all into
// the one file `target`, through the save flow once (an existing file becomes
// its backup; a workbook's first sheet lists the records, each linked to its
// sheet). A record cut short or of an unknown mode is kept and the next one
// follows; a stop, a read error or a write error ends the run, keeping the
// files finished so far and what the current one holds (a workbook is made of
// the rows written). recordingName: where given, a file per record is named
// after the recording too (AllRecordsFileName).
SaveAllResult SaveAllRecords(FileSystem& fs, InputFile& recording, const RecordList& list,
                             const std::filesystem::path& target, const OutputFormat& format,
                             SaveAllObserver& observer, std::string_view recordingName = {});
// The same with one progress over the whole run: each record's export counts
// its entries within its share of the range (its entries present, plus one).
SaveAllResult SaveAllRecords(FileSystem& fs, InputFile& recording, const RecordList& list,
                             const std::filesystem::path& target, const OutputFormat& format,
                             Progress& progress, std::string_view recordingName = {});

// Every record of one recording added to a writer of one file of several
// recordings (begun for it with BeginRecording), list line after list line as
// SaveAllRecords takes them; the writer is not finished. Each record's path is
// empty.
SaveAllResult AddAllRecords(OutputWriter& writer, InputFile& recording, const RecordList& list,
                            SaveAllObserver& observer);

// The one file of every record (a format with allInOneFile) written to out
// (standard output), which is closed; each record's path is empty. Standard
// output sent into the recording itself is refused before anything is written
// (outputFailed, FileError::IsTheRecording).
SaveAllResult WriteAllRecords(InputFile& recording, const RecordList& list, OutputFile& out,
                              const OutputFormat& format, SaveAllObserver& observer);

// What a Save All did, for a front end to word: how many records it finished,
// how many of them were cut short or of an unknown mode, which were saved
// without their calendar date, and the record a stop left partial.
struct SaveAllSummary {
  ExportStatus status = ExportStatus::Complete;
  bool oneFile = false;  // every record in one file, not a file each
  std::size_t total = 0;
  std::size_t saved = 0;
  std::size_t cutShort = 0;
  std::size_t unknownMode = 0;
  // The list numbers of the records saved in a format with dates whose header
  // holds no calendar date: their times are times of day alone.
  std::vector<std::int32_t> undated;
  // The record a stop ended the run in, with what it holds; nullptr where the
  // run stopped between two records, kept nothing of it, or did not stop.
  const SavedRecord* partial = nullptr;
  // What the one file's name holds (oneFile): Previous or Nothing where the
  // file was given up while it was made.
  OutputKept kept = OutputKept::Whole;
  // Stopped once the one file was complete: it is kept whole.
  bool stoppedWhenComplete = false;
  // What the one file's save did to the file its name held (oneFile); the
  // files of the records (a file each) that became their backups, and those
  // that replaced a file whose backup was there already.
  Replacement replaced;
  std::size_t backups = 0;
  std::size_t overwritten = 0;
};
SaveAllSummary Summarize(const SaveAllResult& run, std::size_t total, const OutputFormat& format);

// One progress range over several records: record i's progress (an entry
// index) moves the whole from the sum of the shares before it to that sum
// plus its own share.
class OverallProgress final : public Progress {
 public:
  // Polls as often as the whole progress does.
  OverallProgress(Progress& whole, const std::vector<std::int64_t>& shares);
  // The whole range, as given to the whole progress's Start.
  std::int64_t maximum() const { return starts_.back(); }
  // Record i begins: the whole progress stands at the shares before it.
  void BeginRecord(std::size_t index);

  // A record's own maximum changes nothing: its share is fixed.
  void Start(std::int64_t) override {}
  void SetProgress(std::int64_t value) override;
  bool StopRequested() override { return whole_.StopRequested(); }
  bool StopPending() const override { return whole_.StopPending(); }
  void MakingFile() override { whole_.MakingFile(); }

 private:
  Progress& whole_;
  std::vector<std::int64_t> starts_;  // where each record's share begins, then the maximum
  std::int64_t base_ = 0;
  std::int64_t share_ = 0;
};

// Each record's share of a whole run: the entries its walk takes when nothing
// fails (its entries present, by its own mode's entry size), plus one, so that
// a record without entries still moves the gauge.
std::vector<std::int64_t> RecordShares(const RecordList& list);

}  // namespace korvan
