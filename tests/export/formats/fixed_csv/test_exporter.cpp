#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/formats/fixed_csv/fixed_csv.hpp"
#include "export/save/export_message.hpp"
#include "recording/messages.hpp"
#include "tests/support/csv_values.hpp"
#include "tests/support/fakes.hpp"
#include "tools/recording_builder.hpp"

namespace korvan {
namespace {

using build::Entry;
using build::Record;
using build::Recording;
using testing::CsvLines;
using testing::FaultyInput;
using testing::FaultyOutput;
using testing::StepProgress;

struct Exported {
  ExportResult result;
  std::string text;
};

Exported Export(const std::vector<std::uint8_t>& bytes, ListedRecord record,
                Progress* progress = nullptr) {
  MemoryInput file(bytes);
  MemoryOutput out;
  StepProgress steps;
  Exported e;
  e.result = WriteFixedCsv(file, record, out, progress != nullptr ? *progress : steps);
  e.text = out.text();
  return e;
}

Exported ExportOne(const Record& r, ListedRecord record = {512, 1, 1}) {
  Recording file;
  file.Add(r, record.offset);
  return Export(file.bytes(), record);
}

Record EsdRecord() {
  Record r(0);
  r.Levels(3000, 2000).Calibration({1100, 1250, 1400, 1600, 1760, 1850, 1910, 2110, 2200, 2260});
  return r;
}

TEST(Exporter, NumberAndTimeColumns) {
  struct Case {
    std::uint32_t index;
    std::uint8_t s, m, h;
    const char* text;
  } cases[] = {
      {0, 0x07, 0x05, 0x49, "000000001,9:05:07 AM,"},
      {1, 0x00, 0x15, 0x21, "000000002,21:15:00,"},
      {11, 0x00, 0x30, 0x72, "000000012,12:30:00 PM,"},
      {12, 0x00, 0x00, 0x00, "000000013,0:00:00,"},
      {13, 0x00, 0x00, 0x61, "000000014,1:00:00 PM,"},
      {14, 0x00, 0x00, 0x23, "000000015,23:00:00,"},  // bit 5 is no flag in the 24-hour form
      {15, 0x00, 0x00, 0x05, "000000016,5:00:00,"},
      {16, 0xFF, 0xA5, 0xBF,
       "000000017,1115:105:1515,"},  // no BCD, no 12-hour bit: nibble by nibble
      {17, 0x00, 0x00, 0xE5, "000000018,5:00:00 PM,"},
  };
  Record r = EsdRecord();
  std::uint32_t next = 0;
  for (const auto& c : cases) {
    while (next < c.index) {
      r.AddEntry({});
      ++next;
    }
    r.AddEntry({0, c.s, c.m, c.h});
    ++next;
  }
  const auto lines = CsvLines(ExportOne(r).text);
  for (const auto& c : cases) {
    const auto& line = lines.at(2 + c.index);
    EXPECT_EQ(line.substr(0, std::string_view(c.text).size()), c.text);
  }
}

TEST(Exporter, FrameOfAnEsdRecord) {
  Record r = EsdRecord();
  r.Chars(34, "500").Date(0x14, 0x03, 0x45).AddEntry({1200, 0x07, 0x05, 0x49});
  const auto e = ExportOne(r, {512, 3, 7});
  const auto lines = CsvLines(e.text);
  ASSERT_EQ(lines.size(), 3U);
  EXPECT_EQ(lines[0].substr(0, 15), "Record \xB9 00003.");
  EXPECT_EQ(lines[0].substr(15, 19),
            "Tolal Events=000000");  // the copied text from its tenth character
  EXPECT_EQ(lines[0].substr(lines[0].size() - 5), "V;,,,");
  EXPECT_EQ(lines[0].back(), ',');
  EXPECT_EQ(lines[1], "   Number,   Time, Value(V),");
  EXPECT_EQ(e.result.status, ExportStatus::Complete);
  EXPECT_EQ(e.result.entriesDone, 1U);
  EXPECT_EQ(e.text.substr(e.text.size() - 2), "\r\n");
}

TEST(Exporter, FrameOfAPeakAverageRecordWithoutEntries) {
  const auto e = ExportOne(Record(7).Levels(1500, 1000));
  const auto lines = CsvLines(e.text);
  ASSERT_EQ(lines.size(), 2U);
  EXPECT_EQ(lines[1], "   Number,   Time,   Peak,   Average,");
  EXPECT_EQ(e.text.substr(e.text.size() - 2), "\r\n");
  EXPECT_EQ(e.result.status, ExportStatus::Complete);
}

TEST(Exporter, UnknownModeWritesTitleAndSummaryOnly) {
  Record r(5);
  r.AddEntry({}).AddEntry({});
  const auto e = ExportOne(r);
  EXPECT_EQ(e.text.find('\r'), std::string::npos);
  EXPECT_EQ(e.text.substr(e.text.size() - 8), "    //  ");
  EXPECT_EQ(e.text.size(), 15U + 89U - 9U);
  EXPECT_EQ(e.result.status, ExportStatus::UnknownMode);
}

TEST(Exporter, SixDigitListKeepsABlankBeforeTheCopiedText) {
  const auto e = ExportOne(EsdRecord(), {512, 99999, 100000});
  EXPECT_EQ(e.text.substr(0, 29), "Record \xB9 99999. Tolal Events=");
}

TEST(Exporter, NulInTheSummaryIsCopied) {
  Record r(3);
  r.Chars(33, std::string("1\0"
                          "2.5",
                          5))
      .Levels(12000, 10000);
  const auto text = ExportOne(r).text;
  EXPECT_NE(text.find(std::string(" Reference=1\0"
                                  "2.5 V;,,,\r\n",
                                  22)),
            std::string::npos);
}

TEST(Exporter, StopKeepsTheCompleteLines) {
  Record r = EsdRecord();
  for (int i = 0; i < 10; ++i) r.AddEntry({1200, 0, 0, 0});
  Recording file;
  file.Add(r);
  for (long k = 0; k <= 3; ++k) {
    StepProgress stop(k);
    const auto e = Export(file.bytes(), {512, 1, 1}, &stop);
    EXPECT_EQ(e.result.status, ExportStatus::Stopped);
    EXPECT_EQ(e.result.entriesDone, static_cast<std::uint32_t>(k));
    EXPECT_EQ(CsvLines(e.text).size(), 2U + static_cast<std::size_t>(k));
    EXPECT_EQ(e.text.substr(e.text.size() - 2), "\r\n");
  }
  StepProgress steps;
  Export(file.bytes(), {512, 1, 1}, &steps);
  EXPECT_EQ(steps.maximum, 10);
  EXPECT_EQ(steps.last, 10);
}

TEST(Exporter, RecordCutShortByTheEndOfTheFile) {
  struct Case {
    std::int8_t mode;
    std::size_t tail;  // bytes of the fourth entry inside the file
    std::uint32_t present;
  } cases[] = {
      {0, 5, 4},             // the ESD modes read bytes 0 to 4
      {0, 4, 3}, {7, 7, 3},  // the others read all eight
      {7, 8, 4}, {10, 0, 3},
  };
  for (const auto& c : cases) {
    Record r(c.mode);
    r.Levels(3000, 2000);
    for (int i = 0; i < 4; ++i) r.AddEntry({100, 0x01, 0x02, 0x03, 100});
    r.EventCount(10);
    auto bytes = r.Bytes();
    bytes.resize(96 + 3 * 8 + c.tail);
    Recording file;
    file.Add(Record(0), 0);
    file.Put(512, bytes);
    const auto e = Export(file.bytes(), {512, 1, 1});
    EXPECT_EQ(e.result.status, ExportStatus::CutShort);
    EXPECT_EQ(e.result.entriesPresent, c.present);
    EXPECT_EQ(e.result.entriesDone, c.present);
    EXPECT_EQ(CsvLines(e.text).size(), 2U + c.present);
    EXPECT_EQ(ExportMessage(e.result),
              "Record cut short: " + std::to_string(c.present) + " of 10 events");
  }
}

TEST(Exporter, HugeEventCountInATinyFileEndsAtOnce) {
  Record r(7);  // reads whole entries: none lies inside the file
  r.Levels(1500, 1000).EventCount(0xFFFFFFFF);
  const auto e = ExportOne(r);
  EXPECT_EQ(e.result.status, ExportStatus::CutShort);
  EXPECT_EQ(e.result.entriesPresent, 0U);
  EXPECT_EQ(CsvLines(e.text).size(), 2U);
}

TEST(Exporter, WriteFailureIsReported) {
  Record r = EsdRecord();
  for (int i = 0; i < 150000; ++i) r.AddEntry({1200, 0, 0, 0});
  Recording file;
  file.Add(r);
  MemoryInput in(file.bytes());
  for (int failFrom : {0, 1, 2, 5}) {
    FaultyOutput out(failFrom);
    StepProgress steps;
    const auto result = WriteFixedCsv(in, {512, 1, 1}, out, steps);
    EXPECT_EQ(result.status, ExportStatus::WriteError) << failFrom;
    EXPECT_EQ(ExportMessage(result), messages::kErrorFileWrite);
    EXPECT_EQ(result.error, std::errc::no_space_on_device) << "the output's reason, kept";
    EXPECT_EQ(out.writes, failFrom + 1) << "nothing is written after the failure";
  }
}

// The entry reads: where the large read of the body fails, each entry is read
// with a value read and a time read of its own, and those can fail too.
TEST(Exporter, FailedEntryReads) {
  Record r(7);
  r.Levels(1500, 1000);
  for (std::uint8_t i = 0; i < 6; ++i) r.AddEntry({1131, i, 0x01, 0x12, 931});
  Recording file;
  file.Add(r);
  const std::int64_t body = 512 + 96;
  const std::int64_t third = body + 2 * 8;

  {  // the body read fails once: the entries are read one by one and all written
    FaultyInput in(file.bytes());
    in.failRead = [&](int, std::int64_t at, std::size_t) { return at == body && in.reads < 3; };
    MemoryOutput out;
    StepProgress steps;
    EXPECT_EQ(WriteFixedCsv(in, {512, 1, 1}, out, steps).status, ExportStatus::Complete);
    EXPECT_EQ(CsvLines(out.text()).size(), 8U);
  }
  {  // the third entry's time read fails: no line for it (no time is made
     // up for it), and the export ends
    FaultyInput in(file.bytes());
    in.failRead = [&](int, std::int64_t at, std::size_t n) {
      return (at >= body && n > 8) || at == third + 2;
    };
    MemoryOutput out;
    StepProgress steps;
    const auto result = WriteFixedCsv(in, {512, 1, 1}, out, steps);
    EXPECT_EQ(result.status, ExportStatus::ReadError);
    EXPECT_EQ(ExportMessage(result), messages::kDiskReadError);
    EXPECT_EQ(result.error, std::errc::io_error) << "the time read's reason, not the large read's";
    EXPECT_EQ(result.entriesDone, 2U);
    const auto lines = CsvLines(out.text());
    ASSERT_EQ(lines.size(), 4U);
    EXPECT_EQ(lines[3].substr(0, 10), "000000002,");
  }
  {  // the third entry's value read fails: no line for it
    FaultyInput in(file.bytes());
    in.failRead = [&](int, std::int64_t at, std::size_t n) {
      return (at >= body && n > 8) || at == third;
    };
    MemoryOutput out;
    StepProgress steps;
    EXPECT_EQ(WriteFixedCsv(in, {512, 1, 1}, out, steps).status, ExportStatus::ReadError);
    EXPECT_EQ(CsvLines(out.text()).size(), 4U);
  }
}

}  // namespace
}  // namespace korvan
