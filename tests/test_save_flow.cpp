// The save flow, however a save ends (complete, stopped, cut short, an unknown
// mode, a failed read, rename, create, write or close), against every state of
// the folder: the result and its reason, what the chosen file holds afterwards,
// and that an existing CSV of the chosen name survives as its .BAK while an
// existing .BAK stays as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "export/export_message.hpp"
#include "export/fixed_csv.hpp"
#include "export/save_flow.hpp"
#include "export/save_record.hpp"
#include "recording/messages.hpp"
#include "tests/support/fake_file_system.hpp"
#include "tests/support/fakes.hpp"
#include "tests/support/test_folder.hpp"
#include "tests/support/unprivileged.hpp"
#include "tools/recording_builder.hpp"

namespace korvan {
namespace {

namespace fs = std::filesystem;
using build::Record;
using build::Recording;
using testing::FakeFileSystem;
using testing::FaultyInput;
using testing::Slurp;
using testing::StepProgress;
using testing::WriteText;
using Bytes = std::vector<std::uint8_t>;

constexpr ListedRecord kListed{512, 1, 1};
const OutputFormat& kCsv = FormatOf(SaveFormat::Csv);

Bytes RecordFile(std::int8_t mode, int entries, std::uint32_t eventCount = 0) {
  Record r(mode);
  r.Levels(1500, 1000);
  for (int i = 0; i < entries; ++i) r.AddEntry({1131, 0x01, 0x02, 0x12, 931});
  if (eventCount != 0) r.EventCount(eventCount);
  Recording file;
  file.Add(r, 512);
  return file.bytes();
}

// The record's whole CSV, as an export into memory writes it.
std::string WholeCsv(const Bytes& bytes) {
  MemoryInput in(bytes);
  MemoryOutput out;
  NoProgress quiet;
  WriteFixedCsv(in, kListed, out, quiet);
  return out.text();
}

// What the chosen file holds once the save has ended.
enum class Written {
  Whole,    // the record's whole CSV
  Part,     // a part of it, in whole lines
  Nothing,  // created, then left empty
  NoFile,   // never created: it is what it was, or gone to its backup
};

struct SaveCase {
  const char* what;
  Bytes bytes;
  ExportStatus status;
  std::error_code reason = {};
  Written written = Written::Whole;
  long stopAfter = -1;
  std::function<bool(int, std::int64_t, std::size_t)> failRead = {};
  std::function<void(FakeFileSystem&)> spoil = {};
  // The failure lies in the rename to the backup, which only an existing file
  // without a backup makes.
  bool inTheRename = false;
};

std::vector<SaveCase> SaveCases() {
  const Bytes three = RecordFile(7, 3);
  const Bytes many = RecordFile(7, 80000);  // several writes
  const auto reason = [](std::errc e) { return std::make_error_code(e); };
  return {
      {"complete", three, ExportStatus::Complete},
      {"stopped", RecordFile(7, 10), ExportStatus::Stopped, {}, Written::Part, 2},
      {"cut short", RecordFile(7, 3, 1000), ExportStatus::CutShort},
      {"unknown mode", RecordFile(5, 3), ExportStatus::UnknownMode},
      {"header read fails", three, ExportStatus::ReadError, reason(std::errc::io_error),
       Written::Nothing, -1, [](int i, std::int64_t, std::size_t) { return i == 0; }},
      {"time read fails", three, ExportStatus::ReadError, reason(std::errc::io_error),
       Written::Part, -1,
       [](int, std::int64_t at, std::size_t n) {
         return (at >= 512 + 96 && n > 8) || at == 512 + 96 + 8 + 2;
       }},
      {"create fails",
       three,
       ExportStatus::WriteError,
       reason(std::errc::permission_denied),
       Written::NoFile,
       -1,
       {},
       [](FakeFileSystem& f) { f.failCreate = true; }},
      {"first write fails",
       many,
       ExportStatus::WriteError,
       reason(std::errc::no_space_on_device),
       Written::Nothing,
       -1,
       {},
       [](FakeFileSystem& f) { f.failWriteFrom = 0; }},
      {"a later write fails",
       many,
       ExportStatus::WriteError,
       reason(std::errc::no_space_on_device),
       Written::Part,
       -1,
       {},
       [](FakeFileSystem& f) { f.failWriteFrom = 3; }},
      {"close fails",
       three,
       ExportStatus::WriteError,
       reason(std::errc::io_error),
       Written::Whole,
       -1,
       {},
       [](FakeFileSystem& f) { f.failClose = true; }},
      {"the backup's rename fails",
       three,
       ExportStatus::WriteError,
       reason(std::errc::read_only_file_system),
       Written::NoFile,
       -1,
       {},
       [](FakeFileSystem& f) { f.failRename = true; },
       true},
  };
}

// The folder before the save.
enum class Before { Empty, File, FileAndBackup };

const char* Name(Before b) {
  switch (b) {
    case Before::Empty:
      return "no file";
    case Before::File:
      return "x.csv";
    case Before::FileAndBackup:
      return "x.csv and x.BAK";
  }
  return "";
}

class SaveFlow : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = testing::FreshTestFolder("korvan-save"); }
  void TearDown() override {
    fs::permissions(dir_, fs::perms::owner_all);
    fs::remove_all(dir_);
  }

  fs::path dir_;
};

TEST_F(SaveFlow, EveryEndingInEveryFolder) {
  for (const SaveCase& c : SaveCases()) {
    const std::string whole = WholeCsv(c.bytes);
    for (const Before before : {Before::Empty, Before::File, Before::FileAndBackup}) {
      SCOPED_TRACE(std::string(c.what) + ", " + Name(before));
      fs::remove(dir_ / "x.csv");
      fs::remove(dir_ / "x.BAK");
      if (before != Before::Empty) WriteText(dir_ / "x.csv", "old");
      if (before == Before::FileAndBackup) WriteText(dir_ / "x.BAK", "older");
      const auto modified =
          before == Before::Empty ? fs::file_time_type{} : fs::last_write_time(dir_ / "x.csv");
      // The rename is only made for a file without a backup.
      const bool renames = before == Before::File;
      const bool fails = !c.inTheRename || renames;

      FaultyInput in(c.bytes);
      if (c.failRead) in.failRead = c.failRead;
      FakeFileSystem files;
      if (c.spoil) c.spoil(files);
      StepProgress steps(c.stopAfter);
      const ExportResult result = SaveRecord(files, in, kListed, dir_ / "x.csv", kCsv, steps);

      const ExportStatus status = fails ? c.status : ExportStatus::Complete;
      EXPECT_EQ(result.status, status);
      if (fails && c.reason) {
        EXPECT_EQ(result.error, c.reason);
      }
      switch (status) {
        case ExportStatus::Complete:
        case ExportStatus::Stopped:
          EXPECT_EQ(ExportMessage(result), "");
          break;
        case ExportStatus::CutShort:
          EXPECT_EQ(ExportMessage(result), "Record cut short: 3 of 1000 events");
          break;
        case ExportStatus::UnknownMode:
          EXPECT_EQ(ExportMessage(result), messages::kUnknownMode);
          break;
        case ExportStatus::ReadError:
          EXPECT_EQ(ExportMessage(result), messages::kDiskReadError);
          break;
        case ExportStatus::WriteError:
          EXPECT_EQ(ExportMessage(result), messages::kErrorFileWrite);
          break;
      }
      EXPECT_EQ(files.renames, renames ? 1 : 0);
      EXPECT_EQ(files.creates, c.inTheRename && renames ? 0 : 1);

      // The replaced file survives as its backup; an existing backup stays.
      const bool renamed = renames && !c.inTheRename;
      if (before == Before::FileAndBackup) {
        EXPECT_EQ(Slurp(dir_ / "x.BAK"), "older");
      } else if (renamed) {
        EXPECT_EQ(Slurp(dir_ / "x.BAK"), "old");
      } else {
        EXPECT_FALSE(fs::exists(dir_ / "x.BAK"));
      }

      const Written written = fails ? c.written : Written::Whole;
      const std::string csv = Slurp(dir_ / "x.csv");
      switch (written) {
        case Written::Whole:
          EXPECT_EQ(csv, whole);
          break;
        case Written::Part: {
          EXPECT_LT(csv.size(), whole.size());
          EXPECT_TRUE(csv.ends_with("\r\n"));
          // After a failed time stamp read, the last line has a zero time of
          // its own (see test_fault_injection.cpp); the lines before it are the CSV's.
          const std::size_t same =
              status == ExportStatus::ReadError ? csv.rfind('\n', csv.size() - 2) + 1 : csv.size();
          EXPECT_EQ(csv.substr(0, same), whole.substr(0, same));
          if (status != ExportStatus::WriteError) {
            // A failed write loses the lines it held.
            EXPECT_EQ(result.entriesDone, std::count(csv.begin(), csv.end(), '\n') - 2);
          }
          break;
        }
        case Written::Nothing:
          EXPECT_TRUE(fs::exists(dir_ / "x.csv"));
          EXPECT_EQ(csv, "");
          break;
        case Written::NoFile:
          EXPECT_EQ(result.entriesDone, 0U);
          if (before == Before::Empty || renamed) {
            EXPECT_FALSE(fs::exists(dir_ / "x.csv"));
          } else {
            EXPECT_EQ(csv, "old");
            EXPECT_EQ(fs::last_write_time(dir_ / "x.csv"), modified);
          }
          break;
      }
    }
  }
}

TEST_F(SaveFlow, AnOutputInAMissingFolderIsAWriteError) {
  MemoryInput in(RecordFile(0, 1));
  StepProgress steps;
  const auto result =
      SaveRecord(LocalFileSystem(), in, kListed, dir_ / "missing" / "x.csv", kCsv, steps);
  EXPECT_EQ(result.status, ExportStatus::WriteError);
  EXPECT_EQ(result.error, std::errc::no_such_file_or_directory);
  EXPECT_EQ(result.entriesDone, 0U);
}

// Folder permissions do not stop root (CI runs as root): the save then runs
// in a child that has become nobody.
TEST_F(SaveFlow, AReadOnlyFolderLeavesBothFilesUntouched) {
  const MemoryInput recording(RecordFile(0, 1));
  for (const bool existing : {true, false}) {
    SCOPED_TRACE(existing ? "existing file" : "no file");
    fs::remove(dir_ / "x.csv");
    if (existing) WriteText(dir_ / "x.csv", "old");
    const auto readAndEnter = fs::perms::owner_read | fs::perms::owner_exec |
                              fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(dir_, readAndEnter);
    const auto child = testing::RunUnprivileged([&] {
      // The folder must really refuse this process a new file.
      if (std::ofstream(dir_ / "probe")) return false;
      MemoryInput in(recording.bytes());
      StepProgress steps;
      const auto result = SaveRecord(LocalFileSystem(), in, kListed, dir_ / "x.csv", kCsv, steps);
      return result.status == ExportStatus::WriteError &&
             ExportMessage(result) == messages::kErrorFileWrite;
    });
    fs::permissions(dir_, fs::perms::owner_all);
    EXPECT_EQ(child, testing::ChildResult::Passed);
    EXPECT_EQ(fs::exists(dir_ / "x.csv"), existing);
    if (existing) {
      EXPECT_EQ(Slurp(dir_ / "x.csv"), "old");
    }
    EXPECT_FALSE(fs::exists(dir_ / "x.BAK"));
    EXPECT_FALSE(fs::exists(dir_ / "probe"));
  }
}

TEST(SaveFlowNames, BackupPath) {
  EXPECT_EQ(BackupPath("/data/ESD_CDM.csv"), "/data/ESD_CDM.BAK");
  EXPECT_EQ(BackupPath("/data/run.old.csv"), "/data/run.old.BAK");
  EXPECT_EQ(BackupPath("/data/plain"), "/data/plain.BAK");
  EXPECT_EQ(BackupPath("/data/.csv"), "/data/.BAK");
  EXPECT_EQ(BackupPath("x.csv"), "x.BAK");
}

}  // namespace
}  // namespace korvan
