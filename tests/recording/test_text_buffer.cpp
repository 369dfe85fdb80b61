// The printf-style pieces against snprintf in the C locale.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "recording/text_buffer.hpp"

namespace korvan {
namespace {

template <typename... Args>
std::string Printf(const char* format, Args... args) {
  char text[512];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

TEST(TextBuffer, IntegersAsPrintf) {
  const std::int64_t values[] = {0,      5,     -5,     42,         999,           1000, 20000,
                                 -20000, 99999, 100000, 2147483647, -2147483648LL, -1};
  for (const auto v : values) {
    const int i = static_cast<int>(v);
    EXPECT_EQ(TextBuffer().Int(v).str(), Printf("%d", i));
    EXPECT_EQ(TextBuffer().Int(v, 3).str(), Printf("%3d", i));
    EXPECT_EQ(TextBuffer().Int(v, 5, true).str(), Printf("%05d", i));
    EXPECT_EQ(TextBuffer().Int(v, 7, true).str(), Printf("%07d", i));
    EXPECT_EQ(TextBuffer().Int(v, 9, true).str(), Printf("%09d", i));
  }
}

TEST(TextBuffer, FixedAndExponentAsPrintf) {
  const double inf = std::numeric_limits<double>::infinity();
  const double values[] = {0.0,     -0.0,    0.0625,       0.1875,       -0.0004, 0.0005,
                           0.0015,  1.0 / 3, 99.99F,       223.61547,    1e-300,  4.9e-324,
                           1.7e308, 1e22,    -1234.5675,   2.5,          0.3,     1e30F,
                           inf,     -inf,    std::nan(""), -std::nan("")};
  for (const double v : values) {
    EXPECT_EQ(TextBuffer().Fixed(v, 4, 3).str(), Printf("%4.3f", v)) << v;
    EXPECT_EQ(TextBuffer().Fixed(v, 4, 1).str(), Printf("%4.1f", v)) << v;
    EXPECT_EQ(TextBuffer().Fixed(v, 4, 2).str(), Printf("%4.2f", v)) << v;
    EXPECT_EQ(TextBuffer().Exponent(v, 4, 3).str(), Printf("%4.3e", v)) << v;
  }
}

}  // namespace
}  // namespace korvan
