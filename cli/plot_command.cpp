#include "cli/plot_command.hpp"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <memory>
#include <span>
#include <string>
#include <system_error>

#include "chart/preview_chart.hpp"
#include "cli/drawn_output.hpp"
#include "cli/interrupt.hpp"
#include "cli/messages.hpp"
#include "cli/opened_recording.hpp"
#include "cli/qt_start.hpp"
#include "cli/standard_streams.hpp"
#include "cli/terminal_progress.hpp"
#include "export/formats/output_format.hpp"
#include "export/save/export_message.hpp"
#include "export/save/save_flow.hpp"
#include "export/views/record_series.hpp"
#include "files/file_io.hpp"
#include "files/path_text.hpp"
#include "recording/messages.hpp"

namespace korvan::cli {

ExitStatus RunPlot(const PlotOptions& options, char* argv0) {
  const bool showProgress = !options.quiet && StandardErrorIsTerminal();
  OpenedForCommand command = OpenNamedRecording(options.file, showProgress);
  if (command.status != ExitStatus::Ok) return command.status;
  const OpenedRecording& opened = command.recording;
  if (options.output == kStandardOutputArgument && StandardOutputIsTheRecording(opened)) {
    return ExitStatus::WriteError;
  }
  const std::optional<ListedRecord> record =
      ListedRecordNumber(options.file, opened, options.record);
  if (!record) return ExitStatus::Usage;

  RecordSeries series;
  {
    TerminalProgress progress("Reading record " + std::to_string(options.record), showProgress);
    // One column of the chart per pixel of the image: at most its width.
    series =
        ReadRecordSeries(*opened.file, *record, static_cast<std::size_t>(options.width), progress);
  }
  const std::string recordName = options.file + ": record " + std::to_string(record->listNumber);
  if (series.result.status == ExportStatus::Stopped) {
    Report(recordName, "stopped; no chart written");
    return ExitStatus::Interrupted;
  }

  const QtWithoutDisplay qt(argv0);
  const QImage image =
      chart::RenderChart(std::make_unique<chart::PreviewChart>(series, record->listNumber),
                         QSize(options.width, options.height));
  QByteArray png;
  QBuffer buffer(&png);
  const bool encoded =
      !image.isNull() && buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG");
  // A stop while the chart was drawn: nothing is written.
  if (InterruptRequested()) {
    Report(recordName, "stopped; no chart written");
    return ExitStatus::Interrupted;
  }
  const std::string outputName =
      options.output == kStandardOutputArgument ? std::string(kStandardOutputName) : options.output;
  if (!encoded) {
    Report(outputName, messages::kErrorFileWrite);
    return ExitStatus::WriteError;
  }
  // As every export's output: a device, FIFO or link is written as it is.
  const ExportResult written =
      WriteDrawnOutput(*opened.file, options.output, kPictureBackup, [&](OutputFile& out) {
        ExportResult result;
        if (!out.Write(std::span(png.constData(), static_cast<std::size_t>(png.size())))) {
          result.status = ExportStatus::WriteError;
          result.error = out.LastError();
        }
        return result;
      });
  if (written.status == ExportStatus::WriteError) {
    if (written.error == std::errc::interrupted && InterruptRequested()) {
      Report(recordName, "stopped; no chart written");
      return ExitStatus::Interrupted;
    }
    Report(outputName, messages::kErrorFileWrite, written.error);
    if (const auto kept = NotWrittenMessage(written); !kept.empty()) Report(outputName, kept);
    return ExitStatus::WriteError;
  }
  if (written.stoppedWhenComplete) {
    Report(outputName, StoppedWhenCompleteMessage());
    return ExitStatus::Interrupted;
  }

  // The chart shows what could be read; the status says what could not.
  const std::string message = ExportMessage(series.result);
  if (!message.empty()) Report(recordName, message, series.result.error);
  return ExitStatusOf(series.result.status);
}

}  // namespace korvan::cli
