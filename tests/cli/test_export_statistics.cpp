// export --threshold and --shifts: the workbook's Statistics sheet counts
// with them what stats counts (read back from the sheet and compared with
// stats' CSV of the same recording), the CSVs stay as they are, and they are
// read as stats reads them.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cli_fixture.hpp"
#include "export/formats/output_format.hpp"
#include "tests/support/csv_values.hpp"
#include "tests/support/workbook_xml.hpp"
#include "tools/recording_builder.hpp"

namespace korvan::testing {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kAsked{"-t", "100V", "-t", "2V/m", "--shifts", "06:00,18:00"};

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t from = 0;
  for (auto at = line.find(','); at != std::string::npos; at = line.find(',', from)) {
    fields.push_back(line.substr(from, at - from));
    from = at + 1;
  }
  fields.push_back(line.substr(from));
  return fields;
}

// stats' CSV of a record, by quantity, statistic, bin and threshold:
// "value/hour/9//100.0" → "3.0"; the day rows by quantity and threshold.
struct StatsRows {
  std::vector<std::string> quantities;  // in the record's order
  std::map<std::string, std::string> values;
  std::map<std::string, std::vector<double>> days;
};

std::map<std::string, StatsRows> ByRecord(const std::string& csv) {
  std::map<std::string, StatsRows> records;
  const auto lines = CsvLines(csv);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const auto f = Fields(lines[i]);
    StatsRows& r = records[f[0]];
    const std::string& quantity = f[2];
    const std::string& statistic = f[3];
    if (statistic == "numbers") r.quantities.push_back(quantity);
    if (statistic == "day") {
      r.days[quantity + "/" + f[7]].push_back(std::strtod(f[8].c_str(), nullptr));
    }
    r.values[quantity + "/" + statistic + "/" + f[4] + f[5] + "/" + f[7]] = f[8];
  }
  return records;
}

// What stats says for a title of the Statistics sheet's columns after the
// value groups; nothing for a column it gives no number for.
std::optional<double> StatsValue(const std::string& title, const StatsRows& r) {
  // The thresholds as the sheet's titles and the CSV's threshold field give them.
  const std::map<std::string, std::string> thresholds{{"100 V", "100.0"}, {"2 V/m", "2.0"}};
  const auto number = [](const std::string& text) -> std::optional<double> {
    if (text.empty()) return std::nullopt;
    return std::strtod(text.c_str(), nullptr);
  };
  const auto at = [&](const std::string& key) -> std::optional<double> {
    const auto it = r.values.find(key);
    return it == r.values.end() ? std::nullopt : number(it->second);
  };
  // "Events 09h", "Events 06:00".
  const auto bin = [](const std::string& name) {
    if (name.ends_with("h")) {
      return "hour/" + std::to_string(std::stoi(name.substr(0, 2)));
    }
    return "shift/" + name + ":00";  // the CSV's shifts to the second
  };
  if (title == "Days") {
    const auto it = r.days.find("/");
    return it == r.days.end() ? std::nullopt : std::optional<double>(it->second.size());
  }
  if (title.starts_with("Events ")) return at("/" + bin(title.substr(7)) + "/");
  const bool average = title.starts_with("Average ");
  const std::size_t g = average ? 1 : 0;
  if (g >= r.quantities.size()) return std::nullopt;
  const std::string& quantity = r.quantities[g];
  std::string rest = title.substr(average ? 8 : 11);  // after "Value/peak "
  const bool days = rest.starts_with("days ");
  if (days) rest = rest.substr(5);
  rest = rest.substr(3);  // "≥"
  for (const auto& [name, field] : thresholds) {
    if (!rest.starts_with(name)) continue;
    const std::string after = rest.substr(name.size());
    if (days) {
      const auto it = r.days.find(quantity + "/" + field);
      if (it == r.days.end()) return std::nullopt;
      return static_cast<double>(
          std::count_if(it->second.begin(), it->second.end(), [](double n) { return n > 0; }));
    }
    if (after.empty()) return at(quantity + "/at_or_above//" + field);
    return at(quantity + "/" + bin(after.substr(1)) + "/" + field);
  }
  ADD_FAILURE() << "a title of no threshold asked: " << title;
  return std::nullopt;
}

// The column letters of a cell's reference: "AB" of "AB12".
std::string ColumnOf(const std::string& ref) {
  return ref.substr(0, ref.find_first_of("0123456789"));
}

class ExportStatisticsTest : public CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    demo_ = build::DemoRecording();
    demoPath_ = Write("demo.esd", demo_).string();
  }
  std::vector<std::string> With(std::vector<std::string> args,
                                const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }

  std::vector<std::uint8_t> demo_;
  std::string demoPath_;
};

TEST_F(ExportStatisticsTest, TheStatisticsSheetCountsAsStatsDoes) {
  if (!FormatOf(SaveFormat::Workbook).available()) GTEST_SKIP() << "a build without workbooks";
  ASSERT_EQ(
      Run(With({"export", demoPath_, "--all", "-f", "xlsx", "-o", "all.xlsx"}, kAsked)).status, 0);
  const RunResult stats = Run(With({"stats", demoPath_, "--all", "-f", "csv"}, kAsked));
  ASSERT_EQ(stats.status, 0) << stats.err;
  const auto records = ByRecord(stats.out);

  const auto book = ReadXlsx(work_ / "all.xlsx");
  ASSERT_TRUE(book);
  const XlsxSheet* sheet = book->Sheet("Statistics");
  ASSERT_NE(sheet, nullptr);
  ASSERT_EQ(sheet->rows.size(), 1 + records.size());
  // The titles after the value groups: the thresholds, 24 hours and 2 shifts
  // (their events and per group and threshold those at or above), the days.
  std::vector<std::pair<std::string, std::string>> titles;  // column, title
  bool after = false;
  for (const XlsxCell& cell : sheet->rows[0].cells) {
    if (after) titles.emplace_back(ColumnOf(cell.ref), cell.value);
    after = after || cell.value == "Average at floor";
  }
  ASSERT_EQ(titles.size(), 4 + (24 + 2) * 5 + 5U);
  EXPECT_EQ(titles[0].second,
            "Value/peak \xE2\x89\xA5"
            "100 V");
  EXPECT_EQ(titles[4].second, "Events 00h");
  EXPECT_EQ(titles[5 + 23 * 5 + 1].second,
            "Value/peak \xE2\x89\xA5"
            "2 V/m 23h");
  EXPECT_EQ(titles[4 + 24 * 5 + 5].second, "Events 18:00");
  EXPECT_EQ(titles.back().second,
            "Average days \xE2\x89\xA5"
            "2 V/m");

  std::size_t counted = 0;
  for (std::size_t k = 1; k < sheet->rows.size(); ++k) {
    const XlsxRow& row = sheet->rows[k];
    const std::string record = row.At("A")->value;
    SCOPED_TRACE("record " + record);
    ASSERT_TRUE(records.contains(record));
    for (const auto& [column, title] : titles) {
      const std::optional<double> expected = StatsValue(title, records.at(record));
      const XlsxCell* cell = row.At(column);
      ASSERT_EQ(cell != nullptr, expected.has_value()) << title;
      if (cell == nullptr) continue;
      EXPECT_EQ(cell->number(), *expected) << title;
      if (*expected > 0 && title.find("\xE2\x89\xA5") != std::string::npos) ++counted;
    }
  }
  EXPECT_GT(counted, 20U) << "events at or above the thresholds, not zeros alone";
}

TEST_F(ExportStatisticsTest, TheCsvsAreTheSameWithThemOrWithout) {
  const std::vector<std::vector<std::string>> cases{
      {"export", demoPath_, "-r", "9", "-o", "-"},
      {"export", demoPath_, "-r", "9", "-f", "tidy", "-o", "-"},
      {"export", demoPath_, "--all", "-f", "tidy", "-o", "-"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args[2] + " " + args[4]);
    const RunResult plain = Run(args);
    const RunResult asked = Run(With(args, kAsked));
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(asked.status, 0) << asked.err;
    EXPECT_FALSE(plain.out.empty());
    EXPECT_EQ(asked.out, plain.out);
  }
  // Every record as the fixed CSV, a file each.
  ASSERT_EQ(Run({"export", demoPath_, "--all", "-o", "plain"}).status, 0);
  ASSERT_EQ(Run(With({"export", demoPath_, "--all", "-o", "asked"}, kAsked)).status, 0);
  const auto names = Names(work_ / "plain");
  ASSERT_EQ(Names(work_ / "asked"), names);
  for (const std::string& name : names) {
    EXPECT_EQ(Read(work_ / "asked" / name), Read(work_ / "plain" / name)) << name;
  }
}

TEST_F(ExportStatisticsTest, TheyAreReadAsStatsReadsThem) {
  const struct {
    std::vector<std::string> asked;
    std::string said;
  } cases[] = {
      {{"-t", "100X"}, "korvan-convert: --threshold 100X: "},
      {{"--shifts", "25:00"}, "korvan-convert: --shifts 25:00: "},
  };
  for (const auto& c : cases) {
    const RunResult export_ = Run(With({"export", demoPath_, "--all", "-o", "out"}, c.asked));
    const RunResult stats = Run(With({"stats", demoPath_}, c.asked));
    EXPECT_EQ(export_.status, 1);
    EXPECT_TRUE(export_.err.starts_with(c.said)) << export_.err;
    EXPECT_EQ(export_.err, stats.err);
    EXPECT_FALSE(fs::exists(work_ / "out")) << "nothing written";
  }
}

// An RF record dated 14 March 2025 on its dBm scale: peaks of -10 and -5 dBm
// at 13:59:58 and 13:59:59.
build::Record DatedRf() {
  build::Record r(10);
  r.Levels(1100, 1000).Options(2).Attenuation(0).Date(0x14, 0x03, 0x45);
  r.AddEntry({1200, 0x58, 0x59, 0x13, 1290, 0}).AddEntry({1250, 0x59, 0x59, 0x13, 1290, 0});
  return r;
}

TEST_F(ExportStatisticsTest, AWorkbookOfRecordingsEndsItsStatisticsWithTheirSummary) {
  if (!FormatOf(SaveFormat::Workbook).available()) GTEST_SKIP() << "a build without workbooks";
  build::Recording small;
  small.Add(DatedRf());
  Write("b.esd", small.bytes());
  Write("a.esd", demo_);
  // b first: the ranking (by the events at or above 100 V) puts a first.
  const std::vector<std::string> asked{"b.esd", "a.esd", "--all", "-t", "100V", "-t", "-7dBm"};
  ASSERT_EQ(Run(With({"export", "-f", "xlsx", "-o", "both.xlsx"}, asked)).status, 0);
  const RunResult stats = Run(With({"stats", "-f", "csv"}, asked));
  ASSERT_EQ(stats.status, 0) << stats.err;
  // stats' summary rows by recording ("" for the totals) and statistic.
  std::map<std::string, std::map<std::string, std::vector<std::string>>> summary;
  for (const std::string& line : CsvLines(stats.out)) {
    const auto f = Fields(line);
    for (const std::string prefix : {"recording_", "total_"}) {
      if (!f[3].starts_with(prefix)) continue;
      std::string key = f[3].substr(prefix.size());
      if (key == "at_or_above") key += " " + f[7];
      if (key == "max") key += " " + f[9];
      summary[f[16]][key] = f;
    }
  }
  ASSERT_EQ(summary.size(), 3U);

  const auto book = ReadXlsx(work_ / "both.xlsx");
  ASSERT_TRUE(book);
  const XlsxSheet* sheet = book->Sheet("Statistics");
  ASSERT_NE(sheet, nullptr);
  // The records' rows (14 + 1), a blank row, then the summary's titles.
  const auto titlesAt = std::find_if(sheet->rows.begin(), sheet->rows.end(), [](const XlsxRow& r) {
    return r.At("A") != nullptr && r.At("A")->value == "Recording" && r.number > 1;
  });
  ASSERT_NE(titlesAt, sheet->rows.end());
  EXPECT_EQ(titlesAt->number, 1 + 15 + 2U);
  std::map<std::string, std::string> columns;  // title → column
  for (const XlsxCell& cell : titlesAt->cells) columns[cell.value] = ColumnOf(cell.ref);
  // The sheet's titles and the CSV's statistic (and value field) they stand for.
  const std::vector<std::pair<std::string, std::string>> checked{
      {"Records", "records"},
      {"Incomplete", "incomplete"},
      {"Events", "events"},
      {"Monitored (s)", "monitored"},
      {"Gaps", "gaps"},
      {"Gap time (s)", "gap_time"},
      {"Events per hour", "event_rate"},
      {"\xE2\x89\xA5-7 dBm", "at_or_above -7.0"},
      {"\xE2\x89\xA5"
       "100 V",
       "at_or_above 100.0"},
      {"Largest (dBm)", "max dBm"},
      {"Largest (V)", "max V"}};
  const std::vector<std::pair<std::string, std::string>> rows{
      {"b.esd", "b.esd"}, {"a.esd", "a.esd"}, {"total", ""}};
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const XlsxRow& row = *(titlesAt + 1 + static_cast<std::ptrdiff_t>(k));
    const auto& [name, recording] = rows[k];
    SCOPED_TRACE(name);
    ASSERT_EQ(row.At("A")->value, name);
    const auto& expected = summary.at(recording);
    for (const auto& [title, key] : checked) {
      ASSERT_TRUE(columns.contains(title)) << title;
      const XlsxCell* cell = row.At(columns[title]);
      if (!expected.contains(key)) {
        EXPECT_EQ(cell, nullptr) << title;
        continue;
      }
      ASSERT_NE(cell, nullptr) << title;
      EXPECT_NEAR(cell->number(), std::strtod(expected.at(key)[8].c_str(), nullptr), 1e-9) << title;
    }
    const XlsxCell* rank = row.At(columns["Rank"]);
    if (recording.empty()) {
      EXPECT_EQ(rank, nullptr);
    } else {
      ASSERT_NE(rank, nullptr);
      EXPECT_EQ(rank->value, expected.at("rank")[8].substr(0, 1));
    }
    // The largest dBm value's record and event, as stats has them.
    if (expected.contains("max dBm")) {
      EXPECT_EQ(row.At(columns["Largest (dBm) record"])->value, expected.at("max dBm")[0]);
      EXPECT_EQ(row.At(columns["Largest (dBm) event"])->value, expected.at("max dBm")[11]);
    }
  }
  EXPECT_EQ(summary.at("a.esd").at("rank")[8], "1.0") << "a ranks first, though given second";

  // Each day's shifts across the recordings, in stats' order: shift, events.
  std::vector<std::pair<std::string, std::string>> shifts;
  for (const std::string& line : CsvLines(stats.out)) {
    const auto f = Fields(line);
    if (f[3] == "day_shift_events") shifts.emplace_back(f[5].substr(0, 5), f[8]);
  }
  ASSERT_FALSE(shifts.empty());
  const auto shiftTitles = std::find_if(
      sheet->rows.begin(), sheet->rows.end(),
      [](const XlsxRow& r) { return r.At("B") != nullptr && r.At("B")->value == "Shift"; });
  ASSERT_NE(shiftTitles, sheet->rows.end());
  for (std::size_t k = 0; k < shifts.size(); ++k) {
    const XlsxRow& row = *(shiftTitles + 1 + static_cast<std::ptrdiff_t>(k));
    ASSERT_NE(row.At("C"), nullptr) << k;
    EXPECT_EQ(row.At("B")->value, shifts[k].first) << k;
    EXPECT_NEAR(row.At("C")->number(), std::strtod(shifts[k].second.c_str(), nullptr), 1e-9) << k;
  }
}

}  // namespace
}  // namespace korvan::testing
