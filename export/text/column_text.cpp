#include "export/text/column_text.hpp"

#include "recording/numeric.hpp"

namespace korvan {

void AppendColumn(TextBuffer& out, const ColumnValue& column, Notation notation) {
  switch (column.state) {
    case ColumnValue::State::Number:
    case ColumnValue::State::Infinite:
      switch (notation) {
        case Notation::Integer:
          out.Int(numeric::Truncate(column.value), 3);
          break;
        case Notation::Fixed:
          out.Fixed(column.value, 4, 3);
          break;
        case Notation::Exponent:
          out.Exponent(column.value, 4, 3);
          break;
      }
      break;
    case ColumnValue::State::Overflow:
      out.Append(kOverflowText);
      break;
    case ColumnValue::State::None:
      break;
  }
  out.Append(",");
}

}  // namespace korvan
