// How a walk over a record's entries ended: the one result of an export, a
// chart series read, each record of a Save All, and every other output.
#pragma once

#include <cstdint>
#include <system_error>

namespace korvan {

enum class ExportStatus {
  Complete,    // every entry taken
  Stopped,     // a stop request: everything before it is kept
  ReadError,   // "Disk read error!": the entries up to the failing one are kept
  CutShort,    // entries beyond the end of the recording: the present ones taken
  WriteError,  // "Error File Write": the output could not be created or written
  // A record of a code outside the ten known modes: its frame alone (the
  // fixed CSV's title and summary line), no values written.
  UnknownMode,
};

// What an output's name holds once its save has ended.
enum class OutputKept {
  Whole,    // everything the save had to write (a record cut short or of an unknown mode too)
  Partial,  // what was written before a stop or a read error, under the final name
  // Nothing was put in place (a failed write, an output given up before it
  // was made, nothing written at all): the name holds the file it held
  // before, as it was, or
  Previous,
  Nothing,  // no file, as before
};

struct ExportResult {
  ExportStatus status = ExportStatus::Complete;
  std::uint32_t EventCount = 0;      // what the header says
  std::uint32_t entriesDone = 0;     // entries taken: the CSV's event lines written
  std::uint32_t entriesPresent = 0;  // entries whose bytes lie inside the file
  // ReadError, WriteError: why the file layer failed (the system's error code,
  // or a FileError); empty where it cannot tell, as for a short read.
  std::error_code error;
  // Said by the save flow; a walk into memory leaves it Whole.
  OutputKept kept = OutputKept::Whole;
};

// Whether an output is finished: complete, cut short or of an unknown mode
// (everything there was to write); a record's saving then lets a run go on.
inline bool Finished(ExportStatus status) {
  return status == ExportStatus::Complete || status == ExportStatus::CutShort ||
         status == ExportStatus::UnknownMode;
}

}  // namespace korvan
