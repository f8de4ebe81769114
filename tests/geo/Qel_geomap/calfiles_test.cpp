#include <gtest/gtest.h>

#include <functional>
#include <string>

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

// Reads kRoot + body through the map (named GeoMap1) and through the parser, expecting both to
// refuse it for reason; m and p keep what each reader left.
void ExpectRefusedByBoth(const std::string& body, const std::string& reason, TGeoMap& m, TCalibData& p) {
  const std::string doc = kRoot + body + "\r\n</geomap>\r\n";
  TMemoryStream s;
  s.Write(doc.data(), static_cast<int64_t>(doc.size()));
  s.SetPosition(0);
  m.SetName("GeoMap1");
  EXPECT_EQ(MapErrorOf([&] { m.LoadCalDataFromXML(&s, ""); }), "Component \"GeoMap1\": " + reason);
  s.SetPosition(0);
  TCalibModel model;
  EXPECT_EQ(MapErrorOf([&] { ParseCalibData(&s, "", p, model); }), "ParseCalibData: " + reason);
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
    ExpectRefusedByBoth(c.body, c.reason, m, p);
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
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    TGeoMap m;
    TCalibData p;
    ExpectRefusedByBoth(c.body, c.reason, m, p);
  }
  // What the writer leaves around numbers still reads: blanks, line ends, signs, a decimal
  // comma in the longitude of a corner, an exponent in a line value.
  const std::string good =
      kRoot +
      "<corners>\r\n[ -45.50000 , 6,25 ] [45,6] [45,12] [48,12] \r\n</corners>\r\n"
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
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    TGeoMap m;
    TCalibData p;
    ExpectRefusedByBoth(c.body, c.reason, m, p);
  }
}

// A document cut at any byte reads alike from a file and from a stream: before its root line
// nothing is found; from there until "</geomap" is whole it is refused (an element without its
// end tag, as "<resolution>250" cut from 250.125); with the end tag it reads.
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
  const std::string doc = CalFileBytes(name);
  const size_t root = doc.find("Zavrellon\"");
  const size_t end = doc.find("</geomap");
  ASSERT_NE(end, std::string::npos);
  const std::string ended = "document ends before </geomap>";

  // What a reader gives: "false", the refusal's text, or "true" with the block's counts.
  const auto parse = [](auto&& Read) {
    TCalibData p;
    TCalibModel model = cmUndefined;
    try {
      if (!Read(p, model)) return std::string("false");
    } catch (const EQELGeoMapError& e) {
      return std::string(e.what());
    }
    return "true " + std::to_string(p.NumCalLines) + " " + std::to_string(p.NumCalQuads) + " " +
           std::to_string(p.Resolution) + " " + std::to_string(p.UTMZone);
  };
  // Two maps, one per form: as long as the forms agree they hold the same.
  TGeoMap viaFile, viaStream;
  const auto mapRead = [](TGeoMap& m, auto&& Load) {
    try {
      return std::string(Load(m) ? "true " : "false ") + std::to_string(m.CalibData().NumCalQuads) + " " +
             std::to_string(m.CalibData().Resolution) + " " + std::to_string(m.CalibData().UTMZone);
    } catch (const EQELGeoMapError& e) {
      return std::string(e.what());
    }
  };
  const std::string cutName = dir.File("cut.xml");
  for (size_t n = 0; n <= doc.size(); ++n) {
    SCOPED_TRACE(doc.substr(0, n));
    const std::string cut = doc.substr(0, n);
    qeltest::WriteBytes(cutName, cut);
    TMemoryStream s;
    s.Write(cut.data(), static_cast<int64_t>(cut.size()));
    const std::string fromFile =
        parse([&](TCalibData& p, TCalibModel& m) { return ParseCalibData(cutName, "", p, m); });
    const std::string fromStream = parse([&](TCalibData& p, TCalibModel& m) {
      s.SetPosition(0);
      return ParseCalibData(&s, "", p, m);
    });
    ASSERT_EQ(fromStream, fromFile);
    // A stream that cannot seek finds the end only after the element: the same outcome, though
    // a cut element may be refused for its damaged text instead.
    std::string oneWay = parse([&](TCalibData& p, TCalibModel& m) {
      qelfuzz::TOneWayStream o(cut);
      return ParseCalibData(&o, "", p, m);
    });
    if (oneWay.rfind("ParseCalibData: ", 0) == 0) oneWay = "ParseCalibData: " + ended;
    ASSERT_EQ(oneWay, fromFile);
    const std::string expected = n < root + 9  ? "false"
                                 : n < end + 8 ? "ParseCalibData: " + ended
                                               : "true 1 3 250.125000 33";
    EXPECT_EQ(fromFile, expected);
    const std::string mapFromFile = mapRead(viaFile, [&](TGeoMap& m) { return m.LoadCalDataFromXML(cutName, ""); });
    const std::string mapFromStream = mapRead(viaStream, [&](TGeoMap& m) {
      s.SetPosition(0);
      return m.LoadCalDataFromXML(&s, "");
    });
    ASSERT_EQ(mapFromStream, mapFromFile);
    if (n >= root + 9 && n < end + 8) {
      EXPECT_EQ(mapFromFile, "Component \"\": " + ended);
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
