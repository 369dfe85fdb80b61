// The recordings a command is given: files and folders, in the order given. A
// folder stands for its recordings (*.esd, in any case), sorted by name, and
// with -R for those of its subfolders too, sorted by their path in it.
#pragma once

#include <string>
#include <vector>

#include "cli/exit_status.hpp"

namespace korvan::cli {

struct RecordingSet {
  std::vector<std::string> paths;  // UTF-8, each as given or as its folder joins it
  bool fromFolder = false;         // a folder was given: even one recording is one of a set
  // A folder that could not be read or holds no recording: said, and the
  // status of that failure (the run goes on with the others).
  ExitStatus failure = ExitStatus::Ok;

  // Several recordings, or those of a folder: each output is named after its
  // recording and the run goes on past a failing one.
  bool many() const { return fromFolder || paths.size() > 1; }
};

// Reports each folder that cannot be read or holds no recording.
RecordingSet GatherRecordings(const std::vector<std::string>& arguments, bool recursive);

// How many recordings are processed side by side when -j does not say: the
// cores this process may run on.
unsigned DefaultJobs();

// The stem of each of the paths that another of them shares (in any case: a
// folder on Windows holds one of them only), with the first two paths that
// share it: "a/demo.esd and b/demo.esd". Empty where every stem is its own.
std::string SharedStem(const std::vector<std::string>& paths);

}  // namespace korvan::cli
