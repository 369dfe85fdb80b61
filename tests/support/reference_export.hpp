// A plain export kept for comparison: it follows the export's steps one by one,
// formats every piece with snprintf and seeks and writes each piece on its own.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace korvan::testing {

std::string ReferenceExport(std::span<const std::uint8_t> recording, std::int32_t offset,
                            std::int32_t listNumber, std::int32_t listedCount);

}  // namespace korvan::testing
