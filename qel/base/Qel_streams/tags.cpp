/*
 * Pulls markup tags out of a stream or text file one at a time and splits a tag's attribute text
 * into name and value pairs. Both kinds of input pass through the same template code, which needs
 * just two operations from a source: skip through a delimiter, and append through it. The public
 * readers pick the source and the list type, and the tag name found is then looked up in the
 * caller's list. Reading goes forward only, so a call starts where the previous one stopped and
 * nothing else is remembered between calls. Attribute text is decoded separately, when a caller
 * asks for a value by name.
 */
#include "qel/base/Qel_streams/tags.h"

#include <string>

#include "qel/base/Qel_streams/internal/bytesource.h"
#include "qel/base/Qel_streams/internal/tagscan.h"
#include "qel/base/Qel_stringl/strings.h"
#include "qel/platform/rtl/strutils.h"

namespace qel {

using namespace streams_internal;

namespace streams_internal {

namespace {

// Strips spaces only; a tab or line end stays. The result is a view into S, and an all-blank S
// returns early because substr would throw on npos.
std::string_view StripBlanks(std::string_view S) {
  const size_t b = S.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  return S.substr(b, S.find_last_not_of(' ') - b + 1);
}

}  // namespace

// One forward pass over a single pair. Name and Value are views into Attribs, so they last only as
// long as its buffer. At least one character is consumed per call that finds text left, so a loop
// over the pairs ends.
TAttribScan FindXMLAttribValue(std::string_view Attribs, size_t& Pos, std::string_view& Name, std::string_view& Value) {
  Name = Value = {};
  // Pos is 1-based; without this a 0 would wrap in the subtraction below.
  if (Pos < 1) Pos = 1;
  if (Pos > Attribs.size()) return asNothingLeft;
  const size_t n = Attribs.size();
  size_t i = Pos - 1;
  const size_t nameB = i;
  size_t nameE = i;
  size_t valB = 0;
  size_t valE = 0;
  int state = 0;  // 0 name, 1 after '=', 2 quoted value, 3 unquoted value
  TAttribScan result = asPair;
  while (i < n && result == asPair) {
    const char c = Attribs[i++];
    if (state == 0) {
      if (c == '"') {
        result = asQuoteInName;
      } else if (c == '=') {
        state = 1;
      } else {
        // Blanks are accepted on both sides of the equals sign: "a = 1" gives "a" and "1".
        nameE = i;  // blanks too: they are stripped below
      }
    } else if (state == 1) {
      if (c == '"') {
        state = 2;
        valB = valE = i;
      } else if (c == '=') {
        result = asEqualAfterEqual;
      } else if (c != ' ') {
        state = 3;
        valB = i - 1;
        valE = i;
      }
    } else if (state == 2) {
      // Blanks and equals signs are plain text inside quotes. A missing closing quote is no error:
      // the value runs to the end and the result stays asPair.
      if (c == '"') break;
      valE = i;
    } else {
      if (c == ' ' || c == '"') break;
      if (c == '=') {
        // For "a=b=c" the scan stops at the second equals sign with Name "a", Value "b" and Pos 5.
        result = asEqualInValue;
      } else {
        valE = i;
      }
    }
  }
  // i counts the characters consumed, terminator included, so the next call starts just after it:
  // "a=1 b=2" leaves Pos at 5, the "b".
  Pos = i + 1;
  Name = StripBlanks(Attribs.substr(nameB, nameE - nameB));
  Value = Attribs.substr(valB, valE - valB);
  return result;
}

}  // namespace streams_internal

namespace {

// A text file read up to each delimiter in one call.
class TTextFileSource {
 public:
  explicit TTextFileSource(TextFile& F) : FFile(F) {}

  bool SkipThrough(char Delim) { return FFile.ReadThrough(Delim); }
  bool AppendThrough(char Delim, std::string& Dest) { return FFile.ReadThrough(Delim, &Dest); }

 private:
  TextFile& FFile;
};

// Content ends at the first end tag of the element's name. An end tag holds one ">", its last
// character, and content is taken up to each ">" in turn, so the first end tag in the content
// always ends the part just taken: testing that end alone keeps the reading linear.
template <class Src>
void ReadContent(Src& Source, const std::string& LName, bool KeepPartial, std::string& Content) {
  // LName is already lower case and SameText ignores case, so "</A>" closes "a". A blank before
  // the ">" prevents the match.
  const std::string endTag = "</" + LName + ">";
  for (;;) {
    const size_t before = Content.size();
    if (!Source.AppendThrough('>', Content)) {
      // Drops only the piece after the last ">"; earlier pieces stay.
      if (!KeepPartial) Content.resize(before);
      return;
    }
    // Keeps the unsigned subtraction below from wrapping on short content.
    if (Content.size() < endTag.size()) continue;
    const size_t at = Content.size() - endTag.size();
    if (SameText(std::string_view(Content).substr(at), endTag)) {
      // Cuts the end tag off: "x<b>y</a>" is taken as "x<b>", then whole, and shortened to
      // "x<b>y".
      Content.resize(at);
      return;
    }
  }
}

// Reads the next tag (and the content of a non-empty element) and returns its lower-cased name.
// TagCut: the input ended inside the tag, before its closing ">".
template <class Src>
std::string ReadTag(Src& Source, bool KeepPartial, std::string& Attribs, std::string& Content, bool& TagCut) {
  Attribs.clear();
  Content.clear();
  TagCut = false;
  std::string tag;
  do {
    tag.clear();
    if (!Source.SkipThrough('<')) return {};
    // The result can be ignored, since the ">" is stored in tag and its absence shows below that
    // the input ended.
    Source.AppendThrough('>', tag);
  } while (!tag.empty() && tag.front() == '!');

  std::string_view body = tag;
  const bool closed = !body.empty() && body.back() == '>';
  TagCut = !closed;
  if (closed) body.remove_suffix(1);
  // Tested after the ">" is removed, so "a/>" becomes "a/" and then "a". A cut tag keeps its slash
  // as part of the text.
  const bool emptyElement = closed && !body.empty() && body.back() == '/';
  if (emptyElement) body.remove_suffix(1);
  std::string_view name = body;
  const size_t blank = body.find(' ');
  if (blank != std::string_view::npos) {
    name = body.substr(0, blank);
    Attribs = StripLTBlanks(body.substr(blank + 1));
  }
  std::string lname = LowerCase(name);
  // End tags, empty elements and nameless tags own no content; reading on for them would swallow
  // the tags that follow.
  if (!emptyElement && !lname.empty() && lname.front() != '/') ReadContent(Source, lname, KeepPartial, Content);
  return lname;
}

// Passes true for KeepPartial: with "<a>x<b>yz" as the whole input, Content is "x<b>yz", where the
// text file form gives "x<b>". The cut flag is not passed on.
template <class S>
int TagFromStream(TStream* Stream, std::span<const S> TagList, std::string& Attribs, std::string& Content) {
  std::string name;
  bool cut = false;
  {
    TStreamByteSource src(Stream);
    name = ReadTag(src, true, Attribs, Content, cut);
  }
  return LookupTagName(name, TagList);
}

template <class S>
int TagFromTextFile(TextFile& F, std::span<const S> TagList, std::string& Attribs, std::string& Content, bool& TagCut) {
  TTextFileSource src(F);
  return LookupTagName(ReadTag(src, false, Attribs, Content, TagCut), TagList);
}

template <class S>
int TagFromTextFile(TextFile& F, std::span<const S> TagList, std::string& Attribs, std::string& Content) {
  bool cut = false;
  return TagFromTextFile(F, TagList, Attribs, Content, cut);
}

}  // namespace

// The first of several equal names wins. An empty result can mean a missing attribute or an empty
// value. The value is copied, so it doesn't depend on Attribs afterwards.
std::string ScanForXMLAttrib(std::string_view Attribs, std::string_view AttName) {
  size_t pos = 1;
  std::string_view n;
  std::string_view v;
  while (FindXMLAttribValue(Attribs, pos, n, v) == asPair)
    if (SameText(n, AttName)) return std::string(v);
  return {};
}

int ReadNextTagInStream(TStream* Stream, std::span<const std::string> TagList, std::string& Attribs,
                        std::string& Content) {
  return TagFromStream(Stream, TagList, Attribs, Content);
}

int ReadNextTagInStream(TStream* Stream, std::span<const std::string_view> TagList, std::string& Attribs,
                        std::string& Content) {
  return TagFromStream(Stream, TagList, Attribs, Content);
}

int ReadNextTagInStream(TStream* Stream, std::initializer_list<std::string_view> TagList, std::string& Attribs,
                        std::string& Content) {
  // The span is built by hand because a braced list cannot be deduced as one. It copies nothing,
  // and the list outlives the call.
  return TagFromStream(Stream, std::span<const std::string_view>(TagList.begin(), TagList.size()), Attribs, Content);
}

int ReadNextTagInTextFile(TextFile& F, std::span<const std::string> TagList, std::string& Attribs,
                          std::string& Content) {
  return TagFromTextFile(F, TagList, Attribs, Content);
}

int ReadNextTagInTextFile(TextFile& F, std::span<const std::string_view> TagList, std::string& Attribs,
                          std::string& Content) {
  return TagFromTextFile(F, TagList, Attribs, Content);
}

int ReadNextTagInTextFile(TextFile& F, std::initializer_list<std::string_view> TagList, std::string& Attribs,
                          std::string& Content) {
  return TagFromTextFile(F, std::span<const std::string_view>(TagList.begin(), TagList.size()), Attribs, Content);
}

int ReadNextTagInTextFile(TextFile& F, std::span<const std::string_view> TagList, std::string& Attribs,
                          std::string& Content, bool& TagCut) {
  return TagFromTextFile(F, TagList, Attribs, Content, TagCut);
}

}  // namespace qel
