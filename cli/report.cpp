#include "cli/report.hpp"

#include <string>

#include "cli/standard_streams.hpp"
#include "export/export_message.hpp"
#include "export/save_flow.hpp"

namespace korvan::cli {

namespace {

// A reader gone from a pipe (`... | head`): the write failed, the exit status
// says so, and a message would only be noise.
bool ReaderGone(const std::error_code& reason) {
  if (reason == std::errc::broken_pipe) return true;
#ifdef _WIN32
  // ERROR_BROKEN_PIPE, ERROR_NO_DATA ("The pipe is being closed").
  constexpr int kBrokenPipe = 109;
  constexpr int kNoData = 232;
  return reason.category() == std::system_category() &&
         (reason.value() == kBrokenPipe || reason.value() == kNoData);
#else
  return false;
#endif
}

// Where this thread's messages go instead of standard error, while a
// recording of many is processed beside others (see CapturedReports).
thread_local std::string* captured = nullptr;

void WriteLine(const std::string& line) {
  if (captured != nullptr) {
    *captured += line;
    return;
  }
  WriteStandardError(line);
}

// The length of the UTF-8 sequence at text[at] that stands for a character
// other than a C1 control, or 0 where the bytes are no such sequence.
std::size_t PrintableSequence(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(k) & 0xC0) != 0x80) return 0;
  }
  // Overlong forms, surrogates, beyond U+10FFFF, and the C1 controls
  // U+0080 to U+009F, which some terminals obey as escape sequences.
  if (lead == 0xC2 && byte(1) <= 0x9F) return 0;
  if (lead == 0xE0 && byte(1) < 0xA0) return 0;
  if (lead == 0xED && byte(1) >= 0xA0) return 0;
  if (lead == 0xF0 && byte(1) < 0x90) return 0;
  if (lead == 0xF4 && byte(1) >= 0x90) return 0;
  return length;
}

}  // namespace

CapturedReports::CapturedReports(std::string& into) : previous_(captured) {
  captured = &into;
}

CapturedReports::~CapturedReports() {
  captured = previous_;
}

std::string TerminalSafe(std::string_view text) {
  constexpr std::string_view kHex = "0123456789ABCDEF";
  std::string safe;
  safe.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c >= 0x20 && c < 0x7F) {
      safe += static_cast<char>(c);
      ++at;
      continue;
    }
    if (const std::size_t n = c >= 0x80 ? PrintableSequence(text, at) : 0; n > 0) {
      safe.append(text.substr(at, n));
      at += n;
      continue;
    }
    safe += "\\x";
    safe += kHex[c >> 4];
    safe += kHex[c & 15];
    ++at;
  }
  return safe;
}

void Report(std::string_view subject, std::string_view message, const std::error_code& reason) {
  if (ReaderGone(reason)) return;
  std::string text(subject);
  text += ": ";
  text += WithReason(message, reason);
  WriteLine(std::string(kProgramName) + ": " + TerminalSafe(text) + '\n');
}

void ReportNote(std::string_view message) {
  WriteLine(std::string(kProgramName) + ": " + TerminalSafe(message) + '\n');
}

void ReportBackup(const Replacement& replaced, std::string_view shown) {
  const std::string note = BackupNote(replaced, shown);
  if (!note.empty()) ReportNote(note);
}

void ReportUsage(std::string_view message) {
  WriteLine(std::string(kProgramName) + ": " + TerminalSafe(message) +
            "\nRun with --help for more information.\n");
}

}  // namespace korvan::cli
