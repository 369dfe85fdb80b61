// The backward record scan on any file contents. The scan's list is compared
// with what the blocks hold; then the same file is scanned with a stop request,
// with a bad byte that fails every read over it, and with one failed and one
// short read, picked by the input. A fault ends the scan only where the
// block-by-block scan itself reads.
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_support.hpp"
#include "recording/header_decoder.hpp"
#include "recording/layout.hpp"
#include "recording/record_scanner.hpp"
#include "tests/support/fakes.hpp"

namespace korvan::fuzz {
namespace {

using korvan::testing::StepProgress;

// The records a scan must list: every block from 512 on that begins with the
// marker, nearest the end first.
std::vector<std::int32_t> MarkedBlocks(std::span<const std::uint8_t> file) {
  std::vector<std::int32_t> offsets;
  if (file.size() < 2) return offsets;
  for (std::size_t p = (file.size() - 1) / kBlockSize * kBlockSize; p >= kBlockSize;
       p -= kBlockSize) {
    if (p + 1 < file.size() && file[p] == 0x55 && file[p + 1] == 0xAA) {
      offsets.push_back(static_cast<std::int32_t>(p));
    }
    if (offsets.size() == kMaxRecords) break;
  }
  return offsets;
}

DecodedHeader DecodeAt(std::span<const std::uint8_t> file, std::size_t offset,
                       std::int32_t recordCount) {
  std::array<std::uint8_t, kHeaderSize> h{};
  if (offset < file.size()) {
    std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(offset),
                std::min(kHeaderSize, file.size() - offset), h.begin());
  }
  return DecodeHeader(h, recordCount);
}

// The reads the block-by-block scan makes, in order, until it ends: two bytes
// per block visited, and the header of each record found and of block 0.
std::vector<ReadCall> PlainReads(std::span<const std::uint8_t> file) {
  const auto size = static_cast<std::int64_t>(file.size());
  const auto header = [size](std::int64_t at) {
    return ReadCall{at, std::min<std::int64_t>(kHeaderSize, size - at)};
  };
  std::vector<ReadCall> reads;
  std::size_t found = 0;
  for (std::int64_t p = size > 0 ? (size - 1) / kBlockSize * kBlockSize : -kBlockSize;;
       p -= kBlockSize) {
    reads.push_back({p, 2});
    if (p < 0 || p + 2 > size) return reads;  // short: the scan's read error
    if (p < kBlockSize) {
      reads.push_back(header(0));
      return reads;
    }
    const auto at = static_cast<std::size_t>(p);
    if (file[at] == 0x55 && file[at + 1] == 0xAA) {
      reads.push_back(header(p));
      if (++found == kMaxRecords) return reads;
    }
  }
}

bool SameList(const RecordList& a, const RecordList& b) {
  return a.outcome == b.outcome && a.RecordOffsets == b.RecordOffsets && a.lines == b.lines &&
         a.MaxLineLength == b.MaxLineLength;
}

void CheckNothingListed(const RecordList& list) {
  KORVAN_FUZZ_CHECK(list.RecordOffsets.empty());
  KORVAN_FUZZ_CHECK(list.lines.empty());
}

}  // namespace
}  // namespace korvan::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvan;
  using namespace korvan::fuzz;
  const std::span<const std::uint8_t> bytes(data, size);
  MemoryInput memory(bytes);
  const auto fileSize = static_cast<std::int64_t>(size);

  CountingInput file(memory);
  StepProgress steps;
  const RecordList list = ScanRecording(file, steps);

  // What the blocks hold decides the outcome. The first block read is the last,
  // partial one; with a single byte in it (or an empty file) that read is short.
  const auto expected = MarkedBlocks(bytes);
  const bool firstReadShort = size % kBlockSize == 1 || size == 0;
  if (firstReadShort) {
    KORVAN_FUZZ_CHECK(list.outcome == ScanOutcome::ReadError);
    CheckNothingListed(list);
  } else {
    KORVAN_FUZZ_CHECK(list.outcome ==
                      (expected.empty() ? ScanOutcome::NoRecord : ScanOutcome::Listed));
    KORVAN_FUZZ_CHECK(list.RecordOffsets == expected);
  }
  KORVAN_FUZZ_CHECK(list.lines.size() == list.RecordOffsets.size());
  KORVAN_FUZZ_CHECK(list.lines.size() <= kMaxRecords);
  std::int64_t longest = 0;
  for (std::size_t i = 0; i < list.lines.size(); ++i) {
    const std::int32_t offset = list.RecordOffsets[i];
    KORVAN_FUZZ_CHECK(offset >= kBlockSize && offset % kBlockSize == 0);
    KORVAN_FUZZ_CHECK(offset < fileSize);
    KORVAN_FUZZ_CHECK(i == 0 || offset < list.RecordOffsets[i - 1]);
    const auto number = static_cast<std::int32_t>(i);
    KORVAN_FUZZ_CHECK(list.lines[i] ==
                      DecodeAt(bytes, static_cast<std::size_t>(offset), number).line);
    KORVAN_FUZZ_CHECK(list.lines[i].size() < 250);
    longest = std::max<std::int64_t>(longest, static_cast<std::int64_t>(list.lines[i].size()));
  }
  if ((list.outcome == ScanOutcome::Listed || list.outcome == ScanOutcome::NoRecord) &&
      list.lines.size() < kMaxRecords) {
    // Block 0 is decoded too, numbered after the last line, and counts.
    const auto count = static_cast<std::int32_t>(list.lines.size());
    longest = std::max<std::int64_t>(
        longest, static_cast<std::int64_t>(DecodeAt(bytes, 0, count).line.size()));
    KORVAN_FUZZ_CHECK(list.MaxLineLength == longest);
  }
  KORVAN_FUZZ_CHECK(steps.maximum == fileSize);

  // The work is bounded by the file, whatever its headers say: the blocks are
  // read once, in large pieces.
  KORVAN_FUZZ_CHECK(file.calls <= 2 + fileSize / (std::int64_t{1} << 20));
  KORVAN_FUZZ_CHECK(file.bytesAsked <= fileSize + static_cast<std::int64_t>(kHeaderSize));

  const std::uint64_t mix = Mix(bytes);

  // A stop request keeps the lines found so far: a beginning of the full list.
  if (!firstReadShort) {
    const auto blocks = fileSize / kBlockSize + 1;
    StepProgress stop(static_cast<long>(mix % static_cast<std::uint64_t>(blocks + 1)));
    const RecordList stopped = ScanRecording(memory, stop);
    KORVAN_FUZZ_CHECK(stopped.lines.size() == stopped.RecordOffsets.size());
    KORVAN_FUZZ_CHECK(stopped.RecordOffsets.size() <= list.RecordOffsets.size());
    KORVAN_FUZZ_CHECK(std::equal(stopped.RecordOffsets.begin(), stopped.RecordOffsets.end(),
                                 list.RecordOffsets.begin()));
    KORVAN_FUZZ_CHECK(stopped.outcome ==
                      (stopped.lines.empty() ? ScanOutcome::NoRecord : ScanOutcome::Listed));
  }

  const std::vector<ReadCall> plain = PlainReads(bytes);
  const auto plainRead = [&plain](const ReadCall& call) {
    return std::find(plain.begin(), plain.end(), call) != plain.end();
  };

  // A bad byte fails every read over it: the list is lost exactly when the
  // block-by-block scan reads it, and is the full list otherwise.
  if (size > 0) {
    const auto bad = static_cast<std::int64_t>((mix >> 8) % size);
    CountingInput faulty(memory);
    faulty.badByte = bad;
    StepProgress quiet;
    const RecordList spoilt = ScanRecording(faulty, quiet);
    const bool read =
        std::any_of(plain.begin(), plain.end(), [bad](const ReadCall& c) { return c.Covers(bad); });
    if (read) {
      KORVAN_FUZZ_CHECK(spoilt.outcome == ScanOutcome::ReadError);
      CheckNothingListed(spoilt);
    } else {
      KORVAN_FUZZ_CHECK(SameList(spoilt, list));
    }
    // The blocks of the one chunk over it are read one by one, with their headers.
    constexpr std::int64_t kBlocksPerChunk = (std::int64_t{1} << 20) / kBlockSize;
    KORVAN_FUZZ_CHECK(faulty.calls <= file.calls + 2 * kBlocksPerChunk + 1);
  }

  // One failed or short read: a read the block-by-block scan makes ends the
  // scan with nothing listed; any other (a large one) changes nothing.
  CountingInput clean(memory);
  clean.keepCalls = true;
  StepProgress again;
  ScanRecording(clean, again);
  const auto pick =
      static_cast<std::int64_t>((mix >> 16) % static_cast<std::uint64_t>(clean.calls + 1));
  for (const bool failed : {true, false}) {
    CountingInput faulty(memory);
    (failed ? faulty.failReads : faulty.shortReads).push_back(pick);
    StepProgress quiet;
    const RecordList spoilt = ScanRecording(faulty, quiet);
    if (firstReadShort) continue;  // a read error whatever else fails
    const bool plainOne =
        pick < clean.calls && plainRead(clean.asked[static_cast<std::size_t>(pick)]);
    // In a file no longer than a header, the one large read asks for just
    // what the header read of block 0 does: either outcome is then right.
    const bool tiny = fileSize <= static_cast<std::int64_t>(kHeaderSize);
    if (spoilt.outcome == ScanOutcome::ReadError) {
      KORVAN_FUZZ_CHECK(plainOne);
      CheckNothingListed(spoilt);
    } else {
      KORVAN_FUZZ_CHECK(!plainOne || tiny);
      KORVAN_FUZZ_CHECK(SameList(spoilt, list));
    }
  }
  return 0;
}
