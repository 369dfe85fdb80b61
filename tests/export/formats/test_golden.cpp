// The demo recording against checked-in reference output: its record list, the
// CSV of every record, and the one file of every record in each format that
// writes one (in all/, named as --all names it: demo.xlsx, demo_tidy.csv). To
// regenerate on purpose after a deliberate change:
//   KORVAN_UPDATE_GOLDEN=1 build/tests/korvan_tests --gtest_filter='Golden.*'
// and review the diff of tests/golden/ before committing it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "export/formats/fixed_csv/fixed_csv.hpp"
#include "export/formats/output_format.hpp"
#include "export/save/save_all.hpp"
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

TEST(Golden, DemoRecordingListAndEveryRecordsCsv) {
  MemoryInput file(build::DemoRecording());
  NoProgress quiet;
  const RecordList list = ScanRecording(file, quiet);
  ASSERT_EQ(list.outcome, ScanOutcome::Listed);
  std::string listed;
  for (const auto& line : list.lines) listed += line + "\n";
  CheckGolden("demo-list.txt", listed);

  const auto count = static_cast<std::int32_t>(list.lines.size());
  for (std::int32_t i = 0; i < count; ++i) {
    const auto offset = list.RecordOffsets[static_cast<std::size_t>(i)];
    MemoryOutput out;
    const auto result = WriteFixedCsv(file, {offset, i + 1, count}, out, quiet);
    EXPECT_EQ(result.status, ExportStatus::Complete);
    CheckGolden(AllRecordsFileName(i + 1, list.facts[static_cast<std::size_t>(i)].modeName(),
                                   FormatOf(SaveFormat::Csv)),
                out.text());
  }
}

// A workbook is compared part by part: its zip stamps the time it was made.
bool IsZip(const std::string& bytes) {
  return bytes.starts_with("PK\x03\x04");
}

TEST(Golden, DemoRecordingInEveryFormatOfOneFile) {
  MemoryInput file(build::DemoRecording());
  NoProgress quiet;
  const RecordList list = ScanRecording(file, quiet);
  const auto folder = testing::FreshTestFolder("korvan-golden");
  for (const OutputFormat& format : OutputFormats()) {
    if (!format.allInOneFile || !format.available()) continue;
    const std::string name = "all/" + AllRecordsOutputName("demo.esd", format);
    SCOPED_TRACE(name);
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
    if (!IsZip(out.text()) || Updating()) {
      CheckGolden(name, out.text());
      continue;
    }
    const auto path = folder / AllRecordsOutputName("demo.esd", format);
    std::ofstream(path, std::ios::binary) << out.text();
    const auto made = testing::PartsButTheTime(path);
    const auto golden = testing::PartsButTheTime(kGolden / name);
    ASSERT_FALSE(golden.empty()) << kGolden / name << " is missing";
    EXPECT_EQ(made, golden) << "differs from " << kGolden / name;
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace korvan
