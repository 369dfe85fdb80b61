// The recording is only ever read: scans and exports through the real file
// system, and through korvan-convert when it is built, leave its bytes, size,
// inode and modification time as they were, and it is opened read-only.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "export/formats/fixed_csv/fixed_csv.hpp"
#include "export/save/export_message.hpp"
#include "export/save/save_record.hpp"
#include "recording/record_scanner.hpp"
#include "tests/support/fakes.hpp"
#include "tests/support/test_folder.hpp"
#include "tools/recording_builder.hpp"

extern char** environ;

namespace korvan {
namespace {

namespace fs = std::filesystem;
using build::Record;
using build::Recording;
using testing::StepProgress;

struct Fingerprint {
  std::uint64_t hash = 0;  // FNV-1a of the bytes
  std::int64_t size = 0;
  ino_t inode = 0;
  std::int64_t mtimeNs = 0;
  bool operator==(const Fingerprint&) const = default;
};

void PrintTo(const Fingerprint& f, std::ostream* os) {
  *os << "{hash " << f.hash << ", size " << f.size << ", inode " << f.inode << ", mtime "
      << f.mtimeNs << "}";
}

Fingerprint Take(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
  Fingerprint f;
  f.hash = 0xcbf29ce484222325ULL;
  for (const char c : bytes) {
    f.hash ^= static_cast<std::uint8_t>(c);
    f.hash *= 0x100000001b3ULL;
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    f.size = st.st_size;
    f.inode = st.st_ino;
    f.mtimeNs = std::int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
  }
  return f;
}

// The demo records, an unknown mode and a record cut short by the end of the file.
std::vector<std::uint8_t> Sample() {
  auto bytes = build::DemoRecording();
  Recording file;
  file.Put(0, bytes);
  file.Add(Record(5).EventCount(3));
  Record cut(7);
  cut.Levels(1500, 1000).AddEntry({1131, 0x01, 0x02, 0x12, 931}).EventCount(1000000);
  file.Add(cut);
  return file.bytes();
}

class RecordingUntouched : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing::FreshTestFolder("korvan-untouched");
    recording_ = dir_ / "run.esd";
    const auto bytes = Sample();
    std::ofstream(recording_, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    // A time well in the past: any write would move it to now.
    fs::last_write_time(recording_, fs::file_time_type::clock::now() - std::chrono::hours(48));
    before_ = Take(recording_);
  }
  void TearDown() override {
    fs::permissions(recording_, fs::perms::owner_read | fs::perms::owner_write);
    fs::remove_all(dir_);
  }

  RecordList Scan(InputFile& in) {
    StepProgress steps;
    return ScanRecording(in, steps);
  }

  fs::path dir_;
  fs::path recording_;
  Fingerprint before_;
};

TEST_F(RecordingUntouched, ByScansAndExportsOfEveryRecord) {
  {
    std::error_code error;
    const auto in = LocalFileSystem().OpenRead(recording_, error);
    ASSERT_NE(in, nullptr);
    const auto list = Scan(*in);
    ASSERT_EQ(list.outcome, ScanOutcome::Listed);
    ASSERT_GE(list.lines.size(), 16U);
    const auto count = static_cast<std::int32_t>(list.lines.size());
    std::set<ExportStatus> seen;
    for (int round = 0; round < 2; ++round) {  // the second round makes backups
      for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t offset = list.RecordOffsets[static_cast<std::size_t>(i)];
        const auto name = list.facts[static_cast<std::size_t>(i)].modeName();
        StepProgress steps;
        const auto result =
            SaveRecord(LocalFileSystem(), *in, {offset, i + 1, count},
                       dir_ / (std::to_string(i) + "-" + std::string(name) + ".csv"),
                       FormatOf(SaveFormat::Csv), steps);
        seen.insert(result.status);
      }
    }
    EXPECT_EQ(seen, (std::set<ExportStatus>{ExportStatus::Complete, ExportStatus::CutShort,
                                            ExportStatus::UnknownMode}));
    EXPECT_EQ(Scan(*in).lines.size(), list.lines.size());
  }
  EXPECT_EQ(Take(recording_), before_);
}

// Choosing the recording itself as the CSV (by its name or through a link)
// is refused before anything is renamed, created or emptied: without that the
// recording would become its own .BAK, or, with a .BAK already there, be
// emptied while it is being read.
TEST_F(RecordingUntouched, AnExportOntoTheRecordingIsRefused) {
  fs::create_hard_link(recording_, dir_ / "hard.csv");
  fs::create_symlink(recording_, dir_ / "soft.csv");
  std::error_code error;
  const auto in = LocalFileSystem().OpenRead(recording_, error);
  ASSERT_NE(in, nullptr);
  const auto list = Scan(*in);
  ASSERT_EQ(list.outcome, ScanOutcome::Listed);
  const ListedRecord first{list.RecordOffsets[0], 1, static_cast<std::int32_t>(list.lines.size())};
  for (const bool backupThere : {false, true}) {
    if (backupThere) std::ofstream(dir_ / "run.BAK") << "older";
    for (const char* name : {"run.esd", "hard.csv", "soft.csv"}) {
      StepProgress steps;
      const auto result =
          SaveRecord(LocalFileSystem(), *in, first, dir_ / name, FormatOf(SaveFormat::Csv), steps);
      EXPECT_EQ(result.status, ExportStatus::WriteError) << name;
      EXPECT_EQ(ExportMessage(result), "Error File Write") << name;
      EXPECT_EQ(result.error, FileError::IsTheRecording) << name;
      EXPECT_EQ(Take(recording_), before_) << name << (backupThere ? ", .BAK there" : "");
      EXPECT_EQ(fs::exists(dir_ / "run.BAK"), backupThere) << name;
      EXPECT_FALSE(fs::exists(dir_ / "hard.BAK") || fs::exists(dir_ / "soft.BAK")) << name;
    }
  }
  EXPECT_TRUE(fs::is_symlink(dir_ / "soft.csv"));
}

// The descriptors this process holds on the file at path.
std::vector<int> DescriptorsOf(const fs::path& path) {
  std::vector<int> fds;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    const auto target = fs::read_symlink(entry.path(), ec);
    if (!ec && target == path) fds.push_back(std::stoi(entry.path().filename().string()));
  }
  return fds;
}

TEST_F(RecordingUntouched, OpenedReadOnly) {
  fs::permissions(recording_,
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  if (::geteuid() != 0) {
    EXPECT_EQ(::open(recording_.c_str(), O_WRONLY), -1)
        << "a 0444 file cannot be opened for writing";
  }
  std::error_code error;
  const auto in = LocalFileSystem().OpenRead(recording_, error);
  ASSERT_NE(in, nullptr) << "a 0444 recording must open";
  const auto opened = DescriptorsOf(fs::canonical(recording_));
  ASSERT_EQ(opened.size(), 1U);
  const int fd = opened[0];
  EXPECT_EQ(::fcntl(fd, F_GETFL) & O_ACCMODE, O_RDONLY);
  EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0)
      << "opened without blocking, then reads that wait";
  errno = 0;
  EXPECT_EQ(::write(fd, "x", 1), -1) << "the recording's descriptor must not write";
  EXPECT_EQ(errno, EBADF);
  EXPECT_EQ(Scan(*in).outcome, ScanOutcome::Listed);
  EXPECT_EQ(Take(recording_), before_);
}

#ifdef KORVAN_CONVERT
// Runs korvan-convert with its output streams thrown away; gives its exit status.
int Convert(const std::vector<std::string>& args) {
  std::vector<std::string> all{KORVAN_CONVERT};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(RecordingUntouched, ByKorvanConvert) {
  const std::string file = recording_.string();
  const std::string out = (dir_ / "out").string();
  fs::create_directories(out);
  EXPECT_EQ(Convert({"list", "-q", file}), 0);
  EXPECT_EQ(Convert({"list", "-q", "--raw", file}), 0);
  for (int round = 0; round < 2; ++round) {  // the second round makes backups
    Convert({"export", "-q", "--all", "-o", out, file});
  }
  // Record 2 is of an unknown mode: its frame alone, said with status 9.
  EXPECT_EQ(Convert({"export", "-q", "-r", "2", "-o", "-", file}), 9);
  // Onto the recording itself, with and without a .BAK in the way.
  EXPECT_NE(Convert({"export", "-q", "-r", "1", "-o", file, file}), 0);
  std::ofstream(dir_ / "run.BAK") << "older";
  EXPECT_NE(Convert({"export", "-q", "-r", "1", "-o", file, file}), 0);
  // The chart too, where korvan-convert draws one.
  EXPECT_NE(Convert({"plot", "-q", "-r", "1", "-o", file, file}), 0);
  EXPECT_EQ(Take(recording_), before_);
}
#else
TEST_F(RecordingUntouched, ByKorvanConvert) {
  GTEST_SKIP() << "korvan-convert is not part of this build";
}
#endif

}  // namespace
}  // namespace korvan
