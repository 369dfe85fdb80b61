// The long recordings the output benchmarks share: one per family of value
// columns, its readings spread over the scale's range and beyond, written once
// and kept for the next run; and an output file closed without waiting for
// the disk, as cp leaves its copy.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string_view>

#include "recording/file_io.hpp"

namespace korvan::bench {

struct Family {
  std::string_view name;
  std::int8_t mode;
  std::uint16_t upper, lower;  // level counts: the decibel scale
};

// One mode per family of value columns: ESD level, ESD raw, EMI field strength,
// EMI power density, RF.
inline constexpr Family kFamilies[] = {
    {"ESD_CDM", 0, 3000, 2000}, {"ESD_RAW", 3, 12000, 10000}, {"EMI_EF", 7, 1500, 1000},
    {"EMI_PD", 8, 1500, 1000},  {"RF", 10, 2000, 1900},
};

// Unless path already holds it: block 0, then one record at 512 dated
// 14/03/2025 with `entries` events, the clock running one second per event.
void MakeFamilyRecording(const std::filesystem::path& path, const Family& f, std::uint32_t entries);

// The recording at path, read once into the page cache and opened; throws
// when it cannot be opened.
std::unique_ptr<InputFile> OpenCached(const std::filesystem::path& path);

// A file written and closed without waiting for the disk.
class UnsyncedOutput final : public OutputFile {
 public:
  explicit UnsyncedOutput(const std::filesystem::path& path);
  ~UnsyncedOutput() override { Close(); }
  UnsyncedOutput(const UnsyncedOutput&) = delete;
  UnsyncedOutput& operator=(const UnsyncedOutput&) = delete;
  bool Write(std::span<const char> data) override;
  bool Close() override;

 private:
  int fd_;
};

}  // namespace korvan::bench
