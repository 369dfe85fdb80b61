#include "cli/plot_command.hpp"

#include <QBuffer>
#include <QByteArray>
#include <QFileInfo>
#include <QImage>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <system_error>

#include "chart/chart_ranges.hpp"
#include "chart/picture.hpp"
#include "chart/preview_chart.hpp"
#include "chart/typed_time.hpp"
#include "cli/drawn_output.hpp"
#include "cli/interrupt.hpp"
#include "cli/messages.hpp"
#include "cli/opened_recording.hpp"
#include "cli/qt_start.hpp"
#include "cli/record_number.hpp"
#include "cli/standard_streams.hpp"
#include "cli/terminal_progress.hpp"
#include "export/formats/output_format.hpp"
#include "export/save/export_message.hpp"
#include "export/save/save_flow.hpp"
#include "export/statistics/statistics_options.hpp"
#include "export/views/record_entries.hpp"
#include "export/views/record_series.hpp"
#include "files/file_io.hpp"
#include "files/path_text.hpp"
#include "recording/messages.hpp"

namespace korvan::cli {

namespace {

// A record drawn: its recording, its place there and what was read of it.
struct Drawn {
  std::size_t recording = 0;  // index into the recordings opened
  ListedRecord record;
  RecordSeries series;
  std::string name;  // "demo.esd: record 4", for its messages
};

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The picture's format: --format, else the output's ending (.svg, .pdf), else
// (standard output, any other name) PNG, as plot has always written.
chart::PictureFormat FormatOf(const PlotOptions& options) {
  std::string word = Lower(options.format);
  if (word.empty() && options.output != kStandardOutputArgument) {
    const std::string extension = Lower(Utf8Text(PathFromUtf8(options.output).extension()));
    if (!extension.empty()) word = extension.substr(1);
  }
  if (word == "svg") return chart::PictureFormat::Svg;
  if (word == "pdf") return chart::PictureFormat::Pdf;
  return chart::PictureFormat::Png;
}

// "A-B": two event numbers, the first not above the second.
std::optional<std::pair<std::int64_t, std::int64_t>> EventRange(std::string_view text) {
  const std::size_t dash = text.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const auto a = ParseRecordNumber(text.substr(0, dash));
  const auto b = ParseRecordNumber(text.substr(dash + 1));
  if (!a || !b || *a < 1 || *b < *a) return std::nullopt;
  return std::pair{*a, *b};
}

// A number in the C locale's writing, all of the text.
std::optional<double> PlainNumber(std::string_view text) {
  double v = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

QString FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

ExitStatus RunPlot(const PlotOptions& options, char* argv0) {
  const chart::PictureFormat format = FormatOf(options);
  std::optional<std::pair<std::int64_t, std::int64_t>> events;
  if (!options.events.empty()) {
    events = EventRange(options.events);
    if (!events) {
      ReportUsage("--events: not two event numbers A-B, A not above B: \"" + options.events + "\"");
      return ExitStatus::Usage;
    }
  }
  // A threshold in a unit, or a number alone in the first record's.
  std::optional<Threshold> threshold;
  if (!options.threshold.empty()) {
    std::string why;
    threshold = ParseThreshold(options.threshold, &why);
    if (!threshold) {
      if (const std::optional<double> bare = PlainNumber(options.threshold)) {
        threshold = Threshold{*bare, {}};
      } else {
        ReportUsage("--threshold: " + why);
        return ExitStatus::Usage;
      }
    }
  }
  std::vector<std::int64_t> numbers;
  for (const std::string& text : options.records) {
    numbers.push_back(ParseRecordNumber(text).value_or(0));
  }
  if (numbers.empty()) numbers.push_back(1);
  // Every -r of one file; one -r of every file; else one -r per file, in their order.
  const bool paired = options.files.size() > 1 && numbers.size() > 1;
  if (paired && numbers.size() != options.files.size()) {
    ReportUsage("--record: with several files, one -r for all of them or one for each");
    return ExitStatus::Usage;
  }

  // Every record of every recording: the first one's chart, the others laid over it.
  const bool showProgress = !options.quiet && StandardErrorIsTerminal();
  std::vector<OpenedForCommand> opened;
  std::vector<Drawn> drawn;
  for (std::size_t f = 0; f < options.files.size(); ++f) {
    opened.push_back(OpenNamedRecording(options.files[f], showProgress));
    if (opened.back().status != ExitStatus::Ok) return opened.back().status;
    if (options.output == kStandardOutputArgument &&
        StandardOutputIsTheRecording(opened.back().recording)) {
      return ExitStatus::WriteError;
    }
    for (std::size_t n = 0; n < numbers.size(); ++n) {
      if (paired && n != f) continue;
      const std::int64_t number = numbers[n];
      const std::optional<ListedRecord> record =
          ListedRecordNumber(options.files[f], opened.back().recording, number);
      if (!record) return ExitStatus::Usage;
      drawn.push_back({f, *record, {}, options.files[f] + ": record " + std::to_string(number)});
    }
  }
  for (Drawn& d : drawn) {
    TerminalProgress progress("Reading " + d.name, showProgress);
    // One column of the chart per pixel of the image: at most its width.
    d.series = ReadRecordSeries(*opened[d.recording].recording.file, d.record,
                                static_cast<std::size_t>(options.width), progress);
    if (d.series.result.status == ExportStatus::Stopped) {
      Report(d.name, "stopped; no chart written");
      return ExitStatus::Interrupted;
    }
  }
  Drawn& first = drawn.front();
  InputFile& firstFile = *opened[first.recording].recording.file;

  // The times shown: those of the events asked for, or from and to a time.
  std::optional<chart::Range> shown;
  if (events) {
    const auto entries = static_cast<std::int64_t>(first.series.entries());
    if (events->second > entries) {
      ReportUsage("--events: " + first.name + " holds events 1 to " + std::to_string(entries));
      return ExitStatus::Usage;
    }
    RecordEntries read(firstFile, first.record, first.series);
    const auto a = read.At(static_cast<std::uint32_t>(events->first - 1));
    const auto b = read.At(static_cast<std::uint32_t>(events->second - 1));
    if (!a || !b) {
      Report(first.name, messages::kDiskReadError);
      return ExitStatus::ReadError;
    }
    shown =
        chart::Around(static_cast<double>(a->time.seconds), static_cast<double>(b->time.seconds));
  } else if (!options.from.empty() || !options.to.empty()) {
    const double start =
        first.series.series[0].empty() ? 0 : first.series.series[0].front().seconds;
    const auto at = [&](const std::string& text, const char* option,
                        double otherwise) -> std::optional<double> {
      if (text.empty()) return otherwise;
      const std::optional<double> seconds =
          chart::SecondsOf(FromUtf8(text), first.series.date, start);
      if (!seconds) {
        ReportUsage(std::string(option) + ": not a time of the record: \"" + text + "\"");
      }
      return seconds;
    };
    const std::optional<double> low = at(options.from, "--from", -1e300);
    if (!low) return ExitStatus::Usage;
    const std::optional<double> high = at(options.to, "--to", 1e300);
    if (!high) return ExitStatus::Usage;
    if (*high < *low) {
      ReportUsage("--to: before --from");
      return ExitStatus::Usage;
    }
    shown = chart::Range{*low, *high};
  }

  const QtWithoutDisplay qt(argv0);
  auto owned = std::make_unique<chart::PreviewChart>(first.series, first.record.listNumber);
  chart::PreviewChart& chart = *owned;
  if (shown) chart.ShowTimes(*shown);
  const chart::Range times = chart.timeView().shown();
  // Zoomed: every record read again for the times shown, as the window reads them.
  if (chart.timeView().zoomed() && !first.series.columns.empty()) {
    TerminalProgress progress("Reading " + first.name, showProgress);
    const EntryRange range =
        EntriesBetween(firstFile, first.record, first.series, times.low, times.high, progress);
    chart.SetDetail(ReadRecordRange(firstFile, first.record, first.series, range,
                                    static_cast<std::size_t>(options.width), progress),
                    times);
  }
  for (std::size_t i = 1; i < drawn.size(); ++i) {
    const Drawn& d = drawn[i];
    RecordSeries series = d.series;
    if (chart.timeView().zoomed()) {
      InputFile& file = *opened[d.recording].recording.file;
      const double offset = chart::DayOffset(first.series, d.series);
      TerminalProgress progress("Reading " + d.name, showProgress);
      const EntryRange range = EntriesBetween(file, d.record, d.series, times.low - offset,
                                              times.high - offset, progress);
      series = ReadRecordRange(file, d.record, d.series, range,
                               static_cast<std::size_t>(options.width), progress);
    }
    const QString name = QStringLiteral("%1 %2 %3")
                             .arg(QFileInfo(FromUtf8(options.files[d.recording])).fileName())
                             .arg(d.record.listNumber, 5, 10, QLatin1Char('0'))
                             .arg(FromUtf8(d.series.modeName));
    chart.AddCompared(series, name);
  }
  if (options.log) {
    if (chart.logScaleOffered()) {
      chart.SetLogScale(true);
    } else {
      ReportNote(first.name + ": drawn on a linear value axis: " +
                 (chart::IsDecibelUnit(first.series.unit)
                      ? std::string("its values are in decibels, a logarithm already")
                      : std::string("no value of it lies above zero")));
    }
  }
  if (threshold) {
    if (threshold->unit.empty() || threshold->unit == first.series.unit) {
      chart.SetThreshold(threshold->value);
    } else {
      ReportNote(first.name + ": the threshold " + threshold->Text() +
                 " is not drawn: its values are in " + first.series.unit);
    }
  }

  QByteArray bytes;
  bool encoded = false;
  if (format == chart::PictureFormat::Png) {
    const QImage image = chart::RenderChart(std::move(owned), QSize(options.width, options.height));
    QBuffer buffer(&bytes);
    encoded = !image.isNull() && buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG");
  } else {
    const QString title = QStringLiteral("%1 — record %2")
                              .arg(QFileInfo(FromUtf8(options.files[first.recording])).fileName())
                              .arg(first.record.listNumber);
    bytes = chart::PictureBytes(chart, format, QSize(options.width, options.height), 96, title,
                                QStringLiteral("korvan-convert plot"));
    encoded = !bytes.isEmpty();
  }
  // A stop while the chart was drawn: nothing is written.
  if (InterruptRequested()) {
    Report(first.name, "stopped; no chart written");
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
      WriteDrawnOutput(firstFile, options.output, kPictureBackup, [&](OutputFile& out) {
        ExportResult result;
        if (!out.Write(std::span(bytes.constData(), static_cast<std::size_t>(bytes.size())))) {
          result.status = ExportStatus::WriteError;
          result.error = out.LastError();
        }
        return result;
      });
  if (written.status == ExportStatus::WriteError) {
    if (written.error == std::errc::interrupted && InterruptRequested()) {
      Report(first.name, "stopped; no chart written");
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

  // The chart shows what could be read; the status says what could not (the first record's
  // that could not be read whole).
  ExitStatus status = ExitStatus::Ok;
  for (const Drawn& d : drawn) {
    const std::string message = ExportMessage(d.series.result);
    if (message.empty()) continue;
    Report(d.name, message, d.series.result.error);
    if (status == ExitStatus::Ok) status = ExitStatusOf(d.series.result.status);
  }
  return status;
}

}  // namespace korvan::cli
