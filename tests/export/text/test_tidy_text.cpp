// The text of numbers and fields as data tools read them: each number reads
// back as the very double and none looks like an integer; a field is quoted
// only where RFC 4180 asks for it.
#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <string>
#include <string_view>

#include "export/text/tidy_text.hpp"

namespace korvan {
namespace {

// Each text reads back as the very double; none looks like an integer.
TEST(TidyText, ANumberIsWrittenAsAFloatingPointNumber) {
  struct Case {
    double value;
    std::string_view written;
  } cases[] = {
      {12, "12.0"},
      {-0.0, "-0.0"},
      {0, "0.0"},
      {-81, "-81.0"},
      {56.900000000000006, "56.900000000000006"},
      {0.0031622773967683315, "0.0031622773967683315"},
      {1e-7, "1e-07"},
      {999'999'999'999'999, "999999999999999.0"},          // 15 digits
      {1e15, "1e+15"},                                     // already shortest with its exponent
      {1'234'567'890'123'456, "1.234567890123456e+15"},    // 16 digits
      {9'007'199'254'740'993.0, "9.007199254740992e+15"},  // 2^53 + 1 is 2^53
      {22802261475051175936.0, "2.2802261475051176e+19"},
      {-22802261475051175936.0, "-2.2802261475051176e+19"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {123456789012345.6, "123456789012345.6"},
  };
  for (const Case& c : cases) {
    std::string out = "x";
    AppendTidyNumber(out, c.value);
    EXPECT_EQ(out.substr(1), c.written);
    double read = 0;
    std::from_chars(out.data() + 1, out.data() + out.size(), read);
    EXPECT_EQ(std::memcmp(&read, &c.value, sizeof read), 0) << c.written;
  }
}

TEST(TidyText, AFieldIsQuotedOnlyWhereItMustBe) {
  struct Case {
    std::string_view field;
    std::string_view written;
  } cases[] = {
      {"ESD_20kV_CDM", "ESD_20kV_CDM"},
      {"dB\xC2\xB5V/m", "dB\xC2\xB5V/m"},
      {"", ""},
      {" padded ", " padded "},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\r\nlines", "\"two\r\nlines\""},
      {"line\nfeed", "\"line\nfeed\""},
  };
  for (const Case& c : cases) {
    std::string out;
    AppendCsvField(out, c.field);
    EXPECT_EQ(out, c.written);
  }
}

}  // namespace
}  // namespace korvan
