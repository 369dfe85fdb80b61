// The export of any record. The input is the recording from offset 512 on
// (block 0 is never a record); the record at 512 and the first records the
// scan lists are exported plainly (and compared with the plain piece-by-piece
// export of tests/support), with a stop request, with failed and short reads
// and with a failed write, picked by the input; and, plainly, stopped and with
// the same failed reads, as the tidy CSV and as a workbook (read back from
// memory), whose rows must agree with the CSV's lines: the same entries, no
// time or value where the CSV has none; every other format of the table so,
// as far as the same entries.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "export/formats/fixed_csv/fixed_csv.hpp"
#include "export/formats/output_format.hpp"
#include "export/formats/tidy_csv/tidy_csv.hpp"
#include "export/formats/workbook/workbook.hpp"
#include "export/formats/writer/output_outcome.hpp"
#include "export/save/export_message.hpp"
#include "export/save/save_record.hpp"
#include "export/walk/block_walk.hpp"
#include "fuzz/fuzz_support.hpp"
#ifdef KORVAN_HAVE_WORKBOOK
#include "fuzz/zip_part.hpp"
#endif
#include "recording/header_decoder.hpp"
#include "recording/layout.hpp"
#include "recording/messages.hpp"
#include "recording/record_scanner.hpp"
#include "recording/sensor_family.hpp"
#include "tests/support/fakes.hpp"
#include "tests/support/reference_export.hpp"

namespace korvan::fuzz {
namespace {

using korvan::testing::StepProgress;

constexpr std::size_t kLineBuffer = 300;
// Entries per large read of the export: a failure of read k (k from 1) falls
// on the first entry of piece k − 1.
constexpr std::uint32_t kEntriesPerRead = 8192;

// "%09d," and the time of day with its suffix, from the entry's time bytes.
std::string NumberAndTime(std::uint32_t index, std::uint8_t s, std::uint8_t m, std::uint8_t h) {
  const bool twelveHour = (h & kTwelveHourBit) != 0;
  const bool pm = twelveHour && (h & kPmBit) != 0;
  if (twelveHour) h &= kTwelveHourMask;
  std::array<char, 64> text{};
  const int n = (h >> 4) == 0
                    ? std::snprintf(text.data(), text.size(), "%09u,%d:%d%d:%d%d", index + 1,
                                    h & 15, m >> 4, m & 15, s >> 4, s & 15)
                    : std::snprintf(text.data(), text.size(), "%09u,%d%d:%d%d:%d%d", index + 1,
                                    h >> 4, h & 15, m >> 4, m & 15, s >> 4, s & 15);
  return std::string(text.data(), static_cast<std::size_t>(n)) +
         (twelveHour ? (pm ? " PM," : " AM,") : ",");
}

// What an export of the record must write and report.
struct Expected {
  std::string frame;  // title, summary text and, for the ten modes, the column titles
  bool known = false;
  std::uint32_t EventCount = 0;
  std::uint32_t present = 0;  // entries whose bytes lie inside the file
  std::int64_t body = 0;
};

Expected Expect(std::span<const std::uint8_t> file, const ListedRecord& record) {
  std::array<std::uint8_t, kHeaderSize> h{};
  const auto at = static_cast<std::size_t>(record.offset);
  std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(at),
              std::min(kHeaderSize, file.size() - at), h.begin());
  const DecodedHeader d = DecodeHeader(h, record.listedCount);
  Expected e;
  std::array<char, 32> title{};
  const int n = std::snprintf(title.data(), title.size(), "Record \xB9 %05d.", record.listNumber);
  e.frame.assign(title.data(), static_cast<std::size_t>(n));
  e.frame += d.line.substr(9);
  e.known = SensorModeName(d.settings.SensorMode).has_value();
  e.EventCount = d.settings.EventCount;
  if (!e.known) return e;
  const bool esd = d.settings.SensorMode < 7;
  e.frame += esd ? ",,,\r\n   Number,   Time, Value(V),\r\n"
                 : ",,,\r\n   Number,   Time,   Peak,   Average,\r\n";
  // The ESD modes read entry bytes 0 to 4, the others all eight.
  const std::int64_t need = esd ? 5 : 8;
  e.body = record.offset + kEntryOffset;
  const std::int64_t room = static_cast<std::int64_t>(file.size()) - e.body - need;
  if (room >= 0) {
    e.present = static_cast<std::uint32_t>(
        std::min<std::int64_t>(room / static_cast<std::int64_t>(kEntrySize) + 1, e.EventCount));
  }
  return e;
}

// The event lines after the frame: whole lines, each ended by CR LF.
std::vector<std::string_view> EventLines(const std::string& text, const Expected& e) {
  KORVAN_FUZZ_CHECK(text.starts_with(e.frame));
  if (!e.known) {
    KORVAN_FUZZ_CHECK(text.size() == e.frame.size());
    return {};
  }
  const SplitLines split = SplitAtCrLf(std::string_view(text).substr(e.frame.size()));
  KORVAN_FUZZ_CHECK(split.rest.empty());
  for (const auto line : split.lines) {
    KORVAN_FUZZ_CHECK(line.size() + 2 < kLineBuffer);
    KORVAN_FUZZ_CHECK(line.find_first_of("\r\n") == std::string_view::npos);
    KORVAN_FUZZ_CHECK(line.ends_with(","));
  }
  return split.lines;
}

std::string TimeOf(std::span<const std::uint8_t> file, const Expected& e, std::uint32_t i) {
  const auto at = static_cast<std::size_t>(e.body) + kEntrySize * i;
  return NumberAndTime(i, file[at + 2], file[at + 3], file[at + 4]);
}

struct Run {
  ExportResult result;
  CapturedOutput out;
  std::int64_t reads = 0;
};

// A spoilt read either changed nothing (the large read fell back to the
// entry's own reads) or ended the export with "Disk read error!": the lines up
// to the failing entry as they are, and none for the entry whose value or time
// stamp could not be read.
void CheckSpoiltRead(const Expected& e, const Run& plain, const Run& spoilt) {
  if (spoilt.result.status != ExportStatus::ReadError) {
    KORVAN_FUZZ_CHECK(spoilt.result.status == plain.result.status);
    KORVAN_FUZZ_CHECK(spoilt.out.text == plain.out.text);
    return;
  }
  KORVAN_FUZZ_CHECK(ExportMessage(spoilt.result) == messages::kDiskReadError);
  if (spoilt.out.text.empty()) return;  // the header read failed: nothing written
  const auto lines = EventLines(spoilt.out.text, e);
  const auto full = EventLines(plain.out.text, e);
  KORVAN_FUZZ_CHECK(lines.size() == spoilt.result.entriesDone);
  KORVAN_FUZZ_CHECK(lines.size() <= full.size());
  for (std::size_t i = 0; i < lines.size(); ++i) KORVAN_FUZZ_CHECK(lines[i] == full[i]);
}

// Fields split at every comma: a tidy row of the ten modes quotes none.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  for (std::size_t at = 0;;) {
    const auto comma = line.find(',', at);
    fields.push_back(line.substr(at, comma - at));
    if (comma == std::string_view::npos) return fields;
    at = comma + 1;
  }
}

// "MM:SS" of the time stamp's minutes and seconds, or nothing where the stamp
// is no time of day: a nibble beyond 9, minutes or seconds beyond 59, an hour
// beyond 23, or outside 1 to 12 in the 12-hour form.
std::string MinutesAndSeconds(std::span<const std::uint8_t> file, const Expected& e,
                              std::uint32_t i) {
  const auto at = static_cast<std::size_t>(e.body) + kEntrySize * i;
  const std::uint8_t s = file[at + 2], m = file[at + 3], h = file[at + 4];
  const bool twelveHour = (h & kTwelveHourBit) != 0;
  const int hours = twelveHour ? (h & kTwelveHourMask) : h;
  const auto decimal = [](int b) { return (b >> 4) <= 9 && (b & 15) <= 9; };
  const auto value = [](int b) { return 10 * (b >> 4) + (b & 15); };
  if (!decimal(s) || !decimal(m) || !decimal(hours) || value(s) > 59 || value(m) > 59) return {};
  if (twelveHour ? value(hours) < 1 || value(hours) > 12 : value(hours) > 23) return {};
  std::array<char, 8> text{};
  std::snprintf(text.data(), text.size(), "%02d:%02d", value(m), value(s));
  return text.data();
}

// How a typed output (the tidy CSV, the workbook) is run alongside a CSV
// export: from the same recording, or one with the same reads spoilt, with
// the same stop.
struct Alongside {
  explicit Alongside(MemoryInput& in, std::vector<std::int64_t> fail = {},
                     std::vector<std::int64_t> shortened = {}, long stop = -1)
      : memory(in), failReads(std::move(fail)), shortReads(std::move(shortened)), stopAfter(stop) {}

  MemoryInput& memory;
  std::vector<std::int64_t> failReads;
  std::vector<std::int64_t> shortReads;
  long stopAfter;

  template <class Export>
  ExportResult Run(Export run) const {
    CountingInput in(memory);
    in.failReads = failReads;
    in.shortReads = shortReads;
    StepProgress steps(stopAfter);
    return run(in, steps);
  }
};

// A value the CSV prints against the number a typed output holds for it:
// truncated alike for "%3d", else within the CSV's printed digits.
void CheckValue(std::string_view printed, std::string_view number) {
  double v = 0;
  KORVAN_FUZZ_CHECK(std::from_chars(number.data(), number.data() + number.size(), v).ptr ==
                    number.data() + number.size());
  if (printed == "Overflow") return;
  const double shown = std::strtod(std::string(printed).c_str(), nullptr);
  if (printed.find_first_of(".e") == std::string_view::npos) {
    KORVAN_FUZZ_CHECK(std::trunc(v) == shown);  // "%3d" truncates
  } else {
    KORVAN_FUZZ_CHECK(std::abs(v - shown) <= 0.0006 + 1e-3 * std::abs(shown));
  }
}

// The tidy CSV of the record: a row per value of each CSV line, the same time
// of day on a day that never goes back (where the CSV's is none, its text in
// brackets and no time), the same number to its printed digits in a text that
// never looks like an integer.
void CheckTidy(std::span<const std::uint8_t> file, const Alongside& how, const ListedRecord& record,
               const Expected& e, const Run& csv) {
  CapturedOutput out;
  const ExportResult r = how.Run(
      [&](InputFile& in, Progress& steps) { return ExportTidyRecord(in, record, out, steps); });
  KORVAN_FUZZ_CHECK(r.status == csv.result.status);
  KORVAN_FUZZ_CHECK(r.entriesDone == csv.result.entriesDone);
  if (csv.out.text.empty()) return;  // the header could not be read
  KORVAN_FUZZ_CHECK(out.text.starts_with(kTidyHeader));
  const SplitLines split = SplitAtCrLf(std::string_view(out.text).substr(kTidyHeader.size()));
  KORVAN_FUZZ_CHECK(split.rest.empty());
  const auto lines = EventLines(csv.out.text, e);
  const std::size_t columns = e.known && e.frame.ends_with("Average,\r\n") ? 2 : 1;
  KORVAN_FUZZ_CHECK(split.lines.size() == (e.known ? lines.size() * columns : 0));
  long long lastDay = 0;
  for (std::size_t k = 0; k < split.lines.size(); ++k) {
    const auto i = static_cast<std::uint32_t>(k / columns);
    const auto f = Fields(split.lines[k]);
    KORVAN_FUZZ_CHECK(f.size() == 11);
    KORVAN_FUZZ_CHECK(f[2] == std::to_string(i + 1));
    const auto printedFields = Fields(lines[i]);
    const std::string time = MinutesAndSeconds(file, e, i);
    if (time.empty()) {
      KORVAN_FUZZ_CHECK(f[3].empty() && f[8].empty() && f[9].empty());
      KORVAN_FUZZ_CHECK(f[10] == "[" + std::string(printedFields[1]) + "]");
    } else {
      long long day = -1;
      KORVAN_FUZZ_CHECK(std::from_chars(f[8].data(), f[8].data() + f[8].size(), day).ptr ==
                        f[8].data() + f[8].size());
      KORVAN_FUZZ_CHECK(day >= lastDay);
      lastDay = day;
      KORVAN_FUZZ_CHECK(f[9].size() == 8 && f[9].ends_with(":" + time));
      KORVAN_FUZZ_CHECK(f[3].empty() || f[3].ends_with(" " + std::string(f[9])));
      KORVAN_FUZZ_CHECK(f[10].empty());
    }
    const std::string_view printed = printedFields[2 + k % columns];
    const std::string_view value = f[5];
    if (printed.empty() || printed.find("inf") != std::string_view::npos) {
      KORVAN_FUZZ_CHECK(value.empty());
      KORVAN_FUZZ_CHECK(f[7] == (printed.empty() ? "none" : "infinite"));
      continue;
    }
    KORVAN_FUZZ_CHECK(value.find_first_of(".e") != std::string_view::npos);
    CheckValue(printed, value);
    KORVAN_FUZZ_CHECK(f[7] == (printed == "Overflow" ? "overflow" : "ok"));
  }
}

// One cell of a sheet as its XML holds it.
struct SheetCell {
  std::string ref;      // "B3"
  bool text = false;    // an inline string, not a number
  std::string content;  // the number's text, or the string
};

// The value of an attribute in an element's opening tag.
std::string_view AttributeOf(std::string_view tag, std::string_view name) {
  const std::string key = " " + std::string(name) + "=\"";
  const auto at = tag.find(key);
  if (at == std::string_view::npos) return {};
  const auto from = at + key.size();
  return tag.substr(from, tag.find('"', from) - from);
}

// The text between an element's tags: "<v>1</v>", "<t>none</t>".
std::string_view Inner(std::string_view xml, std::string_view element) {
  const auto open = xml.find("<" + std::string(element));
  if (open == std::string_view::npos) return {};
  const auto from = xml.find('>', open) + 1;
  return xml.substr(from, xml.find("</" + std::string(element) + ">", from) - from);
}

// The rows of a sheet's XML, each its cells.
std::vector<std::vector<SheetCell>> SheetRows(std::string_view xml) {
  std::vector<std::vector<SheetCell>> rows;
  for (auto at = xml.find("<row "); at != std::string_view::npos; at = xml.find("<row ", at)) {
    const auto end = xml.find("</row>", at);
    const std::string_view row = xml.substr(at, end - at);
    std::vector<SheetCell> cells;
    for (auto c = row.find("<c "); c != std::string_view::npos; c = row.find("<c ", c + 1)) {
      const auto close = row.find('>', c);
      const std::string_view tag = row.substr(c, close - c);
      SheetCell cell;
      cell.ref = std::string(AttributeOf(tag, "r"));
      if (row[close - 1] != '/') {
        const std::string_view body = row.substr(close + 1, row.find("</c>", close) - close - 1);
        cell.text = AttributeOf(tag, "t") == "inlineStr";
        cell.content = std::string(cell.text ? Inner(body, "t") : Inner(body, "v"));
      }
      cells.push_back(std::move(cell));
    }
    rows.push_back(std::move(cells));
    at = end;
  }
  return rows;
}

const SheetCell* CellAt(const std::vector<SheetCell>& row, char column, std::size_t number) {
  const std::string ref = column + std::to_string(number);
  for (const SheetCell& cell : row) {
    if (cell.ref == ref) return &cell;
  }
  return nullptr;
}

// The workbook of the record, read back from memory: two title rows, then a
// row per CSV line: its event number, its time (a number of the same time of
// day, or where the CSV's is no time of day none, and the time state its
// text), each value as the CSV prints it and its state.
void CheckWorkbook(std::span<const std::uint8_t> file, const Alongside& how,
                   const ListedRecord& record, const Expected& e, const Run& csv) {
#ifndef KORVAN_HAVE_WORKBOOK
  (void)file, (void)how, (void)record, (void)e, (void)csv;
}
#else
  CapturedOutput out;
  const ExportResult r = how.Run(
      [&](InputFile& in, Progress& steps) { return ExportWorkbookRecord(in, record, out, steps); });
  // The making of the file polls for a stop as well: a stop the CSV's walk
  // never reached may give the workbook up once its rows are written.
  if (r.error == OutputOutcome::StoppedWhileMade) {
    KORVAN_FUZZ_CHECK(how.stopAfter >= 0 && Finished(csv.result.status));
    return;
  }
  KORVAN_FUZZ_CHECK(r.status == csv.result.status);
  KORVAN_FUZZ_CHECK(r.entriesDone == csv.result.entriesDone);
  if (csv.out.text.empty()) return;  // the header could not be read: no sheet
  const auto sheet = ZipPart(out.text, "xl/worksheets/sheet1.xml");
  KORVAN_FUZZ_CHECK(sheet.has_value());
  const auto rows = SheetRows(*sheet);
  const auto lines = EventLines(csv.out.text, e);
  if (!e.known) {
    KORVAN_FUZZ_CHECK(rows.size() == 2);  // the summary line and its note alone
    return;
  }
  // A record without events still has the row of its note (cut short).
  KORVAN_FUZZ_CHECK(rows.size() == 2 + lines.size() || (lines.empty() && rows.size() == 3));
  const std::size_t columns = e.frame.ends_with("Average,\r\n") ? 2 : 1;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::vector<SheetCell>& row = rows[2 + i];
    const std::size_t number = 3 + i;
    const SheetCell* event = CellAt(row, 'A', number);
    KORVAN_FUZZ_CHECK(event != nullptr && !event->text && event->content == std::to_string(i + 1));
    const auto csvFields = Fields(lines[i]);
    const SheetCell* time = CellAt(row, 'B', number);
    const std::string minutesAndSeconds = MinutesAndSeconds(file, e, static_cast<std::uint32_t>(i));
    if (minutesAndSeconds.empty()) {
      KORVAN_FUZZ_CHECK(time == nullptr);
      const SheetCell* said = CellAt(row, static_cast<char>('C' + 2 * columns), number);
      KORVAN_FUZZ_CHECK(said != nullptr && said->text &&
                        said->content == "no time of day: " + std::string(csvFields[1]));
    } else {
      KORVAN_FUZZ_CHECK(time != nullptr);
      KORVAN_FUZZ_CHECK(!time->text);
      const double days = std::strtod(time->content.c_str(), nullptr);
      const auto seconds =
          static_cast<long>(std::llround((days - std::floor(days)) * 86400)) % 86400;
      std::array<char, 8> text{};
      std::snprintf(text.data(), text.size(), "%02ld:%02ld", seconds / 60 % 60, seconds % 60);
      KORVAN_FUZZ_CHECK(minutesAndSeconds == text.data());
    }
    for (std::size_t c = 0; c < columns; ++c) {
      const std::string_view printed = csvFields[2 + c];
      const SheetCell* value = CellAt(row, static_cast<char>('C' + 2 * c), number);
      const SheetCell* state = CellAt(row, static_cast<char>('D' + 2 * c), number);
      if (printed.empty() || printed.find("inf") != std::string_view::npos) {
        KORVAN_FUZZ_CHECK(value == nullptr);
        KORVAN_FUZZ_CHECK(state != nullptr &&
                          state->content == (printed.empty() ? "none" : "infinite"));
        continue;
      }
      KORVAN_FUZZ_CHECK(value != nullptr && !value->text);
      CheckValue(printed, value->content);
      if (printed == "Overflow") {
        KORVAN_FUZZ_CHECK(state != nullptr && state->content == "overflow");
      } else {
        KORVAN_FUZZ_CHECK(state == nullptr);
      }
    }
  }
}
#endif

// Every other format of the table, through its writer as a save runs it: it
// gets as far as the CSV, on the same entries, whatever the reads did.
void CheckTheOtherFormats(const Alongside& how, const ListedRecord& record, const Run& csv) {
  // The formats with checks of their own (the CSV is the one compared with).
  constexpr std::array<std::string_view, 3> kCheckedAlone{"csv", "tidy", "xlsx"};
  for (const OutputFormat& format : OutputFormats()) {
    if (!format.available() ||
        std::find(kCheckedAlone.begin(), kCheckedAlone.end(), format.name) != kCheckedAlone.end()) {
      continue;
    }
    CapturedOutput out;
    const ExportResult r = how.Run([&](InputFile& in, Progress& steps) {
      return WriteRecord(in, record, out, format, steps);
    });
    KORVAN_FUZZ_CHECK(r.status == csv.result.status);
    KORVAN_FUZZ_CHECK(r.entriesDone == csv.result.entriesDone);
  }
}

// The tidy CSV and the workbook, run as the CSV was. A stop or a spoilt read
// falls on the same entry only where the CSV too was walked on one thread:
// its long records' block walk reads and polls a block at a time. A workbook
// takes many times a CSV's work to make: `withWorkbook` picks the runs it is
// made for (always a plain one and one with a failed time stamp or value read
// of the input's first record, a stopped one or one with a single spoilt read
// for a quarter of the inputs each).
void CheckTyped(std::span<const std::uint8_t> file, const Alongside& how,
                const ListedRecord& record, const Expected& e, const Run& csv, bool withWorkbook) {
  const bool alike = how.failReads.empty() && how.shortReads.empty() && how.stopAfter < 0;
  if (!alike && e.present >= BlockWalkOptions{}.from) return;
  CheckTidy(file, how, record, e, csv);
  if (withWorkbook) CheckWorkbook(file, how, record, e, csv);
  CheckTheOtherFormats(how, record, csv);
}

// workbooks: whether the record is made into workbooks too (the first record
// of an input: a workbook takes many times a CSV's work).
void ExportAndCheck(std::span<const std::uint8_t> file, MemoryInput& memory,
                    const ListedRecord& record, std::uint64_t mix, bool workbooks) {
  const Expected e = Expect(file, record);
  const auto size = static_cast<std::int64_t>(file.size());

  Run plain;
  {
    CountingInput in(memory);
    StepProgress steps;
    plain.result = WriteFixedCsv(in, record, plain.out, steps);
    plain.reads = in.calls;
    KORVAN_FUZZ_CHECK(steps.maximum == e.EventCount);
    // Bounded by the file, whatever EventCount says.
    KORVAN_FUZZ_CHECK(in.calls <=
                      3 + size / static_cast<std::int64_t>(kEntrySize * kEntriesPerRead));
    KORVAN_FUZZ_CHECK(in.bytesAsked <= size + static_cast<std::int64_t>(kHeaderSize));
  }
  const ExportResult& r = plain.result;
  const auto lines = EventLines(plain.out.text, e);
  KORVAN_FUZZ_CHECK(r.EventCount == e.EventCount);
  KORVAN_FUZZ_CHECK(r.entriesPresent == e.present);
  KORVAN_FUZZ_CHECK(r.entriesDone == lines.size());
  KORVAN_FUZZ_CHECK(r.entriesDone == e.present);
  // An unknown mode writes the frame alone, and says so.
  const ExportStatus expected = !e.known                   ? ExportStatus::UnknownMode
                                : e.present < e.EventCount ? ExportStatus::CutShort
                                                           : ExportStatus::Complete;
  KORVAN_FUZZ_CHECK(r.status == expected);
  KORVAN_FUZZ_CHECK(ExportMessage(r).empty() == (r.status == ExportStatus::Complete));
  for (std::uint32_t i = 0; i < lines.size(); ++i) {
    KORVAN_FUZZ_CHECK(lines[i].starts_with(TimeOf(file, e, i)));
  }
  // Byte for byte the plain export that follows the steps one by one.
  KORVAN_FUZZ_CHECK(plain.out.text == korvan::testing::ReferenceExport(file, record.offset,
                                                                       record.listNumber,
                                                                       record.listedCount));
  CheckTyped(file, Alongside(memory), record, e, plain, workbooks);

  // A stop request keeps exactly the lines before it.
  if (e.known) {
    const auto stopAfter = static_cast<long>(mix % (std::uint64_t{e.present} + 2));
    StepProgress stop(stopAfter);
    Run stopped;
    stopped.result = WriteFixedCsv(memory, record, stopped.out, stop);
    const ExportResult& result = stopped.result;
    if (static_cast<std::uint32_t>(stopAfter) < e.present) {
      KORVAN_FUZZ_CHECK(result.status == ExportStatus::Stopped);
      KORVAN_FUZZ_CHECK(result.entriesDone == static_cast<std::uint32_t>(stopAfter));
      KORVAN_FUZZ_CHECK(EventLines(stopped.out.text, e).size() == result.entriesDone);
      KORVAN_FUZZ_CHECK(plain.out.text.starts_with(stopped.out.text));
      KORVAN_FUZZ_CHECK(ExportMessage(result).empty());
    } else {
      KORVAN_FUZZ_CHECK(stopped.out.text == plain.out.text);
    }
    CheckTyped(file, Alongside(memory, {}, {}, stopAfter), record, e, stopped,
               workbooks && (mix & 3) == 0);
  }

  // One failed, then one short read.
  const auto pick =
      static_cast<std::int64_t>((mix >> 8) % static_cast<std::uint64_t>(plain.reads + 1));
  for (const bool failed : {true, false}) {
    Run spoilt;
    CountingInput in(memory);
    (failed ? in.failReads : in.shortReads).push_back(pick);
    StepProgress steps;
    spoilt.result = WriteFixedCsv(in, record, spoilt.out, steps);
    if (failed && pick == 0) {
      KORVAN_FUZZ_CHECK(spoilt.result.status == ExportStatus::ReadError);
      KORVAN_FUZZ_CHECK(spoilt.out.text.empty());
    }
    CheckSpoiltRead(e, plain, spoilt);
    const std::vector<std::int64_t> spoiltRead{pick};
    CheckTyped(file, failed ? Alongside(memory, spoiltRead) : Alongside(memory, {}, spoiltRead),
               record, e, spoilt, workbooks && (mix & 3) == 1);
  }

  // A failed large read, then a failed value read (the next read) or time
  // stamp read (the one after) of that piece's first entry.
  if (plain.reads >= 2) {
    const auto piece =
        static_cast<std::int64_t>(1 + (mix >> 20) % static_cast<std::uint64_t>(plain.reads - 1));
    const bool timeRead = ((mix >> 40) & 1) != 0;
    Run spoilt;
    CountingInput in(memory);
    in.failReads = {piece, piece + (timeRead ? 2 : 1)};
    StepProgress steps;
    spoilt.result = WriteFixedCsv(in, record, spoilt.out, steps);
    KORVAN_FUZZ_CHECK(spoilt.result.status == ExportStatus::ReadError);
    // No line for the entry whose value or time stamp could not be read.
    const auto entry = static_cast<std::uint32_t>(piece - 1) * kEntriesPerRead;
    KORVAN_FUZZ_CHECK(spoilt.result.entriesDone == entry);
    CheckSpoiltRead(e, plain, spoilt);
    // Nor a row in the typed outputs, with the same reads failing.
    CheckTyped(file, Alongside(memory, in.failReads), record, e, spoilt, workbooks);
  }

  // A bad spot in the body (past the header read, which takes its first five
  // bytes) fails every large read over it: the entries are then read one by
  // one, all of them written, and the bad spot is not read again for each.
  const std::int64_t clear = e.body + static_cast<std::int64_t>(kHeaderSize) - kEntryOffset;
  if (e.known && clear < size) {
    CountingInput in(memory);
    in.badSpot =
        clear + static_cast<std::int64_t>((mix >> 44) % static_cast<std::uint64_t>(size - clear));
    CapturedOutput out;
    StepProgress steps;
    const auto result = WriteFixedCsv(in, record, out, steps);
    KORVAN_FUZZ_CHECK(result.status == plain.result.status);
    KORVAN_FUZZ_CHECK(out.text == plain.out.text);
    KORVAN_FUZZ_CHECK(in.bytesAsked <= 3 * size + 1024);
  }

  // A failed write: "Error File Write", nothing written after it.
  const auto write =
      static_cast<std::int64_t>((mix >> 32) % static_cast<std::uint64_t>(plain.out.writes + 1));
  {
    CapturedOutput out(write);
    StepProgress steps;
    const auto result = WriteFixedCsv(memory, record, out, steps);
    if (write < plain.out.writes) {
      KORVAN_FUZZ_CHECK(result.status == ExportStatus::WriteError);
      KORVAN_FUZZ_CHECK(ExportMessage(result) == messages::kErrorFileWrite);
      KORVAN_FUZZ_CHECK(out.writes == write + 1);
      const std::size_t before =
          write == 0 ? 0 : plain.out.ends[static_cast<std::size_t>(write - 1)];
      KORVAN_FUZZ_CHECK(out.text == plain.out.text.substr(0, before));
    } else {
      KORVAN_FUZZ_CHECK(result.status == plain.result.status);
      KORVAN_FUZZ_CHECK(out.text == plain.out.text);
    }
  }
}

}  // namespace
}  // namespace korvan::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvan;
  using namespace korvan::fuzz;
  std::vector<std::uint8_t> file(kBlockSize, 0);
  file.insert(file.end(), data, data + size);
  MemoryInput memory(file);
  const std::uint64_t mix = Mix(std::span(data, size));

  NoProgress quiet;
  const RecordList list = ScanRecording(memory, quiet);
  const auto listed = static_cast<std::int32_t>(list.lines.size());
  std::vector<ListedRecord> records;
  for (std::int32_t i = 0; i < listed && records.size() < 2; ++i) {
    records.push_back({list.RecordOffsets[static_cast<std::size_t>(i)], i + 1, listed});
  }
  // The record at 512 is exported even when the scan does not list it; unlisted,
  // it is numbered as line 1, or as the last line of a full list.
  const auto at512 = std::find(list.RecordOffsets.begin(), list.RecordOffsets.end(), 512);
  if (at512 == list.RecordOffsets.end()) {
    records.push_back((mix & 15) == 0 ? ListedRecord{512, 99999, 100000} : ListedRecord{512, 1, 1});
  } else if (at512 - list.RecordOffsets.begin() >= 2) {
    records.push_back(
        {512, static_cast<std::int32_t>(at512 - list.RecordOffsets.begin()) + 1, listed});
  }
  for (std::size_t i = 0; i < records.size(); ++i) {
    ExportAndCheck(file, memory, records[i], mix, i == 0);
  }
  return 0;
}
