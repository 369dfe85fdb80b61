#include "family_recordings.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "recording/layout.hpp"
#include "tools/recording_builder.hpp"

namespace korvan::bench {

std::string BenchName(std::string_view what, const Family& f) {
  return std::string(what) + "/" + std::string(f.name);
}

void RegisterForEveryFamily(std::initializer_list<FamilyBenchmark> benchmarks) {
  for (const auto& f : kFamilies) {
    for (const FamilyBenchmark& b : benchmarks) {
      benchmark::RegisterBenchmark(BenchName(b.what, f).c_str(), b.run, f)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->Iterations(3);
    }
  }
}

void RunFamilyByFamily(RatioReporter& reporter, std::string_view only,
                       const std::function<void(const Family&)>& after) {
  // --benchmark_filter still picks benchmarks by the name before the family
  // (--benchmark_filter='Tidy|Copy').
  const std::string filter = benchmark::GetBenchmarkFilter();
  const bool all = filter.empty() || filter == "." || filter == "all";
  for (const auto& f : kFamilies) {
    if (!only.empty() && only != f.name) continue;
    const std::string family = "/" + std::string(f.name) + "/";
    benchmark::RunSpecifiedBenchmarks(&reporter, all ? family : "(" + filter + ")[^/]*" + family);
    after(f);
    ::sync();
  }
}

void MakeFamilyRecording(const std::filesystem::path& path, const Family& f,
                         std::uint32_t entries) {
  const auto size =
      static_cast<std::uintmax_t>(kBlockSize + kEntryOffset) + std::uintmax_t{entries} * kEntrySize;
  WriteOnce(path, size, [&](int fd) {
    WriteAll(fd, std::vector<std::uint8_t>(kBlockSize, 0));
    build::Record r(f.mode);
    r.Levels(f.upper, f.lower).Distance(30.0F).Options(0).EventCount(entries);
    r.Date(0x14, 0x03, 0x45);
    r.Calibration({1100, 1250, 1400, 1600, 1760, 1850, 1910, 2110, 2200, 2260});
    auto header = r.Bytes();
    header.resize(kEntryOffset);
    WriteAll(fd, header);

    std::mt19937 rng(static_cast<std::uint32_t>(f.mode + 1000));
    std::uniform_int_distribution<int> reading(f.lower - 500, f.upper + 500);
    const auto bcd = [](std::uint32_t v) {
      return static_cast<std::uint8_t>((v / 10) * 16 + v % 10);
    };
    std::vector<std::uint8_t> chunk;
    for (std::uint32_t i = 0; i < entries;) {
      chunk.clear();
      for (std::uint32_t n = 0; n < 65536 && i < entries; ++n, ++i) {
        const auto peak = static_cast<std::uint16_t>(reading(rng));
        const auto average = static_cast<std::uint16_t>(peak - 100);
        const std::uint32_t t = i % 86400;
        chunk.insert(
            chunk.end(),
            {static_cast<std::uint8_t>(peak), static_cast<std::uint8_t>(peak >> 8), bcd(t % 60),
             bcd(t / 60 % 60), bcd(t / 3600), static_cast<std::uint8_t>(average), 0,
             static_cast<std::uint8_t>(average >> 8)});
      }
      WriteAll(fd, chunk);
    }
  });
}

namespace {

std::uint8_t WalkBcd(std::uint32_t v) {
  return static_cast<std::uint8_t>((v / 10) * 16 + v % 10);
}

constexpr std::size_t kEntriesPerWrite = 1 << 16;

}  // namespace

std::string WalkRecordingName(std::string_view bench, std::uint32_t entries, WalkClock clock) {
  return std::string(bench) + "_" + std::to_string(entries) +
         (clock == WalkClock::StepsBack ? "_back" : "") + ".esd";
}

void MakeFieldWalkRecording(const std::filesystem::path& path, std::uint32_t entries,
                            WalkClock clock) {
  const auto size = static_cast<std::uintmax_t>(kWalkRecordOffset + kEntryOffset) +
                    std::uintmax_t{entries} * kEntrySize;
  WriteOnce(path, size, [entries, clock](int fd) {
    build::Record r(7);
    r.Levels(1500, 1000).Options(1).EventCount(entries).Date(0x01, 0x06, 0x46);
    auto header = r.Bytes();
    header.resize(static_cast<std::size_t>(kEntryOffset));
    std::vector<std::uint8_t> start(static_cast<std::size_t>(kWalkRecordOffset), 0);
    start.insert(start.end(), header.begin(), header.end());
    WriteAll(fd, start);

    std::vector<std::uint8_t> chunk;
    chunk.reserve(kEntriesPerWrite * kEntrySize);
    std::uint32_t walk = 1300;
    std::uint32_t x = 12345;
    for (std::uint32_t i = 0; i < entries; ++i) {
      x = x * 1103515245U + 12345U;
      walk = std::clamp<std::uint32_t>(walk + (x >> 16) % 21 - 10, 900, 1800);
      const std::uint32_t peak = i % 100'003 == 77 ? 2400 : walk;
      const std::uint32_t average = walk - 60;
      // Stepping back: 10:00:01, 10:00:00, 10:00:01, ...
      const std::uint32_t t = clock == WalkClock::Forward ? i % 86400 : 36000 + (i + 1) % 2;
      const std::uint8_t entry[kEntrySize] = {static_cast<std::uint8_t>(peak & 0xFF),
                                              static_cast<std::uint8_t>(peak >> 8),
                                              WalkBcd(t % 60),
                                              WalkBcd(t / 60 % 60),
                                              WalkBcd(t / 3600),
                                              static_cast<std::uint8_t>(average & 0xFF),
                                              0,
                                              static_cast<std::uint8_t>(average >> 8)};
      chunk.insert(chunk.end(), entry, entry + kEntrySize);
      if (chunk.size() == chunk.capacity()) {
        WriteAll(fd, chunk);
        chunk.clear();
      }
    }
    WriteAll(fd, chunk);
  });
}

std::unique_ptr<InputFile> OpenCached(const std::filesystem::path& path) {
  SequentialRead(path);
  std::error_code error;
  auto in = LocalFileSystem().OpenRead(path, error);
  if (in == nullptr)
    throw std::runtime_error("cannot open " + path.string() + ": " + error.message());
  return in;
}

UnsyncedOutput::UnsyncedOutput(const std::filesystem::path& path)
    : fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)) {
  if (fd_ < 0) throw std::runtime_error("cannot create " + path.string());
}

bool UnsyncedOutput::Write(std::span<const char> data) {
  WriteAll(fd_, std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()));
  return true;
}

bool UnsyncedOutput::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  return true;
}

}  // namespace korvan::bench
