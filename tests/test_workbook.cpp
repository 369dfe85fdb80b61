// The workbook as its XML holds it, against the fixed CSV and the chart's
// series of the same records: a sheet per record, numbers and date-times with
// the CSV's decimals, overflows highlighted, long records over several sheets,
// charts for short ones, and the Save All index linked to the sheets.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "export/fixed_csv.hpp"
#include "export/record_series.hpp"
#include "export/save_all.hpp"
#include "export/save_record.hpp"
#include "export/workbook.hpp"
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
using testing::XlsxRow;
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

// A spreadsheet's days: from 1899-12-30, or without a date from the first day.
double ExpectedDays(const std::optional<chr::year_month_day>& date, long long day,
                    double secondsOfDay) {
  const long long first =
      date ? (chr::sys_days(*date) - chr::sys_days(chr::year(1899) / 12 / 30)).count() : 0;
  // Without a calendar date the time of day alone.
  return static_cast<double>(date ? first + day : 0) + secondsOfDay / 86400;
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
  static constexpr const char* kNotations[] = {"0", "0.000", "0.000E+00"};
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
    const std::vector<std::string> esdTitles{"Event", "Time", "Value" + unit, "Value state"};
    const std::vector<std::string> peakAverageTitles{
        "Event", "Time", "Peak" + unit, "Peak state", "Average" + unit, "Average state"};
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
          EXPECT_EQ(book->StyleOf(*value).numberFormat,
                    kNotations[static_cast<std::size_t>(notation)]);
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

TEST_F(WorkbookTest, ATimeStampThatIsNoTimeKeepsTheCsvText) {
  Record r(0);
  r.Calibration(testing::kCalibrationCounts).Levels(3000, 2000).Date(0x14, 0x03, 0x45);
  r.AddEntry({1700, 0x00, 0x00, 0x10}).AddEntry({1700, 0x00, 0x0A, 0x49});
  r.AddEntry({1700, 0x00, 0x00, 0x09});
  const auto book = Book(FileOf(r));
  ASSERT_TRUE(book);
  const auto& rows = book->sheets[0].rows;
  ASSERT_EQ(rows.size(), 5U);
  EXPECT_EQ(rows[3].At("B")->type, "inlineStr");
  EXPECT_EQ(rows[3].At("B")->value, "9:010:00 AM");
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
  ASSERT_EQ(book->sheets[0].rows.size(), 1U);
  EXPECT_EQ(book->sheets[0].rows[0].At("A")->value, Summary(r, 1));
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
  ASSERT_EQ(book->sheets.size(), 3U);
  EXPECT_EQ(book->sheets[0].name, "Records");
  EXPECT_EQ(book->sheets[1].name, "00001 ESD_CDM");
  EXPECT_EQ(book->sheets[2].name, "00002 RF");
  const auto& index = book->sheets[0];
  ASSERT_EQ(index.rows.size(), 3U);
  EXPECT_EQ(index.rows[0].At("E")->value, "Summary line");
  const std::string events[] = {"2", "1"};
  for (std::size_t k = 0; k < 2; ++k) {
    const auto& row = index.rows[1 + k];
    SCOPED_TRACE(book->sheets[1 + k].name);
    EXPECT_EQ(row.At("A")->value, std::to_string(k + 1));
    EXPECT_EQ(row.At("B")->value, book->sheets[1 + k].name);
    EXPECT_EQ(row.At("C")->value, "1");
    EXPECT_EQ(row.At("D")->value, events[k]);
    EXPECT_EQ(row.At("E")->value, book->sheets[1 + k].rows[0].At("A")->value);
    EXPECT_TRUE(row.At("E")->value.starts_with(k == 0 ? "00001.   " : "00002.   "));
    for (const char* column : {"B", "E"}) {
      const std::string link = std::string("<hyperlink ref=\"") + column + std::to_string(2 + k) +
                               "\" location=\"'" + book->sheets[1 + k].name + "'!A1\"";
      EXPECT_NE(index.xml.find(link), std::string::npos) << link;
    }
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

}  // namespace
}  // namespace korvan
