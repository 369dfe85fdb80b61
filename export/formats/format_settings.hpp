// The values given for a format's own options (export -O NAME=VALUE), read
// against the options its row declares.
#pragma once

#include <string>
#include <string_view>

#include "export/formats/writer/format_row.hpp"

namespace korvan {

// Sets "NAME=VALUE" among the settings where the format has the option NAME
// and it takes VALUE: an empty text. Else what is wrong, said as a usage
// error is: "xlsx has no option colour (its options: layout)".
std::string SetOption(const OutputFormat& format, std::string_view text, FormatSettings& settings);

// The format's row with the values given, for a save to pass to its writer;
// settings must outlive it.
OutputFormat WithSettings(const OutputFormat& format, const FormatSettings& settings);

}  // namespace korvan
