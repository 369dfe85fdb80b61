// The system's own texts, shown in message boxes and on standard error.
#pragma once

#include <string_view>

namespace korvan::messages {

inline constexpr std::string_view kCaption = "KORVAN FILE CONVERTER";
inline constexpr std::string_view kErrorFileRead = "Error File Read";
inline constexpr std::string_view kDiskReadError = "Disk read error!";
inline constexpr std::string_view kNotValidData = "Not valid data found";
inline constexpr std::string_view kChooseRecord = "Choose the record to save";
inline constexpr std::string_view kErrorFileWrite = "Error File Write";
inline constexpr std::string_view kTooLarge =
    "The file is 2 GiB or larger; recordings of that size are not supported";
inline constexpr std::string_view kNoCalendarDate =
    "its date is no calendar date: the times are times of day alone";
// Followed by "N of M events".
inline constexpr std::string_view kCutShort = "Record cut short: ";
// After "record N: ".
inline constexpr std::string_view kUnknownMode = "unknown sensor mode: no values written";

}  // namespace korvan::messages
