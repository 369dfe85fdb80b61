// korvan-convert: the record list and the CSV export of a recording file from
// the command line. Data goes to standard output, messages to standard error.
#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "cli/arguments.hpp"
#include "cli/commands.hpp"
#include "cli/exit_status.hpp"
#include "cli/interrupt.hpp"
#include "cli/record_number.hpp"
#include "cli/report.hpp"
#include "cli/standard_streams.hpp"
#include "export/output_format.hpp"
#include "recording/messages.hpp"
#ifdef KORVAN_HAVE_PLOT
#include "cli/plot_command.hpp"
#endif

#ifndef KORVAN_VERSION
#error "KORVAN_VERSION must be defined by the build"
#endif

namespace {

using korvan::cli::Code;
using korvan::cli::ExitStatus;

constexpr const char* kDescription =
    "Lists the records of a KORVAN event monitor recording (.esd) and exports them as CSV or\n"
    "as an .xlsx workbook.";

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
    "folder) as NNNNN_<mode>.csv, NNNNN being its list number; as xlsx or tidy all go into one\n"
    "file, -o FILE, named after the recording (demo.xlsx, demo_tidy.csv) without it or with -o\n"
    "DIR. Each file is written beside its name and renamed to it once complete. An existing\n"
    "regular file of the same name becomes its backup, each format's its own (NAME.BAK for the\n"
    "CSV, NAME.xlsx.BAK, NAME_tidy.csv.BAK); an existing backup is kept and the file\n"
    "overwritten, and either is said first. A device, FIFO or link is written as it is; the\n"
    "recording itself never, standard output included. -o - writes to standard output. N is\n"
    "the list number in decimal digits, leading zeros allowed (00010 is 10). SIGINT, SIGTERM or\n"
    "SIGHUP stops the export: what was written is kept, said to be partial (a workbook is made\n"
    "of the rows written so far); a second one ends at once.\n";

#ifdef KORVAN_HAVE_PLOT
constexpr const char* kPlotFooter =
    "Draws the record's preview chart, as the window shows it, into a PNG: the events' time\n"
    "of day across, the values in the record's unit up; peak and average for the EMI and RF\n"
    "modes. Overflows are marked at the limit, infinite values at the top, and empty values\n"
    "leave gaps. A record wider than the image keeps each pixel column's lowest and highest\n"
    "value. No display is needed: QT_QPA_PLATFORM is offscreen unless set. -o - writes the\n"
    "PNG to standard output.\n";
#endif

// The formats as --format takes them (one this build does not write is refused
// with a word of its own), and the lines of those it writes for the export's
// help: "  csv   the fixed CSV, ...".
std::vector<std::string> FormatNames() {
  std::vector<std::string> names;
  for (const korvan::OutputFormat& format : korvan::OutputFormats()) {
    names.emplace_back(format.name);
  }
  return names;
}

std::string FormatHelp() {
  std::string text = "Formats:\n";
  for (const korvan::OutputFormat& format : korvan::OutputFormats()) {
    if (!format.available()) continue;
    std::string name(format.name);
    name.resize(6, ' ');
    text += "  " + name + std::string(format.summary) + "\n";
  }
  return text;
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

}  // namespace

int main(int argc, char** argv) {
  korvan::cli::PrepareStandardStreams();
  // Before anything is written: a reader gone from standard output is a
  // failed write, --help's too.
  korvan::cli::CatchInterrupts();
  korvan::cli::Utf8Arguments arguments(argc, argv);
  CLI::App app(kDescription, "korvan-convert");
  app.set_version_flag("--version", std::string("korvan-convert ") + KORVAN_VERSION);
  app.require_subcommand(1);
  // The same options on every platform: on Windows, CLI11 would otherwise take
  // /r or a path that begins with / (the root of the current drive) for an option.
  app.allow_windows_style_options(false);
  const std::string statuses = korvan::cli::ExitStatusHelp();
  app.footer(statuses);

  korvan::cli::ListOptions list;
  CLI::App* listCommand = app.add_subcommand("list", "Print the summary line of every record");
  listCommand->add_option("FILE", list.file, "Recording file (.esd)")->required();
  listCommand->add_flag("--raw", list.raw, "Print the lines' bytes exactly as they are");
  listCommand->add_flag("-q,--quiet", list.quiet, "No progress bar");
  listCommand->footer(std::string(kListFooter) + "\n" + statuses);

  korvan::cli::ExportOptions exported;
  CLI::App* exportCommand = app.add_subcommand("export", "Export a record as CSV");
  exportCommand->add_option("FILE", exported.file, "Recording file (.esd)")->required();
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
  exportCommand->add_flag("-q,--quiet", exported.quiet, "No progress bar");
  exportCommand->footer(FormatHelp() + "\n" + kExportFooter + "\n" + statuses);

#ifdef KORVAN_HAVE_PLOT
  korvan::cli::PlotOptions plot;
  CLI::App* plotCommand = app.add_subcommand("plot", "Draw a record's chart into a PNG");
  plotCommand->add_option("FILE", plot.file, "Recording file (.esd)")->required();
  AddRecordOption(*plotCommand, plot.record, "List line to draw (from 1)");
  plotCommand->add_option("-o,--output", plot.output, "The PNG to write, or - for standard output")
      ->required();
  const auto pixels = CLI::Range(korvan::cli::kSmallestPlot, korvan::cli::kLargestPlot);
  plotCommand->add_option("--width", plot.width, "Image width in pixels")
      ->default_val(plot.width)
      ->check(pixels);
  plotCommand->add_option("--height", plot.height, "Image height in pixels")
      ->default_val(plot.height)
      ->check(pixels);
  plotCommand->add_flag("-q,--quiet", plot.quiet, "No progress bar");
  plotCommand->footer(std::string(kPlotFooter) + "\n" + statuses);
#endif

  try {
    app.parse(arguments.argc(), arguments.argv());
  } catch (const CLI::ParseError& e) {
    // --help and --version end here, with status 0 once their text is written;
    // every parse error is a usage error.
    return app.exit(e) == 0 ? Code(HelpWritten()) : Code(ExitStatus::Usage);
  }

  if (listCommand->parsed()) return Code(korvan::cli::RunList(list));
#ifdef KORVAN_HAVE_PLOT
  if (plotCommand->parsed()) return Code(korvan::cli::RunPlot(plot, argv[0]));
#endif
  return Code(korvan::cli::RunExport(exported));
}
