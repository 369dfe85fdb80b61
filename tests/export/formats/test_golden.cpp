// The demo recording against checked-in reference output: its record list and
// its records in every format of the table, named as --all names them. To
// regenerate on purpose after a deliberate change:
//   KORVAN_UPDATE_GOLDEN=1 build/tests/korvan_tests --gtest_filter='Golden.*'
// and review the diff of tests/golden/ before committing it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "export/formats/output_format.hpp"
#include "export/save/save_all.hpp"
#include "export/save/save_record.hpp"
#include "recording/record_scanner.hpp"
#include "tests/support/test_folder.hpp"
#include "tests/support/workbook_xml.hpp"
#include "tools/recording_builder.hpp"

namespace korvan {
namespace {

const std::filesystem::path kGolden = std::filesystem::path(KORVAN_SOURCE_DIR) / "tests" / "golden";

bool Updating() {
  return std::getenv("KORVAN_UPDATE_GOLDEN") != nullptr;
}

std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void CheckGolden(const std::string& name, const std::string& actual) {
  const auto path = kGolden / name;
  if (Updating()) {
    std::filesystem::create_directories(kGolden);
    std::ofstream(path, std::ios::binary) << actual;
    return;
  }
  ASSERT_TRUE(std::filesystem::exists(path)) << path << " is missing";
  EXPECT_EQ(actual, Slurp(path)) << "differs from " << path;
}

TEST(Golden, DemoRecordingInExamplesIsTheGeneratorsOutput) {
  const auto bytes = build::DemoRecording();
  const auto path = std::filesystem::path(KORVAN_SOURCE_DIR) / "examples" / "demo.esd";
  if (Updating()) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  EXPECT_EQ(Slurp(path), std::string(bytes.begin(), bytes.end()));
}

TEST(Golden, DemoRecordingList) {
  MemoryInput file(build::DemoRecording());
  NoProgress quiet;
  const RecordList list = ScanRecording(file, quiet);
  ASSERT_EQ(list.outcome, ScanOutcome::Listed);
  std::string listed;
  for (const auto& line : list.lines) listed += line + "\n";
  CheckGolden("demo-list.txt", listed);
}

// A workbook is compared part by part: its zip stamps the time it was made.
bool IsZip(const std::string& bytes) {
  return bytes.starts_with("PK\x03\x04");
}

// The file (or a part of its zip) against its golden file.
void CheckMade(const std::string& name, const std::string& made,
               const std::filesystem::path& folder) {
  SCOPED_TRACE(name);
  if (!IsZip(made) || Updating()) {
    CheckGolden(name, made);
    return;
  }
  const auto path = folder / std::filesystem::path(name).filename();
  std::ofstream(path, std::ios::binary) << made;
  const auto golden = testing::PartsButTheTime(kGolden / name);
  ASSERT_FALSE(golden.empty()) << kGolden / name << " is missing";
  EXPECT_EQ(testing::PartsButTheTime(path), golden) << "differs from " << kGolden / name;
}

// Every format of the table: one of a file per record, each record's as
// --all names it (00001_RF.csv); one of every record in one file, that file
// in all/ (all/demo.xlsx, all/demo_tidy.csv). A format without its golden
// files fails here.
TEST(Golden, DemoRecordingInEveryFormat) {
  MemoryInput file(build::DemoRecording());
  NoProgress quiet;
  const RecordList list = ScanRecording(file, quiet);
  const auto folder = testing::FreshTestFolder("korvan-golden");
  for (const OutputFormat& format : OutputFormats()) {
    if (!format.available()) continue;
    SCOPED_TRACE(std::string(format.name));
    if (!format.allInOneFile) {
      const auto count = static_cast<std::int32_t>(list.lines.size());
      for (std::int32_t i = 0; i < count; ++i) {
        MemoryOutput out;
        const auto result =
            WriteRecord(file, ListedAt(list, static_cast<std::size_t>(i)), out, format, quiet);
        EXPECT_EQ(result.status, ExportStatus::Complete);
        CheckMade(
            AllRecordsFileName(i + 1, list.facts[static_cast<std::size_t>(i)].modeName(), format),
            out.text(), folder);
      }
      continue;
    }
    class Quiet final : public SaveAllObserver {
     public:
      Progress& RecordProgress(const ListedRecord&, std::size_t,
                               const std::filesystem::path&) override {
        return none_;
      }
      bool RecordSaved(const SavedRecord&) override { return true; }

     private:
      NoProgress none_;
    } observer;
    MemoryOutput out;
    const SaveAllResult run = WriteAllRecords(file, list, out, format, observer);
    EXPECT_EQ(run.status, ExportStatus::Complete);
    CheckMade("all/" + AllRecordsOutputName("demo.esd", format), out.text(), folder);
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace korvan
