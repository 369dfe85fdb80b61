#include "export/walk/record_values.hpp"

#include <new>

namespace korvan {

RecordValues::RecordValues(const ValueColumns& columns, bool remember) : columns_(columns) {
  if (remember) {
    void* const table = std::calloc(kReadings, sizeof(ValueSlot));
    if (table == nullptr) throw std::bad_alloc();
    values_.reset(static_cast<ValueSlot*>(table));
  }
}

ColumnValue RecordValues::MakeValue(std::int16_t reading) {
  const ColumnValue value = columns_.Value(reading);
  if (values_ != nullptr) values_[Index(reading)] = {value.value, value.state, true};
  return value;
}

}  // namespace korvan
