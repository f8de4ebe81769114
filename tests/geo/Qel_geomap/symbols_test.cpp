/*
 * Checks a numbered list of map symbols in memory and its trip through a text file. The typical
 * path fills one repository, stores it under an id, looks at the raw text where the spelling
 * matters, then loads it into a second repository and compares entry by entry. Some documents are
 * written by hand instead, to give the reader input such as odd letter case, extreme numbers or
 * several blocks in one file. The tests share no objects, only the temporary directory, where each
 * file has its own name.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "qel/geo/Qel_geomap.h"

using namespace qel;

namespace {

// The path depends on Name alone, so a later run overwrites the files of an earlier one. A new
// test needs unused names, and "missing-none" must stay unwritten because a test relies on its
// absence.
std::string SymbolFile(const std::string& Name) {
  return (std::filesystem::temp_directory_path() / ("qel_sym_" + Name + ".xml")).string();
}

// A file that cannot be opened gives an empty string, so a failed store shows up as text not
// found.
std::string ReadAll(const std::string& Path) {
  std::ifstream f(Path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

}  // namespace

TEST(SymbolRepository, CountsIndexesBackupAndAssign) {
  TSymbolRepository r;
  EXPECT_EQ(r.NumEntries(), 0);
  r.SetNEntries(3);
  // Entries made by SetNEntries start as lmPlus, while an index outside the list answers with
  // lmCross. The kind therefore tells the two cases apart.
  EXPECT_EQ(r.Symbols(1).Properties.Kind, lmPlus);
  EXPECT_EQ(r.Symbols(1).Properties.Size, 0);
  EXPECT_EQ(r.Symbols(4).Properties.Kind, lmCross);  // the default
  EXPECT_EQ(r.Symbols(4).Properties.BGColor, 255);
  // A negative count is ignored and the three entries stay.
  r.SetNEntries(-1);
  EXPECT_EQ(r.NumEntries(), 3);
  TSymbol s = DefaultSymbolRecord();
  s.Name = "Town";
  r.SetValues(2, s);
  r.SetValues(9, s);  // ignored
  r.Backup();
  // Both the content of entry 2 and the count are changed after the backup, so Restore has to
  // bring back both.
  r.SetValues(2, TSymbol{});
  r.SetNEntries(1);
  r.Restore();
  EXPECT_EQ(r.NumEntries(), 3);
  EXPECT_EQ(r.Symbols(2).Name.str(), "Town");
  TSymbolRepository copy;
  copy.Assign(&r);
  // Overwriting entry 2 of the copy must not reach r, which shows that Assign does not share the
  // entries.
  copy.SetValues(2, TSymbol{});
  EXPECT_EQ(r.Symbols(2).Name.str(), "Town");
  EXPECT_EQ(copy.NumEntries(), 3);
  r.Clear();
  // Clear puts the entries back to the default kind but keeps their number.
  EXPECT_EQ(r.Symbols(1).Properties.Kind, lmCross);
  EXPECT_EQ(r.NumEntries(), 3);
}

TEST(SymbolRepository, StoredAndReadBack) {
  TSymbolRepository r;
  r.SetNEntries(10);
  // Each entry gets different numbers, so mixed-up entries are noticed: sizes run from 1 to 10,
  // directions from -45 to -36 and lengths from 30 to 39.
  for (int k = 0; k < 10; ++k) {
    TSymbol s;
    s.Properties = TSymbolProperties{static_cast<TLandMarkElement>(k),
                                     k + 1,
                                     static_cast<TColor>(0x123456 + k),
                                     static_cast<TColor>(0xABCDEF),
                                     k % 2 == 0,
                                     -45 + k,
                                     30 + k};
    s.Category = 100 - k;
    // Entry 4 has a long name of 43 characters; the others carry the characters that need escaping
    // inside an attribute.
    s.Name = k == 3 ? std::string(43, 'n') : "Sym \"" + std::to_string(k) + "\" <&>";
    r.SetValues(k + 1, s);
  }
  const std::string path = SymbolFile("round");
  r.StoreOnFile(path, "Pal\"1");
  const std::string text = ReadAll(path);
  // The raw text is pinned too, since a round trip alone would not notice a change of format made
  // in writer and reader alike. Colours are eight hex digits: 0x123456 becomes 00123456.
  EXPECT_NE(
      text.find("<symbol element=\"Plus\" name=\"Sym &quot;0&quot; &lt;&amp;&gt;\" category=\"100\" "
                "colorfg=\"00123456\" colorbg=\"00ABCDEF\" size=\"1\" transp=\"TRUE\" dir=\"-45\" leng=\"30\" />"),
      std::string::npos)
      << text;
  TSymbolRepository b;
  // The id was stored with a capital P; the lookup ignores case.
  ASSERT_TRUE(b.LoadFromFile(path, "pal\"1"));
  ASSERT_EQ(b.NumEntries(), 10);
  for (int k = 1; k <= 10; ++k) {
    SCOPED_TRACE(k);
    const TSymbol x = r.Symbols(k), y = b.Symbols(k);
    EXPECT_EQ(y.Properties.Kind, x.Properties.Kind);
    EXPECT_EQ(y.Properties.Size, x.Properties.Size);
    EXPECT_EQ(y.Properties.FGColor, x.Properties.FGColor);
    EXPECT_EQ(y.Properties.BGColor, x.Properties.BGColor);
    EXPECT_EQ(y.Properties.Transparent, x.Properties.Transparent);
    EXPECT_EQ(y.Properties.Direction, x.Properties.Direction);
    EXPECT_EQ(y.Properties.Length, x.Properties.Length);
    EXPECT_EQ(y.Category, x.Category);
    EXPECT_EQ(y.Name.str(), x.Name.str());  // whole, 43 characters included
  }
  TSymbolRepository c;
  EXPECT_FALSE(c.LoadFromFile(path, "other"));
  EXPECT_TRUE(c.LoadFromFile(path, ""));
  EXPECT_FALSE(c.LoadFromFile(SymbolFile("missing-none"), ""));
}

TEST(SymbolRepository, ReaderBlocksKindsAndRanges) {
  const std::string path = SymbolFile("blocks");
  // The stream is a temporary, closed at the end of this statement, so the text is on disk before
  // LoadFromFile opens it.
  std::ofstream(path) << "<lmsymbols sig=\"zavrellon\" id=\"a\">\n"
                         "<symbol element=\"SQUARE\" name=\"one\"/>\n"
                         "<symbol element=\"star\" size=\"99999999\" dir=\"-99999999\" leng=\"-7\"/>\n"
                         "</lmsymbols>\n"
                         "<lmsymbols sig=\"zavrellon\" id=\"b\">\n"
                         "<symbol element=\"spade\"/>\n"
                         "</lmsymbols>\n";
  TSymbolRepository r;
  ASSERT_TRUE(r.LoadFromFile(path, "A"));
  // Reading stops at the end of block "a": two entries, not three.
  ASSERT_EQ(r.NumEntries(), 2);
  EXPECT_EQ(r.Symbols(1).Properties.Kind, lmSquare);
  EXPECT_EQ(r.Symbols(1).Name.str(), "one");
  EXPECT_EQ(r.Symbols(2).Properties.Kind, lmCross);
  // Numbers out of range are moved to the nearest limit rather than refused: 99999999 becomes
  // 1000, -99999999 becomes -3600 and -7 becomes 0.
  EXPECT_EQ(r.Symbols(2).Properties.Size, 1000);
  EXPECT_EQ(r.Symbols(2).Properties.Direction, -3600);
  EXPECT_EQ(r.Symbols(2).Properties.Length, 0);
  ASSERT_TRUE(r.LoadFromFile(path, "b"));
  // A second load replaces the two entries instead of adding to them.
  ASSERT_EQ(r.NumEntries(), 1);
  EXPECT_EQ(r.Symbols(1).Properties.Kind, lmSpade);
}

// Names and the id with CR and LF come back byte for byte.
TEST(SymbolRepository, LineEndsInNamesAndIdRoundTrip) {
  TSymbolRepository r;
  r.SetNEntries(3);
  const std::string names[3] = {"North\nSouth", "\r\n<&>\"\r", std::string(20, '\n') + "tail"};
  for (int k = 0; k < 3; ++k) {
    TSymbol s = DefaultSymbolRecord();
    s.Name = names[k];
    r.SetValues(k + 1, s);
  }
  const std::string path = SymbolFile("lineends");
  r.StoreOnFile(path, "set\r\n1");
  EXPECT_NE(ReadAll(path).find("name=\"North&#10;South\""), std::string::npos);
  TSymbolRepository b;
  ASSERT_TRUE(b.LoadFromFile(path, "SET\r\n1"));
  ASSERT_EQ(b.NumEntries(), 3);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(b.Symbols(k + 1).Name.str(), names[k]) << k;
  // Line ends are part of the id, so leaving them out names a different block.
  EXPECT_FALSE(b.LoadFromFile(path, "set1"));
}

// "=" in names and ids is written as it is; documents that hold "&#61;" read as well.
TEST(SymbolRepository, EqualsSignsAreWrittenAsTheyAre) {
  TSymbolRepository r;
  r.SetNEntries(1);
  TSymbol s = DefaultSymbolRecord();
  // The name contains text that looks like another attribute. A reader that merely searched the
  // tag for "category=" would find 7 here instead of the real 0.
  s.Name = "scale=1 category=\"7";
  r.SetValues(1, s);
  const std::string path = SymbolFile("equals");
  r.StoreOnFile(path, "p=q");
  const std::string text = ReadAll(path);
  EXPECT_NE(text.find("id=\"p=q\">"), std::string::npos) << text;
  EXPECT_NE(text.find("name=\"scale=1 category=&quot;7\" category=\"0\""), std::string::npos) << text;
  TSymbolRepository b;
  ASSERT_TRUE(b.LoadFromFile(path, "P=Q"));
  ASSERT_EQ(b.NumEntries(), 1);
  EXPECT_EQ(b.Symbols(1).Name.str(), s.Name.str());
  EXPECT_EQ(b.Symbols(1).Category, 0);
  const std::string old = SymbolFile("equals-old");
  std::ofstream(old) << "<lmsymbols sig=\"Zavrellon\" vers=\"1.0\" id=\"p&#61;q\">\n"
                        "<symbol element=\"Plus\" name=\"a&#61;b\" />\n"
                        "</lmsymbols>\n";
  ASSERT_TRUE(b.LoadFromFile(old, "p=q"));
  ASSERT_EQ(b.NumEntries(), 1);
  EXPECT_EQ(b.Symbols(1).Name.str(), "a=b");
}

// Blanks at both ends of an id do not count, in the document's id and in the caller's; the
// empty id takes the first block, an id of blanks alone the block saved under blanks.
TEST(SymbolRepository, BlanksAroundIdsDoNotCount) {
  TSymbolRepository r;
  r.SetNEntries(1);
  const std::string path = SymbolFile("blanks");
  r.StoreOnFile(path, " a ");
  TSymbolRepository b;
  EXPECT_TRUE(b.LoadFromFile(path, " a "));
  EXPECT_TRUE(b.LoadFromFile(path, "a"));
  EXPECT_TRUE(b.LoadFromFile(path, "A "));
  EXPECT_FALSE(b.LoadFromFile(path, " b"));
  const std::string two = SymbolFile("blanks-two");
  std::ofstream(two) << "<lmsymbols sig=\"Zavrellon\" id=\"x\">\n<symbol name=\"first\" />\n</lmsymbols>\n"
                        "<lmsymbols sig=\"Zavrellon\" id=\" \">\n<symbol name=\"second\" />\n</lmsymbols>\n";
  // Two blanks find the block saved under one. The reader must tell an empty id from one that is
  // empty only after stripping, or this would give "first".
  ASSERT_TRUE(b.LoadFromFile(two, "  "));
  EXPECT_EQ(b.Symbols(1).Name.str(), "second");
  ASSERT_TRUE(b.LoadFromFile(two, ""));
  EXPECT_EQ(b.Symbols(1).Name.str(), "first");
}

// Only blanks are stripped from an id: a tab is part of it, so a block saved under TAB + "a" is
// found by TAB + "a" and not by "a".
TEST(SymbolRepository, TabsArePartOfAnId) {
  TSymbolRepository r;
  r.SetNEntries(2);
  const std::string path = SymbolFile("tabs");
  r.StoreOnFile(path, "\ta");
  TSymbolRepository b;
  EXPECT_TRUE(b.LoadFromFile(path, "\ta"));
  EXPECT_EQ(b.NumEntries(), 2);
  // The outer blanks go, the tab stays and case is ignored, leaving the stored id.
  EXPECT_TRUE(b.LoadFromFile(path, " \tA "));
  EXPECT_FALSE(b.LoadFromFile(path, "a"));
  EXPECT_FALSE(b.LoadFromFile(path, "a\t"));
  EXPECT_EQ(b.NumEntries(), 2);  // a block not found leaves the list
}

// A document cut at any byte gives the symbols whose tags it holds whole, each as the whole
// document gives it: a tag that the file ends inside (before its ">") is dropped, never read as
// an entry with its values cut short ("Vil" of size 0). Once the root line is found the answer
// is true; before it false, the list untouched.
TEST(SymbolRepository, CutDocumentsGainNoEntry) {
  TSymbolRepository r;
  r.SetNEntries(3);
  const std::string names[3] = {"Town", "Village", "Peak <1>"};
  for (int k = 0; k < 3; ++k) {
    TSymbol s = DefaultSymbolRecord();
    s.Name = names[k];
    s.Category = 10 * k + 1;
    s.Properties.Kind = static_cast<TLandMarkElement>(k + 1);
    s.Properties.Size = 100 + k;
    s.Properties.Direction = -45 * k;
    r.SetValues(k + 1, s);
  }
  const std::string path = SymbolFile("cut-whole");
  r.StoreOnFile(path, "set1");
  const std::string doc = ReadAll(path);
  // The match starts at the signature's first letter; its nine letters end at root + 9, before the
  // closing quote.
  const size_t root = doc.find("Zavrellon\"");
  std::vector<size_t> tagEnds;  // one past the ">" of each symbol tag
  // The first ">" after a tag's start is its end, because a ">" within a name, as in "Peak <1>",
  // is written as "&gt;".
  for (size_t p = doc.find("<symbol "); p != std::string::npos; p = doc.find("<symbol ", p + 1))
    tagEnds.push_back(doc.find('>', p) + 1);
  ASSERT_EQ(tagEnds.size(), 3u);
  // Joins the name, category and all seven properties into one string, so a single comparison
  // covers the whole symbol and a failure prints it.
  const auto fields = [](const TSymbol& s) {
    const TSymbolProperties& p = s.Properties;
    return s.Name.str() + "|" + std::to_string(s.Category) + " " + std::to_string(p.Kind) + " " +
           std::to_string(p.Size) + " " + std::to_string(p.FGColor) + " " + std::to_string(p.BGColor) + " " +
           std::to_string(p.Transparent) + " " + std::to_string(p.Direction) + " " + std::to_string(p.Length);
  };
  const std::string cutPath = SymbolFile("cut");
  // Runs from the empty file to the whole document, both included.
  for (size_t n = 0; n <= doc.size(); ++n) {
    SCOPED_TRACE(doc.substr(0, n));
    // Binary mode keeps the file at exactly n bytes.
    std::ofstream(cutPath, std::ios::binary | std::ios::trunc) << doc.substr(0, n);
    TSymbolRepository b;
    // Five entries, more than the document holds, make an untouched list distinguishable from any
    // loaded one.
    b.SetNEntries(5);
    const bool found = n >= root + 9;
    EXPECT_EQ(b.LoadFromFile(cutPath, ""), found);
    // A tag counts once the cut includes its ">". With the ">" at offset 99 the stored end is 100,
    // so 100 bytes hold the tag and 99 do not.
    const int count =
        found ? static_cast<int>(std::count_if(tagEnds.begin(), tagEnds.end(), [n](size_t e) { return e <= n; })) : 5;
    ASSERT_EQ(b.NumEntries(), count);
    // Skipped when nothing was found, as the list then still holds its five starting entries,
    // which do not come from r.
    for (int i = 1; found && i <= count; ++i) EXPECT_EQ(fields(b.Symbols(i)), fields(r.Symbols(i))) << i;
  }
}
