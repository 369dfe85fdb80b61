// The cost of one exp of the conversions' power of ten by each of GnuExp's
// paths, against the C library's exp, and of one fused multiply-add by the
// FMA instruction and by the integer FusedMultiplyAdd that stands in for it on
// processors without FMA (about 8 per exp).
//
//   exp_bench [benchmark flags]
//
// Each call's argument is independent of the previous result: the figures are
// throughput, as in an export, where the arguments come from the records.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

#include "recording/gnu_exp.hpp"
#include "recording/gnu_exp_fma.hpp"

namespace {

namespace numeric = korvan::numeric;

constexpr std::size_t kArguments = 4096;

// Ten-thousandths of a decibel times ln 10, from -40 to 40 decades.
const std::vector<double>& Arguments() {
  static const std::vector<double> arguments = [] {
    std::mt19937_64 rng(1);
    std::uniform_int_distribution<int> level(-400'000, 400'000);
    std::vector<double> v(kArguments);
    for (double& x : v) x = level(rng) / 1e4 * 2.302585092994;
    return v;
  }();
  return arguments;
}

template <double (*Exp)(double)>
void BM_Exp(benchmark::State& state) {
  const std::vector<double>& arguments = Arguments();
  for (auto _ : state) {
    for (const double x : arguments) benchmark::DoNotOptimize(Exp(x));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(arguments.size()));
}

double LibraryExp(double x) {
  return std::exp(x);
}

[[gnu::target("fma"), gnu::noinline]] double FmaInstruction(double a, double b, double c) {
  return __builtin_fma(a, b, c);
}

// Triples as the method's multiply-adds see them: the addend overlapping the product.
template <double (*Fma)(double, double, double)>
void BM_Fma(benchmark::State& state) {
  std::mt19937_64 rng(2);
  std::uniform_real_distribution<double> u(-2.0, 2.0);
  std::vector<double> v(3 * kArguments);
  for (double& x : v) x = u(rng);
  for (auto _ : state) {
    for (std::size_t i = 0; i < v.size(); i += 3) {
      benchmark::DoNotOptimize(Fma(v[i], v[i + 1], v[i + 2]));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kArguments));
}

void RequireFma(benchmark::State& state) {
  if (!numeric::HasFmaInstruction()) state.SkipWithError("no FMA instruction");
}

void BM_LibraryExp(benchmark::State& state) {
  BM_Exp<LibraryExp>(state);
}
void BM_GnuExpHardwareFma(benchmark::State& state) {
  RequireFma(state);
  if (!state.error_occurred()) BM_Exp<numeric::GnuExpHardwareFma>(state);
}
void BM_GnuExpSoftwareFma(benchmark::State& state) {
  BM_Exp<numeric::GnuExpSoftwareFma>(state);
}
void BM_FmaInstruction(benchmark::State& state) {
  RequireFma(state);
  if (!state.error_occurred()) BM_Fma<FmaInstruction>(state);
}
void BM_FusedMultiplyAdd(benchmark::State& state) {
  BM_Fma<numeric::FusedMultiplyAdd>(state);
}

}  // namespace

BENCHMARK(BM_LibraryExp);
BENCHMARK(BM_GnuExpHardwareFma);
BENCHMARK(BM_GnuExpSoftwareFma);
BENCHMARK(BM_FmaInstruction);
BENCHMARK(BM_FusedMultiplyAdd);

BENCHMARK_MAIN();
