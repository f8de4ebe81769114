/*
 * Paints and drives a panel, a speed button and a combo box. Setters that change the look store
 * the value and call Invalidate, leaving the drawing to a later Paint; those that change the
 * panel's inset also realign its children. Input reaches the button through its mouse handlers and
 * the combo box through Dispatch, and both update their state before calling Click. The Paint
 * methods share bevel helpers that shrink the rectangle passed to them, so what follows is laid
 * out inside the frame.
 */
#include "qel/platform/controls/stdctrls.h"

#include <algorithm>

#include "qel/platform/controls/application.h"
#include "qel/platform/graphics/bitmap.h"
#include "qel/platform/graphics/canvas.h"
#include "qel/platform/graphics/colors.h"

namespace qel {

namespace {

// Width rings of a bevel: the top and left sides in TopLeft, the bottom and right in
// BottomRight; Rect shrinks by Width.
void DrawControlBevel(TCanvas* C, TRect& Rect, TColor TopLeft, TColor BottomRight, int Width) {
  // The loop ends early once the rectangle is one pixel wide or high, so a small control may get
  // fewer rings than Width. One ring turns 0, 0, 10, 10 into 1, 1, 9, 9.
  for (int i = 0; i < Width && Rect.Right - Rect.Left > 1 && Rect.Bottom - Rect.Top > 1; ++i) {
    C->Pen()->SetColor(TopLeft);
    C->MoveTo(Rect.Left, Rect.Bottom - 1);
    C->LineTo(Rect.Left, Rect.Top);
    C->LineTo(Rect.Right - 1, Rect.Top);
    C->Pen()->SetColor(BottomRight);
    C->LineTo(Rect.Right - 1, Rect.Bottom - 1);
    C->LineTo(Rect.Left - 1, Rect.Bottom - 1);
    ++Rect.Left;
    ++Rect.Top;
    --Rect.Right;
    --Rect.Bottom;
  }
}

void DrawControlBevelCut(TCanvas* C, TRect& Rect, TBevelCut Cut, int Width) {
  switch (Cut) {
    case bvLowered: DrawControlBevel(C, Rect, clBtnShadow, clBtnHighlight, Width); break;
    case bvRaised: DrawControlBevel(C, Rect, clBtnHighlight, clBtnShadow, Width); break;
    case bvSpace: Rect = TRect{Rect.Left + Width, Rect.Top + Width, Rect.Right - Width, Rect.Bottom - Width}; break;
    default: break;
  }
}

// The Paint methods can leave the brush at bsClear and the font recoloured, so each starts by
// setting the drawing state it relies on.
void PrepareControlCanvas(TCanvas* C, const TFont* Font) {
  C->SetFont(Font);
  C->Pen()->SetMode(pmCopy);
  C->Pen()->SetStyle(psSolid);
  C->Pen()->SetWidth(1);
  C->Brush()->SetStyle(bsSolid);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

TPanel::TPanel(TComponent* AOwner) : TCustomControl(AOwner) {
  SetControlStyle(TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks});
  SetColor(clBtnFace);
  SetBounds(0, 0, 185, 41);
}

void TPanel::SetAlignment(TAlignment Value) {
  FAlignment = Value;
  Invalidate();
}

void TPanel::SetBevelInner(TBevelCut Value) {
  FBevelInner = Value;
  Realign();
  Invalidate();
}

void TPanel::SetBevelOuter(TBevelCut Value) {
  FBevelOuter = Value;
  Realign();
  Invalidate();
}

void TPanel::SetBevelWidth(int Value) {
  FBevelWidth = std::max(Value, 1);
  Realign();
  Invalidate();
}

void TPanel::SetBorderWidth(int Value) {
  FBorderWidth = std::max(Value, 0);
  Realign();
  Invalidate();
}

void TPanel::SetBorderStyle(TBorderStyle Value) {
  FBorderStyle = Value;
  Realign();
  Invalidate();
}

// Paint uses up the same amounts, so both must change together. With a single border, a border
// width of 2 and two bevels of width 1 the inset is 2 + 1 + 1 + 1 = 5, which leaves 5, 5, 180, 36
// of a 185 by 41 panel.
void TPanel::AdjustClientRect(TRect& Rect) const {
  int inset = FBorderWidth + (FBorderStyle == bsSingle ? 1 : 0);
  if (FBevelOuter != bvNone) inset += FBevelWidth;
  if (FBevelInner != bvNone) inset += FBevelWidth;
  Rect = TRect{Rect.Left + inset, Rect.Top + inset, Rect.Right - inset, Rect.Bottom - inset};
}

void TPanel::Paint() {
  TCanvas* c = Canvas();
  PrepareControlCanvas(c, Font());
  TRect r = ClientRect();
  // Each step shrinks r, so the order of the calls is the order of the frames from the outside in.
  if (FBorderStyle == bsSingle) DrawControlBevel(c, r, clWindowFrame, clWindowFrame, 1);
  DrawControlBevelCut(c, r, FBevelOuter, FBevelWidth);
  r = TRect{r.Left + FBorderWidth, r.Top + FBorderWidth, r.Right - FBorderWidth, r.Bottom - FBorderWidth};
  DrawControlBevelCut(c, r, FBevelInner, FBevelWidth);
  if (Caption().empty()) return;
  c->Brush()->SetStyle(bsClear);
  const TSize ext = c->TextExtent(Caption());
  int x = r.Left;
  if (FAlignment == taCenter) x = (r.Left + r.Right - ext.cx) / 2;
  if (FAlignment == taRightJustify) x = r.Right - ext.cx;
  c->TextOut(x, (r.Top + r.Bottom - ext.cy) / 2, Caption());
}

// ---------------------------------------------------------------------------------------------

TSpeedButton::TSpeedButton(TComponent* AOwner) : TGraphicControl(AOwner), FGlyph(std::make_unique<TBitmap>()) {
  // csClickEvents is left out because MouseUp calls Click itself; with the style a release inside
  // would click twice.
  SetControlStyle(TControlStyle{csCaptureMouse, csDoubleClicks});
  SetColor(clBtnFace);
  SetBounds(0, 0, 23, 22);
}

TSpeedButton::~TSpeedButton() = default;

void TSpeedButton::SetDown(bool Value) {
  if (FGroupIndex == 0) Value = false;
  if (Value == FDown) return;
  // Without FAllowAllUp a down button cannot be raised through SetDown; it goes up when another
  // button of its group goes down.
  if (FDown && !Value && !FAllowAllUp) return;
  FDown = Value;
  if (Value && Parent() != nullptr) {
    for (int i = 0; i < Parent()->ControlCount(); ++i) {
      auto* other = dynamic_cast<TSpeedButton*>(Parent()->Controls(i));
      if (other != nullptr && other != this && other->FGroupIndex == FGroupIndex && other->FDown) {
        // The field is written directly because SetDown(false) would refuse when FAllowAllUp is
        // false.
        other->FDown = false;
        other->Invalidate();
      }
    }
  }
  Invalidate();
}

void TSpeedButton::SetGroupIndex(int Value) {
  FGroupIndex = Value;
  // SetDown could not do this job: with FAllowAllUp false it returns before raising the button.
  if (Value == 0 && FDown) {
    FDown = false;
    Invalidate();
  }
}

void TSpeedButton::SetAllowAllUp(bool Value) {
  FAllowAllUp = Value;
  if (Parent() == nullptr || FGroupIndex == 0) return;
  for (int i = 0; i < Parent()->ControlCount(); ++i) {
    auto* other = dynamic_cast<TSpeedButton*>(Parent()->Controls(i));
    if (other != nullptr && other->FGroupIndex == FGroupIndex) other->FAllowAllUp = Value;
  }
}

void TSpeedButton::SetFlat(bool Value) {
  FFlat = Value;
  Invalidate();
}

void TSpeedButton::SetGlyph(const TBitmap* Value) {
  FGlyph->Assign(Value);
  Invalidate();
}

void TSpeedButton::SetNumGlyphs(int Value) {
  // Paint divides the glyph width by this number, so it must not be 0.
  FNumGlyphs = std::clamp(Value, 1, 4);
  Invalidate();
}

void TSpeedButton::Click() { TControl::Click(); }

void TSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  if (Button == mbLeft && Enabled()) {
    FPressed = true;
    Invalidate();
  }
}

void TSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseUp(Button, Shift, X, Y);
  if (Button != mbLeft || !FPressed) return;
  // Cleared before the bounds test so that a release outside also lets the button pop up, without
  // a click.
  FPressed = false;
  Invalidate();
  if (X < 0 || X >= Width() || Y < 0 || Y >= Height()) return;
  // The group state changes before Click so that an OnClick handler sees the new value. Click
  // still runs when SetDown refuses to raise the button.
  if (FGroupIndex != 0) SetDown(!FDown);
  Click();
}

void TSpeedButton::Paint() {
  TCanvas* c = Canvas();
  PrepareControlCanvas(c, Font());
  TRect r = ClientRect();
  const bool sunk = FDown || FPressed;
  if (!FFlat || sunk) {
    if (sunk)
      DrawControlBevel(c, r, clBtnShadow, clBtnHighlight, 1);
    else
      DrawControlBevel(c, r, clBtnHighlight, clBtnShadow, 1);
  }
  c->Brush()->SetColor(Color());
  c->FillRect(r);
  const int shift = sunk ? 1 : 0;
  int glyphBottom = (r.Top + r.Bottom) / 2;
  if (!FGlyph->Empty()) {
    // Glyphs lie side by side in the order normal, disabled, pressed, down. With FNumGlyphs 2 and
    // a bitmap 32 pixels wide, the disabled one starts at column 16 and a pressed button falls
    // back to the first.
    int index = !Enabled() ? 1 : FPressed ? 2 : FDown ? 3 : 0;
    if (index >= FNumGlyphs) index = 0;
    const int gw = FGlyph->Width() / FNumGlyphs;
    const int gh = FGlyph->Height();
    const int textH = Caption().empty() ? 0 : c->TextHeight(Caption()) + 2;
    const int x0 = (r.Left + r.Right - gw) / 2 + shift;
    const int y0 = (r.Top + r.Bottom - gh - textH) / 2 + shift;
    // One pixel, the first of the bitmap's last row, sets the colour that is skipped in whichever
    // glyph is drawn.
    const TColor transparent = FGlyph->ScanLine(gh - 1)[0];
    for (int y = 0; y < gh; ++y) {
      const TColor* row = FGlyph->ScanLine(y);
      for (int x = 0; x < gw; ++x) {
        const TColor px = row[index * gw + x];
        if (px != transparent) c->SetPixels(x0 + x, y0 + y, px);
      }
    }
    glyphBottom = y0 + gh + 2;
  }
  if (Caption().empty()) return;
  c->Brush()->SetStyle(bsClear);
  c->Font()->SetColor(Enabled() ? clBtnText : clGrayText);
  const TSize ext = c->TextExtent(Caption());
  const int y = FGlyph->Empty() ? (r.Top + r.Bottom - ext.cy) / 2 + shift : glyphBottom;
  c->TextOut((r.Left + r.Right - ext.cx) / 2 + shift, y, Caption());
}

// ---------------------------------------------------------------------------------------------

TComboBox::TComboBox(TComponent* AOwner) : TWinControl(AOwner) {
  SetControlStyle(TControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks, csFixedHeight});
  SetColor(clWindow);
  SetBounds(0, 0, 145, 21);
}

int TComboBox::ItemIndex() const { return FItemIndex < FItems.Count() ? FItemIndex : -1; }

// Fires no events itself; Dispatch does that for a selection message. A value out of range becomes
// -1 and empties the text.
void TComboBox::SetItemIndex(int Value) {
  if (Value < 0 || Value >= FItems.Count()) Value = -1;
  FItemIndex = Value;
  FText = Value >= 0 ? FItems.Strings(Value) : std::string();
  Invalidate();
}

void TComboBox::SetText(const std::string& Value) {
  // In this style the text has to be one of the items, so a string that is not in the list clears
  // both selection and text.
  if (FStyle == csDropDownList) {
    SetItemIndex(FItems.IndexOf(Value));
    return;
  }
  FText = Value;
  FItemIndex = FItems.IndexOf(Value);
  Invalidate();
}

void TComboBox::Clear() {
  FItems.Clear();
  FItemIndex = -1;
  FText.clear();
  Invalidate();
}

// The new index and text are set before the handlers run. Click comes first, then OnSelect, or
// OnChange only when OnSelect is not set.
void TComboBox::Dispatch(const TControlMessage& Msg) {
  if (Msg.Kind != mkSelect || Msg.Index < 0 || Msg.Index >= FItems.Count() || !Enabled()) return;
  SetItemIndex(Msg.Index);
  Click();
  if (OnSelect)
    OnSelect(this);
  else if (OnChange)
    OnChange(this);
}

void TComboBox::Paint() {
  TCanvas* c = SurfaceCanvas();
  PrepareControlCanvas(c, Font());
  TRect r = ClientRect();
  DrawControlBevel(c, r, clBtnShadow, clBtnHighlight, 1);
  DrawControlBevel(c, r, cl3DDkShadow, cl3DLight, 1);
  // The drop-down button at the right.
  TRect b{std::max(r.Right - 17, r.Left), r.Top, r.Right, r.Bottom};
  // The text area ends where the button starts: at 145 by 21 the two bevels leave 2, 2, 143, 19,
  // so the button begins at 126.
  r.Right = b.Left;
  DrawControlBevel(c, b, clBtnHighlight, clBtnShadow, 1);
  c->Brush()->SetColor(clBtnFace);
  c->FillRect(b);
  const int cx = (b.Left + b.Right) / 2;
  const int cy = (b.Top + b.Bottom) / 2;
  c->Pen()->SetColor(clBtnText);
  c->Brush()->SetColor(clBtnText);
  c->Polygon({TPoint{cx - 3, cy - 1}, TPoint{cx + 3, cy - 1}, TPoint{cx, cy + 2}});
  c->Brush()->SetColor(Enabled() ? clWindow : clBtnFace);
  c->FillRect(r);
  if (FText.empty()) return;
  c->Brush()->SetStyle(bsClear);
  c->Font()->SetColor(Enabled() ? clWindowText : clGrayText);
  c->TextOut(r.Left + 2, (r.Top + r.Bottom - c->TextHeight(FText)) / 2, FText);
}

}  // namespace qel
