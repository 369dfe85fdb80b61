#include "cli_fixture.hpp"

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "export/formats/fixed_csv/fixed_csv.hpp"
#include "export/formats/tidy_csv/tidy_csv.hpp"
#ifdef KORVAN_HAVE_WORKBOOK
#include "export/formats/workbook/workbook.hpp"
#endif
#include "files/file_io.hpp"
#include "recording/record_scanner.hpp"

namespace korvan::testing {

namespace fs = std::filesystem;

void CliTest::SetUp() {
  std::string pattern = (fs::temp_directory_path() / "korvan-cli-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  root_ = pattern;
  work_ = root_ / "work";
  scratch_ = root_ / "scratch";
  fs::create_directory(work_);
  fs::create_directory(scratch_);
}

void CliTest::TearDown() {
  std::error_code ec;
  fs::remove_all(root_, ec);
}

fs::path CliTest::Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  const fs::path path = work_ / name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return path;
}

std::string CliTest::Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> CliTest::Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

RunResult CliTest::Run(const std::vector<std::string>& args, RunOptions options) {
  if (options.cwd.empty()) options.cwd = work_;
  options.scratch = scratch_;
  return RunConvert(args, options);
}

std::string CliTest::ExpectedCsv(const std::vector<std::uint8_t>& recording, int listNumber) {
  MemoryInput file(recording);
  NoProgress quiet;
  const RecordList list = ScanRecording(file, quiet);
  const ListedRecord record = ListedAt(list, static_cast<std::size_t>(listNumber - 1));
  MemoryOutput out;
  WriteFixedCsv(file, record, out, quiet);
  return out.text();
}

std::string CliTest::ExpectedTidy(const std::vector<std::uint8_t>& recording, int listNumber) {
  MemoryInput file(recording);
  NoProgress quiet;
  const RecordList list = ScanRecording(file, quiet);
  MemoryOutput out;
  TidyCsv tidy(out);
  for (std::size_t i = 0; i < list.RecordOffsets.size(); ++i) {
    if (listNumber == 0 || i + 1 == static_cast<std::size_t>(listNumber)) {
      tidy.Add(file, ListedAt(list, i), quiet);
    }
  }
  tidy.Flush();
  return out.text();
}

void CliTest::WriteExpectedWorkbook(const std::vector<std::uint8_t>& recording, int listNumber,
                                    const fs::path& path) {
#ifdef KORVAN_HAVE_WORKBOOK
  MemoryInput file(recording);
  NoProgress quiet;
  const RecordList list = ScanRecording(file, quiet);
  // Every record in one workbook takes the layout of their count, as Save All's does.
  WorkbookOptions options;
  if (listNumber == 0) options.records = list.RecordOffsets.size();
  Workbook book(listNumber == 0, options);
  for (std::size_t i = 0; i < list.RecordOffsets.size(); ++i) {
    if (listNumber == 0 || i + 1 == static_cast<std::size_t>(listNumber)) {
      book.Add(file, ListedAt(list, i), quiet);
    }
  }
  MemoryOutput out;
  std::error_code error;
  ASSERT_TRUE(book.Finish(out, error)) << error.message();
  std::ofstream(path, std::ios::binary) << out.text();
#else
  (void)recording;
  (void)listNumber;
  FAIL() << "a build without workbooks: " << path;
#endif
}

std::vector<std::string> CliTest::ExpectedLines(const std::vector<std::uint8_t>& recording) {
  MemoryInput file(recording);
  NoProgress quiet;
  return ScanRecording(file, quiet).lines;
}

build::Record CliTest::CutShortCdm() {
  build::Record cdm(0);
  cdm.Distance(1.5F).Chars(34, "500").Levels(3000, 2000);
  for (std::uint8_t s = 0; s < 3; ++s) cdm.AddEntry({1500, s, 0x30, 0x10});
  cdm.EventCount(10);
  return cdm;
}

}  // namespace korvan::testing
