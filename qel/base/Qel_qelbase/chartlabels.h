// Settings that charts embed: a cross-hair, the format of date/time axis labels and a free text
// label, which is stored as the XML element "custtextlbl".
//
// Each class fires OnChange through Changed when a setter stores a value (the rules per setter
// are given with it); Assign copies every setting and the OnChange handler and fires nothing.
#pragma once

#include <cstdint>
#include <string>

#include "qel/base/Qel_qelbase/enums.h"
#include "qel/base/qelfundix_export.h"
#include "qel/platform/graphics/drawtools.h"
#include "qel/platform/rtl/objects.h"
#include "qel/platform/rtl/textfile.h"
#include "qel/platform/rtl/types.h"

namespace qel {

class QELFUNDIX_EXPORT TCrossHair : public TPersistent {
 public:
  // Position 0/0, black, chOff, a solid pen of width 0, layer 0.
  TCrossHair() = default;

  double PosX() const { return FPosX; }
  double PosY() const { return FPosY; }
  TColor Color() const { return FColor; }
  int Layer() const { return FLayer; }
  TCrossHMode Mode() const { return FMode; }
  TPenStyle LineType() const { return FLineType; }
  int LineWid() const { return FLineWid; }

  // Store and fire, whether the value changed or not.
  void SetCrossHPosX(double Value);
  void SetCrossHPosY(double Value);
  void SetCrossHColor(TColor Value);
  void SetCrossHMode(TCrossHMode Value);
  void SetCrossHLineType(TPenStyle Value);
  void SetCrossHLineWid(int Value);
  // 0 or less becomes 1, 3 or more becomes 2.
  void SetCrossHLayer(int Value);
  // Stores both and fires once, only when either differs.
  void SetPos(double xpos, double ypos);

  void Changed();
  void Assign(const TPersistent* Source) override;

  TNotifyEvent OnChange;

 protected:
  void AssignTo(TPersistent* Dest) const override;

 private:
  double FPosX = 0;
  double FPosY = 0;
  TColor FColor = clBlack;
  TCrossHMode FMode = chOff;
  TPenStyle FLineType = psSolid;
  int FLineWid = 0;
  int FLayer = 0;
};

class QELFUNDIX_EXPORT TDTLabel : public TPersistent {
 public:
  TDTLabel() = default;
  ~TDTLabel() override;

  TTimeFormat TimeFormat() const { return FTimeFormat; }
  char DateSeparator() const { return FDateSeparator; }
  char TimeSeparator() const { return FTimeSeparator; }
  TYearLength YearLength() const { return FYearLength; }
  bool MonthName() const { return FMonthName; }
  TDateOrder DateOrder() const { return FDateOrder; }
  TDateForTime DateForTime() const { return FDateForTime; }

  // These two always fire.
  void SetTimeFormat(TTimeFormat Value);
  void SetDAteOrder(TDateOrder Value);
  // These fire only when the value changes.
  void SetDateSeparator(char Value);
  void SetTimeSeparator(char Value);
  void SetYearLength(TYearLength Value);
  void SetMonthName(bool Value);
  void SetDateForTime(TDateForTime Value);

  void Changed();
  void Assign(const TPersistent* Source) override;

  TNotifyEvent OnChange;

 protected:
  void AssignTo(TPersistent* Dest) const override;

 private:
  TTimeFormat FTimeFormat = tfHHMMSS;
  char FDateSeparator = '.';
  char FTimeSeparator = ':';
  TYearLength FYearLength = ylYYYY;
  bool FMonthName = false;
  TDateOrder FDateOrder = doYYMMDD;
  TDateForTime FDateForTime = dtOnePerChart;
};

// A text label of a chart. Its settings are protected: the chart's label classes derive from it
// and publish them.
class QELFUNDIX_EXPORT TCustomTextLabel : public TPersistent {
 public:
  // At 100/10 on layer 1, no shadow offset, grey shadow, centred above the position (vaBottom),
  // not attached, silver background, black border, opaque, a default font, no caption,
  // tlsimple, visible.
  TCustomTextLabel();
  ~TCustomTextLabel() override;

  void Changed();
  void Assign(const TPersistent* Source) override;

  // Writes the label as one "custtextlbl" element, each line after Indent blanks (at least
  // one; the empty second line has none), with an XML declaration first when CreateHeader.
  // Positions are written with all the digits a double needs: those within the scanners'
  // bound of +-1.7e308 read back exactly, larger finite ones read back as that bound.
  // Errors of the file reach the caller; lines written stay.
  void WriteToOpenXMLFile(TextFile& F, bool CreateHeader, const std::string& ID, int Indent) const;
  // Reads lines up to the first "custtextlbl" element that carries the signature and, unless ID
  // is empty, the id ID (case ignored); false, the label unchanged, when there is none. Then
  // reads its elements up to "</custtextlbl>" (true) or the end of the file (false, what was read
  // kept) and fires OnChange once. Position, caption, colours, shadow offsets, layer,
  // transparency, visibility and alignments are taken; attach mode, font and mode are not.
  // Nothing is read past the element's end tag.
  bool ReadFromOpenXMLFile(TextFile& F, const std::string& ID);

  TNotifyEvent OnChange;

 protected:
  void AssignTo(TPersistent* Dest) const override;

  double PosX() const { return FPosX; }
  double PosY() const { return FPosY; }
  int Layer() const { return FLayer; }
  int XShadow() const { return FXShadow; }
  int YShadow() const { return FYShadow; }
  TColor ColorShadow() const { return FColorShadow; }
  TAlignment Alignment() const { return FAlignment; }
  TVerticalAlignment VertAlign() const { return FVertAlign; }
  TTxtLblAttachMode AttachDat() const { return FAttachDat; }
  TColor ColorBkg() const { return FColorBkg; }
  TColor ColorBrd() const { return FColorBrd; }
  bool TransPar() const { return FTransPar; }
  const TFont* Font() const { return &FFont; }
  const std::string& Caption() const { return FCaption; }
  TTxtLblMode Mode() const { return FMode; }
  bool Visible() const { return FVisible; }

  // Each stores and fires.
  void SetTxtLblPosX(double Value);
  void SetTxtLblPosY(double Value);
  void SetTxtLblColorBkg(TColor Value);
  void SetTxtLblColorBrd(TColor Value);
  void SetTxtLblColorShadow(TColor Value);
  void SetTxtLblShadowDx(int Value);
  void SetTxtLblShadowDy(int Value);
  void SetTxtLblVisible(bool Value);
  void SetTxtLblTranspar(bool Value);
  void SetTxtLblMode(TTxtLblMode Value);
  void SetTxtLblAlignment(TAlignment Value);
  void SetTxtLblVertAlignment(TVerticalAlignment Value);
  void SetTxtLblScreenPos(TTxtLblAttachMode Value);
  // The label's own font takes over the settings of Value.
  void SetTxtLblFont(const TFont* Value);
  // Control characters other than LF become blanks.
  void SetTxtLblCaption(const std::string& Value);
  // 1..16 only; any other value is ignored without an event.
  void SetTxtLblLayer(int Value);

 private:
  double FPosX = 100.0;
  double FPosY = 10.0;
  int FLayer = 1;
  int FXShadow = 0;
  int FYShadow = 0;
  TColor FColorShadow = clGray;
  TAlignment FAlignment = taCenter;
  TVerticalAlignment FVertAlign = vaBottom;
  TTxtLblAttachMode FAttachDat = tlamNone;
  TColor FColorBkg = clSilver;
  TColor FColorBrd = clBlack;
  bool FTransPar = false;
  TFont FFont;
  std::string FCaption;
  TTxtLblMode FMode = tlsimple;
  bool FVisible = true;
};

}  // namespace qel
