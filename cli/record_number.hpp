// A record's list number as people type it after reading the list: decimal
// digits, leading zeros allowed ("00010." in the list, "00010_..." in the
// names --all gives, is record 10). Nothing else is a number: no sign, no
// blank, no octal or hexadecimal form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvan::cli {

// The number, or nothing when the text is not one (or beyond 64 bits).
std::optional<std::int64_t> ParseRecordNumber(std::string_view text);

// The usage message for text that is not a record number.
std::string BadRecordNumber(std::string_view text);

}  // namespace korvan::cli
