#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "qel/base/Qel_stringl.h"
#include "qel/geo/Qel_geomap.h"
#include "qel/platform/rtl/streams.h"
#include "qel/platform/rtl/textfile.h"
#include "tests/fuzz/oneway_stream.h"
#include "tests/geo/Qel_geomap/geomap_peek.h"
#include "tests/support/temp_dir.h"

using namespace qel;
using qeltest::GiveMapImage;

namespace {

std::string CalFileBytes(const std::string& FileName) {
  std::ifstream f(FileName, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// A record with lines and quads of a linear map (lat = 48 - y / 100, long = 6 + x / 100).
TCalibData SampleCalibData() {
  TCalibData d;
  d.Caption = "Alps \"north\" <1:50000> & more";
  d.UTMZone = 60;
  d.UTMSouth = true;
  d.Ellipsoid = gelClrk66;
  for (double lat : {46.0, 47.0}) {
    TCalibLine& l = d.CalLines[static_cast<size_t>(d.NumCalLines++)];
    l.LineType = gtlParallel;
    l.LineValue = lat;
    for (int x : {0, 300, 600}) l.CalPoints[static_cast<size_t>(l.NumPoints++)] = TCalPoint{x, int((48 - lat) * 100)};
  }
  for (double lon : {6.5, 8.25}) {
    TCalibLine& l = d.CalLines[static_cast<size_t>(d.NumCalLines++)];
    l.LineType = gtlMeridian;
    l.LineValue = lon;
    for (int y : {0, 150, 300}) l.CalPoints[static_cast<size_t>(l.NumPoints++)] = TCalPoint{int((lon - 6) * 100), y};
  }
  for (double lat : {45.5, 46.5, 47.5})
    for (double lon : {6.5, 8.0, 10.5})
      d.CalQuads[static_cast<size_t>(d.NumCalQuads++)] =
          TCalQuad{lat, lon, int((lon - 6) * 100 + 0.5), int((48 - lat) * 100 + 0.5)};
  return d;
}

void ExpectSameCalibration(const TCalibData& a, const TCalibData& b) {
  EXPECT_EQ(a.Caption, b.Caption);
  EXPECT_EQ(a.NumCalLines, b.NumCalLines);
  for (int i = 0; i < std::min(a.NumCalLines, b.NumCalLines); ++i) {
    const TCalibLine &la = a.CalLines[static_cast<size_t>(i)], &lb = b.CalLines[static_cast<size_t>(i)];
    EXPECT_EQ(la.LineType, lb.LineType);
    EXPECT_EQ(la.LineValue, lb.LineValue);
    ASSERT_EQ(la.NumPoints, lb.NumPoints);
    for (int j = 0; j < la.NumPoints; ++j)
      EXPECT_EQ(la.CalPoints[static_cast<size_t>(j)], lb.CalPoints[static_cast<size_t>(j)]);
  }
  EXPECT_EQ(a.NumCalQuads, b.NumCalQuads);
  for (int i = 0; i < std::min(a.NumCalQuads, b.NumCalQuads); ++i)
    EXPECT_EQ(a.CalQuads[static_cast<size_t>(i)], b.CalQuads[static_cast<size_t>(i)]);
  for (size_t k = 0; k < 4; ++k) {
    EXPECT_NEAR(a.Corners[k].Latit, b.Corners[k].Latit, 5e-6);
    EXPECT_NEAR(a.Corners[k].Longit, b.Corners[k].Longit, 5e-6);
  }
  EXPECT_NEAR(a.Resolution, b.Resolution, 5e-4);
  EXPECT_EQ(a.UTMZone, b.UTMZone);
  EXPECT_EQ(a.UTMSouth, b.UTMSouth);
  EXPECT_EQ(a.Ellipsoid, b.Ellipsoid);
}

std::string MapErrorOf(const std::function<void()>& F) {
  try {
    F();
  } catch (const EQELGeoMapError& e) {
    return e.what();
  }
  return "(nothing raised)";
}

const std::string kRoot =
    "<geomap sig=\"Zavrellon\" vers=\"1.0\" id=\"\" model=\"equirect\" map=\"\" caption=\"\">\r\n";

// The six ways a document is read: by the parser or the map, from a file, a memory stream or a
// stream that cannot seek.
struct TCalForm {
  const char* Name;
  bool Map;
  enum { File, Memory, OneWay } Source;
};
constexpr TCalForm kCalForms[] = {
    {"parser, file", false, TCalForm::File},        {"parser, memory stream", false, TCalForm::Memory},
    {"parser, one-way", false, TCalForm::OneWay},   {"map, file", true, TCalForm::File},
    {"map, memory stream", true, TCalForm::Memory}, {"map, one-way", true, TCalForm::OneWay},
};

// Reads Doc in Form into M (the map's forms) or into P and Model (the parser's), the file forms
// through FileName: "true", "false", or the refusal's reason without the routine or component
// in front of it.
std::string ReadCalDoc(const TCalForm& Form, const std::string& Doc, const std::string& FileName, const std::string& Id,
                       TGeoMap& M, TCalibData& P, TCalibModel& Model) {
  if (Form.Source == TCalForm::File) qeltest::WriteBytes(FileName, Doc);
  TStringStream memory(Doc);
  qelfuzz::TOneWayStream oneWay(Doc);
  TStream* s = Form.Source == TCalForm::Memory ? static_cast<TStream*>(&memory) : &oneWay;
  try {
    bool ok = false;
    if (Form.Map)
      ok = Form.Source == TCalForm::File ? M.LoadCalDataFromXML(FileName, Id) : M.LoadCalDataFromXML(s, Id);
    else
      ok = Form.Source == TCalForm::File ? ParseCalibData(FileName, Id, P, Model) : ParseCalibData(s, Id, P, Model);
    return ok ? "true" : "false";
  } catch (const EQELGeoMapError& e) {
    const std::string what = e.what();
    for (const std::string& prefix : {std::string("ParseCalibData: "), "Component \"" + M.Name() + "\": "})
      if (what.rfind(prefix, 0) == 0) return what.substr(prefix.size());
    return "(unexpected form) " + what;
  }
}

// Every field of a record that a document sets, numbers in hexadecimal (bit for bit).
std::string CalRecordText(const TCalibData& D, TCalibModel Model) {
  const auto num = [](double v) {
    char b[40];
    std::snprintf(b, sizeof b, "%a ", v);
    return std::string(b);
  };
  std::string t = "model " + std::to_string(Model) + " map \"" + D.MapFName + "\" caption \"" + D.Caption +
                  "\" resolution " + num(D.Resolution) + "zone " + std::to_string(D.UTMZone) +
                  (D.UTMSouth ? " S" : " N") + " ellipsoid " + std::to_string(D.Ellipsoid) + " corners ";
  for (const TCoords& c : D.Corners) t += num(c.Latit) + num(c.Longit);
  t += "lines " + std::to_string(D.NumCalLines) + ": ";
  for (int i = 0; i < std::clamp(D.NumCalLines, 0, kMaxCalLines); ++i) {
    const TCalibLine& l = D.CalLines[static_cast<size_t>(i)];
    t += std::to_string(l.LineType) + " " + num(l.LineValue);
    for (int j = 0; j < std::clamp(l.NumPoints, 0, kMaxCalPointsPerLine); ++j)
      t += std::to_string(l.CalPoints[static_cast<size_t>(j)].X) + "," +
           std::to_string(l.CalPoints[static_cast<size_t>(j)].Y) + " ";
  }
  t += "quads " + std::to_string(D.NumCalQuads) + ": ";
  for (int i = 0; i < std::clamp(D.NumCalQuads, 0, kMaxCalQuads); ++i) {
    const TCalQuad& q = D.CalQuads[static_cast<size_t>(i)];
    t += num(q.Latitude) + num(q.Longitude) + std::to_string(q.MapX) + "," + std::to_string(q.MapY) + " ";
  }
  return t;
}

// A record whose every field differs from what documents in these tests hold, so that a field a
// reader sets, or leaves, shows.
TCalibData SentinelCalibData() {
  TCalibData d;
  d.MapFName = "sentinel.bmp";
  d.Caption = "sentinel";
  d.Resolution = -7.5;
  d.UTMZone = 7;
  d.Ellipsoid = gelAiry30;
  d.Corners = TCornerArray{TCoords{-1, -2}, TCoords{-3, -4}, TCoords{-5, -6}, TCoords{-7, -8}};
  d.NumCalQuads = 1;
  d.CalQuads[0] = TCalQuad{-9, -10, 11, 12};
  return d;
}

}  // namespace

TEST(GeoMapDocuments, TheExampleIsWrittenByteForByte) {
  qeltest::TempDir dir;
  TCalibData d;
  d.MapFName = "$unknown$";
  d.Corners = TCornerArray{TCoords{48, 6}, TCoords{45, 6}, TCoords{45, 12}, TCoords{48, 12}};
  d.Resolution = 250;
  d.UTMZone = -1;
  d.NumCalQuads = 3;
  d.CalQuads[0] = TCalQuad{48, 6, 0, 0};
  d.CalQuads[1] = TCalQuad{45, 6, 0, 1200};
  d.CalQuads[2] = TCalQuad{45, 12, 1800, 1200};
  const std::string name = dir.File("example.xml");
  TextFile f(name);
  f.Rewrite();
  WriteRawCalDataToOpenXMLFile(f, true, "", d, cmEquiRect);
  f.CloseFile();
  EXPECT_EQ(CalFileBytes(name),
            "<?xml version=\"1.0\"?>\r\n"
            "\r\n"
            "<!-- TGeoMap Calibration / Zavrellon -->\r\n"
            "<geomap sig=\"Zavrellon\" vers=\"1.0\" id=\"\" model=\"equirect\" map=\"$unknown$\" caption=\"\">\r\n"
            "<corners>\r\n"
            "[48.00000,6.00000] [45.00000,6.00000] [45.00000,12.00000] [48.00000,12.00000] \r\n"
            "</corners>\r\n"
            "<resolution>250.000</resolution>\r\n"
            "<ellipsoid>gelWGS84</ellipsoid>\r\n"
            "<calquads npoints=\"3\">\r\n"
            "[48.00000,6.00000,0,0] [45.00000,6.00000,0,1200] [45.00000,12.00000,1800,1200] \r\n"
            "</calquads>\r\n"
            "</geomap>\r\n");
  TGeoMap m;
  EXPECT_TRUE(m.LoadCalDataFromXML(name, ""));
  EXPECT_EQ(m.CalibModel(), cmEquiRect);
  EXPECT_EQ(m.CalibData().NumCalQuads, 3);
  EXPECT_EQ(m.CalibData().Resolution, 250.0);
  EXPECT_EQ(m.CalibData().UTMZone, -1);
  EXPECT_EQ(m.MapImgFile(), "");  // no such image
  TCalibData p;
  TCalibModel model = cmUndefined;
  EXPECT_TRUE(ParseCalibData(name, "", p, model));
  EXPECT_EQ(model, cmEquiRect);
  EXPECT_EQ(p.MapFName, "$unknown$");
  EXPECT_EQ(p.CalQuads[2], (TCalQuad{45, 12, 1800, 1200}));
}

TEST(GeoMapDocuments, EveryModelRoundTripsThroughAFileAndAStream) {
  qeltest::TempDir dir;
  TBitmap img;
  img.SetSize(600, 300);
  img.SaveToFile(dir.File("Map.BMP"));
  for (int model = 0; model <= cmUndefined; ++model) {
    SCOPED_TRACE(std::string(CalibModelNames[static_cast<size_t>(model)]));
    TGeoMap src;
    src.SetMapImgName(dir.File("Map.BMP"));
    src.SetCalibData(SampleCalibData());
    src.SetCalibModel(static_cast<TCalibModel>(model));
    const std::string name = dir.File("cal.xml");
    src.SaveCalDataAsXML(name, "Block1");
    TGeoMap dst;
    EXPECT_TRUE(dst.LoadCalDataFromXML(name, "block1"));
    EXPECT_EQ(dst.CalibModel(), model);
    ExpectSameCalibration(dst.CalibData(), src.CalibData());
    EXPECT_EQ(dst.CalibData().MapFName, dir.File("map.bmp"));  // lower case, as the name is stored
    EXPECT_EQ(dst.MapImgWidth(), 600);                         // ... but opened as written
    // The stream form keeps the zone, the hemisphere and the ellipsoid as well.
    TMemoryStream s;
    src.SaveCalDataAsXML(&s, "Block1");
    s.SetPosition(0);
    TGeoMap viaStream;
    EXPECT_TRUE(viaStream.LoadCalDataFromXML(&s, "BLOCK1"));
    EXPECT_EQ(viaStream.CalibModel(), model);
    ExpectSameCalibration(viaStream.CalibData(), src.CalibData());
    s.SetPosition(0);
    TCalibData parsed;
    TCalibModel parsedModel = cmUndefined;
    EXPECT_TRUE(ParseCalibData(&s, "", parsed, parsedModel));
    EXPECT_EQ(parsedModel, model);
    ExpectSameCalibration(parsed, src.CalibData());
  }
}

TEST(GeoMapDocuments, StreamFormWritesDeclarationResolutionAndQuadsAlways) {
  TGeoMap m;
  TMemoryStream s;
  m.SaveCalDataAsXML(&s, "x");
  const std::string text(static_cast<const char*>(s.Memory()), static_cast<size_t>(s.Size()));
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\"?>\r\n\r\n", 0), 0u);
  EXPECT_NE(text.find("<resolution>0.000</resolution>\r\n"), std::string::npos);
  EXPECT_NE(text.find("<calquads npoints=\"0\">\r\n\r\n</calquads>\r\n"), std::string::npos);
  EXPECT_EQ(text.find("<utmzone>"), std::string::npos);  // a cleared map has no zone
  TGeoMap utm;
  utm.SetUTMZone(60);
  TMemoryStream s2;
  utm.SaveCalDataAsXML(&s2, "x");
  s2.SetPosition(0);
  TGeoMap back;
  EXPECT_TRUE(back.LoadCalDataFromXML(&s2, "x"));
  EXPECT_EQ(back.UTMZone(), 60);
  EXPECT_FALSE(back.LoadCalDataFromXML(static_cast<TStream*>(nullptr), "x"));
  TCalibData d;
  TCalibModel cm;
  EXPECT_FALSE(ParseCalibData(static_cast<TStream*>(nullptr), "x", d, cm));
  EXPECT_FALSE(ParseCalibData("/nonexistent/cal.xml", "", d, cm));
  EXPECT_FALSE(m.LoadCalDataFromXML("/nonexistent/cal.xml", ""));
}

TEST(GeoMapDocuments, BlocksAreChosenByIdWithoutRegardToCase) {
  qeltest::TempDir dir;
  const std::string name = dir.File("two.xml");
  TCalibData a, b;
  a.Caption = "first";
  a.MapFName = "A.bmp";
  b.Caption = "Second";
  b.MapFName = "B.bmp";
  TextFile f(name);
  f.Rewrite();
  WriteRawCalDataToOpenXMLFile(f, true, "a", a, cmEquiRect);
  WriteRawCalDataToOpenXMLFile(f, false, "b", b, cmMillerCylindrical);
  // A root line without the signature word is never a candidate.
  f.Write("<geomap id=\"c\" model=\"utm\">");
  f.WriteLn();
  f.CloseFile();
  TGeoMap m;
  EXPECT_TRUE(m.LoadCalDataFromXML(name, "B"));
  EXPECT_EQ(m.Caption(), "Second");
  EXPECT_TRUE(m.LoadCalDataFromXML(name, ""));
  EXPECT_EQ(m.Caption(), "first");
  EXPECT_FALSE(m.LoadCalDataFromXML(name, "c"));
  EXPECT_EQ(m.CalibModel(), cmMillerCylindrical);  // the last candidate's
  EXPECT_EQ(m.CalibData().MapFName, "b.bmp");
  EXPECT_EQ(m.Caption(), "Second");
}

TEST(GeoMapDocuments, ModelAttributeAndShortLinesDifferBetweenReaderAndParser) {
  TMemoryStream s;
  const std::string doc =
      "<geomap sig=\"Zavrellon\" id=\"\" map=\"\" caption=\"\">\r\n"
      "<calline type=\"Parallel\" value=\"45,5\" npoints=\"2\">[1,2] [3,4]</calline>\r\n"
      "</geomap>\r\n";
  s.Write(doc.data(), static_cast<int64_t>(doc.size()));
  s.SetPosition(0);
  TGeoMap m;
  EXPECT_TRUE(m.LoadCalDataFromXML(&s, ""));  // a block was read; the undefined model fits nothing
  EXPECT_EQ(m.CalibModel(), cmUndefined);
  EXPECT_EQ(m.CalibData().NumCalLines, 0);  // fewer than 3 points: dropped
  s.SetPosition(0);
  TCalibData d;
  TCalibModel model = cmUTM;
  EXPECT_TRUE(ParseCalibData(&s, "", d, model));
  EXPECT_EQ(model, cmBiquadraticPn);
  ASSERT_EQ(d.NumCalLines, 1);
  EXPECT_EQ(d.CalLines[0].LineType, gtlParallel);
  EXPECT_EQ(d.CalLines[0].LineValue, 45.5);
  EXPECT_EQ(d.CalLines[0].CalPoints[1], (TCalPoint{3, 4}));
  // A parabolic document without two fitted parallels and meridians reports false.
  TMemoryStream p;
  const std::string para =
      "<geomap sig=\"Zavrellon\" id=\"\" model=\"parabolicip\" map=\"\" caption=\"\">\r\n"
      "<calline type=\"meridian\" value=\"4\" npoints=\"3\">[1,2] [3,4] [5,7]</calline>\r\n"
      "</geomap>\r\n";
  p.Write(para.data(), static_cast<int64_t>(para.size()));
  p.SetPosition(0);
  EXPECT_FALSE(m.LoadCalDataFromXML(&p, ""));
  EXPECT_EQ(m.CalibModel(), cmParabolicIp);
  EXPECT_EQ(m.CalibData().NumCalLines, 1);
}

// Reads kRoot + body in every form, expecting each to refuse it for reason, and the three forms
// of the map, and those of the parser, to leave the same record; m and p keep what the map and
// the parser left (from a memory stream).
void ExpectRefusedInEveryForm(const std::string& body, const std::string& reason, TGeoMap& m, TCalibData& p) {
  const std::string doc = kRoot + body + "\r\n</geomap>\r\n";
  qeltest::TempDir dir;
  m.SetName("GeoMap1");
  const TCalibData start = p;
  std::string mapRecord, parserRecord;
  for (const TCalForm& form : kCalForms) {
    SCOPED_TRACE(form.Name);
    TCalibData q = start;
    TCalibModel model = cmUndefined;
    TGeoMap other;
    other.SetName("GeoMap1");
    TGeoMap& map = form.Source == TCalForm::Memory ? m : other;
    EXPECT_EQ(ReadCalDoc(form, doc, dir.File("doc.xml"), "", map, q, model), reason);
    const std::string record = form.Map ? CalRecordText(map.CalibData(), map.CalibModel()) : CalRecordText(q, model);
    std::string& first = form.Map ? mapRecord : parserRecord;
    if (first.empty())
      first = record;
    else
      EXPECT_EQ(record, first);
    if (!form.Map && form.Source == TCalForm::Memory) p = q;
  }
}

// Malformed and oversized documents: refused with a reason, every count within its limit.
TEST(GeoMapDocuments, BadDocumentsAreRefused) {
  auto repeat = [](const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
  };
  const std::string line3 = "<calline type=\"meridian\" value=\"1\" npoints=\"3\">[1,1] [2,2] [3,3] </calline>\r\n";
  struct {
    std::string body, reason;
  } cases[] = {
      {"<calline type=\"meridian\" value=\"1\" npoints=\"3\">[1,1] [2,2] </calline>",
       "specified number of calibration points and actual number does not match"},
      {"<calline type=\"ridge\" value=\"1\" npoints=\"0\"></calline>",
       "invalid type of graticule line: type=\"ridge\""},
      {repeat(line3, 26), "too many calibration lines (at most 25)"},
      {"<calline type=\"meridian\" value=\"1\" npoints=\"11\">" + repeat("[1,1] ", 11) + "</calline>",
       "too many points in a calibration line (at most 10)"},
      {"<calline type=\"meridian\" value=\"1\" npoints=\"-1\"></calline>", "negative number of calibration points"},
      {"<calquads npoints=\"201\"></calquads>", "too many calibration quads (at most 200)"},
      {"<calquads npoints=\"2\">" + repeat("[1.0,2.0,3,4] ", 201) + "</calquads>",
       "too many calibration quads (at most 200)"},
      {"<calquads npoints=\"-5\"></calquads>", "negative number of calibration points"},
      {"<calquads npoints=\"3\">[1.0,2.0,3,4] [1.0,2.0,3,4] </calquads>",
       "specified number of calibration points and actual number does not match"},
      {"<corners>" + repeat("[1.0,2.0] ", 5) + "</corners>", "too many corners (at most 4)"},
      {"<ellipsoid>gelMars</ellipsoid>", "unknown ellipsoid: \"gelMars\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    TGeoMap m;
    TCalibData p;
    ExpectRefusedInEveryForm(c.body, c.reason, m, p);
    const TCalibData& d = m.CalibData();
    EXPECT_LE(d.NumCalLines, kMaxCalLines);
    for (const TCalibLine& l : d.CalLines) EXPECT_LE(l.NumPoints, kMaxCalPointsPerLine);
    EXPECT_GE(d.NumCalQuads, 0);
    EXPECT_LE(d.NumCalQuads, kMaxCalQuads);
    EXPECT_LE(p.NumCalLines, kMaxCalLines);
    EXPECT_LE(p.NumCalQuads, kMaxCalQuads);
  }
}

// A number that does not read whole refuses the document (never read as 0 or as its leading
// digits); corners, line points and quads go through the same field rules.
TEST(GeoMapDocuments, DamagedNumbersRefuseTheDocument) {
  const std::string quads = "<calquads npoints=\"1\">";
  const std::string line = "<calline type=\"parallel\" value=\"45\" npoints=\"1\">";
  struct {
    std::string body, reason;
  } cases[] = {
      {quads + "[abc,20,400,0] </calquads>", "damaged number in <calquads>: \"abc\""},
      {quads + "[4x00,20,400,0] </calquads>", "damaged number in <calquads>: \"4x00\""},
      {quads + "[45.0,15.0,200] </calquads>", "expected 4 numbers in a group of <calquads>: \"[45.0,15.0,200]\""},
      {quads + "[45.0,15.0,200,] </calquads>", "damaged number in <calquads>: \"\""},
      {quads + "[45.0,15.0,200,5,6] </calquads>",
       "expected 4 numbers in a group of <calquads>: \"[45.0,15.0,200,5,6]\""},
      {quads + "[Nan,Nan,5,5] </calquads>", "damaged number in <calquads>: \"Nan\""},
      {quads + "[1e5,2.0,3,4] </calquads>", "damaged number in <calquads>: \"1e5\""},  // no exponent here
      {quads + "[45.0,15.0,99999999999,0] </calquads>", "damaged number in <calquads>: \"99999999999\""},
      {quads + "[45.0,-,1,0] </calquads>", "damaged number in <calquads>: \"-\""},
      {"<calquads npoints=\"1x\">[1.0,2.0,3,4] </calquads>", "damaged number in <calquads npoints>: \"1x\""},
      {"<calquads>[1.0,2.0,3,4] </calquads>", "damaged number in <calquads npoints>: \"\""},
      {"<calline type=\"parallel\" value=\"4x00\" npoints=\"0\"></calline>",
       "damaged number in <calline value>: \"4x00\""},
      {"<calline type=\"parallel\" npoints=\"0\"></calline>", "damaged number in <calline value>: \"\""},
      {"<calline type=\"parallel\" value=\"1e\" npoints=\"0\"></calline>", "damaged number in <calline value>: \"1e\""},
      {"<calline type=\"parallel\" value=\"45\" npoints=\"\"></calline>", "damaged number in <calline npoints>: \"\""},
      {line + "[12,3y] </calline>", "damaged number in <calline>: \"3y\""},
      {line + "[12] </calline>", "expected 2 numbers in a group of <calline>: \"[12]\""},
      {line + "[1,2,3] </calline>", "expected 2 numbers in a group of <calline>: \"[1,2,3]\""},
      {"<corners>[abc,20] </corners>", "damaged number in <corners>: \"abc\""},
      {"<corners>[45.0] </corners>", "expected 2 numbers in a group of <corners>: \"[45.0]\""},
      {"<corners>[45.0,] </corners>", "damaged number in <corners>: \"\""},
      {"<resolution>4x00</resolution>", "damaged number in <resolution>: \"4x00\""},
      {"<resolution></resolution>", "damaged number in <resolution>: \"\""},
      {"<utmzone>33.5</utmzone>", "damaged number in <utmzone>: \"33.5\""},
      // Only blanks, tabs and line ends stand around the groups: a stray "]" or a number outside
      // a group, and a group without its "]", refuse the document.
      {"<corners>[1,2] [3,4]] [5,6] [7,8] </corners>", "text outside the groups of <corners>: \"] [5,6] [7,8] \""},
      {quads + "[1.5,2.5,3,4]0] </calquads>", "text outside the groups of <calquads>: \"0] \""},
      {line + "7 [1,2] </calline>", "text outside the groups of <calline>: \"7 [1,2] \""},
      {"<corners>[1,2];[3,4] </corners>", "text outside the groups of <corners>: \";[3,4] \""},
      {"<corners>[1,2] [3,4</corners>", "unclosed group in <corners>: \"[3,4\""},
      {quads + "[1.5,2.5,3,4</calquads>", "unclosed group in <calquads>: \"[1.5,2.5,3,4\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    TGeoMap m;
    TCalibData p;
    ExpectRefusedInEveryForm(c.body, c.reason, m, p);
  }
  // What the writer leaves around numbers still reads: blanks, line ends, signs, a decimal
  // comma in the longitude of a corner, an exponent in a line value.
  const std::string good =
      kRoot +
      "<corners>\r\n[ -45.50000 , 6,25 ] [45,6]\t[45,12]\r\n[48,12] \r\n</corners>\r\n"
      "<resolution> 250.5 </resolution>\r\n<utmzone>+33</utmzone>\r\n"
      "<calline type=\"parallel\" value=\"1.5E-3\" npoints=\"3\">[ 1, -2] [3,4] [5,6]</calline>\r\n"
      "<calquads npoints=\"1\">\r\n[-45.00000,6.00000,-7,1200]\r\n</calquads>\r\n</geomap>\r\n";
  TMemoryStream s;
  s.Write(good.data(), static_cast<int64_t>(good.size()));
  s.SetPosition(0);
  TCalibData p;
  TCalibModel model;
  ASSERT_TRUE(ParseCalibData(&s, "", p, model));
  EXPECT_EQ(p.Corners[0].Latit, -45.5);
  EXPECT_EQ(p.Corners[0].Longit, 6.25);
  EXPECT_EQ(p.Resolution, 250.5);
  EXPECT_EQ(p.UTMZone, 33);
  EXPECT_EQ(p.CalLines[0].LineValue, 1.5e-3);
  EXPECT_EQ(p.CalLines[0].CalPoints[0], (TCalPoint{1, -2}));
  EXPECT_EQ(p.CalQuads[0], (TCalQuad{-45, 6, -7, 1200}));
  // Fewer than four corners fill the first ones in document order; the others keep their values.
  const std::string two = kRoot + "<corners>[1,2] [3,4] </corners>\r\n</geomap>\r\n";
  qeltest::TempDir dir;
  TGeoMap m;
  for (const TCalForm& form : kCalForms) {
    SCOPED_TRACE(form.Name);
    TCalibData q = SentinelCalibData();
    ASSERT_EQ(ReadCalDoc(form, two, dir.File("two.xml"), "", m, q, model), "true");
    const TCornerArray& c = form.Map ? m.CalibData().Corners : q.Corners;
    EXPECT_EQ(c[0], (TCoords{1, 2}));
    EXPECT_EQ(c[1], (TCoords{3, 4}));
    const TCoords kept = form.Map ? TCoords{0, 0} : TCoords{-5, -6};  // the map clears its record first
    EXPECT_EQ(c[2], kept);
  }
}

// Ids, map names and captions with CR and LF (every byte but NUL, in fact) come back byte for
// byte through a file and a stream, with the map's reader and with the parser.
TEST(GeoMapDocuments, LineEndsInTextsRoundTrip) {
  std::string everyByte;
  for (int c = 1; c < 256; ++c) everyByte += static_cast<char>(c);
  const struct {
    const char* Name;
    std::string Id, Caption, Map;
  } cases[] = {
      {"reported", "Block\r\n2", "North\nSouth", "map\r.bmp"},
      {"alone and doubled", "a\n\nb", "\r\rline\r\n\n", "\nmap.bmp"},
      {"every byte", "id " + everyByte, everyByte, "m" + everyByte},
      // Attribute names with "=" inside the values written before them.
      {"attribute names in values", "x map=\"y\" caption=\"z", "model=\"utm\"", "a caption=\"b\" id=\"c"},
      // ... and at their ends, before the closing quote.
      {"attribute names ending values", "i model=", "c caption=", "m caption="},
  };
  const auto lower = [](std::string s) {
    for (char& c : s)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TCalibData d = SampleCalibData();
    d.Caption = c.Caption;
    d.MapFName = c.Map;
    qeltest::TempDir dir;
    const std::string name = dir.File("texts.xml");
    TextFile f(name);
    f.Rewrite();
    WriteRawCalDataToOpenXMLFile(f, true, "other", TCalibData{}, cmEquiRect);
    WriteRawCalDataToOpenXMLFile(f, false, c.Id, d, cmEquiRect);
    f.CloseFile();
    TCalibData p;
    TCalibModel model = cmUndefined;
    ASSERT_TRUE(ParseCalibData(name, c.Id, p, model));
    EXPECT_EQ(p.Caption, c.Caption);
    EXPECT_EQ(p.MapFName, lower(c.Map));  // the parser keeps the name lower-cased
    EXPECT_EQ(p.NumCalQuads, d.NumCalQuads);
    TGeoMap m;
    ASSERT_TRUE(m.LoadCalDataFromXML(name, c.Id));
    EXPECT_EQ(m.Caption(), c.Caption);
    // The stream form, read by the map.
    TGeoMap src;
    GiveMapImage(src, 600, 300);
    src.SetCalibModel(cmEquiRect);
    TCalibData q = d;
    q.MapFName.clear();
    src.SetCalibData(q);
    src.RecalcCalibration();
    TMemoryStream s;
    src.SaveCalDataAsXML(&s, c.Id);
    s.SetPosition(0);
    TGeoMap back;
    ASSERT_TRUE(back.LoadCalDataFromXML(&s, c.Id));
    EXPECT_EQ(back.Caption(), c.Caption);
    EXPECT_EQ(back.CalibData().NumCalQuads, d.NumCalQuads);
  }
}

namespace {

TCalibData CalDataFromStream(const std::string& Doc, const std::string& Id, TCalibModel& Model) {
  TMemoryStream s;
  s.Write(Doc.data(), static_cast<int64_t>(Doc.size()));
  s.SetPosition(0);
  TCalibData d;
  EXPECT_TRUE(ParseCalibData(&s, Id, d, Model)) << Doc;
  return d;
}

}  // namespace

// "=" is written as it is. The root line's attributes are found only at their start, so an
// attribute name with "=" inside a value written before it is not taken for the attribute;
// documents that hold "&#61;" read as well.
TEST(GeoMapDocuments, EqualsSignsAreWrittenAsTheyAre) {
  qeltest::TempDir dir;
  TCalibData d = SampleCalibData();
  d.MapFName = "grid=1.jpg";
  d.Caption = "Scale 1=25000";
  const std::string name = dir.File("equals.xml");
  TextFile f(name);
  f.Rewrite();
  WriteRawCalDataToOpenXMLFile(f, true, "a=b", d, cmEquiRect);
  f.CloseFile();
  EXPECT_NE(CalFileBytes(name).find("id=\"a=b\" model=\"equirect\" map=\"grid=1.jpg\" caption=\"Scale 1=25000\">\r\n"),
            std::string::npos)
      << CalFileBytes(name);
  TCalibData p;
  TCalibModel model = cmUndefined;
  ASSERT_TRUE(ParseCalibData(name, "A=B", p, model));
  EXPECT_EQ(p.MapFName, "grid=1.jpg");
  EXPECT_EQ(p.Caption, "Scale 1=25000");
  TGeoMap m;
  ASSERT_TRUE(m.LoadCalDataFromXML(name, "a=b"));
  EXPECT_EQ(m.Caption(), "Scale 1=25000");

  const struct {
    std::string Root, Id;
    TCalibModel Model;
    std::string Map, Caption;
  } cases[] = {
      {"<geomap sig=\"Zavrellon\" vers=\"1.0\" id=\"model=x map=y\" model=\"utm\" map=\"id=3.bmp\" "
       "caption=\"map=old\">",
       "model=x map=y", cmUTM, "id=3.bmp", "map=old"},
      {"<geomap sig=\"Zavrellon\" vers=\"1.0\" id=\"a&#61;b\" model=\"equirect\" map=\"grid&#61;1.jpg\" "
       "caption=\"Scale 1&#61;25000\">",
       "a=b", cmEquiRect, "grid=1.jpg", "Scale 1=25000"},
      // The attribute "xmap" is not "map".
      {"<geomap sig=\"Zavrellon\" xmap=\"no\" vers=\"1.0\" id=\"k\" model=\"utm\" map=\"yes\" caption=\"c\">", "k",
       cmUTM, "yes", "c"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Root);
    TCalibModel cm = cmUndefined;
    const TCalibData q = CalDataFromStream(c.Root + "\r\n</geomap>\r\n", c.Id, cm);
    EXPECT_EQ(cm, c.Model);
    EXPECT_EQ(q.MapFName, c.Map);
    EXPECT_EQ(q.Caption, c.Caption);
  }
}

// Numbers beyond the range of a double (an exponent too large, a flipped digit) refuse the
// document as other damaged numbers do.
TEST(GeoMapDocuments, NumbersBeyondTheDoubleRangeRefuseTheDocument) {
  const std::string big(400, '9');
  struct {
    std::string body, reason;
  } cases[] = {
      {"<resolution>1e400</resolution>", "damaged number in <resolution>: \"1e400\""},
      {"<resolution>-1E309</resolution>", "damaged number in <resolution>: \"-1E309\""},
      {"<corners>[48e12345,6] </corners>", "damaged number in <corners>: \"48e12345\""},
      {"<corners>[48,6e400] </corners>", "damaged number in <corners>: \"6e400\""},
      {"<calline type=\"parallel\" value=\"45e999\" npoints=\"0\"></calline>",
       "damaged number in <calline value>: \"45e999\""},
      {"<calquads npoints=\"1\">[" + big + ",1.0,3,4] </calquads>",
       "damaged number in <calquads>: \"" + big.substr(0, 40) + "...\""},
      // Just beyond half an ulp above the largest double, where the text rounds to infinity.
      {"<resolution>1.797693134862315808e308</resolution>",
       "damaged number in <resolution>: \"1.797693134862315808e308\""},
      {"<corners>[-1.8e308,6] </corners>", "damaged number in <corners>: \"-1.8e308\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    TGeoMap m;
    TCalibData p;
    ExpectRefusedInEveryForm(c.body, c.reason, m, p);
  }
}

// A number reads as the double its text denotes, without a clamp: every number a writer writes
// reads back in every form as the double of its text, bit for bit (line values, written in
// full, as they were), the largest doubles included; a text that rounds to the largest double
// reads as it.
TEST(GeoMapDocuments, WrittenNumbersReadBackBitForBit) {
  const double values[] = {DBL_MAX, -DBL_MAX, 1.7e308, -1.7e308, 1.75e308, 1e308, 5e-324, 0.1, -123.456789};
  const auto bits = [](double v) { return std::bit_cast<uint64_t>(v); };
  const auto denoted = [](const std::string& Text) { return std::strtod(Text.c_str(), nullptr); };
  qeltest::TempDir dir;
  for (const double v : values) {
    SCOPED_TRACE(v);
    TCalibData d;
    d.Corners = TCornerArray{TCoords{v, -v}, TCoords{-v, v}, TCoords{v, v}, TCoords{-v, -v}};
    d.Resolution = std::abs(v);
    d.NumCalLines = 1;
    d.CalLines[0].LineType = gtlMeridian;
    d.CalLines[0].LineValue = v;
    d.CalLines[0].NumPoints = 3;
    d.CalLines[0].CalPoints[1] = TCalPoint{1, 1};
    d.CalLines[0].CalPoints[2] = TCalPoint{2, 4};
    d.NumCalQuads = 1;
    d.CalQuads[0] = TCalQuad{v, -v, 1, 2};
    // The file writer's document, and the map's stream writer's (whose corners and resolution
    // the map works out itself).
    const std::string name = dir.File("numbers.xml");
    {
      TextFile f(name);
      f.Rewrite();
      WriteRawCalDataToOpenXMLFile(f, true, "", d, cmUndefined);
      f.CloseFile();
    }
    TGeoMap writer;
    writer.SetCalibData(d);
    TMemoryStream ws;
    writer.SaveCalDataAsXML(&ws, "");
    const std::pair<std::string, TCalibData> docs[] = {
        {CalFileBytes(name), d},
        {std::string(static_cast<const char*>(ws.Memory()), static_cast<size_t>(ws.Size())), writer.CalibData()}};
    for (const auto& [doc, written] : docs) {
      for (const TCalForm& form : kCalForms) {
        SCOPED_TRACE(form.Name);
        TGeoMap m;
        TCalibData p;
        TCalibModel model = cmUndefined;
        ASSERT_EQ(ReadCalDoc(form, doc, dir.File("read.xml"), "", m, p, model), "true");
        const TCalibData& r = form.Map ? m.CalibData() : p;
        EXPECT_EQ(bits(r.Resolution), bits(denoted(strff(written.Resolution, 1, 3))));
        for (size_t k = 0; k < 4; ++k) {
          EXPECT_EQ(bits(r.Corners[k].Latit), bits(denoted(strff(written.Corners[k].Latit, 1, 5))));
          EXPECT_EQ(bits(r.Corners[k].Longit), bits(denoted(strff(written.Corners[k].Longit, 1, 5))));
        }
        ASSERT_EQ(r.NumCalLines, 1);
        EXPECT_EQ(bits(r.CalLines[0].LineValue), bits(v));
        ASSERT_EQ(r.NumCalQuads, 1);
        EXPECT_EQ(bits(r.CalQuads[0].Latitude), bits(denoted(strff(v, 1, 5))));
        EXPECT_EQ(bits(r.CalQuads[0].Longitude), bits(denoted(strff(-v, 1, 5))));
      }
    }
  }
  // Texts that round to the largest double, and the smallest subnormal, read as those doubles.
  const std::pair<std::string, double> texts[] = {{"1.7976931348623158e308", DBL_MAX},
                                                  {"-179769313486231580000e288", -DBL_MAX},
                                                  {"4e-324", 5e-324},
                                                  {"1e-400", 0.0}};
  for (const auto& [text, value] : texts) {
    SCOPED_TRACE(text);
    TCalibData p;
    TCalibModel model = cmUndefined;
    TGeoMap m;
    const std::string doc = kRoot + "<resolution>" + text + "</resolution>\r\n</geomap>\r\n";
    for (const TCalForm& form : kCalForms) {
      ASSERT_EQ(ReadCalDoc(form, doc, dir.File("text.xml"), "", m, p, model), "true") << form.Name;
      EXPECT_EQ(bits(form.Map ? m.CalibData().Resolution : p.Resolution), bits(value)) << form.Name;
    }
  }
  // A synthetic map down to the lowest latitude reads the file it writes.
  TGeoMap synthetic;
  synthetic.CreateAndLoadEmptyMap(dir.File("synthetic.bmp"), -DBL_MAX, -3, 0, 3, 1, 1, 200, 100, nullptr);
  EXPECT_EQ(synthetic.CalibData().Corners[gcoBottomLeft].Latit, -DBL_MAX);
  EXPECT_EQ(synthetic.CalibData().CalQuads[0].Latitude, -DBL_MAX);
}

// A document cut at any byte reads alike in every form: before its root line nothing is found;
// from there until "</geomap" is whole it is refused (an element without its end tag, as
// "<resolution>250" cut from 250.125, or one the input ends right after), with the same reason
// and the same record left behind (the parser's, and the map's); with the end tag it reads. So
// for the documents of both writers, and for one whose lines end in a lone CR.
TEST(GeoMapDocuments, CutDocumentsReadAlikeFromFileAndStream) {
  TCalibData d;
  d.Caption = "cut";
  d.Corners = TCornerArray{TCoords{48, 6}, TCoords{45, 6}, TCoords{45, 12}, TCoords{48, 12}};
  d.Resolution = 250.125;
  d.UTMZone = 33;
  d.Ellipsoid = gelClrk66;
  TCalibLine& l = d.CalLines[0];
  d.NumCalLines = 1;
  l.LineType = gtlParallel;
  l.LineValue = 46.5;
  l.NumPoints = 3;
  l.CalPoints[0] = TCalPoint{10, 20};
  l.CalPoints[1] = TCalPoint{30, 21};
  l.CalPoints[2] = TCalPoint{50, 22};
  d.NumCalQuads = 3;
  d.CalQuads[0] = TCalQuad{48, 6, 0, 0};
  d.CalQuads[1] = TCalQuad{45, 6, 0, 120};
  d.CalQuads[2] = TCalQuad{45, 12, 180, 120};
  qeltest::TempDir dir;
  const std::string name = dir.File("whole.xml");
  {
    TextFile f(name);
    f.Rewrite();
    WriteRawCalDataToOpenXMLFile(f, true, "", d, cmEquiRect);
    f.CloseFile();
  }
  const std::string fileDoc = CalFileBytes(name);
  TGeoMap writer;
  GiveMapImage(writer, 180, 120);
  writer.SetCalibModel(cmEquiRect);
  writer.SetCalibData(d);
  writer.RecalcCalibration();
  TMemoryStream ws;
  writer.SaveCalDataAsXML(&ws, "");
  std::string loneCRDoc;
  for (char c : fileDoc)
    if (c != '\n') loneCRDoc += c;
  const std::pair<const char*, std::string> docs[] = {
      {"file writer", fileDoc},
      {"stream writer", std::string(static_cast<const char*>(ws.Memory()), static_cast<size_t>(ws.Size()))},
      {"lone CR line ends", loneCRDoc},
  };
  const std::string ended = "document ends before </geomap>";
  const std::string cutName = dir.File("cut.xml");
  for (const auto& [docName, doc] : docs) {
    SCOPED_TRACE(docName);
    const size_t root = doc.find("Zavrellon\"");
    const size_t end = doc.find("</geomap");
    ASSERT_NE(end, std::string::npos);
    // The whole document's record, as the parser reads it into the sentinel.
    TCalibData whole = SentinelCalibData();
    TCalibModel wholeModel = cmUndefined;
    TGeoMap scratch;
    ASSERT_EQ(ReadCalDoc(kCalForms[1], doc, cutName, "", scratch, whole, wholeModel), "true");
    // One map per source: as long as the forms agree they hold the same.
    TGeoMap maps[3];
    for (size_t n = 0; n <= doc.size(); ++n) {
      SCOPED_TRACE(doc.substr(0, n));
      const std::string cut = doc.substr(0, n);
      const std::string expected = n < root + 9 ? "false" : n < end + 8 ? ended : "true";
      std::string parserRecord, mapRecord;
      for (const TCalForm& form : kCalForms) {
        SCOPED_TRACE(form.Name);
        TCalibData p = SentinelCalibData();
        TCalibModel model = cmUndefined;
        TGeoMap& m = maps[form.Source];
        ASSERT_EQ(ReadCalDoc(form, cut, cutName, "", m, p, model), expected);
        const std::string record = form.Map ? CalRecordText(m.CalibData(), m.CalibModel()) : CalRecordText(p, model);
        std::string& first = form.Map ? mapRecord : parserRecord;
        if (first.empty())
          first = record;
        else
          ASSERT_EQ(record, first);
        if (!form.Map && expected == "true") {
          EXPECT_EQ(record, CalRecordText(whole, wholeModel));
        }
      }
    }
  }
}

// A lone CR ends a line in the root search of every form, as a text file reads it, so a
// document reads to the same record whatever its line ends.
TEST(GeoMapDocuments, ALoneCREndsALineInEveryForm) {
  const std::string root = "<geomap sig=\"Zavrellon\" id=\"a\">";
  const std::string docs[] = {
      root + "\r<resolution>5</resolution></geomap>",
      root + "\r<resolution>5</resolution>\n</geomap>\r\n",
      "\r\r" + root + "\n\r<resolution>5</resolution>\r</geomap>\r",
      "<geomap sig=\"Zavrellon\" id=\"b\">\r</geomap>\r" + root + "\r\n<resolution>5</resolution>\r\n</geomap>",
  };
  qeltest::TempDir dir;
  for (const std::string& doc : docs) {
    SCOPED_TRACE(doc);
    for (const TCalForm& form : kCalForms) {
      SCOPED_TRACE(form.Name);
      TGeoMap m;
      TCalibData p = SentinelCalibData();
      TCalibModel model = cmUndefined;
      ASSERT_EQ(ReadCalDoc(form, doc, dir.File("cr.xml"), "a", m, p, model), "true");
      EXPECT_EQ(form.Map ? m.CalibData().Resolution : p.Resolution, 5.0);
    }
  }
}

// An ellipsoid ordinal outside the table has no identifier: the writers refuse before they
// write anything (an existing file keeps its bytes), rather than save another ellipsoid.
TEST(GeoMapDocuments, AnEllipsoidOutsideTheTableIsNotSaved) {
  qeltest::TempDir dir;
  for (int ordinal : {61, 255}) {
    SCOPED_TRACE(ordinal);
    const std::string reason = "ellipsoid ordinal " + std::to_string(ordinal) + " has no identifier";
    TCalibData d = SampleCalibData();
    d.Ellipsoid = static_cast<TGeoEllipsoid>(ordinal);
    TGeoMap m;
    m.SetName("GeoMap1");
    GiveMapImage(m, 600, 300);
    m.SetCalibData(d);
    m.SetCalibModel(cmUTM);
    bool valid = true;
    (void)m.CalcLatitude(100, 100, valid);
    EXPECT_FALSE(valid);
    const std::string name = dir.File("kept.xml");
    qeltest::WriteBytes(name, "old");
    EXPECT_EQ(MapErrorOf([&] { m.SaveCalDataAsXML(name, "x"); }), "Component \"GeoMap1\": " + reason);
    EXPECT_EQ(CalFileBytes(name), "old");
    TMemoryStream s;
    EXPECT_EQ(MapErrorOf([&] { m.SaveCalDataAsXML(&s, "x"); }), "Component \"GeoMap1\": " + reason);
    EXPECT_EQ(s.Size(), 0);
    const std::string raw = dir.File("raw.xml");
    TextFile f(raw);
    f.Rewrite();
    EXPECT_EQ(MapErrorOf([&] { WriteRawCalDataToOpenXMLFile(f, true, "x", d, cmUTM); }),
              "WriteRawCalDataToOpenXMLFile: " + reason);
    f.CloseFile();
    EXPECT_EQ(CalFileBytes(raw), "");
  }
}

// Blanks at both ends of an id do not count, in the document's id and in the caller's: a block
// saved under " a " is found by " a ", "a" and " A"; one saved under blanks alone by any run of
// blanks, while the empty id still takes the first block.
TEST(GeoMapDocuments, BlanksAroundIdsDoNotCount) {
  qeltest::TempDir dir;
  const std::string name = dir.File("blanks.xml");
  TextFile f(name);
  f.Rewrite();
  const std::pair<std::string, std::string> blocks[] = {{"x", "first"}, {" a ", "second"}, {"  ", "third"}};
  for (const auto& [id, caption] : blocks) {
    TCalibData d;
    d.Caption = caption;
    WriteRawCalDataToOpenXMLFile(f, id == "x", id, d, cmEquiRect);
  }
  f.CloseFile();
  const std::pair<std::string, std::string> asks[] = {{" a ", "second"}, {"a", "second"}, {" A", "second"},
                                                      {"  ", "third"},   {" ", "third"},  {"", "first"}};
  for (const auto& [id, caption] : asks) {
    SCOPED_TRACE("\"" + id + "\"");
    TCalibData p;
    TCalibModel model = cmUndefined;
    ASSERT_TRUE(ParseCalibData(name, id, p, model));
    EXPECT_EQ(p.Caption, caption);
    TGeoMap m;
    ASSERT_TRUE(m.LoadCalDataFromXML(name, id));
    EXPECT_EQ(m.Caption(), caption);
  }
  TGeoMap src;
  src.SetCaption("streamed");
  TMemoryStream s;
  src.SaveCalDataAsXML(&s, " a ");
  s.SetPosition(0);
  TGeoMap back;
  ASSERT_TRUE(back.LoadCalDataFromXML(&s, " a "));
  EXPECT_EQ(back.Caption(), "streamed");
}

// Only blanks are stripped from an id: a tab is part of it. A block saved under TAB + "a" is
// found by TAB + "a" (and by it with blanks around), never by "a" or by "a" + TAB, in every form.
TEST(GeoMapDocuments, TabsArePartOfAnId) {
  qeltest::TempDir dir;
  const std::string name = dir.File("tabs.xml");
  {
    TextFile f(name);
    f.Rewrite();
    TCalibData first, tabbed;
    first.Caption = "first";
    tabbed.Caption = "tabbed";
    WriteRawCalDataToOpenXMLFile(f, true, "x", first, cmEquiRect);
    WriteRawCalDataToOpenXMLFile(f, false, "\ta", tabbed, cmEquiRect);
    f.CloseFile();
  }
  const std::string doc = CalFileBytes(name);
  const std::pair<std::string, bool> asks[] = {{"\ta", true}, {" \tA ", true}, {"a", false}, {"a\t", false}};
  for (const auto& [id, found] : asks) {
    for (const TCalForm& form : kCalForms) {
      SCOPED_TRACE(std::string(form.Name) + " \"" + id + "\"");
      TGeoMap m;
      TCalibData p;
      TCalibModel model = cmUndefined;
      ASSERT_EQ(ReadCalDoc(form, doc, dir.File("read.xml"), id, m, p, model), found ? "true" : "false");
      if (found) {
        EXPECT_EQ(form.Map ? m.Caption() : p.Caption, "tabbed");
      }
    }
  }
}
