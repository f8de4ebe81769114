/*
 * Exercises TFeatureMatrix, a table of text values addressed by feature and object, both counted
 * from 1, with a properties object for each feature. The fixture supplies a named matrix, a
 * counter of its change events and a temporary directory; FillSample and kSample hold the same
 * content as calls and as file text. The tests save and load that content, feed the reader damaged
 * files, and check how a feature's kind governs which values may be written and read. Structural
 * edits, naming, ownership of properties and the underlying number-text checks follow.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "qel/base/Qel_dstruct.h"
#include "qel/base/Qel_dstruct/internal/numtext.h"
#include "qel/platform/rtl/datetime.h"
#include "qel/platform/rtl/exceptions.h"
#include "qel/platform/rtl/formatsettings.h"
#include "qel/platform/rtl/textfile.h"
#include "qel/platform/rtl/textformat.h"
#include "tests/support/fifo.h"
#include "tests/support/temp_dir.h"

namespace qel {
namespace {

using qeltest::ReadBytes;
using qeltest::WriteBytes;

// Message of the exception that F raises as E, or "" when it raises none.
template <class E>
std::string MessageOf(const std::function<void()>& F) {
  // An exception of a type other than E is not caught here and fails the calling test. A result of
  // "" therefore means that F ran to its end, or that E carried an empty message.
  try {
    F();
  } catch (const E& e) {
    return e.what();
  }
  return {};
}

// Every test starts with a fresh, empty matrix. The name FM matters because error messages begin
// with Component "FM": and are compared in full.
class FeatureMatrixTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m.SetName("FM");
    // Counting the events lets a test tell a write that took effect from one that was refused or
    // ignored. Tests reset the counter after their own setup.
    m.OnChange = [this](TObject* Sender) {
      EXPECT_EQ(Sender, &m);
      ++changes;
    };
  }
  // Two features (integer, string) and three objects.
  static void FillSample(TFeatureMatrix& x) {
    // The order matters: properties can be set only for features that exist, and a value is
    // refused while its feature's kind is undefined. So the shape comes first, then the kinds,
    // then the values. Cells (1,2) and (2,3) are left unset on purpose.
    x.Resize(2, 3);
    TFeatMatProps* p = x.GetFeatProps(1);
    p->SetFeatNum(10);
    p->SetFeatName("count");
    p->SetFeatKind(fkInteger);
    p->SetComment("how many");
    p->SetPresetValues("1;2;3");
    p->SetSorted(true);
    p = x.GetFeatProps(2);
    p->SetFeatNum(20);
    p->SetFeatName("label");
    p->SetFeatKind(fkString);
    x.SetFeatValStr(1, 1, "5");
    x.SetFeatValStr(2, 1, "abc def");
    x.SetFeatValStr(2, 2, "x");
    x.SetFeatValStr(1, 3, "-7");
  }
  // With the default name, each call replaces the previous file, which suits loops over many
  // variants.
  std::string Put(const std::string& Bytes, const std::string& Name = "f.txt") {
    const std::string f = dir.File(Name);
    WriteBytes(f, Bytes);
    return f;
  }
  TFeatureMatrix m;
  int changes = 0;
  qeltest::TempDir dir;
};

// The featdef line gives the feature count and the format version, followed by six property lines
// for each feature. The featvals line gives the counts of features and objects, and each value
// line holds feature, object and text, going through the objects in turn. The unset cells (1,2)
// and (2,3) have no line. Empty properties keep the blank after their name, which matters for the
// byte comparison.
const char kSample[] =
    "#featdef 2 1\r\n"
    "1 fplFeatNum 10\r\n"
    "1 fplFeatName count\r\n"
    "1 fplFeatKind fkInteger\r\n"
    "1 fplComment how many\r\n"
    "1 fplPresets 1;2;3\r\n"
    "1 fplSorted TRUE\r\n"
    "2 fplFeatNum 20\r\n"
    "2 fplFeatName label\r\n"
    "2 fplFeatKind fkString\r\n"
    "2 fplComment \r\n"
    "2 fplPresets \r\n"
    "2 fplSorted FALSE\r\n"
    "#featvals 2 3\r\n"
    "1 1 5\r\n"
    "2 1 abc def\r\n"
    "2 2 x\r\n"
    "1 3 -7\r\n"
    "#featend\r\n";

TEST_F(FeatureMatrixTest, FileRoundTripsByteForByte) {
  FillSample(m);
  // The pointer is a mere marker: it is not written to the file, and the loaded copy has a null
  // GUIElem.
  m.GetFeatProps(1)->SetGUIElem(&changes);
  const std::string f = dir.File("a.txt");
  m.Save(f);
  EXPECT_EQ(ReadBytes(f), kSample);

  TFeatureMatrix b;
  int loaded = 0;
  b.OnChange = [&](TObject*) { ++loaded; };
  EXPECT_EQ(b.Load(f), 0);
  // A whole load counts as one change, however many cells it fills.
  EXPECT_EQ(loaded, 1);
  ASSERT_EQ(b.NFeatures(), 2);
  ASSERT_EQ(b.NObjects(), 3);
  for (int i = 1; i <= 2; ++i) {
    const TFeatMatProps* p = m.GetFeatProps(i);
    const TFeatMatProps* q = b.GetFeatProps(i);
    EXPECT_EQ(q->FeatNum(), p->FeatNum());
    EXPECT_EQ(q->FeatName(), p->FeatName());
    EXPECT_EQ(q->FeatKind(), p->FeatKind());
    EXPECT_EQ(q->Comment(), p->Comment());
    EXPECT_EQ(q->PresetValues(), p->PresetValues());
    EXPECT_EQ(q->Sorted(), p->Sorted());
    EXPECT_EQ(q->GUIElem(), nullptr);
    for (int o = 1; o <= 3; ++o) EXPECT_EQ(b.GetFeatValStr(i, o), m.GetFeatValStr(i, o));
  }
  const std::string g = dir.File("b.txt");
  // Saving what was loaded must reproduce the same bytes, so neither direction may drop or
  // reformat anything.
  b.Save(g);
  EXPECT_EQ(ReadBytes(g), kSample);

  // An empty name is written without a value and comes back as the default.
  b.GetFeatProps(2)->SetFeatName("");
  b.Save(g);
  TFeatureMatrix c;
  EXPECT_EQ(c.Load(g), 0);
  // The default applies to the name; an empty comment comes back empty.
  EXPECT_EQ(c.GetFeatProps(2)->FeatName(), "undefined");
  EXPECT_EQ(c.GetFeatProps(2)->Comment(), "");
}

TEST_F(FeatureMatrixTest, ReaderLeavesTheFileAfterTheLastLineRead) {
  // Ordinary lines and unknown sections before the first known one are skipped. Reading stops
  // right behind #featend, so a caller can keep further content in the same file.
  const std::string f = Put(std::string("junk\r\n#nosection here\r\n") + kSample + "after\r\n");
  TextFile t(f);
  t.Reset();
  changes = 0;
  EXPECT_EQ(m.LoadFromOpenFile(t), 0);
  EXPECT_EQ(changes, 1);
  std::string line;
  t.ReadLn(line);
  EXPECT_EQ(line, "after");
  EXPECT_EQ(m.GetFeatValStr(2, 1), "abc def");
}

TEST_F(FeatureMatrixTest, LoadResultCodes) {
  // The codes are 0 for success, -1 when the file does not exist, -2 when it has no known section,
  // and -3 when a section is malformed or the file cannot be read.
  struct Case {
    const char* name;
    std::string text;
    int code;
  };
  // Some cases below cut this text by length: the last line is 19 characters with its line end and
  // the first is 16. Changing either line means changing those numbers.
  const std::string six =
      "1 fplFeatNum 1\r\n1 fplFeatName a\r\n1 fplFeatKind fkString\r\n1 fplComment\r\n"
      "1 fplPresets\r\n1 fplSorted FALSE\r\n";
  // The large numbers have their reasons. 4294967297 is 2^32 + 1 and would pass as 1 if it were
  // cut to 32 bits, and 100000 * 100000 cells exceed the range of a 32-bit count. Counts that the
  // file's own lines do not support are refused, while 1000 features without properties are still
  // accepted. A featdef section of another version is skipped without an error.
  const Case cases[] = {
      {"no sections", "hello\r\nworld\r\n", -2},
      {"empty file", "", -2},
      {"blank after #", "# featvals 1 1\r\n1 1 x\r\n", -2},
      {"word in featvals", "#featvals two 3\r\n", -3},
      {"one number in featvals", "#featvals 2\r\n", -3},
      {"negative featvals", "#featvals -1 2\r\n", -3},
      {"featvals beyond 32 bits", "#featvals 4294967297 1\r\n", -3},
      {"too many values", "#featvals 100000 100000\r\n", -3},
      // Features without properties lines cost a properties object each, objects or not.
      {"features without objects", "#featvals 2147483647 0\r\n", -3},
      {"features without properties", "#featvals 16777216 1\r\n", -3},
      {"more features than featdef backs", "#featdef 1 1\r\n" + six + "#featvals 4000000 0\r\n", -3},
      {"a few features without properties", "#featvals 1000 0\r\n", 0},
      {"feature index beyond", "#featvals 2 2\r\n3 1 x\r\n#featend\r\n", -3},
      {"object index 0", "#featvals 2 2\r\n1 0 x\r\n", -3},
      {"value line without numbers", "#featvals 1 1\r\n x\r\n", -3},
      {"truncated featdef", "#featdef 3 1\r\n1 fplFeatNum 1\r\n", -3},
      {"featdef count the file lacks", "#featdef 2000000000 1\r\n1 fplFeatNum 1\r\n", -3},
      {"negative featdef", "#featdef -5 1\r\n", -3},
      {"property index beyond", "#featdef 1 1\r\n" + six.substr(0, six.size() - 19) + "2 fplSorted TRUE\r\n", -3},
      {"property line without number", "#featdef 1 1\r\n" + six.substr(0, six.size() - 19) + "fplSorted TRUE\r\n", -3},
      {"bad FeatNum", "#featdef 1 1\r\n1 fplFeatNum abc\r\n" + six.substr(16), -3},
      {"FeatNum beyond 32 bits", "#featdef 1 1\r\n1 fplFeatNum 99999999999\r\n" + six.substr(16), -3},
      {"featdef alone", "#featdef 1 1\r\n" + six, 0},
      {"other version", "#featdef 2 7\r\nanything\r\n", 0},
      {"words in any case", "#FeatVals 1 1\r\n1 1 v\r\n#FEATEND\r\n", 0},
      {"without featend", "#featvals 1 2\r\n1 2 v", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(m.Load(Put(c.text)), c.code) << c.name;
    // Even after a failed load, every feature that the matrix reports must have a properties
    // object. The same matrix is reused, so leftovers of one case meet the next.
    for (int f = 1; f <= m.NFeatures(); ++f) ASSERT_NE(m.GetFeatProps(f), nullptr);
  }
  EXPECT_EQ(m.Load(dir.File("missing.txt")), -1);
  EXPECT_EQ(m.Load(dir.File("nodir/missing.txt")), -1);
  // A FIFO cannot be read as a file: refused at once, never waited on.
  ASSERT_TRUE(qeltest::MakeFifo(dir.File("fifo")));
  // The expected code -3 is negated to hand back a small positive number from the child.
  EXPECT_EQ(qeltest::InChildWithin([&] { return -m.Load(dir.File("fifo")); }), 3);
}

TEST_F(FeatureMatrixTest, ReaderDetails) {
  // Each feature has six property lines here, in free order; GUIElem and the unknown name stand
  // where other properties are left out. Property names, kinds and truth words are matched without
  // regard to case where the text varies it.
  const std::string defs =
      "#featdef 2 1\r\n"
      "1 fplFeatNum  -4\r\n"
      "1 fplFeatName   spaced name  \r\n"
      "1 fplFeatKind FKINTEGER\r\n"
      "1 fplGUIElem 1234\r\n"
      "1 fplSorted True\r\n"
      "1 fplPresets a b\r\n"
      "2 fplFeatKind fkBogus\r\n"
      "2 fplComment c\r\n"
      "2 fplFeatNum 3\r\n"
      "2 fplSorted yes\r\n"
      "2 fplUnknown z\r\n"
      "2 fplFeatName\r\n";
  // Three things are tested at once: blanks around a value are dropped, a value for the undefined
  // feature 3 is stored unchecked, and an empty line ends the section.
  EXPECT_EQ(m.Load(Put(defs + "#featvals 3 2\r\n1 2   9000000000  \r\n3 1 extra\r\n\r\n1 1 unread\r\n")), 0);
  ASSERT_EQ(m.NFeatures(), 3);  // the values section's count wins
  EXPECT_EQ(m.NObjects(), 2);
  const TFeatMatProps* p = m.GetFeatProps(1);
  EXPECT_EQ(p->FeatNum(), -4);
  // One blank separates the property name from its text. Of the three blanks in the file, two
  // therefore remain, while the trailing ones are removed.
  EXPECT_EQ(p->FeatName(), "  spaced name");
  EXPECT_EQ(p->FeatKind(), fkInteger);
  EXPECT_TRUE(p->Sorted());
  EXPECT_EQ(p->PresetValues(), "a b");
  p = m.GetFeatProps(2);
  // An unknown kind falls back to fkUndefined without failing the load, unlike an unreadable
  // FeatNum, which gives -3.
  EXPECT_EQ(p->FeatKind(), fkUndefined);
  EXPECT_EQ(p->FeatNum(), 3);
  // A word other than true in any case counts as false here; "yes" is no error.
  EXPECT_FALSE(p->Sorted());
  EXPECT_EQ(p->FeatName(), "undefined");
  EXPECT_EQ(m.GetFeatProps(3)->FeatName(), "undefined");
  // The text is kept whole; as an integer it lies beyond the 32-bit range.
  EXPECT_EQ(m.GetFeatValStr(1, 2), "9000000000");
  EXPECT_THROW(m.GetFeatValInt(1, 2), EConvertError);
  EXPECT_EQ(m.GetFeatValStr(1, 1), "");  // after the empty line: not read
  // Giving the feature a kind does not clear its cells, so the text loaded earlier becomes
  // readable.
  m.SetFeatType(3, 3, fkString);
  EXPECT_EQ(m.GetFeatValStr(3, 1), "extra");
}

// Every prefix of a valid file, and every byte of it replaced, loads without a crash and leaves
// a consistent matrix.
TEST_F(FeatureMatrixTest, TruncatedAndCorruptedFiles) {
  const std::string sample = kSample;
  auto check = [&](const std::string& bytes) {
    const int r = m.Load(Put(bytes));
    // -1 is left out because the file exists each time.
    EXPECT_TRUE(r == 0 || r == -2 || r == -3) << r;
    for (int f = 1; f <= m.NFeatures(); ++f)
      for (int o = 1; o <= m.NObjects(); ++o) {
        // Damage may have left the kind undefined, and reading such a feature raises. Setting it
        // to string makes each cell readable, so the loop tests the storage and not the kind
        // rules.
        m.GetFeatProps(f)->SetFeatKind(fkString);
        (void)m.GetFeatValStr(f, o);
      }
  };
  for (size_t n = 0; n <= sample.size(); ++n) check(sample.substr(0, n));
  // The first two lines take 14 and 17 characters, so the cut at 40 falls 9 characters into the
  // third line, before the section has its promised lines.
  EXPECT_EQ(m.Load(Put(sample.substr(0, 40))), -3);  // inside the properties
  for (size_t i = 0; i < sample.size(); ++i)
    for (char ch : {'9', '-', ' ', '#', '\n', 'x', '0'}) {
      std::string bytes = sample;
      bytes[i] = ch;
      check(bytes);
    }
}

TEST_F(FeatureMatrixTest, ValueChecksByKind) {
  m.Resize(1, 1);
  struct Case {
    // An empty reason marks an accepted text. Otherwise it is the message behind the component
    // prefix.
    TFeatKind kind;
    const char* text;
    const char* reason;  // empty when accepted
  };
  // An integer needs an optional sign and digits throughout, whereas the floating point check is
  // satisfied by a number at the start, with an exponent of at most 4200. Empty text passes for
  // all kinds but undefined. Passing this check does not mean that a typed getter can convert the
  // text later.
  const Case cases[] = {
      {fkUndefined, "1", "feature 1 is undefined"},
      {fkInteger, "", ""},
      {fkInteger, "12", ""},
      {fkInteger, "-3", ""},
      {fkInteger, "+4", ""},
      {fkInteger, "1.5", "feature value \"1.5\" is not a valid integer number"},
      {fkInteger, " 1", "feature value \" 1\" is not a valid integer number"},
      {fkInteger, "-", "feature value \"-\" is not a valid integer number"},
      {fkDouble, "", ""},
      {fkDouble, "1.5E3", ""},
      {fkDouble, "3,5", ""},  // the check reads the 3 at its start
      {fkDouble, "12kg", ""},
      {fkDouble, ".", ""},
      {fkDouble, "  -2e-4200", ""},
      {fkDouble, "1E", ""},
      {fkDouble, ",5", "feature value \",5\" is not a valid floating point number"},
      {fkDouble, "1e4201", "feature value \"1e4201\" is not a valid floating point number"},
      {fkDouble, "E5", "feature value \"E5\" is not a valid floating point number"},
      {fkDouble, "+", "feature value \"+\" is not a valid floating point number"},
      {fkTriState, "TRUE", ""},
      {fkTriState, "false", ""},
      {fkTriState, "", ""},
      {fkTriState, "yes", "feature value \"yes\" is not a valid tri-state value"},
      {fkString, "anything at all", ""},
  };
  for (const Case& c : cases) {
    m.GetFeatProps(1)->SetFeatKind(c.kind);
    m.SetFeatType(1, 1, c.kind);
    changes = 0;
    const std::string msg = MessageOf<EQELDStructError>([&] { m.SetFeatValStr(1, 1, c.text); });
    if (*c.reason) {
      EXPECT_EQ(msg, std::string("Component \"FM\": ") + c.reason) << c.text;
      // A refused write must not announce a change.
      EXPECT_EQ(changes, 0);
    } else {
      EXPECT_EQ(msg, "") << c.text;
      // An accepted write fires exactly once, and the text is kept as given, not normalised.
      EXPECT_EQ(changes, 1);
      EXPECT_EQ(m.GetFeatValStr(1, 1), c.text);
    }
  }
}

TEST_F(FeatureMatrixTest, TypedAccessors) {
  // One feature for each usable kind: 1 integer, 2 double, 3 tri-state, 4 string. The cases below
  // refer to them by these numbers.
  m.Resize(4, 2);
  m.SetFeatType(1, 1, fkInteger);
  m.SetFeatType(2, 2, fkDouble);
  m.SetFeatType(3, 3, fkTriState);
  m.SetFeatType(4, 4, fkString);
  const std::string prefix = "Component \"FM\": ";

  // Values are written in 64 bits but read back as 32-bit integers: beyond that range the
  // conversion fails.
  struct {
    int64_t Value;
    bool Reads;
  } const ints[] = {{INT32_MAX, true},
                    {INT32_MIN, true},
                    {-5, true},
                    {int64_t{INT32_MAX} + 1, false},
                    {int64_t{INT32_MIN} - 1, false},
                    {int64_t{1} << 40, false}};
  for (const auto& c : ints) {
    // The setter stores the number as text, so even 2^40 is written in full; the limit applies
    // when it is read.
    m.SetFeatValint(1, 1, c.Value);
    EXPECT_EQ(m.GetFeatValStr(1, 1), std::to_string(c.Value));
    if (c.Reads) {
      EXPECT_EQ(m.GetFeatValInt(1, 1), c.Value);
    } else {
      EXPECT_THROW(m.GetFeatValInt(1, 1), EConvertError) << c.Value;
    }
  }
  // A double feature accepts an integer, stored as "-5", and reads it back as -5.0. The reverse is
  // refused: a double cannot be written to an integer feature.
  m.SetFeatValint(2, 1, -5);
  EXPECT_EQ(m.GetFeatValDouble(2, 1), -5.0);
  // The check on writing looks at the characters, not the size, so twenty digits pass and the
  // failure comes from the getter.
  m.SetFeatValStr(1, 2, "+99999999999999999999");
  EXPECT_THROW(m.GetFeatValInt(1, 2), EConvertError);
  m.SetFeatValStr(2, 2, "1.5");
  EXPECT_EQ(MessageOf<EQELDStructError>([&] { m.GetFeatValInt(2, 2); }), prefix + "feature is not an integer");
  EXPECT_EQ(MessageOf<EQELDStructError>([&] { m.SetFeatValint(3, 1, 1); }),
            prefix + "feature is not of numeric or string type");

  for (auto [text, value] : {std::pair{"1.5E3", 1500.0}, {"  2.25  ", 2.25}, {"-.5", -0.5}, {"7", 7.0}}) {
    // The getter ignores blanks around the number and accepts a missing digit before the point.
    m.SetFeatValStr(2, 1, text);
    EXPECT_EQ(m.GetFeatValDouble(2, 1), value) << text;
  }
  for (const char* text : {"12kg", "3,5", "1E"}) {
    m.SetFeatValStr(2, 1, text);
    // The setter accepted these texts for the number at their start, but the getter converts the
    // whole text and raises.
    EXPECT_THROW(m.GetFeatValDouble(2, 1), EConvertError) << text;
  }
  m.SetFeatValStr(4, 1, "abc");
  EXPECT_EQ(MessageOf<EQELDStructError>([&] { m.GetFeatValDouble(4, 1); }),
            prefix + "feature is not a floating point number");
  EXPECT_EQ(MessageOf<EQELDStructError>([&] { m.SetFeatValDouble(1, 1, 1.0); }),
            prefix + "feature is not a floating point or string type");

  // Number text never depends on the locale.
  const char saved = FormatSettings.DecimalSeparator;
  // This is process-wide state, so the comma would stay in force for later tests if it were not
  // put back below.
  FormatSettings.DecimalSeparator = ',';
  for (double v : {0.1, 0.1 + 0.2, 1e20, -2.5e-7, 123456.0}) {
    m.SetFeatValDouble(2, 1, v);
    // The expected text comes from default settings, not from the changed global ones. The second
    // comparison demands an exact round trip, which 0.1 + 0.2 makes strict.
    EXPECT_EQ(m.GetFeatValStr(2, 1), FloatToStr(v, TFormatSettings()));
    EXPECT_EQ(m.GetFeatValDouble(2, 1), v);
  }
  m.SetFeatValDouble(4, 2, 0.5);
  EXPECT_EQ(m.GetFeatValStr(4, 2), "0.5");
  FormatSettings.DecimalSeparator = saved;

  // The states are stored as "true", "false" and "" in lower case, while reading accepts other
  // case as well.
  m.SetFeatValTriState(3, 1, tsTrue);
  EXPECT_EQ(m.GetFeatValStr(3, 1), "true");
  m.SetFeatValTriState(3, 1, tsUndefined);
  EXPECT_EQ(m.GetFeatValStr(3, 1), "");
  EXPECT_EQ(m.GetFeatValTriState(3, 1), tsUndefined);
  m.SetFeatValStr(3, 1, "FALSE");
  EXPECT_EQ(m.GetFeatValTriState(3, 1), tsFalse);
  m.SetFeatValStr(4, 1, "yes");
  EXPECT_EQ(MessageOf<EQELDStructError>([&] { m.GetFeatValTriState(4, 1); }),
            prefix + "feature is not a tri-state value");
  EXPECT_EQ(MessageOf<EQELDStructError>([&] { m.SetFeatValTriState(2, 1, tsTrue); }),
            prefix + "feature is not a tri-state or string type");
  m.SetFeatValTriState(4, 1, tsFalse);
  EXPECT_EQ(m.GetFeatValStr(4, 1), "false");

  // The kind is checked on reading too: the cell still holds text, yet access raises once its
  // feature is undefined.
  m.SetFeatType(1, 1, fkUndefined);
  EXPECT_EQ(MessageOf<EQELDStructError>([&] { m.GetFeatValStr(1, 1); }), prefix + "feature 1 is undefined");

  // Outside the ranges: defaults, and writes are ignored.
  changes = 0;
  // With 4 features and 2 objects, these indices lie just outside each edge. Feature 1 is
  // undefined at this point and still gives defaults for objects 0 and 3, so the range is tested
  // before the kind.
  for (auto [f, o] : {std::pair{0, 1}, {5, 1}, {1, 0}, {1, 3}}) {
    EXPECT_EQ(m.GetFeatValStr(f, o), "");
    EXPECT_EQ(m.GetFeatValInt(f, o), 0);
    EXPECT_EQ(m.GetFeatValDouble(f, o), 0.0);
    EXPECT_EQ(m.GetFeatValTriState(f, o), tsUndefined);
    m.SetFeatValStr(f, o, "1");
    m.SetFeatValint(f, o, 1);
    m.SetFeatValDouble(f, o, 1.0);
    m.SetFeatValTriState(f, o, tsTrue);
  }
  EXPECT_EQ(changes, 0);
}

// Fill writes one value to all objects of a feature. An index out of range is reported by
// returning false, a value that does not suit the kind by an exception.
TEST_F(FeatureMatrixTest, FillChecksTheKind) {
  m.Resize(4, 3);
  m.SetFeatType(1, 1, fkInteger);
  m.SetFeatType(2, 2, fkDouble);
  m.SetFeatType(3, 3, fkTriState);
  m.SetFeatType(4, 4, fkString);
  const std::string prefix = "Component \"FM\": ";
  EXPECT_TRUE(m.Fill(1, 42));
  EXPECT_TRUE(m.Fill(2, 0.25));
  EXPECT_TRUE(m.Fill(3, tsTrue));
  EXPECT_TRUE(m.Fill(4, "s"));
  for (int o = 1; o <= 3; ++o)
    EXPECT_EQ((std::vector<std::string>{m.GetFeatValStr(1, o), m.GetFeatValStr(2, o), m.GetFeatValStr(3, o),
                                        m.GetFeatValStr(4, o)}),
              (std::vector<std::string>{"42", "0.25", "true", "s"}));
  // Empty text suits a tri-state feature, where it means undefined.
  EXPECT_TRUE(m.Fill(3, ""));
  EXPECT_FALSE(m.Fill(0, "x"));
  EXPECT_FALSE(m.Fill(5, int64_t{1}));
  // Fill is stricter than SetFeatValStr, which accepts empty text for integer and double features.
  EXPECT_EQ(MessageOf<EQELDStructError>([&] { m.Fill(1, ""); }),
            prefix + "feature value \"\" is not a valid integer number");
  EXPECT_EQ(MessageOf<EQELDStructError>([&] { m.Fill(2, std::string()); }),
            prefix + "feature value \"\" is not a valid floating point number");
  // The argument's type must match the kind exactly: an int64_t is refused for a double feature
  // although SetFeatValint would store it.
  EXPECT_EQ(MessageOf<EQELDStructError>([&] { m.Fill(2, int64_t{1}); }), prefix + "feature 2 is not an integer number");
  EXPECT_EQ(MessageOf<EQELDStructError>([&] { m.Fill(1, 1.5); }), prefix + "feature 1 is not floating point number");
  EXPECT_EQ(MessageOf<EQELDStructError>([&] { m.Fill(4, tsFalse); }), prefix + "feature 4 is not a tri-state value");
  // The failed calls above left the earlier values in place.
  EXPECT_EQ(m.GetFeatValStr(1, 2), "42");
}

TEST_F(FeatureMatrixTest, StructureOperations) {
  FillSample(m);
  changes = 0;
  // For features, the position one past the last is allowed and appends.
  m.InsertFeature(m.NFeatures() + 1);
  EXPECT_EQ(changes, 1);
  ASSERT_EQ(m.NFeatures(), 3);
  EXPECT_EQ(m.GetFeatProps(3)->FeatName(), "undefined");
  EXPECT_EQ(m.GetFeatProps(3)->FeatKind(), fkUndefined);
  m.InsertFeature(1);
  // Properties and values must move together when a feature is inserted before them.
  EXPECT_EQ(m.GetFeatProps(2)->FeatName(), "count");
  EXPECT_EQ(m.GetFeatProps(3)->FeatName(), "label");
  EXPECT_EQ(m.GetFeatProps(1)->FeatName(), "undefined");
  EXPECT_EQ(m.GetFeatValStr(2, 1), "5");
  EXPECT_EQ(m.GetFeatValStr(3, 1), "abc def");
  m.SetFeatType(1, 1, fkString);
  EXPECT_EQ(m.GetFeatValStr(1, 1), "");
  m.RemoveFeature(1);
  EXPECT_EQ(m.GetFeatProps(1)->FeatName(), "count");
  // With three features, positions 1 to 4 are valid for inserting and 1 to 3 for removing, so
  // these three calls do nothing.
  m.InsertFeature(0);
  m.InsertFeature(5);
  m.RemoveFeature(4);
  EXPECT_EQ(m.NFeatures(), 3);

  // The last object moves up; the new one holds its kinds' defaults.
  m.InsertObject(3);
  ASSERT_EQ(m.NObjects(), 4);
  EXPECT_EQ(m.GetFeatValStr(1, 4), "-7");
  EXPECT_EQ(m.GetFeatValStr(1, 3), "0");
  EXPECT_EQ(m.GetFeatValStr(2, 3), "");
  m.RemoveObject(1);
  EXPECT_EQ(m.NObjects(), 3);
  EXPECT_EQ(m.GetFeatValStr(2, 1), "x");
  // The source comes first: object 3, which holds -7 after the removal, overwrites object 1.
  m.CopyObject(3, 1);
  EXPECT_EQ(m.GetFeatValStr(1, 1), "-7");
  // Objects differ from features here: the position one past the last is refused, so this call
  // leaves the count at 3. The two calls after it are out of range as well.
  m.InsertObject(4);
  m.RemoveObject(0);
  m.CopyObject(1, 9);
  EXPECT_EQ(m.NObjects(), 3);

  m.SetFeatType(2, 2, fkDouble);
  // Clearing writes the default of each feature's kind: "0" for integer and double, empty text for
  // string and tri-state.
  m.ClearObject(1);
  EXPECT_EQ((std::vector<std::string>{m.GetFeatValStr(1, 1), m.GetFeatValStr(2, 1)}),
            (std::vector<std::string>{"0", "0"}));
  m.SetFeatType(2, 2, fkTriState);
  m.ClearFeature(2);
  EXPECT_EQ(m.GetFeatValStr(2, 1), "");
  m.SetFeatValStr(1, 2, "8");
  changes = 0;
  m.ResetToDefault();
  // The reset announces itself three times here, unlike a load, which fires once.
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(m.GetFeatValStr(1, 2), "0");

  // Resizing keeps the values inside both shapes.
  m.SetFeatValStr(1, 3, "3");
  EXPECT_TRUE(m.Resize(1, 5));
  EXPECT_EQ(m.GetFeatValStr(1, 3), "3");
  // Cells added by Resize start empty even in an integer feature, where InsertObject writes "0".
  EXPECT_EQ(m.GetFeatValStr(1, 5), "");
  EXPECT_FALSE(m.Resize(-1, 2));
  m.Clear();
  EXPECT_EQ(m.NFeatures(), 0);
  EXPECT_EQ(m.NObjects(), 0);
}

TEST_F(FeatureMatrixTest, PropertiesAndNames) {
  m.Resize(4, 1);
  // Zero for both ends selects the whole range: feature 4 gets 100 + 3 * -10 = 70.
  m.RenumberFeatures(0, 0, 100, -10);
  EXPECT_EQ((std::vector<int>{m.GetFeatProps(1)->FeatNum(), m.GetFeatProps(4)->FeatNum()}),
            (std::vector<int>{100, 70}));
  m.RenumberFeatures(9, 3, 1, 1);  // clamped and swapped: features 3 and 4
  // Feature 2 keeps 90 from the first call, which shows that the second touched just features 3
  // and 4.
  EXPECT_EQ(
      (std::vector<int>{m.GetFeatProps(2)->FeatNum(), m.GetFeatProps(3)->FeatNum(), m.GetFeatProps(4)->FeatNum()}),
      (std::vector<int>{90, 1, 2}));
  changes = 0;
  m.SetFeatType(0, 2, fkDouble);
  // Setting the kind for a range fires no change event.
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(m.GetFeatProps(1)->FeatKind(), fkDouble);
  EXPECT_EQ(m.GetFeatProps(3)->FeatKind(), fkUndefined);
  EXPECT_EQ(m.FindFeatNum(2), 4);
  EXPECT_EQ(m.FindFeatNum(5), -1);

  struct Case {
    const char* tmpl;
    int from, to, first, delta, result;
    std::vector<std::string> names;
  };
  // The T placeholder formats the current time, so the expected year has to be computed here.
  const std::string year = FormatDateTime("yyyy", Now());
  // A width pads with zeros or keeps the last digits. The number 5 gives 005, while 12345 gives
  // 2345 at width 4 and, as hexadecimal 3039, 039 at width 3. The result -2 marks a malformed or
  // unknown placeholder and -1 a range beyond the features. Reversed ends are swapped, so 3 to 1
  // names the first three features.
  const Case cases[] = {
      {"F<%D-3%>_<%I%>", 1, 3, 5, 2, 0, {"F005_1", "F007_2", "F009_3", "undefined"}},
      {"<%d4%>|<%h3%>|<%D2%>", 2, 2, 12345, 1, 0, {"undefined", "2345|039|45", "undefined", "undefined"}},
      {"n<%I%>", 0, 0, 0, 0, 0, {"n1", "n2", "n3", "n4"}},
      {"<%Tyyyy%>-<%D%>", 4, 4, -3, 1, 0, {"undefined", "undefined", "undefined", year + "--3"}},
      {"x<%X%>", 1, 2, 1, 1, -2, {"undefined", "undefined", "undefined", "undefined"}},
      {"x%><%D%>", 1, 1, 1, 1, -2, {"undefined", "undefined", "undefined", "undefined"}},
      {"x<%D", 1, 1, 1, 1, -2, {"undefined", "undefined", "undefined", "undefined"}},
      {"x<%%>", 1, 1, 1, 1, -2, {"undefined", "undefined", "undefined", "undefined"}},
      {"plain", 0, 5, 1, 1, -1, {"undefined", "undefined", "undefined", "undefined"}},
      {"plain", 3, 1, 1, 1, 0, {"plain", "plain", "plain", "undefined"}},
  };
  for (const Case& c : cases) {
    // Resetting the names keeps one case from hiding a fault in the next, and shows that a refused
    // template changes no name at all.
    for (int i = 1; i <= 4; ++i) m.GetFeatProps(i)->SetFeatName("undefined");
    EXPECT_EQ(m.GenerateFeatNames(c.tmpl, c.from, c.to, c.first, c.delta), c.result) << c.tmpl;
    for (int i = 1; i <= 4; ++i)
      EXPECT_EQ(m.GetFeatProps(i)->FeatName(), c.names[static_cast<size_t>(i - 1)]) << c.tmpl;
  }
  m.GetFeatProps(3)->SetFeatName("Weight");
  EXPECT_EQ(m.FindFeatName("wEIGHT"), 3);
  EXPECT_EQ(m.FindFeatName("height"), -1);

  // Outside the range: a defaults object that belongs to no feature.
  TFeatMatProps* d = m.GetFeatProps(0);
  d->SetFeatName("changed");
  // Requests out of range share one object that is set back to defaults on each request. Changes
  // made through it are lost, and so is anything read from an earlier pointer to it.
  EXPECT_EQ(m.GetFeatProps(9)->FeatName(), "undefined");
  EXPECT_EQ(m.GetFeatProps(9), d);

  // Taking over a properties object, also one with an owner.
  TComponent owner;
  // Nothing here deletes this object because the matrix takes ownership of it below.
  auto* p = new TFeatMatProps(&owner);
  EXPECT_EQ(p->Owner(), nullptr);  // the owner argument is not used
  p->SetFeatName("mine");
  owner.InsertComponent(p);
  m.SetFeatProps(2, p);
  // Taking it over also detaches it from its former owner, otherwise both would claim it.
  EXPECT_EQ(owner.ComponentCount(), 0);
  EXPECT_EQ(m.GetFeatProps(2), p);
  // An object the matrix already holds is copied, not taken over twice.
  m.SetFeatProps(1, p);
  EXPECT_EQ(m.GetFeatProps(1)->FeatName(), "mine");
  EXPECT_NE(m.GetFeatProps(1), p);
  // Feature 3 was named Weight above; receiving the defaults object brings it back to undefined.
  m.SetFeatProps(3, m.GetFeatProps(0));
  EXPECT_EQ(m.GetFeatProps(3)->FeatName(), "undefined");
  // This object lives on the stack, so ownership must not pass to the matrix.
  TFeatMatProps stray;
  m.SetFeatProps(7, &stray);  // ignored: stays the caller's
  m.SetFeatProps(1, nullptr);
}

TEST_F(FeatureMatrixTest, AssignCopiesEverything) {
  FillSample(m);
  // The target starts empty and takes its shape from the source, so no Resize is needed before
  // Assign.
  TFeatureMatrix b;
  b.Assign(&m);
  ASSERT_EQ(b.NFeatures(), 2);
  ASSERT_EQ(b.NObjects(), 3);
  EXPECT_EQ(b.GetFeatProps(1)->PresetValues(), "1;2;3");
  // The properties are copied into separate objects; changing one matrix later does not reach the
  // other.
  EXPECT_NE(b.GetFeatProps(1), m.GetFeatProps(1));
  EXPECT_EQ(b.GetFeatValStr(2, 1), "abc def");
  TFeatMatProps q;
  q.Assign(m.GetFeatProps(1));
  EXPECT_EQ(q.FeatNum(), 10);
  EXPECT_TRUE(q.Sorted());
  TStringArray other;
  // A source of an unrelated class is refused by the matrix and by the properties object alike.
  EXPECT_THROW(b.Assign(&other), EConvertError);
  EXPECT_THROW(q.Assign(&other), EConvertError);
}

TEST(FeatureText, IntegerAndFloatChecks) {
  using dstruct_internal::IsFloatText;
  using dstruct_internal::IsIntegerText;
  for (const char* t : {"0", "+1", "-123", "0007"}) EXPECT_TRUE(IsIntegerText(t)) << t;
  // Empty text is no integer here, although SetFeatValStr accepts it; the matrix treats the empty
  // value separately.
  for (const char* t : {"", "+", "-", " 1", "1 ", "1.0", "1e3", "0x1"}) EXPECT_FALSE(IsIntegerText(t)) << t;
  struct Case {
    const char* text;
    bool exp;
    TDecPSep sep;
    bool ok;
  };
  // The check needs a digit or an accepted separator at the start, after blanks and a sign, and
  // ignores what follows. With exponents switched off, 1E4201 therefore passes on its leading 1.
  // "3,5" passes with a dot separator for the same reason, but ",5" has nothing valid to begin
  // with.
  const Case cases[] = {
      {"12kg", true, dsDot, true},    {".", true, dsDot, true},       {"5.", true, dsDot, true},
      {"1E", true, dsDot, true},      {"1e+", true, dsDot, true},     {"1E4200", true, dsDot, true},
      {"1E-4200", true, dsDot, true}, {"1E4201", true, dsDot, false}, {"1E99999", true, dsDot, false},
      {"1E4201", false, dsDot, true}, {"", true, dsDot, false},       {"  ", true, dsDot, false},
      {"-", true, dsDot, false},      {"E5", true, dsDot, false},     {"+e5", true, dsDot, false},
      {",5", true, dsDot, false},     {",5", true, dsComma, true},    {".5", true, dsComma, false},
      {",5", true, dsBoth, true},     {"  -.5", true, dsBoth, true},  {"3,5", true, dsDot, true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsFloatText(c.text, c.exp, c.sep), c.ok) << c.text << " " << c.sep;
  const char saved = FormatSettings.DecimalSeparator;
  // dsSystem follows the global separator at the time of the call, so the accepted form changes
  // with it. The old value is restored for the tests that run later.
  FormatSettings.DecimalSeparator = ',';
  EXPECT_TRUE(IsFloatText(",5", true, dsSystem));
  EXPECT_FALSE(IsFloatText(".5", true, dsSystem));
  FormatSettings.DecimalSeparator = saved;
}

}  // namespace
}  // namespace qel
