// korvan-convert plot: the PNG it writes without a display, and its failures.
#include <stdlib.h>

#include <QColor>
#include <QImage>
#include <QSet>

#include <string>
#include <vector>

#include "cli_fixture.hpp"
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

TEST_F(PlotTest, FailuresNameTheirFile) {
  const auto unwritable = Run({"plot", demoPath_, "-o", "no/such/folder/x.png"});
  EXPECT_EQ(unwritable.status, 6);
  EXPECT_EQ(unwritable.err, "korvan-convert: no/such/folder/x.png: Error File Write\n");

  const auto missing = Run({"plot", "absent.esd", "-o", "x.png"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err, "korvan-convert: absent.esd: Error File Read\n");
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

}  // namespace
}  // namespace korvan::testing
