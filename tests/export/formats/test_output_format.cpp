// The table of output formats: which format an output name asks for, and that
// every row a build writes makes its file through the one writer interface.
#include <gtest/gtest.h>

#include <string>

#include "export/formats/output_format.hpp"
#include "export/save/save_record.hpp"
#include "files/file_io.hpp"
#include "tools/recording_builder.hpp"

namespace korvan {
namespace {

TEST(OutputFormat, TheNameAsksForAFormatByItsExtension) {
  const OutputFormat& csv = FormatOf(SaveFormat::Csv);
  const OutputFormat& book = FormatOf(SaveFormat::Workbook);
  const OutputFormat& tidy = FormatOf(SaveFormat::Tidy);
  const struct {
    const char* name;
    const OutputFormat* chosen;
    const OutputFormat& asked;
  } cases[] = {
      {"out.csv", nullptr, csv},      {"OUT.XLSX", nullptr, book},
      {"notes.txt", nullptr, csv},     // no format's extension: the default
      {"all_tidy.csv", nullptr, csv},  // an ending is no extension: tidy is chosen, never guessed
      {"out.csv", &tidy, tidy},        // both have .csv: the choice holds
      {"out.xlsx", &tidy, book},       // the name's extension wins over the choice
      {"out.csv", &book, csv},        {"plain", &book, book},  // nothing in the name: the choice
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) +
                 (c.chosen != nullptr ? " as " + std::string(c.chosen->name) : ""));
    EXPECT_EQ(&FormatForName(c.name, c.chosen), &c.asked);
  }
  EXPECT_EQ(FormatNamed("tidy"), &tidy);
  EXPECT_EQ(FormatNamed("TIDY"), nullptr);
  EXPECT_EQ(&OutputFormats().front(), &csv) << "the fixed CSV is the default";
}

TEST(OutputFormat, EveryBuiltFormatWritesARecordThroughItsWriter) {
  build::Recording file;
  file.Add(build::Record(0).Levels(3000, 2000).AddEntry({1200, 0, 0, 0x10}), 512);
  MemoryInput in(file.bytes());
  for (const OutputFormat& format : OutputFormats()) {
    SCOPED_TRACE(std::string(format.name));
    MemoryOutput out;
    NoProgress quiet;
    const ExportResult result = WriteRecord(in, {512, 1, 1}, out, format, quiet);
    if (!format.available()) {
      EXPECT_EQ(result.status, ExportStatus::WriteError);
      EXPECT_EQ(result.error, FileError::NoWorkbooks);
      continue;
    }
    EXPECT_EQ(result.status, ExportStatus::Complete);
    EXPECT_EQ(result.entriesDone, 1U);
    EXPECT_FALSE(out.text().empty());
  }
}

}  // namespace
}  // namespace korvan
