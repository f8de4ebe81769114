// Painting of the formula control: mass numbers raised, counts lowered, optionally transparent.
#include <string>

#include "qel/chem/Qel_CData/elements.h"
#include "qel/chem/Qel_cform/internal/formula.h"
#include "qel/chem/Qel_cform/molform.h"
#include "qel/platform/graphics/bitmap.h"
#include "qel/platform/graphics/canvas.h"
#include "qel/platform/rtl/numconv.h"
#include "qel/platform/rtl/strutils.h"

namespace qel {

namespace {

// The text and the mask strip get the same writing: the text in its colour, the mask in black
// on white, so that AND with the mask and OR with the text change only the glyphs' pixels.
struct TFormulaStrip {
  TBitmap Text, Mask;
  int X = 1;

  void Write(int Y, const std::string& s, int Size) {
    for (TBitmap* b : {&Text, &Mask}) {
      b->Canvas()->Font()->SetSize(Size);
      b->Canvas()->TextOut(X, Y, s);
    }
    X += Text.Canvas()->TextWidth(s);
  }
};

void PrepareFormulaBitmap(TBitmap& b, int W, int H, TColor Fill, const TFont* Font, TColor Ink) {
  b.SetSize(W, H);
  TCanvas* c = b.Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Fill);
  c->FillRect(TRect{0, 0, W, H});
  c->Brush()->SetStyle(bsClear);
  c->SetFont(Font);
  c->Font()->SetColor(Ink);
}

}  // namespace

void TMolForm::Paint() {
  TCanvas* canvas = Canvas();
  canvas->SetFont(Font());
  const int normal = Font()->Size();
  const int small = static_cast<int>(Round(0.8 * normal)) + 1;
  canvas->Font()->SetSize(small);
  const int h = 2 * canvas->TextHeight("M");
  canvas->Font()->SetSize(normal);
  if (h != Height()) {
    // The surface takes the new size; what lies below must be there again for transparency.
    SetHeight(h);
    EraseBackground();
  }
  const int W = Width(), H = Height();
  if (W <= 0 || H <= 0) return;

  const TColor bkg = FTransparent ? clBlack : FColorBkg;
  TBitmap output;
  PrepareFormulaBitmap(output, W, H, bkg, Font(), FColorTxt);
  TFormulaStrip strip;
  PrepareFormulaBitmap(strip.Text, 2 * W, H, bkg, Font(), FColorTxt);
  PrepareFormulaBitmap(strip.Mask, 2 * W, H, clWhite, Font(), clBlack);

  if (FShowAsText) {
    strip.Write(H / 5, FCore->FormulaText(), normal);
  } else {
    for (int32_t i = 1; i <= FCore->NumAtoms(); ++i) {
      const int32_t z = FCore->AtNum(i), wgt = FCore->AtWgt(i), cnt = FCore->AtCnt(i);
      if (cnt <= 0) continue;
      const bool deuterium = FUseDeuterium && z == 1 && wgt == 2;
      const bool mass = !deuterium && (FIsotVis == ivAlways || (FIsotVis == ivSpecial && wgt != IntAtWeight(z)));
      if (mass) strip.Write(0, IntToStr(wgt), small);
      strip.Write(H / 5, deuterium ? std::string("D") : CElemSymb(z), normal);
      if (cnt > 1) strip.Write(H / 4 + small, IntToStr(cnt), small);
    }
  }

  // Place the strip x = 1 .. X - 1; a strip wider than the control keeps its rightmost (right
  // alignment) or middle (centre) part.
  const int sw = strip.X - 1;
  int dx = 1;
  if (FAlignment == taRightJustify)
    dx = W - sw;
  else if (FAlignment == taCenter)
    dx = (W - sw) / 2;
  const TRect dest{dx, 0, dx + sw, H};
  const TRect src{1, 0, 1 + sw, H};
  TBitmap mask;
  PrepareFormulaBitmap(mask, W, H, clWhite, Font(), clBlack);
  if (sw > 0) {
    output.Canvas()->CopyRect(dest, strip.Text.Canvas(), src);
    mask.Canvas()->CopyRect(dest, strip.Mask.Canvas(), src);
  }

  if (!FTransparent) {
    canvas->SetCopyMode(cmSrcCopy);
    canvas->Draw(0, 0, &output);
  } else {
    canvas->SetCopyMode(cmSrcAnd);
    canvas->Draw(0, 0, &mask);
    canvas->SetCopyMode(cmSrcPaint);
    canvas->Draw(0, 0, &output);
    canvas->SetCopyMode(cmSrcCopy);
  }
}

}  // namespace qel
