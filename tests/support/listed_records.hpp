// A record list made of chosen offsets, for tests whose recordings the scan
// would not list as they want (a single record at 512 of a file with faults):
// each line's facts as the scan would decode them from its header.
#pragma once

#include <cstdint>
#include <vector>

#include "files/file_io.hpp"
#include "recording/record_scanner.hpp"

namespace korvan::testing {

RecordList ListOf(InputFile& file, const std::vector<std::int32_t>& offsets);

}  // namespace korvan::testing
