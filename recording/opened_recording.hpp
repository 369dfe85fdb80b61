// A recording as both front ends hold it once it is open: the file, read-only,
// its record list, and each list line as the export takes it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <system_error>

#include "files/file_io.hpp"
#include "recording/progress.hpp"
#include "recording/record_facts.hpp"
#include "recording/record_scanner.hpp"

namespace korvan {

// A record of the list: where it lies and which line shows it.
struct ListedRecord {
  ListedRecord() = default;
  // Where facts are not given, nothing is known of the record before its walk
  // reads its header (tests, benchmarks).
  constexpr ListedRecord(std::int32_t at, std::int32_t number, std::int32_t count,
                         const RecordFacts& known = {})
      : offset(at), listNumber(number), listedCount(count), facts(known) {}

  std::int32_t offset = 0;      // RecordOffsets entry
  std::int32_t listNumber = 1;  // 1-based list line: the title's number
  // How many lines the list holds. The summary line is decoded again numbered
  // listedCount + 1, as the list's own numbering had it at the end of the scan:
  // from 99999 lines on the number has six digits and the copied text begins
  // with a blank.
  std::int32_t listedCount = 0;
  // What its header says, as the scan decoded it.
  RecordFacts facts;
};

// List line `index` (0-based, below the number of lines) as the export takes
// it: its entry of the record offset table and its facts.
ListedRecord ListedAt(const RecordList& list, std::size_t index);

enum class OpenOutcome {
  Listed,      // open, with at least one record listed
  CannotOpen,  // "Error File Read": no file, or none that can be read (a FIFO, a folder)
  ReadError,   // "Disk read error!": nothing listed
  Abandoned,   // the front end gave the scan up: nothing listed, no message
  NoRecord,    // "Not valid data found"
  TooLarge,    // 2 GiB or more: refused before scanning
};

// What a scan's end means for the recording opened.
OpenOutcome OutcomeOf(ScanOutcome scan);

struct OpenedRecording {
  OpenOutcome outcome = OpenOutcome::CannotOpen;
  // CannotOpen, ReadError: why, when the file layer could tell.
  std::error_code error;
  // The recording, open while it is listed; closed for every other outcome.
  std::unique_ptr<InputFile> file;
  RecordList list;

  std::size_t count() const { return list.lines.size(); }
  // List line `index` (0-based, below count()).
  ListedRecord ListedAt(std::size_t index) const { return korvan::ListedAt(list, index); }
};

// Opens the file read-only and scans it: the progress is the scan's. A stop
// request keeps the lines found so far (Listed); a file that cannot be opened
// never starts the progress.
OpenedRecording OpenRecording(FileSystem& fs, const std::filesystem::path& path,
                              Progress& progress);

}  // namespace korvan
