#include "qel/base/Qel_htmlsupport/webtext.h"

#include <gtest/gtest.h>

#include <string>

namespace qel {
namespace {

using namespace std::string_literals;

TEST(CountWordsHTML, CountsWordsOutsideTags) {
  struct Case {
    std::string text;
    bool skipNumbers;
    bool inTag;
    int words;
    bool inTagAfter;
  } cases[] = {
      {"ab <i>cd</i> ef ", false, false, 3, false},
      {"ab<b>cd ", false, false, 2, false},  // the tag's ">" ends "ab"
      {"12 ab ", true, false, 1, false},
      {"12 ab ", false, false, 2, false},
      {"a1 ", true, false, 1, false},
      {"ab", false, false, 0, false},  // a run open at the end is not counted
      {"x <a href", false, false, 0, true},
      {"y> zz ", false, true, 1, false},
      {"<p>wo<br>rd.", false, false, 2, false},  // the closing ">" ends "wo"
      {"a> b", false, false, 0, false},
      {"", false, true, 0, true},
  };
  for (const auto& c : cases) {
    bool inTag = c.inTag;
    EXPECT_EQ(CountWordsHTML(c.text, c.skipNumbers, inTag), c.words) << c.text;
    EXPECT_EQ(inTag, c.inTagAfter) << c.text;
  }
}

TEST(ExtractHTTPPath, DropsSchemeAndLastPart) {
  struct Case {
    std::string url;
    std::string path;
  } cases[] = {
      {"HTTP://a/b/c.htm", "a/b/"},
      {"http://a/b/c.htm", "a/b/"},
      {"a/b/", "a/b/"},
      {"see http://host/x/y", "host/x/"},
      {"https://host/x/y", "https://host/x/"},  // only "http://" is a scheme here
      {"http://host", ""},
      {"c.htm", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ExtractHTTPPath(c.url), c.path) << c.url;
}

TEST(URLCoding, Encode) {
  struct Case {
    std::string text;
    std::string encoded;
  } cases[] = {
      {"a b&c", "a%20b%26c"},
      {"it's", "it%27s"},
      {"100%", "100%25"},
      {":/?#[]@!$&'()*+,;=", "%3A%2F%3F%23%5B%5D%40%21%24%26%27%28%29%2A%2B%2C%3B%3D"},
      {"az-_.~09", "az-_.~09"},
      {"\xE9\xFF", "\xE9\xFF"},  // letters beyond ASCII stay
      // Control characters are escaped: a raw CR LF could split a request or header.
      {"a\r\nb\tc\x7F\0"s, "a%0D%0Ab%09c%7F%00"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(URLEncode(c.text), c.encoded) << c.text;
}

TEST(URLCoding, DecodeRunsTwoPasses) {
  struct Case {
    std::string text;
    std::string decoded;
  } cases[] = {
      {"a%20b", "a b"},          {"%2541", "A"},  // the second pass decodes what the first one made
      {"%252541", "%41"},        {"%zz", "%zz"}, {"a%4", "a%4"}, {"%", "%"}, {"%3a%3A", "::"}, {"%%41", "%A"},
      {"%E9%0D%0A", "\xE9\r\n"}, {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(URLDecode(c.text), c.decoded) << c.text;
  // Text without a per-cent sign comes back through a round trip.
  const std::string text = "key=a b&c/d?\r\n\xE9";
  EXPECT_EQ(URLDecode(URLEncode(text)), text);
}

}  // namespace
}  // namespace qel
