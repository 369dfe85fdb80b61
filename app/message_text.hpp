// The words of the window's messages: a failure with the file it concerns and
// the system's reason, in the form every message box of the window uses.
#pragma once

#include <cstdint>
#include <string_view>
#include <system_error>

#include <QString>

namespace korvan::app {

// The core's text (UTF-8) as Qt's.
QString FromCore(std::string_view text);

// "1,234,567": a count grouped by thousands, whatever the locale.
QString GroupedCount(std::uint64_t n);

// The system's reason for a failure, in the language of the user's locale.
QString ReasonText(const std::error_code& reason);

// The message, then on a second line the file it concerns (in the system's
// spelling) and, where the file layer could tell, why: "Error File Write\n
// /data/out.csv: No such file or directory".
QString FailureText(std::string_view message, const QString& file,
                    const std::error_code& reason = {});

}  // namespace korvan::app
