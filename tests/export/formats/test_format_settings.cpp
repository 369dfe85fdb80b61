// A format's own options as given: each checked against its row, the last of
// one name holding, the rest at their defaults, and what is wrong said.
#include <gtest/gtest.h>

#include <array>

#include "export/formats/format_settings.hpp"

namespace korvan {
namespace {

constexpr std::array<std::string_view, 2> kShapes{"round", "square"};
constexpr std::array<std::string_view, 3> kSizes{"small", "medium", "large"};
constexpr std::array kOptions{
    FormatOption{.name = "shape", .help = "", .fallback = "round", .values = kShapes},
    FormatOption{.name = "size", .help = "", .fallback = "medium", .values = kSizes},
};

OutputFormat Row(std::string_view name, std::span<const FormatOption> options) {
  OutputFormat row{};
  row.name = name;
  row.options = options;
  return row;
}

TEST(FormatSettings, GivenValuesReplaceTheDefaultsTheLastOfANameHolding) {
  const OutputFormat row = Row("dots", kOptions);
  FormatSettings settings;
  EXPECT_EQ(SetOption(row, "shape=square", settings), "");
  EXPECT_EQ(SetOption(row, "shape=round", settings), "");
  EXPECT_EQ(SetOption(row, "size=large", settings), "");
  EXPECT_EQ(settings.ValueOf(kOptions[0]), "round");
  EXPECT_EQ(settings.ValueOf(kOptions[1]), "large");
  EXPECT_EQ(FormatSettings().ValueOf(kOptions[1]), "medium");

  // Through the row of a save, to its writer's options.
  const OutputFormat given = WithSettings(row, settings);
  WriterOptions writer;
  EXPECT_EQ(writer.ValueOf(kOptions[1]), "medium");
  writer.settings = given.settings;
  EXPECT_EQ(writer.ValueOf(kOptions[1]), "large");
}

TEST(FormatSettings, WhatIsWrongIsSaid) {
  const OutputFormat row = Row("dots", kOptions);
  const OutputFormat plain = Row("plain", {});
  const struct {
    const OutputFormat& format;
    const char* text;
    const char* said;
  } cases[] = {
      {row, "colour=red", "dots has no option colour (its options: shape, size)"},
      {plain, "shape=round", "plain has no option shape (it has none)"},
      {row, "size=huge", "size=huge: dots's size is small, medium or large"},
      {row, "shape=", "shape=: dots's shape is round or square"},
      {row, "Shape=round", "dots has no option Shape (its options: shape, size)"},
      {row, "shape", "shape: a format's option is NAME=VALUE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    FormatSettings settings;
    EXPECT_EQ(SetOption(c.format, c.text, settings), c.said);
    EXPECT_TRUE(settings.empty());
  }
}

}  // namespace
}  // namespace korvan
