#include <gtest/gtest.h>

#include <vector>

#include "recording/header_decoder.hpp"
#include "recording/record_scanner.hpp"
#include "tests/support/fakes.hpp"
#include "tools/recording_builder.hpp"

namespace korvan {
namespace {

using build::Record;
using build::Recording;

using testing::StepProgress;

RecordList Scan(std::vector<std::uint8_t> bytes, Progress* progress = nullptr) {
  MemoryInput file(std::move(bytes));
  StepProgress steps;
  return ScanRecording(file, progress != nullptr ? *progress : steps);
}

std::vector<std::uint8_t> Blocks(std::size_t size, std::vector<std::size_t> markers) {
  std::vector<std::uint8_t> bytes(size, 0);
  for (auto at : markers) {
    bytes[at] = 0x55;
    bytes[at + 1] = 0xAA;
  }
  return bytes;
}

TEST(RecordScanner, ListsNearestTheEndFirst) {
  const auto list = Scan(Blocks(2048, {512, 1536}));
  EXPECT_EQ(list.outcome, ScanOutcome::Listed);
  EXPECT_EQ(list.RecordOffsets, (std::vector<std::int32_t>{1536, 512}));
  ASSERT_EQ(list.lines.size(), 2U);
  EXPECT_EQ(list.lines[0].substr(0, 6), "00001.");
  EXPECT_EQ(list.lines[1].substr(0, 6), "00002.");
}

TEST(RecordScanner, FileSizesAndMarkerPlaces) {
  struct Case {
    const char* what;
    std::size_t size;
    std::vector<std::size_t> markers;
    ScanOutcome outcome;
    std::vector<std::int32_t> offsets;
  } cases[] = {
      {"1000 bytes, marker at 512", 1000, {512}, ScanOutcome::Listed, {512}},
      {"1024 bytes: the first search starts at 512", 1024, {512}, ScanOutcome::Listed, {512}},
      {"marker only at 0", 2048, {0}, ScanOutcome::NoRecord, {}},
      {"marker off the boundary", 2048, {514, 1000}, ScanOutcome::NoRecord, {}},
      {"2 bytes", 2, {0}, ScanOutcome::NoRecord, {}},
      {"512 bytes", 512, {}, ScanOutcome::NoRecord, {}},
      {"empty", 0, {}, ScanOutcome::ReadError, {}},
      {"1 byte", 1, {}, ScanOutcome::ReadError, {}},
      {"513 bytes", 513, {}, ScanOutcome::ReadError, {}},
      {"2049 bytes with records", 2049, {512, 1024}, ScanOutcome::ReadError, {}},
      {"marker in the last, partial block", 1538, {1536}, ScanOutcome::Listed, {1536}},
  };
  for (const auto& c : cases) {
    const auto list = Scan(Blocks(c.size, c.markers));
    EXPECT_EQ(list.outcome, c.outcome) << c.what;
    EXPECT_EQ(list.RecordOffsets, c.offsets) << c.what;
    EXPECT_EQ(list.lines.size(), c.offsets.size()) << c.what;
  }
}

TEST(RecordScanner, ReversedMarkerBytesAreNoMarker) {
  auto bytes = Blocks(1536, {});
  bytes[512] = 0xAA;
  bytes[513] = 0x55;
  EXPECT_EQ(Scan(bytes).outcome, ScanOutcome::NoRecord);
}

TEST(RecordScanner, BlockZeroCountsTowardsTheLongestLine) {
  Recording file;
  file.Add(Record(0), 0);    // long line, never listed
  file.Add(Record(5), 512);  // short line: the frame alone
  const auto list = Scan(file.bytes());
  ASSERT_EQ(list.lines.size(), 1U);
  EXPECT_EQ(list.lines[0].size(), 89U);
  EXPECT_GT(list.MaxLineLength, 89);
  EXPECT_EQ(list.MaxLineLength,
            static_cast<std::int16_t>(
                DecodeHeader(
                    std::span<const std::uint8_t, kHeaderSize>(file.bytes().data(), kHeaderSize), 1)
                    .line.size()));
}

TEST(RecordScanner, HeaderCutShortReadsAsZero) {
  // Block 0 carries a long header; the record at 1024 is cut after its marker
  // and mode byte, so its other fields must read as zero, not as block 0's.
  Recording file;
  file.Add(Record(10).Options(1).Levels(2000, 1900).EventCount(77), 0);
  file.Put(1024, std::vector<std::uint8_t>{0x55, 0xAA, 0, 0, 0, 0, 10});
  const auto list = Scan(file.bytes());
  ASSERT_EQ(list.lines.size(), 1U);
  EXPECT_EQ(list.lines[0].substr(0, 30), "00001.   Tolal Events=0000000 ");
  EXPECT_NE(list.lines[0].find("RF    Sensor; mV     scale; Record Interval=\0\0\0\0"),
            std::string::npos);
}

TEST(RecordScanner, StopKeepsTheLinesFound) {
  // Records at every other block. The stop comes with the fifth poll, right
  // after the third record's block was read: that record is not reported.
  std::vector<std::size_t> markers;
  for (std::size_t b = 1; b < 20; b += 2) markers.push_back(b * 512);
  StepProgress stop(4);
  const auto list = Scan(Blocks(20 * 512, markers), &stop);
  EXPECT_EQ(list.outcome, ScanOutcome::Listed);
  EXPECT_EQ(list.RecordOffsets, (std::vector<std::int32_t>{9728, 8704}));
  EXPECT_TRUE(list.stopped);
  // Unstopped, the same file lists all ten and says it was not stopped.
  const auto whole = Scan(Blocks(20 * 512, markers));
  EXPECT_EQ(whole.lines.size(), 10U);
  EXPECT_FALSE(whole.stopped);
}

TEST(RecordScanner, StopBeforeAnyRecordFindsNothing) {
  StepProgress stop(0);
  const auto list = Scan(Blocks(4096, {512}), &stop);
  EXPECT_EQ(list.outcome, ScanOutcome::NoRecord);
  EXPECT_TRUE(list.stopped);
}

// A window whose application ends: from poll `stopAt` on (counted from 1) it
// asks for a stop and has given the operation up.
class EndingWindow final : public Progress {
 public:
  explicit EndingWindow(long stopAt) : Progress(Polling::EveryStep), stopAt_(stopAt) {}
  void SetProgress(std::int64_t) override {}
  bool StopRequested() override { return ++polls_ >= stopAt_; }
  bool Abandoned() override { return polls_ >= stopAt_; }

 private:
  long stopAt_;
  long polls_ = 0;
};

TEST(RecordScanner, AScanGivenUpDiscardsTheList) {
  // Blocks 7 down to 0 are visited, one poll each; records at blocks 4, 2 and 1.
  const auto bytes = Blocks(4096, {512, 1024, 2048});
  StepProgress fromTheStart;
  fromTheStart.abandoned = true;
  EndingWindow atFirstPoll(1);
  EndingWindow afterTwoRecords(7);
  struct Case {
    const char* what;
    Progress& progress;
  } cases[] = {
      {"given up before the first pass", fromTheStart},
      // The stop ends the search; that it was given up still discards.
      {"given up with a stop at the first poll", atFirstPoll},
      {"given up with a stop after two records", afterTwoRecords},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto list = Scan(bytes, &c.progress);
    EXPECT_EQ(list.outcome, ScanOutcome::Abandoned);
    EXPECT_TRUE(list.lines.empty());
    EXPECT_TRUE(list.RecordOffsets.empty());
  }
}

TEST(RecordScanner, ProgressCountsTheBlocksVisited) {
  StepProgress steps;
  Scan(Blocks(1000, {512}), &steps);
  EXPECT_EQ(steps.polls, 2);    // block 512, then block 0
  EXPECT_EQ(steps.last, 1512);  // FileSize − (0 − 512)
}

TEST(RecordScanner, StopsAtTheRecordCap) {
  const std::size_t blocks = kMaxRecords + 10;
  std::vector<std::uint8_t> bytes(blocks * 512, 0);
  for (std::size_t b = 1; b < blocks; ++b) {
    bytes[b * 512] = 0x55;
    bytes[b * 512 + 1] = 0xAA;
  }
  NoProgress quiet;
  const auto list = Scan(std::move(bytes), &quiet);
  EXPECT_EQ(list.outcome, ScanOutcome::Listed);
  ASSERT_EQ(list.lines.size(), kMaxRecords);
  EXPECT_EQ(list.RecordOffsets.back(), static_cast<std::int32_t>((blocks - kMaxRecords) * 512));
  EXPECT_EQ(list.lines.back().substr(0, 10), "100000.   ");
}

// A file of 2 GiB whose bytes are never read.
class HugeFile final : public InputFile {
 public:
  std::int64_t size() const override { return std::int64_t{1} << 31; }
  std::int64_t ReadAt(std::int64_t, std::span<std::uint8_t>) override {
    ++reads;
    return -1;
  }
  int reads = 0;
};

TEST(RecordScanner, RefusesTwoGibibytesBeforeReading) {
  HugeFile huge;
  NoProgress quiet;
  EXPECT_EQ(ScanRecording(huge, quiet).outcome, ScanOutcome::TooLarge);
  EXPECT_EQ(huge.reads, 0);
}

}  // namespace
}  // namespace korvan

namespace korvan {
namespace {

TEST(RecordScanner, ReadFailureAfterRecordsListsNothing) {
  // Three 1 MiB chunks: records in the last two are found before the read of
  // the first chunk fails.
  const std::size_t size = 3 << 20;
  auto bytes = Blocks(size, {512, (1 << 20) + 512, (2 << 20) + 512});
  testing::FaultyInput file(std::move(bytes));
  file.failRead = [](int, std::int64_t offset, std::size_t) { return offset == 0; };
  StepProgress steps;
  const auto list = ScanRecording(file, steps);
  EXPECT_EQ(list.outcome, ScanOutcome::ReadError);
  EXPECT_TRUE(list.lines.empty());
  EXPECT_TRUE(list.RecordOffsets.empty());
}

}  // namespace
}  // namespace korvan
