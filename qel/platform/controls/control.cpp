/*
 * Gives controls their geometry, input handling and painting. A control paints into a bitmap of
 * its own, and PaintTo lays that bitmap and those of the visible children onto a canvas. Setters
 * store a value and call Invalidate, which enters the control in the application's paint list;
 * Update later erases and paints. Perform turns messages into handler calls. SetBounds and Realign
 * work on each other: a changed size docks the children anew, and a moved child asks its parent to
 * realign.
 */
#include "qel/platform/controls/control.h"

#include <algorithm>

#include "qel/platform/controls/application.h"
#include "qel/platform/graphics/bitmap.h"
#include "qel/platform/graphics/canvas.h"
#include "qel/platform/graphics/colors.h"

namespace qel {

namespace {

void FillSurfaceWith(TBitmap& Surface, TColor Color) {
  const TColor rgb = ColorToRGB(Color);
  for (int y = 0; y < Surface.Height(); ++y) std::fill_n(Surface.ScanLine(y), Surface.Width(), rgb);
}

}  // namespace

TControl::TControl(TComponent* AOwner) : TComponent(AOwner), FColor(clWindow), FSurface(std::make_unique<TBitmap>()) {
  FSurface->SetPixelFormat(pf24bit);
}

// Leaves the paint list and the message queue first, then the parent's list. The children of a
// TWinControl are already detached here, since the derived destructor runs before this one.
TControl::~TControl() {
  Application()->Forget(this);
  if (FParent != nullptr) std::erase(FParent->FControls, this);
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  AWidth = std::max(AWidth, 0);
  AHeight = std::max(AHeight, 0);
  const bool sized = AWidth != FWidth || AHeight != FHeight;
  if (sized && !CanResize(AWidth, AHeight)) return;
  // The handler behind CanResize gets both sizes by reference and may have made them negative, so
  // they are clamped a second time.
  AWidth = std::max(AWidth, 0);
  AHeight = std::max(AHeight, 0);
  if (!sized && ALeft == FLeft && ATop == FTop) return;
  // The surface first: a size whose pixels cannot be had changes nothing.
  FSurface->SetSize(AWidth, AHeight);
  // Compared anew because the handler may have restored the old size. If a width of 100 is to
  // become 120 and the handler puts 100 back, sized is true but resized is false: the control may
  // still move, but Resize does not run.
  const bool resized = AWidth != FWidth || AHeight != FHeight;
  FLeft = ALeft;
  FTop = ATop;
  FWidth = AWidth;
  FHeight = AHeight;
  if (resized) Resize();
  // Puts an aligned control back at its edge after a change from outside. When the parent's own
  // Realign made this call, its guard returns at once.
  if (FParent != nullptr && FAlign != alNone) FParent->Realign();
  Invalidate();
}

void TControl::SetAlign(TAlign Value) {
  if (Value == FAlign) return;
  FAlign = Value;
  if (FParent != nullptr) FParent->Realign();
}

void TControl::SetVisible(bool Value) {
  if (Value == FVisible) return;
  FVisible = Value;
  if (FParent != nullptr) {
    // Realign skips hidden controls, so the siblings take over the space of this one or give it
    // back.
    if (FAlign != alNone) FParent->Realign();
    FParent->Invalidate();
  }
  Invalidate();
}

void TControl::SetEnabled(bool Value) {
  if (Value == FEnabled) return;
  FEnabled = Value;
  // A press begun before the change must not turn into a click on a later release.
  FLeftPressed = false;
  Invalidate();
}

// The old parent realigns once the control has left its list, the new one once it has joined. The
// control goes to the end of the list, which puts it on top for painting and for ControlAtPos.
void TControl::SetParent(TWinControl* AParent) {
  if (AParent == FParent || AParent == this) return;
  if (FParent != nullptr) {
    std::erase(FParent->FControls, this);
    FParent->Realign();
    FParent->Invalidate();
  }
  FParent = AParent;
  if (FParent != nullptr) {
    FParent->FControls.push_back(this);
    if (FParentFont) ParentFontChanged();
    if (FParentShowHint) FShowHint = FParent->FShowHint;
    FParent->Realign();
    FParent->Invalidate();
  }
  Invalidate();
}

void TControl::SetCaption(const std::string& Value) {
  if (Value == FCaption) return;
  FCaption = Value;
  Invalidate();
}

void TControl::SetShowHint(bool Value) {
  FShowHint = Value;
  FParentShowHint = false;
}

void TControl::SetParentShowHint(bool Value) {
  FParentShowHint = Value;
  if (Value && FParent != nullptr) FShowHint = FParent->FShowHint;
}

void TControl::SetColor(TColor Value) {
  if (Value == FColor) return;
  FColor = Value;
  Invalidate();
}

// Cuts the tie to the parent's font even when Value is null; the present font then stays, and
// FontChanged still runs.
void TControl::SetFont(const TFont* Value) {
  if (Value != nullptr) FFont.Assign(Value);
  FParentFont = false;
  FontChanged();
  Invalidate();
  if (auto* self = dynamic_cast<TWinControl*>(this))
    for (TControl* c : self->FControls) c->ParentFontChanged();
}

void TControl::SetParentFont(bool Value) {
  FParentFont = Value;
  if (Value) ParentFontChanged();
}

// Passes a font down the tree. The descent stops at a control with a font of its own, whose
// children follow that one instead.
void TControl::ParentFontChanged() {
  if (!FParentFont || FParent == nullptr) return;
  FFont.Assign(&FParent->FFont);
  FontChanged();
  Invalidate();
  if (auto* self = dynamic_cast<TWinControl*>(this))
    for (TControl* c : self->FControls) c->ParentFontChanged();
}

void TControl::SetLoading(bool Value) {
  const bool was = FComponentState.Contains(csLoading);
  if (Value)
    FComponentState.Include(csLoading);
  else
    FComponentState.Exclude(csLoading);
  // Loaded runs only on the step from loading to not loading; clearing a state that was not set
  // does nothing.
  if (was && !Value) Loaded();
}

void TControl::SetDesigning(bool Value) {
  if (Value)
    FComponentState.Include(csDesigning);
  else
    FComponentState.Exclude(csDesigning);
}

void TControl::Invalidate() {
  // The flag keeps repeated requests away from the application's lock. A control painted early by
  // Repaint or PaintTo stays in the application's list, and the Update it gets from there returns
  // at the cleared flag.
  if (FNeedsPaint) return;
  FNeedsPaint = true;
  Application()->Invalidated(this);
}

void TControl::Update() {
  if (!FNeedsPaint) return;
  // Cleared before painting, so that an Invalidate from within Paint counts as a new request. A
  // hidden control loses its request here; SetVisible makes a new one when it is shown.
  FNeedsPaint = false;
  if (!FVisible && !FComponentState.Contains(csDesigning)) return;
  if (FSurface->Width() != FWidth || FSurface->Height() != FHeight) FSurface->SetSize(FWidth, FHeight);
  EraseBackground();
  Paint();
}

void TControl::Repaint() {
  FNeedsPaint = true;
  Update();
}

// Children are drawn after their parent and so cover it. Positions add up: a child at (10, 20) in
// a control drawn at (100, 50) lands at (110, 70). The canvas gets its copy mode back before the
// children are drawn.
void TControl::PaintTo(TCanvas* Canvas, int X, int Y) {
  if (Canvas == nullptr) return;
  Update();
  const TCopyMode mode = Canvas->CopyMode();
  Canvas->SetCopyMode(cmSrcCopy);
  Canvas->Draw(X, Y, FSurface.get());
  Canvas->SetCopyMode(mode);
  if (auto* self = dynamic_cast<TWinControl*>(this)) {
    // A child may go away while another paints: walk a copy.
    const std::vector<TControl*> children = self->FControls;
    for (TControl* c : children)
      if (c->Visible()) c->PaintTo(Canvas, X + c->Left(), Y + c->Top());
  }
}

void TControl::Perform(const TControlMessage& Msg) {
  const bool mouse =
      Msg.Kind == mkMouseDown || Msg.Kind == mkMouseMove || Msg.Kind == mkMouseUp || Msg.Kind == mkMouseWheel;
  // Only mouse messages are held back from a disabled control; mkClick, mkDblClick and mkCall
  // still get through.
  if (mouse && !FEnabled) return;
  switch (Msg.Kind) {
    case mkMouseDown:
      if (Msg.Shift.Contains(ssDouble) && FControlStyle.Contains(csDoubleClicks)) DblClick();
      if (Msg.Button == mbLeft && FControlStyle.Contains(csClickEvents)) FLeftPressed = true;
      MouseDown(Msg.Button, Msg.Shift, Msg.X, Msg.Y);
      break;
    case mkMouseMove: MouseMove(Msg.Shift, Msg.X, Msg.Y); break;
    case mkMouseUp:
      // A click needs the left press and the release on the same control, the release inside its
      // area: with a width of 80, X = 79 clicks and X = 80 does not. Click runs before MouseUp.
      if (Msg.Button == mbLeft && FLeftPressed) {
        FLeftPressed = false;
        if (Msg.X >= 0 && Msg.X < FWidth && Msg.Y >= 0 && Msg.Y < FHeight) Click();
      }
      MouseUp(Msg.Button, Msg.Shift, Msg.X, Msg.Y);
      break;
    case mkMouseWheel: DoMouseWheel(Msg.Shift, Msg.WheelDelta, TPoint{Msg.X, Msg.Y}); break;
    case mkClick: Click(); break;
    case mkDblClick: DblClick(); break;
    case mkCall:
      if (Msg.Call) Msg.Call();
      break;
    // Of the declared kinds only mkSelect gets here; the Dispatch of this class ignores it.
    default: Dispatch(Msg); break;
  }
}

void TControl::Dispatch(const TControlMessage& Msg) { (void)Msg; }

void TControl::Click() {
  if (OnClick) OnClick(this);
}

void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int X, int Y) {
  if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}

bool TControl::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  bool handled = false;
  if (OnMouseWheel) OnMouseWheel(this, Shift, WheelDelta, MousePos, handled);
  // The handlers for one direction are asked only when the general one left the event unhandled. A
  // delta of 0 reaches neither.
  if (!handled) {
    if (WheelDelta < 0 && OnMouseWheelDown) OnMouseWheelDown(this, Shift, MousePos, handled);
    if (WheelDelta > 0 && OnMouseWheelUp) OnMouseWheelUp(this, Shift, MousePos, handled);
  }
  return handled;
}

bool TControl::CanResize(int& NewWidth, int& NewHeight) {
  bool resize = true;
  if (OnCanResize) OnCanResize(this, NewWidth, NewHeight, resize);
  return resize;
}

void TControl::Resize() {
  if (OnResize) OnResize(this);
}

void TControl::EraseBackground() {
  if (!FControlStyle.Contains(csOpaque)) FillSurfaceWith(*FSurface, FColor);
}

TCanvas* TControl::SurfaceCanvas() { return FSurface->Canvas(); }

// ---------------------------------------------------------------------------------------------

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl() {
  // Children are detached, not deleted. Without this a child that lives longer would erase itself
  // from the list of a dead parent.
  for (TControl* c : FControls) c->FParent = nullptr;
  FControls.clear();
}

TControl* TWinControl::Controls(int Index) const {
  if (Index < 0 || Index >= ControlCount()) return nullptr;
  return FControls[static_cast<size_t>(Index)];
}

// Searches from the end, since later children are painted over earlier ones. Right and bottom
// edges are outside: Left 10 and Width 20 cover 10 to 29. Only direct children are found.
TControl* TWinControl::ControlAtPos(TPoint Pos) const {
  for (auto it = FControls.rbegin(); it != FControls.rend(); ++it) {
    const TControl* c = *it;
    if (c->Visible() && Pos.X >= c->Left() && Pos.X < c->Left() + c->Width() && Pos.Y >= c->Top() &&
        Pos.Y < c->Top() + c->Height())
      return *it;
  }
  return nullptr;
}

void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  const int w = Width();
  const int h = Height();
  TControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  // Compares the real sizes, as the base may have refused or adjusted the request. A mere move
  // needs no realigning, because children's positions are relative to this control.
  if (w != Width() || h != Height()) Realign();
}

void TWinControl::Realign() {
  // Aligning moves children, whose moves ask their parent to realign again.
  static thread_local std::vector<const TWinControl*> aligning;
  // The guard is per control, not one flag for the thread, so a child that is itself a parent can
  // still align its own children during this pass.
  if (std::find(aligning.begin(), aligning.end(), this) != aligning.end()) return;
  aligning.push_back(this);
  struct TPop {
    // Pops in a destructor so that an exception from a handler does not leave this control barred
    // from aligning.
    ~TPop() { aligning.pop_back(); }
  } pop;
  TRect r = ClientRect();
  AdjustClientRect(r);
  // Top and bottom take the full width before left and right share what remains. In a 200 by 100
  // area, a top child 20 high and a left child 50 wide leave the client child 150 by 80 at (50,
  // 20).
  for (TAlign which : {alTop, alBottom, alLeft, alRight, alClient}) {
    // Walks a copy, since handlers run by SetBounds may change the list.
    const std::vector<TControl*> children = FControls;
    for (TControl* c : children) {
      if (c->Align() != which || !c->Visible()) continue;
      const int w = std::max(r.Right - r.Left, 0);
      const int h = std::max(r.Bottom - r.Top, 0);
      switch (which) {
        case alTop:
          c->SetBounds(r.Left, r.Top, w, c->Height());
          // Reads the height back after SetBounds, because CanResize may have altered or refused
          // it; the other edges do the same.
          r.Top += c->Height();
          break;
        case alBottom:
          c->SetBounds(r.Left, r.Bottom - c->Height(), w, c->Height());
          r.Bottom -= c->Height();
          break;
        case alLeft:
          c->SetBounds(r.Left, r.Top, c->Width(), h);
          r.Left += c->Width();
          break;
        case alRight:
          c->SetBounds(r.Right - c->Width(), r.Top, c->Width(), h);
          r.Right -= c->Width();
          break;
        // The rectangle is not reduced here, so several alClient children get the same area and
        // overlap.
        default: c->SetBounds(r.Left, r.Top, w, h); break;
      }
    }
  }
}

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner) {}

// Fills with the parent's colour instead of its own, so that unpainted parts look like the
// parent's background.
void TGraphicControl::EraseBackground() {
  if (ControlStyle().Contains(csOpaque)) return;
  const TColor color = Parent() != nullptr ? Parent()->Color() : Color();
  FillSurfaceWith(SurfaceBitmap(), color);
}

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner) {}

}  // namespace qel
