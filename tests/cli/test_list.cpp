#include <algorithm>
#include <string>
#include <vector>

#include "cli_fixture.hpp"
#include "recording/messages.hpp"
#include "tests/support/fifos.hpp"
#include "tools/recording_builder.hpp"

namespace korvan::testing {
namespace {

using build::Record;
using build::Recording;

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

// The demo's only byte above 0x7F is the µ (0xB5) of the dBµV units.
std::string MicroAsUtf8(std::string line) {
  for (auto at = line.find('\xB5'); at != std::string::npos; at = line.find('\xB5', at + 2)) {
    line.replace(at, 1, "\xC2\xB5");
  }
  return line;
}

// An EMI field record on the dBµV/m scale whose reference text holds a NUL, and
// a plain ESD record: list line 1 is the EMI record.
std::vector<std::uint8_t> WithNulInReference(std::string_view reference) {
  Recording file;
  file.Add(Record(0).Distance(1.0F).Chars(34, "500"));
  file.Add(Record(7)
               .Options(1)
               .Chars(33, "0060")
               .Chars(41, "010")
               .ReferenceFlag(1)
               .Chars(48, reference));
  return file.bytes();
}

TEST_F(CliTest, ListsTheDemoInListOrderAsUtf8) {
  const auto demo = build::DemoRecording();
  const auto path = Write("demo.esd", demo);
  const auto r = Run({"list", path.string()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");

  std::vector<std::string> expected;
  for (const auto& line : ExpectedLines(demo)) expected.push_back(MicroAsUtf8(line));
  ASSERT_EQ(expected.size(), 14U);
  EXPECT_EQ(r.out, Joined(expected));
  EXPECT_NE(r.out.find("RF    Sensor; dB\xC2\xB5V scale;"), std::string::npos);
  EXPECT_NE(r.out.find("\n00003.   Tolal Events=0000005   Date :04/07/07   Start Record Time  "
                       "11:59:05pm    //  RF    Sensor;ATT; dBm   scale; Record Interval=0060 "
                       "sec; Averaging Time=010 sec;\n00004."),
            std::string::npos);
}

TEST_F(CliTest, ListEndsALineAtItsNulAndRawKeepsEveryByte) {
  const auto bytes = WithNulInReference(std::string_view("Ab\0\xB5z", 5));
  // Not nul.esd: on Windows that is the null device, whatever the extension.
  const auto path = Write("nul-byte.esd", bytes);
  const auto lines = ExpectedLines(bytes);
  ASSERT_EQ(lines.size(), 2U);

  const auto shown = Run({"list", path.string()});
  EXPECT_EQ(shown.status, 0);
  const std::string first = shown.out.substr(0, shown.out.find('\n') + 1);
  EXPECT_NE(first.find("EM field mode; dB\xC2\xB5V/m scale;"), std::string::npos);
  EXPECT_TRUE(first.ends_with(" Reference =Ab\n")) << first;

  const auto raw = Run({"list", "--raw", path.string()});
  EXPECT_EQ(raw.status, 0);
  EXPECT_EQ(raw.out, Joined(lines));
  EXPECT_NE(raw.out.find(std::string_view("dB\xB5V/m scale;")), std::string::npos);
  EXPECT_NE(raw.out.find(std::string_view(" Reference =Ab\0\xB5z", 17)), std::string::npos);
}

TEST_F(CliTest, ControlBytesNeverBreakALine) {
  const auto path = Write("ctl.esd", WithNulInReference("A\n\rC\x1B\x7F\x85\t"));
  const auto r = Run({"list", path.string()});
  EXPECT_EQ(r.status, 0);
  // Two records, two lines: LF, CR, ESC and DEL as their control pictures,
  // the C1 control 0x85 as U+FFFD, the tab kept.
  const std::string shown =
      "Reference =A\xE2\x90\x8A\xE2\x90\x8D"
      "C\xE2\x90\x9B\xE2\x90\xA1\xEF\xBF\xBD\t\n00002.";
  EXPECT_NE(r.out.find(shown), std::string::npos) << r.out;
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 2);
}

TEST_F(CliTest, UnreadableRecordingsFailWithTheirMessage) {
  const auto folder = work_ / "folder.esd";
  std::filesystem::create_directory(folder);
  const auto huge = Write("huge.esd", {});
  std::filesystem::resize_file(huge, std::uintmax_t{1} << 31);  // sparse
  const auto fifo = work_ / "rec.fifo";
  ASSERT_TRUE(MakeFifo(fifo));

  // After the message, the system's reason where the file layer has one.
  struct Case {
    std::string what;
    std::filesystem::path path;
    int status;
    std::string message;
  } cases[] = {
      {"missing", work_ / "missing.esd", 2, "Error File Read (" + Words(kNoSuchFile) + ")"},
      {"a folder without recordings", folder, 2,
       "no recording (*.esd) in it (-R looks into its subfolders)"},
      {"a FIFO, refused without waiting for a writer", fifo, 2,
       "Error File Read (Not a regular file)"},
      {"a device", "/dev/null", 2, "Error File Read (Not a regular file)"},
      {"empty", Write("empty.esd", {}), 3, std::string(messages::kDiskReadError)},
      {"513 bytes", Write("513.esd", std::vector<std::uint8_t>(513, 0)), 3,
       std::string(messages::kDiskReadError)},
      {"no marker", Write("zeros.esd", std::vector<std::uint8_t>(2048, 0)), 4,
       std::string(messages::kNotValidData)},
      {"2 GiB", huge, 5, std::string(messages::kTooLarge)},
  };
  for (const auto& c : cases) {
    const auto before = Names(work_);
    for (const char* command : {"list", "export", "stats"}) {
      SCOPED_TRACE(c.what + " / " + command);
      FifoRelease release(fifo);
      const auto r = Run({command, c.path.string()});
      release.Done();
      EXPECT_FALSE(release.Released()) << "blocked opening the FIFO";
      EXPECT_EQ(r.status, c.status);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, "korvan-convert: " + c.path.string() + ": " + c.message + "\n");
    }
    EXPECT_EQ(Names(work_), before) << c.what << ": nothing written";
  }
}

TEST_F(CliTest, ListReportsAFailedWriteOfStandardOutput) {
  const auto path = Write("demo.esd", build::DemoRecording());
  RunOptions full;
  full.stdoutTarget = "/dev/full";
  const auto r = Run({"list", path.string()}, full);
  EXPECT_EQ(r.status, 6);
  EXPECT_EQ(r.err, "korvan-convert: standard output: Error File Write (" + Words(kNoSpace) + ")\n");
}

}  // namespace
}  // namespace korvan::testing
