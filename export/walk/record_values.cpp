#include "export/walk/record_values.hpp"

#include <new>

#include "export/text/column_text.hpp"
#include "recording/text_buffer.hpp"

namespace korvan {

template <class T>
RecordValues::Table<T> RecordValues::ZeroedTable() {
  void* const table = std::calloc(kReadings, sizeof(T));
  if (table == nullptr) throw std::bad_alloc();
  return Table<T>(static_cast<T*>(table));
}

RecordValues::RecordValues(const ValueColumns& columns, bool remember) : columns_(columns) {
  if (remember) {
    values_ = ZeroedTable<ValueSlot>();
    texts_ = ZeroedTable<TextSlot>();
    // Room for every text from the start: the arena never moves, so the texts
    // handed out for one line stay valid while the next column's is made. Only
    // what is used is ever touched.
    arena_.reserve(kReadings * kLongestKept + kCopyWord);
  }
  arena_.resize(kCopyWord);  // the words copied past the last text stay inside
}

ColumnValue RecordValues::MakeValue(std::int16_t reading) {
  const ColumnValue value = columns_.Value(reading);
  if (values_ != nullptr) values_[Index(reading)] = {value.value, value.state, true};
  return value;
}

std::string_view RecordValues::MakeText(std::size_t column, std::int16_t reading) {
  TextBuffer text;
  AppendColumn(text, Value(reading), columns_.notation);
  if (texts_ == nullptr || text.size() > kLongestKept) {
    std::string& kept = fresh_[column];  // one per column: both texts of a line stay valid
    kept.assign(text.str());
    kept.append(kCopyWord, '\0');
    return {kept.data(), text.size()};
  }
  TextSlot& slot = texts_[Index(reading)];
  slot.offset = static_cast<std::uint32_t>(arena_.size() - kCopyWord);
  slot.size = static_cast<std::uint32_t>(text.size());
  arena_.resize(arena_.size() - kCopyWord);
  arena_.append(text.str());
  arena_.resize(arena_.size() + kCopyWord);
  return {arena_.data() + slot.offset, slot.size};
}

}  // namespace korvan
