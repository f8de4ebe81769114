/*
 * Drives a map control's mouse handling with synthetic input and checks the view, the zoom
 * history, the recorded trace and the order of the events raised. Most tests call the protected
 * handlers directly, while the box test posts messages for a modal call to consume. Each test
 * builds its own map of 500 x 400 control pixels and picks a mouse action before sending input. An
 * event log turns callbacks into strings, so one vector comparison checks both order and
 * coordinates.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qel/geo/Qel_geomap.h"
#include "qel/platform/controls/application.h"
#include "qel/platform/graphics/graphics.h"
#include "tests/geo/Qel_geomap/geomap_peek.h"

using namespace qel;

namespace {

struct TMousePeek : TGeoMap {
  using TGeoMap::FMTrace;
  using TGeoMap::MouseDown;
  using TGeoMap::MouseMove;
  using TGeoMap::MouseUp;
};

const TShiftState kLeft{ssLeft};

// A control of 500 x 400 over a map image of W x H.
void MakeMouseMap(TGeoMap& M, int W, int H) {
  M.SetBounds(0, 0, 500, 400);
  qeltest::GiveMapImage(M, W, H);
}

// Records the map's events in order.
struct TEventLog {
  std::vector<std::string> Log;
  void Attach(TGeoMap& M) {
    M.OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int X, int Y) { Add("down", X, Y); };
    M.OnMouseMove = [this](TObject*, TShiftState, int X, int Y) { Add("move", X, Y); };
    M.OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int X, int Y) { Add("up", X, Y); };
    M.OnBeginRubberBand = [this](TObject*, const TPoint& P) { Add("begin", P.X, P.Y); };
    M.OnContinueRubberBand = [this](TObject*, const TPoint& P) { Add("continue", P.X, P.Y); };
    M.OnEndRubberBand = [this](TObject*, const TPoint& P) { Add("end", P.X, P.Y); };
    M.OnZoomPan = [this](TObject*) { Log.emplace_back("zoompan"); };
    // The corners arrive as doubles and are cut to whole numbers, so the log suits pixel corners
    // exactly but keeps only the whole degrees of geographic ones.
    M.OnSelectRect = [this](TObject*, int Layer, double LoX, double LoY, double HiX, double HiY) {
      Log.push_back("select " + std::to_string(Layer) + " " + std::to_string(int(LoX)) + " " +
                    std::to_string(int(LoY)) + " " + std::to_string(int(HiX)) + " " + std::to_string(int(HiY)));
    };
  }
  void Add(const char* What, int X, int Y) {
    Log.push_back(std::string(What) + " " + std::to_string(X) + " " + std::to_string(Y));
  }
};

}  // namespace

TEST(GeoMapMouse, PanAndZoomHistory) {
  TMousePeek m;
  MakeMouseMap(m, 1000, 800);
  m.SetMagnification(2);
  m.SetTopLeft(TPoint{100, 100});
  TEventLog ev;
  ev.Attach(m);
  m.MouseDown(mbLeft, kLeft, 300, 200);
  // A move without displacement logs no "zoompan". The next goes 50 control pixels left, which at
  // magnification 2 is 25 map pixels, so the left edge runs 100, 125, 150.
  m.MouseMove(kLeft, 300, 200);
  m.MouseMove(kLeft, 250, 200);
  m.MouseMove(kLeft, 200, 200);
  m.MouseMove(kLeft, 900, 200);  // outside: no pan
  m.MouseUp(mbLeft, {}, 200, 200);
  EXPECT_EQ(m.TopLeft(), (TPoint{150, 100}));
  // A pan is reported before the move that caused it, and the move outside the control is still
  // reported, without a pan.
  const std::vector<std::string> want = {"down 300 200", "move 300 200", "zoompan",      "move 250 200",
                                         "zoompan",      "move 200 200", "move 900 200", "up 200 200"};
  EXPECT_EQ(ev.Log, want);
  EXPECT_EQ(m.ZoomStack(0), (TgmZoomStackEntry{150, 100, 2.0}));
  // Horizontal only.
  m.SetMouseAction(maPanHoriz);
  m.MouseMove({}, 0, 0);
  // The first move with the button held only sets the starting point. The next covers 100 control
  // pixels, so the left edge goes from 150 to 200, and the 200 pixels of vertical travel are
  // ignored.
  m.MouseMove(kLeft, 300, 300);
  m.MouseMove(kLeft, 200, 100);
  EXPECT_EQ(m.TopLeft(), (TPoint{200, 100}));
}

TEST(GeoMapMouse, ZoomWindow) {
  struct Case {
    const char* name;
    TPoint from, to;
    TMouseButton upButton;
    double mag;
    TPoint topLeft;
  };
  // The smaller ratio wins: 500 / 200 = 2.5 against 400 / 100 = 4. The view is then 160 map pixels
  // high, and centring it on row 150 puts its top at 70. A window without width or a release of
  // the right button leaves the view alone.
  const Case cases[] = {
      {"200 x 100 window", {100, 100}, {300, 200}, mbLeft, 2.5, {100, 70}},
      {"drawn backwards", {300, 200}, {100, 100}, mbLeft, 2.5, {100, 70}},
      {"zero width", {100, 100}, {100, 200}, mbLeft, 1.0, {0, 0}},
      {"cancelled", {100, 100}, {300, 200}, mbRight, 1.0, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMousePeek m;
    MakeMouseMap(m, 1500, 1500);
    m.SetMouseAction(maZoomWind);
    m.MouseDown(mbLeft, kLeft, c.from.X, c.from.Y);
    EXPECT_EQ(m.ZoomState(), zsDrawWin);
    m.MouseMove(kLeft, c.to.X, c.to.Y);
    m.MouseUp(c.upButton, {}, c.to.X, c.to.Y);
    EXPECT_EQ(m.ZoomState(), zsNormal);
    EXPECT_DOUBLE_EQ(m.Magnification(), c.mag);
    EXPECT_EQ(m.TopLeft(), c.topLeft);
  }
}

TEST(GeoMapMouse, ZoomDragStaysPositive) {
  TMousePeek m;
  MakeMouseMap(m, 1500, 1500);
  m.SetMouseAction(maZoomDrag);
  m.MouseMove(kLeft, 250, 100);
  m.MouseMove(kLeft, 250, 60);  // up by a tenth of the height: in by 10 %
  EXPECT_NEAR(m.Magnification(), 1.1, 1e-12);
  for (int i = 0; i < 200; ++i) m.MouseMove(kLeft, 250, 400);  // far down, again and again
  EXPECT_GT(m.Magnification(), 0.0);
  m.MouseUp(mbLeft, {}, 250, 400);
  // The release stores the final magnification as the newest history entry, hence the exact
  // comparison.
  EXPECT_EQ(m.ZoomStack(0).MagF, m.Magnification());
}

TEST(GeoMapMouse, SelectRectangleOrderAndLayers) {
  TMousePeek m;
  MakeMouseMap(m, 1000, 800);
  m.SetMouseAction(maSelectRect);
  TEventLog ev;
  ev.Attach(m);
  m.MouseDown(mbLeft, kLeft, 10, 20);
  m.MouseMove(kLeft, 600, -5);  // outside: reported clamped
  m.MouseUp(mbLeft, {}, 40, 60);
  // The rectangle ends at the release point, not at the last move, and is reported after "up".
  // Without calibration the layer is 0 and the corners are pixels.
  const std::vector<std::string> want = {"begin 10 20", "down 10 20", "move 500 0", "up 40 60", "select 0 10 20 40 60"};
  EXPECT_EQ(ev.Log, want);

  TMousePeek c;
  c.SetBounds(0, 0, 500, 400);
  c.CreateEmptyMapInMemory(40, 10, 50, 20, 1, 1, 500, 400, false, nullptr);
  c.SetMouseAction(maSelectRect);
  TEventLog cev;
  cev.Attach(c);
  const TPoint a = c.MapImageToControl(TPoint{0, 0});
  c.MouseDown(mbLeft, kLeft, 100, 100);
  c.MouseUp(mbLeft, {}, 400, 300);
  // Begin, down, up and select; the assertion guards the index 3 below.
  ASSERT_EQ(cev.Log.size(), 4u);
  bool valid = false;
  const TPoint p1 = c.ControlToMapImage(TPoint{100, 100});
  // Longitudes here run from 10 to 20, so two digits hold the whole degrees, and "select 1 " plus
  // those two makes the 11 characters compared.
  const std::string lon = std::to_string(int(c.CalcLongitude(p1.X, p1.Y, valid)));
  EXPECT_EQ(cev.Log[3].substr(0, 11), "select 1 " + lon.substr(0, 2));
  (void)a;
}

TEST(GeoMapMouse, RubberBand) {
  TMousePeek m;
  MakeMouseMap(m, 1000, 800);
  m.SetMouseAction(maRubberBand);
  TEventLog ev;
  ev.Attach(m);
  m.MouseDown(mbLeft, kLeft, 10, 10);
  m.MouseMove({}, 50, 50);
  // With Ctrl held the click keeps the band open, so no "end" is logged; the plain click after it
  // closes the band.
  m.MouseDown(mbLeft, TShiftState{ssLeft, ssCtrl}, 50, 50);
  m.MouseDown(mbLeft, kLeft, 90, 20);
  m.MouseDown(mbRight, {}, 1, 1);
  const std::vector<std::string> want = {"begin 10 10", "down 10 10", "move 50 50", "continue 50 50",
                                         "down 50 50",  "end 90 20",  "down 90 20", "down 1 1"};
  EXPECT_EQ(ev.Log, want);
}

TEST(GeoMapMouse, MouseTrace) {
  TMousePeek m;
  m.SetBounds(0, 0, 500, 400);
  m.CreateEmptyMapInMemory(40, 10, 50, 20, 1, 1, 500, 400, false, nullptr);
  m.SetMouseAction(maDrawMTrace);
  m.SetMouseTraceInvert(false);
  m.SetMouseTraceColor(clRed);
  // One move more than the trace holds: the extra point is dropped and the count stays at 5000.
  for (int i = 0; i < 5001; ++i) m.MouseMove(kLeft, i % 400, 100);
  EXPECT_EQ(m.NumMTracePoints(), 5000);
  EXPECT_EQ(m.FMTrace[4999].Flag, 0);
  m.MouseUp(mbLeft, {}, 0, 0);
  // Releasing the button marks the last point as the end of its stroke.
  EXPECT_EQ(m.FMTrace[4999].Flag, 1);
  // Points are numbered from 1, so 0 and 5001 are both out of range and return the marker flag.
  EXPECT_EQ(m.MouseTrace(0).Flag, 0xFFFF);
  EXPECT_EQ(m.MouseTrace(5001).Flag, 0xFFFF);
  const TColoredPoint p = m.MouseTrace(1);
  EXPECT_EQ(p.Color, clRed);
  EXPECT_GT(p.X, 9.0);  // a longitude
  EXPECT_LT(p.X, 21.0);
  m.ClearMouseTrace();
  EXPECT_EQ(m.NumMTracePoints(), 0);
  // Uncalibrated: the pixel and Flag $FFFF.
  TMousePeek u;
  MakeMouseMap(u, 1000, 800);
  u.SetMouseAction(maDrawMTrace);
  u.MouseMove(kLeft, 30, 40);
  EXPECT_EQ(u.MouseTrace(1).Flag, 0xFFFF);
  EXPECT_EQ(u.MouseTrace(1).X, 30);
}

// A trace segment drawn while the mouse moves keeps its direction when its first point lies
// beyond the canvas's integer range: recorded at magnification 0.5, the point (600, 800) lies
// 3e9 and 6e9 control pixels from the view (300, 200) at magnification 1e7, where the mouse adds
// the view's top-left pixel; the segment climbs two rows per column from the control's corner.
TEST(GeoMapMouse, TraceSegmentBeyondTheIntegerRange) {
  TMousePeek m;
  MakeMouseMap(m, 1000, 1000);
  m.SetMouseAction(maDrawMTrace);
  m.SetMouseTraceInvert(false);
  m.SetMouseTraceColor(clBlue);
  m.SetMagnification(0.5);
  // At magnification 0.5 this control position is map pixel (600, 800).
  m.MouseMove(kLeft, 300, 400);
  m.SetMagnification(1e7);
  m.SetTopLeft(TPoint{300, 200});
  TCanvas* c = m.Canvas();
  c->Brush()->SetColor(clWhite);
  // A white background ensures that blue found below comes from the new segment.
  c->FillRect(TRect{0, 0, 500, 400});
  m.MouseMove(kLeft, 0, 0);
  ASSERT_EQ(m.NumMTracePoints(), 2);
  for (int x = 5; x < 195; x += 15) {
    EXPECT_EQ(c->Pixels(x, 2 * x), clBlue) << x;
    // The diagonal must stay free: limiting both far coordinates to the same integer maximum would
    // bend the segment to 45 degrees.
    EXPECT_NE(c->Pixels(x, x), clBlue) << x;
  }
}

TEST(GeoMapMouse, MouseBox) {
  TMousePeek m;
  MakeMouseMap(m, 1000, 800);
  TApplication* app = Application();
  int r[4] = {-1, -1, -1, -1};
  // No input at all: ends at once.
  EXPECT_FALSE(m.MouseBox(r[0], r[1], r[2], r[3]));
  // MouseBox takes its input from the queue, so the messages are posted before the call. A right
  // click cancels it, leaving the results at -1 and the mouse action as it was.
  app->PostMessage(&m, TControlMessage::MouseDown(mbRight, {}, 5, 5));
  EXPECT_FALSE(m.MouseBox(r[0], r[1], r[2], r[3]));
  EXPECT_EQ(r[0], -1);
  EXPECT_EQ(m.MouseAction(), maPan);
  app->PostMessage(&m, TControlMessage::MouseDown(mbLeft, kLeft, 300, 50));
  app->PostMessage(&m, TControlMessage::MouseMove(kLeft, 100, 200));
  app->PostMessage(&m, TControlMessage::MouseUp(mbLeft, {}, 100, 200));
  EXPECT_TRUE(m.MouseBox(r[0], r[1], r[2], r[3]));
  // Dragged from (300, 50) to (100, 200), the box comes back ordered as low X, low Y, high X, high
  // Y.
  EXPECT_EQ((std::vector<int>{r[0], r[1], r[2], r[3]}), (std::vector<int>{100, 50, 300, 200}));
  EXPECT_EQ(m.TopLeft(), (TPoint{0, 0}));  // no pan meanwhile
  app->ProcessMessages();
}
