// What the scan knows of each record it lists, decoded once from its header:
// the mode and its name, whether the date is a calendar date, and how many of
// the entries the header counts lie inside the file.
#include <gtest/gtest.h>

#include "files/file_io.hpp"
#include "recording/opened_recording.hpp"
#include "recording/record_scanner.hpp"
#include "tools/recording_builder.hpp"

namespace korvan {
namespace {

using build::Record;
using build::Recording;

TEST(RecordFacts, DecodedOnceByTheScan) {
  Recording file;
  file.Add(Record(0).Date(0x14, 0x03, 0x45).Levels(3000, 2000).AddEntry({1200, 0, 0, 0x10}));
  file.Add(Record(5).Date(0x31, 0x02, 0x45).EventCount(7));  // 31 February: no calendar date
  file.Add(Record(10).Date(0x01, 0x01, 0x45).Levels(1500, 1000).AddEntry({}).EventCount(3));
  Record esd(3);
  esd.Date(0x01, 0x01, 0x45).AddEntry({}).AddEntry({}).EventCount(10);
  file.Add(esd);
  auto bytes = file.bytes();
  // The last record's second entry keeps its first five bytes: present for an
  // ESD record, which reads no more of it.
  bytes.resize(bytes.size() - 3);
  MemoryInput in(bytes);
  NoProgress quiet;
  const RecordList list = ScanRecording(in, quiet);
  ASSERT_EQ(list.facts.size(), 4U);

  const struct {
    std::string_view name;
    bool known, calendarDate;
    std::uint32_t events, present;
    bool cutShort;
  } expected[] = {
      // The list begins with the record nearest the end of the file.
      {"ESD_RAW", true, true, 10, 2, true},
      // Entries are present where their bytes lie inside the file, the next
      // record's block or the padding before it included.
      {"RF", true, true, 3, 3, false},
      {"RECORD", false, false, 7, 0, false},  // an unknown mode misses nothing
      {"ESD_CDM", true, true, 1, 1, false},
  };
  for (std::size_t i = 0; i < list.facts.size(); ++i) {
    SCOPED_TRACE(i);
    const RecordFacts& facts = list.facts[i];
    EXPECT_EQ(facts.modeName(), expected[i].name);
    EXPECT_EQ(facts.knownMode(), expected[i].known);
    EXPECT_EQ(facts.calendarDate, expected[i].calendarDate);
    EXPECT_EQ(facts.EventCount, expected[i].events);
    EXPECT_EQ(facts.entriesPresent, expected[i].present);
    EXPECT_EQ(facts.cutShort(), expected[i].cutShort);
    // The list line carries them to every front end.
    EXPECT_EQ(ListedAt(list, i).facts.modeName(), expected[i].name);
  }
}

}  // namespace
}  // namespace korvan
