#include "export/formats/fixed_csv/event_line.hpp"

#include "recording/text_buffer.hpp"

namespace korvan {

char* WriteWideLineNumber(char* out, std::uint32_t index) {
  // From 2^31 on the number is negative.
  TextBuffer wide;
  wide.Int(static_cast<std::int32_t>(index + 1), 9, true).Append(",");
  std::memcpy(out, wide.str().data(), wide.size());
  return out + wide.size();
}

}  // namespace korvan
