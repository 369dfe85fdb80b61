// Finds the records of a recording by scanning it backwards, block by block,
// for the record marker, and builds the record list.
#pragma once

#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

#include "files/file_io.hpp"
#include "recording/progress.hpp"
#include "recording/record_facts.hpp"

namespace korvan {

enum class ScanOutcome {
  Listed,     // at least one record listed
  ReadError,  // "Disk read error!": nothing listed
  Abandoned,  // the front end gave the scan up: nothing listed, no message
  NoRecord,   // "Not valid data found"
  TooLarge,   // 2 GiB or more: refused before scanning
};

struct RecordList {
  ScanOutcome outcome = ScanOutcome::NoRecord;
  // Entry i is the file offset of list line i: nearest the end of the file first.
  std::vector<std::int32_t> RecordOffsets;
  // The summary lines, NUL bytes kept (ListText gives what the list shows).
  std::vector<std::string> lines;
  // Entry i: what list line i's header says of its record, decoded once here.
  std::vector<RecordFacts> facts;
  // The longest summary line built, the unlisted block 0 included.
  std::int16_t MaxLineLength = 0;
  // ReadError: why the read failed, when the file layer could tell (a read
  // that came up short has no reason).
  std::error_code error;
  // Listed, NoRecord: a stop request ended the scan before the start of the
  // file, so the lines are those found up to there.
  bool stopped = false;
};

// Scans the whole file. The progress maximum is the file size; a stop request
// keeps the lines found so far.
RecordList ScanRecording(InputFile& file, Progress& progress);

}  // namespace korvan
