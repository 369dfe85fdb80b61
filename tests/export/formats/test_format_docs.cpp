// The table of formats against the words about it: the man page as the build
// assembles it (its SYNOPSIS and FORMATS name every format of the table, and
// none it lacks) and each format's folder, which holds its page (README.md)
// and its man page paragraph (format.man), both with the format's own
// options. A format added without its docs fails here.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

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

// Roff's escaped minus signs as minus signs.
std::string Unescaped(const std::string& roff) {
  return std::regex_replace(roff, std::regex(R"(\\-)"), "-");
}

// The man page as assembled, without roff's escaped minus signs.
std::string ManPage() {
  return Unescaped(Slurp(KORVAN_CONVERT_MAN_PAGE));
}

// The formats' folders: every folder of export/formats/ with a CMakeLists.txt
// but the writers' interface, as the build finds them.
std::vector<std::filesystem::path> FormatFolders() {
  std::vector<std::filesystem::path> folders;
  for (const auto& entry : std::filesystem::directory_iterator(kSource / "export/formats")) {
    if (entry.is_directory() && entry.path().filename() != "writer" &&
        std::filesystem::exists(entry.path() / "CMakeLists.txt")) {
      folders.push_back(entry.path());
    }
  }
  return folders;
}

// The format a folder's page is about, by its heading: "# `tidy`: a CSV ...".
std::string PageFormat(const std::string& page) {
  std::smatch found;
  return std::regex_search(page, found, std::regex(R"(^# `([a-z0-9-]+)`)")) ? found[1].str() : "";
}

// The format of a folder's man page paragraph, by its tag: ".TP\n.B tidy".
std::string ParagraphFormat(const std::string& paragraph) {
  std::smatch found;
  return std::regex_search(paragraph, found, std::regex(R"(^\.TP\n\.B ([^\n ]+)\n)"))
             ? found[1].str()
             : "";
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

TEST(FormatDocs, TheManPagesFormatsHaveAnEntryEach) {
  const std::string formats = Section(ManPage(), ".SH FORMATS");
  ASSERT_FALSE(formats.empty());
  EXPECT_EQ(Matches(formats, R"(\n\.TP\n\.B ([^\n ]+)\n)"), EveryFormat());
}

// Each folder holds the pages of one format, and every format of the table
// has its folder's.
TEST(FormatDocs, EveryFormatsFolderHoldsItsPages) {
  Names pages;
  for (const auto& folder : FormatFolders()) {
    const std::string page = PageFormat(Slurp(folder / "README.md"));
    EXPECT_FALSE(page.empty()) << folder << ": no README.md headed by the format's name";
    EXPECT_EQ(ParagraphFormat(Unescaped(Slurp(folder / "format.man"))), page)
        << folder << ": format.man is not the paragraph of its README.md's format";
    EXPECT_TRUE(pages.insert(page).second) << folder << ": a second page of " << page;
  }
  EXPECT_EQ(pages, EveryFormat());
}

// Each format's own options, by "-O NAME=" in the man page's FORMATS and in
// the format's page in its folder.
TEST(FormatDocs, EveryFormatsOwnOptionsAreDocumented) {
  const std::string manual = Section(ManPage(), ".SH FORMATS");
  std::map<std::string, std::string> pages;
  for (const auto& folder : FormatFolders()) {
    const std::string page = Slurp(folder / "README.md");
    pages[PageFormat(page)] = page;
  }
  for (const OutputFormat& format : OutputFormats()) {
    const std::string& page = pages[std::string(format.name)];
    for (const FormatOption& option : format.options) {
      const std::string named = "-O " + std::string(option.name) + "=";
      EXPECT_NE(manual.find(named), std::string::npos) << "man page: " << named;
      EXPECT_NE(page.find(named), std::string::npos) << format.name << "'s README.md: " << named;
    }
  }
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
