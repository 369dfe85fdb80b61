// A name that may not be UTF-8 made printable UTF-8, as the messages and the
// outputs write it: each character of valid UTF-8 kept, every other byte as
// \xHH (the controls too, valid UTF-8 or not), so that the text is valid
// UTF-8 whatever the bytes were and moves no terminal's cursor.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "recording/display_text.hpp"

namespace korvan {
namespace {

TEST(PrintableUtf8, KeepsCharactersAndEscapesEveryOtherByte) {
  const struct {
    std::string_view bytes;
    std::string_view shown;
  } cases[] = {
      {"plant/demo.esd", "plant/demo.esd"},
      {"Messung \xc3\xbc \xe2\x82\xac \xf0\x9f\x98\x80.esd",
       "Messung \xc3\xbc \xe2\x82\xac \xf0\x9f\x98\x80.esd"},  // 2, 3 and 4 bytes kept
      {"b\xff.esd", "b\\xFF.esd"},
      {"latin\xb5", "latin\\xB5"},                   // a Latin-1 byte alone
      {"cut\xc3", "cut\\xC3"},                       // a sequence cut at the end
      {"\xe2\x82x", "\\xE2\\x82x"},                  // cut before a character
      {"\xc0\xaf", "\\xC0\\xAF"},                    // overlong '/'
      {"\xe0\x80\xaf", "\\xE0\\x80\\xAF"},           // overlong, three bytes
      {"\xed\xa0\x80", "\\xED\\xA0\\x80"},           // a surrogate
      {"\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},  // beyond U+10FFFF
      {"\xf8\x88\x80\x80\x80", "\\xF8\\x88\\x80\\x80\\x80"},
      {"c1\xc2\x9b", "c1\\xC2\\x9B"},  // a C1 control, valid UTF-8 but obeyed
      {"red\x1b[31m", "red\\x1B[31m"},
      {"two\nlines\r\ttab\x7f", "two\\x0Alines\\x0D\\x09tab\\x7F"},
      {std::string_view("nul\0x", 5), "nul\\x00x"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PrintableUtf8(c.bytes), c.shown);
  }
}

}  // namespace
}  // namespace korvan
