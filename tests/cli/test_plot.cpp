// korvan-convert plot: the PNG, SVG or PDF it writes without a display, the
// window's chart settings (a logarithmic axis, a threshold, the times or
// events shown, more records laid over the first), and its failures.
#include <stdlib.h>

#include <QColor>
#include <QImage>
#include <QSet>

#include <string>
#include <vector>

#include "cli_fixture.hpp"
#include "tests/support/mode_records.hpp"
#include "tools/recording_builder.hpp"

namespace korvan::testing {
namespace {

using build::Record;
using build::Recording;

class PlotTest : public CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    // No platform chosen and no display: the program picks offscreen itself.
    ::unsetenv("QT_QPA_PLATFORM");
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    demoPath_ = Write("demo.esd", build::DemoRecording()).string();
  }
  std::string demoPath_;
};

QImage Png(const std::string& bytes) {
  return QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()),
                          static_cast<int>(bytes.size()), "PNG");
}

// How many colours a grid over the image finds: a blank image has one.
int Colours(const QImage& image) {
  QSet<QRgb> colours;
  for (int y = 0; y < image.height(); y += 2) {
    for (int x = 0; x < image.width(); x += 2) colours.insert(image.pixel(x, y));
  }
  return static_cast<int>(colours.size());
}

TEST_F(PlotTest, WritesThePngOfTheAskedSize) {
  const auto r = Run({"plot", demoPath_, "--record", "12", "-o", "chart.png", "--width", "800",
                      "--height", "450"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "") << "Qt's own notes stay quiet";
  const std::string bytes = Read(work_ / "chart.png");
  ASSERT_TRUE(bytes.starts_with("\x89PNG\r\n\x1A\n")) << bytes.size();
  const QImage image = Png(bytes);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.width(), 800);
  EXPECT_EQ(image.height(), 450);
  EXPECT_GT(Colours(image), 20);
}

TEST_F(PlotTest, DefaultSizeAndStandardOutput) {
  const auto r = Run({"plot", demoPath_, "-o", "-"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  const QImage image = Png(r.out);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), QSize(1200, 600));
  EXPECT_GT(Colours(image), 20);
}

TEST_F(PlotTest, EveryRecordOfTheDemoDraws) {
  for (int n = 1; n <= 14; ++n) {
    std::string name = "r";
    name += std::to_string(n);
    name += ".png";
    const auto r = Run({"plot", demoPath_, "-r", std::to_string(n), "-o", name, "--width", "400",
                        "--height", "300"});
    EXPECT_EQ(r.status, 0) << n << r.err;
    EXPECT_GT(Colours(Png(Read(work_ / name))), 20) << n;
  }
}

TEST_F(PlotTest, UsageErrors) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"plot", demoPath_, "-r", "15", "-o", "x.png"}, "no record 15; the file holds 14 records"},
      {{"plot", demoPath_, "-r", "0", "-o", "x.png"}, "no record 0"},
      {{"plot", demoPath_}, "--output is required"},
      {{"plot", demoPath_, "-o", "x.png", "--width", "50"}, "--width"},
      {{"plot", demoPath_, "-o", "x.png", "--height", "99999"}, "--height"},
  };
  for (const auto& c : cases) {
    const auto r = Run(c.args);
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  EXPECT_EQ(Names(work_), (std::vector<std::string>{"demo.esd"}));
}

TEST_F(PlotTest, RecordNumbersAreDecimal) {
  const auto r = Run({"plot", demoPath_, "-r", "00010", "-o", "ten.png"});
  EXPECT_EQ(r.status, 0) << r.err;
  const auto plain = Run({"plot", demoPath_, "-r", "10", "-o", "plain.png"});
  EXPECT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(Read(work_ / "ten.png"), Read(work_ / "plain.png"));
  const auto eight = Run({"plot", demoPath_, "-r", "00008", "-o", "eight.png"});
  EXPECT_EQ(eight.status, 0) << eight.err;
  EXPECT_NE(Read(work_ / "eight.png"), Read(work_ / "plain.png"));

  for (const char* text : {"0x0A", "-1", ""}) {
    const auto bad = Run({"plot", demoPath_, "-r", text, "-o", "bad.png"});
    EXPECT_EQ(bad.status, 1) << text;
    EXPECT_NE(bad.err.find(std::string("not a record number: \"") + text + "\""), std::string::npos)
        << bad.err;
  }
  EXPECT_FALSE(std::filesystem::exists(work_ / "bad.png"));
}

TEST_F(PlotTest, FailuresNameTheirFileAndReason) {
  const auto unwritable = Run({"plot", demoPath_, "-o", "no/such/folder/x.png"});
  EXPECT_EQ(unwritable.status, 6);
  EXPECT_EQ(unwritable.err, "korvan-convert: no/such/folder/x.png: Error File Write (" +
                                Words(kNoSuchFolder) + ")\n");

  const auto missing = Run({"plot", "absent.esd", "-o", "x.png"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err,
            "korvan-convert: absent.esd: Error File Read (" + Words(kNoSuchFile) + ")\n");

  RunOptions full;
  full.stdoutTarget = "/dev/full";
  const auto stdoutFull = Run({"plot", demoPath_, "-o", "-"}, full);
  EXPECT_EQ(stdoutFull.status, 6);
  EXPECT_EQ(stdoutFull.err,
            "korvan-convert: standard output: Error File Write (" + Words(kNoSpace) + ")\n");

  // Never over the recording it draws.
  const auto onto = Run({"plot", demoPath_, "-o", demoPath_});
  EXPECT_EQ(onto.status, 6);
  EXPECT_EQ(onto.err, "korvan-convert: " + demoPath_ +
                          ": Error File Write (It is the recording being read)\n");
  const auto demo = build::DemoRecording();
  EXPECT_EQ(Read(demoPath_), std::string(demo.begin(), demo.end()));
  EXPECT_EQ(Names(work_), (std::vector<std::string>{"demo.esd"}));
}

// The PNG appears whole as every export's output does: an existing picture
// becomes its own backup, chart.png.BAK, which an older one stays as; the
// recording is never written, not through standard output either.
TEST_F(PlotTest, AnExistingPictureIsKeptAsItsBackup) {
  const auto first = Run({"plot", demoPath_, "-r", "4", "-o", "chart.png"});
  ASSERT_EQ(first.status, 0) << first.err;
  const std::string drawn = Read(work_ / "chart.png");
  const auto second = Run({"plot", demoPath_, "-r", "5", "-o", "chart.png"});
  EXPECT_EQ(second.status, 0);
  EXPECT_EQ(second.err,
            "korvan-convert: chart.png was replaced; the file there before is kept as "
            "chart.png.BAK\n");
  EXPECT_EQ(Read(work_ / "chart.png.BAK"), drawn);
  EXPECT_NE(Read(work_ / "chart.png"), drawn);
  EXPECT_FALSE(Png(Read(work_ / "chart.png")).isNull());
  const auto third = Run({"plot", demoPath_, "-r", "6", "-o", "chart.png"});
  EXPECT_EQ(third.status, 0);
  EXPECT_EQ(third.err,
            "korvan-convert: chart.png was overwritten; its older backup chart.png.BAK is kept\n");
  EXPECT_EQ(Read(work_ / "chart.png.BAK"), drawn);
  EXPECT_EQ(Names(work_), (std::vector<std::string>{"chart.png", "chart.png.BAK", "demo.esd"}));

  // Under Wine the program cannot tell a Linux file given as its standard
  // output (as the export's tests find too).
  if (kUnderWine) return;
  RunOptions into;
  into.stdoutTarget = demoPath_;
  into.stdoutAppends = true;
  const auto appended = Run({"plot", demoPath_, "-o", "-"}, into);
  EXPECT_EQ(appended.status, 6);
  EXPECT_EQ(appended.err, "korvan-convert: -: standard output is the recording itself\n");
  const auto demo = build::DemoRecording();
  EXPECT_TRUE(Read(demoPath_) == std::string(demo.begin(), demo.end()));
}

TEST_F(PlotTest, ARecordCutShortIsDrawnAndReported) {
  Recording file;
  const Record cdm = CutShortCdm();
  file.Add(cdm);
  const auto path = Write("short.esd", file.bytes()).string();
  const auto r = Run({"plot", path, "-o", "short.png"});
  EXPECT_EQ(r.status, 7);
  EXPECT_EQ(r.err, "korvan-convert: " + path + ": record 1: Record cut short: 3 of 10 events\n");
  EXPECT_GT(Colours(Png(Read(work_ / "short.png"))), 20);
}

// Power densities of 0 and subnormal doubles beside ones at the limit: the
// logarithmic axis they are drawn on by default starts at the least above
// zero, and the chart is drawn at once.
TEST_F(PlotTest, ZerosAndSubnormalsOnALogarithmicAxis) {
  Recording file;
  file.Add(DensitiesDownToZero());
  const auto path = Write("zeros.esd", file.bytes()).string();
  const auto r = Run({"plot", path, "-o", "zeros.png", "--width", "640", "--height", "360"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_GT(Colours(Png(Read(work_ / "zeros.png"))), 20);
}

// An SVG's text, where the chart's labels and legend are kept as text.
std::string SvgText(const std::string& svg) {
  std::string text;
  for (std::size_t at = svg.find('>'); at != std::string::npos; at = svg.find('>', at + 1)) {
    const std::size_t end = svg.find('<', at);
    if (end == std::string::npos) break;
    const std::string piece = svg.substr(at + 1, end - at - 1);
    if (piece.find_first_not_of(" \n\r\t") != std::string::npos) text += piece + "|";
  }
  return text;
}

// The picture's format by the name's ending (any case), or --format; any
// other name, and standard output, a PNG unless told.
TEST_F(PlotTest, WritesPngSvgOrPdfByTheNamesEnding) {
  struct Case {
    std::vector<std::string> args;
    std::string_view begins;  // the file's first bytes; the output "-": standard output's
    std::string file;
  } cases[] = {
      {{"-o", "chart.svg"}, "<?xml", "chart.svg"},
      {{"-o", "chart.pdf"}, "%PDF-", "chart.pdf"},
      {{"-o", "chart.PNG"}, "\x89PNG", "chart.PNG"},
      {{"-o", "picture", "--format", "pdf"}, "%PDF-", "picture"},
      {{"-o", "-", "--format", "svg"}, "<?xml", ""},
      {{"-o", "-"}, "\x89PNG", ""},
      {{"-o", "chart.txt"}, "\x89PNG", "chart.txt"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"plot", demoPath_, "-r", "4"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto r = Run(args);
    EXPECT_EQ(r.status, 0) << c.args[1] << r.err;
    const std::string bytes = c.file.empty() ? r.out : Read(work_ / c.file);
    EXPECT_TRUE(bytes.starts_with(c.begins)) << c.args[1];
  }
  const std::string svg = Read(work_ / "chart.svg");
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  EXPECT_NE(SvgText(svg).find("Record 00004 EMI_EIRP in W|"), std::string::npos);
}

// The window's settings: the values in decades (every label whole, as on a
// screen), a threshold line in the legend, as a number and a unit or a
// number in the record's unit; a threshold of another unit and a
// logarithmic axis for decibels said not to be drawn.
TEST_F(PlotTest, LogarithmicAxisAndThresholdAsTheWindowDrawsThem) {
  const auto log = Run({"plot", demoPath_, "-r", "13", "--log", "--threshold", "100V", "-o",
                        "log.svg", "--width", "1000", "--height", "500"});
  EXPECT_EQ(log.status, 0) << log.err;
  EXPECT_EQ(log.err, "");
  const std::string text = SvgText(Read(work_ / "log.svg"));
  for (const char* label : {"|10 V|", "|100 V|", "Threshold 100 V|"}) {
    EXPECT_NE(text.find(label), std::string::npos) << label << " in " << text;
  }
  EXPECT_EQ(text.find("..."), std::string::npos) << text;
  const auto linear = Run({"plot", demoPath_, "-r", "13", "-o", "linear.svg", "--threshold", "90"});
  EXPECT_EQ(linear.status, 0) << linear.err;
  const std::string plain = SvgText(Read(work_ / "linear.svg"));
  EXPECT_NE(plain.find("|0 V|"), std::string::npos) << plain;
  EXPECT_NE(plain.find("Threshold 90 V|"), std::string::npos) << plain;

  const auto other = Run({"plot", demoPath_, "-r", "13", "--threshold", "2V/m", "-o", "o.png"});
  EXPECT_EQ(other.status, 0);
  EXPECT_EQ(other.err, "korvan-convert: " + demoPath_ +
                           ": record 13: the threshold 2 V/m is not drawn: its values are in V\n");
  const auto decibels = Run({"plot", demoPath_, "-r", "1", "--log", "-o", "d.png"});
  EXPECT_EQ(decibels.status, 0);
  EXPECT_EQ(decibels.err,
            "korvan-convert: " + demoPath_ +
                ": record 1: drawn on a linear value axis: its values are in decibels, a logarithm "
                "already\n");
  const auto bad = Run({"plot", demoPath_, "--threshold", "lots", "-o", "b.png"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("--threshold: "), std::string::npos) << bad.err;
}

// The times shown: events A to B of the first record, or from and to a
// time; the value axis fits the values shown there (events 1 and 2 of
// record 13: 5 and 13 V, no 600 V label). Ranges that are none are refused.
TEST_F(PlotTest, TimesOrEventsShown) {
  const auto events = Run({"plot", demoPath_, "-r", "13", "--events", "1-2", "-o", "e.svg"});
  EXPECT_EQ(events.status, 0) << events.err;
  const std::string text = SvgText(Read(work_ / "e.svg"));
  EXPECT_NE(text.find("10:00:"), std::string::npos) << text;
  EXPECT_EQ(text.find("10:03"), std::string::npos) << text;
  EXPECT_EQ(text.find("600 V"), std::string::npos) << text;
  EXPECT_NE(text.find("|10 V|"), std::string::npos) << text;
  const auto times = Run({"plot", demoPath_, "-r", "13", "--from", "10:02:30", "--to",
                          "2025-03-14 10:04:30", "-o", "t.svg"});
  EXPECT_EQ(times.status, 0) << times.err;
  const std::string shown = SvgText(Read(work_ / "t.svg"));
  EXPECT_EQ(shown.find("10:01"), std::string::npos) << shown;
  EXPECT_NE(shown.find("10:03"), std::string::npos) << shown;
  EXPECT_NE(shown.find("600 V"), std::string::npos) << shown;

  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--events", "4-2"}, "--events: not two event numbers A-B"},
      {{"--events", "2"}, "--events: not two event numbers A-B"},
      {{"--events", "1-6"}, "record 13 holds events 1 to 5"},
      {{"--from", "25:00"}, "--from: not a time of the record: \"25:00\""},
      {{"--from", "10:03", "--to", "10:01"}, "--to: before --from"},
      {{"--from", "10:03", "--events", "1-2"}, "excludes"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"plot", demoPath_, "-r", "13", "-o", "bad.png"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto r = Run(args);
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  EXPECT_FALSE(std::filesystem::exists(work_ / "bad.png"));
}

// More records on one chart: of one recording each -r, of several one -r for
// all or one for each; each after the first in the legend with its
// recording, one of another unit on an axis of its own.
TEST_F(PlotTest, SeveralRecordsOfOneOrMoreRecordings) {
  const auto other = Write("other.esd", build::DemoRecording()).string();
  const auto one = Run({"plot", demoPath_, "-r", "7", "-r", "5", "-o", "one.svg"});
  EXPECT_EQ(one.status, 0) << one.err;
  std::string text = SvgText(Read(work_ / "one.svg"));
  EXPECT_NE(text.find("Record 00007 EMI_EF in V/m|"), std::string::npos) << text;
  EXPECT_NE(text.find("demo.esd 00005 EMI_PD|"), std::string::npos) << text;
  EXPECT_NE(text.find("W/m²"), std::string::npos) << text;
  const auto pairs = Run({"plot", demoPath_, other, "-r", "7", "-r", "6", "-o", "pairs.svg"});
  EXPECT_EQ(pairs.status, 0) << pairs.err;
  text = SvgText(Read(work_ / "pairs.svg"));
  EXPECT_NE(text.find("other.esd 00006 EMI_EF|"), std::string::npos) << text;
  const auto each = Run({"plot", demoPath_, other, "-r", "4", "-o", "each.svg"});
  EXPECT_EQ(each.status, 0) << each.err;
  EXPECT_NE(SvgText(Read(work_ / "each.svg")).find("other.esd 00004 EMI_EIRP|"), std::string::npos);
  const auto mismatched =
      Run({"plot", demoPath_, other, "-r", "1", "-r", "2", "-r", "3", "-o", "m.png"});
  EXPECT_EQ(mismatched.status, 1);
  EXPECT_NE(mismatched.err.find("one -r for all of them or one for each"), std::string::npos);
  const auto missing = Run({"plot", demoPath_, "absent.esd", "-o", "m.png"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_FALSE(std::filesystem::exists(work_ / "m.png"));
}

}  // namespace
}  // namespace korvan::testing
