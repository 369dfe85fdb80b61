// korvan-convert export in its three formats as a shell user types it: the
// format by the output's name or by --format, the names proposed for each, one
// file of every record, standard output, backups, stops, the temporary folder
// a workbook is made in, and the notice for a record without a calendar date;
// each workbook part for part as the core makes it, in either layout (under
// Wine: the Windows build's as the Linux build's). In a build without
// workbooks xlsx is a usage error and the rest is the same.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cli_fixture.hpp"
#include "export/formats/output_format.hpp"
#include "export/save/save_record.hpp"
#include "held_run.hpp"
#include "recording/record_scanner.hpp"
#include "tests/support/workbook_xml.hpp"
#include "tools/recording_builder.hpp"

namespace korvan::testing {
namespace {

namespace fs = std::filesystem;
using build::Record;
using build::Recording;

constexpr std::string_view kZipMagic = "PK\x03\x04";
// What a build without workbooks says to xlsx: the formats it writes instead.
std::string NoWorkbooks() {
  std::vector<std::string> built;
  for (const OutputFormat& format : OutputFormats()) {
    if (format.available()) built.emplace_back(format.name);
  }
  std::string words;
  for (std::size_t i = 0; i < built.size(); ++i) {
    words += (i == 0 ? "" : i + 1 == built.size() ? " or " : ", ") + built[i];
  }
  return "korvan-convert: xlsx is not available in this build; --format " + words +
         "\nRun with --help for more information.\n";
}

class FormatsTest : public CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    demo_ = build::DemoRecording();
    demoPath_ = Write("demo.esd", demo_).string();
  }
  bool IsWorkbook(const fs::path& file) { return Read(file).starts_with(kZipMagic); }
  // Whether the file is what the format's writer makes of the demo's record.
  bool AsTheCoreWritesIt(const fs::path& file, const OutputFormat& format, int listNumber) {
    MemoryInput in(demo_);
    NoProgress quiet;
    const RecordList list = ScanRecording(in, quiet);
    MemoryOutput out;
    WriteRecord(in, ListedAt(list, static_cast<std::size_t>(listNumber - 1)), out, format, quiet);
    if (!out.text().starts_with(kZipMagic)) return Read(file) == out.text();
    const fs::path made = work_ / "made-by-the-core";
    std::ofstream(made, std::ios::binary) << out.text();
    const bool same = PartsButTheTime(file) == PartsButTheTime(made);
    fs::remove(made);
    return same;
  }

  std::vector<std::uint8_t> demo_;
  std::string demoPath_;
};

TEST_F(FormatsTest, TheFormatByTheNameOrByTheOption) {
  struct Case {
    std::vector<std::string> args;
    std::string file;
    SaveFormat format;
  } cases[] = {
      {{"-o", "a.xlsx"}, "a.xlsx", SaveFormat::Workbook},
      {{"-o", "B.XLSX"}, "B.XLSX", SaveFormat::Workbook},
      {{"-o", "c.Xlsx", "--format", "xlsx"}, "c.Xlsx", SaveFormat::Workbook},
      {{"--format", "xlsx"}, "ESD_CDM.xlsx", SaveFormat::Workbook},
      {{"-f", "xlsx", "-o", "book"}, "book", SaveFormat::Workbook},
      {{"--format", "tidy", "-o", "t.csv"}, "t.csv", SaveFormat::Tidy},
      {{"--format", "tidy"}, "ESD_CDM_tidy.csv", SaveFormat::Tidy},
      {{"-f", "tidy", "-o", "t.txt"}, "t.txt", SaveFormat::Tidy},
      {{"--format", "csv", "-o", "d.csv"}, "d.csv", SaveFormat::Csv},
      {{"-o", "e.txt"}, "e.txt", SaveFormat::Csv},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"export", demoPath_, "-r", "14"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(args.back());
    const auto r = Run(args);
    if (!FormatOf(SaveFormat::Workbook).available() && c.format == SaveFormat::Workbook) {
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, NoWorkbooks());
      EXPECT_FALSE(fs::exists(work_ / c.file));
      continue;
    }
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(AsTheCoreWritesIt(work_ / c.file, FormatOf(c.format), 14));
  }
}

// Every format of the table by its name: the file named as proposed, the same
// as the core's writer makes it (a zip part for part: it stamps its time).
TEST_F(FormatsTest, EveryFormatByItsName) {
  for (const OutputFormat& format : OutputFormats()) {
    SCOPED_TRACE(std::string(format.name));
    if (!format.available()) continue;
    const auto r = Run({"export", demoPath_, "-r", "14", "--format", std::string(format.name)});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(AsTheCoreWritesIt(work_ / ProposedFileName("ESD_CDM", format), format, 14));
  }
}

// -O NAME=VALUE: the workbook's layout, and what is wrong with an option said
// as a usage error before anything is written.
TEST_F(FormatsTest, AFormatsOwnOptionGoesToItsWriter) {
  const auto usage = [](const std::string& said) {
    return "korvan-convert: " + said + "\nRun with --help for more information.\n";
  };
  const struct {
    std::vector<std::string> options;
    std::string err;
  } wrong[] = {
      {{"-O", "layout=one-sheet"}, usage("csv has no option layout (it has none)")},
      {{"-f", "tidy", "--option", "sep=;"}, usage("tidy has no option sep (it has none)")},
      {{"-f", "xlsx", "-O", "layout=two"}, usage("layout=two: xlsx's layout is auto or one-sheet")},
      {{"-o", "x.xlsx", "-O", "layout"}, usage("layout: a format's option is NAME=VALUE")},
  };
  for (const auto& c : wrong) {
    std::vector<std::string> args{"export", demoPath_, "--all"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    SCOPED_TRACE(args.back());
    const auto r = Run(args);
    EXPECT_EQ(r.status, 1);
    if (FormatOf(SaveFormat::Workbook).available() || c.err.find("xlsx") == std::string::npos) {
      EXPECT_EQ(r.err, c.err);
    }
    EXPECT_EQ(Names(work_), std::vector<std::string>{"demo.esd"});
  }
  if (!FormatOf(SaveFormat::Workbook).available()) GTEST_SKIP() << "a build without workbooks";
  const auto sheets = [&](const std::vector<std::string>& options) {
    std::vector<std::string> args{"export", demoPath_, "--all", "-f", "xlsx", "-o", "all.xlsx"};
    args.insert(args.end(), options.begin(), options.end());
    EXPECT_EQ(Run(args).status, 0);
    std::vector<std::string> names;
    if (const auto book = ReadXlsx(work_ / "all.xlsx")) {
      for (const auto& sheet : book->sheets) names.push_back(sheet.name);
    }
    fs::remove(work_ / "all.xlsx");
    fs::remove(work_ / "all.xlsx.BAK");
    return names;
  };
  // The demo's 14 records, a sheet each by default; on one sheet when asked,
  // the last of two settings holding.
  EXPECT_EQ(sheets({}).size(), 2U + 14U);
  EXPECT_EQ(sheets({"-O", "layout=one-sheet"}),
            (std::vector<std::string>{"Records", "Statistics", "Events"}));
  EXPECT_EQ(sheets({"-O", "layout=one-sheet", "-O", "layout=auto"}).size(), 2U + 14U);
}

TEST_F(FormatsTest, ANameAgainstTheFormatIsAUsageError) {
  const std::vector<std::vector<std::string>> cases{
      {"--format", "csv", "-o", "x.xlsx"},
      {"--format", "tidy", "-o", "x.XLSX"},
      {"--format", "xlsx", "-o", "x.csv"},
      {"--format", "ods", "-o", "x.ods"},
      {"--all", "--format", "xlsx", "-o", "all.csv"},
  };
  for (const auto& options : cases) {
    std::vector<std::string> args{"export", demoPath_};
    args.insert(args.end(), options.begin(), options.end());
    SCOPED_TRACE(args.back());
    const auto r = Run(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Run with --help"), std::string::npos) << r.err;
    EXPECT_EQ(Names(work_), std::vector<std::string>{"demo.esd"});
  }
  // The rules of every extension of the table, these first.
  const auto r = Run({"export", demoPath_, "--format", "csv", "-o", "x.xlsx"});
  EXPECT_TRUE(
      r.err.starts_with("korvan-convert: x.xlsx: the name's extension does not go with "
                        "--format csv (.csv names csv or tidy, .xlsx names xlsx"))
      << r.err;
  EXPECT_TRUE(r.err.ends_with(")\nRun with --help for more information.\n")) << r.err;
}

TEST_F(FormatsTest, EveryRecordIntoOneTidyFile) {
  const std::string all = ExpectedTidy(demo_, 0);
  // The header and the demo's 98 values: 29 events of two, 40 of one.
  ASSERT_EQ(std::count(all.begin(), all.end(), '\n'), 1 + 98);

  EXPECT_EQ(Run({"export", demoPath_, "--all", "--format", "tidy", "-o", "all.csv"}).status, 0);
  EXPECT_EQ(Read(work_ / "all.csv"), all);
  // Again: the first becomes its backup, named as the tidy CSV's backups are.
  const auto again = Run({"export", demoPath_, "-a", "-f", "tidy", "-o", "all.csv"});
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.err,
            "korvan-convert: all.csv was replaced; the file there before is kept as all.csv.BAK\n");
  EXPECT_EQ(Read(work_ / "all.csv.BAK"), all);
  // Named after the recording, in the current folder or in a folder.
  EXPECT_EQ(Run({"export", demoPath_, "--all", "--format", "tidy"}).status, 0);
  EXPECT_EQ(Read(work_ / "demo_tidy.csv"), all);
  fs::create_directory(work_ / "out");
  EXPECT_EQ(Run({"export", demoPath_, "--all", "--format", "tidy", "-o", "out"}).status, 0);
  EXPECT_EQ(Names(work_ / "out"), std::vector<std::string>{"demo_tidy.csv"});
  // Standard output.
  const auto piped = Run({"export", demoPath_, "--all", "--format", "tidy", "-o", "-"});
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.err, "");
  EXPECT_EQ(piped.out, all);
  const auto one = Run({"export", demoPath_, "-r", "3", "--format", "tidy", "-o", "-"});
  EXPECT_EQ(one.out, ExpectedTidy(demo_, 3));
}

TEST_F(FormatsTest, EveryRecordIntoOneWorkbook) {
  const auto r = Run({"export", demoPath_, "--all", "--format", "xlsx", "-o", "book.xlsx"});
  if (!FormatOf(SaveFormat::Workbook).available()) {
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, NoWorkbooks());
    GTEST_SKIP() << "a build without workbooks";
  }
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  const auto book = ReadXlsx(work_ / "book.xlsx");
  ASSERT_TRUE(book);
  std::vector<std::string> names;
  for (const auto& sheet : book->sheets) names.push_back(sheet.name);
  EXPECT_EQ(names, (std::vector<std::string>{
                       "Records", "Statistics", "00001 RF", "00002 RF", "00003 RF",
                       "00004 EMI_EIRP", "00005 EMI_PD", "00006 EMI_EF", "00007 EMI_EF",
                       "00008 ESD_20kV_RAW", "00009 ESD_20kV_CDM", "00010 ESD_20kV_CDM",
                       "00011 ESD_RAW", "00012 ESD_HBM", "00013 ESD_MM", "00014 ESD_CDM"}));
  // The -o name alone says the format; without -o the recording names it.
  EXPECT_EQ(Run({"export", demoPath_, "--all", "-o", "again.xlsx"}).status, 0);
  EXPECT_TRUE(IsWorkbook(work_ / "again.xlsx"));
  EXPECT_EQ(Run({"export", demoPath_, "--all", "--format", "xlsx"}).status, 0);
  EXPECT_TRUE(IsWorkbook(work_ / "demo.xlsx"));
  // Standard output takes the workbook's bytes.
  const auto piped = Run({"export", demoPath_, "-r", "1", "-o", "-", "--format", "xlsx"});
  EXPECT_EQ(piped.status, 0);
  EXPECT_TRUE(piped.out.starts_with(kZipMagic));
}

// A workbook is one zip, written once all of it is made: to standard output
// it says so before its first byte, so that the wait is not taken for a hang;
// the formats written as they are made say nothing.
TEST_F(FormatsTest, AWorkbookToStandardOutputSaysFirstThatItIsMadeInFull) {
  if (!FormatOf(SaveFormat::Workbook).available()) GTEST_SKIP() << "a build without workbooks";
  const std::string note =
      "korvan-convert: standard output: the workbook is made in full before it is written\n";
  fs::create_directory(work_ / "plant");
  Write("plant/a.esd", demo_);
  Write("plant/b.esd", demo_);
  const std::vector<std::vector<std::string>> cases{
      {"export", demoPath_, "-r", "1", "-f", "xlsx", "-o", "-"},
      {"export", demoPath_, "--all", "-f", "xlsx", "-o", "-"},
      {"export", "plant", "--all", "-f", "xlsx", "-o", "-"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args[1] + " " + args[2]);
    std::string saidBefore;
    RunOptions options;
    options.whileRunning = [&](int out, pid_t) {
      // The first byte of the workbook, then what standard error holds by then.
      char first = 0;
      if (::read(out, &first, 1) != 1) return std::string();
      saidBefore = Read(scratch_ / "stderr.txt");
      return std::string(1, first);
    };
    const auto r = Run(args, options);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out.starts_with(kZipMagic));
    EXPECT_EQ(saidBefore, note) << "said before the first byte";
    EXPECT_EQ(r.err, note);
  }
  for (const std::string format : {"csv", "tidy"}) {
    const auto r = Run({"export", demoPath_, "-r", "1", "-f", format, "-o", "-"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "") << format;
  }
}

TEST_F(FormatsTest, EachWorkbookIsTheCoresPartForPart) {
  if (!FormatOf(SaveFormat::Workbook).available()) GTEST_SKIP() << "a build without workbooks";
  // Each demo record (every sensor family and mode), and all of them at once.
  const int records = static_cast<int>(ExpectedLines(demo_).size());
  ASSERT_EQ(records, 14);
  for (int n = 0; n <= records; ++n) {
    SCOPED_TRACE(n);
    const std::string name = std::to_string(n) + ".xlsx";
    std::vector<std::string> args{"export", demoPath_, "-o", name, "-q"};
    if (n == 0) {
      args.push_back("--all");
    } else {
      args.insert(args.end(), {"-r", std::to_string(n)});
    }
    const auto r = Run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    WriteExpectedWorkbook(demo_, n, scratch_ / name);
    const auto expected = PartsButTheTime(scratch_ / name);
    ASSERT_FALSE(expected.empty());
    const auto written = PartsButTheTime(work_ / name);
    ASSERT_EQ(written.size(), expected.size());
    for (const auto& [part, text] : expected) {
      ASSERT_TRUE(written.contains(part)) << part;
      EXPECT_TRUE(written.at(part) == text) << part << " differs";
    }
  }
}

// A recording of `count` short records of one to three events each.
std::vector<std::uint8_t> ManyRecords(std::uint32_t count) {
  Recording file;
  for (std::uint32_t i = 0; i < count; ++i) {
    Record r(3);
    r.Levels(5000, 3000).Date(0x14, 0x03, 0x25);
    for (std::uint8_t e = 0; e <= i % 3; ++e) {
      r.AddEntry({static_cast<std::int16_t>(1000 + i), e, 0x10, 0x12, 0, 0});
    }
    file.Add(r);
  }
  return file.bytes();
}

TEST_F(FormatsTest, ManyRecordsGoOnOneLongSheetAsTheCoreMakesIt) {
  if (!FormatOf(SaveFormat::Workbook).available()) GTEST_SKIP() << "a build without workbooks";
  constexpr std::uint32_t kRecords = 300;  // past the 250 that get a sheet each
  const auto bytes = ManyRecords(kRecords);
  const auto r = Run({"export", Write("many.esd", bytes).string(), "--all", "-o", "many.xlsx"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const auto book = ReadXlsx(work_ / "many.xlsx");
  ASSERT_TRUE(book);
  ASSERT_EQ(book->sheets.size(), 3U);
  EXPECT_EQ(book->sheets[0].name, "Records");
  EXPECT_EQ(book->sheets[0].rows.size(), 1U + kRecords);
  EXPECT_EQ(book->sheets[1].name, "Statistics");
  EXPECT_EQ(book->sheets[2].name, "Events");
  WriteExpectedWorkbook(bytes, 0, scratch_ / "many.xlsx");
  const auto expected = PartsButTheTime(scratch_ / "many.xlsx");
  const auto written = PartsButTheTime(work_ / "many.xlsx");
  ASSERT_EQ(written.size(), expected.size());
  for (const auto& [part, text] : expected) {
    ASSERT_TRUE(written.contains(part)) << part;
    EXPECT_TRUE(written.at(part) == text) << part << " differs";
  }
}

// The temporary folder korvan-convert makes its workbook in, for as long as
// this lives: TMPDIR; under Wine, the Windows build's TMP (which Wine sets
// for its programs itself, see run-under-wine.sh.in).
class TemporaryFolderSet {
 public:
  explicit TemporaryFolderSet(const fs::path& folder) {
    const char* kept = std::getenv(kVariable);
    if (kept != nullptr) kept_ = kept;
    ::setenv(kVariable, NameOf(folder).c_str(), 1);
  }
  ~TemporaryFolderSet() {
    if (kept_) {
      ::setenv(kVariable, kept_->c_str(), 1);
    } else {
      ::unsetenv(kVariable);
    }
  }
  TemporaryFolderSet(const TemporaryFolderSet&) = delete;
  TemporaryFolderSet& operator=(const TemporaryFolderSet&) = delete;

  // The folder as the program names it: under Wine by its Windows name, the
  // root being drive Z:.
  static std::string NameOf(const fs::path& folder) {
    if (!kUnderWine) return folder.string();
    std::string name = "Z:" + folder.string();
    std::replace(name.begin(), name.end(), '/', '\\');
    return name;
  }
  // The variable the program names with the folder.
  static std::string Label() { return kUnderWine ? "TMP" : "TMPDIR"; }

 private:
  static constexpr const char* kVariable = kUnderWine ? "KORVAN_WINDOWS_TMP" : "TMPDIR";
  std::optional<std::string> kept_;
};

TEST_F(FormatsTest, TheWorkbookIsMadeInTheTemporaryFolderAndLeavesNothingThere) {
  if (!FormatOf(SaveFormat::Workbook).available()) GTEST_SKIP() << "a build without workbooks";
  // A name beyond ASCII: the Windows build gives libxlsxwriter UTF-8 names.
  const fs::path folder = work_ / "t\u00ebmp";
  fs::create_directory(folder);
  RunResult r;
  {
    const TemporaryFolderSet tmp(folder);
    r = Run({"export", demoPath_, "--all", "-o", "book.xlsx", "-q"});
  }
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(IsWorkbook(work_ / "book.xlsx"));
  EXPECT_EQ(Names(folder), std::vector<std::string>{});
}

TEST_F(FormatsTest, ATemporaryFolderThatCannotBeUsedIsNamedWithTheReason) {
  if (!FormatOf(SaveFormat::Workbook).available()) GTEST_SKIP() << "a build without workbooks";
  const fs::path file = Write("a-file", {'x'});
  struct Case {
    fs::path folder;
    std::string reason;  // the C library's words, on Windows too
  };
  const Case cases[] = {
      {work_ / "missing", "No such file or directory"},
      {file, "Not a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder.string());
    RunResult r;
    {
      const TemporaryFolderSet tmp(c.folder);
      r = Run({"export", demoPath_, "-r", "2", "-o", "x.xlsx"});
    }
    EXPECT_EQ(r.status, 6);
    EXPECT_EQ(r.err, "korvan-convert: x.xlsx: Error File Write (temporary folder (" +
                         TemporaryFolderSet::Label() + ") " + TemporaryFolderSet::NameOf(c.folder) +
                         ": " + c.reason + ")\n");
  }
}

TEST_F(FormatsTest, ARecordWithoutACalendarDateIsReported) {
  Recording file;
  file.Add(Record(3).Levels(5000, 3000).Date(0x31, 0x02, 0x45).AddEntry({1500, 0, 0, 0x23}));
  file.Add(Record(3).Levels(5000, 3000).Date(0x28, 0x02, 0x45).AddEntry({1500, 0, 0, 0x23}));
  const auto path = Write("undated.esd", file.bytes()).string();
  const std::string notice = "korvan-convert: " + path +
                             ": record 2: its date is no calendar date: the times are times of "
                             "day alone\n";
  const auto tidy = Run({"export", path, "-r", "2", "--format", "tidy"});
  EXPECT_EQ(tidy.status, 0);
  EXPECT_EQ(tidy.err, notice);
  EXPECT_NE(Read(work_ / "ESD_RAW_tidy.csv").find(",23:00:00,"), std::string::npos);
  const auto dated = Run({"export", path, "-r", "1", "--format", "tidy", "-o", "-"});
  EXPECT_EQ(dated.err, "");
  EXPECT_NE(dated.out.find(",2025-02-28 23:00:00,"), std::string::npos);
  const auto all = Run({"export", path, "--all", "--format", "tidy", "-o", "-"});
  EXPECT_EQ(all.err, notice);
  // The fixed CSV has no dates to tell about.
  EXPECT_EQ(Run({"export", path, "-r", "2", "-o", "-"}).err, "");
  if (FormatOf(SaveFormat::Workbook).available()) {
    EXPECT_EQ(Run({"export", path, "-r", "2", "-o", "undated.xlsx"}).err, notice);
  }
}

TEST_F(FormatsTest, AFileThatCannotBeWrittenIsNamedWithTheReason) {
  const auto r = Run({"export", demoPath_, "--all", "--format", "tidy", "-o", "no/such/all.csv"});
  EXPECT_EQ(r.status, 6);
  EXPECT_EQ(r.err,
            "korvan-convert: no/such/all.csv: Error File Write (" + Words(kNoSuchFolder) + ")\n");
  RunOptions full;
  full.stdoutTarget = "/dev/full";
  const auto s = Run({"export", demoPath_, "--all", "--format", "tidy", "-o", "-"}, full);
  EXPECT_EQ(s.status, 6);
  EXPECT_EQ(s.err, "korvan-convert: standard output: Error File Write (" + Words(kNoSpace) + ")\n");
  if (FormatOf(SaveFormat::Workbook).available()) {
    const auto w = Run({"export", demoPath_, "-r", "2", "-o", "no/such/x.xlsx"});
    EXPECT_EQ(w.status, 6);
    EXPECT_EQ(w.err,
              "korvan-convert: no/such/x.xlsx: Error File Write (" + Words(kNoSuchFolder) + ")\n");
  }
}

std::vector<std::uint8_t> LongRecord(std::uint32_t events) {
  Recording file;
  file.Add(Record(3).Levels(5000, 3000).Date(0x14, 0x03, 0x45).EventCount(events));
  file.Resize(512 + 96 + 8 * std::size_t{events});
  return file.bytes();
}

TEST_F(FormatsTest, AnInterruptKeepsTheWholeRows) {
  constexpr std::uint32_t kEvents = 2'000'000;
  const auto bytes = LongRecord(kEvents);
  const auto path = Write("long.esd", bytes).string();
  RunOptions options;
  options.whileRunning = [](int out, pid_t child) { return InterruptAfter(out, child); };
  const auto r = Run({"export", path, "--format", "tidy", "-o", "-"}, options);
  EXPECT_EQ(r.status, 8);
  const std::string full = ExpectedTidy(bytes, 1);
  ASSERT_LT(r.out.size(), full.size());
  EXPECT_TRUE(r.out == full.substr(0, r.out.size())) << "a prefix of the whole file";
  EXPECT_TRUE(r.out.ends_with("\r\n")) << "whole rows only";
  const auto rows = std::count(r.out.begin(), r.out.end(), '\n') - 1;
  EXPECT_EQ(r.err, "korvan-convert: standard output: stopped after " + std::to_string(rows) +
                       " of 2000000 events; the output is partial: their rows are kept\n");
}

TEST_F(FormatsTest, AnInterruptedWorkbookIsMadeOfItsRows) {
  if (!FormatOf(SaveFormat::Workbook).available()) GTEST_SKIP() << "a build without workbooks";
  // The export is held by a library preloaded into it, which a Windows program does not load.
  if (kUnderWine) GTEST_SKIP() << "no hold under Wine";
  constexpr std::uint32_t kEvents = 2'000'000;
  const auto path = Write("long.esd", LongRecord(kEvents)).string();
  const fs::path book = work_ / "long.xlsx";
  // Held where its one walk reads entry 98,304 (it reads 8,192 at a time),
  // long before the last of its rows.
  constexpr std::uint32_t kHeldEntry = 12 * 8192;
  HeldRun held("read:long.esd:" + std::to_string(512 + 96 + 8 * kHeldEntry));
  RunOptions options;
  held.Arm(options);
  options.whileRunning = [&](int, pid_t child) {
    EXPECT_TRUE(held.WaitUntilHeld()) << "never held";
    held.Signal(child, SIGINT);
    held.Release();
    return std::string();
  };
  const auto r = Run({"export", path, "-o", "long.xlsx", "-q"}, options);
  EXPECT_EQ(r.status, 8) << r.err;
  const auto read = ReadXlsx(book);
  ASSERT_TRUE(read);
  ASSERT_EQ(read->sheets.size(), 1U);
  const auto& rows = read->sheets[0].rows;
  ASSERT_GT(rows.size(), 2U);
  const std::size_t events = rows.size() - 2;
  // Every row taken before the stop, and at most a block (32,768 entries) more.
  EXPECT_GE(events, kHeldEntry);
  EXPECT_LE(events, kHeldEntry + 32768);
  EXPECT_EQ(rows.back().At("A")->value, std::to_string(events)) << "every row up to the stop";
  EXPECT_EQ(Names(work_), (std::vector<std::string>{"demo.esd", "long.esd", "long.xlsx"}))
      << "no scratch file";
  EXPECT_EQ(r.err,
            "korvan-convert: long.xlsx: stopped after " + std::to_string(events) +
                " of 2000000 events; the output is partial: the workbook holds their rows\n");
}

}  // namespace
}  // namespace korvan::testing
