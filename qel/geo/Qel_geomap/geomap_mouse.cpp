// Mouse interaction: panning, rubber band, zoom window and zoom drag, selection rectangle,
// the freehand trace and the modal box selection.
#include <algorithm>
#include <cmath>
#include <utility>

#include "qel/geo/Qel_geomap/geomap.h"
#include "qel/platform/controls/application.h"
#include "qel/platform/graphics/canvas.h"
#include "qel/platform/rtl/numconv.h"

namespace qel {

namespace {

// Turns mouse events on the map control into pans, zooms, temporary figures and a freehand trace,
// as FMouseAction selects. In general a press stores an anchor, moves update the view or figure,
// and the release finishes the job; pans and zoom drags instead anchor on the first move with the
// left button down, and the rubber band lives between clicks. Figures are erased by drawing them
// twice, so the fields must hold the corner last drawn. Anchors are control pixels, while FTopLeft
// and the trace are map-image pixels. FMouseBoxState runs a separate box selection, which the
// handlers advance while MouseBox waits.
constexpr int kMaxMouseTrace = 5000;
// A zoom drag scales by at most this factor down per move, so the magnification stays positive.
constexpr double kMinZoomDragFactor = 0.01;
// A zoom drag that would end below this, or not finite, keeps the old magnification, which bounds
// divisions such as W / FMagnify.
constexpr double kMinZoomDragMag = 1e-6;

}  // namespace

// Rectangle (or line) drawn with an exclusive-or pen so that drawing it again removes it.
void TGeoMap::XorFigure(bool Dotted, int X1, int Y1, int X2, int Y2, bool Line) {
  TCanvas* c = Canvas();
  if (c == nullptr) return;
  TPen* pen = c->Pen();
  // White in exclusive-or mode inverts the pixels beneath, so erasing needs exactly the
  // coordinates, Dotted and Line used for drawing. The clear brush keeps the interior untouched.
  pen->SetMode(pmXor);
  pen->SetColor(clWhite);
  pen->SetStyle(Dotted ? psDot : psSolid);
  c->Brush()->SetStyle(bsClear);
  if (Line) {
    c->MoveTo(X1, Y1);
    c->LineTo(X2, Y2);
  } else {
    c->Rectangle(X1, Y1, X2, Y2);
  }
  pen->SetMode(pmCopy);
  pen->SetStyle(psSolid);
  c->Brush()->SetStyle(bsSolid);
}

void TGeoMap::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  const TPoint mp = ControlToMapImage(TPoint{X, Y});
  FLastMClickPosX = mp.X;
  FLastMClickPosY = mp.Y;
  if (FMouseBoxState == msFirstCorner) {
    if (Button == mbRight) {
      FMouseBoxState = msNormal;
    } else {
      FMouseBoxX1 = X;
      FMouseBoxY1 = Y;
      FMouseBoxX2 = X;
      FMouseBoxY2 = Y;
      FMouseBoxState = msRectDraw;
    }
  }
  const bool left = Button == mbLeft;
  if (FMouseAction == maZoomWind && FZoomState == zsNormal && left && X >= 0 && X <= Width() && Y >= 0 &&
      Y <= Height()) {
    FZoomState = zsDrawWin;
    FWindAnchorX = X;
    FWindAnchorY = Y;
    FWindOldCornerX = X;
    FWindOldCornerY = Y;
  }
  if (FMouseAction == maSelectRect && left) {
    FWindAnchorX = X;
    FWindAnchorY = Y;
    FWindOldCornerX = X;
    FWindOldCornerY = Y;
    FSelectRectOn = true;
    if (OnBeginRubberBand) OnBeginRubberBand(this, mp);
  }
  if (FMouseAction == maRubberBand && left) {
    // Ctrl with a click chains segments: the anchor moves to the click, and the segment just
    // finished is not erased, so it stays visible. A plain click starts or ends the band.
    if (Shift.Contains(ssCtrl) && FRubberBandOn) {
      if (OnContinueRubberBand) OnContinueRubberBand(this, mp);
      FRubberBAnchorX = X;
      FRubberBAnchorY = Y;
    } else {
      FRubberBandOn = !FRubberBandOn;
      if (FRubberBandOn) {
        if (OnBeginRubberBand) OnBeginRubberBand(this, mp);
        FRubberBAnchorX = X;
        FRubberBAnchorY = Y;
        FRubberBandOldX = X;
        FRubberBandOldY = Y;
      } else {
        XorFigure(false, FRubberBAnchorX, FRubberBAnchorY, FRubberBandOldX, FRubberBandOldY, true);
        if (OnEndRubberBand) OnEndRubberBand(this, mp);
      }
    }
  }
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TGeoMap::MouseMove(TShiftState Shift, int X, int Y) {
  const int W = Width();
  const int H = Height();
  const TPoint mp = ControlToMapImage(TPoint{X, Y});
  FLastMMousePosX = mp.X;
  FLastMMousePosY = mp.Y;
  if (FMouseBoxState == msRectDraw) {
    // The inner std::max keeps the upper bound from falling below the lower one on a control of no
    // size, which std::clamp does not allow. X and Y stay clamped for the rest of the handler, the
    // inherited call included.
    X = std::clamp(X, 1, std::max(W, 1));
    Y = std::clamp(Y, 1, std::max(H, 1));
    XorFigure(false, FMouseBoxX1, FMouseBoxY1, FMouseBoxX2, FMouseBoxY2, false);
    XorFigure(false, FMouseBoxX1, FMouseBoxY1, X, Y, false);
    FMouseBoxX2 = X;
    FMouseBoxY2 = Y;
  }
  const bool left = Shift.Contains(ssLeft);
  const bool inside = X >= 0 && X <= W && Y >= 0 && Y <= H;
  switch (FMouseAction) {
    case maPan:
    case maPanHoriz:
    case maPanVert:
    case maZoomDrag:
      // Clearing the flag makes the next move with the button down take a new anchor instead of
      // jumping from the old one.
      if (!left) {
        FLButtonWasDown = false;
        break;
      }
      if (!FLButtonWasDown) {
        MouseAnchorX = X;
        MouseAnchorY = Y;
        FTopLeftXAnchor = FTopLeft.X;
        FTopLeftYAnchor = FTopLeft.Y;
      } else if (inside) {
        if (FMouseAction == maZoomDrag) {
          // The view's centre in map pixels is worked out before the magnification changes, so
          // that FTopLeft can be set to keep it in place.
          const double m = FMagnify;
          const int cx = FTopLeft.X + RoundInt(W / m / 2);
          const int cy = FTopLeft.Y + RoundInt(H / m / 2);
          // Distances count from the fixed anchor, yet the factor multiplies the current
          // magnification, so the zoom compounds with every move. With H = 400, a pointer 40
          // pixels above the anchor gives 1 + 40/400 = 1.1 per move; sideways travel weighs only a
          // twentieth as much.
          const double factor =
              1.0 - (0.05 * (MouseAnchorX - X) / std::max(W, 1) - double(MouseAnchorY - Y) / std::max(H, 1));
          const double nm = m * std::max(factor, kMinZoomDragFactor);
          if (std::isfinite(nm) && nm >= kMinZoomDragMag) FMagnify = nm;
          FTopLeft = TPoint{cx - RoundInt(W / FMagnify / 2), cy - RoundInt(H / FMagnify / 2)};
        } else {
          // Measured from the anchor and the top left saved with it, so rounding does not build up
          // over the moves. At magnification 2, a drag 50 pixels right lowers FTopLeft.X by 25.
          if (FMouseAction != maPanVert) FTopLeft.X = FTopLeftXAnchor + RoundInt((MouseAnchorX - X) / FMagnify);
          if (FMouseAction != maPanHoriz) FTopLeft.Y = FTopLeftYAnchor + RoundInt((MouseAnchorY - Y) / FMagnify);
          if (FConfinePan) PanMapToFillWindow();
        }
        Invalidate();
        DoZoomPanEvent();
      }
      FLButtonWasDown = true;
      break;
    case maRubberBand:
      if (FRubberBandOn) {
        XorFigure(false, FRubberBAnchorX, FRubberBAnchorY, FRubberBandOldX, FRubberBandOldY, true);
        XorFigure(false, FRubberBAnchorX, FRubberBAnchorY, X, Y, true);
        FRubberBandOldX = X;
        FRubberBandOldY = Y;
      }
      break;
    case maZoomWind:
      if (FZoomState == zsDrawWin) {
        X = std::clamp(X, 0, std::max(W, 0));
        Y = std::clamp(Y, 0, std::max(H, 0));
        XorFigure(false, FWindAnchorX, FWindAnchorY, FWindOldCornerX, FWindOldCornerY, false);
        XorFigure(false, FWindAnchorX, FWindAnchorY, X, Y, false);
        FWindOldCornerX = X;
        FWindOldCornerY = Y;
      }
      break;
    case maSelectRect:
      if (FSelectRectOn && left) {
        X = std::clamp(X, 0, std::max(W, 0));
        Y = std::clamp(Y, 0, std::max(H, 0));
        XorFigure(true, FWindAnchorX, FWindAnchorY, FWindOldCornerX, FWindOldCornerY, false);
        XorFigure(true, FWindAnchorX, FWindAnchorY, X, Y, false);
        FWindOldCornerX = X;
        FWindOldCornerY = Y;
      }
      break;
    case maDrawMTrace:
      if (FZoomState == zsNormal && left) {
        X = std::clamp(X, 0, std::max(W, 0));
        Y = std::clamp(Y, 0, std::max(H, 0));
        // A full trace drops further points; this leaves the switch, so the inherited handler
        // still runs.
        if (FNumMTrace >= kMaxMouseTrace) break;
        if (FMTrace.size() < static_cast<size_t>(kMaxMouseTrace)) FMTrace.resize(kMaxMouseTrace);
        const TPoint tp = ControlToMapImage(TPoint{X, Y});
        // Flag bit 2 asks for exclusive-or drawing; bit 1, set later by MouseUp, marks the end of
        // a stroke. Map-image coordinates let DrawMouseTrace repaint the trace after a pan or
        // zoom.
        FMTrace[static_cast<size_t>(FNumMTrace)] =
            TColoredPoint{double(tp.X), double(tp.Y), static_cast<uint16_t>(FMTraceInvert ? 2 : 0), FColorMTrace};
        ++FNumMTrace;
        if (FNumMTrace >= 2) {
          const TColoredPoint& a = FMTrace[static_cast<size_t>(FNumMTrace - 2)];
          TCanvas* c = Canvas();
          // No segment is drawn from a point that ended a stroke, so separate strokes stay apart.
          if ((a.Flag & 1u) == 0 && c != nullptr) {
            c->Pen()->SetColor(FColorMTrace);
            c->Pen()->SetMode(FMTraceInvert ? pmXor : pmCopy);
            DrawMapImageLine(c, TPoint{RoundInt(a.X), RoundInt(a.Y)}, tp);
            c->Pen()->SetMode(pmCopy);
          }
        }
      }
      break;
    default: break;
  }
  TCustomControl::MouseMove(Shift, X, Y);
}

void TGeoMap::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseUp(Button, Shift, X, Y);
  if (FMouseBoxState == msRectDraw) {
    if (Button == mbRight) {
      FMouseBoxState = msNormal;
    } else {
      FMouseBoxX2 = X;
      FMouseBoxY2 = Y;
      FMouseBoxState = msFinished;
    }
    XorFigure(false, FMouseBoxX1, FMouseBoxY1, FMouseBoxX2, FMouseBoxY2, false);
  }
  const bool left = Button == mbLeft;
  if (FMouseAction == maSelectRect && left) {
    FSelectRectOn = false;
    XorFigure(true, FWindAnchorX, FWindAnchorY, FWindOldCornerX, FWindOldCornerY, false);
    const TPoint p1 = ControlToMapImage(TPoint{FWindAnchorX, FWindAnchorY});
    const TPoint p2 = ControlToMapImage(TPoint{X, Y});
    bool valid = false;
    // Each conversion runs only if the one before was valid. The event's first argument tells the
    // handler what it gets: 1 for longitude and latitude pairs, 0 for map-image pixels.
    double lon1 = CalcLongitude(p1.X, p1.Y, valid), lat1 = 0, lon2 = 0, lat2 = 0;
    if (valid) lat1 = CalcLatitude(p1.X, p1.Y, valid);
    if (valid) lon2 = CalcLongitude(p2.X, p2.Y, valid);
    if (valid) lat2 = CalcLatitude(p2.X, p2.Y, valid);
    if (valid)
      DoSelectRectEvent(1, lon1, lat1, lon2, lat2);
    else
      DoSelectRectEvent(0, p1.X, p1.Y, p2.X, p2.Y);
  }
  if (FMouseAction == maZoomWind && FZoomState == zsDrawWin) {
    if (Button == mbRight) {
      FZoomState = zsNormal;
      XorFigure(false, FWindAnchorX, FWindAnchorY, FWindOldCornerX, FWindOldCornerY, false);
    } else if (left) {
      // A click without a drag, or a window with no width or height, changes no view and only
      // returns to zsNormal.
      if (FWindAnchorX != FWindOldCornerX && FWindAnchorY != FWindOldCornerY) {
        int ax = FWindAnchorX, ay = FWindAnchorY;
        // After the swaps (ax, ay) is the upper left corner and (X, Y) the lower right, whichever
        // way the window was drawn.
        if (X < ax) std::swap(X, ax);
        if (Y < ay) std::swap(Y, ay);
        const TPoint p1 = ControlToMapImage(TPoint{ax, ay});
        const TPoint p2 = ControlToMapImage(TPoint{X, Y});
        if (p1.X != p2.X && p1.Y != p2.Y) {
          const double dx = double(p2.X) - p1.X;
          const double dy = double(p2.Y) - p1.Y;
          // The window's longer side sets the scale, and the view is centred on the window. On an
          // 800 by 600 control, a window of 200 by 100 map pixels gives 800/200 = 4; the view is
          // then 150 map pixels high, so it starts (100 - 150)/2 = -25 from the window's top.
          FMagnify = std::fabs(dx) > std::fabs(dy) ? Width() / std::fabs(dx) : Height() / std::fabs(dy);
          if (!(FMagnify > 0)) FMagnify = 1.0;  // a control of no size
          FTopLeft =
              TPoint{p1.X + RoundInt((dx - Width() / FMagnify) / 2), p1.Y + RoundInt((dy - Height() / FMagnify) / 2)};
          Invalidate();
          DoZoomPanEvent();
        }
      }
      FZoomState = zsNormal;
    }
  }
  if (FMouseAction == maPan || FMouseAction == maPanHoriz || FMouseAction == maPanVert || FMouseAction == maZoomDrag)
    ZoomStateOnStack();
  // Closes the stroke at its last point, so the next stroke is not joined to it.
  if (FMouseAction == maDrawMTrace && FNumMTrace > 0 && static_cast<size_t>(FNumMTrace) <= FMTrace.size())
    FMTrace[static_cast<size_t>(FNumMTrace - 1)].Flag |= 1u;
}

// Lets the user drag a box and returns its ordered corners in control pixels. Setting maNone keeps
// the same clicks from also panning or zooming. On false, after a right click or an early end of
// the loop, the arguments are left unchanged.
bool TGeoMap::MouseBox(int& xLo, int& yLo, int& xHi, int& yHi) {
  const TMouseActMode saved = FMouseAction;
  FMouseAction = maNone;
  FMouseBoxState = msFirstCorner;
  TApplication* app = Application();
  // Ends also when no input can come any more, which would otherwise wait for ever.
  while (FMouseBoxState != msFinished && FMouseBoxState != msNormal) {
    if (!app->InputPending() || app->Terminated()) break;
    app->ProcessMessages();
  }
  const bool ok = FMouseBoxState == msFinished;
  if (ok) {
    xLo = std::min(FMouseBoxX1, FMouseBoxX2);
    xHi = std::max(FMouseBoxX1, FMouseBoxX2);
    yLo = std::min(FMouseBoxY1, FMouseBoxY2);
    yHi = std::max(FMouseBoxY1, FMouseBoxY2);
  }
  // Needed after an early exit too: a state left at msFirstCorner or msRectDraw would make later
  // mouse events go on with the box.
  FMouseBoxState = msNormal;
  FMouseAction = saved;
  return ok;
}

void TGeoMap::ClearMouseTrace() {
  // Only the count is reset; the buffer stays allocated for the next trace.
  FNumMTrace = 0;
  Invalidate();
}

// Index counts from 1. The result holds longitude in X and latitude in Y; a Flag of 0xFFFF means a
// bad index or a failed conversion. Compare the whole value before testing single bits, since
// 0xFFFF has the stroke-end and exclusive-or bits set as well.
TColoredPoint TGeoMap::GetMTracePoint(int Index) const {
  TColoredPoint r;
  r.Flag = 0xFFFF;
  if (Index < 1 || Index > FNumMTrace || static_cast<size_t>(Index) > FMTrace.size()) return r;
  const TColoredPoint& p = FMTrace[static_cast<size_t>(Index - 1)];
  const int x = RoundInt(p.X), y = RoundInt(p.Y);
  bool validLat = false, validLong = false;
  const double lat = CalcLatitude(x, y, validLat);
  const double lon = CalcLongitude(x, y, validLong);
  r = p;
  if (validLong) {
    r.X = lon;
    r.Y = lat;
  } else {
    r.Flag = 0xFFFF;
  }
  return r;
}

}  // namespace qel
