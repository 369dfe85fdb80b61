// Nothing lost: however a save ends (complete, stopped, cut short, an unknown
// mode, a failed read, create, write or close), an existing CSV of the chosen
// name survives as its .BAK, and an existing .BAK stays as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "export/exporter.hpp"
#include "tests/support/fakes.hpp"
#include "tests/support/faulty_file_system.hpp"
#include "tests/support/test_folder.hpp"
#include "tools/recording_builder.hpp"

namespace korvan {
namespace {

namespace fs = std::filesystem;
using build::Record;
using build::Recording;
using testing::FaultyFileSystem;
using testing::FaultyInput;
using testing::StepProgress;

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::uint8_t> RecordFile(std::int8_t mode, int entries, std::uint32_t eventCount = 0) {
  Record r(mode);
  r.Levels(1500, 1000);
  for (int i = 0; i < entries; ++i) r.AddEntry({1131, 0x01, 0x02, 0x12, 931});
  if (eventCount != 0) r.EventCount(eventCount);
  Recording file;
  file.Add(r, 512);
  return file.bytes();
}

struct Case {
  const char* what;
  ExportStatus status;
  std::vector<std::uint8_t> bytes;
  long stopAfter = -1;
  std::function<bool(int, std::int64_t, std::size_t)> failRead = {};
  std::function<void(FaultyFileSystem&)> spoil = {};
};

std::vector<Case> Cases() {
  const auto many = RecordFile(7, 80000);  // several writes
  return {
      {"complete", ExportStatus::Complete, RecordFile(7, 3)},
      {"stopped", ExportStatus::Stopped, RecordFile(7, 10), 2},
      {"cut short", ExportStatus::CutShort, RecordFile(7, 3, 1000)},
      {"unknown mode", ExportStatus::Complete, RecordFile(5, 3)},
      {"header read fails", ExportStatus::ReadError, RecordFile(7, 3), -1,
       [](int i, std::int64_t, std::size_t) { return i == 0; }},
      {"time read fails", ExportStatus::ReadError, RecordFile(7, 3), -1,
       [](int, std::int64_t at, std::size_t n) { return n > 8 || at == 512 + 96 + 8 + 2; }},
      {"create fails",
       ExportStatus::WriteError,
       RecordFile(7, 3),
       -1,
       {},
       [](FaultyFileSystem& f) { f.failCreate = true; }},
      {"first write fails",
       ExportStatus::WriteError,
       many,
       -1,
       {},
       [](FaultyFileSystem& f) { f.failWriteFrom = 0; }},
      {"a later write fails",
       ExportStatus::WriteError,
       many,
       -1,
       {},
       [](FaultyFileSystem& f) { f.failWriteFrom = 3; }},
      {"close fails",
       ExportStatus::WriteError,
       RecordFile(7, 3),
       -1,
       {},
       [](FaultyFileSystem& f) { f.failClose = true; }},
  };
}

class NothingLost : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = testing::FreshTestFolder("korvan-lost"); }
  void TearDown() override { fs::remove_all(dir_); }

  ExportResult Save(const Case& c) {
    FaultyInput in(c.bytes);
    if (c.failRead) in.failRead = c.failRead;
    FaultyFileSystem files;
    if (c.spoil) c.spoil(files);
    StepProgress steps(c.stopAfter);
    return SaveRecord(files, in, {512, 1, 1}, dir_ / "x.csv", steps);
  }

  fs::path dir_;
};

TEST_F(NothingLost, TheReplacedFileSurvivesAsItsBackup) {
  for (const auto& c : Cases()) {
    fs::remove(dir_ / "x.BAK");
    std::ofstream(dir_ / "x.csv", std::ios::binary) << "old";
    EXPECT_EQ(Save(c).status, c.status) << c.what;
    EXPECT_EQ(Slurp(dir_ / "x.BAK"), "old") << c.what;
  }
}

TEST_F(NothingLost, AnExistingBackupStaysAsItWas) {
  for (const auto& c : Cases()) {
    std::ofstream(dir_ / "x.BAK", std::ios::binary) << "older";
    std::ofstream(dir_ / "x.csv", std::ios::binary) << "old";
    EXPECT_EQ(Save(c).status, c.status) << c.what;
    EXPECT_EQ(Slurp(dir_ / "x.BAK"), "older") << c.what;
  }
}

}  // namespace
}  // namespace korvan
