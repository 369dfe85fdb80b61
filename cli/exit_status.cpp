#include "cli/exit_status.hpp"

namespace korvan::cli {

std::string ExitStatusHelp() {
  std::string text = "Exit status:\n";
  for (const auto& info : kExitStatuses) {
    text += "  ";
    text += std::to_string(Code(info.status));
    text += "  ";
    text += info.meaning;
    text += '\n';
  }
  return text;
}

ExitStatus ExitStatusOf(OpenOutcome outcome) {
  switch (outcome) {
    case OpenOutcome::Listed:
      return ExitStatus::Ok;
    case OpenOutcome::CannotOpen:
      return ExitStatus::CannotOpen;
    case OpenOutcome::ReadError:
      return ExitStatus::ReadError;
    case OpenOutcome::Abandoned:
      return ExitStatus::Interrupted;
    case OpenOutcome::NoRecord:
      return ExitStatus::NoRecord;
    case OpenOutcome::TooLarge:
      return ExitStatus::TooLarge;
  }
  return ExitStatus::ReadError;
}

ExitStatus ExitStatusOf(ExportStatus status) {
  switch (status) {
    case ExportStatus::Complete:
      return ExitStatus::Ok;
    case ExportStatus::Stopped:
      return ExitStatus::Interrupted;
    case ExportStatus::ReadError:
      return ExitStatus::ReadError;
    case ExportStatus::CutShort:
      return ExitStatus::CutShort;
    case ExportStatus::WriteError:
      return ExitStatus::WriteError;
    case ExportStatus::UnknownMode:
      return ExitStatus::UnknownMode;
  }
  return ExitStatus::WriteError;
}

}  // namespace korvan::cli
