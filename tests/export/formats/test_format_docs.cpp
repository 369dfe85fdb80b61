// The table of formats against the words about it: the man page's SYNOPSIS
// and FORMATS, doc/command-line.md's synopsis, doc/formats.md and README.md
// each name every format of the table, and none it lacks, and the formats'
// own options. A format added
// without its docs fails here.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "export/formats/output_format.hpp"

namespace korvan {
namespace {

using Names = std::set<std::string>;

const std::filesystem::path kSource = KORVAN_SOURCE_DIR;

std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The man page without roff's escaped minus signs.
std::string ManPage() {
  return std::regex_replace(Slurp(kSource / "data/man/korvan-convert.1"), std::regex(R"(\\-)"),
                            "-");
}

// The lines of the part from the line `title` to the next .SH.
std::string Section(const std::string& page, const std::string& title) {
  const auto start = page.find("\n" + title + "\n");
  if (start == std::string::npos) return {};
  const auto end = page.find("\n.SH ", start + 1);
  return page.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Every first capture of the pattern in the text.
Names Matches(const std::string& text, const std::string& pattern) {
  Names found;
  const std::regex re(pattern);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator();
       ++it) {
    found.insert((*it)[1].str());
  }
  return found;
}

// "a | b | c ]" as {a, b, c}.
Names Alternatives(std::string line) {
  Names names;
  line = std::regex_replace(line, std::regex(R"(\s*\]\s*$)"), "");
  std::stringstream words(line);
  for (std::string word; std::getline(words, word, '|');) {
    word = std::regex_replace(word, std::regex(R"(^\s+|\s+$)"), "");
    if (!word.empty()) names.insert(word);
  }
  return names;
}

// The alternatives on the line after the first line that is `line`.
Names AfterLine(const std::string& text, const std::string& line) {
  const auto at = text.find("\n" + line + "\n");
  if (at == std::string::npos) return {};
  const auto from = at + line.size() + 2;
  std::string next = text.substr(from, text.find('\n', from) - from);
  next = std::regex_replace(next, std::regex(R"(^\.[BI]R? )"), "");
  return Alternatives(next);
}

Names EveryFormat() {
  Names names;
  for (const OutputFormat& format : OutputFormats()) names.emplace(format.name);
  return names;
}

TEST(FormatDocs, TheManPagesSynopsisOffersEveryFormat) {
  const std::string synopsis = Section(ManPage(), ".SH SYNOPSIS");
  ASSERT_FALSE(synopsis.empty());
  EXPECT_EQ(AfterLine(synopsis, ".RB [ --format"), EveryFormat()) << "export --format";
  Names allInOne;
  Names outputs{"DIR", "-"};
  for (const OutputFormat& format : OutputFormats()) {
    if (format.allInOneFile) allInOne.emplace(format.name);
    outputs.insert("OUT." + std::string(format.extension));
  }
  EXPECT_EQ(AfterLine(synopsis, ".B --all --format"), allInOne) << "export --all --format";
  EXPECT_EQ(AfterLine(synopsis, ".RB [ -o"), outputs) << "export -o";
}

// The overview's synopsis (doc/command-line.md): "--format csv|xlsx|tidy".
TEST(FormatDocs, TheCommandLinesOverviewOffersEveryFormat) {
  const std::string page = Slurp(kSource / "doc/command-line.md");
  const auto words = [&](const std::string& pattern) {
    std::smatch found;
    if (!std::regex_search(page, found, std::regex(pattern))) return Names{};
    return Alternatives(std::regex_replace(found[1].str(), std::regex(R"(\|)"), " | "));
  };
  Names allInOne;
  for (const OutputFormat& format : OutputFormats()) {
    if (format.allInOneFile) allInOne.emplace(format.name);
  }
  EXPECT_EQ(words(R"(\[-r N\] --format ([a-z0-9|]+))"), EveryFormat());
  EXPECT_EQ(words(R"(--all --format ([a-z0-9|]+))"), allInOne);
}

TEST(FormatDocs, TheManPagesFormatsHaveAnEntryEach) {
  const std::string formats = Section(ManPage(), ".SH FORMATS");
  ASSERT_FALSE(formats.empty());
  EXPECT_EQ(Matches(formats, R"(\n\.TP\n\.B ([^\n ]+)\n)"), EveryFormat());
}

// Each format's own options, by "-O NAME=" in the man page's FORMATS and in
// doc/formats.md.
TEST(FormatDocs, EveryFormatsOwnOptionsAreDocumented) {
  const std::string page = Section(ManPage(), ".SH FORMATS");
  const std::string doc = Slurp(kSource / "doc/formats.md");
  for (const OutputFormat& format : OutputFormats()) {
    for (const FormatOption& option : format.options) {
      const std::string named = "-O " + std::string(option.name) + "=";
      EXPECT_NE(page.find(named), std::string::npos) << "man page: " << named;
      EXPECT_NE(doc.find(named), std::string::npos) << "doc/formats.md: " << named;
    }
  }
}

TEST(FormatDocs, TheDocsAndTheReadmeListEveryFormat) {
  // A bullet each: "- **tidy**, a CSV for data tools".
  const std::string bullet = R"((?:^|\n)- \*\*([a-z0-9]+)\*\*,)";
  EXPECT_EQ(Matches(Slurp(kSource / "doc/formats.md"), bullet), EveryFormat()) << "doc/formats.md";
  const std::string readme = Slurp(kSource / "README.md");
  const auto from = readme.find("\n## Formats\n");
  ASSERT_NE(from, std::string::npos) << "README.md has no Formats section";
  const std::string section = readme.substr(from, readme.find("\n## ", from + 1) - from);
  EXPECT_EQ(Matches(section, bullet), EveryFormat()) << "README.md";
}

TEST(FormatDocs, TheTableNamesEachFormatOnce) {
  std::size_t rows = 0;
  Names endings;
  for (const OutputFormat& format : OutputFormats()) {
    ++rows;
    endings.emplace(format.ending);
    EXPECT_EQ(FormatNamed(format.name), &format);
  }
  EXPECT_EQ(EveryFormat().size(), rows) << "two rows of one name";
  EXPECT_EQ(endings.size(), rows) << "two rows of one ending";
  // The formats the front ends name themselves are rows of the table.
  for (const SaveFormat named : {SaveFormat::Csv, SaveFormat::Workbook, SaveFormat::Tidy}) {
    EXPECT_NE(FormatNamed(named.name), nullptr) << named.name;
  }
}

}  // namespace
}  // namespace korvan
