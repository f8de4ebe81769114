// The standard child widgets: panel, speed button and combo box.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "qel/platform/controls/control.h"
#include "qel/platform/qelrtl_export.h"
#include "qel/platform/rtl/stringlist.h"

namespace qel {

class TBitmap;

enum TBevelCut : uint8_t { bvNone, bvLowered, bvRaised, bvSpace };
enum TBorderStyle : uint8_t { bsNone, bsSingle };

// A container with bevels and a centred caption; 185 x 41, button face, raised outer bevel.
class QELRTL_EXPORT TPanel : public TCustomControl {
 public:
  explicit TPanel(TComponent* AOwner = nullptr);

  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  TBevelCut BevelInner() const { return FBevelInner; }
  void SetBevelInner(TBevelCut Value);
  TBevelCut BevelOuter() const { return FBevelOuter; }
  void SetBevelOuter(TBevelCut Value);
  int BevelWidth() const { return FBevelWidth; }
  // At least 1.
  void SetBevelWidth(int Value);
  int BorderWidth() const { return FBorderWidth; }
  void SetBorderWidth(int Value);
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);

 protected:
  void Paint() override;
  // Aligned children share what the border and bevels leave.
  void AdjustClientRect(TRect& Rect) const override;

 private:
  TAlignment FAlignment = taCenter;
  TBevelCut FBevelInner = bvNone;
  TBevelCut FBevelOuter = bvRaised;
  int FBevelWidth = 1;
  int FBorderWidth = 0;
  TBorderStyle FBorderStyle = bsNone;
};

// A button without focus that can stay down. Buttons of one parent with the same non-zero
// GroupIndex are exclusive: one going down takes the others up; with GroupIndex 0 a button is
// never down. A left press and release inside it clicks it: in a group it goes down (or up
// again when AllowAllUp), then OnClick fires; Click itself (and a click message) only fires
// OnClick. 23 x 22.
class QELRTL_EXPORT TSpeedButton : public TGraphicControl {
 public:
  explicit TSpeedButton(TComponent* AOwner = nullptr);
  ~TSpeedButton() override;

  bool Down() const { return FDown; }
  void SetDown(bool Value);
  int GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(int Value);
  bool AllowAllUp() const { return FAllowAllUp; }
  void SetAllowAllUp(bool Value);
  bool Flat() const { return FFlat; }
  void SetFlat(bool Value);
  // The glyph: NumGlyphs (1 .. 4) images side by side, for up, disabled, pressed and down; the
  // colour of its bottom-left pixel is transparent.
  TBitmap* Glyph() { return FGlyph.get(); }
  void SetGlyph(const TBitmap* Value);
  int NumGlyphs() const { return FNumGlyphs; }
  void SetNumGlyphs(int Value);

  // Fires OnClick (the state changes come with the mouse or a click message).
  void Click() override;

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

 private:
  bool FDown = false;
  bool FPressed = false;
  int FGroupIndex = 0;
  bool FAllowAllUp = false;
  bool FFlat = false;
  int FNumGlyphs = 1;
  std::unique_ptr<TBitmap> FGlyph;
};

enum TComboBoxStyle : uint8_t { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

// A list of items with one chosen (ItemIndex, -1 for none). Setting ItemIndex in code fires
// nothing; a selection message (the user's choice) sets it, the text, and fires OnClick, then
// OnSelect or (without one) OnChange. 145 x 21.
class QELRTL_EXPORT TComboBox : public TWinControl {
 public:
  explicit TComboBox(TComponent* AOwner = nullptr);

  TStringList* Items() { return &FItems; }
  const TStringList* Items() const { return &FItems; }
  // -1 .. Items count - 1; other values give -1.
  int ItemIndex() const;
  void SetItemIndex(int Value);
  // The chosen item's text (the typed text for the editable styles).
  const std::string& Text() const { return FText; }
  void SetText(const std::string& Value);
  TComboBoxStyle Style() const { return FStyle; }
  void SetStyle(TComboBoxStyle Value) { FStyle = Value; }
  int DropDownCount() const { return FDropDownCount; }
  void SetDropDownCount(int Value) { FDropDownCount = Value; }
  // Empties the list and the text.
  void Clear();

  TNotifyEvent OnChange;
  TNotifyEvent OnSelect;

 protected:
  void Paint() override;
  void Dispatch(const TControlMessage& Msg) override;

 private:
  TStringList FItems;
  int FItemIndex = -1;
  std::string FText;
  TComboBoxStyle FStyle = csDropDown;
  int FDropDownCount = 8;
};

}  // namespace qel
