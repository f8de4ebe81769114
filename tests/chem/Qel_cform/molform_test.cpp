/*
 * Tests the formula control through its public interface, from the parsed text down to the painted
 * pixels. SetMolFormula fills the entries, and Repaint then fits the height to the font and draws
 * into the surface, which the helpers scan for ink or for a given colour. The expectations are
 * mostly positions, widths and pixel counts instead of stored pictures, so they do not depend on
 * exact glyph shapes. The finder needs a successful InitFindFormula before either search can
 * answer true. The last test paints a sheet of sample formulas for a person to look at.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "qel/chem/Qel_cform.h"
#include "qel/platform/controls/control.h"
#include "qel/platform/graphics/bitmap.h"
#include "qel/platform/graphics/canvas.h"
#include "qel/platform/graphics/colors.h"
#include "qel/platform/graphics/images.h"
#include "qel/platform/rtl/exceptions.h"
#include "qel/platform/rtl/numconv.h"

namespace qel {
namespace {

// First and last column holding a pixel other than Bkg; {-1, -1} for none.
std::pair<int, int> InkColumns(const TBitmap& b, TColor Bkg) {
  // -1 marks that no ink has been seen yet and is also the answer for an empty bitmap.
  int first = -1, last = -1;
  for (int x = 0; x < b.Width(); ++x) {
    for (int y = 0; y < b.Height(); ++y) {
      if (b.ScanLine(y)[x] == Bkg) continue;
      if (first < 0) first = x;
      last = x;
      // One inked pixel settles the column, so the rest of its rows need no look.
      break;
    }
  }
  return {first, last};
}

// Counts exact matches only; a pixel blended from two colours belongs to neither.
int CountPixels(const TBitmap& b, TColor c) {
  int n = 0;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) n += b.ScanLine(y)[x] == c;
  return n;
}

// Setup runs after the defaults, so it can override them, and before the formula is set and
// painted, so the picture already shows its settings.
std::unique_ptr<TMolForm> Painted(const std::string& Formula, std::function<void(TMolForm&)> Setup = {}) {
  auto f = std::make_unique<TMolForm>();
  f->Font()->SetName("Arial");
  f->Font()->SetSize(14);
  f->SetColorBkg(clWhite);
  // An empty std::function converts to false; calling it would throw.
  if (Setup) Setup(*f);
  f->SetMolFormula(Formula);
  f->Repaint();
  return f;
}

TEST(MolForm, NewControl) {
  TMolForm f;
  EXPECT_EQ(f.Width(), 120);
  EXPECT_EQ(f.Height(), 28);
  EXPECT_EQ(f.NumAtoms(), 2);
  EXPECT_EQ(f.AtNum(1), 1);
  EXPECT_EQ(f.AtWgt(1), 1);
  EXPECT_EQ(f.AtCnt(1), 2);
  EXPECT_EQ(f.AtNum(2), 8);
  // The property gives the text with mass numbers and blanks, not the short "H2O".
  EXPECT_EQ(f.MolFormula(), "1H2 16O ");
  EXPECT_EQ(f.NominalMolWgt(), 18);
  EXPECT_EQ(f.Alignment(), taCenter);
  EXPECT_EQ(f.ColorBkg(), clBtnFace);
  EXPECT_EQ(f.ColorTxt(), clBlack);
  EXPECT_TRUE(f.UseDeuterium());
  EXPECT_FALSE(f.ShowAsText());
  EXPECT_FALSE(f.Transparent());
  EXPECT_EQ(f.IsotopeVis(), ivSpecial);
  EXPECT_EQ(f.ChemElem(1, 2, 1, 1), "2D");
}

// The results read from the caller's side: 1 when the caller has the higher counts, 2 when the
// argument has them. A null argument gives -2, the same answer as an empty formula.
TEST(MolForm, FormulaThroughTheControl) {
  TMolForm a, b;
  a.SetMolFormula("C2H6");
  b.SetMolFormula("C1H4");
  EXPECT_EQ(a.CompareTo(&b), 1);
  EXPECT_EQ(b.CompareTo(&a), 2);
  EXPECT_EQ(a.CompareTo(nullptr), -2);
  a.SetMolFormula("1H1 16O1");
  b.SetMolFormula(a.MolFormula());  // streaming the published property keeps the formula
  EXPECT_EQ(b.CompareTo(&a), 0);
  EXPECT_EQ(b.AtCnt(1), 1);
  b.Clear();
  EXPECT_EQ(b.NumAtoms(), 0);
  EXPECT_EQ(b.AsString(0), "");
  EXPECT_EQ(b.CompareTo(&a), -2);

  // The lower counts are not assigned here; the search relies on their starting at 0, since water
  // is reached only with carbon at 0.
  TFormulaRec low, high;
  low.FLeng = high.FLeng = 3;
  const uint8_t z[] = {6, 1, 8};
  const uint16_t w[] = {12, 1, 16}, hi[] = {2, 4, 2};
  for (int i = 0; i < 3; ++i) {
    low.AtNum[i] = high.AtNum[i] = z[i];
    low.AtWgt[i] = high.AtWgt[i] = w[i];
    high.AtCnt[i] = hi[i];
  }
  ASSERT_TRUE(a.InitFindFormula(18, 0.05, low, high));
  ASSERT_TRUE(a.FindFormulaNominalMass(false));
  EXPECT_EQ(a.AsString(0), " H2 O ");
  // Carbon comes first in the bounds and keeps its place in the result with count 0.
  EXPECT_EQ(a.AtCnt(1), 0);
  EXPECT_FALSE(a.FindFormulaNominalMass(false));
  // Water weighs 18.010565, within 0.001 of the target. It also meets the plausibility rule
  // switched on below: 0 + 0 + 2 >= 2.
  ASSERT_TRUE(a.InitFindFormula(18.0106, 0.001, low, high));
  ASSERT_TRUE(a.FindFormulaExactMass(true));
  EXPECT_EQ(a.AsString(0), " H2 O ");

  // A refused set-up (more than 20 entries) leaves nothing to search, neither the previous search
  // nor, on a new control, the empty formula; both finders answer false until a set-up succeeds.
  TFormulaRec tooLong;
  tooLong.FLeng = 21;
  // A valid search is set up first, so that the false answers after the refusal show that it was
  // discarded.
  ASSERT_TRUE(a.InitFindFormula(18, 0.05, low, high));
  EXPECT_FALSE(a.InitFindFormula(30, 0.05, low, tooLong));
  EXPECT_FALSE(a.FindFormulaNominalMass(false));
  EXPECT_FALSE(a.FindFormulaExactMass(false));
  EXPECT_EQ(a.AsString(0), " H2 O ");  // the entries stay
  TMolForm fresh;
  // Mass 0 is chosen because a search without entries would match it. The false answers therefore
  // show that nothing is set up, not merely that nothing fits.
  EXPECT_FALSE(fresh.InitFindFormula(0, 0.05, low, tooLong));
  EXPECT_FALSE(fresh.FindFormulaNominalMass(false));
  EXPECT_FALSE(fresh.FindFormulaExactMass(false));
  EXPECT_EQ(fresh.AsString(0), "H2 O ");
  ASSERT_TRUE(a.InitFindFormula(18, 0.05, low, high));
  EXPECT_TRUE(a.FindFormulaNominalMass(false));
}

// A finder never set up finds nothing, call after call, and leaves the formula alone; so does a
// copy of such a control.
TEST(MolForm, FinderWithoutASetUpFindsNothing) {
  TMolForm a, b;
  // Repeated, because an exhausted search starts over on the next call; a finder without a set-up
  // must not do so.
  for (int k = 0; k < 3; ++k) {
    EXPECT_FALSE(a.FindFormulaNominalMass(false)) << k;
    EXPECT_FALSE(a.FindFormulaNominalMass(true)) << k;
    EXPECT_FALSE(a.FindFormulaExactMass(false)) << k;
  }
  EXPECT_EQ(a.AsString(0), "H2 O ");
  b.Assign(&a);
  EXPECT_FALSE(b.FindFormulaExactMass(false));
  EXPECT_EQ(b.AsString(0), "H2 O ");
}

// The settings all differ from those of a new control (centred, black, ivSpecial, deuterium on),
// so a setting that was not copied would show up.
TEST(MolForm, AssignCopiesSettingsAndFormula) {
  TMolForm a, b;
  a.SetMolFormula("13C1 H4");
  a.SetAlignment(taRightJustify);
  a.SetColorTxt(clNavy);
  a.SetIsotopeVis(ivAlways);
  a.SetUseDeuterium(false);
  b.Assign(&a);
  EXPECT_EQ(b.MolFormula(), a.MolFormula());
  EXPECT_EQ(b.Alignment(), taRightJustify);
  EXPECT_EQ(b.ColorTxt(), clNavy);
  EXPECT_EQ(b.IsotopeVis(), ivAlways);
  EXPECT_FALSE(b.UseDeuterium());
  TBitmap bmp;
  // An object of an unrelated class cannot be assigned and raises the conversion error.
  EXPECT_THROW(b.Assign(&bmp), EConvertError);
}

TEST(MolForm, PaintSetsTheHeightAndPlacesTheStrip) {
  auto left = Painted("C6H6", [](TMolForm& f) { f.SetAlignment(taLeftJustify); });
  TBitmap probe;
  probe.SetSize(10, 10);
  probe.Canvas()->Font()->SetName("Arial");
  // The small font has 0.8 * 14 = 11.2, rounded to 11, plus 1 = 12 points. The control is twice as
  // high as a line in that font.
  probe.Canvas()->Font()->SetSize(static_cast<int>(Round(0.8 * 14)) + 1);
  EXPECT_EQ(left->Height(), 2 * probe.Canvas()->TextHeight("M"));
  EXPECT_EQ(left->Surface().Height(), left->Height());

  auto right = Painted("C6H6", [](TMolForm& f) { f.SetAlignment(taRightJustify); });
  auto centre = Painted("C6H6");
  const auto l = InkColumns(left->Surface(), clWhite);
  const auto r = InkColumns(right->Surface(), clWhite);
  const auto c = InkColumns(centre->Surface(), clWhite);
  // The left edge keeps a margin of one to three columns.
  ASSERT_GE(l.first, 1);
  EXPECT_LE(l.first, 3);
  // The columns run from 0 to 119, so the ink must reach column 116 or beyond.
  EXPECT_GE(r.second, 120 - 4);
  // Alignment moves the strip but must not change its width.
  EXPECT_EQ(l.second - l.first, r.second - r.first);
  EXPECT_EQ(c.second - c.first, l.second - l.first);
  // Compares the empty columns on the left with those on the right; rounding and glyph margins may
  // make them differ by up to three.
  EXPECT_NEAR(c.first, 120 - 1 - c.second, 3);

  // Wider than the control: the rightmost part (right) or the middle (centre) stays.
  const std::string wide = "C6 H12 O6 N2 S2 P3 Cl4 Br5 I2";
  auto wr = Painted(wide, [](TMolForm& f) { f.SetAlignment(taRightJustify); });
  auto wc = Painted(wide);
  EXPECT_GE(InkColumns(wr->Surface(), clWhite).second, 120 - 4);
  // A strip cut on both sides shows ink close to both edges.
  const auto wcc = InkColumns(wc->Surface(), clWhite);
  EXPECT_LE(wcc.first, 2);
  EXPECT_GE(wcc.second, 120 - 3);
}

TEST(MolForm, DeuteriumAndIsotopes) {
  auto withD = Painted("D2O", [](TMolForm& f) { f.SetAlignment(taLeftJustify); });
  auto withoutD = Painted("D2O", [](TMolForm& f) {
    f.SetAlignment(taLeftJustify);
    f.SetUseDeuterium(false);
  });
  auto hidden = Painted("D2O", [](TMolForm& f) {
    f.SetAlignment(taLeftJustify);
    f.SetUseDeuterium(false);
    f.SetIsotopeVis(ivNone);
  });
  auto water = Painted("H2O", [](TMolForm& f) { f.SetAlignment(taLeftJustify); });
  // Without "D" the hydrogen gets its raised mass number 2 in front: wider than "D".
  const int wD = InkColumns(withD->Surface(), clWhite).second;
  // With left alignment the strips begin at the same margin, so the last inked column stands for
  // the width.
  const int wH2 = InkColumns(withoutD->Surface(), clWhite).second;
  EXPECT_GT(wH2, InkColumns(hidden->Surface(), clWhite).second);
  // ivNone paints D2O as plain water.
  const TBitmap& a = hidden->Surface();
  const TBitmap& b = water->Surface();
  // The sizes are asserted first, because the loop below uses one pair of limits to read both
  // bitmaps.
  ASSERT_EQ(a.Width(), b.Width());
  ASSERT_EQ(a.Height(), b.Height());
  // One flag gathers the result, so that a difference gives a single failure instead of one for
  // each pixel.
  bool same = true;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) same = same && a.ScanLine(y)[x] == b.ScanLine(y)[x];
  EXPECT_TRUE(same);
  EXPECT_GT(wD, 0);
  // The raised mass number reaches into the rows above the symbols, which plain water leaves empty.
  auto topInk = [](const TMolForm& f) {
    int n = 0;
    // The upper fifth of the rows is enough to catch the top of a raised number.
    for (int y = 0; y < f.Height() / 5; ++y)
      for (int x = 0; x < f.Width(); ++x) n += f.Surface().ScanLine(y)[x] != clWhite;
    return n;
  };
  EXPECT_GT(topInk(*withoutD), 0);
  EXPECT_EQ(topInk(*hidden), 0);
}

TEST(MolForm, TransparentPaintsOnlyTheGlyphs) {
  // The parent is yellow and the control's own background red, so a count of either colour tells
  // which one was painted.
  TCustomControl parent;
  parent.SetColor(clYellow);
  auto f = std::make_unique<TMolForm>();
  f->SetParent(&parent);
  f->Font()->SetSize(14);
  f->SetColorBkg(clRed);
  f->SetMolFormula("H2O");
  f->Repaint();
  EXPECT_EQ(CountPixels(f->Surface(), clYellow), 0);
  // Glyphs cover less than half of the area, so most pixels must have the background colour.
  EXPECT_GT(CountPixels(f->Surface(), clRed), f->Width() * f->Height() / 2);
  f->SetTransparent(true);
  EXPECT_TRUE(f->NeedsPaint());  // transparent: invalidated, painted later
  // Carries out the pending paint; before it the surface still shows the opaque picture.
  f->Update();
  const int yellow = CountPixels(f->Surface(), clYellow);
  EXPECT_EQ(CountPixels(f->Surface(), clRed), 0);
  EXPECT_GT(yellow, f->Width() * f->Height() / 2);
  // Some pixels must belong to the text, so the parent's colour cannot fill the whole area.
  EXPECT_LT(yellow, f->Width() * f->Height());
  EXPECT_GT(CountPixels(f->Surface(), clBlack), 0);
  // The form belongs to the unique_ptr, not to the parent, and is detached before both go out of
  // scope.
  f->SetParent(nullptr);
}

TEST(MolForm, SheetForInspection) {
  const char* env = std::getenv("QEL_TEST_OUTPUT_DIR");
  // An unset or empty variable falls back to a folder below the current directory.
  const std::filesystem::path folder =
      env != nullptr && *env != '\0' ? std::filesystem::path(env) : std::filesystem::current_path() / "test-output";
  std::filesystem::create_directories(folder);
  TCustomControl parent;
  parent.SetColor(RGB(255, 236, 160));
  const struct {
    const char* text;
    std::function<void(TMolForm&)> setup;
  } rows[] = {
      {"C6H6", {}},
      {"D2O", {}},
      {"D2O", [](TMolForm& f) { f.SetUseDeuterium(false); }},
      {"13C1 H4", {}},
      {"13C1 H4", [](TMolForm& f) { f.SetIsotopeVis(ivAlways); }},
      {"(C1H3)2O1", [](TMolForm& f) { f.SetAlignment(taLeftJustify); }},
      {"(C1H3)2O1", [](TMolForm& f) { f.SetShowAsText(true); }},
      {"C8 H10 N4 O2", [](TMolForm& f) { f.SetAlignment(taRightJustify); }},
      {"C2 H5 O1 H1",
       [](TMolForm& f) {
         f.SetTransparent(true);
         f.SetColorTxt(clNavy);
       }},
      {"C6 H12 O6 N2 S2 P3 Cl4 Br5 I2", {}},
  };
  const int kW = 200, kGap = 4;
  std::vector<std::unique_ptr<TMolForm>> forms;
  int y = kGap;
  for (const auto& row : rows) {
    auto f = std::make_unique<TMolForm>();
    f->SetParent(&parent);
    f->Font()->SetName("Arial");
    f->Font()->SetSize(16);
    f->SetWidth(kW);
    f->SetColorBkg(clWhite);
    // The settings come before the formula and the painting; a row without a function keeps the
    // defaults set above.
    if (row.setup) row.setup(*f);
    f->SetMolFormula(row.text);
    f->Repaint();
    f->Update();
    f->SetLeft(kGap);
    f->SetTop(y);
    // The height is known only after painting, so the next position has to be worked out here.
    y += f->Height() + kGap;
    // The forms must outlive the loop, because they are drawn onto the sheet after its size is
    // known.
    forms.push_back(std::move(f));
  }
  TBitmap sheet;
  // y now includes the gap below the last row, and the width is 200 + 2 * 4 = 208.
  sheet.SetSize(kW + 2 * kGap, y);
  sheet.Canvas()->Brush()->SetColor(parent.Color());
  // Filled with the parent's colour, so that the transparent row blends in with the sheet around
  // it.
  sheet.Canvas()->FillRect(TRect{0, 0, sheet.Width(), sheet.Height()});
  for (auto& f : forms) f->PaintTo(sheet.Canvas(), f->Left(), f->Top());
  TPngImage png;
  png.Assign(&sheet);
  const std::string file = (folder / "molform.png").string();
  png.SaveToFile(file);
  // The test checks that the file exists; the look of the formulas is left to the eye.
  EXPECT_TRUE(std::filesystem::exists(file));
  std::printf("formula sheet: %s\n", file.c_str());
  for (auto& f : forms) f->SetParent(nullptr);
}

}  // namespace
}  // namespace qel
