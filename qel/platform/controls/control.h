// Controls without a window system: every control paints into an off-screen surface of its own
// size, and a host or a test drives it through Perform (or the application's message queue)
// and reads the surface. TWinControl parents other controls and aligns them.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "qel/platform/controls/cursors.h"
#include "qel/platform/graphics/drawtools.h"
#include "qel/platform/qelrtl_export.h"
#include "qel/platform/rtl/objects.h"
#include "qel/platform/rtl/types.h"

namespace qel {

class TBitmap;
class TCanvas;
class TWinControl;
struct TControlMessage;

// A set of up to 32 members of the enumeration E.
template <class E>
class TSmallSet {
 public:
  constexpr TSmallSet() = default;
  constexpr TSmallSet(std::initializer_list<E> Items) {
    for (E e : Items) Include(e);
  }
  constexpr bool Contains(E Item) const { return (FBits >> unsigned(Item)) & 1u; }
  constexpr bool Empty() const { return FBits == 0; }
  constexpr void Include(E Item) { FBits |= 1u << unsigned(Item); }
  constexpr void Exclude(E Item) { FBits &= ~(1u << unsigned(Item)); }
  constexpr uint32_t Bits() const { return FBits; }
  friend constexpr TSmallSet operator+(TSmallSet A, TSmallSet B) { return FromBits(A.FBits | B.FBits); }
  friend constexpr TSmallSet operator-(TSmallSet A, TSmallSet B) { return FromBits(A.FBits & ~B.FBits); }
  friend constexpr bool operator==(TSmallSet, TSmallSet) = default;

 private:
  static constexpr TSmallSet FromBits(uint32_t Bits) {
    TSmallSet s;
    s.FBits = Bits;
    return s;
  }
  uint32_t FBits = 0;
};

enum TMouseButton : uint8_t { mbLeft, mbRight, mbMiddle };
enum TShiftStateItem : uint8_t { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSmallSet<TShiftStateItem>;

// What the component is going through; set by whoever creates it from a stream or a designer.
enum TComponentStateItem : uint8_t { csLoading, csReading, csWriting, csDestroying, csDesigning };
using TComponentState = TSmallSet<TComponentStateItem>;

// csClickEvents: a left press and release inside the control clicks it. csOpaque: Paint covers
// the whole surface, so it is not cleared first. csAcceptsControls and csSetCaption are kept
// for hosts that look at them.
enum TControlStyleItem : uint8_t {
  csAcceptsControls,
  csCaptureMouse,
  csClickEvents,
  csFramed,
  csSetCaption,
  csOpaque,
  csDoubleClicks,
  csFixedWidth,
  csFixedHeight,
  csNoStdEvents,
  csParentBackground
};
using TControlStyle = TSmallSet<TControlStyleItem>;

enum TAlign : uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };

enum TStyleElement : uint8_t { seFont, seClient, seBorder };
using TStyleElements = TSmallSet<TStyleElement>;

enum TDragMode : uint8_t { dmManual, dmAutomatic };
enum TDragState : uint8_t { dsDragEnter, dsDragLeave, dsDragMove };

using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TMouseWheelEvent =
    std::function<void(TObject* Sender, TShiftState Shift, int WheelDelta, TPoint MousePos, bool& Handled)>;
using TMouseWheelUpDownEvent = std::function<void(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled)>;
using TCanResizeEvent = std::function<void(TObject* Sender, int& NewWidth, int& NewHeight, bool& Resize)>;
// Drag and drop between controls is the host's: these events are kept for it to fire.
using TStartDragEvent = std::function<void(TObject* Sender, TObject*& DragObject)>;
using TDragOverEvent =
    std::function<void(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept)>;
using TDragDropEvent = std::function<void(TObject* Sender, TObject* Source, int X, int Y)>;
using TEndDragEvent = std::function<void(TObject* Sender, TObject* Target, int X, int Y)>;

class QELRTL_EXPORT TControl : public TComponent {
 public:
  explicit TControl(TComponent* AOwner = nullptr);
  ~TControl() override;

  int Left() const { return FLeft; }
  int Top() const { return FTop; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  void SetLeft(int Value) { SetBounds(Value, FTop, FWidth, FHeight); }
  void SetTop(int Value) { SetBounds(FLeft, Value, FWidth, FHeight); }
  void SetWidth(int Value) { SetBounds(FLeft, FTop, Value, FHeight); }
  void SetHeight(int Value) { SetBounds(FLeft, FTop, FWidth, Value); }
  // Negative sizes count as 0. A change of size asks CanResize (OnCanResize) first, then
  // resizes, calls Resize (OnResize), realigns the parent's children and invalidates.
  virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
  TRect BoundsRect() const { return TRect{FLeft, FTop, FLeft + FWidth, FTop + FHeight}; }
  TRect ClientRect() const { return TRect{0, 0, FWidth, FHeight}; }
  int ClientWidth() const { return FWidth; }
  int ClientHeight() const { return FHeight; }

  TAlign Align() const { return FAlign; }
  void SetAlign(TAlign Value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  bool Enabled() const { return FEnabled; }
  // A disabled control takes no mouse input.
  void SetEnabled(bool Value);

  TWinControl* Parent() const { return FParent; }
  // Takes the control out of its old parent's list and into the new one's (nullptr: none).
  // The parent never destroys its children: ownership is the owner's.
  void SetParent(TWinControl* AParent);

  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor Value) { FCursor = Value; }
  TCursor DragCursor() const { return FDragCursor; }
  void SetDragCursor(TCursor Value) { FDragCursor = Value; }
  TDragMode DragMode() const { return FDragMode; }
  void SetDragMode(TDragMode Value) { FDragMode = Value; }

  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& Value);
  const std::string& Hint() const { return FHint; }
  void SetHint(const std::string& Value) { FHint = Value; }
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool Value);
  bool ParentShowHint() const { return FParentShowHint; }
  void SetParentShowHint(bool Value);

  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  TFont* Font() { return &FFont; }
  const TFont* Font() const { return &FFont; }
  void SetFont(const TFont* Value);
  // While true the control takes its parent's font whenever the parent's changes or it gets a
  // parent; changing the control's own font clears it.
  bool ParentFont() const { return FParentFont; }
  void SetParentFont(bool Value);
  TStyleElements StyleElements() const { return FStyleElements; }
  void SetStyleElements(TStyleElements Value) { FStyleElements = Value; }

  TControlStyle ControlStyle() const { return FControlStyle; }
  void SetControlStyle(TControlStyle Value) { FControlStyle = Value; }
  TComponentState ComponentState() const { return FComponentState; }
  // Loading ends with Loaded.
  void SetLoading(bool Value);
  void SetDesigning(bool Value);

  // Painting: Invalidate marks the control for the next ProcessMessages (or Update); Repaint
  // paints at once. Paint draws into the surface, which always has the control's size.
  void Invalidate();
  void Update();
  void Repaint();
  void Refresh() { Repaint(); }
  bool NeedsPaint() const { return FNeedsPaint; }
  const TBitmap& Surface() const { return *FSurface; }
  // Paints the control when it needs it and draws its surface and those of its visible children
  // (and theirs) onto Canvas with the control's top-left corner at (X, Y).
  void PaintTo(TCanvas* Canvas, int X, int Y);

  // Input as the window system would deliver it: mouse messages in the control's coordinates,
  // clicks, selections, calls.
  void Perform(const TControlMessage& Msg);

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TNotifyEvent OnResize;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;
  TMouseWheelEvent OnMouseWheel;
  TMouseWheelUpDownEvent OnMouseWheelUp;
  TMouseWheelUpDownEvent OnMouseWheelDown;
  TCanResizeEvent OnCanResize;
  TStartDragEvent OnStartDrag;
  TDragOverEvent OnDragOver;
  TDragDropEvent OnDragDrop;
  TEndDragEvent OnEndDrag;

 protected:
  virtual void Paint() {}
  virtual void Click();
  virtual void DblClick();
  // The handlers of the mouse messages; the base versions fire the events.
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseMove(TShiftState Shift, int X, int Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  // OnMouseWheel, then (unless handled) OnMouseWheelDown or OnMouseWheelUp; true when handled.
  virtual bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos);
  virtual bool CanResize(int& NewWidth, int& NewHeight);
  virtual void Resize();
  virtual void Loaded() {}
  // Messages the control handles beyond the standard ones (a combo box's selection).
  virtual void Dispatch(const TControlMessage& Msg);
  // The parent's font changed (or the control got a parent) while ParentFont is set.
  virtual void FontChanged() {}
  // Clears the surface before Paint unless the style has csOpaque: with the control's colour.
  virtual void EraseBackground();

  TCanvas* SurfaceCanvas();
  TBitmap& SurfaceBitmap() { return *FSurface; }

 private:
  friend class TWinControl;
  void ParentFontChanged();

  int FLeft = 0;
  int FTop = 0;
  int FWidth = 0;
  int FHeight = 0;
  TAlign FAlign = alNone;
  bool FVisible = true;
  bool FEnabled = true;
  bool FShowHint = false;
  bool FParentShowHint = true;
  bool FParentFont = true;
  bool FNeedsPaint = false;
  bool FLeftPressed = false;
  TWinControl* FParent = nullptr;
  TCursor FCursor = crDefault;
  TCursor FDragCursor = crDrag;
  TDragMode FDragMode = dmManual;
  std::string FCaption;
  std::string FHint;
  TColor FColor;
  TFont FFont;
  TStyleElements FStyleElements{seFont, seClient, seBorder};
  TControlStyle FControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  TComponentState FComponentState;
  std::unique_ptr<TBitmap> FSurface;
};

class QELRTL_EXPORT TWinControl : public TControl {
 public:
  explicit TWinControl(TComponent* AOwner = nullptr);
  ~TWinControl() override;

  int ControlCount() const { return static_cast<int>(FControls.size()); }
  // nullptr outside 0 .. ControlCount - 1.
  TControl* Controls(int Index) const;
  // The topmost visible child whose bounds hold the point (client coordinates), or nullptr.
  TControl* ControlAtPos(TPoint Pos) const;

  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  // Lays out the aligned children: top ones from the top down, then bottom, left, right, and
  // the client-aligned ones in what is left, in the order they were added.
  void Realign();

 protected:
  // The part of the client area the aligned children share.
  virtual void AdjustClientRect(TRect& Rect) const { (void)Rect; }

 private:
  friend class TControl;
  std::vector<TControl*> FControls;
};

// A control without children that paints into its surface through Canvas.
class QELRTL_EXPORT TGraphicControl : public TControl {
 public:
  explicit TGraphicControl(TComponent* AOwner = nullptr);
  TCanvas* Canvas() { return SurfaceCanvas(); }

 protected:
  // The parent's colour shows through where Paint does not draw.
  void EraseBackground() override;
};

// A control with children that paints into its surface through Canvas.
class QELRTL_EXPORT TCustomControl : public TWinControl {
 public:
  explicit TCustomControl(TComponent* AOwner = nullptr);
  TCanvas* Canvas() { return SurfaceCanvas(); }
};

}  // namespace qel
