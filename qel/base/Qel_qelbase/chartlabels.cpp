/*
 * Stores the settings of the cross-hair, the date/time label and the text label, and tells the
 * owner about changes. A setter writes its field first and then calls Changed, which runs OnChange
 * inside the setter call, so the handler already reads the new value. Whether an unchanged value
 * still fires depends on the setter. Assign writes the fields directly, bypassing the setters with
 * their range rules and events, and leaves sources the same-class helper does not take to
 * TPersistent.
 */
#include "qel/base/Qel_qelbase/chartlabels.h"

namespace qel {

// ---------------------------------------------------------------------------------------------
// TCrossHair

void TCrossHair::Changed() {
  // An object without a handler stores its values silently; the test keeps an empty handler from
  // being called.
  if (OnChange) OnChange(this);
}

// Moving the cross-hair with this setter and SetCrossHPosY fires twice, and the first event still
// sees the old Y; SetPos moves both in one event.
void TCrossHair::SetCrossHPosX(double Value) {
  FPosX = Value;
  Changed();
}

void TCrossHair::SetCrossHPosY(double Value) {
  FPosY = Value;
  Changed();
}

void TCrossHair::SetCrossHColor(TColor Value) {
  FColor = Value;
  Changed();
}

void TCrossHair::SetCrossHMode(TCrossHMode Value) {
  FMode = Value;
  Changed();
}

void TCrossHair::SetCrossHLineType(TPenStyle Value) {
  FLineType = Value;
  Changed();
}

void TCrossHair::SetCrossHLineWid(int Value) {
  FLineWid = Value;
  Changed();
}

void TCrossHair::SetCrossHLayer(int Value) {
  // The result is 1 or 2: -3 gives 1, 2 stays 2, 7 gives 2. The initial layer 0 therefore cannot
  // be restored through this setter.
  FLayer = Value <= 0 ? 1 : Value >= 3 ? 2 : Value;
  Changed();
}

void TCrossHair::SetPos(double xpos, double ypos) {
  // The comparison is exact, without a tolerance, so the smallest move fires. A NaN differs even
  // from itself and fires on each call.
  if (xpos == FPosX && ypos == FPosY) return;
  FPosX = xpos;
  FPosY = ypos;
  Changed();
}

void TCrossHair::Assign(const TPersistent* Source) {
  // The fields are copied as they are, so a source still on layer 0 passes that 0 on, where
  // SetCrossHLayer would make it 1. A field added to the class must be added here too, or the
  // target keeps its old value.
  if (AssignSameClass(*this, Source, [&](const TCrossHair& src) {
        FPosX = src.FPosX;
        FPosY = src.FPosY;
        FColor = src.FColor;
        FMode = src.FMode;
        FLineType = src.FLineType;
        FLineWid = src.FLineWid;
        FLayer = src.FLayer;
        OnChange = src.OnChange;
      }))
    return;
  TPersistent::Assign(Source);
}

void TCrossHair::AssignTo(TPersistent* Dest) const {
  // The counterpart of Assign, with this object as the source; a destination the helper does not
  // take goes to the base class.
  if (AssignToSameClass(*this, Dest)) return;
  TPersistent::AssignTo(Dest);
}

// ---------------------------------------------------------------------------------------------
// TDTLabel

TDTLabel::~TDTLabel() { OnChange = nullptr; }

// StoreIfChanged stands outside the class and calls this method, so it has to stay public.
void TDTLabel::Changed() {
  if (OnChange) OnChange(this);
}

void TDTLabel::SetTimeFormat(TTimeFormat Value) {
  FTimeFormat = Value;
  Changed();
}

void TDTLabel::SetDAteOrder(TDateOrder Value) {
  FDateOrder = Value;
  Changed();
}

namespace {

// Stores Value and fires only when it differs from the stored one.
template <class T, class L>
void StoreIfChanged(T& Field, T Value, L& Label) {
  // Setting the separator "." again returns here without an event; setting "/" stores it and fires
  // once. The private field can be changed from here because the setter passes it by reference.
  if (Field == Value) return;
  Field = Value;
  Label.Changed();
}

}  // namespace

void TDTLabel::SetDateSeparator(char Value) { StoreIfChanged(FDateSeparator, Value, *this); }
void TDTLabel::SetTimeSeparator(char Value) { StoreIfChanged(FTimeSeparator, Value, *this); }
void TDTLabel::SetYearLength(TYearLength Value) { StoreIfChanged(FYearLength, Value, *this); }
void TDTLabel::SetMonthName(bool Value) { StoreIfChanged(FMonthName, Value, *this); }
void TDTLabel::SetDateForTime(TDateForTime Value) { StoreIfChanged(FDateForTime, Value, *this); }

void TDTLabel::Assign(const TPersistent* Source) {
  if (AssignSameClass(*this, Source, [&](const TDTLabel& src) {
        FTimeFormat = src.FTimeFormat;
        FDateSeparator = src.FDateSeparator;
        FTimeSeparator = src.FTimeSeparator;
        FYearLength = src.FYearLength;
        FMonthName = src.FMonthName;
        FDateOrder = src.FDateOrder;
        FDateForTime = src.FDateForTime;
        // The handler comes along, so afterwards both labels report to the same one, each passing
        // itself as the sender.
        OnChange = src.OnChange;
      }))
    return;
  TPersistent::Assign(Source);
}

void TDTLabel::AssignTo(TPersistent* Dest) const {
  if (AssignToSameClass(*this, Dest)) return;
  TPersistent::AssignTo(Dest);
}

// ---------------------------------------------------------------------------------------------
// TCustomTextLabel (the XML element is in chartlabels_xml.cpp)

TCustomTextLabel::TCustomTextLabel() = default;

TCustomTextLabel::~TCustomTextLabel() = default;

void TCustomTextLabel::Changed() {
  if (OnChange) OnChange(this);
}

namespace {

template <class T>
void Store(T& Field, T Value, TCustomTextLabel& Label) {
  // T is deduced from the field and from the value, so both must have the same type; a setter
  // whose parameter type differs from its field does not compile.
  Field = Value;
  Label.Changed();
}

}  // namespace

void TCustomTextLabel::SetTxtLblPosX(double Value) { Store(FPosX, Value, *this); }
void TCustomTextLabel::SetTxtLblPosY(double Value) { Store(FPosY, Value, *this); }
void TCustomTextLabel::SetTxtLblColorBkg(TColor Value) { Store(FColorBkg, Value, *this); }
void TCustomTextLabel::SetTxtLblColorBrd(TColor Value) { Store(FColorBrd, Value, *this); }
void TCustomTextLabel::SetTxtLblColorShadow(TColor Value) { Store(FColorShadow, Value, *this); }
void TCustomTextLabel::SetTxtLblShadowDx(int Value) { Store(FXShadow, Value, *this); }
void TCustomTextLabel::SetTxtLblShadowDy(int Value) { Store(FYShadow, Value, *this); }
void TCustomTextLabel::SetTxtLblVisible(bool Value) { Store(FVisible, Value, *this); }
void TCustomTextLabel::SetTxtLblTranspar(bool Value) { Store(FTransPar, Value, *this); }
void TCustomTextLabel::SetTxtLblMode(TTxtLblMode Value) { Store(FMode, Value, *this); }
void TCustomTextLabel::SetTxtLblAlignment(TAlignment Value) { Store(FAlignment, Value, *this); }
void TCustomTextLabel::SetTxtLblVertAlignment(TVerticalAlignment Value) { Store(FVertAlign, Value, *this); }
void TCustomTextLabel::SetTxtLblScreenPos(TTxtLblAttachMode Value) { Store(FAttachDat, Value, *this); }

void TCustomTextLabel::SetTxtLblFont(const TFont* Value) {
  // The settings go into the existing member, so a pointer obtained earlier from Font() still
  // points to this label's font.
  FFont.Assign(Value);
  Changed();
}

void TCustomTextLabel::SetTxtLblCaption(const std::string& Value) {
  std::string s = Value;
  // The length stays the same: a tab and a CR each become one blank, so "a", tab, "b", CR, LF ends
  // as "a", blank, "b", blank, LF. The unsigned cast keeps characters from 128 up from being taken
  // for control characters.
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 32 && c != '\n') c = ' ';
  FCaption = std::move(s);
  Changed();
}

void TCustomTextLabel::SetTxtLblLayer(int Value) {
  // Unlike SetCrossHLayer, which moves a value into range, this keeps the old layer: 0 and 17 both
  // change nothing.
  if (Value < 1 || Value > 16) return;
  FLayer = Value;
  Changed();
}

void TCustomTextLabel::Assign(const TPersistent* Source) {
  // Caption and layer are copied without the checks of their setters, which the source's own
  // setters have already applied. A new setting has to be added to this list to be part of a copy.
  if (AssignSameClass(*this, Source, [&](const TCustomTextLabel& src) {
        FPosX = src.FPosX;
        FPosY = src.FPosY;
        FLayer = src.FLayer;
        FXShadow = src.FXShadow;
        FYShadow = src.FYShadow;
        FColorShadow = src.FColorShadow;
        FAlignment = src.FAlignment;
        FVertAlign = src.FVertAlign;
        FAttachDat = src.FAttachDat;
        FColorBkg = src.FColorBkg;
        FColorBrd = src.FColorBrd;
        FTransPar = src.FTransPar;
        FFont.Assign(&src.FFont);
        FCaption = src.FCaption;
        FMode = src.FMode;
        FVisible = src.FVisible;
        OnChange = src.OnChange;
      }))
    return;
  TPersistent::Assign(Source);
}

void TCustomTextLabel::AssignTo(TPersistent* Dest) const {
  // Works as in the other two classes: the helper is tried first, and TPersistent gets the
  // destinations it turns down.
  if (AssignToSameClass(*this, Dest)) return;
  TPersistent::AssignTo(Dest);
}

}  // namespace qel
