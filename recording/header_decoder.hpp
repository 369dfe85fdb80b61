// Turns a 101-byte record header into its summary line and record settings.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "recording/layout.hpp"
#include "recording/record_settings.hpp"

namespace korvan {

struct DecodedHeader {
  // The summary line's single bytes, NUL bytes kept; its size is the line's length.
  std::string line;
  RecordSettings settings;
};

// recordCount is the number of lines listed before this record: the line is
// numbered recordCount + 1.
//
// The settings are a pure result. A field the decoder does not write for a mode
// (the calibration counts of EMI and RF records, the antenna flag outside the
// 20 kV CDM mode, the decibel scale of codes 11 and up) is read by no output of
// such a record, so carrying it over from an earlier header could change nothing.
DecodedHeader DecodeHeader(std::span<const std::uint8_t, kHeaderSize> header,
                           std::int32_t recordCount);

// The text the record list shows: the line up to its first NUL.
std::string_view ListText(std::string_view line);

}  // namespace korvan
