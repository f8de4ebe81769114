// TChemGraph: draws the structure of its own connection table.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "qel/base/Qel_qelbase.h"
#include "qel/chem/Qel_ChemGrph/unit.h"
#include "qel/chem/Qel_cstruct.h"
#include "qel/platform/controls/control.h"

namespace qel {

class TCanvas;

// Atoms are 1-based. Pixel = coordinate x scale + offset; y grows downward as on the screen.
class QELSTOIX_EXPORT TChemGraph : public TGraphicControl {
 public:
  explicit TChemGraph(TComponent* AOwner = nullptr);
  ~TChemGraph() override;

  // The structure; owned by the control, its OnChange repaints.
  TCTab* Structure = nullptr;

  // --- Display settings (a changed value repaints at once) ---
  TColor ColorBkg() const { return FColorBakG; }
  void SetColorBkg(TColor Value);
  TColor ColorStructure() const { return FMolColor; }
  void SetColorStructure(TColor Value);
  TColorScheme ColorScheme() const { return FColorScheme; }
  void SetColorScheme(TColorScheme Value);
  TCGDispMode DisplayMode() const { return FDispMode; }
  void SetDisplayMode(TCGDispMode Value);
  TFrameStyle FrameStyle() const { return FFrameStyle; }
  void SetFrameStyle(TFrameStyle Value);
  // Largest mean bond length in pixels; 0 or less: no limit.
  int32_t MaxBondLeng() const { return FMaxBondLeng; }
  void SetMaxBondLeng(int32_t Value);
  bool DrawUnscaled() const { return FDrawAsIs; }
  void SetDrawUnscaled(bool Value);
  // While true, Paint does nothing; paints when it becomes false.
  bool SuppressPaint() const { return FSuppressPaint; }
  void SetSuppressPaint(bool Value);
  // Clipping rectangle of clipped drawing; no repaint.
  int32_t ClipBoundary(chemgrph::TDirection ix) const { return FClipBounds[ix]; }
  void SetClipBoundary(chemgrph::TDirection ix, int32_t Value) { FClipBounds[ix] = Value; }

  // Per-atom colour (bits 0..25 of the display word) and label attributes (bold 1, inverse 2,
  // italic 4; a value of 8 or more returns the atom to the structure colour). Reads give 0
  // outside 1..NAtoms; writes there are ignored.
  TColor AtColor(int32_t AtIx) const { return GetAtColor(AtIx); }
  TColor GetAtColor(int32_t AtIx) const;
  void SetAtColor(int32_t AtIx, TColor Value);
  int32_t AtVisAttrib(int32_t AtIx) const { return GetVisAttrib(AtIx); }
  int32_t GetVisAttrib(int32_t AtIx) const;
  void SetVisAttrib(int32_t AtIx, int32_t Value);

  TMoveOverStructEvent OnMoveOverStruct;

  void StructureHasChanged(TObject* Sender);
  // The element symbol with attached hydrogens and charge; returns its length.
  int32_t ConstructElemSymb(int32_t AtIx, std::string& Symb) const;
  void DrawMolRaw(TCGDispMode DispMode, double Scale, double XOffset, double YOffset, bool Clip, TCanvas* Canvas);
  void DrawConnections(int32_t AtIx, bool OnceOnly, TCGDispMode DispMode, double Scale, double XOffset, double YOffset,
                       bool Clip, TCanvas* Canvas);
  void DispElemSymb(int32_t AtIx, TCGDispMode DispMode, double Scale, double XOffset, double YOffset, bool Clip,
                    TCanvas* Canvas);
  // Fits the structure into (llx, lly)-(urx, ury) of any canvas; an empty rectangle draws nothing.
  void ShowMoleculeInABox(TCanvas* Canvas, TCGDispMode DispMode, int32_t llx, int32_t lly, int32_t urx, int32_t ury,
                          int32_t MaxBondLeng);
  // The unbranched chain next to (x, y) in structure coordinates, at AtList[0 ..], from the end
  // with the smaller x to the other; returns its length. Without an atom of at most two
  // neighbours the list holds atom 0 alone. A ring of two-neighbour atoms is listed once round
  // from the start (at most kMaxCTabAtoms atoms).
  int32_t FindChainNexttoCursor(float x, float y, AtListType& ChainAtoms) const;
  // The smallest ring next to (x, y) in structure coordinates; RingSize 0 when the atom nearest
  // to the point lies in no ring. Leaves the atoms' AtFlag 0.
  void FindRingNextToCursor(float x, float y, RingType& Ring);
  // Random search for a layout with bond length IdealDist; keeps only improvements. Uses the
  // process-wide random generator, so a fixed seed repeats the result.
  void OptimizeMolShape(int32_t IdealDist);
  void MoveOverStruct(int32_t ClosestAtom, double Dist, TShiftState Shift, double x, double y);

 protected:
  void Paint() override;
  void MouseMove(TShiftState Shift, int X, int Y) override;

 private:
  // Scale and offsets fitting the structure into W x H around (MidX, MidY); false for a scale of
  // zero or below (nothing to draw).
  bool FitStructure(double W, double H, double MidX, double MidY, int32_t MaxBL, double& s, double& xo, double& yo,
                    int& FontSize) const;

  TColor FColorBakG;
  TColor FMolColor = clMaroon;
  TColor FColBlackLine = clBlack;
  TColor FColGrayLine = clGray;
  TColor FColWhiteLine = clWhite;
  TColorScheme FColorScheme = csBWG;
  std::array<double, 3> FTransForm{1, 0, 0};  // scale and offsets of the last drawing
  int32_t FMaxBondLeng = 30;
  TFrameStyle FFrameStyle = fsRaised;
  std::array<int32_t, 4> FClipBounds{0, 0, 800, 600};
  TCGDispMode FDispMode = dmSkeleton;
  bool FSuppressPaint = false;
  bool FDrawAsIs = false;
  bool FValidScale = true;
};

}  // namespace qel
