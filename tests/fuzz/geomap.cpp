// Calibration documents: the parser (first byte even) or the map's document reader (odd), both
// from a stream. A block the parser took, written back, parses to the same counts.
#include "qel/geo/Qel_geomap.h"
#include "qel/platform/rtl/exceptions.h"
#include "qel/platform/rtl/streams.h"
#include "qel/platform/rtl/textfile.h"
#include "tests/fuzz/fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 1) return 0;
  const std::string id = (Data[0] & 2) != 0 ? "block1" : "";
  qel::TStringStream s(std::string(qelfuzz::AsText(Data + 1, Size - 1)));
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
  try {
    if (!qel::ParseCalibData(&s, id, d, model)) return 0;
  } catch (const qel::EQELGeoMapError&) {
    return 0;
  }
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
  return 0;
}
