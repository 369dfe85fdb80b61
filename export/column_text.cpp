#include "export/column_text.hpp"

#include "recording/numeric.hpp"

namespace korvan {

ColumnValue Limited(double value, std::optional<double> limit) {
  if (limit && value > *limit) return {ColumnValue::State::Overflow, *limit};
  return {ColumnValue::State::Number, value};
}

void AppendColumn(TextBuffer& out, const ColumnValue& column, Notation notation) {
  switch (column.state) {
    case ColumnValue::State::Number:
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
    case ColumnValue::State::Empty:
      break;
  }
  out.Append(",");
}

void AppendColumns(TextBuffer& out, const EntryValues& values, Notation notation) {
  for (std::size_t i = 0; i < values.count; ++i) AppendColumn(out, values.columns[i], notation);
  out.CrLf();
}

EntryValues EmptyValues(std::size_t count) {
  EntryValues values;
  values.count = count;
  return values;
}

}  // namespace korvan
