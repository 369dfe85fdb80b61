// A scratch folder per test, recordings written into it, and the CSV that the
// core itself makes of a record (the bytes the window's export writes).
#pragma once

#include <algorithm>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "command_runner.hpp"
#include "tools/recording_builder.hpp"

namespace korvan::testing {

// Whether korvan-convert is the Windows build run under Wine: the few checks
// that cannot hold there say why.
#ifdef KORVAN_CONVERT_UNDER_WINE
inline constexpr bool kUnderWine = true;
#else
inline constexpr bool kUnderWine = false;
#endif

// The words of a system error in korvan-convert's messages: the C library's on
// Linux; under Wine, those of the Windows error the same failure gives there
// (Wine's wording: a Windows of its own words them otherwise).
struct SystemWords {
  std::string_view linux;
  std::string_view wine;
};
inline constexpr SystemWords kNoSuchFile{"No such file or directory", "File not found"};
inline constexpr SystemWords kNoSuchFolder{"No such file or directory", "Path not found"};
inline constexpr SystemWords kNoSpace{"No space left on device", "Disk full"};
// A name with a control character is no name at all on Windows.
inline constexpr SystemWords kNoSuchFileNamedSo{"No such file or directory", "Invalid name"};
inline constexpr SystemWords kNoSuchFolderNamedSo{"No such file or directory", "Invalid name"};

inline std::string Words(const SystemWords& words) {
  return std::string(kUnderWine ? words.wine : words.linux);
}

// How korvan-convert names a recording it found in a folder: the folder as
// given, then the system's separator ("plant/b.esd" on Linux, "plant\b.esd"
// on Windows) before each name found.
inline std::string Found(std::string path) {
  if (kUnderWine) std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

// A terminal's text without its escape sequences, blanks and control bytes.
inline std::string VisibleLetters(std::string_view text) {
  std::string letters;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\033' && i + 1 < text.size() && text[i + 1] == '[') {
      i += 2;
      while (i < text.size() && !(text[i] >= '@' && text[i] <= '~')) ++i;
    } else if (static_cast<unsigned char>(text[i]) > ' ') {
      letters += text[i];
    }
  }
  return letters;
}

class CliTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes a file into the work folder and gives its path.
  std::filesystem::path Write(const std::string& name, const std::vector<std::uint8_t>& bytes);
  static std::string Read(const std::filesystem::path& path);
  // The names of the files in a folder, sorted.
  static std::vector<std::string> Names(const std::filesystem::path& folder);

  // korvan-convert run in the work folder.
  RunResult Run(const std::vector<std::string>& args, RunOptions options = {});

  // The CSV of list line listNumber, made by the core from the same bytes.
  static std::string ExpectedCsv(const std::vector<std::uint8_t>& recording, int listNumber);
  // The tidy CSV of list line listNumber, or of every record (listNumber 0).
  static std::string ExpectedTidy(const std::vector<std::uint8_t>& recording, int listNumber);
  // The workbook the core makes of list line listNumber, or of every record
  // with the index sheet in the layout of their count (listNumber 0), written
  // to `path`.
  static void WriteExpectedWorkbook(const std::vector<std::uint8_t>& recording, int listNumber,
                                    const std::filesystem::path& path);
  // The summary lines the core lists, NUL bytes kept.
  static std::vector<std::string> ExpectedLines(const std::vector<std::uint8_t>& recording);
  // An ESD CDM record that announces ten events and holds three: cut short
  // when it is the last record of its file.
  static build::Record CutShortCdm();

  std::filesystem::path work_;     // the child's current folder
  std::filesystem::path scratch_;  // caught streams

 private:
  std::filesystem::path root_;
};

}  // namespace korvan::testing
