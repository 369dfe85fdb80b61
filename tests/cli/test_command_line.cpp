#include <algorithm>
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

// Standard output that cannot take the text is an error for every command,
// --help and --version too: said on a full device, said by the exit status
// alone to a reader that has gone (no SIGPIPE death). Sent into the recording
// itself, nothing is written.
TEST_F(CliTest, StandardOutputThatFailsIsAnErrorForEveryCommand) {
  const auto demo = build::DemoRecording();
  const auto path = Write("demo.esd", demo).string();
  const std::vector<std::vector<std::string>> commands{
      {"--help"},
      {"--version"},
      {"export", "--help"},
      {"list", path},
      {"list", path, "--raw"},
      {"export", path, "-o", "-"},
      {"export", path, "-a", "-f", "tidy", "-o", "-"},
  };
  for (const auto& args : commands) {
    SCOPED_TRACE(args.back());
    if (!kUnderWine) {
      RunOptions full;
      full.stdoutTarget = "/dev/full";
      const auto r = Run(args, full);
      EXPECT_EQ(r.status, 6);
      EXPECT_EQ(r.err,
                "korvan-convert: standard output: Error File Write (" + Words(kNoSpace) + ")\n");

      RunOptions gone;
      gone.stdoutReaderGone = true;
      const auto quiet = Run(args, gone);
      EXPECT_EQ(quiet.status, 6) << "a reader gone is a write error";
      EXPECT_EQ(quiet.err, "");
    }
    if (args[0] == "--help" || args[0] == "--version" || args.back() == "--help" || kUnderWine) {
      continue;
    }
    RunOptions into;
    into.stdoutTarget = path;
    into.stdoutAppends = true;
    const auto r = Run(args, into);
    EXPECT_EQ(r.status, 6);
    EXPECT_EQ(r.err, "korvan-convert: -: standard output is the recording itself\n");
    EXPECT_TRUE(Read(path) == std::string(demo.begin(), demo.end())) << "the recording changed";
  }
}

// A name's control characters (escape sequences, line ends, C1 controls,
// bytes that are no UTF-8) are shown escaped, never sent to the terminal.
TEST_F(CliTest, NamesInMessagesHaveTheirControlCharactersEscaped) {
  const struct {
    std::string name;
    std::string shown;
  } cases[] = {
      {"red\x1b[31m.esd", "red\\x1B[31m.esd"},
      {"two\nlines.esd", "two\\x0Alines.esd"},
      {"c1\xc2\x9b"
       "2J.esd",
       "c1\\xC2\\x9B2J.esd"},
      {"latin\xb5.esd", "latin\\xB5.esd"},
      {"\xc2\xb5V and \xe2\x82\xac.esd", "\xc2\xb5V and \xe2\x82\xac.esd"},  // UTF-8 as it is
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    if (kUnderWine && c.name.starts_with("latin")) continue;  // Wine makes a character of it
    const auto r = Run({"list", c.name});
    EXPECT_EQ(r.status, 2);
    const bool control = std::any_of(c.name.begin(), c.name.end(),
                                     [](char b) { return static_cast<unsigned char>(b) < 0x20; });
    EXPECT_EQ(r.err, "korvan-convert: " + c.shown + ": Error File Read (" +
                         Words(control ? kNoSuchFileNamedSo : kNoSuchFile) + ")\n");
  }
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
