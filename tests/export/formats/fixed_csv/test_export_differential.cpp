// The export against the plain one of tests/support, byte for byte, on random
// records of every mode, on one thread and in blocks on worker threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "export/formats/fixed_csv/fixed_csv.hpp"
#include "export/walk/block_walk.hpp"
#include "tests/support/random_records.hpp"
#include "tests/support/reference_export.hpp"
#include "tools/recording_builder.hpp"

namespace korvan {
namespace {

using testing::RandomRecords;

std::string Hex(std::string_view s) {
  std::string out;
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 32 && c < 127) {
      out += ch;
    } else {
      out += '\\';
      out += std::to_string(c);
    }
  }
  return out;
}

// The export of `r` at its place in a file against the plain export.
void ExpectSameExport(build::Record r, int entries, RandomRecords& random, int round) {
  build::Recording file;
  file.Add(build::Record(0), 0);
  const auto at = file.Add(r);
  auto bytes = file.bytes();
  if (random.rng() % 8 == 0) {
    r.EventCount(static_cast<std::uint32_t>(entries + 5));  // runs past the end of the file
    file.Add(r, at);
    bytes = file.bytes();
    bytes.resize(bytes.size() - random.rng() % 9);
  }
  const auto listed = static_cast<std::int32_t>(random.rng() % 100001);
  const ListedRecord record{static_cast<std::int32_t>(at),
                            1 + static_cast<std::int32_t>(random.rng() % 99999), listed};

  MemoryInput in(bytes);
  MemoryOutput out;
  NoProgress quiet;
  WriteFixedCsv(in, record, out, quiet);
  const std::string expected =
      testing::ReferenceExport(bytes, record.offset, record.listNumber, record.listedCount);
  ASSERT_EQ(out.text(), expected) << "round " << round << "\n"
                                  << Hex(out.text()) << "\n"
                                  << Hex(expected);

  // The lines made on worker threads, in blocks of a size the round picks (in
  // every 8th round: the threads are made afresh for each export).
  if (round % 8 != 0) return;
  const BlockWalkOptions blocks{2 + static_cast<unsigned>(round % 3),
                                1 + static_cast<std::uint32_t>(round % 23), 0};
  MemoryOutput inBlocks;
  WriteFixedCsv(in, record, inBlocks, quiet, blocks);
  ASSERT_EQ(inBlocks.text(), expected)
      << "round " << round << " in blocks of " << blocks.blockEntries;
}

TEST(ExportDifferential, MatchesThePlainExportOnRandomRecords) {
  RandomRecords random(20261224);
  for (int round = 0; round < 4000; ++round) {
    build::Record r = random.Header();
    const int entries = static_cast<int>(random.rng() % 40);
    for (int i = 0; i < entries; ++i) r.AddEntry(random.Entry());
    ExpectSameExport(r, entries, random, round);
    if (HasFatalFailure()) return;
  }
}

// Long records whose readings repeat: most values come from what was made for
// an earlier entry with the same reading, the peak's or the average's.
TEST(ExportDifferential, MatchesThePlainExportWhereReadingsRepeat) {
  RandomRecords random(1224);
  for (int round = 0; round < 300; ++round) {
    build::Record r = random.Header();
    std::vector<std::int16_t> pool(1 + random.rng() % 40);
    for (auto& v : pool) v = static_cast<std::int16_t>(random.u16(0, 65535));
    const auto pick = [&] { return pool[random.rng() % pool.size()]; };
    const int entries = 500 + static_cast<int>(random.rng() % 3000);
    for (int i = 0; i < entries; ++i) {
      r.AddEntry({pick(), random.byte(), random.byte(), random.byte(), pick(), random.byte()});
    }
    ExpectSameExport(r, entries, random, round);
    if (HasFatalFailure()) return;
  }
}

// Values of hundreds of digits (a scale of a twentieth of a count per decibel
// and no overflow limit) are too long to keep: both columns of a line at once.
TEST(ExportDifferential, MatchesThePlainExportWithHundredsOfDigits) {
  RandomRecords random(77);
  build::Record r(10);  // RF
  r.Levels(1001, 1000).Options(5);
  for (int i = 0; i < 400; ++i) {
    r.AddEntry({static_cast<std::int16_t>(1000 + i % 200), 0x01, 0x02, 0x03,
                static_cast<std::int16_t>(1000 + (i * 7) % 200), 0});
  }
  ExpectSameExport(r, 400, random, 0);
  build::Recording file;
  file.Add(r);
  const std::string csv = testing::ReferenceExport(file.bytes(), 512, 1, 1);
  std::size_t longest = 0;
  for (std::size_t at = 0, comma = 0; (comma = csv.find(',', at)) != std::string::npos;
       at = comma + 1) {
    longest = std::max(longest, comma - at);
  }
  EXPECT_GT(longest, 100U) << "the record must give values of hundreds of digits";
}

}  // namespace
}  // namespace korvan
