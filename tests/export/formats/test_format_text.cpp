// The formats in --help's words: names of any length whole, those a build
// writes alone.
#include <gtest/gtest.h>

#include <array>

#include "export/formats/format_text.hpp"

namespace korvan {
namespace {

bool NotBuilt() {
  return false;
}

OutputFormat Row(std::string_view name, std::string_view summary, std::string_view called,
                 bool (*built)() = AlwaysBuilt) {
  OutputFormat row{};
  row.name = name;
  row.summary = summary;
  row.called = called;
  row.built = built;
  return row;
}

TEST(FormatText, NamesOfAnyLengthAreListedWholeAndLinedUp) {
  const std::array short_names{Row("csv", "the fixed CSV", "the fixed CSV"),
                               Row("tidy", "for data tools", "a tidy CSV")};
  EXPECT_EQ(FormatLines(short_names),
            "Formats:\n"
            "  csv   the fixed CSV\n"
            "  tidy  for data tools\n");
  const std::array long_names{Row("csv", "the fixed CSV", "the fixed CSV"),
                              Row("parquet", "columns", "a Parquet file"),
                              Row("jsonlines", "a line each", "JSON lines")};
  EXPECT_EQ(FormatLines(long_names),
            "Formats:\n"
            "  csv        the fixed CSV\n"
            "  parquet    columns\n"
            "  jsonlines  a line each\n");
}

TEST(FormatText, AFormatsOwnOptionsUnderIt) {
  constexpr std::array<std::string_view, 3> kSeparators{",", ";", "tab"};
  const std::array options{FormatOption{
      .name = "separator", .help = "between fields", .fallback = ",", .values = kSeparators}};
  std::array rows{Row("csv", "the fixed CSV", "the fixed CSV"),
                  Row("tidy", "for data tools", "a tidy CSV")};
  rows[1].options = options;
  EXPECT_EQ(FormatLines(rows),
            "Formats:\n"
            "  csv   the fixed CSV\n"
            "  tidy  for data tools\n"
            "        -O separator=,|;|tab (default ,): between fields\n");
}

TEST(FormatText, OnlyTheFormatsTheBuildWrites) {
  const std::array rows{Row("csv", "the fixed CSV", "the fixed CSV"),
                        Row("xlsx", "a workbook", "an .xlsx workbook", NotBuilt),
                        Row("tidy", "for data tools", "a tidy CSV")};
  EXPECT_EQ(FormatLines(rows), "Formats:\n  csv   the fixed CSV\n  tidy  for data tools\n");
  EXPECT_EQ(FormatsInWords(rows), "the fixed CSV or a tidy CSV");
}

TEST(FormatText, NamesInASentence) {
  const std::array rows{Row("a", "", "one"), Row("b", "", "two"), Row("c", "", "three")};
  EXPECT_EQ(FormatsInWords(std::span(rows).first(1)), "one");
  EXPECT_EQ(FormatsInWords(std::span(rows).first(2)), "one or two");
  EXPECT_EQ(FormatsInWords(rows), "one, two or three");
}

}  // namespace
}  // namespace korvan
