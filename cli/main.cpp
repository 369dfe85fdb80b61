// korvan-convert: the record list, the export and the statistics of recording
// files from the command line. Data goes to standard output, messages to
// standard error.
#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "cli/arguments.hpp"
#include "cli/commands.hpp"
#include "cli/drop_form.hpp"
#include "cli/exit_status.hpp"
#include "cli/interrupt.hpp"
#include "cli/messages.hpp"
#include "cli/record_number.hpp"
#include "cli/standard_streams.hpp"
#include "export/formats/format_text.hpp"
#include "export/formats/output_format.hpp"
#include "recording/messages.hpp"
#ifdef KORVAN_HAVE_PLOT
#include "cli/plot_command.hpp"
#include "cli/qt_commands.hpp"
#include "cli/report_command.hpp"
#endif

#ifndef KORVAN_VERSION
#error "KORVAN_VERSION must be defined by the build"
#endif

namespace {

using korvan::cli::Code;
using korvan::cli::ExitStatus;

// The formats' names come from their table, those this build writes.
std::string Description() {
  return "Lists the records of a KORVAN event monitor recording (.esd) and exports them as\n" +
         korvan::FormatsInWords(korvan::OutputFormats()) +
         ".\nGiven recordings alone (korvan-convert FILE.esd ..., or files dropped on the\n"
         "program), it writes every record of each into one workbook beside it.";
}

constexpr const char* kListFooter =
    "Each line is converted to UTF-8 (each byte read as Latin-1, so 0xB5 shows as µ) and ends\n"
    "at its first NUL byte, as the window's list shows it; control bytes are shown as their\n"
    "Unicode control pictures. --raw writes every line's bytes exactly as the record header\n"
    "gives them, NUL bytes included, each followed by a newline.\n";

constexpr const char* kExportFooter =
    "An -o name ending in .xlsx picks xlsx; a .csv or .xlsx name that contradicts --format is\n"
    "a usage error. Without -o the file is named after the record's sensor mode (ESD_CDM.csv,\n"
    "ESD_CDM.xlsx, ESD_CDM_tidy.csv, ...; RECORD for an unknown mode) in the current folder;\n"
    "-o DIR puts it in DIR. With --all as csv every record goes into DIR (default: the current\n"
    "folder) as <recording>_NNNNN_<mode>.csv (demo_00001_ESD_CDM.csv), NNNNN being its list\n"
    "number; as xlsx or tidy all go into one file, -o FILE, named after the recording\n"
    "(demo.xlsx, demo_tidy.csv) without it or with -o DIR. Each file is written beside its name\n"
    "and renamed to it once complete. An existing regular file of the same name becomes its\n"
    "backup, each format's its own (NAME.BAK for the CSV, NAME.xlsx.BAK, NAME_tidy.csv.BAK); an\n"
    "existing backup is kept and the file overwritten, either said once done. A device, FIFO\n"
    "or link is written as it is; the recording itself never, standard output included. -o -\n"
    "writes to standard output. N is the list number in decimal digits, leading zeros allowed\n"
    "(00010 is 10). SIGINT, SIGTERM or SIGHUP stops the export: what was written is kept, said\n"
    "to be partial (a workbook is made of the rows written so far); a second one ends at once.\n"
    "-t and --shifts are counted on the Statistics sheet of a workbook of every record (--all)\n"
    "as stats counts them; the CSVs hold the events, not their statistics, and are the same\n"
    "with them or without.\n";

constexpr const char* kRecordingsFooter =
    "Several recordings (FILE..., and a folder for its *.esd files, -R its subfolders' too) are\n"
    "taken in the order given, a folder's by name; -j N reads N of them at once (default: the\n"
    "cores), and the output comes in the same order and is the same as with -j 1. A recording\n"
    "that fails is said with its name and the others go on; the exit status is the first\n"
    "failure's (a stop's, 8, before any).\n";

constexpr const char* kExportManyFooter =
    "Files into one folder are named after their recording, so that the files of recordings\n"
    "exported one after another into one folder never replace one another: with --all as csv\n"
    "as above; of several recordings without --all <recording>_<mode>.csv; as xlsx or tidy with\n"
    "--all one file each, <recording>.xlsx or <recording>_tidy.csv, unless -o names one file\n"
    "(or -) that holds them all, each record with its recording (the tidy CSV's last column\n"
    "recording; the workbook's sheets R1 NNNNN MODE, ... for the recordings in the order\n"
    "given, listed in its Records sheet). Two recordings of the same name are a usage error\n"
    "where their files would go into one folder.\n";

constexpr const char* kStatsFooter =
    "Per record: its events, the first and last with their date-times and the time between;\n"
    "per value (the value, or peak and average) the numbers, overflows, infinite and empty\n"
    "values, the least and largest (with its event and date-time), the mean of the numbers,\n"
    "the median, 90th and 99th percentile (exact; between two values as spreadsheets'\n"
    "PERCENTILE; an overflow lies above every number), and the events at or above each\n"
    "threshold; events per hour of the day, per shift and, with a calendar date, per day and\n"
    "per shift of each day (a shift past midnight belongs to the day it began). A threshold is\n"
    "a number and a unit (100V, 2V/m, 0.5W, 1e-3W/m2, -30dBm, 80dBuV) and counts in the\n"
    "records of that unit only; the others say it is not applied. Shifts are given by their\n"
    "start times (default 06:00,14:00,22:00). The format is --format, else -o's .csv or .json,\n"
    "else text. -o writes a file (an existing one is kept as its .BAK); without it, or with -,\n"
    "standard output.\n";

#ifdef KORVAN_HAVE_PLOT
constexpr const char* kPlotFooter =
    "Draws the records' preview chart, as the window shows it, into a PNG, an SVG or a PDF (by\n"
    "the output's ending, or --format): the events' time across, the values in the record's\n"
    "unit up; peak and average for the EMI and RF modes. Overflows are marked at the limit,\n"
    "infinite values at the top, and empty values leave gaps. A record wider than the image\n"
    "draws each pixel column as the band of its lowest to highest value with its mean. -r N\n"
    "draws list line N: of one FILE each -r, of several FILEs one -r for all or one for each in\n"
    "their order. The first record has the chart; the others are laid over it on one time axis\n"
    "(on the days their calendar dates give, where both have one), each in its own colour, on\n"
    "the value axis of its unit (an axis on the right for another unit). --log draws the values\n"
    "in decades; --threshold a line at a value: a number and a unit (100V), or a number in the\n"
    "first record's unit. --from and --to show the times between them (10:02, 10:02:03,\n"
    "2025-03-15 10:02:03, +1d 06:00; a time alone lies on the first record's first day),\n"
    "--events A-B its events A to B; the value axis fits the values shown, read again for the\n"
    "times shown as the window reads them. No display is needed: QT_QPA_PLATFORM is offscreen\n"
    "unless set. An existing file is kept as its .BAK; -o - writes to standard output.\n";

constexpr const char* kReportFooter =
    "A PDF of every record of the recordings: a first page with the recordings, their\n"
    "monitors' settings, the period covered, the thresholds and shifts, and when and by what it\n"
    "was made; a table of every record with its statistics; then a page per record with its\n"
    "statistics (as stats counts them), its chart with a line at each threshold of its unit,\n"
    "its events per hour of the day and per shift, and its ten largest events. A4, or Letter\n"
    "where the locale's country uses it, unless --paper says. No display is needed:\n"
    "QT_QPA_PLATFORM is offscreen unless set. An existing file is kept as its .BAK; -o -\n"
    "writes the PDF to standard output. A stop writes no report.\n";
#endif

// The formats as --format takes them (one this build does not write is refused
// with a word of its own); the export's help lists those it writes.
std::vector<std::string> FormatNames() {
  std::vector<std::string> names;
  for (const korvan::OutputFormat& format : korvan::OutputFormats()) {
    names.emplace_back(format.name);
  }
  return names;
}

// -r/--record: a list number in decimal digits. Read here rather than by
// CLI11's own conversion, which takes 010 for octal 8 and 0x0A for 10.
CLI::Option* AddRecordOption(CLI::App& command, std::int64_t& record, const std::string& what) {
  const CLI::Validator decimal(
      [](std::string& text) {
        return korvan::cli::ParseRecordNumber(text) ? std::string()
                                                    : korvan::cli::BadRecordNumber(text);
      },
      std::string());
  return command
      .add_option_function<std::string>(
          "-r,--record",
          [&record](const std::string& text) {
            record = korvan::cli::ParseRecordNumber(text).value_or(0);
          },
          what)
      ->check(decimal)
      ->type_name("N")
      ->default_str("1");
}

// Whether the text of --help or --version reached standard output: a write
// error there is an error as for every command (a reader gone says nothing).
ExitStatus HelpWritten() {
  std::cout.flush();
  const bool failed = !std::cout || std::fflush(stdout) != 0 || std::ferror(stdout) != 0;
  if (!failed) return ExitStatus::Ok;
  korvan::cli::Report(korvan::cli::kStandardOutputName, korvan::messages::kErrorFileWrite,
                      {errno, std::generic_category()});
  return ExitStatus::WriteError;
}

// FILE..., -R and -j: the recordings of a command.
void AddRecordingArguments(CLI::App& command, korvan::cli::RecordingArguments& arguments) {
  command.add_option("FILE", arguments.files, "Recording files (.esd) or folders of them")
      ->required();
  command.add_flag("-R,--recursive", arguments.recursive, "A folder's subfolders too");
  command.add_option("-j,--jobs", arguments.jobs, "Recordings read at once (default: the cores)")
      ->check(CLI::Range(1U, 1024U))
      ->type_name("N");
}

}  // namespace

int main(int argc, char** argv) {
  korvan::cli::PrepareStandardStreams();
  // Before anything is written: a reader gone from standard output is a
  // failed write, --help's too.
  korvan::cli::CatchInterrupts();
  korvan::cli::Utf8Arguments arguments(argc, argv);
  CLI::App app(Description(), "korvan-convert");
  app.set_version_flag("--version", std::string("korvan-convert ") + KORVAN_VERSION);
  app.require_subcommand(1);
  // The same options on every platform: on Windows, CLI11 would otherwise take
  // /r or a path that begins with / (the root of the current drive) for an option.
  app.allow_windows_style_options(false);
  const std::string statuses = korvan::cli::ExitStatusHelp();
  app.footer(statuses);

  korvan::cli::ListOptions list;
  CLI::App* listCommand = app.add_subcommand("list", "Print the summary line of every record");
  AddRecordingArguments(*listCommand, list);
  listCommand->add_flag("--raw", list.raw, "Print the lines' bytes exactly as they are");
  listCommand->add_flag("-q,--quiet", list.quiet, "No progress bar");
  listCommand->footer(std::string(kListFooter) + "\n" + kRecordingsFooter + "\n" + statuses);

  korvan::cli::ExportOptions exported;
  CLI::App* exportCommand = app.add_subcommand(
      "export", "Export a record as " + korvan::FormatsInWords(korvan::OutputFormats()));
  AddRecordingArguments(*exportCommand, exported);
  CLI::Option* record =
      AddRecordOption(*exportCommand, exported.record, "List line to export (from 1)");
  CLI::Option* all = exportCommand->add_flag("-a,--all", exported.all, "Export every record");
  all->excludes(record);
  exportCommand->add_option("-o,--output", exported.output,
                            "Output file, folder, or - for standard output");
  exportCommand
      ->add_option("-f,--format", exported.format, "Output format (see below; default csv)")
      // The formats are listed below, those of this build alone.
      ->check(CLI::IsMember(FormatNames()).description(""))
      ->type_name("FORMAT");
  exportCommand
      ->add_option("-O,--option", exported.formatOptions,
                   "A format's own option (see below; repeatable)")
      ->type_name("NAME=VALUE")
      ->allow_extra_args(false);
  exportCommand
      ->add_option("-t,--threshold", exported.thresholds,
                   "The workbook's Statistics sheet counts the events at or above it (100V)")
      ->type_name("T")
      ->allow_extra_args(false);
  exportCommand
      ->add_option("--shifts", exported.shifts,
                   "The Statistics sheet's shifts' start times (06:00,14:00,22:00)")
      ->type_name("HH:MM,...");
  exportCommand->add_flag("-q,--quiet", exported.quiet, "No progress bar");
  exportCommand->footer(korvan::FormatLines(korvan::OutputFormats()) + "\n" + kExportFooter + "\n" +
                        kRecordingsFooter + "\n" + kExportManyFooter + "\n" + statuses);

  korvan::cli::StatsOptions stats;
  CLI::App* statsCommand = app.add_subcommand("stats", "Print the statistics of records");
  AddRecordingArguments(*statsCommand, stats);
  CLI::Option* statsRecord =
      AddRecordOption(*statsCommand, stats.record, "List line to count (from 1)");
  statsCommand->add_flag("-a,--all", stats.all, "Every record")->excludes(statsRecord);
  statsCommand
      ->add_option("-t,--threshold", stats.thresholds,
                   "Count the events at or above it: a number and a unit (100V)")
      ->type_name("T")
      ->allow_extra_args(false);
  statsCommand->add_option("--shifts", stats.shifts, "The shifts' start times (06:00,14:00,22:00)")
      ->type_name("HH:MM,...");
  statsCommand->add_option("--percentiles", stats.percentiles, "The percentiles (50,90,99)")
      ->type_name("P,...");
  statsCommand->add_option("-f,--format", stats.format, "text, csv or json (default: text)")
      ->check(CLI::IsMember({"text", "csv", "json"}))
      ->type_name("FORMAT");
  statsCommand->add_option("-o,--output", stats.output, "Output file, or - for standard output");
  statsCommand->add_flag("-q,--quiet", stats.quiet, "No progress bar");
  statsCommand->footer(std::string(kStatsFooter) + "\n" + kRecordingsFooter + "\n" + statuses);

#ifdef KORVAN_HAVE_PLOT
  korvan::cli::PlotOptions plot;
  CLI::App* plotCommand =
      app.add_subcommand("plot", "Draw records' chart into a PNG, an SVG or a PDF");
  plotCommand->add_option("FILE", plot.files, "Recording files (.esd)")->required();
  const CLI::Validator decimalRecord(
      [](std::string& text) {
        return korvan::cli::ParseRecordNumber(text) ? std::string()
                                                    : korvan::cli::BadRecordNumber(text);
      },
      std::string());
  plotCommand
      ->add_option("-r,--record", plot.records,
                   "List line to draw (from 1); again for more records")
      ->check(decimalRecord)
      ->type_name("N")
      ->default_str("1")
      ->allow_extra_args(false);
  plotCommand
      ->add_option("-o,--output", plot.output,
                   "The picture to write (.png, .svg, .pdf), or - for standard output")
      ->required();
  plotCommand
      ->add_option("-f,--format", plot.format, "png, svg or pdf (default: by the output's name)")
      ->check(CLI::IsMember({"png", "svg", "pdf"}))
      ->type_name("FORMAT");
  const auto pixels = CLI::Range(korvan::cli::kSmallestPlot, korvan::cli::kLargestPlot);
  plotCommand->add_option("--width", plot.width, "Image width in pixels")
      ->default_val(plot.width)
      ->check(pixels);
  plotCommand->add_option("--height", plot.height, "Image height in pixels")
      ->default_val(plot.height)
      ->check(pixels);
  plotCommand->add_flag("--log", plot.log, "A logarithmic value axis");
  plotCommand
      ->add_option("-t,--threshold", plot.threshold,
                   "A line at a value: a number and a unit (100V)")
      ->type_name("T");
  CLI::Option* from = plotCommand->add_option("--from", plot.from, "Show the times from this one")
                          ->type_name("TIME");
  CLI::Option* to =
      plotCommand->add_option("--to", plot.to, "Show the times up to this one")->type_name("TIME");
  plotCommand->add_option("--events", plot.events, "Show the events A to B of the first record")
      ->type_name("A-B")
      ->excludes(from)
      ->excludes(to);
  plotCommand->add_flag("-q,--quiet", plot.quiet, "No progress bar");
  plotCommand->footer(std::string(kPlotFooter) + "\n" + statuses);

  korvan::cli::ReportOptions report;
  CLI::App* reportCommand =
      app.add_subcommand("report", "Write the audit report of recordings into a PDF");
  AddRecordingArguments(*reportCommand, report);
  reportCommand
      ->add_option("-o,--output", report.output, "The PDF to write, or - for standard output")
      ->required();
  reportCommand
      ->add_option("-t,--threshold", report.thresholds,
                   "Count the events at or above it: a number and a unit (100V)")
      ->type_name("T")
      ->allow_extra_args(false);
  reportCommand
      ->add_option("--shifts", report.shifts, "The shifts' start times (06:00,14:00,22:00)")
      ->type_name("HH:MM,...");
  reportCommand->add_option("--paper", report.paper, "a4 or letter (default: by the locale)")
      ->check(CLI::IsMember({"a4", "letter"}))
      ->type_name("SIZE");
  reportCommand->add_flag("-q,--quiet", report.quiet, "No progress bar");
  reportCommand->footer(std::string(kReportFooter) + "\n" + kRecordingsFooter + "\n" + statuses);
#endif

  // Files alone, as a drop on the program gives them.
  if (const auto run = korvan::cli::RunWithoutSubcommand(app, arguments.argc(), arguments.argv())) {
    return Code(*run);
  }
  try {
    app.parse(arguments.argc(), arguments.argv());
  } catch (const CLI::ParseError& e) {
    // --help and --version end here, with status 0 once their text is written;
    // every parse error is a usage error, said as the program's own messages are.
    if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
      app.exit(e);
      return Code(HelpWritten());
    }
    korvan::cli::ReportUsage(e.what());
    return Code(ExitStatus::Usage);
  }

  if (listCommand->parsed()) return Code(korvan::cli::RunList(list));
  if (statsCommand->parsed()) return Code(korvan::cli::RunStats(stats));
#ifdef KORVAN_HAVE_PLOT
  // Qt is loaded for these two alone.
  if (plotCommand->parsed() || reportCommand->parsed()) {
    const korvan::cli::QtCommands* qt = korvan::cli::LoadQtCommands();
    if (qt == nullptr) return Code(ExitStatus::WriteError);
    if (plotCommand->parsed()) return Code(qt->plot(plot, argv[0]));
    return Code(qt->report(report, argv[0], std::string("korvan-convert ") + KORVAN_VERSION));
  }
#endif
  return Code(korvan::cli::RunExport(exported));
}
