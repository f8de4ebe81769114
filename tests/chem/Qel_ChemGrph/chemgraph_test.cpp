#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "qel/chem/Qel_ChemGrph.h"
#include "qel/platform/controls/application.h"
#include "qel/platform/graphics/bitmap.h"
#include "qel/platform/graphics/canvas.h"
#include "qel/platform/graphics/colors.h"
#include "qel/platform/graphics/images.h"
#include "qel/platform/rtl/random.h"

namespace qel {
namespace {

struct AtomDef {
  int Z;
  double x, y;
  int Charge = 0;
};
struct BondDef {
  int a, b, Type;
};

void Load(TCTab& t, const std::vector<AtomDef>& atoms, const std::vector<BondDef>& bonds) {
  t.Clear();
  for (const AtomDef& a : atoms) {
    CTElem e;
    e.AtNum = static_cast<uint8_t>(a.Z);
    e.Charge = static_cast<int8_t>(a.Charge);
    e.Coords = {float(a.x), float(a.y), 0};
    t.AddAtom(e);
  }
  for (const BondDef& b : bonds) t.MakeConnection(b.a, b.b, static_cast<uint8_t>(b.Type));
}

// Loads without a paint per edit, then paints once.
void LoadInto(TChemGraph& g, const std::vector<AtomDef>& atoms, const std::vector<BondDef>& bonds) {
  g.SetSuppressPaint(true);
  Load(*g.Structure, atoms, bonds);
  g.SetSuppressPaint(false);
}

std::filesystem::path OutputFolder() {
  const char* env = std::getenv("QEL_TEST_OUTPUT_DIR");
  auto folder =
      env != nullptr && *env != '\0' ? std::filesystem::path(env) : std::filesystem::current_path() / "test-output";
  std::filesystem::create_directories(folder);
  return folder;
}

void SavePng(const TBitmap& b, const std::string& name) {
  TPngImage png;
  png.Assign(&b);
  png.SaveToFile((OutputFolder() / name).string());
}

int CountColor(const TBitmap& b, TColor c) {
  int n = 0;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) n += b.ScanLine(y)[x] == c;
  return n;
}

// A regular hexagon of radius r around (cx, cy), first corner at the top.
std::vector<AtomDef> Hexagon(int Z, double cx, double cy, double r) {
  std::vector<AtomDef> v;
  for (int k = 0; k < 6; ++k) {
    const double a = M_PI / 3 * k;
    v.push_back({Z, cx + r * std::sin(a), cy - r * std::cos(a)});
  }
  return v;
}

TEST(ChemGraph, NewControlShowsNoticeInRaisedFrame) {
  TChemGraph g;
  g.Repaint();
  const TBitmap& s = g.Surface();
  ASSERT_EQ(s.Width(), 300);
  ASSERT_EQ(s.Height(), 200);
  EXPECT_EQ(s.ScanLine(0)[0], clGray);   // outer rectangle in the shadow colour
  EXPECT_EQ(s.ScanLine(1)[1], clWhite);  // light upper-left
  EXPECT_EQ(s.ScanLine(1)[150], clWhite);
  EXPECT_EQ(s.ScanLine(199)[150], clBlack);  // dark lower-right
  EXPECT_EQ(s.ScanLine(100)[299], clBlack);
  EXPECT_EQ(s.ScanLine(10)[10], ColorToRGB(clBtnFace));
  EXPECT_GT(CountColor(s, clMaroon), 20);  // the notice text
  SavePng(s, "chemgraph_empty.png");
}

TEST(ChemGraph, ElementLabels) {
  struct Case {
    int Z, Charge, Bonds, BondType;
    const char* Label;
  };
  const Case cases[] = {
      {7, 0, 1, 1, "NH2"},  {7, 1, 3, 1, "NH+"},   {7, 1, 4, 1, "N+"},  {7, 0, 0, 1, "NH3"}, {7, -1, 1, 1, "NH-"},
      {8, 0, 1, 1, "OH"},   {8, 0, 2, 1, "O"},     {8, -1, 1, 1, "O-"}, {8, 1, 1, 2, "OH+"}, {16, 0, 1, 1, "SH"},
      {11, 1, 0, 1, "Na+"}, {17, -1, 0, 1, "Cl-"}, {6, 0, 4, 1, "C"},   {7, 0, 1, 4, "N"},   {15, 0, 1, 3, "P"},
  };
  for (const Case& c : cases) {
    TChemGraph g;
    std::vector<AtomDef> atoms{{c.Z, 0, 0, c.Charge}};
    std::vector<BondDef> bonds;
    for (int k = 0; k < c.Bonds; ++k) {
      atoms.push_back({6, double(k + 1), 1});
      bonds.push_back({1, k + 2, c.BondType});
    }
    LoadInto(g, atoms, bonds);
    std::string s;
    EXPECT_EQ(g.ConstructElemSymb(1, s), int(std::string(c.Label).size())) << c.Label;
    EXPECT_EQ(s, c.Label);
  }
}

// Columns of row Y holding colour C: first and last, {-1, -1} for none.
std::pair<int, int> InkSpan(const TBitmap& b, int Y, TColor C) {
  int first = -1, last = -1;
  for (int x = 0; x < b.Width(); ++x)
    if (b.ScanLine(Y)[x] == C) {
      if (first < 0) first = x;
      last = x;
    }
  return {first, last};
}

TEST(ChemGraph, BondsStopAtLabelBoxes) {
  // A horizontal bond from (40, 50) to (100, 50) between atoms 11 and 12; font size 10 gives
  // boxes of half-height 6 and half-width 6 per character.
  std::vector<AtomDef> atoms(10, AtomDef{6, 0, 0});
  atoms.push_back({6, 40, 50});
  atoms.push_back({8, 100, 50});
  struct Case {
    TCGDispMode Mode;
    int First, Last;  // the line leaves out its end pixel
  } cases[] = {
      {dmNumbers, 40 + 12, 100 - 12 - 1},  // "11" and "12": two characters each
      {dmAllAtoms, 40 + 6, 100 - 12 - 1},  // "C" and "OH"
      {dmHeteroOnly, 40, 100 - 12 - 1},    // the carbon unlabelled
      {dmSkeleton, 40, 100 - 1},
  };
  for (const Case& c : cases) {
    TChemGraph g;
    LoadInto(g, atoms, {{11, 12, 1}});
    TBitmap b;
    b.SetSize(140, 100);
    b.Canvas()->Font()->SetSize(10);
    g.SetSuppressPaint(true);
    g.DrawConnections(11, true, c.Mode, 1, 0, 0, false, b.Canvas());
    EXPECT_EQ(InkSpan(b, 50, clBlack), std::make_pair(c.First, c.Last)) << int(c.Mode);
  }
}

TEST(ChemGraph, MultipleBondsAreOffsetPerpendicular) {
  TChemGraph g;
  LoadInto(g, {{6, 20, 10}, {6, 20, 60}, {6, 60, 10}, {6, 60, 60}, {6, 100, 10}, {6, 100, 60}},
           {{1, 2, 2}, {3, 4, 3}, {5, 6, 4}});
  TBitmap b;
  b.SetSize(120, 80);
  g.DrawMolRaw(dmSkeleton, 1, 0, 0, false, b.Canvas());
  const TColor m = clMaroon;
  auto row = [&](int x0, int x1) {
    std::vector<int> xs;
    for (int x = x0; x <= x1; ++x)
      if (b.ScanLine(35)[x] == m) xs.push_back(x);
    return xs;
  };
  EXPECT_EQ(row(10, 30), (std::vector<int>{18, 22}));      // double: 1.65 rounds to 2 each side
  EXPECT_EQ(row(50, 70), (std::vector<int>{57, 60, 63}));  // triple: the line and 3 to each side
  int dashed = 0;
  for (int y = 10; y < 60; ++y) dashed += b.ScanLine(y)[100] == m;
  EXPECT_GT(dashed, 10);
  EXPECT_LT(dashed, 50);  // gaps
  SavePng(b, "chemgraph_bond_types.png");
}

TEST(ChemGraph, AtomColourAndAttributes) {
  TChemGraph g;
  g.SetColorBkg(clWhite);
  g.SetDisplayMode(dmAllAtoms);
  LoadInto(g, {{6, 0, 0}, {6, 1, 0}, {8, 2, 0}}, {{1, 2, 1}, {2, 3, 1}});
  EXPECT_EQ(g.AtColor(3), 0);  // fresh atoms use the structure colour (bit 31 set)
  g.SetAtColor(3, clBlue);
  EXPECT_EQ(g.AtColor(3), clBlue);
  EXPECT_GT(CountColor(g.Surface(), clBlue), 5);
  g.SetVisAttrib(3, 2);
  EXPECT_EQ(g.AtVisAttrib(3), 2);
  const int inverse = CountColor(g.Surface(), clBlue);
  EXPECT_GT(inverse, 60);  // the filled label box
  g.SetVisAttrib(3, 8);
  EXPECT_EQ(g.AtVisAttrib(3), 0);
  EXPECT_EQ(g.AtColor(3), clBlue);
  EXPECT_EQ(CountColor(g.Surface(), clBlue), 0);
  EXPECT_LT(g.Structure->GetAtomEntries(3).AtDispAtb, 0);
  // Out of range: reads 0, writes ignored.
  g.SetAtColor(4, clRed);
  g.SetVisAttrib(0, 3);
  EXPECT_EQ(g.AtColor(4), 0);
  EXPECT_EQ(g.AtVisAttrib(0), 0);
}

// Scale and offsets of the last drawing (pixel = coordinate x scale + offset), from the structure
// coordinates the mouse handler reports at two pixels.
struct Transform {
  double Scale, XOffset, YOffset;
};
Transform DrawnTransform(TChemGraph& g) {
  double x[2] = {}, y[2] = {};
  int calls = 0;
  g.OnMoveOverStruct = [&](TObject*, int32_t, double, TShiftState, double mx, double my) {
    x[calls] = mx, y[calls] = my;
    ++calls;
  };
  g.Perform(TControlMessage::MouseMove(TShiftState{}, 0, 0));
  g.Perform(TControlMessage::MouseMove(TShiftState{}, 200, 200));
  g.OnMoveOverStruct = nullptr;
  EXPECT_EQ(calls, 2);
  const double s = 200 / (x[1] - x[0]);
  return {s, -s * x[0], -s * y[0]};
}

TEST(ChemGraph, OneAtomUsesDefaultExtents) {
  TChemGraph g;
  LoadInto(g, {{11, 0, 0, 1}}, {});
  const double s = std::min(284.0 / 9999, 184.0 / 6999);
  const Transform t = DrawnTransform(g);
  EXPECT_NEAR(t.Scale, s, 1e-12);
  EXPECT_NEAR(t.XOffset, 150 - s * 5000.5, 1e-9);
  EXPECT_NEAR(t.YOffset, 100 - s * 3500.5, 1e-9);
}

TEST(ChemGraph, MaxBondLengthLimitsScale) {
  TChemGraph g;
  LoadInto(g, {{6, 0, 0}, {6, 1, 0}}, {{1, 2, 1}});
  EXPECT_NEAR(DrawnTransform(g).Scale, 30, 1e-9);
  g.SetMaxBondLeng(0);
  EXPECT_NEAR(DrawnTransform(g).Scale, 184, 1e-9);  // a y extent of 0 gives (height - 16) itself
}

TEST(ChemGraph, NoScaleDrawsNothingAndReportsNoAtom) {
  TChemGraph g;
  int calls = 0;
  g.OnMoveOverStruct = [&](TObject*, int32_t, double, TShiftState, double, double) { ++calls; };
  g.SetWidth(16);
  g.SetColorBkg(clWhite);
  LoadInto(g, {{6, 0, 0}, {8, 1, 0}}, {{1, 2, 1}});
  EXPECT_EQ(CountColor(g.Surface(), clMaroon), 0);
  g.Perform(TControlMessage::MouseMove(TShiftState{}, 8, 100));
  EXPECT_EQ(calls, 0);

  TBitmap b;
  b.SetSize(50, 50);
  g.ShowMoleculeInABox(b.Canvas(), dmAllAtoms, 10, 10, 10, 40, 30);
  EXPECT_EQ(CountColor(b, clMaroon), 0);
}

TEST(ChemGraph, MouseMoveReportsClosestAtom) {
  TChemGraph g;
  LoadInto(g, {{6, 0, 0}, {6, 1, 0}}, {{1, 2, 1}});
  int32_t atom = -1;
  double dist = -1, mx = 0, my = 0;
  TShiftState shift;
  g.OnMoveOverStruct = [&](TObject*, int32_t a, double d, TShiftState s, double x, double y) {
    atom = a, dist = d, shift = s, mx = x, my = y;
  };
  // Scale 30, atom 1 at pixel (135, 100), atom 2 at (165, 100).
  g.Perform(TControlMessage::MouseMove(TShiftState{ssShift}, 162, 100));
  EXPECT_EQ(atom, 2);
  EXPECT_NEAR(mx, 0.9, 1e-12);
  EXPECT_NEAR(my, 0, 1e-12);
  EXPECT_NEAR(dist, 0.1, 1e-6);
  EXPECT_TRUE(shift.Contains(ssShift));
}

// A few real structures for a person to look at.
TEST(ChemGraph, RealStructuresPng) {
  // Caffeine, with Kekule bonds: the six-ring N1 C2 N3 C4 C5 C6 and the five-ring C4 C5 N7 C8 N9.
  const double r = 1.4;
  std::vector<AtomDef> caf = {
      {7, -1.21, -0.7}, {6, -1.21, 0.7},   {7, 0, 1.4},   {6, 1.21, 0.7},   {6, 1.21, -0.7},
      {6, 0, -1.4},     {7, 2.54, -1.133}, {6, 3.365, 0}, {7, 2.54, 1.133}, {8, 0, -2.8},
      {8, -2.42, 1.4},  {6, -2.42, -1.4},  {6, 0, 2.8},   {6, 2.97, -2.46},
  };
  std::vector<BondDef> cafB = {{1, 2, 1},  {2, 3, 1},  {3, 4, 1},  {4, 5, 2},  {5, 6, 1},
                               {6, 1, 1},  {5, 7, 1},  {7, 8, 1},  {8, 9, 2},  {9, 4, 1},
                               {6, 10, 2}, {2, 11, 2}, {1, 12, 1}, {3, 13, 1}, {7, 14, 1}};
  TChemGraph g;
  g.SetWidth(400);
  g.SetHeight(300);
  g.SetColorBkg(clWhite);
  g.SetDisplayMode(dmHeteroOnly);
  LoadInto(g, caf, cafB);
  SavePng(g.Surface(), "chemgraph_caffeine.png");

  // Pyridinium acetate with aromatic bonds, and acetonitrile, every atom labelled.
  std::vector<AtomDef> mix = Hexagon(6, 0, 0, r);
  mix[0].Z = 7;
  mix[0].Charge = 1;
  std::vector<BondDef> mixB;
  for (int k = 0; k < 6; ++k) mixB.push_back({k + 1, (k + 1) % 6 + 1, 4});
  mix.push_back({6, 3.5, 0});        // 7 C
  mix.push_back({8, 4.7, -0.7});     // 8 O
  mix.push_back({8, 3.5, 1.4, -1});  // 9 O-
  mix.push_back({6, 2.3, -0.7});     // 10 CH3
  mixB.push_back({7, 8, 2});
  mixB.push_back({7, 9, 1});
  mixB.push_back({7, 10, 1});
  mix.push_back({6, 0, 3.2});    // 11 C
  mix.push_back({6, 1.4, 3.2});  // 12 C
  mix.push_back({7, 2.8, 3.2});  // 13 N
  mixB.push_back({11, 12, 1});
  mixB.push_back({12, 13, 3});
  g.SetDisplayMode(dmAllAtoms);
  g.SetMaxBondLeng(40);
  LoadInto(g, mix, mixB);
  SavePng(g.Surface(), "chemgraph_pyridinium_acetate.png");
  g.SetDisplayMode(dmNumbers);
  SavePng(g.Surface(), "chemgraph_numbers.png");

  TBitmap box;
  box.SetSize(200, 120);
  g.ShowMoleculeInABox(box.Canvas(), dmHeteroOnly, 10, 10, 190, 110, 0);
  SavePng(box, "chemgraph_box.png");
  EXPECT_GT(CountColor(box, clMaroon), 100);
}

}  // namespace
}  // namespace qel

namespace qel {
namespace {

TEST(ChemGraphChains, ChainNextToCursor) {
  TChemGraph g;
  g.SetSuppressPaint(true);
  // Hexane entered from right to left, so the walk's order must be turned round.
  std::vector<AtomDef> hexane;
  std::vector<BondDef> hb;
  for (int i = 0; i < 6; ++i) hexane.push_back({6, 10.0 - 1.3 * i, (i % 2) * 0.75});
  for (int i = 1; i < 6; ++i) hb.push_back({i, i + 1, 1});
  Load(*g.Structure, hexane, hb);
  AtListType chain;
  EXPECT_EQ(g.FindChainNexttoCursor(6.8f, 0.3f, chain), 6);
  ASSERT_EQ(chain.NrAtoms, 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(chain.AtList[size_t(i)], 6 - i);

  // Isobutane's centre has three neighbours: the walk from a methyl ends there.
  Load(*g.Structure, {{6, 0, 0}, {6, 1, 0}, {6, 2, 0}, {6, 1, 1}}, {{1, 2, 1}, {2, 3, 1}, {2, 4, 1}});
  EXPECT_EQ(g.FindChainNexttoCursor(2.2f, 0, chain), 2);
  EXPECT_EQ(chain.AtList[0], 2);
  EXPECT_EQ(chain.AtList[1], 3);

  // No atom with at most two neighbours (and the empty table): atom 0 alone.
  Load(*g.Structure, {}, {});
  EXPECT_EQ(g.FindChainNexttoCursor(0, 0, chain), 1);
  EXPECT_EQ(chain.AtList[0], 0);

  // A ring of two-neighbour atoms has no end: each atom once.
  Load(*g.Structure, Hexagon(6, 0, 0, 1.4), {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 5, 1}, {5, 6, 1}, {6, 1, 1}});
  EXPECT_EQ(g.FindChainNexttoCursor(0, -2, chain), 6);
  std::vector<int32_t> atoms(chain.AtList.begin(), chain.AtList.begin() + 6);
  std::sort(atoms.begin(), atoms.end());
  EXPECT_EQ(atoms, (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));

  // A 63-atom ring fills the list exactly and stops.
  std::vector<AtomDef> big;
  std::vector<BondDef> bb;
  for (int i = 0; i < kMaxCTabAtoms; ++i) {
    big.push_back({6, 10 * std::cos(i * 0.1), 10 * std::sin(i * 0.1)});
    bb.push_back({i + 1, (i + 1) % kMaxCTabAtoms + 1, 1});
  }
  Load(*g.Structure, big, bb);
  EXPECT_EQ(g.FindChainNexttoCursor(10, 0, chain), kMaxCTabAtoms);
}

TEST(ChemGraphLayout, OptimizeMolShapeIsRepeatableAndImproves) {
  // Propane squashed onto two close points; bond length 30.
  auto run = [](int32_t Seed) {
    TChemGraph g;
    g.SetSuppressPaint(true);
    Load(*g.Structure, {{6, 0, 0}, {6, 5, 0}, {6, 10, 2}}, {{1, 2, 1}, {2, 3, 1}});
    SetRandSeed(Seed);
    g.OptimizeMolShape(30);
    std::vector<float> xy;
    for (int i = 1; i <= 3; ++i) xy.insert(xy.end(), {g.Structure->GetCoords(i, 1), g.Structure->GetCoords(i, 2)});
    return xy;
  };
  const std::vector<float> a = run(1234), b = run(1234);
  EXPECT_EQ(a, b);
  auto dist = [&](int i, int j) { return std::hypot(a[2 * i] - a[2 * j], a[2 * i + 1] - a[2 * j + 1]); };
  EXPECT_NEAR(dist(0, 1), 30, 8);
  EXPECT_NEAR(dist(1, 2), 30, 8);
  EXPECT_GT(dist(0, 2), 40);
}

}  // namespace
}  // namespace qel

namespace qel {
namespace {

std::vector<int32_t> RingAtoms(const RingType& r) {
  std::vector<int32_t> v(r.AtList.begin() + 1, r.AtList.begin() + 1 + r.RingSize);
  std::sort(v.begin(), v.end());
  return v;
}

TEST(ChemGraphChains, RingNextToCursor) {
  TChemGraph g;
  g.SetSuppressPaint(true);
  // Naphthalene: left ring 1..6 around (0, 0), right ring around (2.42, 0) sharing atoms 2 and 3,
  // with a propyl chain far off on the right.
  std::vector<AtomDef> atoms = Hexagon(6, 0, 0, 1.4);
  const std::vector<AtomDef> right = Hexagon(6, 2.42, 0, 1.4);
  for (int k : {0, 1, 2, 3}) atoms.push_back(right[size_t(k)]);  // 7 top, 8, 9 on the right, 10 bottom
  std::vector<BondDef> bonds{{1, 2, 4}, {2, 3, 4}, {3, 4, 4}, {4, 5, 4},  {5, 6, 4}, {6, 1, 4},
                             {2, 7, 4}, {7, 8, 4}, {8, 9, 4}, {9, 10, 4}, {10, 3, 4}};
  atoms.push_back({6, 20, 0});
  atoms.push_back({6, 21.3, 0.75});
  atoms.push_back({6, 22.6, 0});
  bonds.push_back({11, 12, 1});
  bonds.push_back({12, 13, 1});
  Load(*g.Structure, atoms, bonds);

  RingType ring;
  g.FindRingNextToCursor(-0.3f, 0.1f, ring);
  EXPECT_EQ(ring.RingSize, 6);
  EXPECT_EQ(RingAtoms(ring), (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
  // Next to the shared bond but on the right: the right ring.
  g.FindRingNextToCursor(1.6f, 0, ring);
  EXPECT_EQ(RingAtoms(ring), (std::vector<int32_t>{2, 3, 7, 8, 9, 10}));
  g.FindRingNextToCursor(21, 0, ring);
  EXPECT_EQ(ring.RingSize, 0);
  for (int i = 1; i <= g.Structure->NAtoms(); ++i) EXPECT_EQ(g.Structure->GetAtFlag(i), 0);
}

}  // namespace
}  // namespace qel
