// korvan-convert stats in its three formats, and every command over several
// recordings and folders: in the order given whatever the jobs, a failing
// recording among good ones, files of several recordings in one folder.
#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cli_fixture.hpp"
#include "export/formats/tidy_csv/tidy_csv.hpp"
#include "export/statistics/record_statistics.hpp"
#include "export/statistics/statistics_output.hpp"
#include "recording/record_scanner.hpp"
#include "tests/support/csv_values.hpp"
#include "tests/support/random_records.hpp"

namespace korvan::testing {
namespace {

namespace fs = std::filesystem;
using build::Record;
using build::Recording;
using Bytes = std::vector<std::uint8_t>;

// The statistics the core makes of every record of a recording, as the
// command writes them.
std::string CoreStatistics(const Bytes& recording, const std::string& name,
                           const StatisticsOptions& options, StatisticsFormat format) {
  MemoryInput file(recording);
  NoProgress quiet;
  const RecordList list = ScanRecording(file, quiet);
  StatisticsWriter writer(format);
  std::string out;
  for (std::size_t i = 0; i < list.RecordOffsets.size(); ++i) {
    out += writer.Record(name, StatisticsOf(file, ListedAt(list, i), options, quiet));
  }
  return out;
}

// An RF record on its dBm scale, dated 14 March 2025: reading r is
// (r − 1300) / 10 dBm, above 1300 an overflow. Peaks -10, -5, 0, ov at
// 13:59:58, 13:59:59, 14:00:00 and 14:00:01.
Record KnownRf() {
  Record r(10);
  r.Levels(1100, 1000).Options(2).Attenuation(0).Date(0x14, 0x03, 0x45);
  const int peaks[] = {1200, 1250, 1300, 1301};
  const std::uint8_t seconds[] = {0x58, 0x59, 0x00, 0x01};
  for (int i = 0; i < 4; ++i) {
    const bool before = i < 2;
    r.AddEntry({static_cast<std::int16_t>(peaks[i]), seconds[i],
                static_cast<std::uint8_t>(before ? 0x59 : 0x00),
                static_cast<std::uint8_t>(before ? 0x13 : 0x14), 1290, 0});
  }
  return r;
}

// A record of the ESD sensor: 700 V and 20 V.
Record SmallCdm() {
  Record cdm(0);
  cdm.Calibration({1100, 1250, 1400, 1600, 1760, 1850, 1910, 2110, 2200, 2260})
      .Levels(3000, 2000)
      .Distance(1.5F);
  cdm.AddEntry({1700, 0x00, 0x00, 0x23}).AddEntry({1100, 0x30, 0x00, 0x23});
  return cdm;
}

Bytes TwoRecords() {
  Recording file;
  file.Add(SmallCdm());
  file.Add(KnownRf());
  return file.bytes();
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t from = 0;
  for (auto at = line.find(','); at != std::string::npos; at = line.find(',', from)) {
    fields.push_back(line.substr(from, at - from));
    from = at + 1;
  }
  fields.push_back(line.substr(from));
  return fields;
}

// The CSV's rows by record, quantity, statistic, bin and threshold.
std::map<std::string, std::vector<std::string>> RowsByKey(const std::string& csv) {
  std::map<std::string, std::vector<std::string>> rows;
  const auto lines = CsvLines(csv);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const auto f = Fields(lines[i]);
    rows[f[0] + "/" + f[2] + "/" + f[3] + "/" + f[4] + f[5] + f[6] + "/" + f[7]] = f;
  }
  return rows;
}

TEST_F(CliTest, StatsInEveryFormat) {
  const Bytes bytes = TwoRecords();
  const std::string path = Write("two.esd", bytes).string();
  StatisticsOptions options;
  options.thresholds = {{-5, "dBm"}, {50, "V"}};

  // CSV: the core's rows after the header, the values worked out by hand.
  const auto csv = Run({"stats", path, "--all", "-t", "-5dBm", "--threshold=50 V", "-f", "csv"});
  EXPECT_EQ(csv.status, 0) << csv.err;
  EXPECT_EQ(csv.err, "");
  EXPECT_EQ(csv.out, std::string(kStatisticsCsvHeader) +
                         CoreStatistics(bytes, path, options, StatisticsFormat::Csv));
  EXPECT_EQ(csv.out.find('\n'), csv.out.find("\r\n") + 1) << "CR LF";
  const auto rows = RowsByKey(csv.out);
  const auto row = [&](const std::string& key) {
    const auto at = rows.find(key);
    EXPECT_NE(at, rows.end()) << key;
    return at == rows.end() ? std::vector<std::string>(17) : at->second;
  };
  // Record 1 is the RF record, the file's last.
  EXPECT_EQ(row("1//events//")[8], "4.0");
  const auto max = row("1/peak/max//");
  ASSERT_EQ(max.size(), 17U);
  EXPECT_EQ(max[8], "0.0");  // the limit, which the overflow lies above
  EXPECT_EQ(max[9], "dBm");
  EXPECT_EQ(max[10], "overflow");
  EXPECT_EQ(max[11], "4");
  EXPECT_EQ(max[12], "2025-03-14 14:00:01");
  EXPECT_EQ(max[15], "complete");
  EXPECT_EQ(max[16], path);
  EXPECT_EQ(row("1/peak/median//")[8], "-2.5");
  EXPECT_EQ(row("1/peak/at_or_above//-5.0")[8], "3.0");
  EXPECT_EQ(row("1/peak/at_or_above//50.0")[10], "not_applied");
  EXPECT_EQ(row("1/peak/at_or_above//50.0")[9], "V");
  EXPECT_EQ(row("1//hour/13/")[8], "2.0");
  EXPECT_EQ(row("1/peak/hour/13/-5.0")[8], "1.0");
  EXPECT_EQ(row("1//shift/06:00:00/")[8], "2.0");
  EXPECT_EQ(row("1//shift/14:00:00/")[8], "2.0");
  EXPECT_EQ(row("1//shift_day/14:00:002025-03-14/")[8], "2.0");
  EXPECT_EQ(row("1//day/2025-03-14/")[8], "4.0");
  EXPECT_EQ(row("2/value/at_or_above//50.0")[8], "1.0");

  // JSON: an array of the core's objects, one a line.
  const auto json = Run({"stats", path, "--all", "-t", "-5dBm", "-t", "50V", "-o", "s.json"});
  EXPECT_EQ(json.status, 0) << json.err;
  EXPECT_EQ(json.out, "");
  const std::string objects = CoreStatistics(bytes, path, options, StatisticsFormat::Json);
  EXPECT_EQ(Read(work_ / "s.json"), "[" + objects + "\n]\n");
  EXPECT_NE(objects.find(R"("max":{"value":0,"state":"overflow","event":4,)"), std::string::npos);

  // Text: aligned columns with units.
  const auto text = Run({"stats", path, "-r", "1", "-t", "-5dBm", "-t", "50V"});
  EXPECT_EQ(text.status, 0) << text.err;
  const std::string expected = CoreStatistics(bytes, path, options, StatisticsFormat::Text);
  EXPECT_EQ(text.out, expected.substr(0, expected.find("\n" + path + ": record 2")));
  std::vector<std::string> lines;
  for (std::size_t from = 0, to = 0; (to = text.out.find('\n', from)) != std::string::npos;
       from = to + 1) {
    lines.push_back(text.out.substr(from, to - from));
  }
  ASSERT_GE(lines.size(), 4U);
  EXPECT_EQ(lines[0], path +
                          ": record 1, RF, 4 events from 2025-03-14 13:59:58 to 2025-03-14 "
                          "14:00:01 (00:00:03)");
  EXPECT_NE(text.out.find(" >0.000 dBm "), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("threshold 50 V not applied: the values are in dBm"), std::string::npos);
  // Each value's column ends where its title does.
  const std::string& titles = lines[1];
  const std::string& peak = lines[2];
  EXPECT_TRUE(peak.starts_with("  peak "));
  for (const char* title : {"numbers", "overflows", "least", "largest", "median", "p99"}) {
    const std::size_t end = titles.find(title) + std::string(title).size();
    EXPECT_TRUE(end == peak.size() || peak[end] == ' ') << title << "\n" << titles << "\n" << peak;
    EXPECT_NE(peak[end - 1], ' ') << title << "\n" << titles << "\n" << peak;
  }
}

TEST_F(CliTest, StatsOfThePercentilesAskedFor) {
  const std::string path = Write("two.esd", TwoRecords()).string();
  StatisticsOptions options;
  options.percentiles = {95'000, 99'900};
  const auto json = Run({"stats", path, "--all", "--percentiles", "95,99.9", "-f", "json"});
  EXPECT_EQ(json.status, 0) << json.err;
  EXPECT_EQ(json.out,
            "[" + CoreStatistics(TwoRecords(), path, options, StatisticsFormat::Json) + "\n]\n");
  EXPECT_NE(json.out.find("\"p99.9\":{"), std::string::npos);
  EXPECT_EQ(json.out.find("\"median\":"), std::string::npos);
  const auto bad = Run({"stats", path, "--percentiles", "50,100.5"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_TRUE(
      bad.err.starts_with("korvan-convert: --percentiles 50,100.5: percentiles are numbers "
                          "from 0 to 100"))
      << bad.err;
}

TEST_F(CliTest, StatsReportAsExportDoes) {
  // A record cut short keeps its statistics of the events present.
  Recording file;
  file.Add(CutShortCdm());
  const auto path = Write("short.esd", file.bytes()).string();
  const auto r = Run({"stats", path, "-f", "csv"});
  EXPECT_EQ(r.status, 7);
  EXPECT_EQ(r.err, "korvan-convert: " + path + ": record 1: Record cut short: 3 of 10 events\n");
  EXPECT_NE(r.out.find("1,ESD_CDM,,events,,,,,3.0,"), std::string::npos) << r.out;
  // Record numbers as export takes them.
  const auto outside = Run({"stats", path, "-r", "2"});
  EXPECT_EQ(outside.status, 1);
  EXPECT_NE(outside.err.find("no record 2; the file holds 1 record"), std::string::npos);
  // The recording is never the output.
  const auto itself = Run({"stats", path, "-o", path});
  EXPECT_EQ(itself.status, 6);
  EXPECT_EQ(
      itself.err,
      "korvan-convert: " + path + ": Error File Write (" +
          std::string(FileErrorCategory().message(static_cast<int>(FileError::IsTheRecording))) +
          ")\n");
  EXPECT_EQ(Read(path), std::string(file.bytes().begin(), file.bytes().end()));
  // An existing output is kept as its backup, which is said as export says it.
  Write("s.csv", {'o', 'l', 'd'});
  const auto kept = Run({"stats", path, "-o", "s.csv"});
  EXPECT_EQ(kept.status, 7);
  EXPECT_EQ(kept.err, "korvan-convert: " + path +
                          ": record 1: Record cut short: 3 of 10 events\n"
                          "korvan-convert: s.csv was replaced; the file there before is kept as "
                          "s.csv.BAK\n");
  EXPECT_EQ(Read(work_ / "s.csv.BAK"), "old");
  EXPECT_TRUE(Read(work_ / "s.csv").starts_with(std::string(kStatisticsCsvHeader)));
}

TEST_F(CliTest, StatsOfAClockSteppingBackListTheFirstThousandDays) {
  // 2,400 events alternating 10:00:01 and 10:00:00: each step back passes a
  // midnight, 1,201 days in all, the last 201 of them (401 events) not listed.
  Record r(10);
  r.Levels(1100, 1000).Options(2).Attenuation(0).Date(0x14, 0x03, 0x45);
  for (int i = 0; i < 2400; ++i) {
    r.AddEntry({1250, static_cast<std::uint8_t>(i % 2 == 0 ? 0x01 : 0x00), 0x00, 0x10, 1290, 0});
  }
  Recording file;
  file.Add(r);
  const std::string path = Write("steps.esd", file.bytes()).string();
  const std::map<std::string, std::vector<std::string>> formats{
      {"text", {" 2400 events from 2025-03-14 10:00:01 to ", "\n  201 more days     401\n"}},
      {"csv",
       {"1,RF,,events,,,,,2400.0,", "1,RF,,more_days,,,,,201.0,,ok,,,,,",
        "1,RF,,more_days_events,,,,,401.0,,ok,,,,,", "1,RF,,more_shift_days,,,,,201.0,,ok,,,,,"}},
      {"json",
       {R"("events":2400,)", R"("more_days":{"days":201,"events":401,"at_or_above":{"peak":[],)",
        R"("more_shift_days":{"days":201,"events":401,)"}},
  };
  for (const auto& [format, wanted] : formats) {
    SCOPED_TRACE(format);
    const auto run = Run({"stats", path, "-f", format});
    EXPECT_EQ(run.status, 0) << run.err;
    for (const std::string& part : wanted) EXPECT_NE(run.out.find(part), std::string::npos) << part;
    // The thousandth day is listed, the next one nowhere.
    EXPECT_NE(run.out.find("2027-12-08"), std::string::npos);
    EXPECT_EQ(run.out.find("2027-12-09"), std::string::npos);
  }
}

// A folder of recordings of random records (some cut short or of no known
// mode), with one that is no recording among them.
class ManyRecordings : public CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    fs::create_directories(work_ / "plant" / "line b");
    RandomRecords random(20261225);
    for (int k = 0; k < 6; ++k) {
      Recording file;
      for (int i = 0; i < 3; ++i) {
        Record r = random.Header();
        const auto entries = static_cast<std::uint32_t>(random.rng() % 3000);
        for (std::uint32_t e = 0; e < entries; ++e) r.AddEntry(random.Entry());
        file.Add(r);
      }
      const std::string name =
          (k < 4 ? "plant/bench" : "plant/line b/bench") + std::to_string(k) + ".esd";
      recordings_.push_back({name, file.bytes()});
      Write(name, file.bytes());
    }
  }
  std::vector<std::pair<std::string, Bytes>> recordings_;  // in the order a folder gives them
};

TEST_F(ManyRecordings, TheSameBytesWhateverTheJobs) {
  const std::vector<std::vector<std::string>> commands{
      {"list", "plant", "-R"},
      {"stats", "plant", "-R", "--all", "-f", "csv", "-t", "100V", "-t", "2V/m"},
      {"stats", "plant", "-R", "--all", "-f", "json"},
      {"stats", "plant", "-R", "--all"},
      {"export", "plant", "-R", "--all", "-f", "tidy", "-o", "-"},
  };
  for (const auto& command : commands) {
    SCOPED_TRACE(command[0] + " " + command.back());
    auto one = command;
    one.insert(one.end(), {"-j", "1"});
    auto eight = command;
    eight.insert(eight.end(), {"-j", "8"});
    const auto a = Run(one);
    const auto b = Run(eight);
    EXPECT_EQ(a.status, b.status);
    EXPECT_TRUE(a.out == b.out) << "standard output differs";
    EXPECT_EQ(a.err, b.err);
  }
  // The files of export --all, each as the core makes it.
  ASSERT_EQ(Run({"export", "plant", "-R", "--all", "-o", "one", "-j", "1"}).status,
            Run({"export", "plant", "-R", "--all", "-o", "eight", "-j", "8"}).status);
  const auto names = Names(work_ / "one");
  EXPECT_EQ(names, Names(work_ / "eight"));
  std::size_t files = 0;
  for (const auto& [name, bytes] : recordings_) {
    const std::string stem = fs::path(name).stem().string();
    for (int n = 1; n <= 3; ++n) {
      const auto it = std::find_if(names.begin(), names.end(), [&](const std::string& f) {
        return f.starts_with(stem + "_0000" + std::to_string(n) + "_");
      });
      ASSERT_NE(it, names.end()) << stem << " record " << n;
      EXPECT_TRUE(Read(work_ / "one" / *it) == ExpectedCsv(bytes, n)) << *it;
      EXPECT_TRUE(Read(work_ / "eight" / *it) == Read(work_ / "one" / *it)) << *it;
      ++files;
    }
  }
  EXPECT_EQ(names.size(), files);
}

TEST_F(ManyRecordings, InTheOrderGivenAFolderByNameAndItsSubfoldersWithR) {
  // Each recording's list after its name, as given, a folder's by name.
  const auto listOf = [](const std::vector<std::pair<std::string, Bytes>>& recordings) {
    std::string text;
    for (const auto& [name, bytes] : recordings) {
      text += (text.empty() ? "" : "\n") + name + ":\n";
      for (const auto& line : ExpectedLines(bytes)) text += line + "\n";
    }
    return text;
  };
  // Those found in a folder named with the system's separator; one given by
  // name as it was given.
  auto found = recordings_;
  for (auto& recording : found) recording.first = Found(recording.first);
  const auto flat = Run({"list", "--raw", "plant"});
  EXPECT_EQ(flat.status, 0) << flat.err;
  EXPECT_TRUE(flat.out == listOf({found.begin(), found.begin() + 4})) << flat.out;
  auto deep = found;
  deep.push_back(recordings_[2]);
  const auto r = Run({"list", "--raw", "-R", "plant", "plant/bench2.esd"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out == listOf(deep));
  // A folder given alone is one of a set: its one recording is named.
  const auto one = Run({"list", "--raw", "plant/line b"});
  EXPECT_TRUE(one.out.starts_with("plant/line b" + Found("/") + "bench4.esd:\n")) << one.out;
}

TEST_F(CliTest, AFailingRecordingAmongGoodOnes) {
  // By name: a good one, one without a record (status 4), one cut short
  // (status 7), a good one.
  fs::create_directories(work_ / "mixed");
  const Bytes demo = build::DemoRecording();
  const Bytes two = TwoRecords();
  Recording shortFile;
  shortFile.Add(CutShortCdm());
  Write("mixed/a.esd", demo);
  Write("mixed/b.esd", Bytes(2048, 0));
  Write("mixed/c.esd", shortFile.bytes());
  Write("mixed/d.esd", two);
  const std::string failures = "korvan-convert: " + Found("mixed/b.esd") +
                               ": Not valid data found\n"
                               "korvan-convert: " +
                               Found("mixed/c.esd") +
                               ": record 1: Record cut short: 3 of 10 events\n";
  for (const std::string jobs : {"1", "8"}) {
    SCOPED_TRACE(jobs);
    const auto stats = Run({"stats", "mixed", "--all", "-f", "csv", "-j", jobs});
    EXPECT_EQ(stats.status, 4) << "the first failure's, in the order given";
    EXPECT_EQ(stats.err, failures);
    const std::string records =
        std::string(kStatisticsCsvHeader) +
        CoreStatistics(demo, Found("mixed/a.esd"), {}, StatisticsFormat::Csv) +
        CoreStatistics(shortFile.bytes(), Found("mixed/c.esd"), {}, StatisticsFormat::Csv) +
        CoreStatistics(two, Found("mixed/d.esd"), {}, StatisticsFormat::Csv);
    ASSERT_TRUE(stats.out.starts_with(records));
    // Then the summary: the recording without a record listed as not read,
    // the one cut short with its record counted as incomplete.
    const std::string summary = stats.out.substr(records.size());
    EXPECT_NE(
        summary.find(",,,recording_status,,,,,,,not_read,,,,,," + Found("mixed/b.esd") + "\r\n"),
        std::string::npos)
        << summary;
    EXPECT_NE(
        summary.find(",,,recording_incomplete,,,,,1.0,,ok,,,,,," + Found("mixed/c.esd") + "\r\n"),
        std::string::npos);
    fs::remove_all(work_ / "out");
    const auto exported = Run({"export", "mixed", "--all", "-o", "out", "-j", jobs});
    EXPECT_EQ(exported.status, 4);
    EXPECT_EQ(exported.err, failures);
    EXPECT_EQ(Names(work_ / "out").size(), 14U + 1U + 2U);
    EXPECT_EQ(Read(work_ / "out/d_00002_ESD_CDM.csv"), ExpectedCsv(two, 2));
    EXPECT_EQ(Read(work_ / "out/c_00001_ESD_CDM.csv"), ExpectedCsv(shortFile.bytes(), 1));
    const auto listed = Run({"list", "mixed", "-j", jobs});
    EXPECT_EQ(listed.status, 4);
    EXPECT_EQ(listed.err, "korvan-convert: " + Found("mixed/b.esd") + ": Not valid data found\n");
  }
  // A missing recording before them: its status comes first.
  const auto missing = Run({"list", "gone.esd", "mixed", "-q"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_TRUE(missing.err.starts_with("korvan-convert: gone.esd: Error File Read")) << missing.err;
}

// A folder of recordings: after the records, each recording's summary, their
// ranking and the totals, in the three formats, the values worked out here.
TEST_F(CliTest, StatsOfAFolderSummariseEachRecordingAndAll) {
  // a: 700 V and 20 V 30 s apart, undated; -10, -5, 0 dBm and an overflow on
  // 14 March 2025, 13:59:58 to 14:00:01. b: the ESD record twice. c: no record.
  fs::create_directories(work_ / "plant");
  Write("plant/a.esd", TwoRecords());
  Recording twice;
  twice.Add(SmallCdm());
  twice.Add(SmallCdm());
  Write("plant/b.esd", twice.bytes());
  Write("plant/c.esd", Bytes(2048, 0));
  const std::string a = Found("plant/a.esd");
  const std::string b = Found("plant/b.esd");
  const std::string c = Found("plant/c.esd");

  const auto csv = Run({"stats", "plant", "--all", "-t", "50V", "-f", "csv"});
  EXPECT_EQ(csv.status, 4);
  for (const std::string& row : std::vector<std::string>{
           ",,,recording_events,,,,,6.0,,ok,,,,,," + a,
           ",,,recording_first,,,,,,,ok,,2025-03-14 13:59:58,,,," + a,
           ",,,recording_last,,,,,,,ok,,2025-03-14 14:00:01,,,," + a,
           ",,,recording_monitored,,,,,33.0,s,ok,,,,,," + a,
           ",,,recording_at_or_above,,,,50.0,1.0,V,ok,,,,,," + a,
           ",,,recording_rank,,,,,2.0,,ok,,,,,," + a,
           "1,,,recording_max,,,,,0.0,dBm,overflow,4,2025-03-14 14:00:01,,,," + a,
           ",,,recording_events,,,,,4.0,,ok,,,,,," + b,
           ",,,recording_first,,,,,,,none,,,,,," + b,
           ",,,recording_monitored,,,,,60.0,s,ok,,,,,," + b,
           ",,,recording_event_rate,,,,,240.0,1/h,ok,,,,,," + b,
           ",,,recording_at_or_above,,,,50.0,2.0,V,ok,,,,,," + b,
           ",,,recording_rank,,,,,1.0,,ok,,,,,," + b,
           ",,,recording_rank,,,,,3.0,,ok,,,,,," + c,
           ",,,total_records,,,,,4.0,,ok,,,,,,",
           // a's RF record is the one with a calendar date; none of its events in volts.
           ",,,day_events,,,2025-03-14,,4.0,,ok,,,,,,",
           ",,,day_at_or_above,,,2025-03-14,50.0,0.0,V,ok,,,,,,",
           // Its shifts: two events before 14:00, two from it; none with the most.
           ",,,day_shift_events,,06:00:00,2025-03-14,,2.0,,ok,,,,,,",
           ",,,day_shift_at_or_above,,06:00:00,2025-03-14,50.0,0.0,V,ok,,,,,,",
           ",,,day_shift_events,,14:00:00,2025-03-14,,2.0,,ok,,,,,,",
           ",,,total_events,,,,,10.0,,ok,,,,,,",
           ",,,total_monitored,,,,,93.0,s,ok,,,,,,",
           ",,,total_at_or_above,,,,50.0,3.0,V,ok,,,,,,",
       }) {
    EXPECT_NE(csv.out.find("\n" + row + "\r\n"), std::string::npos) << row;
  }

  const auto json = Run({"stats", "plant", "--all", "-t", "50V", "-f", "json"});
  // JSON doubles the backslashes of a Windows path.
  std::string cInJson;
  for (const char letter : c) {
    cInJson += letter == '\\' ? std::string("\\\\") : std::string(1, letter);
  }
  EXPECT_NE(json.out.find(",\n{\"kind\":\"recording\",\"recording\":\"" + cInJson +
                          "\",\"status\":\"not_read\",\"failure\":\"no record found in the "
                          "recording (Not valid data found)\""),
            std::string::npos)
      << json.out;
  const std::size_t total = json.out.find(",\n{\"kind\":\"total\",\"recording\":null,");
  ASSERT_NE(total, std::string::npos);
  EXPECT_NE(json.out.find("\"records\":4,\"incomplete\":0,\"events\":10,", total),
            std::string::npos);
  EXPECT_NE(json.out.find("\"shifts\":[{\"start\":\"06:00\",\"events\":2,\"at_or_above\":[0],"
                          "\"most\":null},{\"start\":\"14:00\",",
                          total),
            std::string::npos)
      << json.out;
  EXPECT_TRUE(json.out.ends_with("}\n]\n"));

  const auto text = Run({"stats", "plant", "--all", "-t", "50V"});
  EXPECT_NE(text.out.find("Summary of 3 recordings\n"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("Ranking by events at or above 50 V:\n"), std::string::npos);
  const std::size_t ranking = text.out.find("Ranking by");
  EXPECT_LT(text.out.find(b, ranking), text.out.find(a, ranking));
  EXPECT_NE(text.out.find(c + ": not read: no record found"), std::string::npos);
  EXPECT_NE(text.out.find("\n  " + c + "  not read\n"), std::string::npos) << "in the table";
  EXPECT_NE(text.out.find("Per shift of each day:\n"), std::string::npos);

  // One recording alone: its records, no summary.
  const auto one = Run({"stats", a, "--all", "-t", "50V", "-f", "csv"});
  EXPECT_EQ(one.out.find("recording_"), std::string::npos);
}

TEST_F(CliTest, BatchesIntoOneFolderKeepEveryRecordingsFiles) {
  const Bytes demo = build::DemoRecording();
  Write("a.esd", demo);
  Write("b.esd", TwoRecords());
  // One after the other, and in one call.
  EXPECT_EQ(Run({"export", "a.esd", "--all", "-o", "out"}).status, 0);
  EXPECT_EQ(Run({"export", "b.esd", "--all", "-o", "out"}).status, 0);
  EXPECT_EQ(Run({"export", "a.esd", "b.esd", "--all", "-o", "both"}).status, 0);
  for (const char* folder : {"out", "both"}) {
    SCOPED_TRACE(folder);
    const auto names = Names(work_ / folder);
    ASSERT_EQ(names.size(), 16U);
    EXPECT_EQ(std::count_if(names.begin(), names.end(),
                            [](const std::string& n) { return n.ends_with(".BAK"); }),
              0);
    EXPECT_EQ(Read(work_ / folder / "a_00001_RF.csv"), ExpectedCsv(demo, 1));
    EXPECT_EQ(Read(work_ / folder / "a_00014_ESD_CDM.csv"), ExpectedCsv(demo, 14));
    EXPECT_EQ(Read(work_ / folder / "b_00001_RF.csv"), ExpectedCsv(TwoRecords(), 1));
    EXPECT_EQ(Read(work_ / folder / "b_00002_ESD_CDM.csv"), ExpectedCsv(TwoRecords(), 2));
  }
  // One record of each, named after its recording.
  EXPECT_EQ(Run({"export", "a.esd", "b.esd", "-r", "1", "-o", "firsts"}).status, 0);
  EXPECT_EQ(Names(work_ / "firsts"), (std::vector<std::string>{"a_RF.csv", "b_RF.csv"}));
  // Two recordings of one name would share their files' names: said before
  // anything is written.
  fs::create_directories(work_ / "x");
  fs::create_directories(work_ / "y");
  Write("x/a.esd", demo);
  Write("y/A.esd", demo);
  const auto clash = Run({"export", "x/a.esd", "y/A.esd", "--all", "-o", "clash"});
  EXPECT_EQ(clash.status, 1);
  EXPECT_TRUE(
      clash.err.starts_with("korvan-convert: x/a.esd and y/A.esd: recordings of the same "
                            "name, whose files would replace one another in clash"))
      << clash.err;
  EXPECT_FALSE(fs::exists(work_ / "clash"));
  // Into one file of them all they can be: each record names its recording.
  EXPECT_EQ(Run({"export", "x/a.esd", "y/A.esd", "--all", "-f", "tidy", "-o", "all.csv"}).status,
            0);
}

TEST_F(CliTest, OneBarForEveryRecordingOfARun) {
  if (kUnderWine) GTEST_SKIP() << "Wine's console redraws the bar in its own escape sequences";
  fs::create_directories(work_ / "three");
  for (const char* name : {"three/a.esd", "three/b.esd", "three/c.esd"}) {
    Write(name, build::DemoRecording());
  }
  RunOptions terminal;
  terminal.stderrTerminal = true;
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"export", "three", "--all", "-o", "out"},
        std::vector<std::string>{"stats", "three", "--all", "-o", "s.csv"}}) {
    SCOPED_TRACE(command[0]);
    const auto r = Run(command, terminal);
    EXPECT_EQ(r.status, 0);
    const std::string label = command[0] == "export" ? "Exporting" : "Counting";
    EXPECT_TRUE(r.err.starts_with("\r" + label + " 3 recordings [")) << r.err;
    // No bar of a recording's own; the bytes of all of them read at the end.
    EXPECT_EQ(r.err.find("Scanning"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("] 100%\r\033[K"), std::string::npos) << r.err;
    EXPECT_TRUE(r.err.ends_with("\r\033[K")) << r.err;
  }
}

TEST_F(CliTest, OneTidyFileOfSeveralRecordingsNamesEachRowsRecording) {
  const Bytes demo = build::DemoRecording();
  const Bytes two = TwoRecords();
  Write("demo.esd", demo);
  Write("two, too.esd", two);
  const auto r = Run({"export", "demo.esd", "two, too.esd", "--all", "-f", "tidy", "-o", "-"});
  EXPECT_EQ(r.status, 0) << r.err;
  // Each recording's rows as its own file has them, the recording at the end.
  std::string expected =
      std::string(kTidyHeader.substr(0, kTidyHeader.size() - 2)) + ",recording\r\n";
  for (const auto& [name, bytes] : {std::pair{std::string("demo.esd"), demo},
                                    std::pair{std::string("\"two, too.esd\""), two}}) {
    const auto lines = CsvLines(ExpectedTidy(bytes, 0));
    for (std::size_t i = 1; i < lines.size(); ++i) expected += lines[i] + "," + name + "\r\n";
  }
  EXPECT_TRUE(r.out == expected) << r.out.substr(0, 400);
}

}  // namespace
}  // namespace korvan::testing
