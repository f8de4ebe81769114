/*
 * Checks the settings objects behind a chart's cross hair, date/time labels and text labels: their
 * defaults, what their setters accept, when OnChange fires and what Assign copies. A Counter
 * hooked to OnChange counts the events, and tests set it back to zero between phases. The last
 * part writes text labels as "custtextlbl" elements into files of a temporary directory and reads
 * them back, comparing exact lines, round trips and the reader's treatment of odd input. A file
 * has to be closed after writing before it is opened again for reading.
 */
#include "qel/base/Qel_qelbase/chartlabels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "qel/platform/rtl/exceptions.h"
#include "qel/platform/rtl/textfile.h"
#include "tests/support/temp_dir.h"

namespace qel {
namespace {

// Counts OnChange calls and checks the sender.
struct Counter {
  int n = 0;
  template <class C>
  void Attach(C& c) {
    // The handler keeps plain pointers to the counter and to c, so both must outlive its last
    // call. Assign copies the handler with c's address still in it, so an event from the copy
    // would fail the sender check.
    TObject* self = &c;
    c.OnChange = [this, self](TObject* Sender) {
      EXPECT_EQ(Sender, self);
      ++n;
    };
  }
};

// The chart's label classes publish the settings; so does this one.
class TLabel : public TCustomTextLabel {
 public:
  using TCustomTextLabel::Alignment;
  using TCustomTextLabel::AttachDat;
  using TCustomTextLabel::Caption;
  using TCustomTextLabel::ColorBkg;
  using TCustomTextLabel::ColorBrd;
  using TCustomTextLabel::ColorShadow;
  using TCustomTextLabel::Font;
  using TCustomTextLabel::Layer;
  using TCustomTextLabel::Mode;
  using TCustomTextLabel::PosX;
  using TCustomTextLabel::PosY;
  using TCustomTextLabel::SetTxtLblAlignment;
  using TCustomTextLabel::SetTxtLblCaption;
  using TCustomTextLabel::SetTxtLblColorBkg;
  using TCustomTextLabel::SetTxtLblColorBrd;
  using TCustomTextLabel::SetTxtLblColorShadow;
  using TCustomTextLabel::SetTxtLblFont;
  using TCustomTextLabel::SetTxtLblLayer;
  using TCustomTextLabel::SetTxtLblMode;
  using TCustomTextLabel::SetTxtLblPosX;
  using TCustomTextLabel::SetTxtLblPosY;
  using TCustomTextLabel::SetTxtLblScreenPos;
  using TCustomTextLabel::SetTxtLblShadowDx;
  using TCustomTextLabel::SetTxtLblShadowDy;
  using TCustomTextLabel::SetTxtLblTranspar;
  using TCustomTextLabel::SetTxtLblVertAlignment;
  using TCustomTextLabel::SetTxtLblVisible;
  using TCustomTextLabel::TransPar;
  using TCustomTextLabel::VertAlign;
  using TCustomTextLabel::Visible;
  using TCustomTextLabel::XShadow;
  using TCustomTextLabel::YShadow;
};

// ---------------------------------------------------------------------------------------------
// TCrossHair

TEST(CrossHair, NewOneHoldsZeros) {
  TCrossHair c;
  EXPECT_EQ(c.PosX(), 0.0);
  EXPECT_EQ(c.PosY(), 0.0);
  EXPECT_EQ(c.Color(), clBlack);
  EXPECT_EQ(c.Mode(), chOff);
  EXPECT_EQ(c.LineType(), psSolid);
  EXPECT_EQ(c.LineWid(), 0);
  // A new cross hair has layer 0, a value the setter cannot bring back, since it raises anything
  // below 1 to 1.
  EXPECT_EQ(c.Layer(), 0);
}

TEST(CrossHair, LayerIsLimitedAndEveryStoreFires) {
  TCrossHair c;
  Counter ev;
  ev.Attach(c);
  // Pairs of the layer stored and the layer expected. Values are pulled into 1..2 and not
  // rejected: -5 gives 1 and 7 gives 2. The last pair stores 2 over 2, to see an event without a
  // change.
  const int cases[][2] = {{0, 1}, {-5, 1}, {1, 1}, {2, 2}, {3, 2}, {7, 2}, {2, 2}};
  int fired = 0;
  for (const auto& k : cases) {
    c.SetCrossHLayer(k[0]);
    EXPECT_EQ(c.Layer(), k[1]) << k[0];
    EXPECT_EQ(ev.n, ++fired) << k[0];  // also when nothing changed
  }
  c.SetCrossHColor(clRed);
  c.SetCrossHColor(clRed);
  c.SetCrossHMode(chBox);
  c.SetCrossHLineType(psDot);
  c.SetCrossHLineWid(3);
  c.SetCrossHPosX(1.5);
  c.SetCrossHPosY(1.5);
  // Seven calls give seven events; the second clRed counts although the colour stays the same.
  EXPECT_EQ(ev.n, fired + 7);
  EXPECT_EQ(c.Color(), clRed);
  EXPECT_EQ(c.Mode(), chBox);
  EXPECT_EQ(c.LineType(), psDot);
  EXPECT_EQ(c.LineWid(), 3);
}

TEST(CrossHair, SetPosFiresOnceAndOnlyForAChange) {
  TCrossHair c;
  Counter ev;
  ev.Attach(c);
  // The position is already (0, 0), so no event is due. Unlike SetCrossHPosX and SetCrossHPosY,
  // SetPos compares first.
  c.SetPos(0, 0);
  EXPECT_EQ(ev.n, 0);
  c.SetPos(0, 4.5);
  EXPECT_EQ(ev.n, 1);
  EXPECT_EQ(c.PosX(), 0.0);
  EXPECT_EQ(c.PosY(), 4.5);
  // Both coordinates are passed but only X differs; one changed coordinate is enough for the
  // single event.
  c.SetPos(2, 4.5);
  EXPECT_EQ(ev.n, 2);
  EXPECT_EQ(c.PosX(), 2.0);
}

TEST(CrossHair, AssignCopiesSettingsAndHandlerWithoutEvent) {
  TCrossHair a, b;
  Counter ev;
  ev.Attach(a);
  a.SetPos(3, 4);
  a.SetCrossHColor(clBlue);
  a.SetCrossHMode(chCrossBox);
  a.SetCrossHLineType(psDash);
  a.SetCrossHLineWid(2);
  a.SetCrossHLayer(2);
  // The setters above have fired six times. Starting from zero again makes an event caused by
  // Assign visible, whether it came from a or through the handler copied into b.
  ev.n = 0;
  b.Assign(&a);
  EXPECT_EQ(ev.n, 0);
  EXPECT_EQ(b.PosX(), 3.0);
  EXPECT_EQ(b.PosY(), 4.0);
  EXPECT_EQ(b.Color(), clBlue);
  EXPECT_EQ(b.Mode(), chCrossBox);
  EXPECT_EQ(b.LineType(), psDash);
  EXPECT_EQ(b.LineWid(), 2);
  EXPECT_EQ(b.Layer(), 2);
  // The handler came along: a change of b reaches the counter, which checks the sender (b's
  // handler still names a, so count only).
  ASSERT_TRUE(static_cast<bool>(b.OnChange));

  TDTLabel other;
  // Assign raises when the two classes do not match, and it does so in both directions.
  EXPECT_THROW(b.Assign(&other), EConvertError);
  EXPECT_THROW(other.Assign(&b), EConvertError);
}

// ---------------------------------------------------------------------------------------------
// TDTLabel

TEST(DTLabel, Defaults) {
  // WhichSettersFireForTheSameValue depends on these defaults: its "same" setters store exactly
  // these values into a new label. A changed default has to be changed there as well.
  TDTLabel d;
  EXPECT_EQ(d.TimeFormat(), tfHHMMSS);
  EXPECT_EQ(d.DateSeparator(), '.');
  EXPECT_EQ(d.TimeSeparator(), ':');
  EXPECT_EQ(d.YearLength(), ylYYYY);
  EXPECT_FALSE(d.MonthName());
  EXPECT_EQ(d.DateOrder(), doYYMMDD);
  EXPECT_EQ(d.DateForTime(), dtOnePerChart);
}

TEST(DTLabel, WhichSettersFireForTheSameValue) {
  // "same" stores the default again and "other" a different value. The time format and the date
  // order fire even for the same value; the other five settings fire only for a change.
  struct Case {
    const char* name;
    std::function<void(TDTLabel&)> same, other;
    bool firesForSame;
  } cases[] = {
      {"TimeFormat", [](TDTLabel& d) { d.SetTimeFormat(tfHHMMSS); }, [](TDTLabel& d) { d.SetTimeFormat(tfAMPM); },
       true},
      {"DateOrder", [](TDTLabel& d) { d.SetDAteOrder(doYYMMDD); }, [](TDTLabel& d) { d.SetDAteOrder(doDDMMYY); }, true},
      {"DateSeparator", [](TDTLabel& d) { d.SetDateSeparator('.'); }, [](TDTLabel& d) { d.SetDateSeparator('/'); },
       false},
      {"TimeSeparator", [](TDTLabel& d) { d.SetTimeSeparator(':'); }, [](TDTLabel& d) { d.SetTimeSeparator('h'); },
       false},
      {"YearLength", [](TDTLabel& d) { d.SetYearLength(ylYYYY); }, [](TDTLabel& d) { d.SetYearLength(ylYY); }, false},
      {"MonthName", [](TDTLabel& d) { d.SetMonthName(false); }, [](TDTLabel& d) { d.SetMonthName(true); }, false},
      {"DateForTime", [](TDTLabel& d) { d.SetDateForTime(dtOnePerChart); },
       [](TDTLabel& d) { d.SetDateForTime(dtAllTicks); }, false},
  };
  for (const auto& c : cases) {
    // A new label for each case, so that "same" really meets the default and no event of an
    // earlier case is counted.
    TDTLabel d;
    Counter ev;
    ev.Attach(d);
    c.same(d);
    EXPECT_EQ(ev.n, c.firesForSame ? 1 : 0) << c.name;
    ev.n = 0;
    c.other(d);
    EXPECT_EQ(ev.n, 1) << c.name;
  }
}

TEST(DTLabel, AssignCopiesAllSevenSettings) {
  TDTLabel a, b;
  // The seven values all differ from the defaults, so a setting that Assign left out would show up
  // in b as its default.
  a.SetTimeFormat(tfHHhMM);
  a.SetDateSeparator('-');
  a.SetTimeSeparator('h');
  a.SetYearLength(ylNone);
  a.SetMonthName(true);
  a.SetDAteOrder(doMMDDYY);
  a.SetDateForTime(dtNone);
  // Attached after the setters have run, so the count starts at zero without a reset.
  Counter ev;
  ev.Attach(a);
  b.Assign(&a);
  EXPECT_EQ(ev.n, 0);
  EXPECT_EQ(b.TimeFormat(), tfHHhMM);
  EXPECT_EQ(b.DateSeparator(), '-');
  EXPECT_EQ(b.TimeSeparator(), 'h');
  EXPECT_EQ(b.YearLength(), ylNone);
  EXPECT_TRUE(b.MonthName());
  EXPECT_EQ(b.DateOrder(), doMMDDYY);
  EXPECT_EQ(b.DateForTime(), dtNone);
  EXPECT_TRUE(static_cast<bool>(b.OnChange));
}

// ---------------------------------------------------------------------------------------------
// TCustomTextLabel

TEST(TextLabel, Defaults) {
  TLabel l;
  EXPECT_EQ(l.PosX(), 100.0);
  EXPECT_EQ(l.PosY(), 10.0);
  EXPECT_EQ(l.Layer(), 1);
  EXPECT_EQ(l.XShadow(), 0);
  EXPECT_EQ(l.YShadow(), 0);
  EXPECT_EQ(l.ColorShadow(), 0x808080);
  EXPECT_EQ(l.Alignment(), taCenter);
  EXPECT_EQ(l.VertAlign(), vaBottom);
  EXPECT_EQ(l.AttachDat(), tlamNone);
  EXPECT_EQ(l.ColorBkg(), 0xC0C0C0);
  EXPECT_EQ(l.ColorBrd(), 0);
  EXPECT_FALSE(l.TransPar());
  EXPECT_EQ(l.Caption(), "");
  EXPECT_EQ(l.Mode(), tlsimple);
  EXPECT_TRUE(l.Visible());
  TFont plain;
  // Compared with a new TFont and not with fixed values, so the test follows the font class if its
  // defaults change.
  EXPECT_EQ(l.Font()->Name(), plain.Name());
  EXPECT_EQ(l.Font()->Size(), plain.Size());
}

TEST(TextLabel, LayerOutsideOneToSixteenIsIgnoredSilently) {
  TLabel l;
  Counter ev;
  ev.Attach(l);
  // Out-of-range layers are dropped here, while the cross hair pulls them into range: 17 leaves
  // layer 1 and does not become 16. A dropped value fires no event either.
  for (int bad : {0, 17, -1}) l.SetTxtLblLayer(bad);
  EXPECT_EQ(l.Layer(), 1);
  EXPECT_EQ(ev.n, 0);
  l.SetTxtLblLayer(16);
  l.SetTxtLblLayer(16);
  EXPECT_EQ(l.Layer(), 16);
  // Both stores of 16 fire, the second one without a change.
  EXPECT_EQ(ev.n, 2);
}

TEST(TextLabel, CaptionTurnsControlCharactersButLineFeedIntoBlanks) {
  TLabel l;
  Counter ev;
  ev.Attach(l);
  // Eleven bytes go in and eleven come out, as each control character is replaced by one blank:
  // tab, CR, 01 and 1F become blanks, while the line feed, 7F and E4 pass through.
  l.SetTxtLblCaption(std::string("a\tb\nc\rd\x01\x1f\x7f\xe4", 11));
  EXPECT_EQ(l.Caption(), "a b\nc d  \x7f\xe4");
  EXPECT_EQ(ev.n, 1);
}

TEST(TextLabel, FontIsTakenOverNotShared) {
  TLabel l;
  Counter ev;
  ev.Attach(l);
  TFont f;
  f.SetName("Courier New");
  f.SetSize(14);
  f.SetStyle({fsBold});
  l.SetTxtLblFont(&f);
  EXPECT_EQ(ev.n, 1);
  // Changing f afterwards must not reach the label, which copied the settings into a font of its
  // own. The caller keeps f and may let it go after the call.
  f.SetName("Arial");
  EXPECT_EQ(l.Font()->Name(), "Courier New");
  EXPECT_EQ(l.Font()->Size(), 14);
  EXPECT_TRUE(l.Font()->Style().Contains(fsBold));
}

TEST(TextLabel, EverySetterFiresAndAssignCopiesWithoutEvent) {
  TLabel a;
  Counter ev;
  ev.Attach(a);
  a.SetTxtLblPosX(-3.25);
  a.SetTxtLblPosY(7.5);
  // The layer has to lie within 1..16; a value outside would be ignored without an event, and the
  // count below would be 15.
  a.SetTxtLblLayer(5);
  a.SetTxtLblShadowDx(2);
  a.SetTxtLblShadowDy(-3);
  a.SetTxtLblColorShadow(0x123456);
  a.SetTxtLblAlignment(taRightJustify);
  a.SetTxtLblVertAlignment(vaTop);
  a.SetTxtLblScreenPos(tlamBoth);
  a.SetTxtLblColorBkg(0xABCDEF);
  a.SetTxtLblColorBrd(0x010203);
  a.SetTxtLblTranspar(true);
  a.SetTxtLblCaption("hello");
  a.SetTxtLblMode(tlShadow);
  a.SetTxtLblVisible(false);
  TFont f;
  f.SetName("Times New Roman");
  a.SetTxtLblFont(&f);
  // Sixteen setters were called, one event each.
  EXPECT_EQ(ev.n, 16);

  TLabel b;
  ev.n = 0;
  b.Assign(&a);
  EXPECT_EQ(ev.n, 0);
  EXPECT_EQ(b.PosX(), -3.25);
  EXPECT_EQ(b.PosY(), 7.5);
  EXPECT_EQ(b.Layer(), 5);
  EXPECT_EQ(b.XShadow(), 2);
  EXPECT_EQ(b.YShadow(), -3);
  EXPECT_EQ(b.ColorShadow(), 0x123456);
  EXPECT_EQ(b.Alignment(), taRightJustify);
  EXPECT_EQ(b.VertAlign(), vaTop);
  EXPECT_EQ(b.AttachDat(), tlamBoth);
  EXPECT_EQ(b.ColorBkg(), 0xABCDEF);
  EXPECT_EQ(b.ColorBrd(), 0x010203);
  EXPECT_TRUE(b.TransPar());
  EXPECT_EQ(b.Caption(), "hello");
  EXPECT_EQ(b.Mode(), tlShadow);
  EXPECT_FALSE(b.Visible());
  EXPECT_EQ(b.Font()->Name(), "Times New Roman");
  // The font's settings are copied, but each label keeps its own font object, so a later change to
  // one does not show in the other.
  EXPECT_NE(b.Font(), a.Font());
  EXPECT_TRUE(static_cast<bool>(b.OnChange));
  TCrossHair other;
  EXPECT_THROW(b.Assign(&other), EConvertError);
}

// ---------------------------------------------------------------------------------------------
// The "custtextlbl" element

class TextLabelXml : public ::testing::Test {
 protected:
  // Splits a file at CR LF. After the loop, from stands just behind the last CR LF, so it equals
  // the file size only if the last line is terminated too: for "a\r\nb\r\n" it goes 0, 3, 6. A
  // lone line feed stays inside its line, as in a caption of two lines.
  std::vector<std::string> Lines(const std::string& File) {
    std::vector<std::string> out;
    const std::string all = qeltest::ReadBytes(File);
    size_t from = 0;
    for (size_t at; (at = all.find("\r\n", from)) != std::string::npos; from = at + 2)
      out.push_back(all.substr(from, at - from));
    EXPECT_EQ(from, all.size()) << "every line ends with CR LF";
    return out;
  }
  // Writes the labels one after another into a new file. Labels and Ids run in parallel, so Ids
  // needs at least as many entries. Only the first label is told to write the XML header, which
  // may stand once at the top of a file.
  void Write(const std::string& File, const std::vector<const TLabel*>& Labels, const std::vector<std::string>& Ids,
             int Indent = 2) {
    TextFile f(File);
    f.Rewrite();
    for (size_t k = 0; k < Labels.size(); ++k) Labels[k]->WriteToOpenXMLFile(f, k == 0, Ids[k], Indent);
    f.CloseFile();
  }
  // Test fixtures are built anew for each test, so each one gets its own directory and file names
  // can repeat between tests.
  qeltest::TempDir dir;
};

TEST_F(TextLabelXml, WrittenLines) {
  TLabel l;
  l.SetTxtLblPosX(100);
  // Sixteen decimals give 17 significant digits, enough to restore a double exactly. That is why
  // -0.1 appears with a trailing 1 below. A positive number has a blank in the place of the sign.
  l.SetTxtLblPosY(-0.1);
  l.SetTxtLblCaption("Peak A");
  l.SetTxtLblColorBrd(0x0000FF);
  l.SetTxtLblColorShadow(0x1234567);  // only six hex digits are written
  l.SetTxtLblShadowDx(3);
  l.SetTxtLblShadowDy(-2);
  l.SetTxtLblLayer(4);
  l.SetTxtLblTranspar(true);
  l.SetTxtLblAlignment(taLeftJustify);
  l.SetTxtLblVertAlignment(vaCenter);
  l.SetTxtLblScreenPos(tlamXOnly);
  TFont f;
  f.SetName("Arial");
  f.SetSize(10);
  f.SetColor(0x00FF00);
  // The set has no order of its own: the styles are written as bold, italic, strikeout, whatever
  // the order here.
  f.SetStyle({fsItalic, fsBold, fsStrikeOut});
  l.SetTxtLblFont(&f);
  l.SetTxtLblMode(tlBox);
  const std::string file = dir.File("l.xml");
  // With an indent of 3, the element's own lines start with three blanks and the lines inside it
  // with two more, five in all.
  Write(file, {&l}, {"Lbl1"}, 3);
  const std::vector<std::string> expect = {
      R"(   <?xml version="1.0"?>)",
      "",
      "   <!-- TCustomTextLabel / Zavrellon -->",
      R"(   <custtextlbl sig="Zavrellon" vers="1.0" id="Lbl1">)",
      "     <posxy x= 1.0000000000000000E+0002 y=-1.0000000000000001E-0001 />",
      "     <caption>Peak A</caption>",
      "     <colors brd=$0000FF bg=$C0C0C0 shdw=$234567 />",
      "     <shadowofs dx=3 dy=-2 />",
      "     <layer val=4 />",
      "     <transparent val=1 />",
      "     <visible val=1 />",
      "     <alignment horiz=taLeftJustify vert=vaCenter />",
      "     <attachmode val=tlamXOnly />",
      R"(     <font name="Arial" size=10 color=$00FF00 style="fsBold fsItalic fsStrikeOut" />)",
      "     <style val=tlBox />",
      "   </custtextlbl>",
  };
  EXPECT_EQ(Lines(file), expect);
}

TEST_F(TextLabelXml, IndentOfZeroStillGivesOneBlankAndNoHeader) {
  TLabel l;
  const std::string file = dir.File("l.xml");
  TextFile f(file);
  f.Rewrite();
  // The false leaves out the <?xml line, so the 16 lines of the previous test become 15, starting
  // with the empty one. The indent of 0 is raised to 1, which puts the inner lines at three
  // blanks.
  l.WriteToOpenXMLFile(f, false, "x", 0);
  f.CloseFile();
  const auto lines = Lines(file);
  ASSERT_EQ(lines.size(), 15u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], " <!-- TCustomTextLabel / Zavrellon -->");
  EXPECT_EQ(lines[3], "   <posxy x= 1.0000000000000000E+0002 y= 1.0000000000000000E+0001 />");
  EXPECT_EQ(lines[12], R"(   <font name="MS Sans Serif" size=8 color=$000008 style="" />)");
  EXPECT_EQ(lines[14], " </custtextlbl>");
}

TEST_F(TextLabelXml, RoundTripRestoresWhatTheReaderTakes) {
  // Positions read back exactly up to the scanner's limit of +-1.7e308, and as that limit beyond.
  const double positions[][2] = {{0.1, 1.0 / 3.0},
                                 {-123456.789e-300, 98765.4321e200},
                                 {1.6999999999999999e308, -DBL_MIN},
                                 {5e-324, 2.2250738585072009e-308},
                                 {0.0, -7.0},
                                 {1e22, 12345678901234567890.0},
                                 {1.75e308, -DBL_MAX}};
  // What the reader should return: 1.75e308 comes back as 1.7e308 and -DBL_MAX as -1.7e308, while
  // the values within the limit must match bit for bit, down to the smallest denormal, 5e-324.
  const auto readBack = [](double v) { return std::clamp(v, -1.7e308, 1.7e308); };
  for (const auto& pos : positions) {
    TLabel a;
    a.SetTxtLblPosX(pos[0]);
    a.SetTxtLblPosY(pos[1]);
    // The line feed is the one control character below a blank that the caption setter keeps, so
    // it has to survive the file, as do the characters with a meaning in XML.
    a.SetTxtLblCaption("two\nlines <b> & \"q\"");
    a.SetTxtLblColorBrd(0x102030);
    a.SetTxtLblColorBkg(0xFFFFFF);
    a.SetTxtLblColorShadow(0);
    a.SetTxtLblShadowDx(-4);
    a.SetTxtLblShadowDy(5);
    a.SetTxtLblLayer(16);
    a.SetTxtLblTranspar(true);
    a.SetTxtLblVisible(false);
    a.SetTxtLblAlignment(taRightJustify);
    a.SetTxtLblVertAlignment(vaTop);
    // Not read back:
    a.SetTxtLblScreenPos(tlamBoth);
    // Attachment, mode and font get values other than the defaults, so that finding the defaults
    // in b proves the reader passes them over.
    a.SetTxtLblMode(tlUnderline);
    TFont f;
    f.SetName("Courier New");
    a.SetTxtLblFont(&f);

    const std::string file = dir.File("rt.xml");
    Write(file, {&a}, {"Label"});
    TLabel b;
    Counter ev;
    ev.Attach(b);
    TextFile in(file);
    in.Reset();
    // The element was written with the id "Label"; the search ignores case.
    ASSERT_TRUE(b.ReadFromOpenXMLFile(in, "label"));
    in.CloseFile();
    // Many fields change during the read, yet the listener hears of it once, for the whole
    // element.
    EXPECT_EQ(ev.n, 1);
    EXPECT_EQ(b.PosX(), readBack(pos[0])) << pos[0];
    EXPECT_EQ(b.PosY(), readBack(pos[1])) << pos[1];
    EXPECT_EQ(b.Caption(), a.Caption());
    EXPECT_EQ(b.ColorBrd(), 0x102030);
    EXPECT_EQ(b.ColorBkg(), 0xFFFFFF);
    EXPECT_EQ(b.ColorShadow(), 0);
    EXPECT_EQ(b.XShadow(), -4);
    EXPECT_EQ(b.YShadow(), 5);
    EXPECT_EQ(b.Layer(), 16);
    EXPECT_TRUE(b.TransPar());
    EXPECT_FALSE(b.Visible());
    EXPECT_EQ(b.Alignment(), taRightJustify);
    EXPECT_EQ(b.VertAlign(), vaTop);
    EXPECT_EQ(b.AttachDat(), tlamNone);
    EXPECT_EQ(b.Mode(), tlsimple);
    EXPECT_EQ(b.Font()->Name(), TFont().Name());
  }
}

TEST_F(TextLabelXml, FindsTheElementByIdOrTakesTheFirst) {
  TLabel a, b;
  a.SetTxtLblCaption("first");
  b.SetTxtLblCaption("second");
  const std::string file = dir.File("two.xml");
  // The second id is written with blanks around it and is still found as "two", so the comparison
  // ignores outer blanks as well as case.
  Write(file, {&a, &b}, {"One", " Two "});
  struct Case {
    std::string id;
    bool found;
    std::string caption;
  } cases[] = {{"", true, "first"}, {"ONE", true, "first"}, {"two", true, "second"}, {"three", false, "unread"}};
  for (const auto& c : cases) {
    TLabel l;
    // A marker text: if it is still there after the call, the reader did not touch the label.
    l.SetTxtLblCaption("unread");
    Counter ev;
    ev.Attach(l);
    TextFile in(file);
    // Reading moves the file position, so each case starts from the top of the file again.
    in.Reset();
    EXPECT_EQ(l.ReadFromOpenXMLFile(in, c.id), c.found) << c.id;
    EXPECT_EQ(l.Caption(), c.caption) << c.id;
    EXPECT_EQ(ev.n, c.found ? 1 : 0) << c.id;
    in.CloseFile();
  }
  // Reading stops at the end tag: the next element follows.
  TLabel l1, l2;
  TextFile in(file);
  in.Reset();
  // An empty id takes the next element from the current position. With no Reset in between, the
  // second call finds the second label.
  EXPECT_TRUE(l1.ReadFromOpenXMLFile(in, ""));
  EXPECT_TRUE(l2.ReadFromOpenXMLFile(in, ""));
  EXPECT_EQ(l2.Caption(), "second");
  in.CloseFile();
}

TEST_F(TextLabelXml, ReaderRules) {
  // The expected state after asking for id "a". Fields the text does not mention keep a new
  // label's defaults: X 100, empty caption, layer 1, centred, visible. Unreadable numbers do not
  // keep the default but become 0, as X and layer in "bad numbers" show. The layer 40 is taken
  // although the setter would ignore it, and a decimal comma is read like a point, so 2,5 gives
  // 2.5.
  struct Case {
    const char* name;
    std::string text;
    bool result;
    double posx;
    std::string caption;
    int layer;
    TAlignment align;
    bool visible;
  } cases[] = {
      // Files written with four digits still read; the layer is taken as stored; unknown
      // alignment names leave the field.
      {"old precision",
       "<custtextlbl sig=\"Zavrellon\" id=\"a\">\r\n<posxy x= 1.235E+0002 y= 1.000E+0001 />\r\n"
       "<layer val=40 /><alignment horiz=taRight vert=vaTop /><visible val=2 /></custtextlbl>\r\n",
       true, 123.5, "", 40, taCenter, false},
      // Without the signature the line is not the element's start.
      {"no signature", "<custtextlbl id=\"a\">\r\n<layer val=3 /></custtextlbl>\r\n", false, 100, "", 1, taCenter,
       true},
      // Case is ignored in names and the signature; unknown elements and comments are passed over.
      {"case",
       "<CUSTTEXTLBL SIG=\"zavrellon\" ID=\"A\">\r\n<!-- x --><Junk a=1>text</junk>\r\n<CAPTION>C</CAPTION>"
       "<PosXY X=2,5 Y=1 /></CustTextLbl>",
       true, 2.5, "C", 1, taCenter, true},
      // The file ends inside the element: what was read stays, the result is false.
      {"truncated", "<custtextlbl sig=\"Zavrellon\" id=\"a\">\r\n<layer val=9 />\r\n<caption>cut", false, 100, "", 9,
       taCenter, true},
      {"bad numbers", "<custtextlbl sig=\"Zavrellon\" id=\"a\">\r\n<posxy x=abc /><layer val=x />\r\n</custtextlbl>",
       true, 0, "", 0, taCenter, true},
  };
  for (const auto& c : cases) {
    const std::string file = dir.File("r.xml");
    qeltest::WriteBytes(file, c.text);
    TLabel l;
    Counter ev;
    ev.Attach(l);
    TextFile in(file);
    in.Reset();
    // The result tells whether the end tag was reached, not whether anything was stored:
    // "truncated" gives false and still leaves layer 9. Its caption lacks the closing tag and
    // stays empty.
    EXPECT_EQ(l.ReadFromOpenXMLFile(in, "a"), c.result) << c.name;
    in.CloseFile();
    EXPECT_EQ(l.PosX(), c.posx) << c.name;
    EXPECT_EQ(l.Caption(), c.caption) << c.name;
    EXPECT_EQ(l.Layer(), c.layer) << c.name;
    EXPECT_EQ(l.Alignment(), c.align) << c.name;
    EXPECT_EQ(l.Visible(), c.visible) << c.name;
    // The event depends on the start tag being found, so the truncated element fires as well,
    // although its result is false.
    const bool started = std::string(c.name) != "no signature";
    EXPECT_EQ(ev.n, started ? 1 : 0) << c.name;
  }
}

}  // namespace
}  // namespace qel
