// Drawing of bonds and atom labels with a given mapping.
#include <algorithm>
#include <cmath>
#include <string>

#include "qel/chem/Qel_CData/elements.h"
#include "qel/chem/Qel_ChemGrph/chemgraph.h"
#include "qel/platform/graphics/canvas.h"
#include "qel/platform/rtl/numconv.h"

namespace qel {

namespace {

// Returns -1, 0 or 1, so that a box half-size can be added in the direction of the line; a zero
// difference gives no movement.
int ChemGrphSign(int v) { return (v > 0) - (v < 0); }

// Moves (x1, y1) along the line toward (x2, y2) to the border of a label box of half-width hw
// and half-height hh centred on it.
void ChemGrphShortenEnd(int& x1, int& y1, int x2, int y2, int hw, int hh) {
  const int dx = x2 - x1, dy = y2 - y1;
  // Vertical and horizontal lines come first because the ratios below divide by dx and dy; two
  // equal points have zero signs and stay put. Otherwise the smaller ratio tells which side of the
  // box the line crosses first. With hw 10, hh 5 and a target 40 right and 8 down, 10/40 is below
  // 5/8, so the end moves 10 right and 2 down. With a target 8 right and 20 down, it moves 2 right
  // and 5 down.
  if (dx == 0) {
    y1 += ChemGrphSign(dy) * hh;
  } else if (dy == 0) {
    x1 += ChemGrphSign(dx) * hw;
  } else if (double(hw) / std::abs(dx) <= double(hh) / std::abs(dy)) {
    const double t = double(hw) / std::abs(dx);
    y1 = RoundInt(y1 + t * dy);
    x1 += ChemGrphSign(dx) * hw;
  } else {
    const double t = double(hh) / std::abs(dy);
    x1 = RoundInt(x1 + t * dx);
    y1 += ChemGrphSign(dy) * hh;
  }
}

// Both ends off their labels (L1, L2 characters; c the half-height of a box).
void ShortenBondLine(int& x1, int& y1, int& x2, int& y2, int c, int L1, int L2) {
  // The second end has to aim at where the first one stood before it moved; aimed at the
  // shortened, rounded point, it could leave the line between the two atoms.
  const int ox1 = x1, oy1 = y1;
  if (L1 > 0) ChemGrphShortenEnd(x1, y1, x2, y2, c * L1, c);
  if (L2 > 0) ChemGrphShortenEnd(x2, y2, ox1, oy1, c * L2, c);
}

bool ChemGrphIsCarbon(const TCTab& t, int32_t AtIx) { return t.GetAtNum(AtIx) == 6; }

}  // namespace

// Returns the length of the label, which DrawConnections uses to work out how much of a bond to
// leave free.
int32_t TChemGraph::ConstructElemSymb(int32_t AtIx, std::string& Symb) const {
  const int z = Structure->GetAtNum(AtIx);
  const int charge = Structure->GetCharge(AtIx);
  // The key holds charge and bonding in one number: ten times the charge plus the bond types of
  // the occupied slots. A neutral nitrogen with two single bonds gives 2 and reads NH; charge 1
  // with four single bonds gives 14 and reads N+; charge -1 with one single bond gives -9 and
  // reads NH-. Unlisted keys add no suffix, such as 8 for two bonds of type 4.
  int key = 10 * charge;
  for (int k = 1; k <= kMaxCTabBonds; ++k)
    if (Structure->GetConnTo(AtIx, k) != 0) key += Structure->GetTypConn(AtIx, k);
  const char* suffix = "";
  if (z == 7 || z == 15) {
    switch (key) {
      case -9: suffix = "H-"; break;
      case -8:
      case -7: suffix = "-"; break;
      case 0: suffix = "H3"; break;
      case 1: suffix = "H2"; break;
      case 2: suffix = "H"; break;
      case 10: suffix = "H4+"; break;
      case 11: suffix = "H3+"; break;
      case 12: suffix = "H2+"; break;
      case 13: suffix = "H+"; break;
      case 14: suffix = "+"; break;
      default: break;
    }
  } else if (z == 8 || z == 16) {
    switch (key) {
      case -9:
      case -8: suffix = "-"; break;
      case 1: suffix = "H"; break;
      case 11: suffix = "H2+"; break;
      case 12: suffix = "H+"; break;
      default: break;
    }
  } else if (charge == -1) {
    // Elements outside the two groups above show the sign of a single charge and no hydrogens.
    suffix = "-";
  } else if (charge == 1) {
    suffix = "+";
  }
  Symb = CElemSymb(z) + suffix;
  return static_cast<int32_t>(Symb.size());
}

void TChemGraph::DrawMolRaw(TCGDispMode DispMode, double Scale, double XOffset, double YOffset, bool Clip,
                            TCanvas* Canvas) {
  FTransForm = {Scale, XOffset, YOffset};
  // DispElemSymb changes the font and brush colours and the brush style for each label, so the
  // caller's values are saved before anything is drawn.
  const TBrushStyle oldBrushStyle = Canvas->Brush()->Style();
  const TColor oldPen = Canvas->Pen()->Color(), oldBrush = Canvas->Brush()->Color(), oldFont = Canvas->Font()->Color();
  const TPenMode oldMode = Canvas->Pen()->Mode();
  Canvas->Pen()->SetColor(FMolColor);
  Canvas->Font()->SetColor(FMolColor);
  Canvas->Pen()->SetMode(pmCopy);
  Canvas->Brush()->SetStyle(bsClear);

  const int32_t n = Structure->NAtoms();
  // Atoms that need a label even in the sparser modes: without bonds no line would show them, and
  // a charge can only be seen in the label.
  auto lone = [this](int32_t i) { return Structure->GetNBonds(i) == 0 || Structure->GetCharge(i) != 0; };
  switch (DispMode) {
    case dmSkeleton:
      for (int32_t i = 1; i <= n; ++i)
        DrawConnections(i, true, lone(i) ? dmHeteroOnly : dmSkeleton, Scale, XOffset, YOffset, Clip, Canvas);
      // Labels follow in a loop of their own, so no bond is drawn across a finished label. They
      // are requested as dmAllAtoms because DispElemSymb draws nothing for dmSkeleton.
      for (int32_t i = 1; i <= n; ++i)
        if (lone(i)) DispElemSymb(i, dmAllAtoms, Scale, XOffset, YOffset, Clip, Canvas);
      break;
    case dmHeteroOnly:
      for (int32_t i = 1; i <= n; ++i) DrawConnections(i, true, dmHeteroOnly, Scale, XOffset, YOffset, Clip, Canvas);
      // The choice of atoms is made here and dmAllAtoms passed on; with dmHeteroOnly, DispElemSymb
      // would drop the charged and isolated carbons.
      for (int32_t i = 1; i <= n; ++i)
        if (!ChemGrphIsCarbon(*Structure, i) || lone(i))
          DispElemSymb(i, dmAllAtoms, Scale, XOffset, YOffset, Clip, Canvas);
      break;
    case dmAllAtoms:
    case dmNumbers:
      for (int32_t i = 1; i <= n; ++i) {
        DrawConnections(i, true, DispMode, Scale, XOffset, YOffset, Clip, Canvas);
        DispElemSymb(i, DispMode, Scale, XOffset, YOffset, Clip, Canvas);
      }
      break;
  }

  Canvas->Brush()->SetStyle(oldBrushStyle);
  Canvas->Pen()->SetColor(oldPen);
  Canvas->Brush()->SetColor(oldBrush);
  Canvas->Font()->SetColor(oldFont);
  Canvas->Pen()->SetMode(oldMode);
}

void TChemGraph::DrawConnections(int32_t AtIx, bool OnceOnly, TCGDispMode DispMode, double Scale, double XOffset,
                                 double YOffset, bool Clip, TCanvas* Canvas) {
  if (AtIx < 1 || AtIx > Structure->NAtoms()) return;
  // Half the height of a label box, and also the half-width per character: font size 8 gives 5, so
  // a two-character label keeps 10 pixels free on each side and 5 above and below.
  const int c = Canvas->Font()->Size() / 2 + 1;
  // Label length in characters, 0 for an atom without a label, whose bonds then run right up to
  // its position. A change to which atoms are labelled has to be made here too, or gaps and labels
  // no longer match.
  auto labelLen = [&](int32_t a) -> int {
    std::string s;
    switch (DispMode) {
      case dmSkeleton: return Structure->GetCharge(a) != 0 ? ConstructElemSymb(a, s) : 0;
      case dmHeteroOnly:
        return !ChemGrphIsCarbon(*Structure, a) || Structure->GetCharge(a) != 0 ? ConstructElemSymb(a, s) : 0;
      case dmAllAtoms: return ConstructElemSymb(a, s);
      case dmNumbers: return a < 10 ? 1 : 2;
    }
    return 0;
  };
  auto px = [&](int32_t a) { return RoundInt(double(Structure->GetCoords(a, 1)) * Scale + XOffset); };
  auto py = [&](int32_t a) { return RoundInt(double(Structure->GetCoords(a, 2)) * Scale + YOffset); };
  auto line = [Canvas](int x1, int y1, int x2, int y2) {
    Canvas->MoveTo(x1, y1);
    Canvas->LineTo(x2, y2);
  };

  for (int k = 1; k <= kMaxCTabBonds; ++k) {
    const int32_t nb = Structure->GetConnTo(AtIx, k);
    if (nb == 0 || nb > Structure->NAtoms()) continue;
    // A bond is listed by both of its atoms; with OnceOnly the lower index draws it, so bond 2-5
    // is drawn from atom 2 and skipped from atom 5.
    if (OnceOnly && AtIx >= nb) continue;
    int x1 = px(AtIx), y1 = py(AtIx), x2 = px(nb), y2 = py(nb);
    if (x1 != x2 || y1 != y2) ShortenBondLine(x1, y1, x2, y2, c, labelLen(AtIx), labelLen(nb));
    if (Clip) {
      const int l = FClipBounds[chemgrph::diLeft] + 4, r = FClipBounds[chemgrph::diRight] - 4;
      const int t = FClipBounds[chemgrph::diTop] + 4, b = FClipBounds[chemgrph::diBottom] - 4;
      // std::clamp needs an upper bound not below the lower one. In an area from 0 to 6 the
      // margins give l = 4 and r = 2, and the max turns both bounds into 4.
      for (int* v : {&x1, &x2}) *v = std::clamp(*v, l, std::max(l, r));
      for (int* v : {&y1, &y2}) *v = std::clamp(*v, t, std::max(t, b));
    }
    const double dx = x2 - x1, dy = y2 - y1, len = std::hypot(dx, dy);
    // Offset of d pixels at right angles to the bond, rounded to whole pixels. For a horizontal
    // bond and d = 1.65 it is (0, 2), which puts the lines of a double bond 4 pixels apart. A bond
    // of zero length has no direction and gets no offset, which also avoids dividing by zero.
    auto perp = [&](double d, int& ox, int& oy) {
      ox = len > 0 ? RoundInt(-dy / len * d) : 0;
      oy = len > 0 ? RoundInt(dx / len * d) : 0;
    };
    int ox, oy;
    switch (Structure->GetTypConn(AtIx, k)) {
      case 1: line(x1, y1, x2, y2); break;
      case 2:
        perp(1.65, ox, oy);
        line(x1 + ox, y1 + oy, x2 + ox, y2 + oy);
        line(x1 - ox, y1 - oy, x2 - ox, y2 - oy);
        break;
      case 3:
        perp(3, ox, oy);
        line(x1, y1, x2, y2);
        line(x1 + ox, y1 + oy, x2 + ox, y2 + oy);
        line(x1 - ox, y1 - oy, x2 - ox, y2 - oy);
        break;
      case 4:
        Canvas->Pen()->SetStyle(psDash);
        Canvas->Pen()->SetWidth(1);
        line(x1, y1, x2, y2);
        // The following slots draw with the same pen and do not set its style, so it has to be
        // solid again before the next bond.
        Canvas->Pen()->SetStyle(psSolid);
        Canvas->Pen()->SetWidth(1);
        break;
      default: break;
    }
  }
}

void TChemGraph::DispElemSymb(int32_t AtIx, TCGDispMode DispMode, double Scale, double XOffset, double YOffset,
                              bool Clip, TCanvas* Canvas) {
  if (AtIx < 1 || AtIx > Structure->NAtoms()) return;
  const int x = RoundInt(double(Structure->GetCoords(AtIx, 1)) * Scale + XOffset);
  const int y = RoundInt(double(Structure->GetCoords(AtIx, 2)) * Scale + YOffset);
  // A label closer than 40 pixels to the border is left out entirely, while DrawConnections pulls
  // bond ends back inside the area.
  if (Clip && !(FClipBounds[chemgrph::diLeft] + 40 < x && x < FClipBounds[chemgrph::diRight] - 40 &&
                FClipBounds[chemgrph::diTop] + 40 < y && y < FClipBounds[chemgrph::diBottom] - 40))
    return;
  if (DispMode == dmSkeleton) return;
  if (DispMode == dmHeteroOnly && ChemGrphIsCarbon(*Structure, AtIx)) return;
  std::string text;
  if (DispMode == dmNumbers)
    text = std::to_string(AtIx);
  else
    ConstructElemSymb(AtIx, text);
  // Display settings packed in one integer: the colour in the low 26 bits, bold in bit 28,
  // inverted in bit 29, italic in bit 30. 0x500000FF means colour 0xFF in bold italic.
  const int32_t disp = Structure->GetAtomEntries(AtIx).AtDispAtb;
  TFont* f = Canvas->Font();
  f->SetColor(disp < 0 ? FMolColor : static_cast<TColor>(disp & 0x03FFFFFF));
  TFontStyles st = (disp & (1 << 28)) != 0 ? TFontStyles{fsBold} : TFontStyles{};
  if ((disp & (1 << 30)) != 0) st.Include(fsItalic);
  f->SetStyle(st);
  if ((disp & (1 << 29)) != 0) {
    // The brush has to take the label colour before the next lines give the font the background
    // colour; the other way round, text and box would be the same colour.
    Canvas->Brush()->SetColor(f->Color());
    Canvas->Brush()->SetStyle(bsSolid);
    f->SetColor(FColorBakG);
  } else {
    // An inverted label drawn earlier leaves the brush solid, so a plain label has to clear it.
    Canvas->Brush()->SetStyle(bsClear);
  }
  // Centres the text on the atom, the same point around which DrawConnections leaves its gap.
  Canvas->TextOut(x - Canvas->TextWidth(text) / 2, y - Canvas->TextHeight(text) / 2, text);
}

}  // namespace qel
