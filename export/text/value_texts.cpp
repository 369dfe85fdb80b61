#include "export/text/value_texts.hpp"

#include <new>

#include "export/text/column_text.hpp"
#include "recording/text_buffer.hpp"

namespace korvan {

ValueTexts::ValueTexts(const ValueColumns& columns, bool remember) : columns_(columns) {
  if (remember) {
    void* const table = std::calloc(kReadings, sizeof(TextSlot));
    if (table == nullptr) throw std::bad_alloc();
    texts_.reset(static_cast<TextSlot*>(table));
    // Room for every text from the start: the arena never moves, so the texts
    // handed out for one line stay valid while the next column's is made. Only
    // what is used is ever touched.
    arena_.reserve(kReadings * kLongestKept + kCopyWord);
  }
  arena_.resize(kCopyWord);  // the words copied past the last text stay inside
}

std::string_view ValueTexts::MakeText(std::size_t column, std::int16_t reading) {
  TextBuffer text;
  AppendColumn(text, columns_.Value(reading), columns_.notation);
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
