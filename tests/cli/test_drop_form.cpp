// korvan-convert given recordings and no subcommand, as a drop on the program
// gives them: every record of each into one workbook beside it (the tidy CSV
// in a build without workbooks), said where; a folder for its recordings, each
// saved beside itself; any other command line without a subcommand is still a
// usage error. Under Wine, whose console started from a
// terminal is the program's own, the run then waits for Enter.
#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "cli_fixture.hpp"
#include "export/formats/output_format.hpp"
#include "tests/support/workbook_xml.hpp"
#include "tools/recording_builder.hpp"

namespace korvan::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPressEnter = "Press Enter to close this window.";

class DropTest : public CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    demo_ = build::DemoRecording();
  }

  static const OutputFormat& Format() {
    return FormatOf(FormatOf(SaveFormat::Workbook).available() ? SaveFormat::Workbook
                                                               : SaveFormat::Tidy);
  }

  // The one file of every record the drop writes beside a recording.
  static fs::path Beside(const fs::path& recording) {
    return recording.parent_path() / AllRecordsOutputName(recording, Format());
  }

  // Every file below the folder, by its path in it with '/', sorted.
  static std::vector<std::string> Tree(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      if (!entry.is_directory()) names.push_back(entry.path().lexically_relative(folder).string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // Whether `file` holds every record of the demo as export --all makes it.
  void ExpectEveryRecord(const fs::path& file) {
    ASSERT_TRUE(fs::exists(file)) << file;
    if (!FormatOf(SaveFormat::Workbook).available()) {
      EXPECT_EQ(Read(file), ExpectedTidy(demo_, 0));
      return;
    }
    WriteExpectedWorkbook(demo_, 0, scratch_ / "expected.xlsx");
    EXPECT_EQ(PartsButTheTime(file), PartsButTheTime(scratch_ / "expected.xlsx"));
  }

  // A path as the program names it: under Wine a Windows path on drive Z:.
  static std::string Named(const fs::path& path) {
    if (!kUnderWine) return path.string();
    std::string text = "Z:" + path.string();
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
  }

  std::vector<std::uint8_t> demo_;
};

TEST_F(DropTest, EachRecordingIntoOneFileBesideIt) {
  Write("demo.esd", demo_);
  fs::create_directory(work_ / "Messung ü");
  const fs::path other = Write("Messung ü/Lauf 2.esd", demo_);

  const auto r = Run({"demo.esd", other.string()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "korvan-convert: demo.esd: every record saved in " +
                       Named(work_ / Beside("demo.esd")) + "\nkorvan-convert: " + other.string() +
                       ": every record saved in " + Named(Beside(other)) + "\n");
  ExpectEveryRecord(work_ / Beside("demo.esd"));
  ExpectEveryRecord(Beside(other));
  // Again: the first files become their backups.
  EXPECT_EQ(Run({"demo.esd"}).status, 0);
  const fs::path first = work_ / Beside("demo.esd");
  EXPECT_TRUE(fs::exists(first.parent_path() / (first.filename().string() + ".BAK")));
}

// Folders stand for their recordings (not their subfolders', as for export
// without -R), each saved beside itself and named after it; the messages name
// the files written. Recordings of one name keep a file each: in folders of
// their own, or beside each other where only their extensions differ, and a
// recording met twice is saved once.
TEST_F(DropTest, FoldersStandForTheirRecordingsEachSavedBesideItself) {
  const std::string ending(Format().ending);
  const struct {
    std::string_view what;
    std::vector<std::string> recordings;  // made in the case's folder
    std::vector<std::string> dropped;
    // Each recording as the messages name it and the file saved for it, in order.
    std::vector<std::pair<std::string, std::string>> saved;
  } cases[] = {
      {"three folders of one name each",
       {"X/a.esd", "Y/a.esd", "Z/a.esd"},
       {"X", "Y", "Z"},
       {{Found("X/a.esd"), "X/a"}, {Found("Y/a.esd"), "Y/a"}, {Found("Z/a.esd"), "Z/a"}}},
      {"one folder", {"X/a.esd"}, {"X"}, {{Found("X/a.esd"), "X/a"}}},
      {"a folder of several, its subfolder left",
       {"P/a.esd", "P/b.ESD", "P/sub/c.esd"},
       {"P"},
       {{Found("P/a.esd"), "P/a"}, {Found("P/b.ESD"), "P/b"}}},
      {"files and folders",
       {"demo.esd", "X/a.esd", "Y/a.esd"},
       {"X", "demo.esd", "Y/a.esd"},
       {{Found("X/a.esd"), "X/a"}, {"demo.esd", "demo"}, {"Y/a.esd", "Y/a"}}},
      {"names that differ in their extension alone, and a recording met twice",
       {"a", "a.esd", "X/a.esd"},
       {"a", "a.esd", "X", "X/a.esd"},
       {{"a", "a"}, {"a.esd", "a (2)"}, {Found("X/a.esd"), "X/a"}}},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path folder = work_ / ("case" + std::to_string(++n));
    std::vector<std::string> expected;
    for (const std::string& recording : c.recordings) {
      fs::create_directories((folder / recording).parent_path());
      Write(fs::path(folder.filename() / recording).string(), demo_);
      expected.push_back(fs::path(recording).string());
    }

    RunOptions in;
    in.cwd = folder;
    const auto r = Run(c.dropped, in);
    EXPECT_EQ(r.status, 0) << r.err;
    std::string says;
    for (const auto& [recording, file] : c.saved) {
      says += "korvan-convert: " + recording + ": every record saved in " +
              Named(folder / (file + ending)) + "\n";
      expected.push_back(fs::path(file + ending).string());
      ExpectEveryRecord(folder / (file + ending));
    }
    EXPECT_EQ(r.err, says);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Tree(folder), expected) << "nothing else written";
  }
}

TEST_F(DropTest, AFailureIsReportedAndTheNextRecordingFollows) {
  Write("empty.esd", {});
  fs::create_directory(work_ / "none");
  Write("demo.esd", demo_);
  const auto r = Run({"empty.esd", "none", "demo.esd"});
  EXPECT_EQ(r.status, 3) << "the first failure's status";
  EXPECT_EQ(r.err,
            "korvan-convert: empty.esd: Disk read error!\n"
            "korvan-convert: none: no recording (*.esd) in it (-R looks into its subfolders)\n"
            "korvan-convert: demo.esd: every record saved in " +
                Named(work_ / Beside("demo.esd")) + "\n");
  EXPECT_FALSE(fs::exists(work_ / Beside("empty.esd")));
  ExpectEveryRecord(work_ / Beside("demo.esd"));
}

TEST_F(DropTest, OtherCommandLinesWithoutASubcommandAreUsageErrors) {
  Write("demo.esd", demo_);
  const std::vector<std::vector<std::string>> cases{
      {"demo.esd", "-q"},
      {"--all", "demo.esd"},
      {"missing.esd"},
      {"demo.esd", "missing.esd"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args.front() + " " + args.back());
    const auto r = Run(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.starts_with("korvan-convert: ")) << r.err;
    EXPECT_NE(r.err.find("Run with --help"), std::string::npos) << r.err;
    EXPECT_EQ(Names(work_), std::vector<std::string>{"demo.esd"});
  }
}

TEST_F(DropTest, AConsoleOfItsOwnWaitsForEnter) {
  Write("demo.esd", demo_);
  RunOptions terminal;
  terminal.stderrTerminal = true;
  const auto dropped = Run({"demo.esd"}, terminal);
  EXPECT_EQ(dropped.status, 0);
  const std::string letters = VisibleLetters(dropped.err);
  EXPECT_NE(letters.find("everyrecordsavedin"), std::string::npos) << letters;
  // Standard input at its end stands for the Enter.
  EXPECT_EQ(letters.find(VisibleLetters(kPressEnter)) != std::string::npos, kUnderWine) << letters;

  // Started with nothing: the help there, a usage error elsewhere.
  const auto bare = Run({}, terminal);
  if (kUnderWine) {
    EXPECT_EQ(bare.status, 0);
    EXPECT_NE(bare.out.find("Exit status:"), std::string::npos) << bare.out;
    EXPECT_NE(VisibleLetters(bare.err).find(VisibleLetters(kPressEnter)), std::string::npos);
  } else {
    EXPECT_EQ(bare.status, 1);
    EXPECT_EQ(bare.out, "");
  }
}

}  // namespace
}  // namespace korvan::testing
