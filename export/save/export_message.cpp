#include "export/save/export_message.hpp"

#include "export/formats/writer/output_outcome.hpp"
#include "files/file_error.hpp"
#include "recording/messages.hpp"

namespace korvan {

std::string ExportMessage(const ExportResult& result) {
  switch (result.status) {
    case ExportStatus::Complete:
    case ExportStatus::Stopped:
      return {};
    case ExportStatus::ReadError:
      return std::string(messages::kDiskReadError);
    case ExportStatus::WriteError:
      return std::string(messages::kErrorFileWrite);
    case ExportStatus::CutShort:
      return std::string(messages::kCutShort) + std::to_string(result.entriesPresent) + " of " +
             std::to_string(result.EventCount) + " events";
    case ExportStatus::UnknownMode:
      return std::string(messages::kUnknownMode);
  }
  return {};
}

std::string StoppedMessage(const ExportResult& result, const OutputFormat& format) {
  if (result.stoppedWhenComplete) return std::string(StoppedWhenCompleteMessage());
  switch (result.kept) {
    case OutputKept::Previous:
      return "stopped before the output was made; the previous file is kept";
    case OutputKept::Nothing:
      return "stopped before the output was made; nothing was written";
    case OutputKept::Whole:
    case OutputKept::Partial:
      break;
  }
  if (result.error == OutputOutcome::StoppedWhileMade) return result.error.message();
  return "stopped after " + std::to_string(result.entriesDone) + " of " +
         std::to_string(result.EventCount) + std::string(format.stopped);
}

std::string_view StoppedWhenCompleteMessage() {
  return "stopped after the output was complete; it is kept";
}

std::string_view NotWrittenMessage(const ExportResult& result) {
  // A refusal (the recording itself, a folder) touched nothing: its message says all.
  const bool refused =
      result.error == FileError::IsTheRecording || result.error == std::errc::is_a_directory;
  if (result.status != ExportStatus::WriteError || result.kept != OutputKept::Previous || refused) {
    return {};
  }
  return "the output was not written; the previous file is kept";
}

std::string PartialMessage(const ExportResult& result) {
  return "the output is partial: it holds " + std::to_string(result.entriesDone) + " of " +
         std::to_string(result.EventCount) + " events";
}

std::string_view NoCalendarDateMessage() {
  return messages::kNoCalendarDate;
}

std::string_view OpenMessage(OpenOutcome outcome) {
  switch (outcome) {
    case OpenOutcome::Listed:
    case OpenOutcome::Abandoned:
      return {};
    case OpenOutcome::CannotOpen:
      return messages::kErrorFileRead;
    case OpenOutcome::ReadError:
      return messages::kDiskReadError;
    case OpenOutcome::NoRecord:
      return messages::kNotValidData;
    case OpenOutcome::TooLarge:
      return messages::kTooLarge;
  }
  return {};
}

MessageSubject SubjectOf(ExportStatus status) {
  switch (status) {
    case ExportStatus::Complete:
      return MessageSubject::None;
    case ExportStatus::ReadError:
    case ExportStatus::CutShort:
    case ExportStatus::UnknownMode:
      return MessageSubject::Recording;
    case ExportStatus::Stopped:
    case ExportStatus::WriteError:
      return MessageSubject::Output;
  }
  return MessageSubject::None;
}

std::string WithReason(std::string_view message, const std::error_code& reason) {
  std::string text(message);
  // An outcome is said by the message itself; it is no reason.
  if (reason && reason.category() != OutputOutcomeCategory()) {
    text += " (";
    text += reason.message();
    text += ')';
  }
  return text;
}

}  // namespace korvan
