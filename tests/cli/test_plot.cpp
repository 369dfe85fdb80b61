// korvan-convert plot: the PNG it writes without a display, and its failures.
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

}  // namespace
}  // namespace korvan::testing
