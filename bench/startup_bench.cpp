// How soon korvan-convert starts, as whole processes: `list` of a small
// recording and `--version`, against a bare C++ program that prints a line
// (bare_hello, built with the benchmarks). Every run is a fresh process,
// spawned and waited for; the standard output goes to /dev/null. The ratio of
// list to the bare program is the goal (<= 1.5).
//
//   startup_bench [--recording=FILE] [--convert=PROGRAM] [--benchmark_repetitions=N]
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_support.hpp"

#ifndef KORVAN_CONVERT
#error "KORVAN_CONVERT must name the korvan-convert to run"
#endif

namespace {

namespace fs = std::filesystem;

struct Config {
  fs::path recording = KORVAN_DEMO_RECORDING;
  fs::path convert = KORVAN_CONVERT;  // another build's, to compare with
};

Config config;

void Run(benchmark::State& state, const std::vector<std::string>& command) {
  for (auto _ : state) {
    if (!korvan::bench::RunProgramQuietly(command)) {
      state.SkipWithError((command.front() + " failed").c_str());
      return;
    }
  }
}

void BM_BareProgram(benchmark::State& state) {
  Run(state, {KORVAN_BARE_HELLO});
}

void BM_List(benchmark::State& state) {
  Run(state, {config.convert.string(), "list", config.recording.string()});
}

void BM_Version(benchmark::State& state) {
  Run(state, {config.convert.string(), "--version"});
}

}  // namespace

int main(int argc, char** argv) {
  korvan::bench::OwnFlags()
      .Path("recording", config.recording)
      .Path("convert", config.convert)
      .TakeOwn(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  struct Named {
    const char* name;
    void (*run)(benchmark::State&);
  };
  for (const Named b : {Named{"BareProgram", BM_BareProgram}, Named{"List", BM_List},
                        Named{"Version", BM_Version}}) {
    benchmark::RegisterBenchmark(b.name, b.run)->UseRealTime()->Unit(benchmark::kMillisecond);
  }
  korvan::bench::RatioReporter reporter(::isatty(STDOUT_FILENO) == 1
                                            ? benchmark::ConsoleReporter::OO_Defaults
                                            : benchmark::ConsoleReporter::OO_Tabular);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const double bare = reporter.Mean("BareProgram");
  const double list = reporter.Mean("List");
  const double version = reporter.Mean("Version");
  if (bare > 0 && list > 0 && version > 0) {
    std::printf(
        "start-up: list %.2f ms, --version %.2f ms, a bare C++ program %.2f ms; list's ratio "
        "%.2f (goal <= 1.5), --version's %.2f\n",
        list, version, bare, list / bare, version / bare);
  }
  return 0;
}
