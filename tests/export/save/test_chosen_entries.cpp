// Some of a record's events saved in each format through the record's writers
// and save flow: every line (row, sheet row) is the record's own export's for
// those events, on a clock that passes midnight between events not chosen;
// the events of rows selected in any order of the table; their statistics;
// and finding a row by what its event holds, in the table's order.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "export/formats/output_format.hpp"
#include "export/save/save_record.hpp"
#include "export/statistics/threshold_rule.hpp"
#include "export/views/chosen_tally.hpp"
#include "export/views/event_rows.hpp"
#include "export/views/record_entries.hpp"
#include "export/views/row_find.hpp"
#include "export/walk/chosen_entries.hpp"
#include "tests/support/fakes.hpp"
#include "tests/support/mode_records.hpp"
#include "tests/support/test_folder.hpp"
#include "tools/recording_builder.hpp"
#ifdef KORVAN_HAVE_WORKBOOK
#include "tests/support/workbook_xml.hpp"
#endif

namespace korvan {
namespace {

namespace fs = std::filesystem;
using build::Record;
using build::Recording;
using testing::Bcd;
using Key = RowOrder::Key;

constexpr std::uint32_t kEntries = 6'000;
constexpr ListedRecord kListed{512, 1, 1};

// EMI field strength, peak and average from a pseudo-random walk (some above
// the limit); the clock steps back an hour every 40 events: a day more each
// time, mostly between events a filter does not keep.
Record FieldRecord() {
  Record r(7);
  r.Levels(1269, 769).Options(1).Date(0x14, 0x03, 0x45);  // limit 147 dBµV/m at reading 1401
  std::uint32_t x = 7;
  int t = 22 * 3600;
  for (std::uint32_t i = 0; i < kEntries; ++i) {
    x = x * 1103515245U + 12345U;
    auto peak = static_cast<std::int16_t>(1000 + (x >> 16) % 300);
    if (i % 97 == 5) peak = 1500;
    const auto average = static_cast<std::int16_t>(peak - 30 - static_cast<int>((x >> 8) % 40));
    t = i % 40 == 39 ? (t + 86400 - 3600) % 86400 : (t + 1) % 86400;
    r.AddEntry({peak, Bcd(t % 60), Bcd(t / 60 % 60), Bcd(t / 3600), average, 0});
  }
  return r;
}

class ChosenEntriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file_.Add(FieldRecord(), 512);
    folder_ = testing::FreshTestFolder("chosen");
    MemoryInput input(file_.bytes());
    NoProgress quiet;
    whole_ = ReadRecordSeries(input, kListed, 700, quiet);
    full_ = ReadRecordSeries(input, kListed, 0, quiet);
  }
  void TearDown() override { fs::remove_all(folder_); }

  EventRows Rows(RowOrder order, RowFilter filter) {
    MemoryInput input(file_.bytes());
    NoProgress quiet;
    return EventRows::Make(input, kListed, whole_, order, filter, quiet);
  }
  // The whole record in a format, and the chosen entries of it.
  fs::path Save(const OutputFormat& format, const EntryChoice* choice, const std::string& name) {
    MemoryInput input(file_.bytes());
    NoProgress quiet;
    const fs::path path = folder_ / name;
    const ExportResult result =
        choice == nullptr
            ? SaveRecord(LocalFileSystem(), input, kListed, path, format, quiet)
            : SaveChosenEntries(LocalFileSystem(), input, kListed, *choice, path, format, quiet);
    EXPECT_EQ(result.status, ExportStatus::Complete);
    EXPECT_EQ(result.kept, OutputKept::Whole);
    if (choice != nullptr && choice->count > 0) {
      EXPECT_EQ(result.entriesDone, choice->count);
      EXPECT_EQ(result.EventCount, choice->count);
    }
    return path;
  }
  // The entries a choice takes, by brute force.
  std::vector<std::uint32_t> Taken(const EntryChoice& choice) const {
    MemoryInput input(file_.bytes());
    NoProgress quiet;
    RecordEntries entries(input, kListed, whole_);
    std::vector<std::uint32_t> taken;
    for (std::uint32_t i = 0; i < kEntries; ++i) {
      if (choice.Chosen(i, entries.At(i)->bytes)) taken.push_back(i);
    }
    return taken;
  }

  Recording file_;
  fs::path folder_;
  RecordSeries whole_;
  RecordSeries full_;
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find("\r\n", at);
    lines.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 2;
  }
  return lines;
}

TEST_F(ChosenEntriesTest, EachFormatHoldsTheRecordsOwnLinesOfTheChosenEvents) {
  RowFilter filter;
  filter.atOrAbove = 135;
  filter.column = 1;
  filter.least = 110;
  filter.range = EntryRange{100, 5'900};
  const auto rows = std::make_shared<const EventRows>(Rows({}, filter));
  MemoryInput input(file_.bytes());
  NoProgress quiet;
  const std::optional<EntryChoice> choice = ChoiceOfRows(rows, input, kListed, {}, quiet);
  ASSERT_TRUE(choice);
  const std::vector<std::uint32_t> taken = Taken(*choice);
  ASSERT_EQ(taken.size(), rows->size());
  ASSERT_GT(taken.size(), 100U);
  ASSERT_LT(taken.size(), kEntries / 4);
  EXPECT_EQ(choice->note,
            "events 101 to 5900; peak or average at or above 135 dBµV/m; average at or above "
            "110 dBµV/m");

  // The fixed CSV: the record's frame, then its lines of those events.
  const auto all = Lines(testing::Slurp(Save(FormatOf(SaveFormat::Csv), nullptr, "all.csv")));
  const auto some = Lines(testing::Slurp(Save(FormatOf(SaveFormat::Csv), &*choice, "some.csv")));
  ASSERT_EQ(all.size(), 2 + kEntries);
  ASSERT_EQ(some.size(), 2 + taken.size());
  EXPECT_EQ(some[0], all[0]);
  EXPECT_EQ(some[1], all[1]);
  for (std::size_t i = 0; i < taken.size(); ++i) EXPECT_EQ(some[2 + i], all[2 + taken[i]]);

  // The tidy CSV: its header, then the record's rows of those events, their
  // days on the record's clock.
  const auto allRows =
      Lines(testing::Slurp(Save(FormatOf(SaveFormat::Tidy), nullptr, "all_tidy.csv")));
  const auto someRows =
      Lines(testing::Slurp(Save(FormatOf(SaveFormat::Tidy), &*choice, "some_tidy.csv")));
  ASSERT_EQ(allRows.size(), 1 + 2 * kEntries);
  ASSERT_EQ(someRows.size(), 1 + 2 * taken.size());
  EXPECT_EQ(someRows[0], allRows[0]);
  for (std::size_t i = 0; i < taken.size(); ++i) {
    for (std::size_t q = 0; q < 2; ++q) {
      EXPECT_EQ(someRows[1 + 2 * i + q], allRows[1 + 2 * taken[i] + q]);
    }
  }
  EXPECT_NE(someRows.back().find(",2025-08-02 20:35:38,average,129.1,dBµV/m,ok,141,"),
            std::string::npos)
      << someRows.back();

#ifdef KORVAN_HAVE_WORKBOOK
  // The workbook: the record's cells of those events, its first row's note
  // saying it holds a selection.
  const auto allBook = testing::ReadXlsx(Save(FormatOf(SaveFormat::Workbook), nullptr, "all.xlsx"));
  const auto someBook =
      testing::ReadXlsx(Save(FormatOf(SaveFormat::Workbook), &*choice, "some.xlsx"));
  ASSERT_TRUE(allBook && someBook);
  const testing::XlsxSheet& allSheet = allBook->sheets.at(0);
  const testing::XlsxSheet& someSheet = someBook->sheets.at(0);
  EXPECT_EQ(someSheet.name, allSheet.name);
  ASSERT_EQ(someSheet.rows.size(), 2 + taken.size());
  const auto cellsOf = [](const testing::XlsxBook& book, const testing::XlsxRow& row) {
    std::map<std::string, std::string> cells;
    for (const testing::XlsxCell& c : row.cells) {
      std::string column = c.ref.substr(0, c.ref.find_first_of("0123456789"));
      cells[column] = c.type + ":" + c.value + ":" + book.StyleOf(c).numberFormat;
    }
    return cells;
  };
  for (std::size_t r = 0; r < 2; ++r) {
    EXPECT_EQ(cellsOf(*someBook, someSheet.rows[r]), cellsOf(*allBook, allSheet.rows[r]));
  }
  for (std::size_t i = 0; i < taken.size(); ++i) {
    auto cells = cellsOf(*someBook, someSheet.rows[2 + i]);
    if (i == 0) {
      EXPECT_EQ(cells["H"], "inlineStr:selection: " + std::to_string(taken.size()) +
                                " of 6000 events: " + choice->note + ":General");
      cells.erase("H");
    }
    EXPECT_EQ(cells, cellsOf(*allBook, allSheet.rows[2 + taken[i]])) << "event " << taken[i] + 1;
  }
#endif
}

TEST_F(ChosenEntriesTest, TheRowsSelectedInAnyOrderAreTheirEntries) {
  RowFilter filter;
  filter.atOrAbove = 120;
  const RowOrder twoKeys{Key::Value, 1, false, RowOrder::Then{Key::Value, 0, true}};
  for (const RowOrder& order : {RowOrder{}, RowOrder{Key::Event, 0, true, std::nullopt},
                                RowOrder{Key::State, 0, true, std::nullopt}, twoKeys}) {
    SCOPED_TRACE(static_cast<int>(order.key) * 10 + (order.then ? 1 : 0));
    const auto rows = std::make_shared<const EventRows>(Rows(order, filter));
    MemoryInput input(file_.bytes());
    NoProgress quiet;
    const std::uint64_t n = rows->size();
    // Spans anywhere, one with its ends known, one of a row alone.
    const RowSpan spans[] = {{3, 40, std::nullopt, std::nullopt},
                             {n / 2, n / 2 + 700, std::nullopt, std::nullopt},
                             {n - 5, n - 4, std::nullopt, std::nullopt},
                             {n - 2, n + 10, std::nullopt, std::nullopt}};
    std::vector<std::uint32_t> expected;
    for (const RowSpan& span : spans) {
      const auto entries = rows->Entries(input, kListed, span.first, span.end - span.first, quiet);
      expected.insert(expected.end(), entries.begin(), entries.end());
    }
    std::sort(expected.begin(), expected.end());
    std::vector<RowSpan> known(std::begin(spans), std::end(spans));
    known[0].firstEntry = rows->Entries(input, kListed, 3, 1, quiet).front();
    known[0].lastEntry = rows->Entries(input, kListed, 39, 1, quiet).front();
    const std::optional<EntryChoice> choice = ChoiceOfRows(rows, input, kListed, known, quiet);
    ASSERT_TRUE(choice);
    EXPECT_EQ(Taken(*choice), expected);
    EXPECT_EQ(choice->count, 37 + 700 + 1 + 2);
    EXPECT_EQ(choice->note,
              "rows selected in the events table of peak or average at or above 120 dBµV/m");

    // Their statistics, as a count of every one of them gives them.
    const ChosenTally tally = TallyChosen(input, kListed, *choice, quiet);
    EXPECT_EQ(tally.events, expected.size());
    EXPECT_EQ(tally.firstEvent, expected.front() + 1);
    EXPECT_EQ(tally.lastEvent, expected.back() + 1);
    ValueTally peak;
    for (const std::uint32_t e : expected) peak.Add(full_.series[0][e].value);
    EXPECT_EQ(tally.values[0].numbers, peak.numbers);
    EXPECT_EQ(tally.values[0].overflows, peak.overflows);
    EXPECT_EQ(tally.values[0].highest, peak.highest);
    EXPECT_DOUBLE_EQ(tally.values[0].sum, peak.sum);
  }
}

TEST_F(ChosenEntriesTest, FindGoesToTheNextMatchInTheTablesOrder) {
  // Peaks at the limit's overflow, the table by the smallest averages.
  const auto rows = Rows(RowOrder{Key::Value, 1, false, std::nullopt}, {});
  MemoryInput input(file_.bytes());
  NoProgress quiet;
  const RowMatch overflow{{0, kEntries}, [](const WalkEntry& e) {
                            return e.Value(0).state == ColumnValue::State::Overflow;
                          }};
  std::vector<std::uint64_t> matchRows;
  const auto all = rows.Entries(input, kListed, 0, rows.size(), quiet);
  for (std::uint64_t r = 0; r < all.size(); ++r) {
    if (full_.series[0][all[r]].value.state == ColumnValue::State::Overflow) matchRows.push_back(r);
  }
  ASSERT_GT(matchRows.size(), 3U);
  // From nowhere: the first; then each next; past the last, the first again.
  auto found = FindRow(rows, input, kListed, overflow, std::nullopt, true, quiet);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->row, matchRows[0]);
  EXPECT_FALSE(found->wrapped);
  found = FindRow(rows, input, kListed, overflow, all[matchRows[0]], true, quiet);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->row, matchRows[1]);
  EXPECT_EQ(found->entry, all[matchRows[1]]);
  found = FindRow(rows, input, kListed, overflow, all[matchRows.back()], true, quiet);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->row, matchRows[0]);
  EXPECT_TRUE(found->wrapped);
  // Backwards: the one before, and from the first the last.
  found = FindRow(rows, input, kListed, overflow, all[matchRows[2]], false, quiet);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->row, matchRows[1]);
  found = FindRow(rows, input, kListed, overflow, all[matchRows[0]], false, quiet);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->row, matchRows.back());
  EXPECT_TRUE(found->wrapped);
  // An event by its number: its row; none where the table does not show it.
  found = FindRow(rows, input, kListed, {{4'321, 4'322}, {}}, std::nullopt, true, quiet);
  ASSERT_TRUE(found);
  EXPECT_EQ(all[found->row], 4'321U);
  RowFilter high;
  high.atOrAbove = 146;
  const auto filtered = Rows({}, high);
  EXPECT_FALSE(FindRow(filtered, input, kListed, {{10, 11}, {}}, std::nullopt, true, quiet));
}

}  // namespace
}  // namespace korvan
