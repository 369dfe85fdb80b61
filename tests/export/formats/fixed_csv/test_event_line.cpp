// The event line's number column, "%09d," of the entry's number as a C int, at
// the digit boundaries and beyond what any recording file can hold.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "export/formats/fixed_csv/event_line.hpp"

namespace korvan {
namespace {

TEST(EventLine, LineNumberIsPrintfsNineDigitInt) {
  const std::uint32_t indexes[] = {0,
                                   8,
                                   9,
                                   98,
                                   99,
                                   99'999'999,
                                   100'000'000,
                                   999'999'997,
                                   999'999'998,
                                   999'999'999,
                                   2'147'483'646,
                                   2'147'483'647,
                                   2'147'483'648,
                                   4'294'967'294,
                                   4'294'967'295};
  for (const std::uint32_t index : indexes) {
    std::array<char, 32> expected{};
    std::snprintf(expected.data(), expected.size(), "%09d,", static_cast<std::int32_t>(index + 1));
    std::array<char, 32> out{};
    char* const end = WriteLineNumber(out.data(), index);
    EXPECT_EQ(std::string(out.data(), static_cast<std::size_t>(end - out.data())), expected.data())
        << index;
  }
}

}  // namespace
}  // namespace korvan
