#include "tests/support/workbook_xml.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace korvan::testing {

namespace {

std::string Quoted(const std::string& text) {
  std::string q = "'";
  for (const char c : text) {
    if (c == '\'') {
      q += "'\\''";
    } else {
      q += c;
    }
  }
  return q + "'";
}

std::optional<std::string> Run(const std::string& command) {
  struct Close {
    void operator()(std::FILE* f) const { ::pclose(f); }
  };
  std::unique_ptr<std::FILE, Close> pipe(::popen(command.c_str(), "r"));
  if (!pipe) return std::nullopt;
  std::string out;
  std::array<char, 65536> chunk{};
  while (const std::size_t n = std::fread(chunk.data(), 1, chunk.size(), pipe.get())) {
    out.append(chunk.data(), n);
  }
  const int status = ::pclose(pipe.release());
  if (status != 0) return std::nullopt;
  return out;
}

std::string Unescaped(std::string_view text) {
  static constexpr std::array<std::pair<std::string_view, char>, 5> kEntities{
      {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}}};
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    bool replaced = false;
    if (text[i] == '&') {
      for (const auto& [entity, c] : kEntities) {
        if (text.substr(i, entity.size()) == entity) {
          out += c;
          i += entity.size();
          replaced = true;
          break;
        }
      }
    }
    if (!replaced) out += text[i++];
  }
  return out;
}

// The value of attribute `name` in the tag text, or nothing.
std::optional<std::string> Attribute(std::string_view tag, std::string_view name) {
  std::string key = " ";
  key.append(name).append("=\"");
  const auto at = tag.find(key);
  if (at == std::string_view::npos) return std::nullopt;
  const auto from = at + key.size();
  return Unescaped(tag.substr(from, tag.find('"', from) - from));
}

// Each element <name ...>...</name> or <name .../> of the text, whole.
std::vector<std::string_view> Elements(std::string_view xml, std::string_view name) {
  std::vector<std::string_view> found;
  const std::string open = std::string("<").append(name);
  const std::string close = std::string("</").append(name).append(">");
  for (std::size_t at = xml.find(open); at != std::string_view::npos; at = xml.find(open, at)) {
    const char next = xml[at + open.size()];
    if (next != ' ' && next != '>' && next != '/') {
      at += open.size();
      continue;
    }
    const auto tagEnd = xml.find('>', at);
    std::size_t end = tagEnd + 1;
    if (xml[tagEnd - 1] != '/') end = xml.find(close, tagEnd) + close.size();
    found.push_back(xml.substr(at, end - at));
    at = end;
  }
  return found;
}

// The text inside the element's first <tag>...</tag>.
std::string Inner(std::string_view element, std::string_view tag) {
  const auto parts = Elements(element, tag);
  if (parts.empty()) return {};
  const std::string_view e = parts.front();
  const auto from = e.find('>') + 1;
  if (e[from - 2] == '/') return {};
  return Unescaped(e.substr(from, e.rfind("</") - from));
}

XlsxCell CellOf(std::string_view c) {
  XlsxCell cell;
  const std::string_view tag = c.substr(0, c.find('>'));
  cell.ref = Attribute(tag, "r").value_or("");
  cell.type = Attribute(tag, "t").value_or("");
  cell.style = std::stoul(Attribute(tag, "s").value_or("0"));
  cell.value = cell.type == "inlineStr" ? Inner(c, "t") : Inner(c, "v");
  return cell;
}

}  // namespace

double XlsxCell::number() const {
  return std::strtod(value.c_str(), nullptr);
}

const XlsxCell* XlsxRow::At(std::string_view column) const {
  for (const XlsxCell& cell : cells) {
    if (cell.ref == std::string(column) + std::to_string(number)) return &cell;
  }
  return nullptr;
}

const XlsxSheet* XlsxBook::Sheet(std::string_view name) const {
  for (const XlsxSheet& sheet : sheets) {
    if (sheet.name == name) return &sheet;
  }
  return nullptr;
}

std::size_t XlsxBook::Charts() const {
  std::size_t n = 0;
  for (const std::string& part : parts) {
    if (part.starts_with("xl/charts/chart")) ++n;
  }
  return n;
}

std::optional<std::string> UnzipPart(const std::filesystem::path& file, const std::string& part) {
  return Run("unzip -p " + Quoted(file.string()) + " " + Quoted(part) + " 2>/dev/null");
}

std::optional<XlsxBook> ReadXlsx(const std::filesystem::path& file) {
  XlsxBook book;
  const auto listing = Run("unzip -Z1 " + Quoted(file.string()) + " 2>/dev/null");
  const auto workbook = UnzipPart(file, "xl/workbook.xml");
  const auto styles = UnzipPart(file, "xl/styles.xml");
  if (!listing || !workbook || !styles) {
    ADD_FAILURE() << file << " is no workbook unzip can read";
    return std::nullopt;
  }
  for (std::size_t at = 0, end; (end = listing->find('\n', at)) != std::string::npos;
       at = end + 1) {
    book.parts.push_back(listing->substr(at, end - at));
  }

  std::vector<std::pair<std::string, std::string>> formats;  // by id
  for (const auto f : Elements(*styles, "numFmt")) {
    formats.emplace_back(Attribute(f, "numFmtId").value_or(""),
                         Attribute(f, "formatCode").value_or(""));
  }
  const auto cellXfs = Elements(*styles, "cellXfs");
  for (const auto xf :
       cellXfs.empty() ? std::vector<std::string_view>{} : Elements(cellXfs.front(), "xf")) {
    XlsxStyle style;
    const std::string id = Attribute(xf, "numFmtId").value_or("0");
    style.numberFormat = id == "0" ? "General" : id;
    for (const auto& [fid, code] : formats) {
      if (fid == id) style.numberFormat = code;
    }
    style.filled = Attribute(xf, "fillId").value_or("0") != "0";
    book.styles.push_back(style);
  }

  // libxlsxwriter numbers its sheet parts in the workbook's order.
  const auto sheets = Elements(*workbook, "sheet");
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    XlsxSheet sheet;
    sheet.name = Attribute(sheets[i], "name").value_or("");
    const auto xml = UnzipPart(file, "xl/worksheets/sheet" + std::to_string(i + 1) + ".xml");
    if (!xml) {
      ADD_FAILURE() << "no part for sheet " << sheet.name;
      return std::nullopt;
    }
    sheet.xml = *xml;
    for (const auto r : Elements(sheet.xml, "row")) {
      XlsxRow row;
      row.number = static_cast<std::uint32_t>(std::stoul(Attribute(r, "r").value_or("0")));
      for (const auto c : Elements(r, "c")) row.cells.push_back(CellOf(c));
      sheet.rows.push_back(std::move(row));
    }
    book.sheets.push_back(std::move(sheet));
  }
  return book;
}

std::map<std::string, std::string> PartsButTheTime(const std::filesystem::path& file) {
  std::map<std::string, std::string> parts;
  const auto book = ReadXlsx(file);
  if (!book) return parts;
  for (const std::string& name : book->parts) {
    if (name == "docProps/core.xml") continue;
    parts[name] = UnzipPart(file, name).value_or("(unreadable)");
  }
  return parts;
}

}  // namespace korvan::testing
