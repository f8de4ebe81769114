/*
 * Checks the attribute scanner and the tag readers against tables of input and expected result.
 * ScanForXMLAttrib is tested as a whole lookup, FindXMLAttribValue as the single step that moves a
 * position from one pair to the next. For the readers, ReadTags runs one document through a memory
 * stream, a file, a stream without seek and a text file, so a table written once holds for four
 * sources. The index a reader returns is the place of the tag name in the list passed in, whose
 * last entry stands for unknown names.
 */
#include "qel/base/Qel_streams/tags.h"

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qel/base/Qel_streams/internal/tagscan.h"
#include "qel/platform/rtl/textfile.h"
#include "tests/base/Qel_streams/fixtures.h"
#include "tests/support/temp_dir.h"

namespace qel {
namespace {

using namespace std::string_literals;

// Names are compared without regard to case, and the first of several equal names wins, so a=1 b=2
// a=3 gives 1. A missing name and an empty value both come back as an empty string.
TEST(ScanForXMLAttrib, FindsValuesByWholeName) {
  struct Case {
    std::string attribs;
    std::string name;
    std::string value;
  } cases[] = {
      {R"(id="a b" Vers=2)", "vers", "2"},
      {"x=1", "y", ""},
      {R"(a="1")", "A", "1"},
      {R"(title="a = b")", "title", "a = b"},
      {R"(  id = "7" )", "id", "7"},
      {"a=1 b=2 a=3", "a", "1"},
      {"a='1'", "a", "'1'"},  // single quotes are ordinary characters
      {R"(a="xy)", "a", "xy"},
      {"a= ", "a", ""},
      {"", "a", ""},
      // Names match whole, never as part of another name or of a value.
      {"capsize=1 size=2", "size", "2"},
      {"size=2 capsize=1", "capsize", "1"},
      {R"(capsize="1")", "size", ""},
      {"size=1", "capsize", ""},
      {R"(x="size=3" size=4)", "size", "4"},
      {R"(x="size=3")", "size", ""},
      // The scan stops at the first malformed pair.
      {R"(a"b=1 c=2)", "c", ""},
      {"x==1 y=2", "y", ""},
      {"x=a=b y=2", "y", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ScanForXMLAttrib(c.attribs, c.name), c.value) << c.attribs << " / " << c.name;
}

TEST(ScanForXMLAttrib, PairScanner) {
  using namespace streams_internal;
  struct Case {
    std::string text;
    size_t pos;
    TAttribScan code;
    std::string name;
    std::string value;
    // Where the scan stands afterwards, counted from 1. In id="a b" the closing quote is character
    // 8, so the scan goes on at 9. An unquoted value also takes the blank or quote that ends it: x
    // = 5 y goes on at 7. An error leaves the position one past the offending character, which is
    // 4 for x==1.
    size_t after;
  } cases[] = {
      {R"(id="a b" Vers=2)", 1, asPair, "id", "a b", 9},
      {R"(id="a b" Vers=2)", 9, asPair, "Vers", "2", 16},
      {R"(id="a b" Vers=2)", 16, asNothingLeft, "", "", 16},
      {"x = 5 y", 1, asPair, "x", "5", 7},
      {"flag", 1, asPair, "flag", "", 5},
      {R"(a="x=y z"b)", 1, asPair, "a", "x=y z", 10},
      {R"(a=1"b)", 1, asPair, "a", "1", 5},
      {R"(a"b=1)", 1, asQuoteInName, "", "", 3},
      {"x==1", 1, asEqualAfterEqual, "", "", 4},
      {"x=a=b", 1, asEqualInValue, "", "", 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " @" + std::to_string(c.pos));
    size_t pos = c.pos;
    std::string_view name;
    std::string_view value;
    EXPECT_EQ(FindXMLAttribValue(c.text, pos, name, value), c.code);
    EXPECT_EQ(pos, c.after);
    // Name and value are compared for a found pair alone; the empty strings in the error rows are
    // not checked.
    if (c.code == asPair) {
      EXPECT_EQ(name, c.name);
      EXPECT_EQ(value, c.value);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Tag readers

constexpr std::string_view kList[] = {"label", "/label", "pt", "a", "/a", "item", "dummy"};

// The index counts from 0, so with kList a pt tag gives 2 and an end tag </a> gives 4. A name that
// is not in the list gives the last index, 6, which "dummy" keeps free for that purpose.
struct Tag {
  int index;
  std::string attribs;
  std::string content;
  bool operator==(const Tag&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Tag.
// Without it a failed comparison would show raw bytes instead of the fields.
void PrintTo(const Tag& T, std::ostream* Os) {
  *Os << "{" << T.index << ", " << testing::PrintToString(T.attribs) << ", " << testing::PrintToString(T.content)
      << "}";
}

enum class Source { Memory, File, Pipe, Text };
constexpr Source kSources[] = {Source::Memory, Source::File, Source::Pipe, Source::Text};
const char* SourceName(Source S) {
  switch (S) {
    case Source::Memory: return "memory stream";
    case Source::File: return "file stream";
    case Source::Pipe: return "stream without seek";
    case Source::Text: return "text file";
  }
  // Each enumerator returns above; this line only gives the function a value on the path the
  // compiler may still see.
  return "";
}

// Reads Count tags of Doc in a row from the given source.
std::vector<Tag> ReadTags(const std::string& Doc, Source Src, int Count,
                          std::span<const std::string_view> List = kList) {
  // Declared first and therefore destroyed last, after the stream and the text file that may still
  // have a file of this directory open.
  qeltest::TempDir dir;
  const std::string name = dir.File("doc.xml");
  qeltest::WriteBytes(name, Doc);
  std::unique_ptr<TStream> stream;
  TextFile text;
  switch (Src) {
    case Source::Memory: stream = std::make_unique<TStringStream>(Doc); break;
    case Source::File: stream = std::make_unique<TFileStream>(name, fmOpenRead); break;
    case Source::Pipe: stream = std::make_unique<qeltest::TPipeStream>(Doc, 5); break;
    case Source::Text:
      text.AssignFile(name);
      text.Reset();
      break;
  }
  std::vector<Tag> tags;
  for (int i = 0; i < Count; ++i) {
    // Values no reader returns: a reader that forgets to clear an output, for example the content
    // of <pt/>, leaves "junk" and fails the comparison.
    Tag t{-99, "junk", "junk"};
    // The stream stays null for Source::Text alone, so this test also chooses between the two
    // reader functions.
    t.index = stream ? ReadNextTagInStream(stream.get(), List, t.attribs, t.content)
                     : ReadNextTagInTextFile(text, List, t.attribs, t.content);
    tags.push_back(t);
  }
  return tags;
}

const Tag kEnd{6, "", ""};  // input ended: the empty name is unknown to the list

// Each row ends with kEnd, so one read more than the document has tags is made and the state at
// the end of the input is checked too. The slash of a self-closing tag belongs to neither the
// attributes nor the content.
TEST(ReadNextTag, TagsInARow) {
  struct Case {
    std::string doc;
    std::vector<Tag> tags;
  } cases[] = {
      {R"(<!-- c --><Label id="3">Text<b>x</b></label>)", {{0, R"(id="3")", "Text<b>x</b>"}, kEnd}},
      {R"(<pt x="1" /><pt/><PT  y=2  />)", {{2, R"(x="1")", ""}, {2, "", ""}, {2, "y=2", ""}, kEnd}},
      {"<zzz a=1>hello</zzz>", {{6, "a=1", "hello"}, kEnd}},
      {"text </label> more", {{1, "", ""}, kEnd}},
      // No nesting count: the first end tag of the name ends the content.
      {"<a>x<a>y</a>z</a>", {{3, "", "x<a>y"}, {4, "", ""}, kEnd}},
      {"<Item>v</ITEM><pt/>", {{5, "", "v"}, {2, "", ""}, kEnd}},
      // A comment ends at its first ">".
      {"<!-- a > b --><pt/>", {{2, "", ""}, kEnd}},
      {R"(<!DOCTYPE x><a k="v">t</a>)", {{3, R"(k="v")", "t"}, kEnd}},
      {"<a>\r\nline1\r\n  line2\r\n</a>\r\n", {{3, "", "\r\nline1\r\n  line2\r\n"}, kEnd}},
      {R"(<label  id="1"   sig="Z" >c</label>)", {{0, R"(id="1"   sig="Z")", "c"}, kEnd}},
      {"<label>a</label>\r\n<label>b</label>", {{0, "", "a"}, {0, "", "b"}, kEnd}},
      {"<a>1</ab>2</ a>3</a>", {{3, "", "1</ab>2</ a>3"}, kEnd}},
      {"<a></a>", {{3, "", ""}, kEnd}},
      {"", {kEnd, kEnd}},
  };
  for (const Source src : kSources) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(SourceName(src)) + ": " + c.doc);
      EXPECT_EQ(ReadTags(c.doc, src, static_cast<int>(c.tags.size())), c.tags);
    }
  }
}

TEST(ReadNextTag, EndOfInputBeforeATag) {
  // An empty name listed explicitly is found like any other, so the end of the input gives 1 here
  // and not the last index, 2.
  constexpr std::string_view withEmpty[] = {"x", "", "dummy"};
  constexpr std::string_view noSentinel[] = {"x"};
  for (const Source src : kSources) {
    SCOPED_TRACE(SourceName(src));
    EXPECT_EQ(ReadTags("no tags here", src, 1, withEmpty), (std::vector<Tag>{{1, "", ""}}));
    // A tag that was opened keeps its own index even if its end tag never comes.
    EXPECT_EQ(ReadTags("<x>unterminated", src, 1, noSentinel)[0].index, 0);
    // With no entries the last index, size minus one, becomes -1.
    EXPECT_EQ(ReadTags("", src, 1, std::span<const std::string_view>())[0].index, -1);
  }
}

// At the end of the input a stream keeps all the content read; a text file only the parts that
// ended with a ">".
TEST(ReadNextTag, ContentCutByTheEndOfInput) {
  const std::string doc = "<a>abc<b>de";
  for (const Source src : {Source::Memory, Source::File, Source::Pipe})
    EXPECT_EQ(ReadTags(doc, src, 1), (std::vector<Tag>{{3, "", "abc<b>de"}})) << SourceName(src);
  EXPECT_EQ(ReadTags(doc, Source::Text, 1), (std::vector<Tag>{{3, "", "abc<b>"}}));
}

// The text-file form that also tells whether the file ended inside a tag (before its ">"): the
// tag is handed on as the other forms hand it on; only a cut tag is flagged, never a cut
// content, a cut comment or an input without a tag.
TEST(ReadNextTag, TellsATagCutByTheEndOfTheFile) {
  struct Case {
    std::string doc;
    Tag tag;
    bool cut;
  } cases[] = {
      {R"(<pt x="1" />)", {2, R"(x="1")", ""}, false},
      {R"(<pt x="1" lat="7)", {2, R"(x="1" lat="7)", ""}, true},
      {R"(<pt x="1" /)", {2, R"(x="1" /)", ""}, true},
      {"<pt", {2, "", ""}, true},
      {"text <", {6, "", ""}, true},
      {"<a>content cut", {3, "", ""}, false},
      {"<!-- comment cut", kEnd, false},
      {"", kEnd, false},
  };
  qeltest::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.doc);
    const std::string name = dir.File("cut.xml");
    qeltest::WriteBytes(name, c.doc);
    // The object ends with each round, before the next round writes the same file name again.
    TextFile f(name);
    f.Reset();
    Tag t{-99, "junk", "junk"};
    // Starts as the opposite of the expected flag, so the call must set it in both directions.
    bool cut = !c.cut;
    t.index = ReadNextTagInTextFile(f, kList, t.attribs, t.content, cut);
    EXPECT_EQ(t, c.tag);
    EXPECT_EQ(cut, c.cut);
    EXPECT_EQ(ReadTags(c.doc, Source::Text, 1)[0], c.tag);  // as the form without the flag
  }
}

TEST(ReadNextTag, LeavesTheStreamAfterTheElement) {
  const std::string doc = R"(<pt x="1"/>mid<a>x</A>REST)";
  TStringStream s(doc);
  std::string attribs;
  std::string content;
  EXPECT_EQ(ReadNextTagInStream(&s, kList, attribs, content), 2);
  // The element <pt x="1"/> is 11 bytes long, so the stream stands on the "m" of "mid". The next
  // call skips that text while looking for a tag.
  EXPECT_EQ(s.Position(), 11);
  EXPECT_EQ(ReadNextTagInStream(&s, kList, attribs, content), 3);
  EXPECT_EQ(s.Position(), static_cast<int64_t>(doc.size()) - 4);
  // Ten bytes are asked for and four are left; getting exactly REST shows that nothing behind the
  // element was swallowed.
  EXPECT_EQ(s.ReadString(10), "REST");
}

// The list may be a vector of strings or a braced list. The tag c is in neither and gets the last
// index, 2.
TEST(ReadNextTag, ListsOfEveryKind) {
  TStringStream s("<b/><a/><c/>");
  const std::vector<std::string> strings = {"a", "b", "dummy"};
  std::string attribs;
  std::string content;
  EXPECT_EQ(ReadNextTagInStream(&s, strings, attribs, content), 1);
  EXPECT_EQ(ReadNextTagInStream(&s, {"a", "b", "dummy"}, attribs, content), 0);
  EXPECT_EQ(ReadNextTagInStream(&s, {"a", "b", "dummy"}, attribs, content), 2);
}

// Megabytes of content with many ">" are read in one piece (the end tag is searched for at each
// ">" only, so the reading stays linear).
TEST(ReadNextTag, LargeContent) {
  std::string content;
  // Grows the content past 3 MiB with varying numbers, so a lost or repeated piece would show in
  // the comparison.
  for (int i = 0; content.size() < (size_t{3} << 20); ++i)
    content += "<v i=\"" + std::to_string(i) + "\">" + std::to_string(i * 7) + "</v>\r\n";
  const std::string doc = "<!-- head -->\r\n<Label sig=\"Zavrellon\">" + content + "</LABEL><pt/>";
  for (const Source src : kSources) {
    SCOPED_TRACE(SourceName(src));
    // Three reads: the big element, the pt behind it, which proves the position was right, and the
    // end of the input with index 2.
    EXPECT_EQ(ReadTags(doc, src, 3, std::vector<std::string_view>{"label", "pt", "dummy"}),
              (std::vector<Tag>{{0, R"(sig="Zavrellon")", content}, {1, "", ""}, {2, "", ""}}));
  }
}

}  // namespace
}  // namespace qel
