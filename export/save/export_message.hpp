// The system's words for every way an export or an opening can end, in one
// place: each front end chooses only where the words go.
#pragma once

#include <string>
#include <string_view>
#include <system_error>

#include "export/formats/output_format.hpp"
#include "export/walk/export_result.hpp"
#include "recording/opened_recording.hpp"

namespace korvan {

// The message for a result: "Disk read error!", "Error File Write", "Record
// cut short: N of M events", "unknown sensor mode: no values written"; empty
// for success or a stop, which a front end reports its own way, if at all. The
// reason is not part of it: see WithReason.
std::string ExportMessage(const ExportResult& result);

// What a stop kept, for a front end that says so: "stopped after N of M event
// lines; the output is partial" (the fixed CSV's complete lines), "...
// events; the output is partial: their rows are kept" (the tidy CSV), "...
// events; the output is partial: the workbook holds their rows" (a workbook
// is made of the rows written); where nothing was put in place (a workbook
// given up while it was made), "stopped before the output was made; the
// previous file is kept", or "...; nothing was written"; where the stop came
// once the output was complete, StoppedWhenCompleteMessage().
std::string StoppedMessage(const ExportResult& result, const OutputFormat& format);

// A stop that came once the output was complete (stoppedWhenComplete): "stopped
// after the output was complete; it is kept".
std::string_view StoppedWhenCompleteMessage();

// What a failed write left under the output's name, where a file was there:
// "the output was not written; the previous file is kept"; empty where none
// was, for a refusal (the recording itself, a folder) and for any other end.
std::string_view NotWrittenMessage(const ExportResult& result);

// What the output of a read error holds, put in place as partial: "the output
// is partial: it holds N of M events".
std::string PartialMessage(const ExportResult& result);

// The notice for a record whose header holds no calendar date, saved as a
// workbook or a tidy CSV: its times are times of day alone.
std::string_view NoCalendarDateMessage();

// The message of an opening that did not list the file: "Error File Read",
// "Disk read error!", "Not valid data found", or the refusal of a file of 2 GiB
// or more; empty for a listed file and for a scan given up.
std::string_view OpenMessage(OpenOutcome outcome);

// Which file a message is about: the recording read, or the output written.
enum class MessageSubject { None, Recording, Output };
MessageSubject SubjectOf(ExportStatus status);

// The message followed by the system's reason in parentheses, where there is
// one: "Error File Write (No space left on device)". An OutputOutcome is no
// reason: the message says it.
std::string WithReason(std::string_view message, const std::error_code& reason);

}  // namespace korvan
