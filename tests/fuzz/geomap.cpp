// Calibration documents: the parser (first byte even) or the map's document reader (odd). Every
// form reads a document alike, whatever its line ends: the parser from a file, a memory stream
// and a stream that cannot seek, and the map from both kinds of stream, give the same result or
// the same refusal and leave the same record. A block the parser took holds only finite numbers
// and, written back, parses to the same block: counts, model, caption and map name byte for
// byte, line values, every pixel, ellipsoid and UTM zone, and corners, resolution and quad
// positions as the doubles their written texts denote (they are written to a fixed number of
// decimals), bit for bit.
#include <bit>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "qel/base/Qel_stringl.h"
#include "qel/geo/Qel_geomap.h"
#include "qel/platform/rtl/exceptions.h"
#include "qel/platform/rtl/streams.h"
#include "qel/platform/rtl/textfile.h"
#include "tests/fuzz/fuzz.h"
#include "tests/fuzz/oneway_stream.h"

namespace {

// "true", "false" or the refusal's reason.
template <class Read>
std::string Outcome(Read&& R) {
  try {
    return R() ? "true" : "false";
  } catch (const qel::EQELGeoMapError& e) {
    return e.what();
  }
}

bool SameBits(double A, double B) { return std::bit_cast<uint64_t>(A) == std::bit_cast<uint64_t>(B); }

// Every field a document sets, numbers bit for bit.
bool SameRecord(const qel::TCalibData& A, const qel::TCalibData& B) {
  bool same = A.MapFName == B.MapFName && A.Caption == B.Caption && SameBits(A.Resolution, B.Resolution) &&
              A.UTMZone == B.UTMZone && A.UTMSouth == B.UTMSouth && A.Ellipsoid == B.Ellipsoid &&
              A.NumCalLines == B.NumCalLines && A.NumCalQuads == B.NumCalQuads;
  for (size_t k = 0; k < A.Corners.size(); ++k)
    same =
        same && SameBits(A.Corners[k].Latit, B.Corners[k].Latit) && SameBits(A.Corners[k].Longit, B.Corners[k].Longit);
  for (size_t i = 0; i < A.CalLines.size(); ++i) {
    const qel::TCalibLine& a = A.CalLines[i];
    const qel::TCalibLine& b = B.CalLines[i];
    same = same && a.LineType == b.LineType && SameBits(a.LineValue, b.LineValue) && a.NumPoints == b.NumPoints &&
           a.CalPoints == b.CalPoints;
  }
  for (size_t i = 0; i < A.CalQuads.size(); ++i)
    same = same && SameBits(A.CalQuads[i].Latitude, B.CalQuads[i].Latitude) &&
           SameBits(A.CalQuads[i].Longitude, B.CalQuads[i].Longitude) && A.CalQuads[i].MapX == B.CalQuads[i].MapX &&
           A.CalQuads[i].MapY == B.CalQuads[i].MapY;
  return same;
}

// The double the text of a number written with that many decimals denotes.
double Denoted(double V, int Decimals) { return std::strtod(qel::strff(V, 1, Decimals).c_str(), nullptr); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 1) return 0;
  const std::string id = (Data[0] & 2) != 0 ? "block1" : "";
  const std::string text(qelfuzz::AsText(Data + 1, Size - 1));
  if ((Data[0] & 1) != 0) {
    qel::TGeoMap viaMemory, viaOneWay;
    qel::TStringStream s(text);
    qelfuzz::TOneWayStream o(text);
    const std::string memory = Outcome([&] { return viaMemory.LoadCalDataFromXML(&s, id); });
    const std::string oneWay = Outcome([&] { return viaOneWay.LoadCalDataFromXML(&o, id); });
    qelfuzz::Check(memory == oneWay && viaMemory.CalibModel() == viaOneWay.CalibModel() &&
                       SameRecord(viaMemory.CalibData(), viaOneWay.CalibData()),
                   "the map reads a document from a stream that cannot seek differently");
    return 0;
  }
  qel::TCalibData d, f, o;
  qel::TCalibModel model = qel::cmUndefined, fileModel = qel::cmUndefined, oneWayModel = qel::cmUndefined;
  qel::TStringStream s(text);
  const std::string outcome = Outcome([&] { return qel::ParseCalibData(&s, id, d, model); });
  const std::string fn = qelfuzz::PutFile("cal.xml", text);
  qelfuzz::Check(Outcome([&] { return qel::ParseCalibData(fn, id, f, fileModel); }) == outcome && fileModel == model &&
                     SameRecord(f, d),
                 "a file and a stream read a document differently");
  qelfuzz::TOneWayStream oneWay(text);
  qelfuzz::Check(Outcome([&] { return qel::ParseCalibData(&oneWay, id, o, oneWayModel); }) == outcome &&
                     oneWayModel == model && SameRecord(o, d),
                 "a stream that cannot seek and a memory stream read a document differently");
  if (outcome != "true") return 0;
  bool finite = std::isfinite(d.Resolution);
  for (const qel::TCoords& c : d.Corners) finite = finite && std::isfinite(c.Latit) && std::isfinite(c.Longit);
  for (int i = 0; i < d.NumCalLines && i < qel::kMaxCalLines; ++i)
    finite = finite && std::isfinite(d.CalLines[static_cast<size_t>(i)].LineValue);
  for (int i = 0; i < d.NumCalQuads && i < qel::kMaxCalQuads; ++i)
    finite = finite && std::isfinite(d.CalQuads[static_cast<size_t>(i)].Latitude) &&
             std::isfinite(d.CalQuads[static_cast<size_t>(i)].Longitude);
  qelfuzz::Check(finite, "a parsed block holds a number beyond the range of a double");
  const std::string back = qelfuzz::ScratchDir::File("cal-back.xml");
  {
    qel::TextFile w(back);
    w.Rewrite();
    qel::WriteRawCalDataToOpenXMLFile(w, true, "block1", d, model);
    w.CloseFile();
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
    qelfuzz::Check(a.LineType == b.LineType && SameBits(a.LineValue, b.LineValue) && a.NumPoints == b.NumPoints,
                   "a written line parses to another line");
    for (int j = 0; j < a.NumPoints && j < qel::kMaxCalPointsPerLine; ++j)
      qelfuzz::Check(a.CalPoints[static_cast<size_t>(j)] == b.CalPoints[static_cast<size_t>(j)],
                     "a written line point parses to another point");
  }
  for (int i = 0; i < d.NumCalQuads && i < qel::kMaxCalQuads; ++i) {
    const qel::TCalQuad& a = d.CalQuads[static_cast<size_t>(i)];
    const qel::TCalQuad& b = e.CalQuads[static_cast<size_t>(i)];
    qelfuzz::Check(a.MapX == b.MapX && a.MapY == b.MapY, "a written quad parses to other pixels");
    qelfuzz::Check(SameBits(b.Latitude, Denoted(a.Latitude, 5)) && SameBits(b.Longitude, Denoted(a.Longitude, 5)),
                   "a written quad parses to another position than its text denotes");
  }
  for (size_t k = 0; k < d.Corners.size(); ++k)
    qelfuzz::Check(SameBits(e.Corners[k].Latit, Denoted(d.Corners[k].Latit, 5)) &&
                       SameBits(e.Corners[k].Longit, Denoted(d.Corners[k].Longit, 5)),
                   "a written corner parses to another position than its text denotes");
  if (d.Resolution > 0)
    qelfuzz::Check(SameBits(e.Resolution, Denoted(d.Resolution, 3)),
                   "a written resolution parses to another number than its text denotes");
  qelfuzz::Check(e.Ellipsoid == d.Ellipsoid, "a written block parses to another ellipsoid");
  if (d.UTMZone >= 1 && d.UTMZone <= 60)
    qelfuzz::Check(e.UTMZone == d.UTMZone && e.UTMSouth == d.UTMSouth, "a written block parses to another zone");
  return 0;
}
