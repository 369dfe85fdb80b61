// Saving every record of a recording into one folder: the names, the files
// against the single export and the golden CSV of the demo recording, one
// progress over the whole run, and where a stop or a failure leaves the folder;
// and every record into one tidy file (the workbook's own test reads its one
// workbook).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "export/formats/fixed_csv/fixed_csv.hpp"
#include "export/formats/tidy_csv/tidy_csv.hpp"
#include "export/save/save_all.hpp"
#include "recording/record_scanner.hpp"
#include "tests/support/csv_values.hpp"
#include "tests/support/fake_file_system.hpp"
#include "tests/support/fakes.hpp"
#include "tests/support/test_folder.hpp"
#include "tools/recording_builder.hpp"

namespace korvan {
namespace {

namespace fs = std::filesystem;
using build::Record;
using build::Recording;

TEST(AllRecordsFileName, ListNumberAndMode) {
  struct Case {
    std::int32_t number;
    std::string_view mode;
    SaveFormat format;
    const char* name;
  } cases[] = {
      {1, "RF", SaveFormat::Csv, "00001_RF.csv"},
      {12, "ESD_HBM", SaveFormat::Csv, "00012_ESD_HBM.csv"},
      {99999, "ESD_20kV_RAW", SaveFormat::Csv, "99999_ESD_20kV_RAW.csv"},
      {100000, "EMI_EF", SaveFormat::Csv, "100000_EMI_EF.csv"},  // the list's 100000th line
      {2, kUnknownModeName, SaveFormat::Csv, "00002_RECORD.csv"},
      {3, "RF", SaveFormat::Tidy, "00003_RF_tidy.csv"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AllRecordsFileName(c.number, c.mode, FormatOf(c.format)), c.name);
  }
}

using testing::Slurp;

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Every value the whole run's progress is given.
class WholeProgress final : public Progress {
 public:
  explicit WholeProgress(long stopAfter = -1)
      : Progress(Polling::EveryStep), stopAfter_(stopAfter) {}
  void Start(std::int64_t total) override {
    maximum = total;
    ++starts;
  }
  void SetProgress(std::int64_t value) override { values.push_back(value); }
  bool StopRequested() override {
    ++polls;
    return stopAfter_ >= 0 && polls > stopAfter_;
  }
  std::int64_t maximum = -1;
  int starts = 0;
  long polls = 0;
  std::vector<std::int64_t> values;

 private:
  long stopAfter_;
};

// A front end's stop flag, seen at the polls and between them.
class FlagProgress final : public Progress {
 public:
  void SetProgress(std::int64_t) override {}
  bool StopRequested() override { return stop.load(); }
  bool StopPending() const override { return stop.load(); }
  std::atomic<bool> stop{false};
};

class SaveAllTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = testing::FreshTestFolder("korvan-save-all"); }
  void TearDown() override { fs::remove_all(dir_); }

  void Use(std::vector<std::uint8_t> bytes) {
    recording_ = std::make_unique<MemoryInput>(std::move(bytes));
    NoProgress quiet;
    list_ = ScanRecording(*recording_, quiet);
    ASSERT_EQ(list_.outcome, ScanOutcome::Listed);
  }
  SaveAllResult SaveAll(Progress& progress, FileSystem& fileSystem = LocalFileSystem()) {
    return SaveAllRecords(fileSystem, *recording_, list_, dir_, FormatOf(SaveFormat::Csv),
                          progress);
  }
  // The single export of list line i (0-based), as the save of that one record writes it.
  std::string Expected(std::size_t i) {
    MemoryOutput out;
    NoProgress quiet;
    WriteFixedCsv(*recording_, ListedAt(list_, i), out, quiet);
    return out.text();
  }

  fs::path dir_;
  std::unique_ptr<MemoryInput> recording_;
  RecordList list_;
};

TEST_F(SaveAllTest, DemoRecordingGivesItsGoldenFiles) {
  Use(build::DemoRecording());
  WholeProgress progress;
  const auto run = SaveAll(progress);
  EXPECT_EQ(run.status, ExportStatus::Complete);
  EXPECT_EQ(run.saved, 14U);
  const fs::path golden = fs::path(KORVAN_SOURCE_DIR) / "tests" / "golden";
  std::vector<std::string> expected;
  for (const auto& name : Names(golden)) {
    if (name.ends_with(".csv")) expected.push_back(name);
  }
  ASSERT_EQ(Names(dir_), expected);
  for (const auto& name : expected) {
    EXPECT_EQ(Slurp(dir_ / name), Slurp(golden / name)) << name;
  }
}

TEST_F(SaveAllTest, OneProgressRunsOverEveryRecord) {
  Use(build::DemoRecording());
  WholeProgress progress;
  SaveAll(progress);
  // The demo's 14 records hold 69 entries; each record's share is one more.
  EXPECT_EQ(progress.starts, 1);
  EXPECT_EQ(progress.maximum, 69 + 14);
  ASSERT_FALSE(progress.values.empty());
  EXPECT_TRUE(std::is_sorted(progress.values.begin(), progress.values.end()));
  EXPECT_EQ(progress.values.front(), 0);
  EXPECT_EQ(progress.values.back(), progress.maximum);
}

TEST_F(SaveAllTest, UnknownModesAndExistingFilesKeptAsBackups) {
  Recording file;
  file.Add(Record(0).Distance(1.5F).Levels(3000, 2000).AddEntry({1200, 7, 5, 9}));
  file.Add(Record(5).AddEntry({1, 0, 0, 0}));
  Use(file.bytes());
  std::ofstream(dir_ / "00001_RECORD.csv") << "old";
  WholeProgress progress;
  const auto run = SaveAll(progress);
  EXPECT_EQ(run.status, ExportStatus::UnknownMode);
  EXPECT_EQ(run.saved, 2U) << "the run goes on after a record of an unknown mode";
  EXPECT_EQ(Names(dir_), (std::vector<std::string>{"00001_RECORD.BAK", "00001_RECORD.csv",
                                                   "00002_ESD_CDM.csv"}));
  EXPECT_EQ(Slurp(dir_ / "00001_RECORD.BAK"), "old");
  EXPECT_EQ(Slurp(dir_ / "00001_RECORD.csv"), Expected(0));
  EXPECT_EQ(Slurp(dir_ / "00002_ESD_CDM.csv"), Expected(1));
}

// Three records of 400 entries each; list line 2 is the middle one.
std::vector<std::uint8_t> ThreeLongRecords() {
  Recording file;
  for (int k = 0; k < 3; ++k) {
    Record r(2);
    r.Levels(3000, 2000);
    for (int i = 0; i < 400; ++i) {
      r.AddEntry({static_cast<std::int16_t>(1100 + i), static_cast<std::uint8_t>(i % 10), 0, 0x10});
    }
    file.Add(r);
  }
  return file.bytes();
}

TEST_F(SaveAllTest, StopKeepsTheFinishedFilesAndTheWholeLinesOfTheCurrentOne) {
  Use(ThreeLongRecords());
  // Each record polls once between records and at every entry: stop inside the second.
  WholeProgress progress(400 + 1 + 150);
  const auto run = SaveAll(progress);
  EXPECT_EQ(run.status, ExportStatus::Stopped);
  EXPECT_EQ(run.saved, 1U);
  ASSERT_EQ(run.records.size(), 2U);
  EXPECT_EQ(run.records[1].result.status, ExportStatus::Stopped);
  EXPECT_EQ(Names(dir_), (std::vector<std::string>{"00001_ESD_HBM.csv", "00002_ESD_HBM.csv"}));
  EXPECT_EQ(Slurp(dir_ / "00001_ESD_HBM.csv"), Expected(0));
  const std::string partial = Slurp(dir_ / "00002_ESD_HBM.csv");
  const std::string whole = Expected(1);
  ASSERT_LT(partial.size(), whole.size());
  EXPECT_EQ(partial, whole.substr(0, partial.size()));
  EXPECT_TRUE(partial.ends_with("\r\n"));
  EXPECT_GT(std::count(partial.begin(), partial.end(), '\n'), 100);
}

TEST_F(SaveAllTest, StopBetweenRecordsBeginsNoOtherFile) {
  Use(ThreeLongRecords());
  // The poll before the second record asks to stop (after the first record's
  // own polls and the one once its file is stored).
  WholeProgress progress(400 + 2);
  const auto run = SaveAll(progress);
  EXPECT_EQ(run.status, ExportStatus::Stopped);
  EXPECT_EQ(run.saved, 1U);
  EXPECT_EQ(run.records.size(), 1U);
  EXPECT_EQ(Names(dir_), (std::vector<std::string>{"00001_ESD_HBM.csv"}));
}

TEST_F(SaveAllTest, CutShortRecordIsKeptAndTheNextOneFollows) {
  Recording file;
  file.Add(Record(1).Levels(3000, 2000).AddEntry({1100, 0, 0, 0x10}));
  Record cut(0);
  cut.Levels(3000, 2000).AddEntry({1500, 0, 0x30, 0x10}).EventCount(10);
  file.Add(cut);  // the last record in the file: list line 1
  Use(file.bytes());
  WholeProgress progress;
  const auto run = SaveAll(progress);
  EXPECT_EQ(run.status, ExportStatus::CutShort);
  EXPECT_EQ(run.saved, 2U);
  EXPECT_EQ(run.records[0].result.status, ExportStatus::CutShort);
  EXPECT_EQ(run.records[1].result.status, ExportStatus::Complete);
  EXPECT_EQ(Names(dir_), (std::vector<std::string>{"00001_ESD_CDM.csv", "00002_ESD_MM.csv"}));
}

TEST_F(SaveAllTest, WriteErrorEndsTheRun) {
  Use(ThreeLongRecords());
  testing::FakeFileSystem refusing;
  refusing.refusedName = "00002_ESD_HBM.csv";
  WholeProgress progress;
  const auto run = SaveAll(progress, refusing);
  EXPECT_EQ(run.status, ExportStatus::WriteError);
  EXPECT_EQ(run.saved, 1U);
  EXPECT_EQ(run.records.back().path, dir_ / "00002_ESD_HBM.csv");
  EXPECT_EQ(Names(dir_), (std::vector<std::string>{"00001_ESD_HBM.csv"}));
}

TEST(AllRecordsOutputName, TheRecordingsNameWithTheFormatsEnding) {
  EXPECT_EQ(AllRecordsOutputName("/data/demo.esd", FormatOf(SaveFormat::Workbook)), "demo.xlsx");
  EXPECT_EQ(AllRecordsOutputName("run.2.ESD", FormatOf(SaveFormat::Tidy)), "run.2_tidy.csv");
  EXPECT_EQ(ProposedFileName("ESD_CDM", FormatOf(SaveFormat::Tidy)), "ESD_CDM_tidy.csv");
  EXPECT_EQ(ProposedFileName(kUnknownModeName, FormatOf(SaveFormat::Workbook)), "RECORD.xlsx");
  EXPECT_EQ(ProposedFileName("RF", FormatOf(SaveFormat::Csv)), "RF.csv");
}

TEST(WithFormatEnding, TakesTheChosenFormatsEndingInPlaceOfAnyFormats) {
  const struct {
    std::string_view name;
    SaveFormat format;
    std::string_view renamed;
  } cases[] = {
      {"ESD_CDM.csv", SaveFormat::Workbook, "ESD_CDM.xlsx"},
      {"ESD_CDM.xlsx", SaveFormat::Tidy, "ESD_CDM_tidy.csv"},
      {"ESD_CDM_tidy.csv", SaveFormat::Csv, "ESD_CDM.csv"},
      {"ESD_CDM_tidy.csv", SaveFormat::Tidy, "ESD_CDM_tidy.csv"},
      {"/data/Run.CSV", SaveFormat::Workbook, "/data/Run.xlsx"},
      {"run_TIDY.Csv", SaveFormat::Workbook, "run.xlsx"},
      {"run.2", SaveFormat::Csv, "run.2.csv"},  // no format's ending: one added
      {"notes.txt", SaveFormat::Tidy, "notes.txt_tidy.csv"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " as " + std::string(FormatOf(c.format).name));
    EXPECT_EQ(WithFormatEnding(c.name, FormatOf(c.format)), c.renamed);
  }
}

// The tidy rows of list line i (0-based) alone, without the header row.
std::string TidyRows(InputFile& in, const RecordList& list, std::size_t i) {
  MemoryOutput out;
  NoProgress quiet;
  ExportTidyRecord(in, ListedAt(list, i), out, quiet);
  return out.text().substr(kTidyHeader.size());
}

class OneFileTest : public SaveAllTest {
 protected:
  void SetUp() override {
    SaveAllTest::SetUp();
    file_ = dir_ / "all.csv";
  }
  SaveAllResult SaveAllInOne(Progress& progress, FileSystem& fileSystem = LocalFileSystem()) {
    return SaveAllRecords(fileSystem, *recording_, list_, file_, FormatOf(SaveFormat::Tidy),
                          progress);
  }
  std::string Rows(std::size_t i) { return TidyRows(*recording_, list_, i); }
  fs::path file_;
};

TEST_F(OneFileTest, EveryRecordAfterOneHeaderAndTheOldFileKept) {
  Recording file;
  file.Add(Record(1).Levels(3000, 2000).AddEntry({1100, 0, 0, 0x10}));
  file.Add(Record(5).AddEntry({1, 0, 0, 0}));
  Record cut(0);
  cut.Levels(3000, 2000).AddEntry({1500, 0, 0x30, 0x10}).EventCount(10);
  file.Add(cut);  // the last record in the file: list line 1, cut short
  Use(file.bytes());
  testing::WriteText(file_, "old");
  WholeProgress progress;
  const auto run = SaveAllInOne(progress);
  EXPECT_EQ(run.status, ExportStatus::CutShort);
  EXPECT_EQ(run.saved, 3U);
  EXPECT_FALSE(run.outputFailed);
  ASSERT_EQ(run.records.size(), 3U);
  for (const auto& saved : run.records) EXPECT_EQ(saved.path, file_);
  EXPECT_EQ(run.records[0].result.status, ExportStatus::CutShort);
  EXPECT_EQ(Names(dir_), (std::vector<std::string>{"all.csv", "all.csv.BAK"}));
  EXPECT_EQ(Slurp(dir_ / "all.csv.BAK"), "old");
  EXPECT_EQ(Slurp(file_), std::string(kTidyHeader) + Rows(0) + Rows(1) + Rows(2));
  EXPECT_EQ(Rows(1), "") << "an unknown mode has no rows";
  EXPECT_EQ(progress.values.back(), progress.maximum);
}

TEST_F(OneFileTest, AStopKeepsTheRecordsBeforeItAndTheWholeRowsOfTheCurrentOne) {
  Use(ThreeLongRecords());
  WholeProgress progress(400 + 1 + 150);
  const auto run = SaveAllInOne(progress);
  EXPECT_EQ(run.status, ExportStatus::Stopped);
  EXPECT_EQ(run.saved, 1U);
  ASSERT_EQ(run.records.size(), 2U);
  const std::string written = Slurp(file_);
  const std::string whole = std::string(kTidyHeader) + Rows(0) + Rows(1);
  ASSERT_LT(written.size(), whole.size());
  EXPECT_EQ(written, whole.substr(0, written.size()));
  EXPECT_TRUE(written.ends_with("\r\n"));
  EXPECT_EQ(testing::CsvLines(written).size(), 1 + 400 + run.records[1].result.entriesDone);
}

// A stop while the one file is stored, every record written: kept whole, and
// the stop said (for Save All's notices too).
TEST_F(OneFileTest, AStopWhileItIsStoredKeepsItWhole) {
  Use(ThreeLongRecords());
  testing::WriteText(file_, "old");
  FlagProgress progress;
  testing::FakeFileSystem storing;
  storing.whileClosed = [&] { progress.stop = true; };
  const auto run = SaveAllInOne(progress, storing);
  EXPECT_EQ(run.status, ExportStatus::Stopped);
  EXPECT_TRUE(run.stoppedWhenComplete);
  EXPECT_EQ(run.saved, 3U);
  EXPECT_EQ(run.kept, OutputKept::Whole);
  EXPECT_EQ(Slurp(file_), std::string(kTidyHeader) + Rows(0) + Rows(1) + Rows(2));
  EXPECT_EQ(Slurp(dir_ / "all.csv.BAK"), "old");
  const SaveAllSummary summary = Summarize(run, 3, FormatOf(SaveFormat::Tidy));
  EXPECT_TRUE(summary.stoppedWhenComplete);
  EXPECT_EQ(summary.partial, nullptr);
  EXPECT_EQ(summary.replaced.kind, Replacement::Kind::Backup);
}

// The first record's header cannot be read: nothing of any record is in the
// file, so the one there stays as it was.
TEST_F(OneFileTest, AHeaderReadFaultBeforeAnyRecordKeepsTheOldFile) {
  Use(ThreeLongRecords());
  testing::WriteText(file_, "old");
  testing::FaultyInput in(recording_->bytes());
  const std::int64_t first = ListedAt(list_, 0).offset;
  in.failRead = [first](int, std::int64_t at, std::size_t) { return at == first; };
  WholeProgress progress;
  const auto run =
      SaveAllRecords(LocalFileSystem(), in, list_, file_, FormatOf(SaveFormat::Tidy), progress);
  EXPECT_EQ(run.status, ExportStatus::ReadError);
  EXPECT_EQ(run.saved, 0U);
  EXPECT_EQ(run.kept, OutputKept::Previous);
  EXPECT_EQ(Names(dir_), std::vector<std::string>{"all.csv"});
  EXPECT_EQ(Slurp(file_), "old");
}

TEST_F(OneFileTest, AFileThatCannotBeMadeBeginsNoRecord) {
  Use(ThreeLongRecords());
  testing::FakeFileSystem refusing;
  refusing.failCreate = true;
  WholeProgress progress;
  const auto run = SaveAllInOne(progress, refusing);
  EXPECT_EQ(run.status, ExportStatus::WriteError);
  EXPECT_TRUE(run.outputFailed);
  EXPECT_EQ(run.outputError, std::errc::permission_denied);
  EXPECT_TRUE(run.records.empty());
  EXPECT_TRUE(fs::is_empty(dir_));

  testing::FakeFileSystem closing;
  closing.failClose = true;
  const auto closed = SaveAllInOne(progress, closing);
  EXPECT_EQ(closed.status, ExportStatus::WriteError);
  EXPECT_TRUE(closed.outputFailed);
  EXPECT_EQ(closed.outputError, std::errc::io_error);
  EXPECT_EQ(closed.records.size(), 3U) << "every record was written before the close";
}

TEST_F(OneFileTest, StandardOutputTakesTheSameFile) {
  Use(ThreeLongRecords());
  class Quiet final : public SaveAllObserver {
   public:
    Progress& RecordProgress(const ListedRecord&, std::size_t, const fs::path& path) override {
      EXPECT_TRUE(path.empty());
      return quiet_;
    }
    bool RecordSaved(const SavedRecord&) override { return true; }

   private:
    NoProgress quiet_;
  } observer;
  MemoryOutput out;
  const auto run = WriteAllRecords(*recording_, list_, out, FormatOf(SaveFormat::Tidy), observer);
  EXPECT_EQ(run.status, ExportStatus::Complete);
  EXPECT_EQ(out.text(), std::string(kTidyHeader) + Rows(0) + Rows(1) + Rows(2));
}

// Each record's share is the entries its own walk takes, plus one: an ESD
// entry needs its first five bytes, the others all eight, and a record of an
// unknown mode has none to take.
TEST(RecordShares, EachRecordByItsOwnEntrySize) {
  Recording file;
  const auto unknown = file.Add(Record(5).AddEntry({1, 0, 0, 0}).AddEntry({1, 0, 0, 0}));
  const auto esd = file.Add(Record(0).Levels(3000, 2000).AddEntry({1200, 0, 0, 0}));
  Record cut(7);
  cut.Levels(1500, 1000).AddEntry({1131, 0, 0, 0x10, 931}).AddEntry({1131, 0, 0, 0x10, 931});
  const auto emi = file.Add(cut);
  auto bytes = file.bytes();
  bytes.resize(bytes.size() - 1);  // the EMI record's second entry lacks its last byte
  MemoryInput in(bytes);
  NoProgress quiet;
  const RecordList list = ScanRecording(in, quiet);
  ASSERT_EQ(list.RecordOffsets, (std::vector<std::int32_t>{static_cast<std::int32_t>(emi),
                                                           static_cast<std::int32_t>(esd),
                                                           static_cast<std::int32_t>(unknown)}));
  EXPECT_EQ(RecordShares(list), (std::vector<std::int64_t>{1 + 1, 1 + 1, 0 + 1}));
}

TEST(OverallProgress, EachRecordMovesWithinItsShare) {
  WholeProgress whole;
  OverallProgress overall(whole, {5, 1, 10});
  EXPECT_EQ(whole.maximum, 16);
  overall.BeginRecord(0);
  overall.SetProgress(3);
  overall.SetProgress(99);  // beyond the share: its end
  overall.BeginRecord(2);
  overall.SetProgress(-1);
  overall.SetProgress(4);
  EXPECT_EQ(whole.values, (std::vector<std::int64_t>{0, 3, 5, 6, 6, 10}));
}

}  // namespace
}  // namespace korvan
