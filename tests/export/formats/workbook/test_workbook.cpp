// The workbook as its XML holds it, against the fixed CSV and the chart's
// series of the same records: a sheet per record, numbers and date-times with
// the CSV's decimals (an exponent where they would not fit), overflows
// highlighted, long records over several sheets, charts for short ones, the
// Save All index linked to the sheets, and past a few hundred records one long
// sheet of every record's events; what is missing said in the file; the print
// setup; and the scratch files: in the temporary folder, never named there,
// gone however the export ends, the library's messages never shown, and a stop
// while the file is made giving it up.
#include <gtest/gtest.h>
#include <algorithm>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "export/formats/fixed_csv/fixed_csv.hpp"
#include "export/formats/workbook/workbook.hpp"
#include "export/save/export_message.hpp"
#include "export/save/save_all.hpp"
#include "export/save/save_record.hpp"
#include "export/views/record_series.hpp"
#include "recording/display_text.hpp"
#include "recording/header_decoder.hpp"
#include "recording/record_date.hpp"
#include "tests/support/csv_values.hpp"
#include "tests/support/fake_file_system.hpp"
#include "tests/support/fakes.hpp"
#include "tests/support/listed_records.hpp"
#include "tests/support/mode_records.hpp"
#include "tests/support/test_folder.hpp"
#include "tests/support/workbook_xml.hpp"
#include "tools/recording_builder.hpp"

namespace korvan {
namespace {

namespace chr = std::chrono;
namespace fs = std::filesystem;
using build::Record;
using build::Recording;
using testing::XlsxBook;
using testing::XlsxCell;
using testing::XlsxRow;
using testing::XlsxSheet;
using Bytes = std::vector<std::uint8_t>;

constexpr ListedRecord kListed{512, 1, 1};

Bytes FileOf(const Record& r) {
  Recording file;
  file.Add(r, 512);
  return file.bytes();
}

class WorkbookTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = testing::FreshTestFolder("korvan-workbook"); }
  void TearDown() override { fs::remove_all(dir_); }

  // The record's workbook, read back.
  std::optional<XlsxBook> Book(const Bytes& bytes, const WorkbookOptions& options = {},
                               ExportResult* result = nullptr, Progress* progress = nullptr) {
    MemoryInput in(bytes);
    MemoryOutput out;
    NoProgress quiet;
    const ExportResult r =
        ExportWorkbookRecord(in, kListed, out, progress != nullptr ? *progress : quiet, options);
    if (result != nullptr) *result = r;
    const fs::path file = dir_ / "book.xlsx";
    testing::WriteText(file, out.text());
    return testing::ReadXlsx(file);
  }

  fs::path dir_;
};

std::string Summary(const Record& r, std::int32_t listNumber) {
  const auto h = r.Bytes();
  return DisplayUtf8(
      ListText(DecodeHeader(std::span<const std::uint8_t, kHeaderSize>(h.data(), kHeaderSize),
                            listNumber - 1)
                   .line));
}

// A spreadsheet's days: from 1899-12-30, or without a date from the first
// day's midnight (so that the events keep their order when sorted).
double ExpectedDays(const std::optional<chr::year_month_day>& date, long long day,
                    double secondsOfDay) {
  const long long first =
      date ? (chr::sys_days(*date) - chr::sys_days(chr::year(1899) / 12 / 30)).count() : 0;
  return static_cast<double>(first + day) + secondsOfDay / 86400;
}

// The number format a value is shown with: the CSV's decimals where their text
// fits the 16-character value column, else an exponent (never ###).
std::string ExpectedFormat(double value, Notation notation) {
  static constexpr const char* kNotations[] = {"0", "0.000", "0.000E+00"};
  if (notation == Notation::Exponent) return kNotations[2];
  char text[400];
  std::snprintf(text, sizeof text, notation == Notation::Fixed ? "%.3f" : "%.0f", value);
  return std::string(text).size() <= 15 ? kNotations[static_cast<std::size_t>(notation)]
                                        : kNotations[2];
}

// A value as the workbook stores it: 16 significant digits.
bool Stores(double stored, double value) {
  return std::abs(stored - value) <= 1e-15 * std::abs(value);
}

std::vector<testing::ModeCase> Cases() {
  std::vector<testing::ModeCase> cases = testing::ModeCases();
  const std::size_t undated = cases.size();
  for (std::size_t i = 0; i < undated; ++i) {
    testing::ModeCase dated = cases[i];
    dated.what += ", dated 14/03/2025";
    dated.record.Date(0x14, 0x03, 0x45);
    cases.push_back(std::move(dated));
  }
  return cases;
}

TEST_F(WorkbookTest, EveryEventIsARowOfNumbersAndDateTimes) {
  static constexpr const char* kStates[] = {"", "overflow", "infinite", "none"};
  for (const auto& c : Cases()) {
    SCOPED_TRACE(c.what);
    const Bytes bytes = FileOf(c.record);
    MemoryInput in(bytes);
    MemoryOutput csv;
    NoProgress quiet;
    WriteFixedCsv(in, kListed, csv, quiet);
    const auto events = testing::CsvEvents(csv.text());
    const RecordSeries series = ReadRecordSeries(in, kListed, 0, quiet);
    const auto header = c.record.Bytes();
    const auto date =
        RecordDate(std::span<const std::uint8_t, kHeaderSize>(header.data(), kHeaderSize));
    const auto notation =
        ValueColumnsOf(
            DecodeHeader(std::span<const std::uint8_t, kHeaderSize>(header.data(), kHeaderSize), 0)
                .settings)
            ->notation;

    ExportResult result;
    const auto book = Book(bytes, {}, &result);
    ASSERT_TRUE(book);
    EXPECT_EQ(result.status, ExportStatus::Complete);
    ASSERT_EQ(book->sheets.size(), 1U);
    const auto& sheet = book->sheets[0];
    EXPECT_EQ(sheet.name, "00001 " + series.modeName);
    EXPECT_NE(sheet.xml.find(
                  R"(<pane ySplit="2" topLeftCell="A3" activePane="bottomLeft" state="frozen"/>)"),
              std::string::npos);
    ASSERT_EQ(sheet.rows.size(), 2 + events.size());
    EXPECT_EQ(sheet.rows[0].At("A")->value, Summary(c.record, 1));
    std::vector<std::string> titles;
    for (const auto& cell : sheet.rows[1].cells) titles.push_back(cell.value);
    const std::string unit = " (" + series.unit + ")";
    const std::vector<std::string> esdTitles{"Event",       "Time",       "Value" + unit,
                                             "Value state", "Time state", "Note"};
    const std::vector<std::string> peakAverageTitles{
        "Event",          "Time",          "Peak" + unit, "Peak state",
        "Average" + unit, "Average state", "Time state",  "Note"};
    EXPECT_EQ(titles, series.count == 1 ? esdTitles : peakAverageTitles);
    EXPECT_EQ(book->Charts(), 1U);

    long long day = 0;
    double previous = -1;
    for (std::size_t i = 0; i < events.size(); ++i) {
      SCOPED_TRACE("event " + std::to_string(i + 1));
      const XlsxRow& row = sheet.rows[2 + i];
      EXPECT_EQ(row.number, 3 + i);
      ASSERT_NE(row.At("A"), nullptr);
      EXPECT_EQ(row.At("A")->value, std::to_string(i + 1));
      EXPECT_EQ(book->StyleOf(*row.At("A")).numberFormat, "0");
      if (events[i].timeOfDay < previous) ++day;
      previous = events[i].timeOfDay;
      const auto* time = row.At("B");
      ASSERT_NE(time, nullptr);
      EXPECT_EQ(time->type, "");
      EXPECT_NEAR(time->number(), ExpectedDays(date, day, events[i].timeOfDay), 1e-9);
      if (i > 0) {
        EXPECT_LT(sheet.rows[1 + i].At("B")->number(), time->number()) << "sorted as they came";
      }
      EXPECT_EQ(book->StyleOf(*time).numberFormat, date ? "yyyy-mm-dd hh:mm:ss" : "hh:mm:ss");
      for (std::size_t s = 0; s < series.count; ++s) {
        const ColumnValue& v = series.series[s][i].value;
        const std::string column(1, static_cast<char>('C' + 2 * s));
        const std::string stateColumn(1, static_cast<char>('D' + 2 * s));
        const auto* value = row.At(column);
        const auto* state = row.At(stateColumn);
        EXPECT_EQ(state == nullptr ? "" : state->value, kStates[static_cast<std::size_t>(v.state)]);
        if (v.state == ColumnValue::State::Number || v.state == ColumnValue::State::Overflow) {
          ASSERT_NE(value, nullptr);
          EXPECT_TRUE(Stores(value->number(), v.value)) << value->value << " for " << v.value;
          EXPECT_EQ(book->StyleOf(*value).numberFormat, ExpectedFormat(v.value, notation))
              << v.value;
          const bool overflow = v.state == ColumnValue::State::Overflow;
          EXPECT_EQ(book->StyleOf(*value).filled, overflow);
          if (overflow) {
            EXPECT_TRUE(book->StyleOf(*state).filled);
          }
        } else {
          EXPECT_EQ(value, nullptr) << "no number";
        }
      }
    }
  }
}

TEST_F(WorkbookTest, ARecordLongerThanASheetGoesOnWithTheSameTitles) {
  Record r(3);
  r.Levels(5000, 3000).Date(0x14, 0x03, 0x45);
  std::vector<int> readings(9, 1500);
  testing::AddEntries(r, 3600, 1, readings);
  WorkbookOptions options;
  options.sheetRows = 6;  // four events a sheet
  const auto book = Book(FileOf(r), options);
  ASSERT_TRUE(book);
  ASSERT_EQ(book->sheets.size(), 3U);
  const char* names[] = {"00001 ESD_RAW", "00001 ESD_RAW (2)", "00001 ESD_RAW (3)"};
  std::uint32_t event = 0;
  for (std::size_t k = 0; k < 3; ++k) {
    const auto& sheet = book->sheets[k];
    SCOPED_TRACE(sheet.name);
    EXPECT_EQ(sheet.name, names[k]);
    ASSERT_GE(sheet.rows.size(), 3U);
    EXPECT_LE(sheet.rows.size(), 6U);
    EXPECT_EQ(sheet.rows[0].At("A")->value, Summary(r, 1));
    EXPECT_EQ(sheet.rows[1].At("C")->value, "Value (V)");
    EXPECT_NE(sheet.xml.find("state=\"frozen\""), std::string::npos);
    for (std::size_t i = 2; i < sheet.rows.size(); ++i) {
      EXPECT_EQ(sheet.rows[i].At("A")->value, std::to_string(++event));
    }
  }
  EXPECT_EQ(event, 9U) << "every event";
  EXPECT_EQ(book->Charts(), 0U) << "no chart for a record over several sheets";
}

TEST_F(WorkbookTest, ChartsUpToTheirLimitOfEvents) {
  for (const int events : {0, 1, 5, 6}) {
    SCOPED_TRACE(std::to_string(events) + " events");
    Record r(7);
    r.Levels(1269, 769);
    testing::AddEntries(r, 3600, 60, std::vector<int>(static_cast<std::size_t>(events), 1300),
                        std::vector<int>(static_cast<std::size_t>(events), 1200));
    WorkbookOptions options;
    options.chartedEvents = 5;
    const auto book = Book(FileOf(r), options);
    ASSERT_TRUE(book);
    const bool charted = events >= 1 && events <= 5;
    ASSERT_EQ(book->Charts(), charted ? 1U : 0U);
    if (!charted) continue;
    const auto chart = testing::UnzipPart(dir_ / "book.xlsx", "xl/charts/chart1.xml");
    ASSERT_TRUE(chart);
    // Peak and average against the time, from row 3 to the last event's.
    for (const char column : {'B', 'C', 'E'}) {
      const std::string cell = std::string("$") + column + "$";
      std::string range = "<c:f>'00001 EMI_EF'!" + cell + "3";
      if (events > 1) range += ":" + cell + std::to_string(2 + events);
      EXPECT_NE(chart->find(range + "</c:f>"), std::string::npos) << range;
    }
  }
}

TEST_F(WorkbookTest, ATimeStampThatIsNoTimeHasNoTimeAndItsTextInTheTimeState) {
  Record r(0);
  r.Calibration(testing::kCalibrationCounts).Levels(3000, 2000).Date(0x14, 0x03, 0x45);
  r.AddEntry({1700, 0x00, 0x00, 0x10}).AddEntry({1700, 0x00, 0x0A, 0x49});
  r.AddEntry({1700, 0x00, 0x00, 0x09});
  const auto book = Book(FileOf(r));
  ASSERT_TRUE(book);
  const auto& rows = book->sheets[0].rows;
  ASSERT_EQ(rows.size(), 5U);
  EXPECT_EQ(rows[1].At("E")->value, "Time state");
  EXPECT_EQ(rows[3].At("B"), nullptr) << "no time, nor a text that looks like one";
  ASSERT_NE(rows[3].At("E"), nullptr);
  EXPECT_EQ(rows[3].At("E")->value, "no time of day: 9:010:00 AM");
  EXPECT_NE(rows[3].At("C"), nullptr) << "its value is still there";
  EXPECT_EQ(rows[2].At("E"), nullptr);
  // The next time is earlier than the last one that was a time: the next day.
  EXPECT_NEAR(rows[4].At("B")->number(), ExpectedDays(chr::year(2025) / 3 / 14, 1, 9 * 3600), 1e-9);
}

TEST_F(WorkbookTest, TheSummaryLineIsTextWhateverItsBytes) {
  Record r(7);
  r.Levels(1269, 769).Chars(33, "0060").Chars(41, "010");
  r.ReferenceFlag(1).Chars(48, "<&>\"\x01\xB5\xFF");
  r.AddEntry({1300, 0, 0, 0x10, 1200});
  const auto book = Book(FileOf(r));
  ASSERT_TRUE(book);
  const std::string summary = book->sheets[0].rows[0].At("A")->value;
  EXPECT_EQ(summary, Summary(r, 1));
  EXPECT_NE(summary.find("<&>\"\xE2\x90\x81\xC2\xB5\xC3\xBF"), std::string::npos) << summary;
}

TEST_F(WorkbookTest, AnUnknownModeIsASheetOfItsSummaryLine) {
  Record r(5);
  r.AddEntry({1, 0, 0, 0x10});
  ExportResult result;
  const auto book = Book(FileOf(r), {}, &result);
  ASSERT_TRUE(book);
  EXPECT_EQ(result.status, ExportStatus::UnknownMode);
  ASSERT_EQ(book->sheets.size(), 1U);
  EXPECT_EQ(book->sheets[0].name, "00001 RECORD");
  ASSERT_EQ(book->sheets[0].rows.size(), 2U);
  EXPECT_EQ(book->sheets[0].rows[0].At("A")->value, Summary(r, 1));
  EXPECT_EQ(book->sheets[0].rows[1].At("A")->value, "unknown sensor mode: no values written");
}

TEST_F(WorkbookTest, SaveAllListsTheRecordsLinkedToTheirSheets) {
  Recording file;
  const auto rf =
      file.Add(Record(10).Levels(1100, 1000).Options(2).AddEntry({1000, 0, 0, 0x10, 990}));
  const auto cdm = file.Add(Record(0)
                                .Calibration(testing::kCalibrationCounts)
                                .Levels(3000, 2000)
                                .AddEntry({1700, 0, 0, 0x10})
                                .AddEntry({1700, 0, 0, 0x11}));
  const fs::path recording = dir_ / "two.esd";
  testing::WriteText(recording, std::string(file.bytes().begin(), file.bytes().end()));
  MemoryInput in(file.bytes());
  // List order: the last record first.
  const RecordList list =
      testing::ListOf(in, {static_cast<std::int32_t>(cdm), static_cast<std::int32_t>(rf)});
  const fs::path target = dir_ / "all.xlsx";
  testing::WriteText(target, "an older workbook");
  NoProgress quiet;
  const SaveAllResult run =
      SaveAllRecords(LocalFileSystem(), in, list, target, FormatOf(SaveFormat::Workbook), quiet);
  EXPECT_EQ(run.status, ExportStatus::Complete);
  EXPECT_EQ(run.saved, 2U);
  EXPECT_FALSE(run.outputFailed);
  EXPECT_EQ(testing::Slurp(dir_ / "all.xlsx.BAK"), "an older workbook");
  const auto book = testing::ReadXlsx(target);
  ASSERT_TRUE(book);
  ASSERT_EQ(book->sheets.size(), 4U);
  EXPECT_EQ(book->sheets[0].name, "Records");
  EXPECT_EQ(book->sheets[1].name, "Statistics");
  EXPECT_EQ(book->sheets[2].name, "00001 ESD_CDM");
  EXPECT_EQ(book->sheets[3].name, "00002 RF");
  const auto& index = book->sheets[0];
  ASSERT_EQ(index.rows.size(), 3U);
  EXPECT_EQ(index.rows[0].At("C")->value, "Sheets");
  EXPECT_EQ(index.rows[0].At("E")->value, "Note");
  EXPECT_EQ(index.rows[0].At("F")->value, "Summary line");
  const std::string events[] = {"2", "1"};
  for (std::size_t k = 0; k < 2; ++k) {
    const auto& row = index.rows[1 + k];
    const auto& sheet = book->sheets[2 + k];
    SCOPED_TRACE(sheet.name);
    EXPECT_EQ(row.At("A")->value, std::to_string(k + 1));
    EXPECT_EQ(row.At("B")->value, sheet.name);
    EXPECT_EQ(row.At("C")->value, "1");
    EXPECT_EQ(row.At("D")->value, events[k]);
    EXPECT_EQ(row.At("E"), nullptr) << "nothing missing";
    EXPECT_EQ(row.At("F")->value, sheet.rows[0].At("A")->value);
    EXPECT_TRUE(row.At("F")->value.starts_with(k == 0 ? "00001.   " : "00002.   "));
    for (const char* column : {"B", "F"}) {
      const std::string link = std::string("<hyperlink ref=\"") + column + std::to_string(2 + k) +
                               "\" location=\"'" + sheet.name + "'!A1\"";
      EXPECT_NE(index.xml.find(link), std::string::npos) << link;
    }
  }
  // After the index, a row of statistics per record, linked to its sheet: the
  // least and largest values are those of its sheet's value cells.
  const auto& statistics = book->sheets[1];
  ASSERT_EQ(statistics.rows.size(), 3U);
  EXPECT_EQ(statistics.rows[0].At("O")->value, "Value/peak largest");
  EXPECT_EQ(statistics.rows[0].At("V")->value, "Value/peak largest state");
  EXPECT_EQ(statistics.rows[0].At("W")->value, "Value/peak at top");
  EXPECT_EQ(statistics.rows[0].At("X")->value, "Value/peak at floor");
  const std::string modes[] = {"ESD_CDM", "RF"};
  for (std::size_t k = 0; k < 2; ++k) {
    const auto& row = statistics.rows[1 + k];
    const auto& sheet = book->sheets[2 + k];
    SCOPED_TRACE(sheet.name);
    EXPECT_EQ(row.At("A")->value, std::to_string(k + 1));
    EXPECT_EQ(row.At("B")->value, sheet.name);
    EXPECT_EQ(row.At("C")->value, modes[k]);
    EXPECT_EQ(row.At("E")->value, events[k]);
    EXPECT_EQ(row.At("N")->number(), sheet.rows[2].At("C")->number());
    EXPECT_EQ(row.At("O")->number(), sheet.rows[2].At("C")->number());
    EXPECT_EQ(row.At("P")->value, "1") << "the first event of the largest value";
    // The values at the range's limits: an ESD level's top and floor, an RF
    // scale's overflow limit, which has no floor.
    ASSERT_NE(row.At("W"), nullptr);
    EXPECT_EQ(row.At("X") != nullptr, k == 0);
    const std::string link =
        "<hyperlink ref=\"B" + std::to_string(2 + k) + "\" location=\"'" + sheet.name + "'!A1\"";
    EXPECT_NE(statistics.xml.find(link), std::string::npos) << link;
  }
}

TEST_F(WorkbookTest, AWorkbookThatCannotBeWrittenIsAWriteError) {
  Record r(3);
  r.Levels(5000, 3000).AddEntry({1500, 0, 0, 0x10});
  const Bytes bytes = FileOf(r);
  testing::FakeFileSystem fs;
  fs.failWriteFrom = 0;
  MemoryInput in(bytes);
  NoProgress quiet;
  const ExportResult result =
      SaveRecord(fs, in, kListed, dir_ / "out.xlsx", FormatOf(SaveFormat::Workbook), quiet);
  EXPECT_EQ(result.status, ExportStatus::WriteError);
  EXPECT_EQ(result.error, std::errc::no_space_on_device);
  EXPECT_EQ(result.entriesDone, 1U) << "the walk ended; the copy failed";
}

// An ESD_RAW record of the given readings, one a second from 10:00:00.
Record RawRecord(std::size_t events) {
  Record r(3);
  r.Levels(5000, 3000).Date(0x14, 0x03, 0x45);
  testing::AddEntries(r, 10 * 3600, 1, std::vector<int>(events, 1500));
  return r;
}

// The record of `events` entries of zeros: 00:00:00 and the same value each.
Bytes LongRecord(std::uint32_t events) {
  Recording file;
  file.Add(Record(3).Levels(5000, 3000).Date(0x14, 0x03, 0x45).EventCount(events));
  file.Resize(512 + 96 + 8 * std::size_t{events});
  return file.bytes();
}

std::vector<std::string> Listing(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  return names;
}

// Asks for a stop once the file is being made, at its second poll there: the
// first finds no stop, so the one after is the making's own.
class StopWhileMade final : public Progress {
 public:
  StopWhileMade() : Progress(Polling::EveryStep) {}
  void SetProgress(std::int64_t) override {}
  bool StopRequested() override { return making > 0 && ++pollsWhileMade > 1; }
  void MakingFile() override { ++making; }
  int making = 0;
  int pollsWhileMade = 0;
};

TEST_F(WorkbookTest, ARecordWithoutACalendarDateCountsItsDaysShownAsTimesOfDay) {
  Record r(3);
  r.Levels(5000, 3000).Date(0x31, 0x02, 0x45);  // 31 February
  r.AddEntry({1500, 0x50, 0x59, 0x23}).AddEntry({1500, 0x10, 0x00, 0x00});
  r.AddEntry({1500, 0x00, 0x00, 0x23}).AddEntry({1500, 0x20, 0x00, 0x01});
  const auto book = Book(FileOf(r));
  ASSERT_TRUE(book);
  const auto& rows = book->sheets[0].rows;
  ASSERT_EQ(rows.size(), 6U);
  const double expected[] = {(23 * 3600 + 59 * 60 + 50) / 86400.0, 1 + 10 / 86400.0, 1 + 23 / 24.0,
                             2 + (3600 + 20) / 86400.0};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(rows[2 + i].At("B")->number(), expected[i], 1e-9) << "event " << i + 1;
    EXPECT_EQ(book->StyleOf(*rows[2 + i].At("B")).numberFormat, "hh:mm:ss");
  }
}

TEST_F(WorkbookTest, ValuesTooWideForFixedDecimalsAndTheirChartAxisHaveAnExponent) {
  Record r(3);
  r.Levels(1040, 1020).Date(0x14, 0x03, 0x45);  // one count per dB: up to 1e36 V and past
  testing::AddEntries(r, 13 * 3600, 2, {1000, 1500, 1600, 1700, 1760});
  const auto book = Book(FileOf(r));
  ASSERT_TRUE(book);
  const auto& rows = book->sheets[0].rows;
  ASSERT_EQ(rows.size(), 7U);
  EXPECT_EQ(book->StyleOf(*rows[2].At("C")).numberFormat, "0.000") << rows[2].At("C")->value;
  for (std::size_t i = 3; i < rows.size(); ++i) {
    EXPECT_GE(rows[i].At("C")->number(), 1e15);
    EXPECT_EQ(book->StyleOf(*rows[i].At("C")).numberFormat, "0.000E+00") << rows[i].At("C")->value;
  }
  const auto chart = testing::UnzipPart(dir_ / "book.xlsx", "xl/charts/chart1.xml");
  ASSERT_TRUE(chart);
  EXPECT_NE(chart->find("formatCode=\"0.000E+00\""), std::string::npos);
}

// A record's ending as the index and the record's first row say it, in either
// layout. Each case follows a plain record that goes on over a second sheet.
TEST_F(WorkbookTest, WhatIsMissingIsSaidInTheIndexAndTheRecordsFirstRow) {
  struct Case {
    const char* what;
    Record record;
    const char* mode;
    long stopAfter;  // polls before a stop; negative: none
    const char* indexNote;
    const char* firstRowNote;
    std::size_t events;
  };
  Record cutShort = RawRecord(2);
  cutShort.EventCount(92);
  Record empty(10);  // a peak and average entry lies beyond the header's bytes
  empty.Levels(1100, 1000).EventCount(5);
  Record unknown(5);
  unknown.AddEntry({1, 0, 0, 0x10});
  const std::vector<Case> cases{
      {"complete", RawRecord(3), "ESD_RAW", -1, "", "", 3},
      {"cut short", cutShort, "ESD_RAW", -1, "cut short: 2 of 92 events",
       "cut short: 2 of 92 events", 2},
      {"cut short, no entry", empty, "RF", -1, "cut short: 0 of 5 events",
       "cut short: 0 of 5 events", 0},
      {"unknown mode", unknown, "RECORD", -1, "unknown sensor mode: no values written",
       "unknown sensor mode: no values written", 0},
      {"stopped", RawRecord(10), "ESD_RAW", 3, "stopped after 3 of 10 events", "", 3},
  };
  for (const WorkbookLayout layout : {WorkbookLayout::SheetPerRecord, WorkbookLayout::OneSheet}) {
    const bool oneSheet = layout == WorkbookLayout::OneSheet;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (oneSheet ? ", one sheet" : ", a sheet each"));
      Recording file;
      const auto first = file.Add(RawRecord(5));
      const auto second = file.Add(c.record);
      MemoryInput in(file.bytes());
      WorkbookOptions options;
      options.sheetRows = 6;  // four events a sheet
      options.sheetPerRecordLimit = 1;
      options.records = oneSheet ? 2 : 1;
      ASSERT_EQ(LayoutOf(options), layout);
      Workbook workbook(true, options);
      NoProgress quiet;
      testing::StepProgress stopping(c.stopAfter);
      workbook.Add(in, {static_cast<std::int32_t>(first), 1, 1}, quiet);
      const ExportResult result =
          workbook.Add(in, {static_cast<std::int32_t>(second), 2, 2}, stopping);
      EXPECT_EQ(result.entriesDone, c.events);
      MemoryOutput out;
      std::error_code error;
      ASSERT_TRUE(workbook.Finish(out, error, stopping)) << error.message();
      testing::WriteText(dir_ / "book.xlsx", out.text());
      const auto book = testing::ReadXlsx(dir_ / "book.xlsx");
      ASSERT_TRUE(book);
      const auto& index = book->sheets[0].rows;
      ASSERT_EQ(index.size(), 3U);
      EXPECT_EQ(index[0].At("C")->value, oneSheet ? "First row" : "Sheets");
      const XlsxRow& line = index[2];
      EXPECT_EQ(line.At("E") == nullptr ? "" : line.At("E")->value, c.indexNote);
      EXPECT_EQ(line.At("D")->value, std::to_string(c.events));
      const std::string sheetName = line.At("B")->value;
      const XlsxSheet* sheet = book->Sheet(sheetName);
      ASSERT_NE(sheet, nullptr) << sheetName;
      const auto firstRow =
          oneSheet ? static_cast<std::uint32_t>(std::stoul(line.At("C")->value)) : 1U;
      const std::string link = "location=\"'" + sheetName + "'!A" + std::to_string(firstRow) + "\"";
      EXPECT_NE(book->sheets[0].xml.find(link), std::string::npos) << link;
      if (oneSheet) {
        // The plain record's five events fill the first sheet and begin the next.
        EXPECT_EQ(sheetName, "Events (2)");
        EXPECT_EQ(firstRow, 4U);
        const XlsxRow& row = sheet->rows.at(firstRow - 1);
        EXPECT_EQ(row.At("A")->value, "2");
        EXPECT_EQ(row.At("B")->value, c.mode);
        EXPECT_EQ(row.At("K") == nullptr ? "" : row.At("K")->value, c.firstRowNote);
        std::size_t events = 0;
        for (const XlsxRow& r : sheet->rows) {
          if (r.number > 2 && r.At("A")->value == "2" && r.At("C") != nullptr) ++events;
        }
        EXPECT_EQ(events, c.events);
      } else {
        EXPECT_EQ(sheetName, std::string("00002 ") + c.mode);
        // After the values and their states and the time's state; for an
        // unknown mode, below the summary line.
        const std::string mode = c.mode;
        const auto& rows = sheet->rows;
        const XlsxCell* note = mode == "RECORD"  ? (rows.size() > 1 ? rows[1].At("A") : nullptr)
                               : rows.size() > 2 ? rows[2].At(mode == "RF" ? "H" : "F")
                                                 : nullptr;
        EXPECT_EQ(note == nullptr ? "" : note->value, c.firstRowNote);
        std::size_t events = 0;
        for (const XlsxRow& r : rows) events += r.number > 2 && r.At("A") != nullptr ? 1U : 0U;
        EXPECT_EQ(events, c.events);
      }
    }
  }
}

TEST_F(WorkbookTest, ManyRecordsGoOnOneLongSheetWithTheirRecordModeAndUnit) {
  Recording file;
  std::vector<std::int32_t> offsets;
  offsets.push_back(static_cast<std::int32_t>(file.Add(RawRecord(2))));
  Record rf(10);
  rf.Levels(1100, 1000).Options(2).AddEntry({1000, 0, 0, 0x10, 990});
  offsets.push_back(static_cast<std::int32_t>(file.Add(rf)));
  Record undated(3);
  undated.Levels(5000, 3000).Date(0x31, 0x02, 0x45);
  undated.AddEntry({1500, 0x00, 0x00, 0x23}).AddEntry({1500, 0x00, 0x0A, 0x49});
  offsets.push_back(static_cast<std::int32_t>(file.Add(undated)));
  MemoryInput in(file.bytes());
  WorkbookOptions options;
  options.sheetPerRecordLimit = 2;
  options.records = offsets.size();
  Workbook workbook(true, options);
  NoProgress quiet;
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    const auto n = static_cast<std::int32_t>(i + 1);
    EXPECT_EQ(workbook.Add(in, {offsets[i], n, n}, quiet).status, ExportStatus::Complete);
  }
  MemoryOutput out;
  std::error_code error;
  ASSERT_TRUE(workbook.Finish(out, error));
  testing::WriteText(dir_ / "book.xlsx", out.text());
  const auto book = testing::ReadXlsx(dir_ / "book.xlsx");
  ASSERT_TRUE(book);
  ASSERT_EQ(book->sheets.size(), 3U);
  EXPECT_EQ(book->sheets[1].name, "Statistics");
  EXPECT_EQ(book->sheets[2].name, "Events");
  EXPECT_EQ(book->Charts(), 0U);
  const auto& rows = book->sheets[2].rows;
  ASSERT_EQ(rows.size(), 2U + 5U);
  std::vector<std::string> titles;
  for (const auto& cell : rows[1].cells) titles.push_back(cell.value);
  EXPECT_EQ(titles, (std::vector<std::string>{"Record", "Mode", "Event", "Time", "Value or peak",
                                              "Value or peak state", "Average", "Average state",
                                              "Unit", "Time state", "Note"}));
  EXPECT_NE(book->sheets[2].xml.find(R"(state="frozen")"), std::string::npos);
  struct Expected {
    const char* record;
    const char* mode;
    const char* event;
    const char* unit;
    bool average;
  };
  const Expected expected[] = {{"1", "ESD_RAW", "1", "V", false},
                               {"1", "ESD_RAW", "2", "V", false},
                               {"2", "RF", "1", "dBm", true},
                               {"3", "ESD_RAW", "1", "V", false},
                               {"3", "ESD_RAW", "2", "V", false}};
  for (std::size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE("row " + std::to_string(3 + i));
    const XlsxRow& row = rows[2 + i];
    EXPECT_EQ(row.At("A")->value, expected[i].record);
    EXPECT_EQ(row.At("B")->value, expected[i].mode);
    EXPECT_EQ(row.At("C")->value, expected[i].event);
    EXPECT_NE(row.At("E"), nullptr);
    EXPECT_EQ(row.At("G") != nullptr, expected[i].average);
    EXPECT_EQ(row.At("I")->value, expected[i].unit);
  }
  EXPECT_EQ(book->StyleOf(*rows[2].At("D")).numberFormat, "yyyy-mm-dd hh:mm:ss");
  EXPECT_EQ(book->StyleOf(*rows[5].At("D")).numberFormat, "hh:mm:ss");
  EXPECT_NEAR(rows[5].At("D")->number(), 23 / 24.0, 1e-9);
  EXPECT_EQ(rows[6].At("D"), nullptr);
  EXPECT_EQ(rows[6].At("J")->value, "no time of day: 9:010:00 AM");
  const auto& index = book->sheets[0].rows;
  ASSERT_EQ(index.size(), 4U);
  const char* firstRows[] = {"3", "5", "6"};
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(index[1 + k].At("B")->value, "Events");
    EXPECT_EQ(index[1 + k].At("C")->value, firstRows[k]);
    const Record& record = k == 0 ? RawRecord(2) : k == 1 ? rf : undated;
    EXPECT_EQ(index[1 + k].At("F")->value, Summary(record, static_cast<std::int32_t>(k + 1)));
  }
}

TEST_F(WorkbookTest, EverySheetPrintsLandscapeOnePageWideWithItsTitlesOnEachPage) {
  for (const std::size_t records : {std::size_t{2}, kSheetPerRecordLimit + 1}) {
    SCOPED_TRACE(std::to_string(records) + " records");
    Recording file;
    std::vector<std::int32_t> offsets;
    for (std::size_t i = 0; i < 2; ++i) {
      offsets.push_back(static_cast<std::int32_t>(file.Add(RawRecord(3))));
    }
    MemoryInput in(file.bytes());
    WorkbookOptions options;
    options.records = records;
    Workbook workbook(true, options);
    NoProgress quiet;
    for (std::size_t i = 0; i < offsets.size(); ++i) {
      const auto n = static_cast<std::int32_t>(i + 1);
      workbook.Add(in, {offsets[i], n, n}, quiet);
    }
    MemoryOutput out;
    std::error_code error;
    ASSERT_TRUE(workbook.Finish(out, error));
    testing::WriteText(dir_ / "book.xlsx", out.text());
    const auto book = testing::ReadXlsx(dir_ / "book.xlsx");
    const auto names = testing::UnzipPart(dir_ / "book.xlsx", "xl/workbook.xml");
    ASSERT_TRUE(book && names);
    // The index, the statistics, then the records' sheets (or the one long sheet).
    ASSERT_EQ(book->sheets.size(), records == 2 ? 4U : 3U);
    for (std::size_t k = 0; k < book->sheets.size(); ++k) {
      const XlsxSheet& sheet = book->sheets[k];
      SCOPED_TRACE(sheet.name);
      EXPECT_NE(sheet.xml.find(R"(<pageSetUpPr fitToPage="1"/>)"), std::string::npos);
      EXPECT_NE(sheet.xml.find(R"(<pageSetup fitToHeight="0" orientation="landscape"/>)"),
                std::string::npos);
      const bool plain = sheet.name.find(' ') == std::string::npos;
      const std::string quoted = plain ? sheet.name : "'" + sheet.name + "'";
      const std::string titles =
          "<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"" + std::to_string(k) + "\">" +
          quoted + (k == 0 || sheet.name == "Statistics" ? "!$1:$1" : "!$1:$2") + "</definedName>";
      EXPECT_NE(names->find(titles), std::string::npos) << titles;
    }
  }
}

// While it is made, the temporary folder holds the workbook's own folder
// alone, whose files have no names; afterwards nothing.
TEST_F(WorkbookTest, ItsScratchFilesHaveNoNameInTheTemporaryFolderAndAreGoneAfterwards) {
  const fs::path scratch = dir_ / "tmp";
  fs::create_directories(scratch);
  WorkbookOptions options;
  options.scratchFolder = scratch;
  options.sheetRows = 1000;  // sheets of their own, each with a scratch file
  // What the folder holds under a name from one look to the next while the
  // rows are written. The library names each file of its own for the moment
  // between making and unlinking it, which a look may catch; a file kept
  // under a name is seen twice.
  class Looking final : public Progress {
   public:
    explicit Looking(const fs::path& folder) : Progress(Polling::EveryStep), folder_(folder) {}
    void SetProgress(std::int64_t) override {}
    bool StopRequested() override {
      std::vector<std::string> now;
      for (const auto& name : Listing(folder_)) {
        if (!name.starts_with("korvan-workbook-") || !fs::is_directory(folder_ / name)) {
          now.push_back(name);
          continue;
        }
        for (const auto& inside : Listing(folder_ / name)) now.push_back(name + "/" + inside);
      }
      for (const auto& name : now) {
        if (std::find(before_.begin(), before_.end(), name) != before_.end()) seen.push_back(name);
      }
      before_ = std::move(now);
      return false;
    }
    std::vector<std::string> seen;

   private:
    fs::path folder_;
    std::vector<std::string> before_;
  } looking(scratch);
  ExportResult result;
  ASSERT_TRUE(Book(LongRecord(5000), options, &result, &looking));
  EXPECT_EQ(result.status, ExportStatus::Complete);
  EXPECT_EQ(looking.seen, std::vector<std::string>{}) << "nothing named while it is made";
  EXPECT_EQ(Listing(scratch), std::vector<std::string>{});
}

// Runs the check in a child process, whose limits it may lower for good, and
// gives what the check returned and what the child wrote to stderr.
struct ChildRun {
  std::string said;
  std::string errors;
};
ChildRun InChild(const fs::path& dir, const std::function<std::string()>& check) {
  const fs::path errors = dir / "child-stderr.txt";
  int fds[2];
  EXPECT_EQ(::pipe(fds), 0);
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(err, STDERR_FILENO);
    const std::string said = check();
    std::fflush(stderr);
    if (::write(fds[1], said.data(), said.size()) < 0) ::_exit(2);
    ::_exit(0);
  }
  ::close(fds[1]);
  ChildRun run;
  char chunk[4096];
  for (ssize_t n; (n = ::read(fds[0], chunk, sizeof chunk)) > 0;) {
    run.said.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child ended with " << status;
  run.errors = testing::Slurp(errors);
  return run;
}

// A result as a line of text a child process can tell: its status, whether
// its error is the errno, the error's words, what reached the output.
std::string Told(const ExportResult& r, std::errc errc, std::size_t written) {
  return std::to_string(static_cast<int>(r.status)) + "|" + (r.error == errc ? "errno" : "other") +
         "|" + r.error.message() + "|" + std::to_string(written);
}

TEST_F(WorkbookTest, AScratchFileThatCannotBeWrittenFailsWithTheFolderAndReason) {
  // A file system that takes no more than 64 KiB a file, as a full one would:
  // the rows' scratch file fails long before the workbook would be made.
  const fs::path scratch = dir_ / "tmp";
  fs::create_directories(scratch);
  const Bytes bytes = FileOf(RawRecord(5000));
  const ChildRun run = InChild(dir_, [&] {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit small{64 * 1024, 64 * 1024};
    ::setrlimit(RLIMIT_FSIZE, &small);
    MemoryInput in(bytes);
    MemoryOutput out;
    NoProgress quiet;
    WorkbookOptions options;
    options.scratchFolder = scratch;
    return Told(ExportWorkbookRecord(in, kListed, out, quiet, options), std::errc::file_too_large,
                out.text().size());
  });
  EXPECT_EQ(run.said, std::to_string(static_cast<int>(ExportStatus::WriteError)) +
                          "|errno|temporary folder (TMPDIR) " + scratch.string() + ": " +
                          std::make_error_code(std::errc::file_too_large).message() + "|0");
  EXPECT_EQ(run.errors, "") << "none of the library's lines";
  EXPECT_EQ(Listing(scratch), std::vector<std::string>{});
}

TEST_F(WorkbookTest, PastTheOpenFilesASheetEachFailsWithTheReasonAndOneLongSheetDoesNot) {
  const fs::path scratch = dir_ / "tmp";
  fs::create_directories(scratch);
  Recording file;
  std::vector<std::int32_t> offsets;
  for (int i = 0; i < 12; ++i) offsets.push_back(static_cast<std::int32_t>(file.Add(RawRecord(2))));
  const auto run = [&](std::size_t records) {
    return InChild(dir_, [&] {
      // The sanitizers check a class the first time they meet it, with a pipe
      // of their own: the reasons' classes are met before the files run out.
      {
        MemoryInput in(FileOf(RawRecord(1)));
        MemoryOutput out;
        NoProgress quiet;
        WorkbookOptions missing;
        missing.scratchFolder = dir_ / "missing";
        const ExportResult failed = ExportWorkbookRecord(in, kListed, out, quiet, missing);
        if (failed.error != std::errc::no_such_file_or_directory) return failed.error.message();
      }
      // A few open files more than are open now.
      const auto open = static_cast<rlim_t>(Listing("/proc/self/fd").size());
      const rlimit few{open + 8, open + 8};
      ::setrlimit(RLIMIT_NOFILE, &few);
      MemoryInput in(file.bytes());
      WorkbookOptions options;
      options.scratchFolder = scratch;
      options.sheetPerRecordLimit = 2;
      options.records = records;
      Workbook workbook(true, options);
      NoProgress quiet;
      ExportResult last;
      for (std::size_t i = 0; i < offsets.size() && last.status == ExportStatus::Complete; ++i) {
        const auto n = static_cast<std::int32_t>(i + 1);
        last = workbook.Add(in, {offsets[i], n, n}, quiet);
      }
      MemoryOutput out;
      std::error_code error;
      const bool made = workbook.Finish(out, error);
      return Told(last, std::errc::too_many_files_open, out.text().size()) + "|" +
             (made ? "made" : error.message());
    });
  };
  const ChildRun each = run(2);
  EXPECT_TRUE(each.said.starts_with(std::to_string(static_cast<int>(ExportStatus::WriteError)) +
                                    "|errno|temporary folder (TMPDIR) " + scratch.string() + ": " +
                                    std::make_error_code(std::errc::too_many_files_open).message() +
                                    "|0|"))
      << each.said;
  EXPECT_EQ(each.errors, "") << "none of the library's lines";
  const ChildRun one = run(offsets.size());
  EXPECT_TRUE(one.said.starts_with("0|other|") && one.said.ends_with("|made")) << one.said;
  EXPECT_EQ(one.errors, "");
  EXPECT_EQ(Listing(scratch), std::vector<std::string>{});
}

TEST_F(WorkbookTest, ATemporaryFolderThatCannotBeUsedIsAnErrorNamingIt) {
  const fs::path file = dir_ / "a-file";
  testing::WriteText(file, "not a folder");
  struct Case {
    fs::path folder;
    bool byTmpdir;  // given as TMPDIR, else as the option
    std::errc reason;
  };
  const Case cases[] = {
      {dir_ / "missing", false, std::errc::no_such_file_or_directory},
      {file, false, std::errc::not_a_directory},
      {dir_ / "missing", true, std::errc::no_such_file_or_directory},
  };
  const auto before = Listing(fs::current_path());
  const char* tmpdir = std::getenv("TMPDIR");
  const std::string kept = tmpdir != nullptr ? tmpdir : "";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder.string() + (c.byTmpdir ? " as TMPDIR" : ""));
    WorkbookOptions options;
    if (c.byTmpdir) {
      ::setenv("TMPDIR", c.folder.c_str(), 1);
    } else {
      options.scratchFolder = c.folder;
    }
    MemoryInput in(FileOf(RawRecord(2)));
    MemoryOutput out;
    NoProgress quiet;
    ::testing::internal::CaptureStderr();
    const ExportResult result = ExportWorkbookRecord(in, kListed, out, quiet, options);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    if (tmpdir != nullptr) {
      ::setenv("TMPDIR", kept.c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
    EXPECT_EQ(result.status, ExportStatus::WriteError);
    EXPECT_EQ(result.error, c.reason);
    EXPECT_EQ(result.error.message(), "temporary folder (TMPDIR) " + c.folder.string() + ": " +
                                          std::make_error_code(c.reason).message());
    EXPECT_EQ(out.text(), "");
  }
  EXPECT_EQ(Listing(fs::current_path()), before) << "nothing put in the current folder instead";
}

TEST_F(WorkbookTest, AStopWhileTheFileIsMadeGivesItUpAndAStopBeforeDoesNot) {
  const fs::path scratch = dir_ / "tmp";
  fs::create_directories(scratch);
  constexpr std::uint32_t kEvents = 200'000;
  const Bytes bytes = LongRecord(kEvents);
  WorkbookOptions options;
  options.scratchFolder = scratch;

  {
    SCOPED_TRACE("a stop while the file is made");
    StopWhileMade stop;
    ExportResult result;
    MemoryInput in(bytes);
    MemoryOutput out;
    result = ExportWorkbookRecord(in, kListed, out, stop, options);
    EXPECT_EQ(result.status, ExportStatus::Stopped);
    EXPECT_EQ(result.error, OutputOutcome::StoppedWhileMade);
    EXPECT_EQ(result.entriesDone, kEvents);
    EXPECT_EQ(out.text(), "") << "nothing written";
    EXPECT_EQ(stop.making, 1);
    EXPECT_EQ(StoppedMessage(result, FormatOf(SaveFormat::Workbook)),
              "stopped while the workbook was being made; nothing written");
    EXPECT_EQ(WithReason(StoppedMessage(result, FormatOf(SaveFormat::Workbook)), result.error),
              "stopped while the workbook was being made; nothing written");
    EXPECT_EQ(Listing(scratch), std::vector<std::string>{}) << "the scratch files gone with it";
  }
  {
    SCOPED_TRACE("made in this process, which nothing stops");
    WorkbookOptions here = options;
    here.makeInChild = false;
    StopWhileMade stop;
    ExportResult result;
    const auto book = Book(LongRecord(1000), here, &result, &stop);
    ASSERT_TRUE(book);
    EXPECT_EQ(result.status, ExportStatus::Complete);
    EXPECT_EQ(book->sheets[0].rows.size(), 2U + 1000U);
  }
  {
    SCOPED_TRACE("a stop while the rows are written");
    testing::StepProgress stop(10);  // and it stays asked for
    ExportResult result;
    const auto book = Book(bytes, options, &result, &stop);
    ASSERT_TRUE(book);
    EXPECT_EQ(result.status, ExportStatus::Stopped);
    EXPECT_FALSE(result.error);
    EXPECT_EQ(book->sheets[0].rows.size(), 2U + 10U) << "the workbook of the rows written";
  }
  {
    SCOPED_TRACE("the same stop of a save given up (the window closed): not made");
    testing::StepProgress abandoned(10);
    abandoned.abandoned = true;
    MemoryInput in(bytes);
    MemoryOutput out;
    const ExportResult result = ExportWorkbookRecord(in, kListed, out, abandoned, options);
    EXPECT_EQ(result.status, ExportStatus::Stopped);
    EXPECT_EQ(result.error, OutputOutcome::StoppedWhileMade);
    EXPECT_EQ(out.text(), "") << "nothing written";
  }
  EXPECT_EQ(Listing(scratch), std::vector<std::string>{});
}

TEST_F(WorkbookTest, SaveAllStoppedWhileTheWorkbookIsMadeHoldsNothing) {
  Recording file;
  std::vector<std::int32_t> offsets;
  offsets.push_back(static_cast<std::int32_t>(file.Add(RawRecord(3))));
  offsets.push_back(static_cast<std::int32_t>(
      file.Add(Record(3).Levels(5000, 3000).Date(0x14, 0x03, 0x45).EventCount(200'000))));
  file.Resize(file.bytes().size() + 8 * 200'000);
  MemoryInput in(file.bytes());
  const fs::path scratch = dir_ / "tmp";
  fs::create_directories(scratch);
  const char* tmpdir = std::getenv("TMPDIR");
  const std::string kept = tmpdir != nullptr ? tmpdir : "";
  ::setenv("TMPDIR", scratch.c_str(), 1);
  StopWhileMade stop;
  const SaveAllResult run = SaveAllRecords(LocalFileSystem(), in, testing::ListOf(in, offsets),
                                           dir_ / "all.xlsx", FormatOf(SaveFormat::Workbook), stop);
  if (tmpdir != nullptr) {
    ::setenv("TMPDIR", kept.c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
  EXPECT_EQ(stop.making, 1) << "the whole run's progress hears of the making";
  EXPECT_EQ(run.status, ExportStatus::Stopped);
  // Given up before it was made: nothing put in place, the name as it was.
  EXPECT_FALSE(run.outputFailed);
  EXPECT_EQ(run.kept, OutputKept::Nothing);
  EXPECT_EQ(run.saved, 0U);
  ASSERT_EQ(run.records.size(), 2U);
  EXPECT_EQ(run.records[1].result.status, ExportStatus::Complete);
  EXPECT_FALSE(fs::exists(dir_ / "all.xlsx"));
  EXPECT_EQ(Listing(scratch), std::vector<std::string>{});
}
}  // namespace
}  // namespace korvan
