// A recording's records read for their statistics: which of the front end's
// steps are asked, in what order, and how each way of ending leaves the
// records read.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "export/statistics/recording_reading.hpp"
#include "recording/record_scanner.hpp"
#include "tests/support/fakes.hpp"
#include "tests/support/test_folder.hpp"
#include "tools/recording_builder.hpp"

namespace korvan {
namespace {

// Writes down every step asked; refuses, stops or gives up where told.
class LoggedSteps final : public ReadingSteps {
 public:
  bool stopInScan = false;
  bool refuse = false;
  std::optional<std::size_t> stopBefore;  // index of the record a stop comes before
  std::optional<std::size_t> giveUpAt;    // index of the record Done ends the reading at
  std::vector<std::string> log;

  Progress& Scanning() override {
    log.push_back("scan");
    return progress_;
  }
  bool ScanStopped(OpenOutcome) override { return stopInScan; }
  std::optional<std::vector<ListedRecord>> Chosen(InputFile&, const RecordList& list) override {
    log.push_back("chosen");
    if (refuse) return std::nullopt;
    std::vector<ListedRecord> first;
    for (std::size_t i = 0; i < 3 && i < list.lines.size(); ++i) first.push_back(ListedAt(list, i));
    return first;
  }
  bool StopBefore(std::size_t index, std::size_t) override { return stopBefore == index; }
  Progress& Reading(std::size_t index, std::size_t count, const ListedRecord&) override {
    log.push_back("read " + std::to_string(index) + " of " + std::to_string(count));
    return progress_;
  }
  bool Done(InputFile&, const ListedRecord& record, RecordStatistics& stats, Progress&) override {
    EXPECT_EQ(stats.listed.listNumber, record.listNumber);
    log.push_back("done " + std::to_string(record.listNumber));
    return giveUpAt != static_cast<std::size_t>(record.listNumber - 1);
  }

 private:
  testing::StepProgress progress_;
};

struct Case {
  const char* name;
  bool refuse;
  std::optional<std::size_t> stopBefore;
  std::optional<std::size_t> giveUpAt;
  ReadingEnd end;
  std::size_t records;
  std::vector<std::string> log;
};

TEST(RecordingReading, AsksTheStepsInOrderAndKeepsTheRecordsFinished) {
  const std::vector<Case> cases = {
      {"every record chosen",
       false,
       {},
       {},
       ReadingEnd::Read,
       3,
       {"chosen", "read 0 of 3", "done 1", "read 1 of 3", "done 2", "read 2 of 3", "done 3"}},
      {"none chosen", true, {}, {}, ReadingEnd::Refused, 0, {"chosen"}},
      {"stopped between two records",
       false,
       1,
       {},
       ReadingEnd::Stopped,
       1,
       {"chosen", "read 0 of 3", "done 1"}},
      {"given up after a record's walk: it is not kept",
       false,
       {},
       1,
       ReadingEnd::Stopped,
       1,
       {"chosen", "read 0 of 3", "done 1", "read 1 of 3", "done 2"}},
  };
  MemoryInput recording(build::DemoRecording());
  testing::StepProgress scan;
  const RecordList list = ScanRecording(recording, scan);
  ASSERT_GE(list.lines.size(), 3u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoggedSteps steps;
    steps.refuse = c.refuse;
    steps.stopBefore = c.stopBefore;
    steps.giveUpAt = c.giveUpAt;
    const RecordingReading read = ReadRecording(recording, list, {}, steps);
    EXPECT_EQ(read.end, c.end);
    EXPECT_EQ(read.records.size(), c.records);
    EXPECT_EQ(steps.log, c.log);
    for (std::size_t i = 0; i < read.records.size(); ++i) {
      EXPECT_EQ(read.records[i].listed.listNumber, static_cast<std::int32_t>(i + 1));
    }
  }
}

TEST(RecordingReading, AFileScannedFirstEndsWithTheScanWhereItListsNothingOrIsStopped) {
  const std::filesystem::path folder = testing::FreshTestFolder("recording_reading");
  LoggedSteps missing;
  const RecordingReading none =
      ReadRecording(LocalFileSystem(), folder / "missing.esd", {}, missing);
  EXPECT_EQ(none.end, ReadingEnd::Unreadable);
  EXPECT_EQ(none.outcome, OpenOutcome::CannotOpen);
  EXPECT_TRUE(none.error);

  const std::filesystem::path demo = folder / "demo.esd";
  {
    const std::vector<std::uint8_t> bytes = build::DemoRecording();
    std::error_code error;
    auto out = LocalFileSystem().Create(demo, error);
    ASSERT_NE(out, nullptr);
    ASSERT_TRUE(out->Write({reinterpret_cast<const char*>(bytes.data()), bytes.size()}));
    ASSERT_TRUE(out->Close());
  }
  LoggedSteps stopped;
  stopped.stopInScan = true;
  const RecordingReading cut = ReadRecording(LocalFileSystem(), demo, {}, stopped);
  EXPECT_EQ(cut.end, ReadingEnd::Stopped);
  EXPECT_EQ(stopped.log, std::vector<std::string>{"scan"});

  LoggedSteps whole;
  const RecordingReading read = ReadRecording(LocalFileSystem(), demo, {}, whole);
  EXPECT_EQ(read.end, ReadingEnd::Read);
  EXPECT_EQ(read.records.size(), 3u);
  EXPECT_EQ(whole.log.front(), "scan");
}

}  // namespace
}  // namespace korvan
