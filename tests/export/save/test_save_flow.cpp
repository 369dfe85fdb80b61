// The save flow, however a save ends (complete, stopped, cut short, an unknown
// mode, a failed read, create, write, close or putting in place), against
// every state of the folder: the result and its reason, what the chosen file
// holds afterwards (the whole output, the part a stop or a read error left, or
// the file that was there), that an existing CSV of the chosen name survives
// as its .BAK while an existing .BAK stays as it was, and that no scratch file
// is left. Then the file's name as a reader sees it meanwhile, links, the
// recording itself, and each format's backup name.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "export/formats/fixed_csv/fixed_csv.hpp"
#include "export/save/export_message.hpp"
#include "export/save/save_flow.hpp"
#include "export/save/save_record.hpp"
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
  Whole,   // the record's whole CSV
  Part,    // the lines before a stop or a read error, in whole lines
  Before,  // nothing put in place: the file there before, as it was, or none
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
       Written::Before, -1, [](int i, std::int64_t, std::size_t) { return i == 0; }},
      {"second entry's time read fails", three, ExportStatus::ReadError,
       reason(std::errc::io_error), Written::Part, -1,
       [](int, std::int64_t at, std::size_t n) {
         return (at >= 512 + 96 && n > 8) || at == 512 + 96 + 8 + 2;
       }},
      {"create fails",
       three,
       ExportStatus::WriteError,
       reason(std::errc::permission_denied),
       Written::Before,
       -1,
       {},
       [](FakeFileSystem& f) { f.failCreate = true; }},
      {"first write fails",
       many,
       ExportStatus::WriteError,
       reason(std::errc::no_space_on_device),
       Written::Before,
       -1,
       {},
       [](FakeFileSystem& f) { f.failWriteFrom = 0; }},
      {"a later write fails",
       many,
       ExportStatus::WriteError,
       reason(std::errc::no_space_on_device),
       Written::Before,
       -1,
       {},
       [](FakeFileSystem& f) { f.failWriteFrom = 3; }},
      {"close fails",
       three,
       ExportStatus::WriteError,
       reason(std::errc::io_error),
       Written::Before,
       -1,
       {},
       [](FakeFileSystem& f) { f.failClose = true; }},
      {"putting it in place fails",
       three,
       ExportStatus::WriteError,
       reason(std::errc::read_only_file_system),
       Written::Before,
       -1,
       {},
       [](FakeFileSystem& f) { f.failPutInPlace = true; }},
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

// The names in a folder, sorted.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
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

      FaultyInput in(c.bytes);
      if (c.failRead) in.failRead = c.failRead;
      FakeFileSystem files;
      if (c.spoil) c.spoil(files);
      StepProgress steps(c.stopAfter);
      const ExportResult result = SaveRecord(files, in, kListed, dir_ / "x.csv", kCsv, steps);

      EXPECT_EQ(result.status, c.status);
      if (c.reason) {
        EXPECT_EQ(result.error, c.reason);
      }
      switch (c.status) {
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
      const bool inPlace = c.written != Written::Before;
      const OutputKept kept = c.written == Written::Whole  ? OutputKept::Whole
                              : c.written == Written::Part ? OutputKept::Partial
                              : before == Before::Empty    ? OutputKept::Nothing
                                                           : OutputKept::Previous;
      EXPECT_EQ(result.kept, kept);
      EXPECT_EQ(files.creates, 1) << "one scratch file, or its try";
      const bool created = !files.failCreate;
      EXPECT_EQ(files.putsInPlace, inPlace || files.failPutInPlace ? 1 : 0);
      EXPECT_EQ(files.scratchRemoved, created && !inPlace ? 1 : 0);

      // No scratch file is left; the replaced file survives as its backup,
      // an existing backup stays as it was.
      std::vector<std::string> names;
      if (inPlace || before != Before::Empty) names.push_back("x.csv");
      if (before == Before::FileAndBackup || (inPlace && before == Before::File)) {
        names.insert(names.begin(), "x.BAK");
      }
      EXPECT_EQ(Names(dir_), names);
      if (before == Before::FileAndBackup) {
        EXPECT_EQ(Slurp(dir_ / "x.BAK"), "older");
      } else if (inPlace && before == Before::File) {
        EXPECT_EQ(Slurp(dir_ / "x.BAK"), "old");
      }

      // What became of the file there is said once it is known, and a failure
      // that left it says so: never a backup that was not made.
      const std::string note = BackupNote(result.replaced, "x.csv");
      if (inPlace && before == Before::File) {
        EXPECT_EQ(note, "x.csv was replaced; the file there before is kept as x.BAK");
      } else if (inPlace && before == Before::FileAndBackup) {
        EXPECT_EQ(note, "x.csv was overwritten; its older backup x.BAK is kept");
      } else {
        EXPECT_EQ(note, "");
      }
      EXPECT_EQ(NotWrittenMessage(result),
                c.status == ExportStatus::WriteError && before != Before::Empty
                    ? "the output was not written; the previous file is kept"
                    : "");

      const std::string csv = Slurp(dir_ / "x.csv");
      switch (c.written) {
        case Written::Whole:
          EXPECT_EQ(csv, whole);
          break;
        case Written::Part:
          // The lines before the stop or the failed read, and no line of an
          // entry whose bytes could not be read.
          EXPECT_LT(csv.size(), whole.size());
          EXPECT_TRUE(csv.ends_with("\r\n"));
          EXPECT_EQ(csv, whole.substr(0, csv.size()));
          EXPECT_EQ(result.entriesDone, std::count(csv.begin(), csv.end(), '\n') - 2);
          break;
        case Written::Before:
          if (before == Before::Empty) break;
          EXPECT_EQ(csv, "old");
          EXPECT_EQ(fs::last_write_time(dir_ / "x.csv"), modified);
          break;
      }
    }
  }
}

// While the output is written, its name holds the file that was there, whole:
// the new one grows beside it, under a name of its own that no glob of the
// formats' endings takes.
TEST_F(SaveFlow, AReaderSeesTheOldFileOrTheNewOneWhole) {
  WriteText(dir_ / "x.csv", "old");
  const MemoryInput in(RecordFile(0, 1));
  std::vector<std::string> during;
  std::string heldMeanwhile;
  const ExportResult result = SaveOutput(
      LocalFileSystem(), in, dir_ / "x.csv", BackupRule::InPlaceOfExtension,
      [&](OutputFile& out) {
        out.Write(std::string_view("new, "));
        during = Names(dir_);
        heldMeanwhile = Slurp(dir_ / "x.csv");
        out.Write(std::string_view("whole"));
        return ExportResult{};
      },
      [] { return false; });
  EXPECT_EQ(result.status, ExportStatus::Complete);
  EXPECT_EQ(heldMeanwhile, "old");
  ASSERT_EQ(during.size(), 2U);
  EXPECT_EQ(during[0], "x.csv");
  EXPECT_TRUE(during[1].starts_with("x.csv.part-")) << during[1];
  EXPECT_FALSE(during[1].ends_with(".csv"));
  EXPECT_EQ(Slurp(dir_ / "x.csv"), "new, whole");
  EXPECT_EQ(Slurp(dir_ / "x.BAK"), "old");
  EXPECT_EQ(Names(dir_), (std::vector<std::string>{"x.BAK", "x.csv"}));
}

// An output made before it is written (a workbook) has no scratch file until
// its first byte: no empty file stands beside it while its rows are walked.
// A folder that takes none fails before anything is walked; a stop before the
// first byte leaves nothing, and the file there stays.
TEST_F(SaveFlow, AScratchFileMadeBeforeItsFirstByte) {
  WriteText(dir_ / "x.xlsx", "old");
  const MemoryInput in(RecordFile(0, 1));
  std::vector<std::string> before;
  std::vector<std::string> after;
  ExportResult result = SaveOutput(
      LocalFileSystem(), in, dir_ / "x.xlsx", BackupRule::AfterName,
      [&](OutputFile& out) {
        before = Names(dir_);
        out.Write(std::string_view("made"));
        after = Names(dir_);
        return ExportResult{};
      },
      [] { return false; }, ScratchMade::BeforeFirstByte);
  EXPECT_EQ(result.status, ExportStatus::Complete);
  EXPECT_EQ(before, std::vector<std::string>{"x.xlsx"});
  ASSERT_EQ(after.size(), 2U);
  EXPECT_TRUE(after[1].starts_with("x.xlsx.part-")) << after[1];
  EXPECT_EQ(Slurp(dir_ / "x.xlsx"), "made");
  EXPECT_EQ(Slurp(dir_ / "x.xlsx.BAK"), "old");

  // Stopped before its first byte (a workbook given up): nothing made, nothing kept.
  result = SaveOutput(
      LocalFileSystem(), in, dir_ / "x.xlsx", BackupRule::AfterName,
      [&](OutputFile&) {
        ExportResult stopped;
        stopped.status = ExportStatus::Stopped;
        stopped.kept = OutputKept::Previous;
        return stopped;
      },
      [] { return true; }, ScratchMade::BeforeFirstByte);
  EXPECT_EQ(result.status, ExportStatus::Stopped);
  EXPECT_EQ(result.kept, OutputKept::Previous);
  EXPECT_EQ(Names(dir_), (std::vector<std::string>{"x.xlsx", "x.xlsx.BAK"}));

  // A folder that takes no file: refused before the output is made.
  testing::FakeFileSystem refusing;
  refusing.failCreate = true;
  bool written = false;
  result = SaveOutput(
      refusing, in, dir_ / "y.xlsx", BackupRule::AfterName,
      [&](OutputFile&) {
        written = true;
        return ExportResult{};
      },
      [] { return false; }, ScratchMade::BeforeFirstByte);
  EXPECT_EQ(result.status, ExportStatus::WriteError);
  EXPECT_EQ(result.error, std::errc::permission_denied);
  EXPECT_FALSE(written);
}

// A file of many MiB is sent to the disk piece by piece while it is written:
// pieces that do not fall on the file's own boundaries still make the file
// whole, and the close still stores it.
TEST_F(SaveFlow, ALongOutputIsStoredWhole) {
  const MemoryInput in(RecordFile(0, 1));
  std::string piece(3 * 1024 * 1024 + 7, '\0');
  std::string expected;
  const ExportResult result = SaveOutput(
      LocalFileSystem(), in, dir_ / "long.csv", BackupRule::InPlaceOfExtension,
      [&](OutputFile& out) {
        for (char c = 'a'; c < 'a' + 9; ++c) {
          std::fill(piece.begin(), piece.end(), c);
          if (!out.Write(std::string_view(piece))) {
            ExportResult failed;
            failed.status = ExportStatus::WriteError;
            return failed;
          }
          expected += piece;
        }
        return ExportResult{};
      },
      [] { return false; });
  EXPECT_EQ(result.status, ExportStatus::Complete);
  EXPECT_TRUE(Slurp(dir_ / "long.csv") == expected) << "the file differs";
  EXPECT_EQ(Names(dir_), (std::vector<std::string>{"long.csv"}));
}

// Another save that puts its file in place first: its file becomes the
// backup, as any file there would, or where a backup exists, is replaced; and
// the backup made is the one said.
TEST_F(SaveFlow, AFilePutThereMeanwhileIsTreatedAsAnyFileThere) {
  const Bytes bytes = RecordFile(7, 3);
  const std::string whole = WholeCsv(bytes);
  for (const bool backupThere : {false, true}) {
    SCOPED_TRACE(backupThere ? "a backup there" : "no backup");
    fs::remove(dir_ / "x.csv");
    fs::remove(dir_ / "x.BAK");
    if (backupThere) WriteText(dir_ / "x.BAK", "older");
    FakeFileSystem files;
    files.beforePutInPlace = [](const fs::path& final) { WriteText(final, "theirs"); };
    MemoryInput in(bytes);
    StepProgress steps;
    const auto result = SaveRecord(files, in, kListed, dir_ / "x.csv", kCsv, steps);
    EXPECT_EQ(result.status, ExportStatus::Complete);
    EXPECT_EQ(Slurp(dir_ / "x.csv"), whole);
    EXPECT_EQ(Slurp(dir_ / "x.BAK"), backupThere ? "older" : "theirs");
    EXPECT_EQ(Names(dir_), (std::vector<std::string>{"x.BAK", "x.csv"}));
    // Said as it turned out, though the name was free when the save began.
    EXPECT_EQ(BackupNote(result.replaced, "x.csv"),
              backupThere ? "x.csv was overwritten; its older backup x.BAK is kept"
                          : "x.csv was replaced; the file there before is kept as x.BAK");
  }
}

// A writer that gives its file up on a stop before making it (a workbook)
// leaves the name as it was; a stop that comes once the output is written,
// while it is stored, keeps it whole all the same and says so.
TEST_F(SaveFlow, AStopKeepsTheFileThereOrTheWholeOutput) {
  const MemoryInput in(RecordFile(0, 1));
  for (const bool existing : {true, false}) {
    for (const bool whileStored : {false, true}) {
      SCOPED_TRACE(std::string(existing ? "a file there" : "no file") +
                   (whileStored ? ", stopped while stored" : ", given up by the writer"));
      fs::remove(dir_ / "x.xlsx");
      fs::remove(dir_ / "x.xlsx.BAK");
      if (existing) WriteText(dir_ / "x.xlsx", "old");
      FakeFileSystem files;
      const ExportResult result = SaveOutput(
          files, in, dir_ / "x.xlsx", BackupRule::AfterName,
          [&](OutputFile& out) {
            out.Write(std::string_view("the workbook"));
            ExportResult written;
            if (!whileStored) {
              written.status = ExportStatus::Stopped;
              written.kept = OutputKept::Previous;
            }
            return written;
          },
          [&] { return whileStored; });
      EXPECT_EQ(result.status, ExportStatus::Stopped);
      EXPECT_EQ(result.stoppedWhenComplete, whileStored);
      if (whileStored) {
        EXPECT_EQ(result.kept, OutputKept::Whole);
        EXPECT_EQ(StoppedMessage(result, FormatOf(SaveFormat::Workbook)),
                  "stopped after the output was complete; it is kept");
        EXPECT_EQ(files.putsInPlace, 1);
        EXPECT_EQ(Slurp(dir_ / "x.xlsx"), "the workbook");
        const std::vector<std::string> kept = existing
                                                  ? std::vector<std::string>{"x.xlsx", "x.xlsx.BAK"}
                                                  : std::vector<std::string>{"x.xlsx"};
        EXPECT_EQ(Names(dir_), kept);
        EXPECT_EQ(
            BackupNote(result.replaced, "x.xlsx"),
            existing ? "x.xlsx was replaced; the file there before is kept as x.xlsx.BAK" : "");
        continue;
      }
      EXPECT_EQ(result.kept, existing ? OutputKept::Previous : OutputKept::Nothing);
      EXPECT_EQ(StoppedMessage(result, FormatOf(SaveFormat::Workbook)),
                existing ? "stopped before the output was made; the previous file is kept"
                         : "stopped before the output was made; nothing was written");
      EXPECT_EQ(BackupNote(result.replaced, "x.xlsx"), "");
      EXPECT_EQ(files.putsInPlace, 0);
      EXPECT_EQ(files.scratchRemoved, 1);
      EXPECT_EQ(Names(dir_),
                existing ? std::vector<std::string>{"x.xlsx"} : std::vector<std::string>{});
      if (existing) {
        EXPECT_EQ(Slurp(dir_ / "x.xlsx"), "old");
      }
    }
  }
}

// A record whose header cannot be read gives no format's output anything of
// it: the file there stays as it was, with no backup made, and the message
// names the read error.
TEST_F(SaveFlow, AHeaderReadFaultKeepsThePreviousFileInEveryFormat) {
  for (const OutputFormat& format : OutputFormats()) {
    if (!format.available()) continue;
    SCOPED_TRACE(std::string(format.name));
    for (const auto& entry : fs::directory_iterator(dir_)) fs::remove(entry.path());
    const fs::path chosen = dir_ / ProposedFileName("ESD_CDM", format);
    WriteText(chosen, "old");
    FaultyInput in(RecordFile(0, 3));
    in.failRead = [](int, std::int64_t at, std::size_t) { return at == kListed.offset; };
    FakeFileSystem files;
    StepProgress steps;
    const ExportResult result = SaveRecord(files, in, kListed, chosen, format, steps);
    EXPECT_EQ(result.status, ExportStatus::ReadError);
    EXPECT_EQ(result.error, std::errc::io_error);
    EXPECT_EQ(ExportMessage(result), messages::kDiskReadError);
    EXPECT_EQ(result.kept, OutputKept::Previous);
    EXPECT_EQ(files.putsInPlace, 0);
    EXPECT_EQ(Slurp(chosen), "old");
    EXPECT_EQ(Names(dir_), std::vector<std::string>{chosen.filename().string()});
  }
}

// Through a link, the file it names (at last) is replaced, in its own folder,
// without a backup: the link stays a link. A link to nothing makes the file.
TEST_F(SaveFlow, ALinkIsWrittenThrough) {
  fs::create_directory(dir_ / "data");
  const MemoryInput in(RecordFile(0, 1));
  const Bytes bytes = RecordFile(0, 1);
  for (const bool targetThere : {true, false}) {
    SCOPED_TRACE(targetThere ? "target there" : "dangling link");
    fs::remove(dir_ / "data" / "y.csv");
    fs::remove(dir_ / "x.csv");
    fs::remove(dir_ / "z.csv");
    if (targetThere) WriteText(dir_ / "data" / "y.csv", "old");
    fs::create_symlink("data/y.csv", dir_ / "z.csv");
    fs::create_symlink("z.csv", dir_ / "x.csv");  // a link to a link
    MemoryInput recording(bytes);
    StepProgress steps;
    const auto result =
        SaveRecord(LocalFileSystem(), recording, kListed, dir_ / "x.csv", kCsv, steps);
    EXPECT_EQ(result.status, ExportStatus::Complete);
    EXPECT_TRUE(fs::is_symlink(dir_ / "x.csv"));
    EXPECT_TRUE(fs::is_symlink(dir_ / "z.csv"));
    EXPECT_EQ(Slurp(dir_ / "data" / "y.csv"), WholeCsv(bytes));
    EXPECT_EQ(Names(dir_ / "data"), std::vector<std::string>{"y.csv"});
    EXPECT_EQ(Names(dir_), (std::vector<std::string>{"data", "x.csv", "z.csv"}));
  }
}

// The recording itself, by a second name or a link, and a folder: refused
// before anything is made.
TEST_F(SaveFlow, TheRecordingAndAFolderAreRefused) {
  const Bytes bytes = RecordFile(0, 3);
  WriteText(dir_ / "rec.esd", std::string(bytes.begin(), bytes.end()));
  fs::create_hard_link(dir_ / "rec.esd", dir_ / "second.csv");
  fs::create_symlink("rec.esd", dir_ / "link.csv");
  fs::create_directory(dir_ / "folder.csv");
  std::error_code error;
  const auto recording = LocalFileSystem().OpenRead(dir_ / "rec.esd", error);
  ASSERT_NE(recording, nullptr);
  for (const char* name : {"rec.esd", "second.csv", "link.csv", "folder.csv"}) {
    SCOPED_TRACE(name);
    StepProgress steps;
    const auto result =
        SaveRecord(LocalFileSystem(), *recording, kListed, dir_ / name, kCsv, steps);
    EXPECT_EQ(result.status, ExportStatus::WriteError);
    EXPECT_EQ(result.error, std::string_view(name) == "folder.csv"
                                ? std::make_error_code(std::errc::is_a_directory)
                                : make_error_code(FileError::IsTheRecording));
    EXPECT_EQ(result.kept, OutputKept::Previous);
  }
  EXPECT_EQ(Slurp(dir_ / "rec.esd"), std::string(bytes.begin(), bytes.end()));
  EXPECT_EQ(Names(dir_),
            (std::vector<std::string>{"folder.csv", "link.csv", "rec.esd", "second.csv"}));
  EXPECT_TRUE(fs::is_empty(dir_ / "folder.csv"));
}

// Standard output sent into the recording (`>> rec.esd`): known by the file's
// identity, refused, nothing written.
TEST_F(SaveFlow, AStreamIntoTheRecordingIsRefused) {
  const Bytes bytes = RecordFile(0, 3);
  WriteText(dir_ / "rec.esd", std::string(bytes.begin(), bytes.end()));
  std::error_code error;
  const auto recording = LocalFileSystem().OpenRead(dir_ / "rec.esd", error);
  ASSERT_NE(recording, nullptr);
  class Into final : public OutputFile {
   public:
    explicit Into(std::optional<FileIdentity> identity) : identity_(identity) {}
    bool Write(std::span<const char> data) override {
      text.append(data.data(), data.size());
      return true;
    }
    bool Close() override { return true; }
    std::optional<FileIdentity> Identity() const override { return identity_; }
    std::string text;

   private:
    std::optional<FileIdentity> identity_;
  };
  for (const bool same : {true, false}) {
    Into out(same ? recording->Identity() : std::nullopt);
    StepProgress steps;
    const auto result = WriteToStream(*recording, out, [&](OutputFile& stream) {
      return WriteRecord(*recording, kListed, stream, kCsv, steps);
    });
    EXPECT_EQ(result.status, same ? ExportStatus::WriteError : ExportStatus::Complete);
    EXPECT_EQ(out.text.empty(), same);
    if (same) {
      EXPECT_EQ(result.error, FileError::IsTheRecording);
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
  const auto csv = BackupRule::InPlaceOfExtension;
  const auto after = BackupRule::AfterName;
  EXPECT_EQ(BackupPath("/data/ESD_CDM.csv", csv), "/data/ESD_CDM.BAK");
  EXPECT_EQ(BackupPath("/data/run.old.csv", csv), "/data/run.old.BAK");
  EXPECT_EQ(BackupPath("/data/plain", csv), "/data/plain.BAK");
  EXPECT_EQ(BackupPath("/data/.csv", csv), "/data/.BAK");
  EXPECT_EQ(BackupPath("x.csv", csv), "x.BAK");
  EXPECT_EQ(BackupPath("/data/ESD_CDM.xlsx", after), "/data/ESD_CDM.xlsx.BAK");
  EXPECT_EQ(BackupPath("chart.png", after), "chart.png.BAK");
}

// The files of one record in every format, and a chart beside them: each
// backup is its own, and none is picked up by a glob of the formats' endings.
TEST(SaveFlowNames, EachFormatsBackupIsItsOwn) {
  std::vector<std::string> backups;
  for (const OutputFormat& format : OutputFormats()) {
    backups.push_back(BackupPath(ProposedFileName("EMI_EIRP", format), format.backup).string());
  }
  backups.push_back(BackupPath("EMI_EIRP.png", kPictureBackup).string());
  std::vector<std::string> distinct = backups;
  std::sort(distinct.begin(), distinct.end());
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  EXPECT_EQ(distinct.size(), backups.size()) << "two formats share a backup";
  EXPECT_EQ(backups.front(), "EMI_EIRP.BAK") << "the fixed CSV's, as it always was";
  for (const std::string& backup : backups) {
    EXPECT_TRUE(backup.ends_with(".BAK")) << backup;
    for (const OutputFormat& format : OutputFormats()) {
      EXPECT_FALSE(backup.ends_with("." + std::string(format.extension))) << backup;
    }
  }
}

// What the CLI says, and the window asks, before a save replaces a file.
TEST_F(SaveFlow, WhatASaveWillDoIsSaid) {
  const auto note = [&](const char* name, const OutputFormat& format) {
    return ReplacementNote(WhatSaveDoes(LocalFileSystem(), dir_ / name, format.backup), name);
  };
  const OutputFormat& book = FormatOf(SaveFormat::Workbook);
  EXPECT_EQ(note("EMI_EIRP.csv", kCsv), "");
  WriteText(dir_ / "EMI_EIRP.csv", "old");
  WriteText(dir_ / "EMI_EIRP.xlsx", "old");
  EXPECT_EQ(note("EMI_EIRP.csv", kCsv),
            "EMI_EIRP.csv will be replaced; the file there now is kept as EMI_EIRP.BAK");
  WriteText(dir_ / "EMI_EIRP.BAK", "older");
  EXPECT_EQ(note("EMI_EIRP.csv", kCsv),
            "EMI_EIRP.csv will be overwritten; its older backup EMI_EIRP.BAK is kept");
  EXPECT_EQ(note("EMI_EIRP.xlsx", book),
            "EMI_EIRP.xlsx will be replaced; the file there now is kept as EMI_EIRP.xlsx.BAK");
  fs::create_symlink("EMI_EIRP.csv", dir_ / "link.csv");
  EXPECT_EQ(note("link.csv", kCsv),
            "link.csv will be overwritten through its link: " + (dir_ / "EMI_EIRP.csv").string());
  fs::create_symlink("/dev/null", dir_ / "null.csv");
  EXPECT_EQ(note("null.csv", kCsv), "");
}

}  // namespace
}  // namespace korvan
