// Where plot and report put what they drew: onto standard output for "-",
// else through the save flow (it appears whole, an existing file is kept as
// its backup and that is said, the recording itself is refused).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "export/save/save_flow.hpp"
#include "files/file_io.hpp"

namespace korvan::cli {

inline constexpr std::string_view kStandardOutputArgument = "-";

// `recording` is the one the output must not be (an empty one where each
// recording was compared with the output as it was opened).
ExportResult WriteDrawnOutput(const InputFile& recording, const std::string& output,
                              BackupRule backup,
                              const std::function<ExportResult(OutputFile& out)>& write);

}  // namespace korvan::cli
