// The one walk over a record's entries as each of its consumers sees it: the
// fixed CSV, the chart series, the tidy CSV, the workbook and Save All take the
// same entries, end with the same result and keep what came before a stop, a
// failed read or the end of the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "export/formats/fixed_csv/fixed_csv.hpp"
#include "export/formats/tidy_csv/tidy_csv.hpp"
#include "export/save/save_all.hpp"
#include "export/views/record_series.hpp"
#include "export/walk/block_walk.hpp"
#include "tests/support/csv_values.hpp"
#include "tests/support/fakes.hpp"
#include "tests/support/listed_records.hpp"
#include "tests/support/test_folder.hpp"
#ifdef KORVAN_HAVE_WORKBOOK
#include "export/formats/workbook/workbook.hpp"
#include "tests/support/workbook_xml.hpp"
#endif
#include "tools/recording_builder.hpp"

namespace korvan {
namespace {

namespace fs = std::filesystem;
using build::Record;
using build::Recording;
using testing::CsvLines;
using testing::FaultyInput;
using testing::StepProgress;
using Bytes = std::vector<std::uint8_t>;

constexpr std::int32_t kAt = 512;
constexpr std::int64_t kBody = kAt + kEntryOffset;

// What a consumer made of a walk: its result, how many entries it holds (the
// CSV's event lines, the series' points, the lines of Save All's file), and
// the progress the walk reported.
struct Walked {
  ExportResult result;
  std::size_t taken = 0;
  bool begun = true;  // Save All: false when it stopped before the record
};

std::size_t EventLines(const std::string& csv) {
  const auto lines = CsvLines(csv).size();
  return lines > 2 ? lines - 2 : 0;
}

// The tidy file's rows, one per value: an ESD event has one, the others two.
std::size_t TidyEvents(const std::string& tidy, bool esd) {
  const auto lines = CsvLines(tidy).size();
  return lines > 1 ? (lines - 1) / (esd ? 1 : 2) : 0;
}

bool IsEsdRecord(InputFile& in) {
  std::array<std::uint8_t, 1> mode{};
  return in.ReadAt(kAt + 6, mode) == 1 && static_cast<std::int8_t>(mode[0]) < 7;
}

struct Consumer {
  const char* name;
  // Polls that come before the walk's first one (Save All asks once before
  // each record).
  long pollsBefore;
  std::function<Walked(InputFile&, Progress&, const fs::path& folder)> walk;
};

const Consumer kConsumers[] = {
    {"CSV", 0,
     [](InputFile& in, Progress& progress, const fs::path&) {
       MemoryOutput out;
       Walked w;
       w.result = WriteFixedCsv(in, {kAt, 1, 1}, out, progress);
       w.taken = EventLines(out.text());
       return w;
     }},
    {"series", 0,
     [](InputFile& in, Progress& progress, const fs::path&) {
       const RecordSeries series = ReadRecordSeries(in, {kAt, 1, 1}, 0, progress);
       return Walked{series.result, series.series[0].size()};
     }},
    {"tidy CSV", 0,
     [](InputFile& in, Progress& progress, const fs::path&) {
       MemoryOutput out;
       Walked w;
       w.result = ExportTidyRecord(in, {kAt, 1, 1}, out, progress);
       w.taken = TidyEvents(out.text(), IsEsdRecord(in));
       return w;
     }},
#ifdef KORVAN_HAVE_WORKBOOK
    {"workbook", 0,
     [](InputFile& in, Progress& progress, const fs::path& folder) {
       MemoryOutput out;
       Walked w;
       w.result = ExportWorkbookRecord(in, {kAt, 1, 1}, out, progress);
       testing::WriteText(folder / "record.xlsx", out.text());
       // A workbook is made, whatever the walk's ending: every row written is in
       // it (a row of a note alone, as for a record cut short, is no event's).
       if (const auto book = testing::ReadXlsx(folder / "record.xlsx")) {
         for (const auto& row : book->sheets.at(0).rows) {
           if (row.number > 2 && row.At("A") != nullptr) ++w.taken;
         }
       }
       return w;
     }},
#endif
    {"Save All", 1,
     [](InputFile& in, Progress& progress, const fs::path& folder) {
       const SaveAllResult run = SaveAllRecords(LocalFileSystem(), in, testing::ListOf(in, {kAt}),
                                                folder, FormatOf(SaveFormat::Csv), progress);
       Walked w;
       if (run.records.empty()) {
         w.result.status = run.status;
         w.begun = false;
         return w;
       }
       w.result = run.records[0].result;
       EXPECT_EQ(run.status, w.result.status);
       w.taken = EventLines(testing::Slurp(run.records[0].path));
       return w;
     }},
    {"Save All into one tidy file", 1,
     [](InputFile& in, Progress& progress, const fs::path& folder) {
       const fs::path file = folder / "all.csv";
       const SaveAllResult run = SaveAllRecords(LocalFileSystem(), in, testing::ListOf(in, {kAt}),
                                                file, FormatOf(SaveFormat::Tidy), progress);
       Walked w;
       if (run.records.empty()) {
         w.result.status = run.status;
         w.begun = false;
         return w;
       }
       w.result = run.records[0].result;
       EXPECT_EQ(run.status, w.result.status);
       EXPECT_FALSE(run.outputFailed);
       w.taken = TidyEvents(testing::Slurp(file), IsEsdRecord(in));
       return w;
     }},
};

// Entries with readings and time stamps of their own.
Bytes RecordFile(std::int8_t mode, int entries, std::uint32_t eventCount = 0, std::size_t cut = 0) {
  Record r(mode);
  r.Levels(3000, 2000).Calibration({1100, 1250, 1400, 1600, 1760, 1850, 1910, 2110, 2200, 2260});
  for (int i = 0; i < entries; ++i) {
    r.AddEntry({static_cast<std::int16_t>(1200 + 37 * i), static_cast<std::uint8_t>(i), 0x10, 0x08,
                static_cast<std::int16_t>(1100 + 11 * i)});
  }
  if (eventCount != 0) r.EventCount(eventCount);
  Recording file;
  file.Add(r, kAt);
  Bytes bytes = file.bytes();
  bytes.resize(bytes.size() - cut);
  return bytes;
}

// Which read fails (every large read of the body fails with it, so that each
// entry is read with reads of its own).
enum class Failing { None, Header, Value, Time };

struct WalkCase {
  std::string what;
  Bytes bytes;
  ExportStatus status;
  std::uint32_t done;
  std::uint32_t present;
  std::uint32_t eventCount;
  long stopAfter = -1;
  Failing failing = Failing::None;
  std::uint32_t failingEntry = 0;
  bool unknownMode = false;  // no entries to walk: no progress is set
};

std::vector<WalkCase> WalkCases() {
  std::vector<WalkCase> cases;
  for (const std::int8_t mode : {std::int8_t{0}, std::int8_t{7}}) {
    const std::string family = mode == 0 ? "ESD: " : "peak and average: ";
    const Bytes six = RecordFile(mode, 6);
    cases.push_back({family + "complete", six, ExportStatus::Complete, 6, 6, 6});
    cases.push_back({family + "stopped at the first poll", six, ExportStatus::Stopped, 0, 6, 6, 0});
    cases.push_back({family + "stopped after 4 polls", six, ExportStatus::Stopped, 4, 6, 6, 4});
    cases.push_back({family + "the header read fails", six, ExportStatus::ReadError, 0, 0, 0, -1,
                     Failing::Header});
    cases.push_back({family + "entry 3's value read fails", six, ExportStatus::ReadError, 3, 6, 6,
                     -1, Failing::Value, 3});
    cases.push_back({family + "entry 3's time read fails", six, ExportStatus::ReadError, 3, 6, 6,
                     -1, Failing::Time, 3});
    // The ESD modes read entry bytes 0 to 4, the others all eight: the fourth
    // entry's last three bytes cut off leave it in an ESD record only.
    const std::uint32_t present = mode == 0 ? 4 : 3;
    cases.push_back({family + "cut short", RecordFile(mode, 4, 10, 3), ExportStatus::CutShort,
                     present, present, 10});
    // The header read's 101 bytes hold entry 0's first five: an ESD entry.
    const std::uint32_t first = mode == 0 ? 1 : 0;
    cases.push_back({family + "a huge count in a file of its header alone",
                     RecordFile(mode, 0, 0xFFFFFFFF, 0), ExportStatus::CutShort, first, first,
                     0xFFFFFFFF});
  }
  cases.push_back({"an unknown mode", RecordFile(5, 3), ExportStatus::UnknownMode, 0, 0, 3, -1,
                   Failing::None, 0, true});
  return cases;
}

class RecordWalk : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = testing::FreshTestFolder("korvan-walk"); }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_;
};

TEST_F(RecordWalk, EveryConsumerTakesTheSameEntriesAndEndsTheSameWay) {
  for (const WalkCase& c : WalkCases()) {
    const bool esd = c.bytes.size() > 6 && c.bytes[kAt + 6] == 0;
    const std::size_t valueBytes = esd ? 2 : kEntrySize;
    const std::int64_t failingAt = kBody + 8 * std::int64_t{c.failingEntry};
    for (const Consumer& consumer : kConsumers) {
      SCOPED_TRACE(c.what + ", " + consumer.name);
      fs::remove_all(dir_);
      fs::create_directories(dir_);
      FaultyInput in(c.bytes);
      in.failRead = [&](int, std::int64_t at, std::size_t n) {
        switch (c.failing) {
          case Failing::None:
            return false;
          case Failing::Header:
            return at == kAt && n == kHeaderSize;
          case Failing::Value:
            return (at >= kBody && n > kEntrySize) || (at == failingAt && n == valueBytes);
          case Failing::Time:
            return (at >= kBody && n > kEntrySize) || (at == failingAt + 2 && n == 3);
        }
        return false;
      };
      // Save All stops before the record where the stop comes with its own poll.
      const long stopAfter = c.stopAfter < 0 ? -1 : c.stopAfter + consumer.pollsBefore;
      StepProgress steps(stopAfter);
      const Walked w = consumer.walk(in, steps, dir_);
      const ExportResult& r = w.result;
      EXPECT_EQ(r.status, c.status);
      ASSERT_TRUE(w.begun);
      EXPECT_EQ(r.entriesDone, c.done);
      EXPECT_EQ(w.taken, c.done);
      EXPECT_EQ(r.entriesPresent, c.present);
      EXPECT_EQ(r.EventCount, c.eventCount);
      EXPECT_EQ(r.error, c.failing == Failing::None ? std::error_code{}
                                                    : std::make_error_code(std::errc::io_error));
      if (consumer.pollsBefore == 0 && c.failing != Failing::Header) {
        // The progress runs to EventCount and ends at the entries present.
        EXPECT_EQ(steps.maximum, c.eventCount);
        if (c.status == ExportStatus::Complete || c.status == ExportStatus::CutShort) {
          EXPECT_EQ(steps.last, c.unknownMode ? -1 : std::int64_t{c.present});
        }
      }
    }
  }
}

// Save All's stop that comes with its poll before a record: the record is
// never begun, and nothing is written for it.
TEST_F(RecordWalk, SaveAllStoppedBeforeTheRecordBeginsNothing) {
  MemoryInput in(RecordFile(7, 6));
  StepProgress steps(0);
  const SaveAllResult run = SaveAllRecords(LocalFileSystem(), in, testing::ListOf(in, {kAt}), dir_,
                                           FormatOf(SaveFormat::Csv), steps);
  EXPECT_EQ(run.status, ExportStatus::Stopped);
  EXPECT_TRUE(run.records.empty());
  EXPECT_TRUE(fs::is_empty(dir_));
}

// A front end's stop flag, looked at as the front ends look at theirs: at the
// polls, which come by the clock, and between them.
class FlagProgress final : public Progress {
 public:
  void SetProgress(std::int64_t) override {}
  bool StopRequested() override { return stop.load(); }
  bool StopPending() const override { return stop.load(); }
  std::atomic<bool> stop{false};
};

// The recording in memory, whose first read that reaches entry `at` raises the
// stop flag before it is made: a stop that comes while that read waits.
class StopAtRead final : public InputFile {
 public:
  StopAtRead(const Bytes& bytes, std::uint32_t at, std::atomic<bool>& stop)
      : file_(bytes), at_(kBody + 8 * std::int64_t{at}), stop_(stop) {}
  std::int64_t size() const override { return file_.size(); }
  std::int64_t ReadAt(std::int64_t offset, std::span<std::uint8_t> out) override {
    if (offset <= at_ && at_ < offset + static_cast<std::int64_t>(out.size())) stop_ = true;
    return file_.ReadAt(offset, out);
  }

 private:
  MemoryInput file_;
  std::int64_t at_;
  std::atomic<bool>& stop_;
};

// A stop is seen at once, not at the next poll: every consumer of the one
// walk takes every entry read before it and at most the few it looks at the
// stop between, whatever the clock says.
TEST_F(RecordWalk, AStopBetweenPollsIsSeenAtOnce) {
  constexpr std::uint32_t kEntries = 20000;   // walked on one thread
  constexpr std::uint32_t kStoppedAt = 8192;  // the start of its second large read
  const Bytes bytes = RecordFile(7, static_cast<int>(kEntries));
  for (const Consumer& consumer : kConsumers) {
    SCOPED_TRACE(consumer.name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    FlagProgress progress;
    StopAtRead in(bytes, kStoppedAt, progress.stop);
    const Walked w = consumer.walk(in, progress, dir_);
    EXPECT_EQ(w.result.status, ExportStatus::Stopped);
    EXPECT_GE(w.result.entriesDone, kStoppedAt);
    EXPECT_LE(w.result.entriesDone, kStoppedAt + kStopLookEntries);
    EXPECT_EQ(w.taken, w.result.entriesDone);
  }
}

// ------------------------------------------------------------ the block walk

struct Exported {
  ExportResult result;
  std::string text;
};

// An output that the block walk makes: its text, and how many events it holds.
struct BlockOutput {
  const char* name;
  ExportResult (*write)(InputFile&, OutputFile&, Progress&, const BlockWalkOptions&);
  std::size_t (*events)(const std::string& text, bool esd);
};

const BlockOutput kBlockOutputs[] = {
    {"CSV",
     [](InputFile& in, OutputFile& out, Progress& progress, const BlockWalkOptions& options) {
       return WriteFixedCsv(in, {kAt, 1, 1}, out, progress, options);
     },
     [](const std::string& text, bool) { return EventLines(text); }},
    {"tidy CSV",
     [](InputFile& in, OutputFile& out, Progress& progress, const BlockWalkOptions& options) {
       return ExportTidyRecord(in, {kAt, 1, 1}, out, progress, options);
     },
     TidyEvents},
};

Exported Export(const BlockOutput& output, InputFile& in, const BlockWalkOptions& options) {
  MemoryOutput out;
  NoProgress quiet;
  Exported e;
  e.result = output.write(in, out, quiet, options);
  e.text = out.text();
  return e;
}

// One thread, or none of the workers.
constexpr BlockWalkOptions kOneThread{1};

// Entries whose times pass midnight every few events, with stamps between them
// that are no time of day and 12-hour ones, so that each block starts at
// another point of the event clock; with or without a calendar date.
Bytes DaysFile(std::int8_t mode, int entries, bool date) {
  struct Stamp {
    std::uint8_t seconds, minutes, hours;
  };
  constexpr std::array<Stamp, 7> kStamps{{
      {0x30, 0x59, 0x23},                // 23:59:30
      {0x05, 0x00, 0x00},                // 00:00:05, the next day
      {0x0A, 0x00, 0x00},                // no time of day: a seconds digit beyond 9
      {0x10, 0x30, 0x40 | 0x12},         // 12:30:10 AM: 00:30:10
      {0x00, 0x00, 0x24},                // no time of day: hour 24
      {0x15, 0x10, 0x40 | 0x20 | 0x01},  // 01:10:15 PM
      {0x59, 0x59, 0x13},                // 13:59:59
  }};
  Record r(mode);
  r.Levels(3000, 2000).Calibration({1100, 1250, 1400, 1600, 1760, 1850, 1910, 2110, 2200, 2260});
  if (date) r.Date(0x28, 0x12, 0x45);
  for (int i = 0; i < entries; ++i) {
    const Stamp& t = kStamps[static_cast<std::size_t>(i) % kStamps.size()];
    r.AddEntry({static_cast<std::int16_t>(1200 + 37 * i), t.seconds, t.minutes, t.hours,
                static_cast<std::int16_t>(1100 + 11 * i)});
  }
  Recording file;
  file.Add(r, kAt);
  return file.bytes();
}

// The same text and the same result as the one-thread walk: complete, cut
// short (the ESD and the peak and average sizes of an entry), an unknown mode,
// times that pass midnight, and every large read failing with one entry's
// value or time stamp read.
TEST(BlockWalk, WritesWhatTheOneThreadWalkWrites) {
  struct Case {
    std::string what;
    Bytes bytes;
    Failing failing = Failing::None;
    std::uint32_t entry = 0;
  };
  const Bytes esd = DaysFile(0, 100, true);
  const Bytes peakAverage = DaysFile(7, 100, true);
  std::vector<Case> cases = {
      {"ESD", RecordFile(0, 100)},
      {"peak and average", RecordFile(7, 100)},
      {"ESD, midnights", esd},
      {"peak and average, midnights", peakAverage},
      {"RF, midnights, no calendar date", DaysFile(10, 100, false)},
      {"RF, cut short", RecordFile(10, 90, 100, 5)},
      {"ESD, cut short", RecordFile(3, 90, 100, 3)},
      {"an unknown mode", RecordFile(5, 20)},
  };
  for (const std::uint32_t entry : {0U, 2U, 3U, 57U, 99U}) {
    for (const Failing failing : {Failing::Value, Failing::Time}) {
      const std::string read = failing == Failing::Value ? " value" : " time";
      cases.push_back({"ESD, entry " + std::to_string(entry) + read, esd, failing, entry});
      cases.push_back(
          {"peak and average, entry " + std::to_string(entry) + read, peakAverage, failing, entry});
    }
  }
  for (const BlockOutput& output : kBlockOutputs) {
    for (const Case& c : cases) {
      const bool isEsd = static_cast<std::int8_t>(c.bytes[kAt + 6]) < 7;
      const std::int64_t failingAt = kBody + 8 * std::int64_t{c.entry};
      const auto spoil = [&](FaultyInput& in) {
        in.failRead = [&](int, std::int64_t at, std::size_t n) {
          if (c.failing == Failing::None) return false;
          if (at >= kBody && n > kEntrySize) return true;  // every large read
          return c.failing == Failing::Value ? at == failingAt && n == (isEsd ? 2U : kEntrySize)
                                             : at == failingAt + 2 && n == 3;
        };
      };
      FaultyInput plain(c.bytes);
      spoil(plain);
      const Exported expected = Export(output, plain, kOneThread);
      for (const unsigned workers : {2U, 3U, 5U}) {
        for (const std::uint32_t block : {2U, 7U, 100U, 1000U}) {
          SCOPED_TRACE(std::string(output.name) + ", " + c.what + ", " + std::to_string(workers) +
                       " workers, blocks of " + std::to_string(block));
          FaultyInput in(c.bytes);
          spoil(in);
          const Exported e = Export(output, in, {workers, block, 0});
          EXPECT_EQ(e.text, expected.text);
          EXPECT_EQ(e.result.status, expected.result.status);
          EXPECT_EQ(e.result.entriesDone, expected.result.entriesDone);
          EXPECT_EQ(e.result.entriesPresent, expected.result.entriesPresent);
          EXPECT_EQ(e.result.EventCount, expected.result.EventCount);
          EXPECT_EQ(e.result.error, expected.result.error);
        }
      }
    }
  }
}

// A stop between two blocks keeps every block before it, whole.
TEST(BlockWalk, AStopKeepsTheBlocksBeforeIt) {
  const Bytes bytes = DaysFile(7, 20, true);
  for (const BlockOutput& output : kBlockOutputs) {
    MemoryInput plain(bytes);
    const std::string whole = Export(output, plain, kOneThread).text;
    for (long polls = 0; polls <= 7; ++polls) {
      SCOPED_TRACE(std::string(output.name) + ", " + std::to_string(polls) + " polls");
      MemoryInput in(bytes);
      MemoryOutput out;
      StepProgress stop(polls);
      const ExportResult result = output.write(in, out, stop, {3, 3, 0});
      // Blocks of 3 entries: a poll before each, seven in all.
      const auto kept = static_cast<std::uint32_t>(std::min(3 * polls, 20L));
      EXPECT_EQ(result.status, polls < 7 ? ExportStatus::Stopped : ExportStatus::Complete);
      EXPECT_EQ(result.entriesDone, kept);
      EXPECT_EQ(output.events(out.text(), false), kept);
      EXPECT_EQ(out.text(), whole.substr(0, out.text().size()));
      EXPECT_TRUE(out.text().ends_with("\r\n"));
    }
  }
}

// A file of several recordings' records: the header row and the rows of the
// records before a long one go out before its first block's, each row with
// its recording's field (quoted where it holds a comma).
TEST(BlockWalk, TidyRowsOfSeveralRecordings) {
  // Past the length from which a record is walked in blocks, by default too,
  // and not a whole number of blocks.
  const Bytes bytes = DaysFile(7, 70000, true);
  const auto write = [&](const std::optional<BlockWalkOptions>& options) {
    MemoryInput in(bytes);
    MemoryOutput out;
    NoProgress quiet;
    TidyCsv tidy(out, true);
    for (const char* name : {"plant/a.esd", "b, the second.esd"}) {
      tidy.BeginRecording(name);
      for (int k = 0; k < 2; ++k) {
        const ExportResult result =
            options ? tidy.Add(in, {kAt, 1, 1}, quiet, *options) : tidy.Add(in, {kAt, 1, 1}, quiet);
        EXPECT_EQ(result.status, ExportStatus::Complete);
      }
    }
    EXPECT_TRUE(tidy.Flush());
    return out.text();
  };
  const std::string expected = write(kOneThread);
  const std::vector<std::string> rows = CsvLines(expected);
  ASSERT_EQ(rows.size(), 1 + 4 * 2 * 70000U);
  EXPECT_TRUE(rows[1].ends_with(",plant/a.esd")) << rows[1];
  EXPECT_TRUE(rows.back().ends_with(",\"b, the second.esd\"")) << rows.back();
  // Compared whole: a diff of texts this long would take long to print.
  EXPECT_TRUE(write(std::nullopt) == expected) << "the default block walk";
  EXPECT_TRUE(write(BlockWalkOptions{3, 4096, 0}) == expected) << "3 workers, blocks of 4096";
}

// Keeps what is written; fails write number failAt and every write after it.
class CountingOutput final : public OutputFile {
 public:
  explicit CountingOutput(int failAt = -1) : failAt_(failAt) {}
  bool Write(std::span<const char> data) override {
    ++writes;
    if (failAt_ >= 0 && writes > failAt_) return false;
    text.append(data.data(), data.size());
    return true;
  }
  bool Close() override { return true; }
  std::error_code LastError() const override {
    return std::make_error_code(std::errc::no_space_on_device);
  }
  std::string text;
  int writes = 0;

 private:
  int failAt_;
};

// The CSV's frame, or the tidy CSV's header row, then a write per block.
TEST(BlockWalk, AFailedWriteIsTheLastWrite) {
  const Bytes bytes = DaysFile(0, 50, true);
  for (const BlockOutput& output : kBlockOutputs) {
    CountingOutput clean;
    MemoryInput in(bytes);
    NoProgress quiet;
    ASSERT_EQ(output.write(in, clean, quiet, {4, 5, 0}).status, ExportStatus::Complete);
    ASSERT_EQ(clean.writes, 1 + 10);
    for (int k = 0; k < clean.writes; ++k) {
      SCOPED_TRACE(std::string(output.name) + ", write " + std::to_string(k) + " fails");
      CountingOutput out(k);
      const ExportResult result = output.write(in, out, quiet, {4, 5, 0});
      EXPECT_EQ(result.status, ExportStatus::WriteError);
      EXPECT_EQ(result.error, std::errc::no_space_on_device);
      EXPECT_EQ(out.writes, k + 1) << "nothing written after it";
      EXPECT_EQ(result.entriesDone, k == 0 ? 0U : 5U * static_cast<std::uint32_t>(k - 1));
      EXPECT_EQ(out.text, clean.text.substr(0, out.text.size()));
      EXPECT_EQ(output.events(out.text, true), result.entriesDone);
    }
  }
}

// Output in memory whose write number `held` (from 0) waits, on the worker
// thread that makes it, until the test lets it go on.
class HeldOutput final : public OutputFile {
 public:
  explicit HeldOutput(int held) : held_(held) {}
  bool Write(std::span<const char> data) override {
    std::unique_lock lock(mutex_);
    if (writes_++ == held_) {
      holding_ = true;
      changed_.notify_all();
      changed_.wait(lock, [this] { return released_; });
    }
    text.append(data.data(), data.size());
    return true;
  }
  bool Close() override { return true; }
  void WaitUntilHeld() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return holding_; });
  }
  void Release() {
    const std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }
  std::string text;

 private:
  int held_;
  int writes_ = 0;
  bool holding_ = false;
  bool released_ = false;
  std::mutex mutex_;
  std::condition_variable changed_;
};

// The recording in memory, which tells when its reader has read the entries
// up to `upTo` (a block read ahead of the one being written).
class WatchedInput final : public InputFile {
 public:
  WatchedInput(const Bytes& bytes, std::uint32_t upTo) : file_(bytes), upTo_(kBody + 8 * upTo) {}
  std::int64_t size() const override { return file_.size(); }
  std::int64_t ReadAt(std::int64_t offset, std::span<std::uint8_t> out) override {
    const std::int64_t n = file_.ReadAt(offset, out);
    if (offset + n >= upTo_) {
      const std::lock_guard lock(mutex_);
      read_ = true;
      changed_.notify_all();
    }
    return n;
  }
  void WaitUntilRead() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return read_; });
  }

 private:
  MemoryInput file_;
  std::int64_t upTo_;
  bool read_ = false;
  std::mutex mutex_;
  std::condition_variable changed_;
};

// A stop that comes while a block is written ends the output with that block:
// the blocks read ahead meanwhile (every worker's, and the reader's next) are
// not written, nor is anything after them.
TEST(BlockWalk, AStopWhileABlockIsWrittenKeepsNoBlockReadAhead) {
  constexpr std::uint32_t kBlock = 10;
  constexpr unsigned kWorkers = 4;
  const Bytes bytes = DaysFile(7, 200, true);
  for (const BlockOutput& output : kBlockOutputs) {
    SCOPED_TRACE(output.name);
    MemoryInput plain(bytes);
    const std::string whole = Export(output, plain, kOneThread).text;
    // Write 0 is the CSV's frame (the tidy CSV's header row): block 1 is write 2.
    HeldOutput out(2);
    // Block 1 held, the reader fills the other workers' lanes (blocks 2 and 3,
    // then block 4 once block 0 is written) and waits for block 1's.
    WatchedInput in(bytes, 5 * kBlock);
    FlagProgress progress;
    ExportResult result;
    std::thread walk([&] { result = output.write(in, out, progress, {kWorkers, kBlock, 0}); });
    out.WaitUntilHeld();
    in.WaitUntilRead();
    progress.stop = true;
    out.Release();
    walk.join();
    EXPECT_EQ(result.status, ExportStatus::Stopped);
    EXPECT_EQ(result.entriesDone, 2 * kBlock) << "blocks 0 and 1";
    EXPECT_EQ(output.events(out.text, false), 2 * kBlock);
    EXPECT_EQ(out.text, whole.substr(0, out.text.size()));
  }
}

}  // namespace
}  // namespace korvan
