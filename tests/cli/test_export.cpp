#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli_fixture.hpp"
#include "export/formats/fixed_csv/fixed_csv.hpp"
#include "export/save/save_flow.hpp"
#include "tests/support/fifos.hpp"
#include "tools/recording_builder.hpp"

namespace korvan::testing {
namespace {

namespace fs = std::filesystem;
using build::Record;
using build::Recording;

// List order: 1 RF, 2 an unknown mode (5), 3 ESD_CDM.
std::vector<std::uint8_t> ThreeModes() {
  Recording file;
  file.Add(Record(0).Distance(1.5F).Chars(34, "500").Levels(3000, 2000).AddEntry({1200, 7, 5, 9}));
  file.Add(Record(5).AddEntry({1, 0, 0, 0}));
  file.Add(Record(10)
               .Options(2)
               .Chars(33, "0060")
               .Chars(41, "010")
               .Levels(2000, 1900)
               .AddEntry({1700, 0, 0, 0x12, 1690}));
  return file.bytes();
}

class ExportTest : public CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    demo_ = build::DemoRecording();
    demoPath_ = Write("demo.esd", demo_).string();
  }
  std::vector<std::uint8_t> demo_;
  std::string demoPath_;
};

TEST_F(ExportTest, WritesTheModeNameInTheCurrentFolder) {
  const auto r = Run({"export", demoPath_, "--record", "14"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Names(work_), (std::vector<std::string>{"ESD_CDM.csv", "demo.esd"}));
  const std::string csv = Read(work_ / "ESD_CDM.csv");
  EXPECT_EQ(csv, ExpectedCsv(demo_, 14));
  EXPECT_TRUE(csv.starts_with("Record \xB9 00014.Tolal Events=0000008")) << csv.substr(0, 40);
}

TEST_F(ExportTest, ExportsListLineOneByDefault) {
  EXPECT_EQ(Run({"export", demoPath_}).status, 0);
  EXPECT_EQ(Read(work_ / "RF.csv"), ExpectedCsv(demo_, 1));
}

TEST_F(ExportTest, WritesToStandardOutputWithoutAnyFile) {
  const auto r = Run({"export", demoPath_, "-r", "6", "-o", "-"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, ExpectedCsv(demo_, 6));
  EXPECT_EQ(Names(work_), (std::vector<std::string>{"demo.esd"}));
}

TEST_F(ExportTest, OutputNamesAFileOrAFolder) {
  fs::create_directory(work_ / "out");
  EXPECT_EQ(Run({"export", demoPath_, "-r", "2", "-o", "out/chosen.csv"}).status, 0);
  EXPECT_EQ(Run({"export", demoPath_, "-r", "9", "-o", "out"}).status, 0);
  EXPECT_EQ(Names(work_ / "out"), (std::vector<std::string>{"ESD_20kV_CDM.csv", "chosen.csv"}));
  EXPECT_EQ(Read(work_ / "out/chosen.csv"), ExpectedCsv(demo_, 2));
  EXPECT_EQ(Read(work_ / "out/ESD_20kV_CDM.csv"), ExpectedCsv(demo_, 9));
}

TEST_F(ExportTest, AnUnknownModeIsNamedRecord) {
  const auto bytes = ThreeModes();
  const auto path = Write("three.esd", bytes);
  const auto r = Run({"export", path.string(), "-r", "2"});
  // Its frame is written as the window always wrote it, and the missing values are said.
  EXPECT_EQ(r.status, 9);
  EXPECT_EQ(r.err, "korvan-convert: " + path.string() +
                       ": record 2: unknown sensor mode: no values written\n");
  EXPECT_EQ(Read(work_ / "RECORD.csv"), ExpectedCsv(bytes, 2));
}

TEST_F(ExportTest, AllWritesEveryRecordByListNumberAndMode) {
  const auto bytes = ThreeModes();
  const auto path = Write("three.esd", bytes);
  const auto r = Run({"export", path.string(), "--all", "-o", "made/here"});
  EXPECT_EQ(r.status, 9);
  EXPECT_EQ(r.err, "korvan-convert: " + path.string() +
                       ": record 2: unknown sensor mode: no values written\n");
  const auto folder = work_ / "made/here";
  ASSERT_EQ(Names(folder), (std::vector<std::string>{"three_00001_RF.csv", "three_00002_RECORD.csv",
                                                     "three_00003_ESD_CDM.csv"}));
  EXPECT_EQ(Read(folder / "three_00001_RF.csv"), ExpectedCsv(bytes, 1));
  EXPECT_EQ(Read(folder / "three_00002_RECORD.csv"), ExpectedCsv(bytes, 2));
  EXPECT_EQ(Read(folder / "three_00003_ESD_CDM.csv"), ExpectedCsv(bytes, 3));

  // Without -o, into the current folder.
  EXPECT_EQ(Run({"export", path.string(), "-a"}).status, 9);
  EXPECT_EQ(Names(work_),
            (std::vector<std::string>{"demo.esd", "made", "three.esd", "three_00001_RF.csv",
                                      "three_00002_RECORD.csv", "three_00003_ESD_CDM.csv"}));
}

TEST_F(ExportTest, AnExistingFileIsKeptAsItsBackup) {
  const auto csv = work_ / "ESD_CDM.csv";
  const auto bak = work_ / "ESD_CDM.BAK";
  Write("ESD_CDM.csv", {'o', 'l', 'd'});
  EXPECT_EQ(Run({"export", demoPath_, "-r", "14"}).status, 0);
  EXPECT_EQ(Read(bak), "old");
  EXPECT_EQ(Read(csv), ExpectedCsv(demo_, 14));

  // With the backup already there, the file is overwritten and the backup stays.
  EXPECT_EQ(Run({"export", demoPath_, "-r", "13", "-o", "ESD_CDM.csv"}).status, 0);
  EXPECT_EQ(Read(bak), "old");
  EXPECT_EQ(Read(csv), ExpectedCsv(demo_, 13));

  // --all follows the same rule.
  fs::create_directory(work_ / "all");
  Write("all/demo_00003_RF.csv", {'x'});
  EXPECT_EQ(Run({"export", demoPath_, "--all", "-o", "all"}).status, 0);
  EXPECT_EQ(Read(work_ / "all/demo_00003_RF.BAK"), "x");
  EXPECT_EQ(Read(work_ / "all/demo_00003_RF.csv"), ExpectedCsv(demo_, 3));
  EXPECT_EQ(Names(work_ / "all").size(), 15U);
}

// Latin, Cyrillic and CJK characters in the names of folders and files: on
// Windows most of them have no place in the code page of a narrow command line.
TEST_F(ExportTest, NamesWithAnyCharacter) {
  const std::string folder =
      "Pr\xC3\xBC"
      "fung \xD0\x96 \xE6\xB8\xAC\xE5\xAE\x9A";
  fs::create_directory(work_ / folder);
  const std::string recording = folder + "/Aufnahme \xC3\xB6.esd";
  Write(recording, demo_);
  const std::string csv = folder + "/Ergebnis \xD0\x96.csv";

  EXPECT_EQ(Run({"export", recording, "-r", "14", "-o", csv}).status, 0);
  EXPECT_EQ(Read(work_ / csv), ExpectedCsv(demo_, 14));
  // Exported again: the first file becomes its backup, of the same name.
  const auto again = Run({"export", recording, "-r", "13", "-o", csv});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(Read(work_ / folder / "Ergebnis \xD0\x96.BAK"), ExpectedCsv(demo_, 14));
  EXPECT_EQ(Read(work_ / csv), ExpectedCsv(demo_, 13));

  const std::string each = folder + "/alle \xC3\xA9";
  EXPECT_EQ(Run({"export", recording, "--all", "-q", "-o", each}).status, 0);
  EXPECT_EQ(Names(work_ / each).size(), 14U);
  EXPECT_EQ(Run({"list", recording}).out, Run({"list", demoPath_}).out);

  // Messages name the files as they were given.
  const std::string missing = folder + "/fehlt \xC3\xB6.esd";
  EXPECT_EQ(Run({"list", missing}).err,
            "korvan-convert: " + missing + ": Error File Read (" + Words(kNoSuchFile) + ")\n");
  const std::string nowhere = folder + "/nicht da/\xD0\x96.csv";
  EXPECT_EQ(Run({"export", recording, "-o", nowhere}).err,
            "korvan-convert: " + nowhere + ": Error File Write (" + Words(kNoSuchFolder) + ")\n");
}

// The recording named as the output, by its own name or through a link, is
// refused before anything is renamed or emptied, whether a .BAK is in the way
// or not: otherwise it would become its own backup, or be emptied while read.
TEST_F(ExportTest, TheRecordingItselfIsNeverTheOutput) {
  fs::create_hard_link(work_ / "demo.esd", work_ / "hard.csv");
  fs::create_symlink(work_ / "demo.esd", work_ / "soft.csv");
  const std::string bytes(demo_.begin(), demo_.end());
  for (const bool backupThere : {false, true}) {
    if (backupThere) Write("demo.BAK", {'o', 'l', 'd'});
    for (const std::string name : {"demo.esd", "hard.csv", "soft.csv"}) {
      SCOPED_TRACE(name + (backupThere ? ", a .BAK there" : ""));
      const auto r = Run({"export", demoPath_, "-o", name});
      EXPECT_EQ(r.status, 6);
      EXPECT_EQ(r.err, "korvan-convert: " + name +
                           ": Error File Write (It is the recording being read)\n");
      EXPECT_TRUE(Read(work_ / "demo.esd") == bytes) << "the recording changed";
    }
    const std::vector<std::string> names{"demo.esd", "hard.csv", "soft.csv"};
    std::vector<std::string> withBackup{"demo.BAK", "demo.esd", "hard.csv", "soft.csv"};
    EXPECT_EQ(Names(work_), backupThere ? withBackup : names);
  }
}

TEST_F(ExportTest, ARecordNumberOutsideTheListIsAUsageError) {
  for (const char* number : {"0", "15", "-1", "99999999999", "two"}) {
    const auto r = Run({"export", demoPath_, "-r", number});
    EXPECT_EQ(r.status, 1) << number;
    EXPECT_EQ(r.out, "") << number;
    EXPECT_FALSE(r.err.empty()) << number;
    EXPECT_EQ(Names(work_), (std::vector<std::string>{"demo.esd"})) << number;
  }
  const auto r = Run({"export", demoPath_, "-r", "15"});
  EXPECT_NE(r.err.find(demoPath_ + ": no record 15; the file holds 14 records (1 to 14)"),
            std::string::npos)
      << r.err;
}

// Numbers as the list prints them: decimal, leading zeros allowed.
TEST_F(ExportTest, RecordNumbersAreDecimalWithLeadingZeros) {
  const struct {
    const char* text;
    int record;
  } numbers[] = {
      {"00010", 10}, {"010", 10}, {"00008", 8}, {"9", 9}, {"0000000000000000000014", 14}};
  for (const auto& n : numbers) {
    SCOPED_TRACE(n.text);
    const auto r = Run({"export", demoPath_, "-r", n.text, "-o", "-"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, ExpectedCsv(demo_, n.record));
  }
  // Anything else is a usage error that names the text, whatever the file holds.
  for (const char* text :
       {"0x0A", "0X0a", "+5", "-1", "", " 5", "5 ", "1e1", "5.0", "٥", "99999999999999999999"}) {
    SCOPED_TRACE(std::string("[") + text + "]");
    const auto r = Run({"export", demoPath_, "--record", text, "-o", "-"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(std::string("not a record number: \"") + text + "\""), std::string::npos)
        << r.err;
  }
}

TEST_F(ExportTest, OptionsThatDoNotGoTogether) {
  Write("plain.txt", {'x'});
  const std::vector<std::vector<std::string>> cases{
      {"export", demoPath_, "--all", "-r", "2"},
      {"export", demoPath_, "--all", "-o", "-"},
      {"export", demoPath_, "--all", "-o", "plain.txt"},
  };
  for (const auto& args : cases) {
    const auto r = Run(args);
    EXPECT_EQ(r.status, 1) << args[3] << " " << args[4];
    EXPECT_FALSE(r.err.empty());
    EXPECT_EQ(Names(work_), (std::vector<std::string>{"demo.esd", "plain.txt"}));
  }
}

TEST_F(ExportTest, ARecordCutShortByTheEndOfTheFile) {
  // Ten events announced, three present: the record is the last in the file.
  Recording file;
  const Record cdm = CutShortCdm();
  file.Add(cdm);
  const auto path = Write("short.esd", file.bytes()).string();

  const auto r = Run({"export", path});
  EXPECT_EQ(r.status, 7);
  EXPECT_EQ(r.err, "korvan-convert: " + path + ": record 1: Record cut short: 3 of 10 events\n");
  const std::string csv = Read(work_ / "ESD_CDM.csv");
  EXPECT_EQ(csv, ExpectedCsv(file.bytes(), 1));
  EXPECT_TRUE(csv.ends_with("\r\n")) << "whole lines only";

  // --all reports it and still exports the other records.
  Recording two;
  two.Add(Record(1).Chars(34, "250").Levels(3000, 2000).AddEntry({1100, 0, 0, 0x10}));
  two.Add(cdm);
  const auto both = Write("both.esd", two.bytes());
  const auto all = Run({"export", both.string(), "--all", "-o", "all"});
  EXPECT_EQ(all.status, 7);
  EXPECT_EQ(all.err,
            "korvan-convert: " + both.string() + ": record 1: Record cut short: 3 of 10 events\n");
  EXPECT_EQ(Names(work_ / "all"),
            (std::vector<std::string>{"both_00001_ESD_CDM.csv", "both_00002_ESD_MM.csv"}));
}

TEST_F(ExportTest, AnInterruptKeepsTheCompleteLines) {
  constexpr std::uint32_t kEvents = 2'000'000;
  Recording file;
  file.Add(Record(0).Distance(1.5F).Chars(34, "500").Levels(3000, 2000).EventCount(kEvents));
  file.Resize(512 + 96 + 8 * std::size_t{kEvents});
  const auto path = Write("long.esd", file.bytes()).string();

  RunOptions options;
  options.whileRunning = [](int out, pid_t child) { return InterruptAfter(out, child); };
  const auto r = Run({"export", path, "-o", "-"}, options);
  EXPECT_EQ(r.status, 8);
  const std::string full = ExpectedCsv(file.bytes(), 1);
  ASSERT_LT(r.out.size(), full.size());
  EXPECT_TRUE(r.out == full.substr(0, r.out.size())) << "a prefix of the whole export";
  EXPECT_TRUE(r.out.ends_with("\r\n")) << "whole lines only";
  const auto lines = std::count(r.out.begin(), r.out.end(), '\n') - 2;
  EXPECT_EQ(r.err, "korvan-convert: standard output: stopped after " + std::to_string(lines) +
                       " of 2000000 event lines; the output is partial\n");
}

TEST_F(ExportTest, AFileThatCannotBeWrittenIsNamedWithTheReason) {
  const auto r = Run({"export", demoPath_, "-o", "no/such/folder/x.csv"});
  EXPECT_EQ(r.status, 6);
  EXPECT_EQ(r.err, "korvan-convert: no/such/folder/x.csv: Error File Write (" +
                       Words(kNoSuchFolder) + ")\n");

  RunOptions full;
  full.stdoutTarget = "/dev/full";
  const auto s = Run({"export", demoPath_, "-o", "-"}, full);
  EXPECT_EQ(s.status, 6);
  EXPECT_EQ(s.err, "korvan-convert: standard output: Error File Write (" + Words(kNoSpace) + ")\n");

  const auto same = Run({"export", demoPath_, "-o", demoPath_});
  EXPECT_EQ(same.status, 6);
  EXPECT_EQ(same.err, "korvan-convert: " + demoPath_ +
                          ": Error File Write (It is the recording being read)\n");
  EXPECT_EQ(Names(work_), (std::vector<std::string>{"demo.esd"}));
}

// A null and a full device where renaming them by mistake would do no harm:
// made in the work folder where that is allowed (as root), else the system's
// own, which an ordinary user cannot rename anyway. Nothing as root without
// mknod.
std::optional<std::pair<fs::path, fs::path>> NullAndFullDevices(const fs::path& folder) {
  const fs::path null = folder / "null.csv";
  const fs::path full = folder / "full.csv";
  if (::mknod(null.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0 &&
      ::mknod(full.c_str(), S_IFCHR | 0666, ::makedev(1, 7)) == 0) {
    // A folder on a file system mounted nodev has the nodes but cannot open them.
    const int fd = ::open(null.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd >= 0) {
      ::close(fd);
      return std::pair{null, full};
    }
  }
  std::error_code ec;
  fs::remove(null, ec);
  fs::remove(full, ec);
  if (::geteuid() == 0) return std::nullopt;
  return std::pair{fs::path("/dev/null"), fs::path("/dev/full")};
}

// Only a regular file is kept as a backup: a device, a FIFO and a link are
// written as they are, and nothing is renamed.
TEST_F(ExportTest, DevicesFifosAndLinksAreWrittenAndNotRenamed) {
  const std::string csv = ExpectedCsv(demo_, 14);
  const auto noBackups = [this] {
    for (const auto& name : Names(work_)) EXPECT_FALSE(name.ends_with(".BAK")) << name;
  };

  // A link to an existing file: the file gets the CSV, the link stays. Wine
  // shows a Unix symbolic link to Windows programs as the file it names, not
  // as the link it is, so there the link would be kept as the .BAK instead.
  if (!kUnderWine) {
    Write("target.csv", {'o', 'l', 'd'});
    fs::create_symlink("target.csv", work_ / "link.csv");
    const auto linked = Run({"export", demoPath_, "-r", "14", "-o", "link.csv"});
    EXPECT_EQ(linked.status, 0) << linked.err;
    EXPECT_TRUE(fs::is_symlink(work_ / "link.csv"));
    EXPECT_EQ(Read(work_ / "target.csv"), csv);
    noBackups();
  }

  // A FIFO: whoever reads it gets the CSV.
  const auto fifo = work_ / "out.fifo";
  ASSERT_TRUE(MakeFifo(fifo));
  RunResult piped;
  const std::string read = ReadFifoWhile(fifo, [&] {
    piped = Run({"export", demoPath_, "-r", "14", "-o", "out.fifo"});
  });
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(read, csv);
  EXPECT_TRUE(fs::is_fifo(fifo));
  noBackups();

  const auto devices = NullAndFullDevices(work_);
  if (!devices) GTEST_SKIP() << "no device node to write to (root without mknod)";
  const auto& [null, full] = *devices;
  const auto toNull = Run({"export", demoPath_, "-o", null.string()});
  EXPECT_EQ(toNull.status, 0) << toNull.err;
  EXPECT_EQ(toNull.err, "");
  const auto toFull = Run({"export", demoPath_, "-o", full.string()});
  EXPECT_EQ(toFull.status, 6);
  EXPECT_EQ(toFull.err,
            "korvan-convert: " + full.string() + ": Error File Write (" + Words(kNoSpace) + ")\n");
  for (const auto& device : {null, full}) {
    EXPECT_TRUE(fs::is_character_file(device)) << device;
    EXPECT_FALSE(fs::exists(BackupPath(device, BackupRule::InPlaceOfExtension))) << device;
  }
  noBackups();
}

}  // namespace
}  // namespace korvan::testing
