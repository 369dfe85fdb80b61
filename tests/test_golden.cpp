// The demo recording against checked-in reference output: its record list and
// the CSV of every record. To regenerate on purpose after a deliberate change:
//   KORVAN_UPDATE_GOLDEN=1 build/tests/korvan_tests --gtest_filter='Golden.*'
// and review the diff of tests/golden/ before committing it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "export/fixed_csv.hpp"
#include "export/save_all.hpp"
#include "recording/record_scanner.hpp"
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

}  // namespace
}  // namespace korvan
