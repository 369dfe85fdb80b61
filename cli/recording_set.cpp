#include "cli/recording_set.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "cli/messages.hpp"
#include "files/path_text.hpp"
#include "recording/messages.hpp"
#include "recording/usable_cores.hpp"

namespace korvan::cli {

namespace {

namespace fs = std::filesystem;

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool IsRecordingName(const fs::path& name) {
  return Lower(Utf8Text(name.extension())) == ".esd";
}

// The folder's recordings (with `recursive` those below it too), by their
// path in it; a link to a folder is not followed, so that no loop is walked.
bool FolderRecordings(const fs::path& folder, bool recursive, std::vector<fs::path>& found,
                      std::error_code& error) {
  const auto take = [&](const fs::directory_entry& entry) {
    std::error_code ec;
    if (entry.is_regular_file(ec) && IsRecordingName(entry.path().filename())) {
      found.push_back(entry.path().lexically_relative(folder));
    }
  };
  if (recursive) {
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied,
                                        error);
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) take(*it);
  } else {
    fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) take(*it);
  }
  if (error) return false;
  std::sort(found.begin(), found.end(), [](const fs::path& a, const fs::path& b) {
    return a.generic_u8string() < b.generic_u8string();
  });
  return true;
}

}  // namespace

RecordingSet GatherRecordings(const std::vector<std::string>& arguments, bool recursive) {
  RecordingSet set;
  for (const std::string& argument : arguments) {
    const fs::path path = PathFromUtf8(argument);
    std::error_code ec;
    if (!fs::is_directory(path, ec)) {
      // A file, or anything else: opening it says what it is.
      set.paths.push_back(argument);
      continue;
    }
    set.fromFolder = true;
    std::vector<fs::path> found;
    if (!FolderRecordings(path, recursive, found, ec)) {
      Report(argument, messages::kErrorFileRead, ec);
      if (set.failure == ExitStatus::Ok) set.failure = ExitStatus::CannotOpen;
      continue;
    }
    if (found.empty()) {
      Report(argument, recursive ? "no recording (*.esd) in it or below it"
                                 : "no recording (*.esd) in it (-R looks into its subfolders)");
      if (set.failure == ExitStatus::Ok) set.failure = ExitStatus::CannotOpen;
      continue;
    }
    for (const fs::path& relative : found) set.paths.push_back(Utf8Text(path / relative));
  }
  return set;
}

unsigned DefaultJobs() {
  return UsableCores();
}

std::string SharedStem(const std::vector<std::string>& paths) {
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const std::string stem = Lower(Utf8Text(PathFromUtf8(paths[i]).stem()));
    for (std::size_t k = i + 1; k < paths.size(); ++k) {
      if (Lower(Utf8Text(PathFromUtf8(paths[k]).stem())) == stem) {
        return paths[i] + " and " + paths[k];
      }
    }
  }
  return {};
}

}  // namespace korvan::cli
