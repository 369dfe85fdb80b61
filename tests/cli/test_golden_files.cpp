// The demo recording as it is checked in, listed and exported by korvan-convert,
// against the checked-in reference output (the same files the core's golden
// test compares with).
#include <filesystem>
#include <string>
#include <vector>

#include "cli_fixture.hpp"
#include "export/formats/output_format.hpp"
#include "tests/support/workbook_xml.hpp"

namespace korvan::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = KORVAN_SOURCE_DIR;

TEST_F(CliTest, TheDemoListsAndExportsAsTheGoldenFiles) {
  const std::string demo = (kSource / "examples" / "demo.esd").string();
  const fs::path golden = kSource / "tests" / "golden";

  const auto raw = Run({"list", "--raw", demo});
  EXPECT_EQ(raw.status, 0);
  EXPECT_EQ(raw.err, "");
  EXPECT_TRUE(raw.out == Read(golden / "demo-list.txt")) << "list --raw differs from demo-list.txt";

  const auto all = Run({"export", "--all", "-o", "csv", demo});
  EXPECT_EQ(all.status, 0);
  EXPECT_EQ(all.err, "");
  std::vector<std::string> expected;
  for (const auto& name : Names(golden)) {
    if (name.ends_with(".csv")) expected.push_back(name);
  }
  ASSERT_EQ(expected.size(), 14U);
  // Each named after the recording too.
  std::vector<std::string> written;
  for (const auto& name : expected) written.push_back("demo_" + name);
  ASSERT_EQ(Names(work_ / "csv"), written);
  for (const auto& name : expected) {
    EXPECT_TRUE(Read(work_ / "csv" / ("demo_" + name)) == Read(golden / name))
        << name << " differs";
  }

  // The one file of every record in each format that writes one, as a user
  // asks for it by the format's name.
  for (const OutputFormat& format : OutputFormats()) {
    if (!format.allInOneFile || !format.available()) continue;
    const std::string name = AllRecordsOutputName("demo.esd", format);
    SCOPED_TRACE(name);
    const auto r = Run({"export", "--all", "--format", std::string(format.name), "-o",
                        (work_ / name).string(), demo});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    const std::string made = Read(work_ / name);
    if (made.starts_with("PK")) {
      // A workbook's zip stamps the time it was made.
      EXPECT_EQ(testing::PartsButTheTime(work_ / name),
                testing::PartsButTheTime(golden / "all" / name));
    } else {
      EXPECT_TRUE(made == Read(golden / "all" / name)) << name << " differs";
    }
  }

  // Standard output carries the same bytes: no CR is added before an LF.
  const auto one = Run({"export", "-r", "14", "-o", "-", demo});
  EXPECT_EQ(one.status, 0);
  EXPECT_TRUE(one.out == Read(golden / "00014_ESD_CDM.csv")) << "-o - differs";
}

}  // namespace
}  // namespace korvan::testing
