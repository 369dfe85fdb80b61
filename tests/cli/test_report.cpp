// korvan-convert report: the PDF it writes without a display, read back as
// people read it: its text (pdftotext) holds every record's figures as stats
// counts them, its pages are numbered and of the locale's paper, and a page
// drawn (pdftoppm) shows the chart.
#include <stdlib.h>

#include <QColor>
#include <QImage>
#include <QSet>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "cli_fixture.hpp"
#include "export/statistics/record_statistics.hpp"
#include "export/statistics/statistics_output.hpp"
#include "recording/record_scanner.hpp"
#include "tests/support/mode_records.hpp"
#include "tools/recording_builder.hpp"

namespace korvan::testing {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The output of a shell command line.
std::string Output(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0;) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

bool HavePoppler() {
  return Output("for p in pdftotext pdftoppm pdfinfo; do command -v $p; done | wc -l") == "3\n";
}

class ReportTest : public CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    if (!HavePoppler()) GTEST_SKIP() << "no pdftotext (Debian's poppler-utils)";
    // No platform chosen and no display: the program picks offscreen itself.
    ::unsetenv("QT_QPA_PLATFORM");
    ::unsetenv("DISPLAY");
    ::setenv("LC_ALL", "de_DE.UTF-8", 1);
  }
  void TearDown() override {
    ::unsetenv("LC_ALL");
    CliTest::TearDown();
  }
  std::string Text(const std::string& pdf) {
    return Output("pdftotext -enc UTF-8 '" + (work_ / pdf).string() + "' -");
  }
  std::string Info(const std::string& pdf) {
    return Output("pdfinfo '" + (work_ / pdf).string() + "'");
  }
};

std::vector<RecordStatistics> StatisticsOfEvery(const Bytes& recording,
                                                const StatisticsOptions& options) {
  MemoryInput file(recording);
  NoProgress quiet;
  const RecordList list = ScanRecording(file, quiet);
  std::vector<RecordStatistics> all;
  for (std::size_t i = 0; i < list.RecordOffsets.size(); ++i) {
    all.push_back(StatisticsOf(file, ListedAt(list, i), options, quiet));
  }
  return all;
}

TEST_F(ReportTest, HoldsEveryRecordsFigures) {
  const Bytes demo = build::DemoRecording();
  Write("line1.esd", demo);
  // A second recording: the demo's last records alone.
  build::Recording small;
  build::Record cdm(0);
  cdm.Calibration({1100, 1250, 1400, 1600, 1760, 1850, 1910, 2110, 2200, 2260})
      .Levels(3000, 2000)
      .Distance(1.5F)
      .Date(0x01, 0x02, 0x45);
  for (int i = 0; i < 12; ++i) {
    cdm.AddEntry(
        {static_cast<std::int16_t>(1100 + 97 * i), static_cast<std::uint8_t>(i), 0x30, 0x21});
  }
  small.Add(cdm);
  Write("line2.esd", small.bytes());
  const auto r =
      Run({"report", "line1.esd", "line2.esd", "-t", "100V", "-t", "-5dBm", "-o", "audit.pdf"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "") << "Qt's own notes stay quiet";
  ASSERT_TRUE(Read(work_ / "audit.pdf").starts_with("%PDF-"));

  // A cover, the summary per recording on two pages (its days' shifts
  // past the first), the table of every record, a page per record.
  const std::size_t pages = 4 + 14 + 1;
  const std::string info = Info("audit.pdf");
  EXPECT_NE(info.find("Pages:           " + std::to_string(pages) + "\n"), std::string::npos)
      << info;
  EXPECT_NE(info.find("(A4)"), std::string::npos) << info;
  const std::string text = Text("audit.pdf");
  for (std::size_t p = 1; p <= pages; ++p) {
    const std::string number = "Page " + std::to_string(p) + " of " + std::to_string(pages);
    EXPECT_NE(text.find(number), std::string::npos) << number;
  }
  for (const char* words : {"Audit report", "line1.esd", "line2.esd", "100 V, -5 dBm",
                            "06:00, 14:00, 22:00", "korvan-convert 1."}) {
    EXPECT_NE(text.find(words), std::string::npos) << words;
  }

  StatisticsOptions options;
  options.thresholds = {{100, "V"}, {-5, "dBm"}};
  for (const auto& [name, bytes] : {std::pair{std::string("line1.esd"), demo},
                                    std::pair{std::string("line2.esd"), small.bytes()}}) {
    for (const RecordStatistics& s : StatisticsOfEvery(bytes, options)) {
      const std::string heading = name + " \xC2\xB7 record " + std::to_string(s.listed.listNumber) +
                                  " \xC2\xB7 " + s.modeName;
      SCOPED_TRACE(heading);
      // Past the first page, whose contents name it too.
      const auto at = text.find(heading, text.find('\f'));
      ASSERT_NE(at, std::string::npos);
      // The record's page: pdftotext ends each with a form feed.
      const auto from = text.rfind('\f', at);
      const auto to = text.find('\f', at);
      const std::string page = text.substr(from == std::string::npos ? 0 : from, to - from);
      std::vector<std::string> figures{std::to_string(s.events) + " events", MomentText(s.first, s),
                                       MomentText(s.last, s)};
      for (const ColumnStatistics& c : s.columns) {
        for (const ColumnValue* v :
             {&c.least.value, &c.largest.value, &c.mean, &c.median, &c.p90, &c.p99}) {
          figures.push_back(ValueText(*v, s, false));  // the table's title has the unit
        }
      }
      for (std::size_t t = 0; t < s.applied.size(); ++t) {
        figures.push_back("At or above " + s.applied[t].Text() + ": " +
                          std::string(s.columns[0].quantity) + " " +
                          std::to_string(s.columns[0].atOrAbove[t]));
      }
      for (const ValueAt& v : s.largest) {
        figures.push_back(MomentText(v.at, s));
        figures.push_back(ValueText(v.value, s));
      }
      // pdftotext keeps a blank between words where it sees their gap, which
      // a short right-aligned text's may not show: compared without blanks.
      const auto blankless = [](std::string t) {
        t.erase(std::remove(t.begin(), t.end(), ' '), t.end());
        return t;
      };
      for (const std::string& figure : figures) {
        EXPECT_NE(blankless(page).find(blankless(figure)), std::string::npos) << figure << "\n"
                                                                              << page;
      }
    }
  }

  // Letter where the locale's country uses it, or when asked.
  ::setenv("LC_ALL", "en_US.UTF-8", 1);
  ASSERT_EQ(Run({"report", "line2.esd", "-o", "us.pdf"}).status, 0);
  EXPECT_NE(Info("us.pdf").find("(letter)"), std::string::npos) << Info("us.pdf");
  ::setenv("LC_ALL", "de_DE.UTF-8", 1);
  ASSERT_EQ(Run({"report", "line2.esd", "-o", "asked.pdf", "--paper", "letter"}).status, 0);
  EXPECT_NE(Info("asked.pdf").find("(letter)"), std::string::npos);

  // A record's page drawn: the chart's line in its colour, the bars in theirs.
  const std::string png = (work_ / "page").string();
  Output("pdftoppm -r 60 -png -f 3 -l 3 '" + (work_ / "audit.pdf").string() + "' '" + png + "'");
  QImage page;
  for (const auto& entry : fs::directory_iterator(work_)) {
    if (entry.path().filename().string().starts_with("page")) page.load(entry.path().c_str());
  }
  ASSERT_FALSE(page.isNull());
  QSet<QRgb> colours;
  for (int y = 0; y < page.height(); ++y) {
    for (int x = 0; x < page.width(); ++x) colours.insert(page.pixel(x, y));
  }
  EXPECT_GT(colours.size(), 50);
}

TEST_F(ReportTest, AFailingRecordingIsSaidAndTheOthersReported) {
  const Bytes demo = build::DemoRecording();
  Write("good.esd", demo);
  Write("norecord.esd", Bytes(2048, 0));
  Write("audit.pdf", {'o', 'l', 'd'});
  const auto r = Run({"report", "norecord.esd", "good.esd", "-o", "audit.pdf", "-j", "2"});
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.err,
            "korvan-convert: norecord.esd: Not valid data found\n"
            "korvan-convert: audit.pdf was replaced; the file there before is kept as "
            "audit.pdf.BAK\n");
  EXPECT_EQ(Read(work_ / "audit.pdf.BAK"), "old");
  const std::string text = Text("audit.pdf");
  EXPECT_NE(text.find("good.esd \xC2\xB7 record 14"), std::string::npos);
  EXPECT_NE(text.find("norecord.esd"), std::string::npos) << "listed among the recordings";
  // No output named, or a usage error in a threshold: nothing is read.
  EXPECT_EQ(Run({"report", "good.esd"}).status, 1);
  EXPECT_EQ(Run({"report", "good.esd", "-o", "x.pdf", "-t", "5 parsec"}).status, 1);
  EXPECT_FALSE(fs::exists(work_ / "x.pdf"));
  // The recording is never the output.
  const auto itself = Run({"report", "good.esd", "-o", "good.esd"});
  EXPECT_EQ(itself.status, 6);
  EXPECT_TRUE(Read(work_ / "good.esd") == std::string(demo.begin(), demo.end()));
}

// The text searches and copies as it reads: no ligature (U+FB00 to U+FB06,
// "ﬀ" for "ff") in the page's text nor in the chart's legend.
TEST_F(ReportTest, TextWithoutLigatures) {
  Write("demo.esd", build::DemoRecording());
  ASSERT_EQ(Run({"report", "demo.esd", "-o", "audit.pdf"}).status, 0);
  const std::string text = Text("audit.pdf");
  for (unsigned c = 0xFB00; c <= 0xFB06; ++c) {
    const std::string utf8{'\xEF', '\xAC', static_cast<char>(0x80 + c - 0xFB00)};
    EXPECT_EQ(text.find(utf8), std::string::npos) << std::hex << c;
  }
  for (const char* words : {"cdm filter off", "EM field mode", "Overflow (above 20 V/m)"}) {
    EXPECT_NE(text.find(words), std::string::npos) << words;
  }
}

// Nothing cut where a figure, a name or a threshold stands: the table of
// every record sizes its columns of figures to them and names each row's
// recording whole, the values of a record's page (overflows of 1.070e+00)
// fit their columns, the thresholds wrap on the cover, and a recording that
// cannot be read is listed with its reason.
TEST_F(ReportTest, NothingIsCut) {
  const std::string line = "plant_line_3_monitor_7.esd";
  const Bytes demo = build::DemoRecording();
  Write(line, demo);
  build::Recording zeros;
  zeros.Add(DensitiesDownToZero());
  Write("zeros.esd", zeros.bytes());
  Write("norecord.esd", Bytes(2048, 0));
  const auto r = Run({"report", line,       "zeros.esd", "norecord.esd", "-t", "100V",
                      "-t",     "-5dBm",    "-t",        "1V/m",         "-t", "0.5W",
                      "-t",     "20000V",   "-t",        "1e-3W/m2",     "-t", "30dB\xC2\xB5V",
                      "-o",     "audit.pdf"});
  EXPECT_EQ(r.status, 4) << r.err;
  const std::string text = Text("audit.pdf");
  EXPECT_EQ(text.find("\xE2\x80\xA6"), std::string::npos) << text;
  // Nor a chart's axis label (the chart cuts with three dots).
  EXPECT_EQ(text.find("\n...\n"), std::string::npos) << text;

  std::string cover = text.substr(0, text.find('\f'));
  std::replace(cover.begin(), cover.end(), '\n', ' ');
  for (const char* words :
       {"3, with 15 records of 272 events; 1 could not be read", "norecord.esd",
        "could not be read: Not valid data found", "100 V, -5 dBm, 1 V/m, 0.5 W, 20000 V,",
        "0.001 W/m\xC2\xB2, 30 dB\xC2\xB5V", "Reference =Bench 2 mW/cm2;"}) {
    EXPECT_NE(cover.find(words), std::string::npos) << words << "\n" << cover;
  }

  const auto from = text.find("Every record", text.find('\f'));
  ASSERT_NE(from, std::string::npos);
  const std::string table = text.substr(from, text.find('\f', from) - from);
  std::size_t named = 0;
  for (auto at = table.find(line); at != std::string::npos; at = table.find(line, at + 1)) ++named;
  EXPECT_EQ(named, 14U) << table;
  EXPECT_NE(table.find("zeros.esd"), std::string::npos);
  const auto blankless = [](std::string t) {
    t.erase(std::remove_if(t.begin(), t.end(), [](char c) { return c == ' ' || c == '\n'; }),
            t.end());
    return t;
  };
  StatisticsOptions options;
  options.thresholds = {{100, "V"}};
  for (const Bytes& bytes : {demo, zeros.bytes()}) {
    for (const RecordStatistics& s : StatisticsOfEvery(bytes, options)) {
      const ColumnStatistics& v = s.columns.front();
      for (const ColumnValue* figure : {&v.largest.value, &v.mean, &v.p99}) {
        const std::string shown = ValueText(*figure, s, false);
        EXPECT_NE(blankless(table).find(blankless(shown)), std::string::npos)
            << s.modeName << ": " << shown;
      }
      for (const std::string& mode : {s.modeName, MomentText(s.first, s)}) {
        EXPECT_NE(table.find(mode), std::string::npos) << mode;
      }
    }
  }
  // The overflows' limit in each column of the record's values, whole.
  const auto page = text.find("zeros.esd \xC2\xB7 record 1 \xC2\xB7 EMI_PD", text.find('\f'));
  ASSERT_NE(page, std::string::npos);
  const std::string values = text.substr(page, text.find('\f', page) - page);
  std::size_t limits = 0;
  for (auto at = values.find(">1.070e+00"); at != std::string::npos;
       at = values.find(">1.070e+00", at + 1)) {
    ++limits;
  }
  EXPECT_GE(limits, 6U) << values;  // largest, p90 and p99 of peak and average
}

// A record's page counts its days: per day the events, those at or above
// each threshold and the events of each shift begun that day; a record over
// midnight has a row for each day. The shift's bar carries the count at or
// above beside its events'.
TEST_F(ReportTest, PerDayAndShiftCounts) {
  Write("demo.esd", build::DemoRecording());
  ASSERT_EQ(Run({"report", "demo.esd", "-t", "100V", "-t", "-29dBm", "-o", "audit.pdf"}).status, 0);
  const std::string text = Text("audit.pdf");
  const auto pageOf = [&](const std::string& heading) {
    const auto at = text.find(heading, text.find('\f'));  // past the contents
    if (at == std::string::npos) return std::string();
    const auto from = text.find("Per day", at);
    return text.substr(from, text.find('\f', at) - from);
  };
  const auto blankless = [](std::string t) {
    t.erase(std::remove_if(t.begin(), t.end(), [](char c) { return c == ' ' || c == '\n'; }),
            t.end());
    return t;
  };
  // Record 14: 8 events on 2025-03-14, 3 of them at or above 100 V, all in
  // the shift from 06:00.
  const std::string cdm = pageOf("demo.esd \xC2\xB7 record 14 \xC2\xB7 ESD_CDM");
  EXPECT_NE(blankless(cdm).find("Perday(value)dateevents\xE2\x89\xA5"
                                "100V"),
            std::string::npos)
      << cdm;
  EXPECT_NE(blankless(cdm).find("2025-03-148306:00:8"), std::string::npos) << cdm;
  // Record 3 from 23:59:05 to 00:00:25: the peaks -30.0, -28.0 and -24.0 dBm
  // on the first day, -19.0 and -35.0 on the next.
  const std::string rf = pageOf("demo.esd \xC2\xB7 record 3 \xC2\xB7 RF");
  EXPECT_NE(blankless(rf).find("2007-04-073222:00:5"), std::string::npos) << rf;
  EXPECT_NE(blankless(rf).find("2007-04-0821"), std::string::npos) << rf;
  const auto shifts = text.find("Events per shift", text.find("record 14", text.find('\f')));
  const std::string bars = text.substr(shifts, text.find("Per day", shifts) - shifts);
  EXPECT_NE(bars.find("\n8\n\n3\n"), std::string::npos) << bars;
}

// The first page's contents name each part with the page it begins on: the
// summary per recording, the table of every record, then each record's page
// under its heading.
TEST_F(ReportTest, ContentsGiveEachPartsPage) {
  Write("line1.esd", build::DemoRecording());
  build::Recording zeros;
  zeros.Add(DensitiesDownToZero());
  Write("line2.esd", zeros.bytes());
  ASSERT_EQ(Run({"report", "line1.esd", "line2.esd", "-o", "audit.pdf"}).status, 0);
  const std::string pdf = (work_ / "audit.pdf").string();
  const std::string cover = Output("pdftotext -layout -enc UTF-8 -f 1 -l 1 '" + pdf + "' -");
  const auto pageOf = [&](const std::string& part) {
    const auto at = cover.find(part + " ");
    if (at == std::string::npos) return 0;
    const std::string line = cover.substr(at, cover.find('\n', at) - at);
    return std::atoi(line.substr(line.find_last_of(' ') + 1).c_str());
  };
  std::vector<std::string> parts{"Summary per recording", "Every record"};
  for (int r = 1; r <= 14; ++r) {
    parts.push_back("line1.esd \xC2\xB7 record " + std::to_string(r) + " \xC2\xB7 ");
  }
  parts.push_back("line2.esd \xC2\xB7 record 1 \xC2\xB7 EMI_PD");
  int previous = 1;
  for (const std::string& part : parts) {
    SCOPED_TRACE(part);
    // The heading's mode follows the record's number in the contents too.
    std::string named = part;
    if (named.ends_with(" ")) {
      const auto at = cover.find(named);
      ASSERT_NE(at, std::string::npos) << cover;
      named = cover.substr(at, cover.find(' ', at + named.size()) - at);
    }
    const int page = pageOf(named);
    EXPECT_GT(page, previous);
    previous = page;
    const std::string text = Output("pdftotext -enc UTF-8 -f " + std::to_string(page) + " -l " +
                                    std::to_string(page) + " '" + pdf + "' -");
    EXPECT_TRUE(text.starts_with(named)) << text.substr(0, 200);
  }
  EXPECT_EQ(previous, 19);
}

// The lines of a text, each split into its cells at runs of two blanks or
// more (as stats' tables align them).
std::vector<std::vector<std::string>> CellsOf(const std::string& text) {
  std::vector<std::vector<std::string>> lines;
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(from, end - from);
    std::vector<std::string> cells;
    std::size_t at = 0;
    while (at < line.size()) {
      while (at < line.size() && line[at] == ' ') ++at;
      std::size_t to = line.find("  ", at);
      if (to == std::string::npos) to = line.size();
      if (to > at) cells.push_back(line.substr(at, to - at));
      at = to;
    }
    lines.push_back(std::move(cells));
    from = end + 1;
  }
  return lines;
}

// The words of a text's lines.
std::vector<std::vector<std::string>> WordsOf(const std::string& text) {
  std::vector<std::vector<std::string>> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    lines.emplace_back(std::istream_iterator<std::string>(words),
                       std::istream_iterator<std::string>());
  }
  return lines;
}

// Whether a line holds the cells' words one after the other.
bool HoldsInOrder(const std::vector<std::vector<std::string>>& lines,
                  const std::vector<std::string>& cells) {
  std::string joined;
  for (const std::string& c : cells) joined += c + " ";
  const std::vector<std::string> wanted = WordsOf(joined).front();
  return std::any_of(lines.begin(), lines.end(), [&](const std::vector<std::string>& line) {
    return std::search(line.begin(), line.end(), wanted.begin(), wanted.end()) != line.end();
  });
}

// The summary pages of a folder of recordings, one of them unreadable, say
// what stats says of the same folder: each recording's and the totals'
// figures, the largest values and where, the ranking, the days with their
// worst shift and each day's shifts, each row's figures on one line.
TEST_F(ReportTest, SummaryPagesSayWhatStatsSays) {
  fs::create_directories(work_ / "plant");
  Write("plant/a.esd", build::DemoRecording());
  // Two dated ESD records on two days, the first with a gap of 4:40.
  build::Recording dated;
  for (const std::uint8_t day : {std::uint8_t{0x14}, std::uint8_t{0x15}}) {
    build::Record cdm(0);
    cdm.Calibration({1100, 1250, 1400, 1600, 1760, 1850, 1910, 2110, 2200, 2260})
        .Levels(3000, 2000)
        .Distance(1.5F)
        .Date(day, 0x03, 0x45);
    cdm.AddEntry({1700, 0x00, 0x00, 0x09}).AddEntry({1100, 0x10, 0x00, 0x09});
    cdm.AddEntry({1500, 0x20, 0x00, 0x09}).AddEntry({2000, 0x00, 0x05, 0x15});
    dated.Add(cdm);
  }
  Write("plant/b.esd", dated.bytes());
  build::Recording zeros;
  zeros.Add(DensitiesDownToZero());
  Write("plant/c.esd", zeros.bytes());
  Write("plant/d.esd", Bytes(2048, 0));
  build::Recording modes;
  for (ModeCase& c : ModeCases()) modes.Add(c.record);
  Write("plant/e.esd", modes.bytes());

  const std::vector<std::string> asked{"-t", "100V", "-t", "-5dBm", "-t", "1V/m"};
  std::vector<std::string> stats{"stats", "plant", "--all"};
  stats.insert(stats.end(), asked.begin(), asked.end());
  const auto counted = Run(stats);
  EXPECT_EQ(counted.status, 4);
  std::vector<std::string> report{"report", "plant", "-o", "audit.pdf"};
  report.insert(report.end(), asked.begin(), asked.end());
  const auto r = Run(report);
  EXPECT_EQ(r.status, 4) << r.err;

  const std::string text =
      Output("pdftotext -layout -enc UTF-8 '" + (work_ / "audit.pdf").string() + "' -");
  // Its heading, past the contents that name it with its page.
  const auto from = text.find("Summary per recording\n");
  ASSERT_NE(from, std::string::npos) << text;
  std::string pages = text.substr(from, text.find("Every record", from) - from);
  // The report groups a count's digits ("12,345"); stats does not.
  for (std::size_t at = pages.find(','); at != std::string::npos; at = pages.find(',', at)) {
    const bool grouping = at > 0 && std::isdigit(static_cast<unsigned char>(pages[at - 1])) &&
                          at + 1 < pages.size() &&
                          std::isdigit(static_cast<unsigned char>(pages[at + 1]));
    if (grouping) {
      pages.erase(at, 1);
    } else {
      ++at;
    }
  }
  const auto lines = WordsOf(pages);

  const std::string& out = counted.out;
  const auto summary = out.find("Summary of 5 recordings\n");
  ASSERT_NE(summary, std::string::npos) << out;
  ASSERT_NE(out.find("Per shift of each day:\n", summary), std::string::npos) << out;
  EXPECT_NE(pages.find("Per shift of each day across the recordings"), std::string::npos) << pages;
  const auto settings = out.find("Settings of the monitors:\n", summary);
  const auto rows = CellsOf(out.substr(summary, settings - summary));
  // The name, 8 figures, then the counts at or above each threshold.
  constexpr std::size_t kFigures = 9;
  const std::size_t thresholds = asked.size() / 2;
  std::size_t compared = 0;
  bool titles = true;  // the next line is a table's titles
  bool ranking = false;
  for (const std::vector<std::string>& row : rows) {
    if (row.empty()) continue;
    if (row.size() == 1 && row[0].ends_with(":")) {  // "Per day:", "Ranking by ...:"
      ranking = row[0].starts_with("Ranking");
      if (ranking) {
        EXPECT_NE(pages.find(row[0].substr(0, row[0].size() - 1)), std::string::npos) << row[0];
        titles = false;  // the ranking has none
      } else {
        titles = true;
      }
      continue;
    }
    // stats ranks the recording not read with 0; the report has no count
    // for it, and lists it after the ranked ones, unnumbered.
    // (Its name as the program gives it: a backslash on Windows.)
    if (ranking && row.size() == 3 && (row[1] == "plant/d.esd" || row[1] == "plant\\d.esd")) {
      const std::string& unread = row[1];
      const auto at = pages.find("Ranking by");
      ASSERT_NE(at, std::string::npos);
      const auto list = WordsOf(pages.substr(at));
      EXPECT_TRUE(HoldsInOrder(list, {unread, "not read"})) << pages.substr(at);
      EXPECT_FALSE(HoldsInOrder(list, {"5."})) << pages.substr(at);
      EXPECT_LT(pages.find("4.", at), pages.find(unread, at)) << pages.substr(at);
      ++compared;
      continue;
    }
    if (row.size() == 1 || titles || row[0] == "recording" || row[0] == "largest") {
      titles = false;
      continue;
    }
    SCOPED_TRACE(row[0]);
    if (row.size() == 2 && row[1] == "not read") {
      EXPECT_TRUE(HoldsInOrder(lines, {row[0], "not read"})) << pages;
      EXPECT_TRUE(HoldsInOrder(lines, {"could not be read: Not valid data found"})) << pages;
      continue;
    }
    const std::string name = row[0] == "total" ? "Total" : row[0];
    std::vector<std::vector<std::string>> wanted{row};
    if (row.size() == kFigures + thresholds) {
      // A recording's figures on a line of their own under its name, its
      // counts at or above the thresholds after its name in their table.
      wanted = {{row.begin() + 1, row.begin() + kFigures}, {name}};
      wanted[1].insert(wanted[1].end(), row.begin() + kFigures, row.end());
    } else if (row[0] == "total") {
      wanted[0].erase(wanted[0].begin());
    }
    for (const std::vector<std::string>& cells : wanted) {
      EXPECT_TRUE(HoldsInOrder(lines, cells)) << ::testing::PrintToString(cells) << "\n" << pages;
    }
    ++compared;
  }
  // 4 recordings read and the totals, their largest, the ranking of 5, 2 days
  // and their 2 shifts.
  EXPECT_GE(compared, 5U + 4U + 5U + 2U + 2U) << out;
}

// A table too wide for the page keeps each figure on its line (its font made
// smaller) and breaks a long name after a folder's separator alone; a value
// at the range's top is said as stats says it; the percentiles asked for are
// the value table's.
TEST_F(ReportTest, FiguresWholeSaturationAndPercentilesAsStats) {
  const std::string name = "plant_line_3_hall_b/bench1_monitor_seven_long.esd";
  fs::create_directories(work_ / "plant_line_3_hall_b");
  const Bytes demo = build::DemoRecording();
  Write(name, demo);
  const std::vector<std::string> asked{"-t", "1000V", "-t", "1V/m", "--percentiles", "50,95,99.9"};
  std::vector<std::string> stats{"stats", name, "--all"};
  stats.insert(stats.end(), asked.begin(), asked.end());
  const auto counted = Run(stats);
  ASSERT_EQ(counted.status, 0) << counted.err;
  std::vector<std::string> report{"report", name, "--paper", "letter", "-o", "audit.pdf"};
  report.insert(report.end(), asked.begin(), asked.end());
  const auto r = Run(report);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string text = Text("audit.pdf");

  const auto from = text.find("Every record", text.find('\f'));
  ASSERT_NE(from, std::string::npos);
  const std::string table = text.substr(from, text.find('\f', from) - from);
  StatisticsOptions options;
  options.thresholds = {{1000, "V"}, {1, "V/m"}};
  for (const RecordStatistics& s : StatisticsOfEvery(demo, options)) {
    SCOPED_TRACE(s.modeName);
    const ColumnStatistics& v = s.columns.front();
    for (const ColumnValue* figure : {&v.largest.value, &v.mean, &v.p99}) {
      EXPECT_NE(table.find(ValueText(*figure, s, false)), std::string::npos) << table;
    }
    for (const std::string& whole : {s.modeName, MomentText(s.first, s), MomentText(s.last, s)}) {
      EXPECT_NE(table.find(whole), std::string::npos) << whole << "\n" << table;
    }
  }
  // Each name whole, or broken after its folder.
  std::size_t names = 0;
  for (auto at = table.find("bench1_monitor_seven_long.esd"); at != std::string::npos;
       at = table.find("bench1_monitor_seven_long.esd", at + 1)) {
    ++names;
    const auto folder = table.rfind("plant_line_3_hall_b/", at);
    ASSERT_NE(folder, std::string::npos);
    const std::string between = table.substr(folder, at - folder);
    EXPECT_TRUE(between == "plant_line_3_hall_b/" || between == "plant_line_3_hall_b/\n")
        << between;
  }
  EXPECT_EQ(names, 14U) << table;

  // stats' words of the range's top, on the record's page.
  std::string flat = text;
  std::replace(flat.begin(), flat.end(), '\n', ' ');
  std::size_t said = 0;
  std::istringstream lines(counted.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("the range's top") == std::string::npos &&
        line.find("the range's limit") == std::string::npos) {
      continue;
    }
    const std::string words = line.substr(line.find_first_not_of(' '));
    EXPECT_NE(flat.find(words), std::string::npos) << words;
    ++said;
  }
  EXPECT_GE(said, 2U) << counted.out;
  EXPECT_NE(flat.find("1000 V is above the range's top (999 V): "), std::string::npos);
  for (const char* title : {"median", "p95", "p99.9"}) {
    EXPECT_NE(text.find(std::string(title) + "\n"), std::string::npos) << title;
  }
  EXPECT_EQ(text.find("p90\n"), std::string::npos);
}

// SIGINT while the report is written onto standard output (held by the pipe
// until it is read, so that the signal comes while the pages are drawn): the
// drawing ends at the next record or page, and what was written is said to
// be unfinished, never closed as a whole PDF.
TEST_F(ReportTest, AnInterruptEndsTheDrawingAtTheNextPage) {
  const Bytes demo = build::DemoRecording();
  std::vector<std::string> args{"report"};
  for (int i = 1; i <= 8; ++i) {
    const std::string name = "d" + std::to_string(i) + ".esd";
    Write(name, demo);
    args.push_back(name);
  }
  const auto whole = [&] {
    std::vector<std::string> toFile = args;
    toFile.insert(toFile.end(), {"-o", "whole.pdf"});
    return Run(toFile);
  }();
  ASSERT_EQ(whole.status, 0) << whole.err;
  const std::string pdf = Read(work_ / "whole.pdf");
  ASSERT_GT(pdf.size(), 4 * 65536U) << "far more than the pipe holds";
  args.insert(args.end(), {"-o", "-"});
  RunOptions options;
  options.whileRunning = [](int out, pid_t child) { return InterruptAfter(out, child); };
  const auto r = Run(args, options);
  EXPECT_EQ(r.status, 8);
  EXPECT_EQ(r.err,
            "korvan-convert: standard output: stopped while the report was written; what was "
            "written is unfinished\n");
  EXPECT_TRUE(r.out.starts_with("%PDF-"));
  EXPECT_LT(r.out.size(), pdf.size());
  EXPECT_EQ(r.out.find("%%EOF"), std::string::npos);
}

// The chart of power densities of 0 and subnormal doubles, on its
// logarithmic axis, is drawn in the report at once as in plot.
TEST_F(ReportTest, ZerosAndSubnormalsOnALogarithmicAxis) {
  build::Recording file;
  file.Add(DensitiesDownToZero());
  Write("zeros.esd", file.bytes());
  const auto r = Run({"report", "zeros.esd", "-o", "zeros.pdf"});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string text = Text("zeros.pdf");
  EXPECT_NE(text.find("zeros.esd \xC2\xB7 record 1 \xC2\xB7 EMI_PD"), std::string::npos) << text;
  EXPECT_NE(text.find("203 events"), std::string::npos) << text;
  // The axis has its labels, each whole (the chart cuts with three dots).
  EXPECT_NE(text.find("1 zW/m\xC2\xB2"), std::string::npos) << text;
  EXPECT_EQ(text.find("\n...\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace korvan::testing
