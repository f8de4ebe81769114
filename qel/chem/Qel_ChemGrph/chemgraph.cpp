// The structure drawing control: properties, painting into the surface, fitting and the mouse.
#include "qel/chem/Qel_ChemGrph/chemgraph.h"

#include <cmath>
#include <string>

#include "qel/platform/graphics/bitmap.h"
#include "qel/platform/graphics/canvas.h"
#include "qel/platform/graphics/colors.h"
#include "qel/platform/rtl/numconv.h"

namespace qel {

namespace {
// Layout of an atom's display word: bits 0 to 25 hold the colour, bits 28 to 30 the label
// attributes, and bit 31 switches the atom's own colour off.
constexpr int32_t kChemGrphColorBits = 0x03FFFFFF;
constexpr int32_t kChemGrphAttribBits = 0x70000000;
constexpr int32_t kChemGrphOwnColorOff = static_cast<int32_t>(0x80000000u);
}  // namespace

TChemGraph::TChemGraph(TComponent* AOwner) : TGraphicControl(AOwner), FColorBakG(clBtnFace) {
  // Structure is still null here, and Paint reads it; suppression keeps any paint set off by the
  // size or font changes from getting that far.
  FSuppressPaint = true;
  SetBounds(Left(), Top(), 300, 200);
  Canvas()->Font()->SetName("Courier New");
  Canvas()->Font()->SetSize(14);
  Canvas()->Font()->SetStyle(TFontStyles{});
  Structure = new TCTab(nullptr);
  // The callback captures this control; the destructor deletes Structure, so the callback does not
  // outlive its target.
  Structure->OnChange = [this](TObject* Sender) { StructureHasChanged(Sender); };
  FSuppressPaint = false;
}

TChemGraph::~TChemGraph() { delete Structure; }

void TChemGraph::SetColorBkg(TColor Value) {
  if (Value == FColorBakG) return;
  FColorBakG = Value;
  Paint();
}

void TChemGraph::SetColorStructure(TColor Value) {
  if (Value == FMolColor) return;
  FMolColor = Value;
  Paint();
}

void TChemGraph::SetColorScheme(TColorScheme Value) {
  if (Value == FColorScheme) return;
  FColorScheme = Value;
  // A scheme changes only the grey and white line colours; the black one is the same in each
  // scheme.
  if (Value == csBWG) {
    FColGrayLine = clGray;
    FColWhiteLine = clWhite;
  } else {
    FColGrayLine = clBtnShadow;
    FColWhiteLine = clBtnHighlight;
  }
  Paint();
}

void TChemGraph::SetDisplayMode(TCGDispMode Value) {
  if (Value == FDispMode) return;
  FDispMode = Value;
  Paint();
}

void TChemGraph::SetFrameStyle(TFrameStyle Value) {
  if (Value == FFrameStyle) return;
  FFrameStyle = Value;
  Paint();
}

void TChemGraph::SetMaxBondLeng(int32_t Value) {
  if (Value == FMaxBondLeng) return;
  FMaxBondLeng = Value;
  Paint();
}

void TChemGraph::SetDrawUnscaled(bool Value) {
  if (Value == FDrawAsIs) return;
  FDrawAsIs = Value;
  Paint();
}

void TChemGraph::SetSuppressPaint(bool Value) {
  if (Value == FSuppressPaint) return;
  FSuppressPaint = Value;
  // Settings changed during suppression were stored without drawing, so this single paint shows
  // them together.
  if (!Value) Paint();
}

TColor TChemGraph::GetAtColor(int32_t AtIx) const {
  if (AtIx < 1 || AtIx > Structure->NAtoms()) return 0;
  return static_cast<TColor>(Structure->GetAtomEntries(AtIx).AtDispAtb & kChemGrphColorBits);
}

void TChemGraph::SetAtColor(int32_t AtIx, TColor Value) {
  if (AtIx < 1 || AtIx > Structure->NAtoms()) return;
  CTElem e = Structure->GetAtomEntries(AtIx);
  // Keeps the label attributes and replaces the colour. Bit 31 is in neither mask and is therefore
  // cleared, which puts the atom's own colour back in force.
  e.AtDispAtb = (e.AtDispAtb & kChemGrphAttribBits) | (static_cast<int32_t>(Value) & kChemGrphColorBits);
  Structure->SetAtomEntries(AtIx, e);
  Paint();
}

int32_t TChemGraph::GetVisAttrib(int32_t AtIx) const {
  if (AtIx < 1 || AtIx > Structure->NAtoms()) return 0;
  // The mask removes bit 31, which the shift brings down next to the attributes: after writing 9
  // (bold plus own colour off) the read gives 1.
  return (Structure->GetAtomEntries(AtIx).AtDispAtb >> 28) & 7;
}

void TChemGraph::SetVisAttrib(int32_t AtIx, int32_t Value) {
  if (AtIx < 1 || AtIx > Structure->NAtoms()) return;
  CTElem e = Structure->GetAtomEntries(AtIx);
  // Replaces the three attribute bits and keeps the colour. A value without 8 leaves bit 31 as it
  // was; SetAtColor is what clears it.
  int32_t w = (e.AtDispAtb & ~kChemGrphAttribBits) | ((Value & 7) << 28);
  if ((Value & 8) != 0) w |= kChemGrphOwnColorOff;
  e.AtDispAtb = w;
  Structure->SetAtomEntries(AtIx, e);
  Paint();
}

void TChemGraph::StructureHasChanged(TObject* Sender) {
  (void)Sender;
  Paint();
}

bool TChemGraph::FitStructure(double W, double H, double MidX, double MidY, int32_t MaxBL, double& s, double& xo,
                              double& yo, int& FontSize) const {
  double minX, minY, maxX, maxY, cx, cy;
  const double m = Structure->CalcMolExtents(minX, minY, maxX, maxY, cx, cy);
  const double centX = (minX + maxX) / 2, centY = (minY + maxY) / 2;
  const double ex = maxX - minX, ey = maxY - minY;
  // A single atom, or atoms lined up along an axis, have no extent in some direction; the box size
  // then serves as the scale and avoids a division by zero.
  const double sx = ex != 0 ? W / ex : W;
  const double sy = ey != 0 ? H / ey : H;
  // The tighter direction decides. A structure 10 wide and 5 high in a 284 x 184 box gives 28.4
  // and 36.8, so s is 28.4; with a mean bond length of 1.5 and a limit of 30 pixels, s then drops
  // to 20.
  s = std::min(sx, sy);
  if (MaxBL > 0) {
    const double lim = m > 0 ? MaxBL / m : MaxBL;
    if (lim < s) s = lim;
  }
  // Maps the centre of the extents onto (MidX, MidY).
  xo = MidX - s * centX;
  yo = MidY - s * centY;
  // The label size follows the bond length in pixels: scale 20 and bond length 1.5 give 30 / 5 + 4
  // = 10. The limits 8 and 20 keep labels legible on tiny drawings and moderate on large ones.
  FontSize = RoundInt(s * m / 5) + 4;
  if (FontSize < 8) FontSize = 8;
  if (FontSize > 20) FontSize = 20;
  // A window too small for its margin gives no scale; drawing with it would collapse or mirror
  // the structure, and the mouse conversion would divide by it.
  return s > 0;
}

void TChemGraph::Paint() {
  if (FSuppressPaint) return;
  // A hidden control is still drawn while it is being designed.
  if (!Visible() && !ComponentState().Contains(csDesigning)) return;
  const int W = Width(), H = Height();
  if (W <= 0 || H <= 0) return;
  // The picture is composed off screen and copied to the control in one step at the end, so no
  // half-drawn state shows.
  TBitmap bmp;
  bmp.SetSize(W, H);
  TCanvas* c = bmp.Canvas();
  c->SetFont(Font());
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(FColorBakG);
  c->Pen()->SetColor(FColorBakG);
  c->Pen()->SetStyle(psSolid);
  c->Pen()->SetWidth(1);
  c->Rectangle(0, 0, W, H);
  c->Font()->SetColor(FMolColor);

  // The frame.
  TColor framePen = FColGrayLine;
  // Without a frame the outline is still drawn, but in the background colour, so it cannot be
  // seen.
  if (FFrameStyle == fsNone) framePen = FColorBakG;
  if (FFrameStyle == fsEmbossed) framePen = FColWhiteLine;
  c->Pen()->SetColor(framePen);
  if (FFrameStyle == fsNone || FFrameStyle == fsSimple) {
    c->Rectangle(0, 0, W, H);
  } else {
    // The remaining styles combine three strokes: this rectangle, one pixel short at the right and
    // bottom, a line just inside its upper left, and a line along the outermost lower right.
    // Embossed and engraved are the same drawing with grey and white exchanged.
    c->Rectangle(0, 0, W - 1, H - 1);
    TColor ul = FColGrayLine, lr = FColGrayLine;
    switch (FFrameStyle) {
      case fsLowered: ul = FColBlackLine, lr = FColWhiteLine; break;
      case fsRaised: ul = FColWhiteLine, lr = FColBlackLine; break;
      case fsEngraved: ul = lr = FColWhiteLine; break;
      default: break;
    }
    c->Pen()->SetColor(ul);
    c->MoveTo(1, H - 3);
    c->LineTo(1, 1);
    c->LineTo(W - 2, 1);
    c->Pen()->SetColor(lr);
    c->MoveTo(1, H - 1);
    c->LineTo(W - 1, H - 1);
    c->LineTo(W - 1, 0);
  }

  if (Structure->NAtoms() == 0) {
    const std::string notice = "no structure loaded";
    c->Brush()->SetStyle(bsClear);
    c->TextOut((W - c->TextWidth(notice)) / 2 + 2, (H - c->TextHeight(notice)) / 2, notice);
  } else if (FDrawAsIs) {
    DrawMolRaw(FDispMode, 1, 0, 0, false, c);
  } else {
    double s, xo, yo;
    int fontSize;
    // Taking 16 off each dimension leaves a margin of 8 pixels on every side.
    if (FitStructure(W - 16, H - 16, W / 2, H / 2, FMaxBondLeng, s, xo, yo, fontSize)) {
      c->Font()->SetSize(fontSize);
      DrawMolRaw(FDispMode, s, xo, yo, false, c);
    } else {
      // Recording the scale of zero or below makes MouseMove stop before it divides by it.
      FTransForm = {s, xo, yo};
    }
  }
  Canvas()->Draw(0, 0, &bmp);
}

void TChemGraph::ShowMoleculeInABox(TCanvas* Canvas, TCGDispMode DispMode, int32_t llx, int32_t lly, int32_t urx,
                                    int32_t ury, int32_t MaxBondLeng) {
  double s, xo, yo;
  int fontSize;
  const double w = double(urx) - llx, h = double(ury) - lly;
  // Working in double keeps extreme corners from overflowing 32-bit sums. Rounding down treats
  // both signs alike: corners 0 and 101 give 50, corners -3 and 0 give -2.
  const double midX = std::floor((double(urx) + llx) / 2), midY = std::floor((double(ury) + lly) / 2);
  if (!FitStructure(w, h, midX, midY, MaxBondLeng, s, xo, yo, fontSize)) {
    FTransForm = {s, xo, yo};
    return;
  }
  // Name and size are set on the caller's canvas and stay changed after the drawing.
  Canvas->Font()->SetName("Courier New");
  Canvas->Font()->SetSize(fontSize);
  DrawMolRaw(DispMode, s, xo, yo, false, Canvas);
}

void TChemGraph::MoveOverStruct(int32_t ClosestAtom, double Dist, TShiftState Shift, double x, double y) {
  if (OnMoveOverStruct) OnMoveOverStruct(this, ClosestAtom, Dist, Shift, x, y);
}

void TChemGraph::MouseMove(TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseMove(Shift, X, Y);
  const double s = FTransForm[0];
  if (!(s > 0)) return;  // nothing drawn: no atom lies under the mouse
  // Inverts pixel = coordinate x scale + offset: with scale 20 and offset 50, pixel 90 is
  // coordinate 2. The atom search and the event both receive these structure coordinates, not
  // pixels.
  const double x = (X - FTransForm[1]) / s, y = (Y - FTransForm[2]) / s;
  int32_t atom = 0;
  double dist = 0;
  Structure->FindClosestAtom(x, y, 0, atom, dist);
  MoveOverStruct(atom, dist, Shift, x, y);
}

}  // namespace qel
