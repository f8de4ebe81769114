// Calibration documents: the writers, the map's reader and the parser.
#include <algorithm>
#include <filesystem>

#include "qel/base/Qel_streams.h"
#include "qel/geo/Qel_geomap/calfiles.h"
#include "qel/geo/Qel_geomap/geomap.h"
#include "qel/geo/Qel_geomap/internal/caldoc.h"
#include "qel/platform/rtl/exceptions.h"
#include "qel/platform/rtl/streams.h"
#include "qel/platform/rtl/textfile.h"

namespace qel {

using geomap_internal::TCalLineSource;
using geomap_internal::TCalRootLine;

namespace {

// Writes map calibrations as lines of XML text and reads them back, from text files as well as
// streams. The writers have the complete list of lines built before the first one goes out. The
// readers wrap their input in a line source, look for the root with the wanted DataID and then
// read the tags of its block, so files and streams share one path. The free functions fill records
// owned by the caller, while the TGeoMap methods fill the map's own calibration, load its image
// and rebuild the model.
void WriteCalDocLines(TextFile& F, const std::vector<std::string>& Lines) {
  for (const std::string& line : Lines) {
    F.Write(line);
    F.WriteLn();
  }
}

// The shared part of both ParseCalibData forms. A DataID that isn't found gives false, while a bad
// block raises EQELGeoMapError, so callers have to expect both.
bool ParseCalibDataFrom(TCalLineSource& Source, const std::string& DataID, TCalibData& CalibData,
                        TCalibModel& CalibModel) {
  const bool found = geomap_internal::FindCalRoot(Source, DataID, [&](const TCalRootLine& root) {
    if (!root.HasModel) {
      // A root without a model counts as biquadratic here, whereas TGeoMap::ReadCalData leaves the
      // model undefined in that case.
      CalibModel = cmBiquadraticPn;
    } else {
      const auto it = std::find(CalibModelNames.begin(), CalibModelNames.end(), root.Model);
      // The position of the name is cast to the enum, so CalibModelNames must keep the order of
      // TCalibModel. An unknown name gives cmUndefined.
      CalibModel = it == CalibModelNames.end() ? cmUndefined : static_cast<TCalibModel>(it - CalibModelNames.begin());
    }
    CalibData.MapFName = root.MapLower;
    CalibData.Caption = root.Caption;
  });
  if (!found) return false;
  // The caller's record may still hold lines from earlier use, so the count restarts at 0 before
  // the block is read.
  CalibData.NumCalLines = 0;
  geomap_internal::ReadCalBlockTags(
      Source, CalibData, false, [](const std::string& Reason) { throw EQELGeoMapError("ParseCalibData: " + Reason); });
  return true;
}

}  // namespace

void WriteRawCalDataToOpenXMLFile(TextFile& F, bool WriteHeader, const std::string& DataID, const TCalibData& CalibData,
                                  TCalibModel CalibModel) {
  WriteCalDocLines(
      F, geomap_internal::CalDocLines(WriteHeader, DataID, CalibData, CalibModel, false, [](const std::string& Reason) {
        throw EQELGeoMapError("WriteRawCalDataToOpenXMLFile: " + Reason);
      }));
}

bool ParseCalibData(const std::string& FileName, const std::string& DataID, TCalibData& CalibData,
                    TCalibModel& CalibModel) {
  TextFile f(FileName);
  try {
    f.Reset();
  } catch (const EInOutError&) {
    // Only a failure to open the file becomes false; errors in its content leave as exceptions.
    return false;
  }
  geomap_internal::TFileCalSource source(f);
  return ParseCalibDataFrom(source, DataID, CalibData, CalibModel);
}

bool ParseCalibData(TStream* Stream, const std::string& DataID, TCalibData& CalibData, TCalibModel& CalibModel) {
  if (Stream == nullptr) return false;
  geomap_internal::TStreamCalSource source(Stream);
  return ParseCalibDataFrom(source, DataID, CalibData, CalibModel);
}

// --- The map's writers and reader --------------------------------------------------------------

// The map's block; a record the writers refuse raises before anything is written.
std::vector<std::string> TGeoMap::CalDocLinesOfMap(bool WriteHeader, const std::string& DataID, bool StreamForm) {
  // Brings the extents and resolution up to date before they are written. Saving therefore alters
  // FCalibData, its image name included.
  CalcExtentsAndResolution();
  FCalibData.MapFName = FMapImgName;
  return geomap_internal::CalDocLines(
      WriteHeader, DataID, FCalibData, FCalibModel, StreamForm,
      [this](const std::string& Reason) { RaiseComponentError<EQELGeoMapError>(*this, Reason); });
}

void TGeoMap::WriteCalDataToOpenXMLFile(TextFile& F, bool WriteHeader, const std::string& DataID) {
  WriteCalDocLines(F, CalDocLinesOfMap(WriteHeader, DataID, false));
}

void TGeoMap::SaveCalDataAsXML(const std::string& FileName, const std::string& DataID) {
  const std::vector<std::string> lines = CalDocLinesOfMap(true, DataID, false);  // before the file is touched
  TextFile f(FileName);
  // Rewrite empties an existing file, which is why the lines must be complete by now: a refused
  // record leaves the old file intact.
  f.Rewrite();
  WriteCalDocLines(f, lines);
  f.CloseFile();
}

void TGeoMap::SaveCalDataAsXML(TStream* Stream, const std::string& DataID) {
  if (Stream == nullptr) return;
  // The whole list exists before the loop starts, so a refused record puts nothing into the
  // stream.
  for (const std::string& line : CalDocLinesOfMap(true, DataID, true)) WriteLnStream(Stream, line);
}

bool TGeoMap::ReadCalData(TCalLineSource& Source, const std::string& DataID, const std::string& DocFolder) {
  std::string mapAsRead;
  const bool found = geomap_internal::FindCalRoot(Source, DataID, [&](const TCalRootLine& root) {
    FCalibModel = cmUndefined;
    if (root.HasModel) {
      // The search stops before the last name, so a document that carries that name ends up with
      // cmUndefined, just like an unknown one.
      const auto it = std::find(CalibModelNames.begin(), CalibModelNames.end() - 1, root.Model);
      if (it != CalibModelNames.end() - 1) FCalibModel = static_cast<TCalibModel>(it - CalibModelNames.begin());
    }
    FCalibData.MapFName = root.MapLower;
    FCalibData.Caption = root.Caption;
    mapAsRead = root.MapAsRead;
  });
  // Without a matching root the method ends here, before the calibration points already in the map
  // are cleared.
  if (!found) return false;
  // Comes after the root's values are stored, so it relies on ClearCalibData leaving MapFName and
  // Caption alone; Clear resets those two itself.
  ClearCalibData();
  geomap_internal::ReadCalBlockTags(Source, FCalibData, true, [this](const std::string& Reason) {
    RaiseComponentError<EQELGeoMapError>(*this, Reason);
  });
  const bool fitted = RecalcGratMat();
  if (!FCalibData.MapFName.empty()) {
    // The name as written (Linux names are case-sensitive), inside the document's folder
    // unless the host allows more.
    namespace fs = std::filesystem;
    std::error_code ec;
    // An empty DocFolder stands for the current directory. Resolving links and dot segments in
    // both paths makes the comparison below one of real locations.
    const fs::path folder = fs::weakly_canonical(fs::absolute(DocFolder.empty() ? "." : DocFolder, ec), ec);
    const fs::path given(mapAsRead);
    const fs::path target = fs::weakly_canonical(given.is_absolute() ? given : folder / given, ec);
    const fs::path rel = target.lexically_relative(folder);
    // A relative path such as maps/a.png lies inside the folder; one that starts with .. lies
    // outside, and an empty one means that no relative path exists.
    const bool inside = !rel.empty() && *rel.begin() != ".." && !rel.is_absolute();
    LoadMapImage(FCalibData.MapFName, inside || FAllowImgOutside ? target.string() : std::string());
  }
  ModelCalibration();
  // The result of the earlier fit counts only for cmParabolicIp; with other models a found block
  // is reported as success.
  return FCalibModel == cmParabolicIp ? fitted : true;
}

bool TGeoMap::ReadCalDataFromOpenXMLFile(TextFile& F, const std::string& DataID) {
  geomap_internal::TFileCalSource source(F);
  // The document's own folder is passed on, so a relative image name is looked up beside the
  // document.
  return ReadCalData(source, DataID, std::filesystem::path(F.FileName()).parent_path().string());
}

bool TGeoMap::LoadCalDataFromXML(const std::string& FileName, const std::string& DataID) {
  TextFile f(FileName);
  try {
    f.Reset();
  } catch (const EInOutError&) {
    return false;
  }
  const bool result = ReadCalDataFromOpenXMLFile(f, DataID);
  f.CloseFile();
  return result;
}

bool TGeoMap::LoadCalDataFromXML(TStream* Stream, const std::string& DataID) {
  if (Stream == nullptr) return false;
  geomap_internal::TStreamCalSource source(Stream);
  // A stream has no folder, so relative image names are resolved against the current directory.
  return ReadCalData(source, DataID, std::string());
}

void TGeoMap::SetCalDatName(const std::string& FileName) {
  std::error_code ec;
  // The error_code form reports a failed check as false and doesn't throw. A missing file thus
  // takes the other branch, which drops the image's name and size but keeps the old FCalDatName.
  if (std::filesystem::is_regular_file(FileName, ec)) {
    FCalDatName = FileName;
    // The result is ignored, so FCalDatName keeps the new name even when no calibration was found
    // in the file.
    LoadCalDataFromXML(FileName, "");
  } else {
    FMapImgName.clear();
    FMapImgWidth = 0;
    FMapImgHeight = 0;
  }
  Invalidate();
}

}  // namespace qel
