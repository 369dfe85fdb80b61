// The text of a statistic's value: the mode's own notation, and an exponent
// for a value too long to read as digits.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "export/statistics/statistics_output.hpp"

namespace korvan {
namespace {

using State = ColumnValue::State;

TEST(ValueText, InTheModesNotationAndWithAnExponentWhenHuge) {
  struct Case {
    double value;
    State state;
    Notation notation;
    const char* text;
  };
  const Case cases[] = {
      {999, State::Number, Notation::Integer, "999 V"},
      {43.5, State::Number, Notation::Integer, "43.5 V"},
      {1.07, State::Number, Notation::Fixed, "1.070 V"},
      {999999999999999.0, State::Number, Notation::Integer, "999999999999999 V"},
      // A mean of huge raw values: 37 digits before, an exponent now.
      {1.2345e36, State::Number, Notation::Integer, "1.234e+36 V"},
      {-3e20, State::Number, Notation::Fixed, "-3.000e+20 V"},
      {1e15, State::Overflow, Notation::Integer, ">1.000e+15 V"},
      {2.5e-17, State::Number, Notation::Exponent, "2.500e-17 V"},
      {std::numeric_limits<double>::infinity(), State::Infinite, Notation::Fixed, "inf V"},
      {0, State::None, Notation::Integer, "-"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ValueTextIn(ColumnValue{c.state, c.value}, c.notation, "V"), c.text) << c.value;
  }
}

}  // namespace
}  // namespace korvan
