/*
 * Checks how a TGeoMap keeps, finds, removes, reads and draws landmarks. Most tests fill a map
 * through AddNumbered, whose tags equal the original positions, change it, and then read the tags
 * back to see which landmarks are left and in what order. The reader tests write small XML
 * documents to the temp folder and load them, starting from a map with one placeholder landmark,
 * so that a refused load can be told from one that replaced the list. The drawing tests need no
 * map: they call DrawLandMarkSymbolOnCanvas on a small white bitmap and compare pixels.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "qel/geo/Qel_geomap.h"
#include "qel/platform/graphics/graphics.h"
#include "qel/platform/rtl/textfile.h"
#include "tests/geo/Qel_geomap/geomap_peek.h"

using namespace qel;
using qeltest::TGeoMapPeek;

namespace {

// Landmark i at latitude i, longitude 0, tag i, class i % 3.
void AddNumbered(TGeoMap& M, int N) {
  // Indexes start at 1, so tag, latitude and first position agree. For N = 5 the classes are 1, 2,
  // 0, 1, 2, which the class-filtered removals below rely on.
  for (int i = 1; i <= N; ++i)
    M.AddLandMark(i, 0, 0, lmCross, static_cast<uint8_t>(i % 3), "", 0.0, i, clBlue, clWhite, 5, false, 0, 10);
}

// Lists the tags in storage order. As each tag is the landmark's first position, the result shows
// which landmark moved into a freed place.
std::vector<int> Tags(const TGeoMap& M) {
  std::vector<int> t;
  for (int i = 1; i <= M.NumLandMarks(); ++i) t.push_back(M.LandMarkData(i).Tag);
  return t;
}

// The file name depends on Name alone, so a second call with the same Name replaces the first
// document. The stream is a temporary that is closed at the end of its statement, so the text is
// on disk before the path is returned.
std::string WriteDoc(const std::string& Name, const std::string& Text) {
  const auto p = std::filesystem::temp_directory_path() / ("qel_lm_" + Name + ".xml");
  std::ofstream(p) << Text;
  return p.string();
}

// The line break at the end matters: the reader does not look at tags on the root line itself, so
// landmarks have to start on the next one. The capitals in the signature and id let callers check
// that case is ignored.
const char* const kRoot = "<gmlandmarks sig=\"Zavrellon\" id=\"Set1\">\n";

}  // namespace

// Gives the default an unusual tag and class, so a landmark that shows 77 or 4 can only have taken
// them from there. The shorter AddLandMark forms must keep them, while the longest form passes its
// own class 9.
TEST(GeoMapLandMarks, AddFormsTakeTheRestFromTheDefault) {
  TGeoMap m;
  TLandMark d = m.LandMarkDefault();
  d.Tag = 77;
  d.ClassFlag = 4;
  m.SetLandMarkDefault(d);
  m.AddLandMark(1, 2, 3);
  m.AddLandMark(1, 2, 3, "ident-too-long-for-the-field", 45000.5);
  m.AddLandMark(1, 2, 3, std::string(100, 'x'), 12, clRed);
  m.AddLandMark(1, 2, 3, lmSpade, 9, "id", 1.0, 5, clRed, clLime, 3, true, 45, 20);
  ASSERT_EQ(m.NumLandMarks(), 4);
  EXPECT_EQ(m.LandMarkData(1).Tag, 77);
  EXPECT_EQ(m.LandMarkData(1).Altitude, 3);
  // The identifier field holds 15 characters; the rest of the text is dropped without an error.
  EXPECT_EQ(m.LandMarkData(2).Identifier.str(), "ident-too-long-");
  EXPECT_EQ(m.LandMarkData(2).Time, 45000.5);
  // Caption text is cut in the same way, here from 100 characters to 80.
  EXPECT_EQ(m.LandMarkData(3).Caption.Text.str().size(), 80u);
  EXPECT_EQ(m.LandMarkData(3).Caption.Size, 12);
  EXPECT_EQ(m.LandMarkData(3).ClassFlag, 4);
  const TLandMark l4 = m.LandMarkData(4);
  EXPECT_EQ(l4.SymbolProps.Kind, lmSpade);
  EXPECT_EQ(l4.ClassFlag, 9);
  EXPECT_EQ(l4.SymbolProps.Length, 20);
  // Even the longest form has no font name parameter, so this value still comes from the default.
  EXPECT_EQ(l4.Caption.FontName, d.Caption.FontName);
}

// A removed landmark's place is taken by the last one, so order is not kept: taking index 2 out of
// 1 2 3 4 5 gives 1 5 3 4. Code that holds an index across a removal may then point at another
// landmark.
TEST(GeoMapLandMarks, RemovalsCompactFromTheBack) {
  // The expected result has two meanings: the forms by index and by nearest position return the
  // index removed, or 0 for none, while the radius and rectangle forms return how many went.
  // Wrappers around calls whose result is not used return 0.
  struct Case {
    const char* name;
    int (*remove)(TGeoMap&);
    int result;
    std::vector<int> left;
  };
  // Class arguments outside 0 to 255, such as -1, 300 and -5, match every class. With radius 1.5
  // around latitude 2 they take landmarks 1, 2 and 3, while class 2 takes only landmark 2, since 1
  // and 3 have classes 1 and 0.
  const Case cases[] = {
      {"index 2", [](TGeoMap& m) { return m.RemoveLandMark(2); }, 2, {1, 5, 3, 4}},
      {"index 0", [](TGeoMap& m) { return m.RemoveLandMark(0); }, 0, {1, 2, 3, 4, 5}},
      {"index 6", [](TGeoMap& m) { return m.RemoveLandMark(6); }, 0, {1, 2, 3, 4, 5}},
      {"index 5", [](TGeoMap& m) { return m.RemoveLandMark(5); }, 5, {1, 2, 3, 4}},
      {"radius 1 and 3",
       [](TGeoMap& m) { return m.RemoveLandMark(1, 0, 1, 0.5) + m.RemoveLandMark(3, 0, -1, 0.5); },
       2,
       {5, 2, 4}},
      {"radius all", [](TGeoMap& m) { return m.RemoveLandMark(3, 0, -1, 10.0); }, 5, {}},
      {"radius class 300", [](TGeoMap& m) { return m.RemoveLandMark(2, 0, 300, 1.5); }, 3, {5, 4}},
      {"radius class -5", [](TGeoMap& m) { return m.RemoveLandMark(2, 0, -5, 1.5); }, 3, {5, 4}},
      {"radius class 2", [](TGeoMap& m) { return m.RemoveLandMark(2, 0, 2, 1.5); }, 1, {1, 5, 3, 4}},
      {"rect inside",
       [](TGeoMap& m) {
         // The members run left, top, right, bottom, with longitude across and latitude upwards.
         // Latitudes between 1.5 and 3.5 hold landmarks 2 and 3; 5 moves into place 2, then 4 into
         // place 3, giving 1 5 4.
         return m.RemoveLandMark(TRectDouble{-1, 3.5, 1, 1.5}, -1);
       },
       2,
       {1, 5, 4}},
      {"rect edges",
       [](TGeoMap& m) {
         // A landmark on the border does not count as inside: 2 and 4 lie on the bottom and top
         // edges, so only 3 is removed.
         return m.RemoveLandMark(TRectDouble{-1, 4, 1, 2}, -1);
       },
       1,
       {1, 2, 5, 4}},
      {"rect upside down",
       [](TGeoMap& m) {
         // The top latitude has to be the larger one. Swapped edges are not put in order; they
         // simply match nothing.
         return m.RemoveLandMark(TRectDouble{-1, 1, 1, 5}, -1);
       },
       0,
       {1, 2, 3, 4, 5}},
      {"rect on the longitude",
       [](TGeoMap& m) {
         // The left edge is at longitude 0, where all five landmarks lie, so the border rule
         // excludes them although their latitudes fit.
         return m.RemoveLandMark(TRectDouble{0, 9, 1, 0}, -1);
       },
       0,
       {1, 2, 3, 4, 5}},
      {"nearest", [](TGeoMap& m) { return m.RemoveLandMark(2.2, 0, -1); }, 2, {1, 5, 3, 4}},
      {"nearest of class 0", [](TGeoMap& m) { return m.RemoveLandMark(1, 0, 0); }, 3, {1, 2, 5, 4}},
      {"all of class 2",
       [](TGeoMap& m) {
         // The uint8_t argument selects the removal by class. Landmarks 2 and 5 both have class 2,
         // so the one at the back, which would fill the gap, has to go as well.
         m.RemoveAllLandMarks(uint8_t{2});
         return 0;
       },
       0,
       {1, 4, 3}},
      {"last",
       [](TGeoMap& m) {
         m.RemoveLastLandMark();
         return 0;
       },
       0,
       {1, 2, 3, 4}},
  };
  // Each case gets a fresh map with five landmarks, so the moves made by one removal cannot affect
  // the next case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGeoMap m;
    AddNumbered(m, 5);
    EXPECT_EQ(c.remove(m), c.result);
    EXPECT_EQ(Tags(m), c.left);
  }
}

TEST(GeoMapLandMarks, EmptyListGivesZeroEverywhere) {
  TGeoMap m;
  EXPECT_EQ(m.RemoveLandMark(1), 0);
  EXPECT_EQ(m.RemoveLandMark(0, 0, -1), 0);
  EXPECT_EQ(m.RemoveLandMark(0, 0, -1, 5.0), 0);
  EXPECT_EQ(m.FindLandMark(0, 0, -1), 0);
  m.RemoveLastLandMark();
  // Removing the last landmark of an empty list must leave the count at 0 and not take it below.
  EXPECT_EQ(m.NumLandMarks(), 0);
}

TEST(GeoMapLandMarks, EventsComeBeforeEachChangeAndCanVeto) {
  TGeoMap m;
  std::vector<std::string> log;
  bool allow = true;
  // Allowed is passed by reference and carries the handler's answer back to the map. The logged
  // count is read inside the handler, which proves that the event comes before the list changes:
  // the first add reports 0 landmarks.
  m.OnLandMarkAction = [&](TObject*, bool& Allowed, TLandMarkAction Action, const TLandMark& LM) {
    log.push_back((Action == lmaAdd ? "add " : "remove ") + std::to_string(LM.Tag) + " " +
                  std::to_string(m.NumLandMarks()));
    Allowed = allow;
  };
  AddNumbered(m, 3);
  m.SetHighLightLandMark(2);
  allow = false;
  AddNumbered(m, 1);
  // The radius covers all three landmarks. Each one is asked about separately, and a refusal does
  // not stop the search, so the log gets three entries while the returned count stays 0.
  EXPECT_EQ(m.RemoveLandMark(2, 0, -1, 10.0), 0);
  EXPECT_EQ(m.RemoveLandMark(1), 0);
  m.RemoveLastLandMark();
  EXPECT_EQ(m.NumLandMarks(), 3);
  // Every change since the highlight was set has been refused and the list still holds three
  // landmarks, yet the highlight is expected to be gone.
  EXPECT_EQ(m.HighLightLandMark(), 0);
  allow = true;
  m.RemoveAllLandMarks();  // fires nothing
  // Each entry is action, tag and count at the time. The fourth is the refused add, then come
  // three from the radius removal, one from index 1 and one from the last landmark. Clearing the
  // whole list adds no entry, so a handler cannot prevent it.
  const std::vector<std::string> want = {"add 1 0",    "add 2 1",    "add 3 2",    "add 1 3",   "remove 1 3",
                                         "remove 2 3", "remove 3 3", "remove 1 3", "remove 3 3"};
  EXPECT_EQ(log, want);
  EXPECT_EQ(m.NumLandMarks(), 0);
}

// Storage comes in blocks of 1000, separate from the number of landmarks in use. The first 1000
// fit the initial block, number 1001 brings a second one, and removing them all returns the array
// to one block, not to zero.
TEST(GeoMapLandMarks, ArrayGrowsInBlocksAndShrinksWhenEmptied) {
  TGeoMapPeek m;
  AddNumbered(m, 1000);
  EXPECT_EQ(m.FLandMarks.size(), 1000u);
  AddNumbered(m, 1);
  EXPECT_EQ(m.FLandMarks.size(), 2000u);
  EXPECT_EQ(m.NumLandMarks(), 1001);
  EXPECT_EQ(m.RemoveLandMark(0, 0, -1, 1e6), 1001);
  EXPECT_EQ(m.FLandMarks.size(), 1000u);
}

TEST(GeoMapLandMarks, FindTakesTheFirstOfEquallyNear) {
  TGeoMap m;
  m.AddLandMark(1, 1, 0);
  m.AddLandMark(-1, -1, 0);
  m.AddLandMark(0.5, 0, 0);
  // Landmark 3 is 0.5 away, the other two about 1.41. The class argument -1 accepts any class; the
  // next call asks for class 5, which none has, and gets 0.
  EXPECT_EQ(m.FindLandMark(0, 0, -1), 3);
  EXPECT_EQ(m.FindLandMark(0, 0, 5), 0);
  m.RemoveLandMark(3);
  // Landmark 3 was the last, so the other two keep their places. They are equally far from the
  // origin, and the lower index wins.
  EXPECT_EQ(m.FindLandMark(0, 0, -1), 1);
  // Nearest does not mean at any distance: a position too far from every landmark gives 0, so
  // callers must check for it even when the list is not empty.
  EXPECT_EQ(m.FindLandMark(1e6, 0, -1), 0);  // beyond the search start
}

TEST(GeoMapLandMarksReader, FieldsAndKinds) {
  const std::string doc = std::string("<?xml version=\"1.0\"?>\n") + kRoot +
                          "<landmark lat=\"47,5\" long=\"16.25\" alti=\"300\" class=\"258\" usertag=\"-4\" "
                          "colorfg=\"FF00\" colorbg=\"0000ff\" size=\"6\" transp=\"TRUE\" dir=\"45\" leng=\"30\" "
                          "element=\"SQUARE\" id=\"Peak-with-a-long-name\" date=\"20240229133005\" captext=\"Hut\" "
                          "capsize=\"9\" capfnm=\"Arial\" capfgcol=\"ff\" capbgcol=\"ffffff\" captransp=\"false\" "
                          "capdir=\"90\" capdx=\"-3\" capdy=\"4\" caphal=\"2\" capval=\"1\" capfst=\"0101\"/>\n"
                          "<landmark element=\"Plus\" capfst=\"1\"/>\n"
                          "<landmark element=\"user-defined\"/>\n"
                          "<landmark element=\"star\"/>\n"
                          "<landmark/>\n"
                          "</gmlandmarks>\n"
                          "<landmark element=\"circle\"/>\n";
  TGeoMap m;
  // This landmark must be gone after loading: five are expected, not six, because a successful
  // load replaces the list. The circle after the closing root tag is not counted either.
  m.AddLandMark(9, 9, 9);
  ASSERT_TRUE(m.LoadLandMarks(WriteDoc("fields", doc), "SET1"));
  ASSERT_EQ(m.NumLandMarks(), 5);
  const TLandMark a = m.LandMarkData(1);
  // The document writes this latitude with a decimal comma, the longitude with a point; both are
  // accepted.
  EXPECT_DOUBLE_EQ(a.Latitude, 47.5);
  EXPECT_DOUBLE_EQ(a.Longitude, 16.25);
  EXPECT_EQ(a.Altitude, 300);
  // The class is kept in one byte, so 258 wraps to 258 - 256 = 2 and is not limited to 255.
  EXPECT_EQ(a.ClassFlag, 2);
  EXPECT_EQ(a.Tag, -4);
  EXPECT_EQ(a.SymbolProps.FGColor, 0xFF00);
  EXPECT_EQ(a.SymbolProps.BGColor, 0xFF);
  EXPECT_EQ(a.SymbolProps.Size, 6);
  EXPECT_TRUE(a.SymbolProps.Transparent);
  EXPECT_EQ(a.SymbolProps.Direction, 45);
  EXPECT_EQ(a.SymbolProps.Length, 30);
  EXPECT_EQ(a.SymbolProps.Kind, lmSquare);
  EXPECT_EQ(a.Identifier.str(), "Peak-with-a-lon");
  // The date is read as year, month, day, hour, minute and second without separators.
  EXPECT_DOUBLE_EQ(a.Time, EncodeDateTime(2024, 2, 29, 13, 30, 5, 0));
  EXPECT_EQ(a.Caption.Text.str(), "Hut");
  EXPECT_EQ(a.Caption.Size, 9);
  EXPECT_EQ(a.Caption.FontName, "Arial");
  EXPECT_EQ(a.Caption.FGColor, 0xFF);
  EXPECT_FALSE(a.Caption.Transparent);
  EXPECT_EQ(a.Caption.Direction, 90);
  EXPECT_EQ(a.Caption.dx, -3);
  EXPECT_EQ(a.Caption.dy, 4);
  EXPECT_EQ(a.Caption.HAlignment, taCenter);
  EXPECT_EQ(a.Caption.VAlignment, vaCenter);
  // Each digit of capfst switches one style, in the order bold, italic, underline, strikeout. Thus
  // 0101 means italic and strikeout, and the shorter text 1 in the second landmark means bold
  // alone.
  EXPECT_EQ(a.Caption.FontStyles, (TFontStyles{fsItalic, fsStrikeOut}));
  EXPECT_EQ(m.LandMarkData(2).SymbolProps.Kind, lmPlus);
  EXPECT_EQ(m.LandMarkData(2).Caption.FontStyles, TFontStyles{fsBold});
  EXPECT_EQ(m.LandMarkData(3).SymbolProps.Kind, lmUserDef);
  // An unknown element name does not reject the landmark; it becomes a cross, as does a tag
  // without the attribute.
  EXPECT_EQ(m.LandMarkData(4).SymbolProps.Kind, lmCross);
  const TLandMark e = m.LandMarkData(5);
  EXPECT_EQ(e.SymbolProps.Kind, lmCross);
  EXPECT_TRUE(e.Caption.FontStyles.Empty());
  EXPECT_EQ(e.Time, 0.0);
  EXPECT_EQ(e.Latitude, 0.0);
}

TEST(GeoMapLandMarksReader, RootLineSelection) {
  struct Case {
    const char* name;
    std::string doc;
    std::string id;
    bool result;
    int count;  // landmarks after reading (the map starts with one)
  };
  // Two landmarks tell this block from the placeholder and from the second blocks used below,
  // which hold one.
  const std::string lm = "<landmark lat=\"1\"/>\n<landmark lat=\"2\"/>\n</gmlandmarks>\n";
  // A refused load leaves the placeholder, hence false with 1. Ids are compared without regard to
  // case and after blanks, but not tabs, are stripped on both sides. A tag the reader does not
  // know ends the reading but keeps what was read so far, whereas corners is passed over and the
  // landmark behind it still counts.
  const Case cases[] = {
      {"first block", std::string(kRoot) + lm, "", true, 2},
      {"id matches blanks and case", "<GMLandmarks sig=\"zavrellon\" id=\" set1 \">\n" + lm, "Set1", true, 2},
      {"caller's blanks do not count", "<gmlandmarks sig=\"zavrellon\" id=\" a \">\n" + lm, " a ", true, 2},
      {"blanks alone find the blank id",
       std::string(kRoot) + lm + "<gmlandmarks sig=\"zavrellon\" id=\"  \">\n<landmark/>\n", " ", true, 1},
      {"id inside another value", "<gmlandmarks note='x' cap=\"id=&quot;a\" sig=\"zavrellon\" id=\"b\">\n" + lm, "b",
       true, 2},
      {"other id", std::string(kRoot) + lm, "set2", false, 1},
      {"no signature", "<gmlandmarks id=\"set1\">\n" + lm, "", false, 1},
      {"second block", std::string(kRoot) + lm + "<gmlandmarks sig=\"zavrellon\" id=\"two\">\n<landmark/>\n", "two",
       true, 1},
      {"tags on the root line unseen", "<gmlandmarks sig=\"zavrellon\"><landmark/>\n<landmark/></gmlandmarks>", "",
       true, 1},
      {"unknown tag ends", std::string(kRoot) + "<landmark/>\n<foo/>\n<landmark/>\n", "", true, 1},
      {"listed tags passed over", std::string(kRoot) + "<corners>x</corners><landmark/>\n</geomap><landmark/>", "",
       true, 1},
      {"empty file", "", "", false, 1},
      {"line ends in the id as references", "<gmlandmarks sig=\"zavrellon\" id=\"a&#13;&#10;b\">\n" + lm, "A\r\nB",
       true, 2},
      // Only blanks are stripped: a tab is part of the id.
      {"a tab is part of the id", "<gmlandmarks sig=\"zavrellon\" id=\"\ta\">\n" + lm, " \tA", true, 2},
      {"a tab is not stripped from the document's id", "<gmlandmarks sig=\"zavrellon\" id=\"\ta\">\n" + lm, "a", false,
       1},
      {"a tab is not stripped from the caller's id", "<gmlandmarks sig=\"zavrellon\" id=\"a\">\n" + lm, "a\t", false,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGeoMap m;
    m.AddLandMark(9, 9, 9);
    EXPECT_EQ(m.LoadLandMarks(WriteDoc("root", c.doc), c.id), c.result);
    EXPECT_EQ(m.NumLandMarks(), c.count);
  }
  TGeoMap m;
  // A file that does not exist is answered with false, not with an exception.
  EXPECT_FALSE(m.LoadLandMarks("/nonexistent/folder/lm.xml", ""));
}

namespace {

// Every field of a landmark, for comparing two of them.
std::string LandMarkFields(const TLandMark& L) {
  // The %a format writes a double in hexadecimal without rounding, so two texts are equal only if
  // the values are exactly equal. A decimal format could hide a small difference.
  const auto num = [](double v) {
    char b[40];
    std::snprintf(b, sizeof b, "%a ", v);
    return std::string(b);
  };
  const TSymbolProperties& s = L.SymbolProps;
  const TLMTextProperties& c = L.Caption;
  std::string t = num(L.Latitude) + num(L.Longitude) + num(L.Altitude) + num(L.Time) + L.Identifier.str() + "|";
  for (const int v : {int(L.ClassFlag),
                      int(L.Tag),
                      int(s.Kind),
                      int(s.Size),
                      int(s.FGColor),
                      int(s.BGColor),
                      int(s.Transparent),
                      int(s.Direction),
                      int(s.Length),
                      int(c.Size),
                      int(c.FGColor),
                      int(c.BGColor),
                      int(c.Transparent),
                      int(c.dx),
                      int(c.dy),
                      int(c.Direction),
                      int(c.HAlignment),
                      int(c.VAlignment),
                      int(c.FontStyles.Contains(fsBold)),
                      int(c.FontStyles.Contains(fsItalic)),
                      int(c.FontStyles.Contains(fsUnderline)),
                      int(c.FontStyles.Contains(fsStrikeOut))})
    t += std::to_string(v) + " ";
  return t + c.Text.str() + "|" + c.FontName;
}

}  // namespace

// A document cut at any byte gives the landmarks whose tags it holds whole, each as the whole
// document gives it: a tag that the file ends inside (before its ">") is dropped, never read as
// a landmark with its values cut short. Once the root line is found the answer is true; before
// it false, the landmarks untouched. Both reading forms (by name, and an open file) alike.
TEST(GeoMapLandMarksReader, CutDocumentsGainNoLandmark) {
  const std::string doc =
      "<?xml version=\"1.0\"?>\r\n<gmlandmarks sig=\"Zavrellon\" id=\"set1\">\r\n"
      "<landmark lat=\"45.5\" long=\"7.25\" size=\"12\" />\r\n"
      "<landmark lat=\"45.5\" long=\"7.75\" size=\"9\" element=\"circle\" captext=\"Village\" id=\"v2\" "
      "colorfg=\"00FF00FF\" date=\"20240229133005\"/>\r\n"
      "<landmark lat=\"-3.125\" long=\"-60\" alti=\"1234.5\" class=\"4\" usertag=\"77\" capfst=\"1010\"/>\r\n"
      "</gmlandmarks>\r\n";
  TGeoMap whole;
  ASSERT_TRUE(whole.LoadLandMarks(WriteDoc("cut-whole", doc), ""));
  ASSERT_EQ(whole.NumLandMarks(), 3);
  // The root line counts as found once the nine letters of the signature are there, even when its
  // closing quote and the id are still cut off. That is the 9 in the test for found below.
  const size_t root = doc.find("Zavrellon\"");
  std::vector<size_t> tagEnds;  // one past the ">" of each landmark tag
  for (size_t p = doc.find("<landmark"); p != std::string::npos; p = doc.find("<landmark", p + 1))
    tagEnds.push_back(doc.find('>', p) + 1);
  const std::string name = WriteDoc("cut", "");
  TGeoMap maps[2];  // by name, open file
  for (size_t n = 0; n <= doc.size(); ++n) {
    SCOPED_TRACE(doc.substr(0, n));
    const std::string cut = doc.substr(0, n);
    // Binary mode keeps the carriage returns and line feeds as they are, so the file holds exactly
    // n bytes. The temporary stream closes here, before the file is read.
    std::ofstream(name, std::ios::binary | std::ios::trunc) << cut;
    const bool found = n >= root + 9;
    // With the root found, the placeholder is gone and only tags ending at or before byte n count,
    // which can be 0. Without it, the 1 is the untouched placeholder.
    const int count =
        found ? static_cast<int>(std::count_if(tagEnds.begin(), tagEnds.end(), [n](size_t e) { return e <= n; })) : 1;
    for (const bool openFile : {false, true}) {
      SCOPED_TRACE(openFile ? "open file" : "by name");
      TGeoMap& m = maps[openFile];
      // The two maps are reused for every cut, so each has to be put back to the single
      // placeholder before the next load.
      m.RemoveAllLandMarks();
      m.AddLandMark(9, 9, 9);
      bool result = false;
      if (openFile) {
        // In this form the caller opens the file and closes it again; the map only reads from it.
        TextFile f(name);
        f.Reset();
        result = m.ReadLandMarksFromOpenXMLFile(f, "");
        f.CloseFile();
      } else {
        result = m.LoadLandMarks(name, "");
      }
      EXPECT_EQ(result, found);
      ASSERT_EQ(m.NumLandMarks(), count);
      // When the root was not found, landmark 1 is the placeholder and has no counterpart in the
      // whole document, so the comparison is skipped.
      for (int i = 1; found && i <= count; ++i)
        EXPECT_EQ(LandMarkFields(m.LandMarkData(i)), LandMarkFields(whole.LandMarkData(i))) << i;
    }
  }
}

// Values too large for a field are brought into its range, while choices and dates that make no
// sense fall back: alignments 7 and 200 become left and top, and a date with month 13 and hour 25
// becomes 0.
TEST(GeoMapLandMarksReader, OutOfRangeValuesAreClamped) {
  const std::string doc = std::string(kRoot) +
                          "<landmark size=\"2147483647\" leng=\"-99999999\" dir=\"-2147483648\" capsize=\"99999999\" "
                          "capdx=\"99999999999\" capdy=\"-99999999\" caphal=\"7\" capval=\"200\" lat=\"1e400\" "
                          "date=\"20241399250000\"/>\n";
  TGeoMap m;
  ASSERT_TRUE(m.LoadLandMarks(WriteDoc("clamp", doc), ""));
  const TLandMark l = m.LandMarkData(1);
  EXPECT_LE(l.SymbolProps.Size, 1000);
  EXPECT_GE(l.SymbolProps.Length, 0);
  EXPECT_GE(l.SymbolProps.Direction, -3600);
  EXPECT_LE(l.Caption.Size, 500);
  EXPECT_LE(l.Caption.dx, 10000);
  EXPECT_GE(l.Caption.dy, -10000);
  EXPECT_EQ(l.Caption.HAlignment, taLeftJustify);
  EXPECT_EQ(l.Caption.VAlignment, vaTop);
  EXPECT_EQ(l.Time, 0.0);
  // Drawing the clamped symbol stays within the canvas.
  TBitmap b;
  b.SetSize(20, 20);
  TCanvas c(&b);
  // Goes through every symbol kind, with the limited caption offset serving as the arrow length.
  // There is no pixel check; the drawing only has to finish.
  for (int k = 0; k <= lmUserDef; ++k)
    DrawLandMarkSymbolOnCanvas(&c, 10, 10, static_cast<TLandMarkElement>(k), clRed, clBlue, l.SymbolProps.Size,
                               l.SymbolProps.Direction, l.Caption.dx, false);
}

TEST(GeoMapLandMarksDraw, FixedPixels) {
  struct Case {
    const char* name;
    TLandMarkElement kind;
    bool transparent;
    int dir;
    std::vector<std::pair<TPoint, TColor>> pixels;
  };
  // With centre 10 and size 4 a plus reaches from 6 to 14, and its halo one pixel further, so (9,
  // 5) has the background colour. Direction 0 points up and 90 to the right: the triangle's tip
  // moves from (10, 6) to (14, 10).
  const TColor fg = clRed, bg = clBlue, none = clWhite;
  // Centre (10, 10), size 4, length 8.
  const Case cases[] = {
      {"user-defined draws nothing", lmUserDef, false, 0, {{{10, 10}, none}, {{6, 6}, none}}},
      {"plus", lmPlus, true, 0, {{{10, 6}, fg}, {{10, 14}, fg}, {{14, 10}, fg}, {{11, 11}, none}}},
      {"plus with halo", lmPlus, false, 0, {{{10, 10}, fg}, {{11, 11}, bg}, {{9, 5}, bg}}},
      {"triangle at 90", lmTriangle, true, 90, {{{14, 10}, fg}, {{10, 6}, none}}},
      {"triangle at 0", lmTriangle, true, 0, {{{10, 6}, fg}}},
      {"square outline", lmSquare, true, 0, {{{6, 6}, fg}, {{14, 14}, fg}, {{10, 10}, none}}},
      {"square filled", lmSquare, false, 0, {{{10, 10}, bg}, {{7, 7}, fg}}},
      {"circle outline", lmCircle, true, 0, {{{10, 10}, none}}},
      {"arrow from to the right", lmArrowFrom, true, 90, {{{10, 10}, fg}, {{17, 10}, fg}, {{10, 9}, none}}},
      {"spade", lmSpade, true, 0, {{{10, 6}, fg}, {{14, 10}, fg}, {{10, 10}, none}}},
      {"cross", lmCross, true, 0, {{{6, 6}, fg}, {{14, 14}, fg}, {{14, 6}, fg}, {{10, 9}, none}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBitmap b;
    // An odd side of 21 puts (10, 10) in the middle, with room for the arrow of length 8. Filling
    // with white first means that a white pixel was not drawn on.
    b.SetSize(21, 21);
    TCanvas cv(&b);
    cv.Brush()->SetColor(none);
    cv.FillRect(TRect{0, 0, 21, 21});
    DrawLandMarkSymbolOnCanvas(&cv, 10, 10, c.kind, fg, bg, 4, c.dir, 8, c.transparent);
    for (const auto& [p, col] : c.pixels) EXPECT_EQ(cv.Pixels(p.X, p.Y), col) << p.X << "," << p.Y;
  }
}

// The transparent circle draws its outline with a clear brush and gives the caller's style
// back, so a filled symbol drawn next on the same canvas is filled.
TEST(GeoMapLandMarksDraw, TransparentCircleKeepsTheCallersBrushStyle) {
  TBitmap b;
  b.SetSize(41, 21);
  TCanvas cv(&b);
  cv.Brush()->SetColor(clWhite);
  cv.FillRect(TRect{0, 0, 41, 21});
  for (const TBrushStyle style : {bsSolid, bsClear}) {
    cv.Brush()->SetStyle(style);
    DrawLandMarkSymbolOnCanvas(&cv, 10, 10, lmCircle, clRed, clBlue, 6, 0, 0, true);
    EXPECT_EQ(cv.Brush()->Style(), style);
  }
  // Both circles so far were transparent, so their centre still shows the canvas.
  EXPECT_EQ(cv.Pixels(10, 10), clWhite);
  // The loop ended with a clear brush; it has to be solid again, or the square below would have no
  // fill to check.
  cv.Brush()->SetStyle(bsSolid);
  DrawLandMarkSymbolOnCanvas(&cv, 10, 10, lmCircle, clRed, clBlue, 6, 0, 0, true);
  DrawLandMarkSymbolOnCanvas(&cv, 30, 10, lmSquare, clRed, clBlue, 6, 0, 0, false);
  // The square's centre is blue only if the circle before it gave back the solid style.
  EXPECT_EQ(cv.Pixels(30, 10), clBlue);
}

namespace {

// A white canvas of 21 x 21 pixels with one symbol drawn on it, in red on yellow, direction 30.
std::vector<TColor> SymbolPicture(int X, int Y, TLandMarkElement Kind, int Size, int Length, bool Transparent) {
  TBitmap b;
  b.SetSize(21, 21);
  TCanvas cv(&b);
  cv.Brush()->SetColor(clWhite);
  cv.FillRect(TRect{0, 0, 21, 21});
  DrawLandMarkSymbolOnCanvas(&cv, X, Y, Kind, clRed, clYellow, Size, 30, Length, Transparent);
  // Pixels are stored row by row, so (x, y) is at y * 21 + x; the lookup in the next test depends
  // on this order.
  std::vector<TColor> px;
  for (int y = 0; y < 21; ++y)
    for (int x = 0; x < 21; ++x) px.push_back(cv.Pixels(x, y));
  return px;
}

}  // namespace

// Symbols at any position with any size and arrow length. A symbol whose size or length is
// beyond the integer range shows on the canvas what the same symbol of 2^29 shows (which the
// canvas draws as it is); a small symbol at the ends of the range leaves the canvas as it was;
// and a symbol centred at the end of the range reaches the canvas where its lines run: the
// plus's arm along its row, the cross's diagonal, the square's outline and fill from its corner,
// the rim of a circle of radius INT_MAX through the canvas.
TEST(GeoMapLandMarksDraw, AnyPositionSizeAndLength) {
  constexpr int big = 1 << 29;
  // Only the two ends of the integer range are replaced, by 2^29 or its negative; ordinary sizes
  // pass through. This gives the reference picture for an extreme symbol.
  const auto clampTo = [](int V) { return V == INT_MAX ? big : (V == INT_MIN ? -big : V); };
  const std::vector<TColor> blank(21 * 21, clWhite);
  for (int k = 0; k <= lmUserDef; ++k) {
    const auto kind = static_cast<TLandMarkElement>(k);
    SCOPED_TRACE(std::string(LMTypeNames[static_cast<size_t>(k)]));
    const bool arrow = kind == lmArrowFrom || kind == lmArrowTo;
    for (const bool transparent : {false, true})
      for (const int size : {7, INT_MAX, INT_MIN})
        for (const int length : {8, INT_MAX, INT_MIN}) {
          // Length matters only to the two arrows, so other kinds are drawn with one length.
          if (!arrow && length != 8) continue;
          SCOPED_TRACE(std::to_string(size) + " length " + std::to_string(length) +
                       (transparent ? " transparent" : ""));
          // The values -5 and 25 lie off the canvas, but a symbol of size 7 still reaches columns
          // 2 and 18, so clipping at the edges is covered too.
          for (const int x : {INT_MIN, -5, 10, 25, INT_MAX})
            for (const int y : {INT_MIN, -5, 10, 25, INT_MAX}) {
              SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
              const std::vector<TColor> px = SymbolPicture(x, y, kind, size, length, transparent);
              // Far symbols of normal size must leave the canvas blank, and near ones of extreme
              // size must match the reference. The other combinations are drawn without a
              // comparison here; some far and huge ones are checked pixel by pixel below.
              const bool far = x == INT_MIN || x == INT_MAX || y == INT_MIN || y == INT_MAX;
              if (far && size == 7 && length == 8) {
                EXPECT_EQ(px, blank);
              } else if (!far && (size != 7 || length != 8)) {
                EXPECT_EQ(px, SymbolPicture(x, y, kind, clampTo(size), clampTo(length), transparent));
              }
            }
        }
  }
  const auto at = [](const std::vector<TColor>& Px, int X, int Y) { return Px[static_cast<size_t>(Y * 21 + X)]; };
  // The plus's horizontal arm from (INT_MAX - INT_MAX, 10) on: row 10, nothing else.
  std::vector<TColor> px = SymbolPicture(INT_MAX, 10, lmPlus, INT_MAX, 8, true);
  for (int y = 0; y < 21; ++y)
    for (int x = 0; x < 21; ++x) EXPECT_EQ(at(px, x, y), y == 10 ? clRed : clWhite) << x << "," << y;
  // The cross's diagonal from (0, 0) on.
  px = SymbolPicture(INT_MAX, INT_MAX, lmCross, INT_MAX, 8, true);
  for (int y = 0; y < 21; ++y)
    for (int x = 0; x < 21; ++x) EXPECT_EQ(at(px, x, y), x == y ? clRed : clWhite) << x << "," << y;
  // The filled square from its corner (0, 0): outline in the fill colour along row and column
  // 0, the rectangle's frame along row and column 1, the fill beyond.
  px = SymbolPicture(INT_MAX, INT_MAX, lmSquare, INT_MAX, 8, false);
  for (int y = 0; y < 21; ++y)
    for (int x = 0; x < 21; ++x)
      EXPECT_EQ(at(px, x, y), x == 0 || y == 0 ? clYellow : (x == 1 || y == 1 ? clRed : clYellow)) << x << "," << y;
  // A circle centred INT_MAX - 9 pixels left of column 0 with radius INT_MAX: its rim runs down
  // column 8 or 9, filled to the left, nothing to the right.
  px = SymbolPicture(INT_MIN + 10, 10, lmCircle, INT_MAX, 8, false);
  // The rim is at INT_MIN + 10 + INT_MAX = 9. With such a radius it does not bend visibly over 21
  // rows, but rounding may put it in column 8, so both are accepted. Columns 3 and 12 are well
  // clear of it on either side.
  for (int y = 0; y < 21; ++y) {
    EXPECT_EQ(at(px, 3, y), clYellow) << y;
    EXPECT_TRUE(at(px, 8, y) == clRed || at(px, 9, y) == clRed) << y;
    EXPECT_EQ(at(px, 12, y), clWhite) << y;
  }
  // The same circle without a fill: the left side stays white while the rim must still be there.
  px = SymbolPicture(INT_MIN + 10, 10, lmCircle, INT_MAX, 8, true);
  for (int y = 0; y < 21; ++y) {
    EXPECT_EQ(at(px, 3, y), clWhite) << y;
    EXPECT_TRUE(at(px, 8, y) == clRed || at(px, 9, y) == clRed) << y;
  }
}
