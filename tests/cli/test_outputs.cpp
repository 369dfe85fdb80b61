// What korvan-convert export leaves, in every format, however it ends: a table
// of cases (a new file, a file there and its backup, the other formats' files
// beside it, a link, the recording as the output, standard output sent into
// the recording or to a reader that goes away, a device, a stop by each
// signal while it is written and once it is, a second signal), each checked
// for its exit status, its messages, the output's bytes, the recording's
// bytes and the folder's names afterwards (no scratch file). A signal is sent
// while the export is held at a known point (HeldRun). Then two exports into
// one name at once, again and again.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cli_fixture.hpp"
#include "held_run.hpp"
#include "tests/support/workbook_xml.hpp"
#include "tools/recording_builder.hpp"

namespace korvan::testing {
namespace {

namespace fs = std::filesystem;
using build::Record;
using build::Recording;
using Bytes = std::vector<std::uint8_t>;

// The recording: list line 1 a record of three events, line 2 one of 200,000
// (larger than a pipe holds in every format), line 3 one of 2,000,000 (long
// enough to be stopped while it is written).
constexpr std::uint32_t kMid = 200'000;
constexpr std::uint32_t kLong = 2'000'000;
// Where the long record lies, and the entry whose read holds a workbook's
// export (its one walk reads 8,192 entries at a time).
constexpr std::int64_t kLongAt = 512;
constexpr std::uint32_t kHeldEntry = 12 * 8192;
// The entries a CSV's walk hands on at once: a stop keeps at most one block
// more than was written when it came.
constexpr std::uint32_t kBlock = 32768;

Bytes Recorded() {
  Recording file;
  Record longer(0);
  longer.Distance(1.5F).Chars(34, "500").Levels(3000, 2000).Date(0x14, 0x03, 0x25);
  longer.EventCount(kLong);
  file.Add(longer);
  file.Resize(512 + 96 + 8 * std::size_t{kLong});
  Record mid(3);
  mid.Levels(5000, 3000).Date(0x15, 0x03, 0x25).EventCount(kMid);
  const std::int64_t at = file.Add(mid);
  file.Resize(static_cast<std::size_t>(at) + 96 + 8 * std::size_t{kMid});
  Record three(7);
  three.Levels(1500, 1000).Date(0x16, 0x03, 0x25);
  for (std::uint8_t i = 0; i < 3; ++i) three.AddEntry({1131, i, 0x01, 0x12, 931});
  file.Add(three);
  return file.bytes();
}

struct Format {
  const char* word;    // --format
  const char* name;    // the output's name
  const char* backup;  // its backup's name
  // What a stop kept, after "stopped after N of M".
  const char* stopped;
};

constexpr Format kFormats[] = {
    {"csv", "out.csv", "out.BAK", " event lines; the output is partial"},
    {"tidy", "out_tidy.csv", "out_tidy.csv.BAK",
     " events; the output is partial: their rows are kept"},
    {"xlsx", "out.xlsx", "out.xlsx.BAK",
     " events; the output is partial: the workbook holds their rows"},
};

// The folder before the export, beside the recording.
enum class Before {
  Nothing,
  File,           // the output's name holds "old"
  FileAndBackup,  // and its backup "older"
  OtherFormats,   // the other formats' files and backups of the same stem
  Link,           // the output's name is a link to data/target, which holds "old"
  TheRecording,   // the output's name is a second name (hard link) of the recording
};

// Where the output goes.
enum class Into {
  Name,                      // -o NAME
  StandardIntoRecording,     // -o - >> rec.esd
  StandardToReaderGone,      // -o - | head -c 100
  FullDevice,                // -o /dev/full
  FullDisk,                  // -o NAME on a disk that is full by the first write into it
  MissingFolderWithEscapes,  // -o 'no<ESC>[31m/NAME'
};

// What is done to the export while it runs.
enum class Sent { Nothing, Int, Term, Hup, IntThenTerm };
// Where the export is held while it is sent: while it writes (for a
// workbook, while its walk reads the entries), or once it has written
// everything, while the output is stored.
enum class When { Written, Stored };

// What the output's name holds afterwards.
enum class Holds { Whole, Part, Old, NoFile, Unchanged };

// The message on standard error.
enum class Says {
  Nothing,
  Replaced,     // "NAME was replaced; the file there before is kept as BACKUP"
  Overwritten,  // "NAME was overwritten; its older backup BACKUP is kept"
  ThroughLink,
  ReplacedAndStopped,
  ReplacedAndStoppedWhole,  // and "NAME: stopped after the output was complete; it is kept"
  StoppedAtOnce,
  TheRecording,
  StandardOutputIsTheRecording,
  NoSpace,
  NoSpaceAndKept,  // and "NAME: the output was not written; the previous file is kept"
  NoFolder,
};

struct Case {
  const char* what;
  Before before;
  Into into;
  Sent sent;
  int status;
  Says says;
  Holds holds;
  int record = 1;  // the list line exported
  bool underWine = true;
  When when = When::Written;
};

const Case kCases[] = {
    {"a new file", Before::Nothing, Into::Name, Sent::Nothing, 0, Says::Nothing, Holds::Whole},
    {"a file there", Before::File, Into::Name, Sent::Nothing, 0, Says::Replaced, Holds::Whole},
    {"a file and its backup there", Before::FileAndBackup, Into::Name, Sent::Nothing, 0,
     Says::Overwritten, Holds::Whole},
    {"the other formats' files there", Before::OtherFormats, Into::Name, Sent::Nothing, 0,
     Says::Nothing, Holds::Whole},
    {"a link", Before::Link, Into::Name, Sent::Nothing, 0, Says::ThroughLink, Holds::Whole, 1,
     false},
    {"the recording by a second name", Before::TheRecording, Into::Name, Sent::Nothing, 6,
     Says::TheRecording, Holds::Unchanged},
    {"standard output sent into the recording", Before::Nothing, Into::StandardIntoRecording,
     Sent::Nothing, 6, Says::StandardOutputIsTheRecording, Holds::NoFile, 1, false},
    {"standard output to a reader that goes", Before::Nothing, Into::StandardToReaderGone,
     Sent::Nothing, 6, Says::Nothing, Holds::NoFile, 2, false},
    {"a full device", Before::Nothing, Into::FullDevice, Sent::Nothing, 6, Says::NoSpace,
     Holds::NoFile, 1, false},
    {"a full disk, a file there", Before::File, Into::FullDisk, Sent::Nothing, 6,
     Says::NoSpaceAndKept, Holds::Old, 1, false},
    {"a folder that is not there, named with escapes", Before::Nothing,
     Into::MissingFolderWithEscapes, Sent::Nothing, 6, Says::NoFolder, Holds::NoFile},
    {"SIGINT while written", Before::File, Into::Name, Sent::Int, 8, Says::ReplacedAndStopped,
     Holds::Part, 3, false},
    {"SIGTERM while written", Before::File, Into::Name, Sent::Term, 8, Says::ReplacedAndStopped,
     Holds::Part, 3, false},
    {"SIGHUP while written", Before::File, Into::Name, Sent::Hup, 8, Says::ReplacedAndStopped,
     Holds::Part, 3, false},
    {"SIGTERM once written, while stored", Before::File, Into::Name, Sent::Term, 8,
     Says::ReplacedAndStoppedWhole, Holds::Whole, 1, false, When::Stored},
    {"a second signal", Before::File, Into::Name, Sent::IntThenTerm, 8, Says::StoppedAtOnce,
     Holds::Old, 3, false},
};

class OutputsTest : public CliTest {
 protected:
  // The names a case leaves in the work folder besides the recording.
  std::vector<std::string> Left(const Case& c, const Format& f) const {
    std::vector<std::string> names{"rec.esd"};
    const bool written = c.holds == Holds::Whole || c.holds == Holds::Part;
    switch (c.before) {
      case Before::Nothing:
        if (c.into == Into::Name && c.holds != Holds::Unchanged) names.push_back(f.name);
        break;
      case Before::File:
        names.push_back(f.name);
        if (written) names.push_back(f.backup);
        break;
      case Before::FileAndBackup:
        names.push_back(f.name);
        names.push_back(f.backup);
        break;
      case Before::OtherFormats:
        for (const Format& other : kFormats) {
          names.push_back(other.name);
          names.push_back(other.backup);
        }
        if (written) std::erase(names, std::string(f.backup));
        break;
      case Before::Link:
        names.push_back("data");
        names.push_back(f.name);
        break;
      case Before::TheRecording:
        names.push_back(f.name);
        break;
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // Readies the folder for a case.
  void Arrange(const Case& c, const Format& f, const Bytes& recording) {
    for (const auto& entry : fs::directory_iterator(work_)) fs::remove_all(entry.path());
    for (const auto& entry : fs::directory_iterator(tmp_)) fs::remove_all(entry.path());
    Write("rec.esd", recording);
    switch (c.before) {
      case Before::Nothing:
        break;
      case Before::FileAndBackup:
        Write(f.backup, Text("older"));
        [[fallthrough]];
      case Before::File:
        Write(f.name, Text("old"));
        break;
      case Before::OtherFormats:
        for (const Format& other : kFormats) {
          if (&other == &f) continue;
          Write(other.name, Text(std::string("other ") + other.word));
          Write(other.backup, Text(std::string("other backup ") + other.word));
        }
        break;
      case Before::Link:
        fs::create_directory(work_ / "data");
        Write("data/target", Text("old"));
        fs::create_symlink("data/target", work_ / f.name);
        break;
      case Before::TheRecording:
        fs::create_hard_link(work_ / "rec.esd", work_ / f.name);
        break;
    }
  }

  static Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

  // The whole output of a record in a format, as the core makes it; for a
  // workbook, its event rows.
  std::string Whole(const Format& f, const Bytes& recording, int record) const {
    if (std::string(f.word) == "csv") return ExpectedCsv(recording, record);
    if (std::string(f.word) == "tidy") return ExpectedTidy(recording, record);
    return {};
  }

  // The events a stopped output holds: its event lines, rows, or a
  // workbook's rows below its titles.
  std::size_t EventsIn(const Format& f, const fs::path& file) const {
    const std::string text = Read(file);
    const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    if (std::string(f.word) == "csv") return lines - 2;
    if (std::string(f.word) == "tidy") return lines - 1;
    const auto book = ReadXlsx(file);
    return book && book->sheets.size() == 1 ? book->sheets[0].rows.size() - 2 : 0;
  }

  // The call the export is held at: for a CSV the first write into its
  // scratch file from its first MiB on, for a workbook (whose rows go into the
  // library's own files) the read of entry kHeldEntry; or the store of the
  // scratch file, once everything is written into it.
  static std::string HeldCall(const Format& f, When when) {
    const std::string scratch = std::string(f.name) + ".part-";
    if (when == When::Stored) return "fsync:" + scratch;
    if (std::string(f.word) == "xlsx") {
      return "read:rec.esd:" + std::to_string(kLongAt + 96 + 8 * std::int64_t{kHeldEntry});
    }
    return "write:" + scratch + ":" + std::to_string(1 << 20);
  }

  // The events the output held where the export was held: a CSV's lines in
  // the scratch file (no other write goes on while one is held), a workbook's
  // every entry before the held read.
  std::size_t EventsWhenHeld(const Format& f) const {
    if (std::string(f.word) == "xlsx") return kHeldEntry;
    for (const auto& entry : fs::directory_iterator(work_)) {
      if (!entry.path().filename().string().starts_with(std::string(f.name) + ".part-")) continue;
      const std::string text = Read(entry.path());
      const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
      return lines - (std::string(f.word) == "csv" ? 2 : 1);
    }
    return 0;
  }

  static void Send(const HeldRun& held, pid_t child, Sent sent) {
    switch (sent) {
      case Sent::Nothing:
        break;
      case Sent::Int:
        held.Signal(child, SIGINT);
        break;
      case Sent::Term:
        held.Signal(child, SIGTERM);
        break;
      case Sent::Hup:
        held.Signal(child, SIGHUP);
        break;
      case Sent::IntThenTerm:
        // Two signals at once: the second comes while the first one's stop
        // is still under way.
        held.Signal(child, SIGINT);
        held.Signal(child, SIGTERM);
        break;
    }
  }

  void SetUp() override {
    CliTest::SetUp();
    tmp_ = scratch_ / "tmp";
    fs::create_directory(tmp_);
  }

  fs::path tmp_;  // the child's TMPDIR: a workbook's scratch folder goes there
};

TEST_F(OutputsTest, EveryCaseInEveryFormat) {
  const Bytes recording = Recorded();
  for (const Case& c : kCases) {
    for (const Format& f : kFormats) {
      const std::string format = f.word;
      SCOPED_TRACE(std::string(c.what) + ", " + format);
      if (kUnderWine && (!c.underWine || format == "xlsx")) continue;
      Arrange(c, f, recording);

      std::vector<std::string> args{
          "export", "rec.esd", "-q", "-f", format, "-r", std::to_string(c.record), "-o"};
      RunOptions options;
      options.tmpdir = tmp_;
      std::string shownName = f.name;
      switch (c.into) {
        case Into::Name:
          args.push_back(f.name);
          break;
        case Into::StandardIntoRecording:
          args.push_back("-");
          options.stdoutTarget = work_ / "rec.esd";
          options.stdoutAppends = true;
          break;
        case Into::StandardToReaderGone:
          args.push_back("-");
          options.whileRunning = [](int out, pid_t) {
            std::string head(100, '\0');
            std::size_t got = 0;
            while (got < head.size()) {
              const ssize_t n = ::read(out, head.data() + got, head.size() - got);
              if (n <= 0) break;
              got += static_cast<std::size_t>(n);
            }
            ::close(out);
            head.resize(got);
            return head;
          };
          break;
        case Into::FullDevice:
          args.push_back("/dev/full");
          shownName = "/dev/full";
          break;
        case Into::FullDisk:
          args.push_back(f.name);
          break;
        case Into::MissingFolderWithEscapes:
          args.push_back(std::string("no\x1b[31m/") + f.name);
          shownName = std::string("no\\x1B[31m/") + f.name;
          break;
      }
      // Held at a known point, sent the signals there, let go.
      std::optional<HeldRun> held;
      std::size_t eventsWhenHeld = 0;
      if (c.into == Into::FullDisk) {
        held.emplace("full:" + std::string(f.name) + ".part-:0");
        held->Arm(options);
      }
      if (c.sent != Sent::Nothing) {
        held.emplace(HeldCall(f, c.when));
        held->Arm(options);
        options.whileRunning = [&](int, pid_t child) {
          EXPECT_TRUE(held->WaitUntilHeld()) << "never held";
          eventsWhenHeld = EventsWhenHeld(f);
          Send(*held, child, c.sent);
          held->Release();
          return std::string();
        };
      }
      const RunResult r = Run(args, options);

      EXPECT_EQ(r.status, c.status) << r.err;
      EXPECT_TRUE(Read(work_ / "rec.esd") == std::string(recording.begin(), recording.end()))
          << "the recording changed";
      EXPECT_EQ(Names(work_), Left(c, f)) << "no scratch file, nothing lost";
      std::vector<std::string> scratchLeft = Names(tmp_);
      // Wine keeps a folder of its own there.
      std::erase_if(scratchLeft, [](const std::string& n) { return n.starts_with("wine-"); });
      EXPECT_EQ(scratchLeft, std::vector<std::string>{}) << "no workbook scratch folder left";

      const fs::path written =
          c.before == Before::Link ? work_ / "data" / "target" : work_ / f.name;
      const std::string prefix = "korvan-convert: ";
      std::string says;
      switch (c.says) {
        case Says::Nothing:
          break;
        case Says::Replaced:
        case Says::ReplacedAndStopped:
          says = prefix + f.name + " was replaced; the file there before is kept as " + f.backup +
                 "\n";
          break;
        case Says::ReplacedAndStoppedWhole:
          says = prefix + f.name + " was replaced; the file there before is kept as " + f.backup +
                 "\n" + prefix + f.name + ": stopped after the output was complete; it is kept\n";
          break;
        case Says::Overwritten:
          says = prefix + f.name + " was overwritten; its older backup " + f.backup + " is kept\n";
          break;
        case Says::ThroughLink:
          says = prefix + f.name + " was overwritten through its link: data/target\n";
          break;
        case Says::StoppedAtOnce:
          // Ended before anything was put in place: no backup was made.
          says = prefix + "stopped at once; what was being written is not kept\n";
          break;
        case Says::TheRecording:
          says = prefix + f.name + ": Error File Write (It is the recording being read)\n";
          break;
        case Says::StandardOutputIsTheRecording:
          says = prefix + "-: standard output is the recording itself\n";
          break;
        case Says::NoSpace:
          says = prefix + shownName + ": Error File Write (" + Words(kNoSpace) + ")\n";
          break;
        case Says::NoSpaceAndKept:
          // Nothing was replaced: no line says it was.
          says = prefix + shownName + ": Error File Write (" + Words(kNoSpace) + ")\n" + prefix +
                 shownName + ": the output was not written; the previous file is kept\n";
          break;
        case Says::NoFolder:
          says = prefix + shownName + ": Error File Write (" + Words(kNoSuchFolderNamedSo) + ")\n";
          break;
      }
      // A workbook to standard output says first that it is made in full.
      if (c.into == Into::StandardToReaderGone && format == "xlsx") {
        says.insert(
            0, prefix + "standard output: the workbook is made in full before it is written\n");
      }
      if (c.says == Says::ReplacedAndStopped) {
        // Every line written when the signals came, and at most the block
        // being written then: none of the blocks read ahead.
        const std::size_t events = EventsIn(f, written);
        EXPECT_GE(events, eventsWhenHeld);
        EXPECT_LE(events, eventsWhenHeld + kBlock);
        EXPECT_LT(events, kLong);
        says += prefix + f.name + ": stopped after " + std::to_string(events) + " of " +
                std::to_string(kLong) + f.stopped + "\n";
      }
      EXPECT_EQ(r.err, says);

      switch (c.holds) {
        case Holds::Whole:
          if (format == "xlsx") {
            const auto book = ReadXlsx(written);
            ASSERT_TRUE(book);
            EXPECT_EQ(book->sheets.size(), 1U);
            EXPECT_EQ(book->sheets[0].rows.size(), 2U + 3U);
          } else {
            EXPECT_EQ(Read(written), Whole(f, recording, c.record));
          }
          break;
        case Holds::Part:
          if (format != "xlsx") {
            const std::string part = Read(written);
            const std::string whole = Whole(f, recording, c.record);
            EXPECT_LT(part.size(), whole.size());
            EXPECT_TRUE(part.ends_with("\r\n")) << "whole lines only";
            EXPECT_TRUE(whole.starts_with(part)) << "the lines before the stop";
          }
          EXPECT_EQ(Read(work_ / f.backup), "old");
          break;
        case Holds::Old:
          EXPECT_EQ(Read(written), "old");
          break;
        case Holds::NoFile:
        case Holds::Unchanged:
          break;
      }
      if (c.before == Before::OtherFormats) {
        for (const Format& other : kFormats) {
          if (&other == &f) continue;
          EXPECT_EQ(Read(work_ / other.name), std::string("other ") + other.word);
          EXPECT_EQ(Read(work_ / other.backup), std::string("other backup ") + other.word);
        }
      }
      if (c.before == Before::Link) {
        EXPECT_TRUE(fs::is_symlink(work_ / f.name)) << "still a link";
        EXPECT_EQ(Names(work_ / "data"), std::vector<std::string>{"target"});
      }
      if (c.into == Into::FullDevice) {
        EXPECT_TRUE(fs::is_character_file("/dev/full"));
      }
    }
  }
}

// Two exports into one name at once, of two different records: each output
// appears whole, the later one under the name and the earlier one as its
// backup, which the later one says it made; never a mixture, never a part.
// Many times in a row, in each format.
TEST_F(OutputsTest, TwoExportsIntoOneNameEachAppearWhole) {
  constexpr int kRounds = 20;
  constexpr std::uint32_t kEvents = 20'000;
  Recording file;
  for (const std::int8_t mode : {std::int8_t{0}, std::int8_t{7}}) {
    Record r(mode);
    r.Levels(3000, 2000).Date(0x14, 0x03, 0x25);
    for (std::uint32_t i = 0; i < kEvents; ++i) {
      r.AddEntry({static_cast<std::int16_t>(1000 + i % 700), static_cast<std::uint8_t>(i % 10),
                  0x01, 0x12, 931});
    }
    file.Add(r);
  }
  const Bytes bytes = file.bytes();
  Write("two.esd", bytes);
  for (const Format& f : kFormats) {
    const std::string format = f.word;
    if (kUnderWine && format == "xlsx") continue;
    SCOPED_TRACE(format);
    const std::string one = Whole(f, bytes, 1);
    const std::string two = Whole(f, bytes, 2);
    for (int round = 0; round < kRounds; ++round) {
      SCOPED_TRACE("round " + std::to_string(round));
      for (const auto& entry : fs::directory_iterator(work_)) {
        if (entry.path().filename() != "two.esd") fs::remove(entry.path());
      }
      std::vector<RunResult> results(2);
      std::vector<std::thread> runs;
      for (int k = 0; k < 2; ++k) {
        runs.emplace_back([&, k] {
          RunOptions options;
          options.scratch = scratch_ / ("run" + std::to_string(k));
          fs::create_directories(options.scratch);
          options.cwd = work_;
          results[static_cast<std::size_t>(k)] = RunConvert(
              {"export", "two.esd", "-q", "-f", format, "-r", std::to_string(k + 1), "-o", f.name},
              options);
        });
      }
      for (std::thread& run : runs) run.join();
      EXPECT_EQ(results[0].status, 0) << results[0].err;
      EXPECT_EQ(results[1].status, 0) << results[1].err;
      // The later one, which found the name filled, says the backup it made;
      // the earlier one, which filled it, says nothing.
      std::vector<std::string> said{results[0].err, results[1].err};
      std::sort(said.begin(), said.end());
      EXPECT_EQ(said, (std::vector<std::string>{"", std::string("korvan-convert: ") + f.name +
                                                        " was replaced; the file there before "
                                                        "is kept as " +
                                                        f.backup + "\n"}));
      std::vector<std::string> names{f.backup, f.name, "two.esd"};
      std::sort(names.begin(), names.end());
      EXPECT_EQ(Names(work_), names) << "both kept, and no scratch file";
      std::vector<std::string> outputs{Read(work_ / f.name), Read(work_ / f.backup)};
      if (format == "xlsx") {
        std::vector<std::string> sheets;
        for (const char* name : {f.name, f.backup}) {
          const auto book = ReadXlsx(work_ / name);
          ASSERT_TRUE(book);
          ASSERT_EQ(book->sheets.size(), 1U);
          EXPECT_EQ(book->sheets[0].rows.size(), 2U + kEvents);
          sheets.push_back(book->sheets[0].name);
        }
        std::sort(sheets.begin(), sheets.end());
        EXPECT_EQ(sheets, (std::vector<std::string>{"00001 EMI_EF", "00002 ESD_CDM"}));
      } else {
        std::sort(outputs.begin(), outputs.end());
        std::vector<std::string> expected{one, two};
        std::sort(expected.begin(), expected.end());
        EXPECT_TRUE(outputs == expected) << "each whole, the later under the name";
      }
    }
  }
}

}  // namespace
}  // namespace korvan::testing
