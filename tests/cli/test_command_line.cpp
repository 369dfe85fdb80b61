#include <string>
#include <string_view>
#include <vector>

#include "cli_fixture.hpp"
#include "tools/recording_builder.hpp"

namespace korvan::testing {
namespace {

TEST_F(CliTest, VersionAndHelpGoToStandardOutput) {
  const auto version = Run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "korvan-convert 1.0.5\n");
  EXPECT_EQ(version.err, "");

  const auto help = Run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  for (const char* text : {"list", "export", "Exit status:", "  0  success",
                           "  6  an output file could not be written (Error File Write)",
                           "  8  stopped by an interrupt"}) {
    EXPECT_NE(help.out.find(text), std::string::npos) << text;
  }
  const auto exportHelp = Run({"export", "--help"});
  EXPECT_EQ(exportHelp.status, 0);
  EXPECT_NE(exportHelp.out.find("NNNNN_<mode>.csv"), std::string::npos);
  EXPECT_NE(exportHelp.out.find("  7  a record ends before its last event"), std::string::npos);
}

TEST_F(CliTest, BadCommandLinesAreUsageErrors) {
  const std::vector<std::vector<std::string>> cases{
      {},
      {"convert", "x.esd"},
      {"list"},
      {"list", "--bogus", "x.esd"},
      {"export"},
      {"list", "x.esd", "-j", "0"},
      {"stats"},
      {"stats", "x.esd", "--threshold", "100"},
      {"stats", "x.esd", "--threshold", "100 kV"},
      {"stats", "x.esd", "--shifts", "06:00,25:00"},
      {"stats", "x.esd", "-r", "2", "--all"},
      {"stats", "x.esd", "--format", "xlsx"},
  };
  for (const auto& args : cases) {
    const auto r = Run(args);
    EXPECT_EQ(r.status, 1) << args.size();
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.err.starts_with("korvan-convert: ")) << r.err;
    EXPECT_NE(r.err.find("--help"), std::string::npos) << r.err;
  }
}

TEST_F(CliTest, ProgressBarOnlyOnATerminal) {
  const auto path = Write("demo.esd", build::DemoRecording()).string();
  RunOptions terminal;
  terminal.stderrTerminal = true;

  const auto shown = Run({"export", path, "-r", "3", "-o", "-"}, terminal);
  EXPECT_EQ(shown.status, 0);
  if (kUnderWine) {
    // Wine's console draws its screen buffer onto the pseudo-terminal with
    // escape sequences of its own (a blank becomes an erase and a cursor
    // step), so the bar's bytes cannot be compared: only its letters. Its 80
    // columns hold the bar and the end of a long label, after "...".
    const std::string letters = VisibleLetters(shown.err);
    const std::string scanning = "Scanning " + path;
    ASSERT_GT(scanning.size() + 36, 80U) << "a label too long for the line";
    EXPECT_TRUE(letters.starts_with("...")) << letters;
    EXPECT_NE(letters.find(VisibleLetters(scanning.substr(scanning.size() - 30) + " [")),
              std::string::npos)
        << letters;
    EXPECT_NE(letters.find("Exportingrecord3["), std::string::npos) << letters;
    // The bar wiped with blanks, not with an erase sequence a console may not take.
    EXPECT_EQ(letters.find("[K"), std::string::npos) << letters;
  } else {
    EXPECT_NE(shown.err.find("\rScanning " + path + " ["), std::string::npos) << shown.err;
    EXPECT_NE(shown.err.find("\rExporting record 3 ["), std::string::npos) << shown.err;
    // The bar is wiped at the end so that the prompt starts on a clean line.
    EXPECT_TRUE(shown.err.ends_with("\r\033[K")) << shown.err;
  }
  EXPECT_EQ(shown.out, ExpectedCsv(build::DemoRecording(), 3));

  const auto quiet = Run({"export", path, "-r", "3", "-o", "-", "--quiet"}, terminal);
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.err, "");
  EXPECT_EQ(quiet.out, shown.out);

  const auto list = Run({"list", "-q", path}, terminal);
  EXPECT_EQ(list.err, "");
}

TEST_F(CliTest, AMessageOnATerminalShowsTheNameAsItIs) {
  RunOptions terminal;
  terminal.stderrTerminal = true;
  for (const std::string name : {"fehlt ü.esd", "Ωμέγα.esd", "记录.esd"}) {
    const auto r = Run({"list", name}, terminal);
    EXPECT_EQ(r.status, 2);
    const std::string message = "korvan-convert: " + name + ": Error File Read";
    if (kUnderWine) {
      // A console takes the console's own wide characters, whatever its code page.
      EXPECT_NE(VisibleLetters(r.err).find(VisibleLetters(message)), std::string::npos) << r.err;
    } else {
      // The terminal's own line end.
      EXPECT_EQ(r.err, message + " (No such file or directory)\r\n");
    }
  }
}

}  // namespace
}  // namespace korvan::testing
