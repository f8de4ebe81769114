/*
 * Combines a button panel, a map selector and one map control into a viewer that switches between
 * registered calibration files. RegisterMap reads a file's caption, resolution and corners into a
 * table, and that table drives the selector, the zoom choice and the outlines drawn over the map.
 * Map numbers start at 1, while table slots and selector items start at 0, so conversions by one
 * appear throughout. Loading a map makes it current, and the current number decides the folder in
 * which its image is looked for. Events of the inner map are passed on with the atlas as sender.
 */
#include "qel/geo/Qel_geoatlas/geoatlas.h"

#include <filesystem>
#include <memory>

#include "qel/geo/Qel_geomap/calfiles.h"
#include "qel/platform/controls/cursors.h"
#include "qel/platform/graphics/bitmap.h"
#include "qel/platform/graphics/canvas.h"

namespace qel {

namespace {

constexpr TCursor kAtlasZoomCursor = 1000;
constexpr TCursor kAtlasHandCursor = 1001;

// The platform keeps no resource store, so the button glyphs and the two cursors are drawn here
// from 16 x 16 masks ('#' ink, '.' fill, ' ' transparent).
using AtlasMask = const char* const[16];

// clang-format off
constexpr AtlasMask kAtlasPointerMask = {
    "#               ",
    "##              ",
    "#.#             ",
    "#..#            ",
    "#...#           ",
    "#....#          ",
    "#.....#         ",
    "#......#        ",
    "#.......#       ",
    "#....#####      ",
    "#..#..#         ",
    "#.# #..#        ",
    "##  #..#        ",
    "#    #..#       ",
    "     #..#       ",
    "      ##        ",
};
// The middle of the lens is column 5, row 5, which the constructor passes as the cursor's hot
// spot; redrawing the mask means adjusting both.
constexpr AtlasMask kAtlasZoomMask = {
    "   #####        ",
    "  #.....#       ",
    " #...#...#      ",
    "#....#....#     ",
    "#....#....#     ",
    "#.#######.#     ",
    "#....#....#     ",
    "#....#....#     ",
    " #...#...#      ",
    "  #.....##      ",
    "   ########     ",
    "         ###    ",
    "          ###   ",
    "           ###  ",
    "            ### ",
    "             ## ",
};
// The fingertip lies at column 7, row 1, the hot spot given in the constructor.
constexpr AtlasMask kAtlasHandMask = {
    "      ##        ",
    "     #..#       ",
    "     #..#       ",
    "     #..###     ",
    "     #..#..###  ",
    "  ## #..#..#..# ",
    " #..##..#..#..##",
    " #...#........#.",
    "  #...........#.",
    "  #............#",
    "   #...........#",
    "   #..........# ",
    "    #.........# ",
    "    #........#  ",
    "     #.......#  ",
    "     #########  ",
};
// clang-format on

constexpr TColor kAtlasGlyphBack = 0x808000;  // teal: the buttons take the bottom-left pixel as transparent

// Blank mask places leave the bitmap untouched, so the caller has to fill the background first. X0
// moves the mask to the right, which lets two glyphs share one bitmap.
void AtlasPaintMask(TBitmap& B, int X0, const AtlasMask& Mask, TColor Ink, TColor Fill) {
  for (int y = 0; y < 16; ++y) {
    TColor* row = B.ScanLine(y);
    for (int x = 0; x < 16; ++x) {
      const char c = Mask[y][x];
      if (c == '#') row[X0 + x] = Ink;
      if (c == '.') row[X0 + x] = Fill;
    }
  }
}

// Two glyphs side by side: the normal one, then the greyed one for a disabled button.
std::unique_ptr<TBitmap> AtlasGlyph(const AtlasMask& Mask) {
  auto b = std::make_unique<TBitmap>();
  b->SetSize(32, 16);
  // The whole bitmap gets the back colour before painting. The button masks are blank in their
  // bottom-left corner, so that pixel keeps the colour the buttons treat as transparent.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) b->ScanLine(y)[x] = kAtlasGlyphBack;
  AtlasPaintMask(*b, 0, Mask, clBlack, clWhite);
  AtlasPaintMask(*b, 16, Mask, clGray, clSilver);
  return b;
}

HCURSOR AtlasCursor(const char* Name, const AtlasMask& Mask, TPoint HotSpot) {
  TBitmap b;
  b.SetSize(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) b.ScanLine(y)[x] = kAtlasGlyphBack;
  AtlasPaintMask(b, 0, Mask, clBlack, clWhite);
  return MakeCursor(Name, HotSpot, &b);
}

// Changes only A to Z, without regard to the locale; other bytes, including those of UTF-8
// sequences, stay as they are.
std::string AtlasLower(std::string Text) {
  for (char& c : Text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return Text;
}

}  // namespace

TGeoAtlas::TGeoAtlas(TComponent* AOwner) : TCustomControl(AOwner) {
  SetBounds(100, 50, 480, 320);
  TControlStyle style = ControlStyle();
  style.Exclude(csAcceptsControls);
  style.Exclude(csSetCaption);
  style.Include(csFramed);
  style.Include(csOpaque);
  SetControlStyle(style);

  FCPanel = new TPanel(this);
  FCPanel->SetParent(this);
  FCPanel->SetHeight(33);
  FCPanel->SetAlign(alTop);
  FSBPoint = new TSpeedButton(this);
  FSBPoint->SetParent(FCPanel);
  FSBPoint->SetBounds(3, 3, 26, 26);
  FSBZoom = new TSpeedButton(this);
  FSBZoom->SetParent(FCPanel);
  // Each control is placed from its left neighbour: the zoom button starts at 3 + 26 + 3 = 32 and
  // the selector at 32 + 26 + 10 = 68.
  FSBZoom->SetBounds(FSBPoint->Left() + FSBPoint->Width() + 3, 3, 26, 26);
  // Both buttons share one group because they stand for two exclusive modes. Two glyphs per button
  // match the normal and greyed pair that AtlasGlyph draws.
  for (TSpeedButton* b : {FSBPoint, FSBZoom}) {
    b->SetFlat(true);
    b->SetNumGlyphs(2);
    b->SetGroupIndex(999);
  }
  // The bitmap is destroyed at the end of the statement, so SetGlyph must not hold on to the
  // pointer.
  FSBPoint->SetGlyph(AtlasGlyph(kAtlasPointerMask).get());
  FSBZoom->SetGlyph(AtlasGlyph(kAtlasZoomMask).get());
  FSBPoint->SetDown(true);
  FSBPoint->OnClick = [this](TObject*) { ButtonClicked(false); };
  FSBZoom->OnClick = [this](TObject*) { ButtonClicked(true); };
  FCboxMaps = new TComboBox(this);
  FCboxMaps->SetParent(FCPanel);
  FCboxMaps->SetBounds(FSBZoom->Left() + FSBZoom->Width() + 10, 5, 300, FCboxMaps->Height());
  FCboxMaps->SetStyle(csDropDownList);
  FCboxMaps->OnChange = [this](TObject*) { SelectorChanged(); };

  ScreenCursors()->SetCursors(kAtlasZoomCursor, AtlasCursor("CURGEOZOOM", kAtlasZoomMask, TPoint{5, 5}));
  ScreenCursors()->SetCursors(kAtlasHandCursor, AtlasCursor("CURGEOHAND", kAtlasHandMask, TPoint{7, 1}));

  FGeoMap = new TGeoMap(this);
  FGeoMap->SetParent(this);
  FGeoMap->SetAlign(alClient);
  // The inner map covers the client area and receives the mouse there, so its events are handed on
  // from here. The atlas's own handlers are looked up at each event and may be assigned or cleared
  // at any time after construction.
  FGeoMap->OnMouseDown = [this](TObject*, TMouseButton Button, TShiftState Shift, int X, int Y) {
    MapMouseDown(Button, Shift, X, Y);
  };
  FGeoMap->OnMouseMove = [this](TObject*, TShiftState Shift, int X, int Y) {
    if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
  };
  FGeoMap->OnMouseUp = [this](TObject*, TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
  };
  FGeoMap->OnClick = [this](TObject*) {
    if (OnClick) OnClick(this);
  };
  FGeoMap->OnDblClick = [this](TObject*) {
    if (OnDblClick) OnDblClick(this);
  };
  FGeoMap->OnDataRendered = [this](TObject*, TCanvas* Canvas) { DrawOutlines(Canvas); };
  FGeoMap->OnMapImageRequest = [this](TObject*, std::string& FileName) { RedirectMapImage(FileName); };
  // Headless controls have their surface from construction on: that is the window's creation.
  CreateWnd();
}

TGeoAtlas::~TGeoAtlas() = default;

// Uses FGeoMap, so the constructor calls it only after the map has been created.
void TGeoAtlas::CreateWnd() { FGeoMap->SetEmptyMsg("TGeoAtlas: Empty"); }

TMapDefinition TGeoAtlas::Maps(int ix) const {
  if (ix < 1 || ix > kMaxAtlasMaps) return TMapDefinition{};
  return FRegMaps[static_cast<size_t>(ix - 1)];
}

// Rebuilds the list in table order, so that item i stands for map i + 1; the code that reads
// ItemIndex relies on this. A map without a caption is listed by its lower-cased file name.
// Afterwards no item is selected.
void TGeoAtlas::FillSelector() {
  FCboxMaps->Clear();
  for (int i = 0; i < FNumRegMaps; ++i) {
    const TMapDefinition& d = FRegMaps[static_cast<size_t>(i)];
    FCboxMaps->Items()->Add(d.Caption.empty() ? d.MapFName : d.Caption);
  }
  FCboxMaps->SetItemIndex(-1);
}

// The file is parsed before the table is touched, so a file without calibration changes nothing.
// The lower-cased name is the key: registering "Alps.xml" and then "ALPS.XML" refreshes one entry,
// with the later spelling kept in OpenName. The limit applies only to new names, so a full table
// can still be refreshed.
bool TGeoAtlas::RegisterMap(const std::string& MapFName) {
  const std::string name = AtlasLower(MapFName);
  TCalibData data;
  TCalibModel model = cmUndefined;
  // Files are opened by the name as given: lower-casing it would miss files on Linux.
  if (!ParseCalibData(MapFName, "", data, model)) return false;
  int slot = 0;
  for (int i = 1; i <= FNumRegMaps && slot == 0; ++i)
    if (FRegMaps[static_cast<size_t>(i - 1)].MapFName == name) slot = i;
  if (slot == 0) {
    if (FNumRegMaps >= kMaxAtlasMaps) return false;
    slot = ++FNumRegMaps;
  }
  TMapDefinition& d = FRegMaps[static_cast<size_t>(slot - 1)];
  d.MapFName = name;
  d.OpenName = MapFName;
  d.Caption = data.Caption;
  d.Resolution = data.Resolution;
  d.Corners = data.Corners;
  FillSelector();
  return true;
}

void TGeoAtlas::UnregisterMap(int index) {
  if (index < 1 || index > FNumRegMaps) return;
  // Closes the gap by moving later entries down: with four maps, removing number 2 turns 3 into 2
  // and 4 into 3. Numbers held by callers can therefore shift.
  for (int i = index; i < FNumRegMaps; ++i) FRegMaps[static_cast<size_t>(i - 1)] = FRegMaps[static_cast<size_t>(i)];
  --FNumRegMaps;
  // Must be read before FillSelector, which clears the selection.
  const int selected = FCboxMaps->ItemIndex() + 1;
  FillSelector();
  // The number now belongs to the map that followed the removed one, and that map is loaded. If
  // the last one was removed, SelectMap refuses the number.
  if (selected == index)
    SelectMap(index);
  else
    FGeoMap->Invalidate();
}

bool TGeoAtlas::SelectMap(int Index) {
  if (Index < 1 || Index > FNumRegMaps) return false;
  // Set before the load, so that an image request raised while loading is resolved against the new
  // map's folder by RedirectMapImage.
  FCurrentMapIdx = Index;
  const bool ok = FGeoMap->LoadCalDataFromXML(FRegMaps[static_cast<size_t>(Index - 1)].OpenName, "");
  if (ok) FCboxMaps->SetItemIndex(Index - 1);
  return ok;
}

// With nothing selected ItemIndex is -1 and ix becomes 0: no map is loaded, but OnCBoxMapsChange
// is still raised.
void TGeoAtlas::SelectorChanged() {
  const int ix = FCboxMaps->ItemIndex() + 1;
  FCurrentMapIdx = ix;
  if (ix >= 1 && ix <= FNumRegMaps) FGeoMap->LoadCalDataFromXML(FRegMaps[static_cast<size_t>(ix - 1)].OpenName, "");
  if (OnCBoxMapsChange) OnCBoxMapsChange(this);
}

// Takes the smallest step inwards: among the maps that contain the position and are finer by more
// than MinResDiff percent, the one with the largest resolution value. From 100 with a MinResDiff
// of 10, maps of 95, 80 and 40 lead to 80, since 95 is only 5 percent finer. Returns false and
// keeps the present map when none qualifies.
bool TGeoAtlas::ZoomIn(double CurrentLat, double CurrentLong, double CurrentResolution) {
  // Without a present resolution there is no step to measure: every finer map qualifies.
  const bool noStep = !(CurrentResolution > 0);
  int best = 0;
  double bestRes = 0.0;
  for (int i = 1; i <= FNumRegMaps; ++i) {
    const TMapDefinition& d = FRegMaps[static_cast<size_t>(i - 1)];
    if (!PositionInMap(CurrentLat, CurrentLong, d.Corners)) continue;
    const bool finer =
        noStep ? d.Resolution > 0 : (CurrentResolution - d.Resolution) / CurrentResolution > FMinResDiff / 100.0;
    // The strict comparison lets the map registered first win between equal resolutions, and the
    // start value 0 rules out entries without a positive resolution.
    if (finer && d.Resolution > bestRes) {
      bestRes = d.Resolution;
      best = i;
    }
  }
  if (best == 0) return false;
  SelectMap(best);
  FGeoMap->BringLocationToCenter(CurrentLat, CurrentLong);
  return true;
}

// The counterpart of ZoomIn: among the maps that contain the position and are coarser, it takes
// the finest. From 40, maps of 50, 80 and 200 lead to 50. MinResDiff plays no part here, so even a
// slightly coarser map counts as a step.
bool TGeoAtlas::ZoomOut(double CurrentLat, double CurrentLong, double CurrentResolution) {
  int best = 0;
  double bestRes = 1e10;
  for (int i = 1; i <= FNumRegMaps; ++i) {
    const TMapDefinition& d = FRegMaps[static_cast<size_t>(i - 1)];
    if (!PositionInMap(CurrentLat, CurrentLong, d.Corners)) continue;
    if (d.Resolution > CurrentResolution && d.Resolution < bestRes) {
      bestRes = d.Resolution;
      best = i;
    }
  }
  if (best == 0) return false;
  SelectMap(best);
  FGeoMap->BringLocationToCenter(CurrentLat, CurrentLong);
  return true;
}

void TGeoAtlas::MapMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // The user's handler runs before the button test, so a change it makes to the zoom button
  // already applies to this click.
  if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
  if (!FSBZoom->Down()) return;
  const double lat = FGeoMap->LastClickLatitude();
  const double lon = FGeoMap->LastClickLongitude();
  const double res = FGeoMap->CalibData().Resolution;
  // Every button other than the left one zooms out.
  if (Button == mbLeft)
    ZoomIn(lat, lon, res);
  else
    ZoomOut(lat, lon, res);
}

// The mode follows the zoom button's actual state; ZoomBut only tells which button was clicked and
// so which event follows OnClick. Panning is off in zoom mode, where a press on the map changes
// the map instead.
void TGeoAtlas::ButtonClicked(bool ZoomBut) {
  if (FSBZoom->Down()) {
    SetCursor(kAtlasZoomCursor);
    FGeoMap->SetAllowPan(false);
  } else {
    SetCursor(crHandPoint);
    FGeoMap->SetAllowPan(true);
  }
  if (OnClick) OnClick(this);
  if (ZoomBut) {
    if (OnZoomButClick) OnZoomButClick(this);
  } else if (OnPointerButClick) {
    OnPointerButClick(this);
  }
}

// The colour is read only while the outlines are drawn, so a repaint has to be requested for it to
// show.
void TGeoAtlas::SetMapOutlineColor(TColor Value) {
  FMapOLColor = Value;
  FGeoMap->Invalidate();
}

void TGeoAtlas::SetMapOutlineVisible(bool Value) {
  FMapOLVisible = Value;
  FGeoMap->Invalidate();
}

void TGeoAtlas::DrawOutlines(TCanvas* Canvas) {
  if (!FMapOLVisible || Canvas == nullptr) return;
  Canvas->Pen()->SetColor(FMapOLColor);
  const int selected = FCboxMaps->ItemIndex() + 1;
  // The first corner is repeated at the end, so five points give the four sides of a closed
  // outline.
  static constexpr TCorners kOrder[5] = {gcoTopRight, gcoTopLeft, gcoBottomLeft, gcoBottomRight, gcoTopRight};
  // A corner that cannot be converted is skipped: the line goes on from the last one converted.
  // The map draws each side in map-image pixels, so at any magnification it keeps its direction.
  bool started = false;
  TPoint last{};
  for (int i = 1; i <= FNumRegMaps; ++i) {
    // The map on display needs no outline of its own.
    if (i == selected) continue;
    const TMapDefinition& d = FRegMaps[static_cast<size_t>(i - 1)];
    for (size_t k = 0; k < 5; ++k) {
      const TCoords& c = d.Corners[kOrder[k]];
      TPoint p{};
      if (!FGeoMap->CalcPixelCoords(c.Latit, c.Longit, p.X, p.Y)) continue;
      // The corner at k = 0 only sets the starting point for the next side.
      if (k > 0 && started) FGeoMap->DrawMapImageLine(Canvas, last, p);
      last = p;
      started = true;
    }
  }
}

// Keeps only the last part of the requested name and looks for it beside the calibration file:
// with OpenName "maps/alps.xml", a request for "images/alps.png" becomes "maps/alps.png". Without
// a current map the name is left alone.
void TGeoAtlas::RedirectMapImage(std::string& FileName) const {
  if (FCurrentMapIdx < 1 || FCurrentMapIdx > FNumRegMaps) return;
  const std::filesystem::path folder =
      std::filesystem::path(FRegMaps[static_cast<size_t>(FCurrentMapIdx - 1)].OpenName).parent_path();
  FileName = (folder / std::filesystem::path(FileName).filename()).string();
}

}  // namespace qel
