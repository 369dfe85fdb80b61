// How a walk over a record's entries ended: the one result of an export, a
// chart series read, each record of a Save All, and every other output.
#pragma once

#include <cstdint>
#include <filesystem>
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

// What a save does to what its name holds: said before it (WhatSaveDoes, for a
// question) and, once it is known, what it did (ExportResult::replaced).
struct Replacement {
  enum class Kind {
    NewFile,      // nothing there: a file is made
    Backup,       // a regular file there: it becomes `backup`
    Overwrite,    // a regular file there whose backup exists: it is lost, `backup` stays
    ThroughLink,  // a link to a regular file: that file (`written`) is replaced, no backup
    AsItIs,       // a device, FIFO or terminal (or a link to one): written as it is
    Folder,       // a folder: refused
  };
  Kind kind = Kind::NewFile;
  std::filesystem::path written;  // the file replaced: the name, or the file its links name
  std::filesystem::path backup;   // Backup, Overwrite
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
  // Stopped, by a stop that came once the output was complete (while it was
  // stored, say): it is kept whole all the same (kept: Whole).
  bool stoppedWhenComplete = false;
  // Whether the record's header could be read (a walk's result): an output
  // begun for a record whose header could not be read holds nothing of it.
  bool headerRead = false;
  // What putting the output in place did to the file its name held: Backup,
  // Overwrite or ThroughLink where it replaced one, as it turned out then
  // (another save may have filled the name meanwhile); NewFile where it
  // replaced none or was not put in place. Said by the save flow.
  Replacement replaced;
};

// Whether an output is finished: complete, cut short or of an unknown mode
// (everything there was to write); a record's saving then lets a run go on.
inline bool Finished(ExportStatus status) {
  return status == ExportStatus::Complete || status == ExportStatus::CutShort ||
         status == ExportStatus::UnknownMode;
}

}  // namespace korvan
