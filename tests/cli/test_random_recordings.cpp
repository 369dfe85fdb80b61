// Random recordings of every mode, listed and exported by korvan-convert, against
// what the core in this test makes of the same bytes. Run against the Windows
// build under Wine, this compares it with the Linux build byte for byte.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli_fixture.hpp"
#include "export/formats/fixed_csv/fixed_csv.hpp"
#include "export/save/save_all.hpp"
#include "files/file_io.hpp"
#include "recording/record_scanner.hpp"
#include "tests/support/random_records.hpp"

namespace korvan::testing {
namespace {

constexpr int kRecordings = 3;
constexpr int kRecordsEach = 400;
constexpr std::uint32_t kMostEntries = 600;

// The first line where two texts part, to keep a failure readable.
std::string FirstDifference(std::string_view got, std::string_view want) {
  std::size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  const std::size_t start =
      want.rfind('\n', at) == std::string_view::npos ? 0 : want.rfind('\n', at) + 1;
  const auto line = [start](std::string_view s) {
    return std::string(s.substr(start, s.find('\n', start) - start));
  };
  return "at byte " + std::to_string(at) + ": got \"" + line(got) + "\", want \"" + line(want) +
         "\"";
}

struct CoreOutput {
  std::string list;                // list --raw
  std::vector<std::string> names;  // export --all, in list order
  std::vector<std::string> csvs;
  int status = 0;
};

// recording: the stem the files are named after.
CoreOutput Core(const std::vector<std::uint8_t>& bytes, const std::string& recording) {
  MemoryInput file(bytes);
  NoProgress quiet;
  const RecordList list = ScanRecording(file, quiet);
  CoreOutput core;
  for (const auto& line : list.lines) core.list += line + "\n";
  for (std::size_t i = 0; i < list.lines.size(); ++i) {
    const ListedRecord record = ListedAt(list, i);
    MemoryOutput out;
    const ExportResult result = WriteFixedCsv(file, record, out, quiet);
    // The status of the first record that did not come out whole.
    if (core.status == 0 && result.status == ExportStatus::CutShort) core.status = 7;
    if (core.status == 0 && result.status == ExportStatus::UnknownMode) core.status = 9;
    core.names.push_back(AllRecordsFileName(record.listNumber, record.facts.modeName(),
                                            FormatOf(SaveFormat::Csv), recording));
    core.csvs.push_back(out.text());
  }
  return core;
}

TEST_F(CliTest, RandomRecordingsListAndExportAsTheCoreDoes) {
  RandomRecords random(20261224);
  for (int round = 0; round < kRecordings; ++round) {
    SCOPED_TRACE("recording " + std::to_string(round));
    build::Recording recording;
    for (int i = 0; i < kRecordsEach; ++i) {
      build::Record r = random.Header();
      const auto entries = static_cast<std::uint32_t>(random.rng() % kMostEntries);
      for (std::uint32_t e = 0; e < entries; ++e) r.AddEntry(random.Entry());
      recording.Add(r);
    }
    const std::string name = "random" + std::to_string(round);
    const std::string path = Write(name + ".esd", recording.bytes()).string();
    const CoreOutput core = Core(recording.bytes(), name);
    ASSERT_GE(core.names.size(), std::size_t{kRecordsEach});

    const auto listed = Run({"list", "--raw", path});
    EXPECT_EQ(listed.status, 0);
    EXPECT_TRUE(listed.out == core.list) << FirstDifference(listed.out, core.list);

    const auto all = Run({"export", "--all", "-q", "-o", name, path});
    EXPECT_EQ(all.status, core.status) << all.err;
    std::vector<std::string> sorted = core.names;
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(Names(work_ / name), sorted);
    for (std::size_t i = 0; i < core.names.size(); ++i) {
      const std::string csv = Read(work_ / name / core.names[i]);
      ASSERT_TRUE(csv == core.csvs[i])
          << core.names[i] << " " << FirstDifference(csv, core.csvs[i]);
    }
  }
}

}  // namespace
}  // namespace korvan::testing
