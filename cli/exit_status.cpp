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

}  // namespace korvan::cli
