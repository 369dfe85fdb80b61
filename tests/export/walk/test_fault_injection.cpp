// Faults injected through the file layer: each read of a scan and of an export
// failing or coming up short, and each write of an export failing. The save
// flow's rename, create and close failing: test_save_flow.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "export/formats/fixed_csv/fixed_csv.hpp"
#include "export/save/export_message.hpp"
#include "recording/layout.hpp"
#include "recording/messages.hpp"
#include "recording/record_scanner.hpp"
#include "tests/support/csv_values.hpp"
#include "tests/support/fakes.hpp"
#include "tools/recording_builder.hpp"

namespace korvan {
namespace {

using build::Record;
using build::Recording;
using testing::CsvLines;
using testing::FaultyInput;
using testing::StepProgress;
using Bytes = std::vector<std::uint8_t>;

enum class Fault { Fail, Short };

const char* Name(Fault f) {
  return f == Fault::Fail ? "failed" : "short";
}

// Spoils read k (counted from 0) of the input.
void Spoil(FaultyInput& in, int k, Fault fault) {
  in.failRead = [k, fault](int i, std::int64_t, std::size_t) {
    return fault == Fault::Fail && i == k;
  };
  in.shortRead = [k, fault](int i, std::int64_t, std::size_t) {
    return fault == Fault::Short && i == k;
  };
}

// ---------------------------------------------------------------------------
// The scan

// Records in each of three 1 MiB pieces (the scan reads the file backwards in
// pieces of that size) and one in the last block, whose header the end of the
// file cuts short: reads past the end of the file are no failure.
Bytes ScanFixture() {
  constexpr std::int64_t kMiB = std::int64_t{1} << 20;
  Recording file;
  for (const std::int64_t at : {std::int64_t{512}, kMiB + 512, 2 * kMiB + 512, 3 * kMiB}) {
    file.Add(Record(7).Levels(1500, 1000).EventCount(3), at);
  }
  file.Resize(3 * kMiB + 50);
  return file.bytes();
}

// The scan reads large pieces only to save reads: a piece that fails is read as
// the block-by-block scan reads it, so only a failure of one of those reads (two
// bytes per block, the header of each record and of block 0) ends the scan.
TEST(ScanFaults, OnlyAReadOfTheBlockByBlockScanEndsIt) {
  const Bytes bytes = ScanFixture();
  // Run to the start of the file; and stopped after the first record, when
  // block 0's header is read on its own.
  for (const long stopAfter : {-1L, 1L}) {
    std::vector<std::size_t> lengths;
    FaultyInput clean(bytes);
    clean.failRead = [&lengths](int, std::int64_t, std::size_t n) {
      lengths.push_back(n);
      return false;
    };
    StepProgress steps(stopAfter);
    const auto expected = ScanRecording(clean, steps);
    ASSERT_EQ(expected.outcome, ScanOutcome::Listed);
    ASSERT_EQ(expected.lines.size(), stopAfter < 0 ? 4U : 1U);
    // Its three pieces, down to the start of the file; or the first and block 0's header.
    ASSERT_GE(clean.reads, stopAfter < 0 ? 3 : 2);
    for (int k = 0; k < clean.reads; ++k) {
      const bool large = lengths[static_cast<std::size_t>(k)] > kHeaderSize;
      for (const Fault fault : {Fault::Fail, Fault::Short}) {
        SCOPED_TRACE(std::string(Name(fault)) + (large ? " large" : " header") + " read " +
                     std::to_string(k) + ", stop after " + std::to_string(stopAfter));
        FaultyInput in(bytes);
        Spoil(in, k, fault);
        StepProgress again(stopAfter);
        const auto spoilt = ScanRecording(in, again);
        if (large) {
          EXPECT_EQ(spoilt.outcome, expected.outcome);
          EXPECT_EQ(spoilt.RecordOffsets, expected.RecordOffsets);
          EXPECT_EQ(spoilt.lines, expected.lines);
          EXPECT_EQ(spoilt.MaxLineLength, expected.MaxLineLength);
        } else {
          EXPECT_EQ(spoilt.outcome, ScanOutcome::ReadError);
          EXPECT_TRUE(spoilt.lines.empty());
          EXPECT_TRUE(spoilt.RecordOffsets.empty());
          // The failed read's reason; a short read has none.
          EXPECT_EQ(spoilt.error, fault == Fault::Fail ? std::make_error_code(std::errc::io_error)
                                                       : std::error_code{});
        }
      }
    }
  }
}

// A bad spot on the disk: every read over the byte fails.
void BadByte(FaultyInput& in, std::int64_t at) {
  in.failRead = [at](int, std::int64_t offset, std::size_t n) {
    return offset <= at && at < offset + static_cast<std::int64_t>(n);
  };
}

TEST(ScanFaults, ABadSpotMattersOnlyWhereTheBlockByBlockScanReads) {
  constexpr std::int64_t kMiB = std::int64_t{1} << 20;
  const Bytes bytes = ScanFixture();
  FaultyInput clean(bytes);
  StepProgress steps;
  const auto expected = ScanRecording(clean, steps);
  ASSERT_EQ(expected.lines.size(), 4U);
  const struct {
    const char* what;
    std::int64_t at;
    bool lost;
  } cases[] = {
      {"inside a block, past its first two bytes", 2 * kMiB + 1000, false},
      {"in block 0, past its header", 200, false},
      {"the second byte of a block", 2 * kMiB + 1025, true},
      {"in a record's header", 2 * kMiB + 512 + 50, true},
      {"in block 0's header", 60, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FaultyInput in(bytes);
    BadByte(in, c.at);
    StepProgress again;
    const auto spoilt = ScanRecording(in, again);
    EXPECT_EQ(spoilt.outcome, c.lost ? ScanOutcome::ReadError : ScanOutcome::Listed);
    EXPECT_EQ(spoilt.RecordOffsets, c.lost ? std::vector<std::int32_t>{} : expected.RecordOffsets);
    EXPECT_EQ(spoilt.lines, c.lost ? std::vector<std::string>{} : expected.lines);
  }
}

// The scan stops at the 100000th record and never needs the blocks below it;
// the large piece that holds that record reaches below it.
TEST(ScanFaults, ABadSpotBelowTheRecordCapLeavesTheFullList) {
  constexpr std::size_t kBelow = 3000;  // blocks below the last listed record
  const std::size_t blocks = kBelow + kMaxRecords;
  Bytes bytes(blocks * kBlockSize, 0);
  for (std::size_t b = 1; b < blocks; ++b) {
    bytes[b * kBlockSize] = 0x55;
    bytes[b * kBlockSize + 1] = 0xAA;
  }
  FaultyInput in(bytes);
  BadByte(in, static_cast<std::int64_t>((kBelow - 10) * kBlockSize + 300));
  StepProgress steps;
  const auto list = ScanRecording(in, steps);
  EXPECT_EQ(list.outcome, ScanOutcome::Listed);
  ASSERT_EQ(list.lines.size(), kMaxRecords);
  EXPECT_EQ(list.RecordOffsets.front(), static_cast<std::int32_t>((blocks - 1) * kBlockSize));
  EXPECT_EQ(list.RecordOffsets.back(), static_cast<std::int32_t>(kBelow * kBlockSize));
}

// ---------------------------------------------------------------------------
// The export's reads

constexpr std::int64_t kRecordAt = 512;
constexpr std::int64_t kBody = kRecordAt + 96;

// Entries with a time stamp and readings of their own, so that bytes of one
// entry showing up in another's line would be seen.
Record Distinct(std::int8_t mode, int entries) {
  Record r(mode);
  r.Levels(3000, 2000).Calibration({1100, 1250, 1400, 1600, 1760, 1850, 1910, 2110, 2200, 2260});
  for (int i = 0; i < entries; ++i) {
    const auto n = static_cast<std::uint8_t>(i % 60);
    r.AddEntry({static_cast<std::int16_t>(1200 + i % 1000),
                static_cast<std::uint8_t>(n / 10 * 16 + n % 10),
                static_cast<std::uint8_t>(0x10 + i % 7), 0x08,
                static_cast<std::int16_t>(1100 + i % 900)});
  }
  return r;
}

Bytes InAFile(const Record& r) {
  Recording file;
  file.Add(r, kRecordAt);
  file.Put(static_cast<std::int64_t>(file.bytes().size()), Bytes(64, 0));  // a tail
  return file.bytes();
}

struct Exported {
  ExportResult result;
  std::string text;
};

Exported Export(InputFile& in) {
  MemoryOutput out;
  StepProgress steps;
  Exported e;
  e.result = WriteFixedCsv(in, {static_cast<std::int32_t>(kRecordAt), 1, 1}, out, steps);
  e.text = out.text();
  return e;
}

// Both column layouts: the ESD modes read a 2-byte value, the others all 8 bytes.
constexpr std::int8_t kModes[] = {0, 7};

TEST(ExportFaults, AFailedOrShortLargeReadFallsBackToTheEntryReads) {
  for (const std::int8_t mode : kModes) {
    const Bytes bytes = InAFile(Distinct(mode, 2 * 8192 + 5));  // three large reads
    FaultyInput clean(bytes);
    const Exported expected = Export(clean);
    ASSERT_EQ(expected.result.status, ExportStatus::Complete);
    ASSERT_EQ(clean.reads, 4);  // the header, then three pieces of the body
    for (int k = 1; k < clean.reads; ++k) {
      for (const Fault fault : {Fault::Fail, Fault::Short}) {
        FaultyInput in(bytes);
        Spoil(in, k, fault);
        const Exported e = Export(in);
        EXPECT_EQ(e.result.status, ExportStatus::Complete)
            << int{mode} << " " << Name(fault) << " read " << k;
        EXPECT_EQ(e.text, expected.text) << int{mode} << " " << Name(fault) << " read " << k;
        EXPECT_GT(in.reads, clean.reads);
      }
    }
  }
}

TEST(ExportFaults, AFailedOrShortHeaderReadWritesNothing) {
  for (const Fault fault : {Fault::Fail, Fault::Short}) {
    FaultyInput in(InAFile(Distinct(7, 3)));
    Spoil(in, 0, fault);
    const Exported e = Export(in);
    EXPECT_EQ(e.result.status, ExportStatus::ReadError) << Name(fault);
    EXPECT_EQ(ExportMessage(e.result), messages::kDiskReadError);
    EXPECT_EQ(e.result.error,
              fault == Fault::Fail ? std::make_error_code(std::errc::io_error) : std::error_code{});
    EXPECT_EQ(e.text, "");
  }
}

// Every large read of the body fails, so each entry is read with a value read
// and a time stamp read of its own; then each of those reads is spoilt in turn.
TEST(ExportFaults, AFailedEntryReadEndsTheExportAtItsEntry) {
  constexpr int kEntries = 6;
  for (const std::int8_t mode : kModes) {
    const Bytes bytes = InAFile(Distinct(mode, kEntries));
    const std::size_t valueBytes = mode == 0 ? 2 : 8;
    struct Call {
      std::int64_t offset;
      std::size_t length;
    };
    const auto large = [](std::int64_t offset, std::size_t n) {
      return offset >= kBody && n > kEntrySize;
    };
    std::vector<Call> calls;
    FaultyInput clean(bytes);
    clean.failRead = [&](int, std::int64_t offset, std::size_t n) {
      calls.push_back({offset, n});
      return large(offset, n);
    };
    const Exported expected = Export(clean);
    ASSERT_EQ(expected.result.status, ExportStatus::Complete);
    const auto full = CsvLines(expected.text);
    ASSERT_EQ(full.size(), 2U + kEntries);
    // The header, a failing large read, then a value and a time read per entry.
    ASSERT_EQ(std::count_if(calls.begin() + 1, calls.end(),
                            [&](const Call& c) { return !large(c.offset, c.length); }),
              2 * kEntries);

    for (int k = 0; k < clean.reads; ++k) {
      const Call c = calls[static_cast<std::size_t>(k)];
      if (k == 0 || large(c.offset, c.length)) continue;  // the header: see above; large: failing
      const bool timeRead = c.length == 3;
      const auto entry = static_cast<std::size_t>((c.offset - kBody) / 8);
      ASSERT_EQ(c.offset, kBody + 8 * static_cast<std::int64_t>(entry) + (timeRead ? 2 : 0));
      ASSERT_EQ(c.length, timeRead ? 3 : valueBytes);
      for (const Fault fault : {Fault::Fail, Fault::Short}) {
        const std::string what = std::to_string(mode) + " " + Name(fault) +
                                 (timeRead ? " time" : " value") + " read of entry " +
                                 std::to_string(entry);
        FaultyInput in(bytes);
        in.failRead = [&](int i, std::int64_t offset, std::size_t n) {
          return large(offset, n) || (fault == Fault::Fail && i == k);
        };
        in.shortRead = [&](int i, std::int64_t, std::size_t) {
          return fault == Fault::Short && i == k;
        };
        const Exported e = Export(in);
        EXPECT_EQ(e.result.status, ExportStatus::ReadError) << what;
        EXPECT_EQ(ExportMessage(e.result), messages::kDiskReadError) << what;
        EXPECT_EQ(e.result.error, fault == Fault::Fail ? std::make_error_code(std::errc::io_error)
                                                       : std::error_code{})
            << what;
        EXPECT_EQ(in.reads, k + 1) << what << ": nothing read after it";
        const auto lines = CsvLines(e.text);
        // Neither a failed value read nor a failed time stamp read writes a
        // line for its entry (no time or value is made up for it); the
        // export ends there.
        const std::size_t kept = 2 + entry;
        ASSERT_EQ(lines.size(), kept) << what;
        EXPECT_EQ(e.result.entriesDone, kept - 2) << what;
        EXPECT_EQ(e.text.substr(e.text.size() - 2), "\r\n") << what;
        for (std::size_t i = 0; i < kept; ++i) EXPECT_EQ(lines[i], full[i]) << what;
      }
    }
  }
}

// A bad spot in a long body: every large read that covers it fails. The
// entries before it are read one by one, but the bad spot must not be read
// again for each of them: the work stays linear in the size of the body.
TEST(ExportFaults, ABadSpotIsNotReadAgainForEveryEntry) {
  constexpr int kEntries = 20000;
  const Bytes bytes = InAFile(Distinct(7, kEntries));
  const std::int64_t bad = kBody + 8 * 12000;
  FaultyInput clean(bytes);
  const Exported expected = Export(clean);
  std::int64_t asked = 0;
  FaultyInput in(bytes);
  in.failRead = [&](int, std::int64_t offset, std::size_t n) {
    asked += static_cast<std::int64_t>(n);
    return n > kEntrySize && offset <= bad && bad < offset + static_cast<std::int64_t>(n);
  };
  const Exported e = Export(in);
  EXPECT_EQ(e.result.status, ExportStatus::Complete);
  EXPECT_EQ(e.text, expected.text);
  EXPECT_LE(asked, 4 * static_cast<std::int64_t>(bytes.size()));
}

// ---------------------------------------------------------------------------
// The export's writes

// Keeps what is written; fails write number failAt and every write after it,
// counting them all.
class CountingOutput final : public OutputFile {
 public:
  explicit CountingOutput(int failAt = -1) : failAt_(failAt) {}
  bool Write(std::span<const char> data) override {
    if (failAt_ >= 0 && writes++ >= failAt_) return false;
    if (failAt_ < 0) ++writes;
    text.append(data.data(), data.size());
    ends.push_back(text.size());
    return true;
  }
  bool Close() override { return true; }
  std::string text;
  int writes = 0;
  std::vector<std::size_t> ends;  // where each write ended

 private:
  int failAt_;
};

TEST(ExportFaults, AFailedWriteAnywhereIsReportedAndNothingIsWrittenAfterIt) {
  constexpr int kEntries = 60000;  // many large writes
  const Bytes bytes = InAFile(Distinct(7, kEntries));
  Bytes cut = bytes;
  cut.resize(static_cast<std::size_t>(kBody + 8 * 15000 + 3));
  Bytes unknown = InAFile(Distinct(5, 10));

  struct Case {
    const char* what;
    const Bytes& bytes;
    long stopAfter;
    int failingTimeRead;  // entry whose time stamp read fails, or -1
    ExportStatus clean;
  } cases[] = {
      {"complete", bytes, -1, -1, ExportStatus::Complete},
      {"stopped", bytes, 12000, -1, ExportStatus::Stopped},
      {"read error", bytes, -1, 8192, ExportStatus::ReadError},
      {"cut short", cut, -1, -1, ExportStatus::CutShort},
      {"unknown mode", unknown, -1, -1, ExportStatus::UnknownMode},
  };
  for (const auto& c : cases) {
    const auto run = [&](OutputFile& out) {
      FaultyInput in(c.bytes);
      const std::int64_t time = kBody + 8 * static_cast<std::int64_t>(c.failingTimeRead) + 2;
      // The large read holding that entry fails, then its time stamp read.
      in.failRead = [&](int, std::int64_t offset, std::size_t n) {
        return c.failingTimeRead >= 0 &&
               ((offset == time - 2 && n > kEntrySize) || (offset == time && n == 3));
      };
      StepProgress steps(c.stopAfter);
      return WriteFixedCsv(in, {static_cast<std::int32_t>(kRecordAt), 1, 1}, out, steps);
    };
    CountingOutput clean;
    ASSERT_EQ(run(clean).status, c.clean) << c.what;
    ASSERT_GE(clean.writes, 1) << c.what;
    for (int k = 0; k < clean.writes; ++k) {
      CountingOutput out(k);
      const auto result = run(out);
      EXPECT_EQ(result.status, ExportStatus::WriteError) << c.what << ", write " << k;
      EXPECT_EQ(ExportMessage(result), messages::kErrorFileWrite) << c.what;
      EXPECT_EQ(out.writes, k + 1) << c.what << ", write " << k << ": nothing written after it";
      EXPECT_EQ(out.text,
                clean.text.substr(0, k == 0 ? 0 : clean.ends[static_cast<std::size_t>(k - 1)]))
          << c.what << ", write " << k;
    }
  }
}

}  // namespace
}  // namespace korvan
