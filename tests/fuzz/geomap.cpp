// Calibration documents: the parser (first byte even) or the map's document reader (odd), both
// from a stream. The parser reads a document from a file as from a stream (the same result or
// the same refusal; documents with a CR that ends a line of its own aside, which the two forms
// split into lines differently). A block the parser took holds only numbers within the range of
// a double and, written back, parses to the same block: counts, model, caption and map name
// byte for byte, line values, every pixel, ellipsoid and UTM zone (corners, resolution and quad
// positions are written to a fixed number of decimals).
#include <cmath>
#include <string_view>

#include "qel/base/Qel_univconst.h"
#include "qel/geo/Qel_geomap.h"
#include "qel/platform/rtl/exceptions.h"
#include "qel/platform/rtl/streams.h"
#include "qel/platform/rtl/textfile.h"
#include "tests/fuzz/fuzz.h"

namespace {

bool HasLoneCR(std::string_view Text) {
  for (size_t i = 0; i < Text.size(); ++i)
    if (Text[i] == '\r' && (i + 1 == Text.size() || Text[i + 1] != '\n')) return true;
  return false;
}

// "true", "false" or the refusal's reason.
template <class Src>
std::string ParseOutcome(Src Source, const std::string& Id, qel::TCalibData& D, qel::TCalibModel& Model) {
  try {
    return qel::ParseCalibData(Source, Id, D, Model) ? "true" : "false";
  } catch (const qel::EQELGeoMapError& e) {
    return e.what();
  }
}

bool InRange(double V) { return std::abs(V) < qel::uc_MaxDouble; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 1) return 0;
  const std::string id = (Data[0] & 2) != 0 ? "block1" : "";
  const std::string_view text = qelfuzz::AsText(Data + 1, Size - 1);
  qel::TStringStream s{std::string(text)};
  if ((Data[0] & 1) != 0) {
    qel::TGeoMap map;
    try {
      (void)map.LoadCalDataFromXML(&s, id);
    } catch (const qel::Exception&) {
    }
    return 0;
  }
  qel::TCalibData d;
  qel::TCalibModel model = qel::cmUndefined;
  const std::string outcome = ParseOutcome(static_cast<qel::TStream*>(&s), id, d, model);
  if (!HasLoneCR(text)) {
    qel::TCalibData f;
    qel::TCalibModel fileModel = qel::cmUndefined;
    const std::string fn = qelfuzz::PutFile("cal.xml", text);
    qelfuzz::Check(ParseOutcome(fn, id, f, fileModel) == outcome, "a file and a stream read a document differently");
    if (outcome == "true")
      qelfuzz::Check(f.NumCalLines == d.NumCalLines && f.NumCalQuads == d.NumCalQuads && fileModel == model &&
                         f.Caption == d.Caption && f.Resolution == d.Resolution && f.UTMZone == d.UTMZone,
                     "a file and a stream read a block differently");
  }
  if (outcome != "true") return 0;
  bool inRange = InRange(d.Resolution);
  for (const qel::TCoords& c : d.Corners) inRange = inRange && InRange(c.Latit) && InRange(c.Longit);
  for (int i = 0; i < d.NumCalLines && i < qel::kMaxCalLines; ++i)
    inRange = inRange && InRange(d.CalLines[static_cast<size_t>(i)].LineValue);
  for (int i = 0; i < d.NumCalQuads && i < qel::kMaxCalQuads; ++i)
    inRange = inRange && InRange(d.CalQuads[static_cast<size_t>(i)].Latitude) &&
              InRange(d.CalQuads[static_cast<size_t>(i)].Longitude);
  qelfuzz::Check(inRange, "a parsed block holds a number beyond the range of a double");
  const std::string back = qelfuzz::ScratchDir::File("cal-back.xml");
  {
    qel::TextFile f(back);
    f.Rewrite();
    qel::WriteRawCalDataToOpenXMLFile(f, true, "block1", d, model);
    f.CloseFile();
  }
  qel::TCalibData e;
  qel::TCalibModel model2 = qel::cmUndefined;
  qelfuzz::Check(qel::ParseCalibData(back, "block1", e, model2), "a written block does not parse");
  qelfuzz::Check(e.NumCalLines == d.NumCalLines && e.NumCalQuads == d.NumCalQuads && model2 == model,
                 "a written block parses to other counts");
  qelfuzz::Check(e.Caption == d.Caption && e.MapFName == d.MapFName, "a written block parses to other texts");
  for (int i = 0; i < d.NumCalLines && i < qel::kMaxCalLines; ++i) {
    const qel::TCalibLine& a = d.CalLines[static_cast<size_t>(i)];
    const qel::TCalibLine& b = e.CalLines[static_cast<size_t>(i)];
    qelfuzz::Check(a.LineType == b.LineType && a.LineValue == b.LineValue && a.NumPoints == b.NumPoints,
                   "a written line parses to another line");
    for (int j = 0; j < a.NumPoints && j < qel::kMaxCalPointsPerLine; ++j)
      qelfuzz::Check(a.CalPoints[static_cast<size_t>(j)] == b.CalPoints[static_cast<size_t>(j)],
                     "a written line point parses to another point");
  }
  for (int i = 0; i < d.NumCalQuads && i < qel::kMaxCalQuads; ++i) {
    const qel::TCalQuad& a = d.CalQuads[static_cast<size_t>(i)];
    const qel::TCalQuad& b = e.CalQuads[static_cast<size_t>(i)];
    qelfuzz::Check(a.MapX == b.MapX && a.MapY == b.MapY, "a written quad parses to other pixels");
  }
  qelfuzz::Check(e.Ellipsoid == d.Ellipsoid, "a written block parses to another ellipsoid");
  if (d.UTMZone >= 1 && d.UTMZone <= 60)
    qelfuzz::Check(e.UTMZone == d.UTMZone && e.UTMSouth == d.UTMSouth, "a written block parses to another zone");
  return 0;
}
