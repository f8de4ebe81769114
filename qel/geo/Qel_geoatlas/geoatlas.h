// TGeoAtlas: a command panel (pointer and zoom buttons, a map selector) over a map control
// that shows one of up to 200 registered maps and zooms between them.
#pragma once

#include <array>
#include <string>

#include "qel/geo/Qel_geoatlas/unit.h"
#include "qel/geo/Qel_geomap/geomap.h"
#include "qel/geo/qelterrix_export.h"
#include "qel/platform/controls/control.h"
#include "qel/platform/controls/stdctrls.h"

namespace qel {

class QELTERRIX_EXPORT TGeoAtlas : public TCustomControl {
 public:
  explicit TGeoAtlas(TComponent* AOwner = nullptr);
  ~TGeoAtlas() override;

  // Registers the calibration file (or refreshes its entry); false when it holds no
  // calibration or when 200 other maps are registered.
  bool RegisterMap(const std::string& MapFName);
  void UnregisterMap(int index);
  bool SelectMap(int Index);
  bool ZoomIn(double CurrentLat, double CurrentLong, double CurrentResolution);
  bool ZoomOut(double CurrentLat, double CurrentLong, double CurrentResolution);

  // Entry ix (1 .. 200); an empty entry outside.
  TMapDefinition Maps(int ix) const;
  int NumRegMaps() const { return FNumRegMaps; }
  TGeoMap* CurrentMap() const { return FGeoMap; }
  TPanel* CmdPanel() const { return FCPanel; }
  TComboBox* MapSelector() const { return FCboxMaps; }
  TSpeedButton* PointerButton() const { return FSBPoint; }
  TSpeedButton* ZoomButton() const { return FSBZoom; }
  bool CmdPanelVisible() const { return FCPanel->Visible(); }
  void SetCmdPanelVisible(bool Value) { FCPanel->SetVisible(Value); }
  TColor MapOutlineColor() const { return FMapOLColor; }
  void SetMapOutlineColor(TColor Value);
  bool MapOutlineVisible() const { return FMapOLVisible; }
  void SetMapOutlineVisible(bool Value);
  double MinResDiff() const { return FMinResDiff; }
  void SetMinResDiff(double Value) { FMinResDiff = Value; }
  // Sets the map's EmptyMsg; the constructor calls it, as the window exists from then on.
  void CreateWnd();

  TNotifyEvent OnZoomButClick;
  TNotifyEvent OnPointerButClick;
  TNotifyEvent OnCBoxMapsChange;

 private:
  void FillSelector();
  void ButtonClicked(bool ZoomBut);
  void SelectorChanged();
  void MapMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  void DrawOutlines(TCanvas* Canvas);
  void RedirectMapImage(std::string& FileName) const;

  TGeoMap* FGeoMap = nullptr;
  TPanel* FCPanel = nullptr;
  TSpeedButton* FSBZoom = nullptr;
  TSpeedButton* FSBPoint = nullptr;
  TComboBox* FCboxMaps = nullptr;
  TColor FMapOLColor = clBlue;
  bool FMapOLVisible = true;
  double FMinResDiff = 10.0;
  int FNumRegMaps = 0;
  std::array<TMapDefinition, kMaxAtlasMaps> FRegMaps{};
  int FCurrentMapIdx = 0;
};

}  // namespace qel
