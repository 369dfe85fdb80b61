// The recordings of a run processed side by side (-j N), their results
// handed on in the order the recordings were given: each recording's
// messages and output come out as a run of one recording after another would
// write them, whatever order they finish in. One bar on standard error counts
// the bytes read of all recordings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "files/file_io.hpp"

namespace korvan::cli {

struct RunnerOptions {
  unsigned jobs = 1;  // recordings processed at once
  bool showProgress = false;
  std::string label;  // of the bar: "Exporting 12 recordings"
  // About how often each recording's bytes are read (its scan, and its
  // records once per walk): the bar's share of each.
  int readsPerByte = 2;
};

// The part of the runner that knows no result type.
class RunnerCore {
 public:
  RunnerCore(const std::vector<std::string>& paths, const RunnerOptions& options);
  ~RunnerCore();
  RunnerCore(const RunnerCore&) = delete;
  RunnerCore& operator=(const RunnerCore&) = delete;

  // Runs job(i, fs) for each recording on up to options.jobs threads, each
  // with its messages caught and a file system that counts what it reads, and
  // calls handOn(i) on this thread in order, once job i and every one before it
  // are done, after writing job i's messages to standard error. A stop request
  // starts no more jobs: the number of jobs handed on is returned.
  std::size_t Run(const std::function<void(std::size_t, FileSystem&)>& job,
                  const std::function<void(std::size_t)>& handOn);

  struct State;

 private:
  std::unique_ptr<State> state_;
};

// Runs `job` for each recording and hands each result to `handOn` in order.
// Returns how many recordings were handed on (fewer than given after a stop).
template <class Result>
std::size_t RunRecordings(const std::vector<std::string>& paths, const RunnerOptions& options,
                          const std::function<Result(std::size_t, FileSystem&)>& job,
                          const std::function<void(std::size_t, Result&)>& handOn) {
  std::vector<std::optional<Result>> results(paths.size());
  RunnerCore core(paths, options);
  return core.Run([&](std::size_t i, FileSystem& fs) { results[i].emplace(job(i, fs)); },
                  [&](std::size_t i) {
                    handOn(i, *results[i]);
                    results[i].reset();
                  });
}

}  // namespace korvan::cli
