// Saving every record of the list into one folder, one CSV file per record
// named by its list number and sensor mode, through the save flow of a single
// record (an existing file becomes its backup).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "export/export_result.hpp"
#include "export/save_format.hpp"
#include "recording/file_io.hpp"
#include "recording/opened_recording.hpp"
#include "recording/progress.hpp"

namespace korvan {

// "NNNNN_<mode>.csv": the list number with at least five digits, then the
// sensor mode's name, or RECORD for an unknown mode.
std::string AllRecordsFileName(std::int32_t listNumber, std::optional<std::string_view> modeName);

struct SavedRecord {
  ListedRecord record;
  std::filesystem::path path;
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
  // Complete: every record complete. CutShort: every record saved, some cut
  // short. Stopped, ReadError, WriteError: the run ended at records[saved].
  ExportStatus status = ExportStatus::Complete;
  std::size_t saved = 0;             // records whose file is finished (complete or cut short)
  std::vector<SavedRecord> records;  // every record begun, in list order
  // The one workbook or tidy file of a run in those formats: true where it
  // could not be begun, made, written or closed, with the reason; the records'
  // own endings are in records. A stop while the workbook was made gives up
  // the file: status Stopped, outputFailed, and OutputOutcome::StoppedWhileMade.
  bool outputFailed = false;
  std::error_code outputError;
};

// Saves list line after list line into the folder (which must exist). A record
// cut short is kept and the next one follows; a stop, a read error or a write
// error ends the run, keeping the files finished so far and the whole lines of
// the current one.
SaveAllResult SaveAllRecords(FileSystem& fs, InputFile& recording,
                             std::span<const std::int32_t> RecordOffsets,
                             const std::filesystem::path& folder, SaveAllObserver& observer);

// The same with one progress over the whole run: each record's export counts
// its entries within its share of the range (its entries present, plus one).
SaveAllResult SaveAllRecords(FileSystem& fs, InputFile& recording,
                             std::span<const std::int32_t> RecordOffsets,
                             const std::filesystem::path& folder, Progress& progress);

// Every record in the format: as CSV, a file each in the folder `target` (as
// above); as a workbook or a tidy CSV, all in the one file `target`, through
// the save flow once (an existing file becomes its backup). The workbook's
// first sheet lists the records, each linked to its sheet. The run goes on and
// ends as above; the one file keeps the records before the end and the rows of
// the current one (a workbook is made of them).
SaveAllResult SaveAllRecords(FileSystem& fs, InputFile& recording,
                             std::span<const std::int32_t> RecordOffsets,
                             const std::filesystem::path& target, SaveFormat format,
                             SaveAllObserver& observer);
SaveAllResult SaveAllRecords(FileSystem& fs, InputFile& recording,
                             std::span<const std::int32_t> RecordOffsets,
                             const std::filesystem::path& target, SaveFormat format,
                             Progress& progress);

// The one workbook or tidy file of every record written to out (standard
// output), which is not closed; each record's path is empty.
SaveAllResult WriteAllRecords(InputFile& recording, std::span<const std::int32_t> RecordOffsets,
                              OutputFile& out, SaveFormat format, SaveAllObserver& observer);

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
std::vector<std::int64_t> RecordShares(InputFile& recording,
                                       std::span<const std::int32_t> RecordOffsets);

}  // namespace korvan
