// Writes the seed corpus of every fuzz target: small valid inputs, made by the library's own
// writers where it has them (the matrix binary file and the matrix XML element it only reads).
//   fuzz_make_corpus <tests/fuzz/corpus>
// Regression files (regress-*) in the same folders are left alone.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "qel/base/Qel_dstruct.h"
#include "qel/base/Qel_filesys.h"
#include "qel/base/Qel_htmlsupport.h"
#include "qel/base/Qel_qelbase.h"
#include "qel/base/Qel_qelcolors.h"
#include "qel/base/Qel_streams.h"
#include "qel/chem/Qel_cstruct.h"
#include "qel/geo/Qel_GeoDB.h"
#include "qel/geo/Qel_geomap.h"
#include "qel/math/Qel_datatable.h"
#include "qel/math/Qel_math2.h"
#include "qel/math/Qel_membl.h"
#include "qel/math/Qel_vector.h"
#include "qel/platform/graphics/bitmap.h"
#include "qel/platform/graphics/images.h"
#include "qel/platform/rtl/streams.h"
#include "qel/platform/rtl/stringlist.h"
#include "qel/platform/rtl/textfile.h"
#include "qel/platform/sys/registry.h"
#include "tests/fuzz/fuzz.h"
#include "tests/support/matfile_writer.h"

namespace fs = std::filesystem;

namespace {

// Root of the corpus. main sets it before the first seed function runs, and Seed puts every
// target's folder under it.
fs::path gCorpus;

// Writes one input as <corpus>/<Target>/<Name>. An existing file of that name is replaced and the
// other files in the folder stay, so a seed that gets a new name leaves its old file behind.
// Binary mode and the explicit size keep zero bytes and line ends exactly as given.
void Seed(const std::string& Target, const std::string& Name, const std::string& Bytes) {
  const fs::path dir = gCorpus / Target;
  fs::create_directories(dir);
  std::ofstream f(dir / Name, std::ios::binary | std::ios::trunc);
  f.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
}

// Reads a whole file byte for byte. A file that cannot be opened gives an empty string, not an
// error, so a writer that failed would show up only as a seed without content.
std::string FileBytes(const std::string& FileName) {
  std::ifstream f(FileName, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The library writers used here want a file name, so they write to the scratch folder and
// FileBytes fetches the result. Names are reused within a function, so each file has to be read
// before the next write to it.
std::string Tmp(const std::string& Name) { return qelfuzz::ScratchDir::File(Name); }

// Builds the leading choice byte of a seed. It also works for 0, where a literal "\0" converted to
// a string would come out empty.
std::string Byte(int B) { return std::string(1, static_cast<char>(B)); }

// The numbers sit at the edges of their types: the smallest and largest 32-bit integers, the exact
// decimal expansion of the double nearest 0.1, a value just under half the smallest denormal
// (which rounds to 0) and one just above the largest double that still rounds down to it.
void ScannerSeeds() {
  Seed("scanners", "int", Byte(0x30) + "  -2147483648 x");
  Seed("scanners", "float-exp", Byte(0x33) + "-1.25e-3");
  Seed("scanners", "float-comma", Byte(0x35) + " 3,5");
  Seed("scanners", "hex", Byte(0x30) + "$7fFFffFF");
  Seed("scanners", "long", Byte(0x33) + "0.1000000000000000055511151231257827021181583404541015625");
  Seed("scanners", "tiny", Byte(0x33) + "2.4703282292062327e-324");
  Seed("scanners", "huge", Byte(0x33) + "1.7976931348623158e308");
}

// The four leading bytes are built with an explicit length, because a zero among them would
// otherwise end the string. The first seed mixes the line ends CR LF, LF CR, CR and LF.
void StreamSeeds() {
  Seed("streamlines", "lines", std::string("\x00\x10\x08\x03", 4) + "first line\r\nsecond\n\rthird\r12 -7\n");
  Seed("streamlines", "numbers", std::string("\x03\x0c\x2c\x04", 4) + " 42 -3.5e2 1,25 0x1F\n7");
  Seed("streamlines", "pattern", std::string("\x02\x0a\x01\x06", 4) + "<a href=\"x\">text</a>END\r\nmore");
  // A double, an integer, a single and a text line in one stream, with nothing between them: a
  // reader has to take them in this order and these widths.
  qel::TStringStream bin;
  qel::WriteDoubleToStream(&bin, 2.5);
  qel::WriteLongintToStream(&bin, -9);
  qel::WriteSingleToStream(&bin, 0.25f);
  qel::WriteLnStream(&bin, "after");
  Seed("streamlines", "binary", std::string("\x05\x0d\x15\x00", 4) + bin.DataString());
  // Four UTF-16 units, low byte first: h, i, U+00E9 and U+263B. The last one has a high byte that
  // is not zero, so dropping every second byte would not restore the text.
  Seed("streamlines", "utf16", std::string("\x07\x0f\x07\x0f", 4) + std::string("h\0i\0\xe9\0\x3b\x26", 8));
}

void TextFileSeeds() {
  // The opening mark <a> and the closing mark </A> differ in case, one line ends in a lone CR, and
  // the last line has no line end at all.
  Seed("textfiles", "marks", Byte(0x37) + "head\r\n<a>one ab\r\ntwo \xe9t\n</A>tail\rlast");
  // Starts with the UTF-8 byte order mark and ends with CR CR LF, a line end with one CR too many.
  Seed("textfiles", "bom", Byte(4) + "\xef\xbb\xbfwords  and\twords\r\r\n");
  qel::TStringList l;
  l.Add("first");
  l.Add("");
  l.Add("Name=Value");
  l.SaveToFile(Tmp("l.txt"));
  Seed("textfiles", "list", Byte(2) + FileBytes(Tmp("l.txt")));
}

void EncodingSeeds() {
  // The lengths 0, 1, 20, 7 and 200 give both full and partial last groups for ASCII85 (four
  // bytes) and Base64 (three bytes). The fourth text needs its explicit length of 7, since it
  // starts with zeros; four zero bytes are the group that ASCII85 commonly shortens to "z".
  const std::string bytes[] = {"", "A", "Man is distinguished", std::string("\0\0\0\0\xff\xfe\x01", 7),
                               std::string(200, 'q')};
  // k goes up once for each pair of text and flag, so a85-k and b64-k hold the same bytes in two
  // encodings: number 4 is the third text with lb false, number 5 the same text with lb true.
  int k = 0;
  for (const std::string& b : bytes) {
    for (bool lb : {false, true}) {
      qel::TStringStream in(b), a85, b64;
      qel::EncodeASCII85(in, a85, lb);
      // The first encoder has read the stream, so it is set back to the start for the second one.
      in.SetPosition(0);
      qel::EncodeBase64(in, b64, lb);
      Seed("encodings", "a85-" + std::to_string(k), a85.DataString());
      Seed("encodings", "b64-" + std::to_string(k), b64.DataString());
      ++k;
    }
  }
}

void PaletteSeeds() {
  qel::TColorArray a;
  a.Resize(5);
  a.FillByInterpolation(0, {0x000000FF, 0x00FF0000});
  a.StoreOnFile(1, 5, Tmp("p.txt"));
  Seed("palette", "five-adjust", Byte(1) + FileBytes(Tmp("p.txt")));
  // Overwrites the file of the first seed, whose bytes are already in the corpus. This one holds
  // only the entries 2 to 4.
  a.StoreOnFile(2, 4, Tmp("p.txt"));
  Seed("palette", "part-small", Byte(2) + FileBytes(Tmp("p.txt")));
}

// Four features of four kinds over three objects. The kinds are set before the values, so that
// each typed setter meets a feature of its own kind.
void FeatureSeeds() {
  qel::TFeatureMatrix m;
  m.Resize(4, 3);
  m.SetFeatType(1, 1, qel::fkInteger);
  m.SetFeatType(2, 2, qel::fkDouble);
  m.SetFeatType(3, 3, qel::fkString);
  m.SetFeatType(4, 4, qel::fkTriState);
  m.GenerateFeatNames("feat%d", 1, 4, 1, 1);
  for (int o = 1; o <= 3; ++o) {
    m.SetFeatValint(1, o, -o * 1000);
    m.SetFeatValDouble(2, o, 0.5 / o);
    m.SetFeatValStr(3, o, "text " + std::to_string(o));
    // o % 3 runs through 1, 2, 0, so the three objects take three different states.
    m.SetFeatValTriState(4, o, static_cast<qel::TTriState>(o % 3));
  }
  m.Save(Tmp("f.txt"));
  Seed("featurematrix", "four-kinds", FileBytes(Tmp("f.txt")));
}

void VectorSeeds() {
  qel::TVector v;
  v.Resize(4);
  // Gives -0.5, 1, 2.5 and 4: a negative value, whole numbers and fractions in one vector.
  for (int i = 1; i <= 4; ++i) v.SetVal(i, 1.5 * i - 2);
  qel::TStringStream s;
  v.SaveToStream(&s, 1, 4);
  Seed("vectorfiles", "real-stream", Byte(1) + s.DataString());
  v.StoreOnFile(2, 4, 3, Tmp("v.txt"));
  Seed("vectorfiles", "real-text", Byte(1) + FileBytes(Tmp("v.txt")));
  // Written by hand, with an empty line between the numbers and one number in exponent form.
  Seed("vectorfiles", "autodetect", Byte(3) + "1.5\n-2\n\n3e2\n");
  qel::TIntVector iv;
  iv.Resize(3);
  for (int i = 1; i <= 3; ++i) iv.SetVal(i, -7 * i);
  qel::TStringStream t;
  iv.SaveToStream(&t, 1, 3);
  Seed("vectorfiles", "int-stream", Byte(0x20) + t.DataString());
}

void MatFileSeeds() {
  // The target's form: layer and time-slot bytes, the used part of the header, the cells.
  const auto form = [](const std::string& File, int Layer, int TSlot) {
    // The inverse of what the matfile target does with its input. It takes each of the first two
    // bytes modulo 8 less 1, so layer 2 is stored as 3. It also fills the header from byte 276 to
    // 4096 with zeros, so that part is left out here. The numbers must match kMatHeaderUsed and
    // kMatRecord there, and File must have at least 4096 bytes, or substr throws.
    return Byte(Layer + 1) + Byte(TSlot + 1) + File.substr(0, 276) + File.substr(4096);
  };
  Seed("matfile", "four-d", form(qeltest::Mat4DFileBytes(3, 2, 2, 2, 0.5), 2, 1));
  Seed("matfile", "two-d", form(qeltest::MatFileBytes({2, 2, 0, 0, "two", 1}, {1, 2, 3, 4}), 1, 1));
  Seed("matfile", "ints", form(qeltest::MatFileBytes({2, 1, 0, 0, "ints", 2}, {1, 2}), 1, 1));
}

void XmlSeeds() {
  // Six cells by its extents but only two given, so the reader has to cope with cells that are not
  // listed. The text serves the tags target too, there without a choice byte.
  const std::string m2 =
      "<matrix>\n  <numcols>3</numcols><numrows>2</numrows>\n"
      "  <cell ix=\"2\" iy=\"1\">4.5</cell><cell ix=\"3\" iy=\"2\">-1e3</cell>\n</matrix>\n";
  Seed("matrixxml", "matrix", Byte(0) + m2);
  Seed("matrixxml", "intmatrix",
       Byte(1) +
           "<matrix><numcols>2</numcols><numrows>2</numrows>"
           "<cell ix=\"1\" iy=\"2\">-17</cell></matrix>");
  // No extents, a column index far beyond the number of cells, and a second cell without ix.
  Seed("matrixxml", "sparse",
       Byte(2) + "<matrix><cell ix=\"100000\" iy=\"7\">5</cell><cell iy=\"1\">3</cell></matrix>");
  Seed("matrixxml", "mat3d",
       Byte(3) +
           "<matrix><numcols>2</numcols><numrows>2</numrows><numplanes>2</numplanes>"
           "<cell ix=\"1\" iy=\"2\" iz=\"2\">0.25</cell></matrix>");
  Seed("matrixxml", "mat4d",
       Byte(4) +
           "<matrix><numcols>2</numcols><numrows>1</numrows><numplanes>2</numplanes>"
           "<numtimeslots>3</numtimeslots><!-- c -->"
           "<cell ix=\"2\" iy=\"1\" il=\"2\" it=\"3\">9</cell></matrix>");
  Seed("tags", "matrix", m2);
  // Attributes in double quotes, in single quotes and without quotes, and an end tag </A> for the
  // element <a>.
  Seed("tags", "nested", "<?xml version=\"1.0\"?><a size=\"12\" x-y='q'>one<b ix=3/>two</A><cell/>");
}

void LabelSeeds() {
  qel::TCustomTextLabel l;
  qel::TextFile f(Tmp("l.xml"));
  f.Rewrite();
  l.WriteToOpenXMLFile(f, true, "id7", 2);
  // Closed before the file is read back, so that buffered text is on disk.
  f.CloseFile();
  const std::string xml = FileBytes(Tmp("l.xml"));
  Seed("textlabel", "with-id", Byte(1) + xml);
  Seed("textlabel", "any-id", Byte(0) + xml);
  Seed("tags", "label", xml);
}

void HtmlSeeds() {
  // The tag "raise" makes the target's handler throw in the middle of a conversion; "<#open" is
  // never closed.
  Seed("html", "template", "<html><#title Main page><p><#date  long >text</p><#raise><#open");
  // The encoded address is followed by hard cases: "%2541" turns into "%41" and in a second
  // decoding pass into "A", "%zz" has no hex digits, and "%4" breaks off at the end of the text.
  Seed("html", "url", qel::URLEncode("http://host/a b?x=1&y=\xe9\r\n") + "%2541%zz%4");
}

void RegistrySeeds() {
  // The configuration folder is moved into the scratch folder before the registry object exists,
  // so that the seed keys stay out of the user's own settings. The variable stays set for the rest
  // of the run.
  const std::string config = Tmp("config");
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  qel::TRegistry r;
  r.OpenKey("\\Software\\QEL Fuzz\\Sub", true);
  r.WriteString("Name", "value with \\ and \"quotes\"\r\n");
  r.WriteExpandString("Path", "%HOME%\\x");
  r.WriteInteger("Count", -42);
  // Starts with a zero byte and has values above 127; the length goes along as sizeof, so the zero
  // does not end it.
  const unsigned char bin[] = {0, 1, 0xfe, 0xff};
  r.WriteBinaryData("Blob", bin, sizeof bin);
  r.OpenKey("\\Software\\Other", true);
  r.WriteString("", "default");
  Seed("registry", "tree", FileBytes(qel::RegistryFileName()));
}

void ImageSeeds() {
  qel::TBitmap b;
  // Five pixels do not fill whole bytes at 1 or 4 bits each, and at 24 bits a row has 15 bytes,
  // which BMP pads to 16. Rows with partial bytes and padding are thus in the seeds.
  b.SetSize(5, 3);
  // Gives every pixel its own colour, so that swapped rows or columns would show: x = 0, y = 0 is
  // 0x102030, and x = 4, y = 2 is 0x50A190.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) b.ScanLine(y)[x] = static_cast<qel::TColor>(0x102030 * (x + 1) + 0x50 * y);
  const std::pair<qel::TPixelFormat, const char*> formats[] = {{qel::pf1bit, "bmp1"},   {qel::pf4bit, "bmp4"},
                                                               {qel::pf8bit, "bmp8"},   {qel::pf16bit, "bmp16"},
                                                               {qel::pf24bit, "bmp24"}, {qel::pf32bit, "bmp32"}};
  for (const auto& [pf, name] : formats) {
    // The same bitmap goes through all the formats in turn. It leaves the loop as pf32bit, and in
    // that format the PNG and the JPEG below are made from it.
    b.SetPixelFormat(pf);
    qel::TStringStream s;
    b.SaveToStream(&s);
    Seed("images", name, s.DataString());
  }
  qel::TPngImage png;
  png.Assign(&b);
  qel::TStringStream p;
  png.SaveToStream(&p);
  Seed("images", "png", p.DataString());
  qel::TJPEGImage jpeg;
  jpeg.Assign(&b);
  qel::TStringStream j;
  jpeg.SaveToStream(&j);
  Seed("images", "jpeg", j.DataString());
}

void GeoDBSeeds() {
  const std::string base = Tmp("gaz");
  {
    // The inner block ends the life of db before its files are read below.
    qel::TGeoDB db;
    db.SetGDBName(base);
    db.SetDescription("fuzz seed");
    const qel::TgdbPolygon poly = {{47.0f, 16.0f}, {47.5f, 16.5f}, {47.25f, 17.0f}};
    db.AddBorder(qel::TgdbName("Border"), poly, true, 45000.0, 1, 0, 0, 0, 0, 100.0f, 2, 3);
    qel::TSCoords t;
    t.Latit = -33.5f;
    t.Longit = 151.25f;
    db.AddTown(qel::TgdbName("Town"), 45001.5, 0, t, 20.0f, 1, 9);
    qel::TMetaInfo meta;
    meta.Caption = "caption";
    // The array has eleven bytes with its closing zero; the length 10 passed below leaves the zero
    // out.
    const char blob[] = "blob bytes";
    db.AddBLOB("blob.txt", 45002.0, 0, -1.0f, 1.0f, -2.0f, 2.0f, 0.0f, 4, 5, meta, blob, 10);
    db.AddRiver(qel::TgdbName("River"), poly, 45003.0, 0, 0, 0, 0, 0, 0.0f, 1, 1);
    db.SetGDBName("");
  }
  std::string all;
  // The input is the database's files joined in this order with a separator between them. A part
  // is known only by its position, so a change of the order here has to go along with the geodb
  // target.
  for (const char* ext : {".qelgdd", ".qelgds", ".qelgi0", ".qelgi1", ".qelgi2", ".qelgi3", ".qelgi4"}) {
    if (!all.empty()) all += qelfuzz::kPartSeparator;
    all += FileBytes(base + ext);
  }
  Seed("geodb", "four-entries", all);
  Seed("geodb", "empty", "");
}

// The writer names the file in its first line: the seeds keep the bare name, not the scratch
// folder of the run that made them.
std::string AscBytes(const std::string& Name) {
  std::string b = FileBytes(Tmp(Name));
  const std::string dir = qelfuzz::ScratchDir::Path().string() + "/";
  // dir ends in a slash, so cutting it out leaves just "fit.asc". Without this the seed would
  // change with each scratch folder. When the folder is not in the text, the bytes stay as they
  // are.
  if (const size_t at = b.find(dir); at != std::string::npos) b.erase(at, dir.size());
  return b;
}

void CurveFitSeeds() {
  qel::TCurveFit fit;
  // The pairs lie on a line: 1 gives 2.125 and -3.25 gives -6.375. For 1e-300 the product is lost
  // in the sum and y is exactly 0.125, while x itself needs a three-digit exponent.
  for (double x : {1.0, 2.5, -3.25, 1e-300}) fit.EnterStatValue(x, 2 * x + 0.125);
  fit.ExportAsASC(Tmp("fit.asc"), "two\nlines", 6);
  Seed("curvefit_asc", "four-pairs", AscBytes("fit.asc"));
  qel::TCurveFit none;
  none.ExportAsASC(Tmp("none.asc"), "", 2);
  Seed("curvefit_asc", "empty", AscBytes("none.asc"));
}

void ModelSeeds() {
  qel::TMemBasedLearner l;
  // A reference to the learner's own table: what is set here is part of the model that is stored
  // below.
  qel::TDataTable& t = *l.ModelData;
  t.Resize(3, 4);
  t.SetFComment("table <comment> & more");
  for (int r = 1; r <= 4; ++r) {
    t.SetElem(1, r, 0.1 * r);
    // Alternates 2, 1, 2, 1: class numbers from 1 up, as the column becomes nominal below and its
    // class 1 gets a name.
    t.SetElem(2, r, r % 2 + 1);
    t.SetElem(3, r, -r * 3.25);
    t.SetRowName(r, "row " + std::to_string(r));
  }
  t.SetMScaleType(2, qel::stNominal);
  t.SetNominalID(2, 1, "one<1>");
  t.SetColName(1, "x & y");
  l.SetVarType(1, qel::mblVarIndep);
  l.SetVarType(3, qel::mblVarTarget);
  l.SetNumNearestNb(2);
  l.SetDistMode(qel::mblDistManhattan);
  // One model stored in both forms, with the first byte telling them apart. The names and the
  // comment contain < and &, which the XML form has to escape.
  l.StoreModelXML(Tmp("m.xml"), "abc");
  Seed("models", "xml", Byte(0) + FileBytes(Tmp("m.xml")));
  l.StoreModelBin(Tmp("m.bin"), "abc");
  Seed("models", "bin", Byte(1) + FileBytes(Tmp("m.bin")));
}

void GeoMapSeeds() {
  qel::TCalibData d;
  d.Caption = "Alps \"north\" & more";
  d.UTMZone = 33;
  for (double lat : {46.0, 47.0}) {
    // The counter gives the free slot and then the new count in one step, so the count always
    // matches the entries filled. Points and quads are added the same way.
    qel::TCalibLine& l = d.CalLines[static_cast<size_t>(d.NumCalLines++)];
    l.LineType = qel::gtlParallel;
    l.LineValue = lat;
    for (int x : {0, 300, 600})
      l.CalPoints[static_cast<size_t>(l.NumPoints++)] = qel::TCalPoint{x, static_cast<int>((48 - lat) * 100)};
  }
  // The quads follow the same scale as the lines, y = (48 - lat) * 100, so the data do not
  // contradict each other: latitude 47 lies at y = 100 and 47.5 at y = 50. Longitude 6.5 gives x =
  // 50.
  for (double lat : {45.5, 47.5})
    for (double lon : {6.5, 10.5})
      d.CalQuads[static_cast<size_t>(d.NumCalQuads++)] =
          qel::TCalQuad{lat, lon, static_cast<int>((lon - 6) * 100), static_cast<int>((48 - lat) * 100)};
  for (int model : {static_cast<int>(qel::cmEquiRect), static_cast<int>(qel::cmUndefined)}) {
    qel::TGeoMap map;
    map.SetCalibData(d);
    map.SetCalibModel(static_cast<qel::TCalibModel>(model));
    qel::TMemoryStream s;
    map.SaveCalDataAsXML(&s, "Block1");
    std::string bytes(static_cast<size_t>(s.Size()), '\0');
    // Saving leaves the position behind the text, so it goes back to the start before the read.
    s.SetPosition(0);
    s.Read(bytes.data(), static_cast<int64_t>(bytes.size()));
    const std::string name = model == qel::cmEquiRect ? "equirect" : "uncalibrated";
    Seed("geomap", name + "-parse", Byte(2) + bytes);
    Seed("geomap", name + "-map", Byte(3) + bytes);
  }
}

// The library writes no connection tables: small files written by hand.
void ChemSeeds() {
  // The counts line announces three atoms and two bonds. The fields have fixed widths, so the
  // blanks in these lines matter.
  const std::string ctab =
      "  3  2  0  0  0  0  0  0  0  0999 V2000\n"
      "    0.0000    0.0000    0.0000 C   0  0  0  0  0\n"
      "    1.5000    0.0000    0.0000 C   0  0  0  0  0\n"
      "    2.2500    1.2000    0.0000 O   0  5  0  0  0\n"
      "  1  2  1  0\n"
      "  2  3  2  0\n";
  Seed("chem", "ctab", Byte(0) + ctab);
  Seed("chem", "molfile", Byte(1) + "ethanal\n  prog\n\n" + ctab + "M  END\n");
  Seed("chem", "molfile-crlf",
       Byte(1) +
           "x\r\n\r\n\r\n  1  0  0  0  0  0  0  0  0  0999 V2000\r\n"
           "    0.0000    0.0000    0.0000 N   0  0  0  0  0\r\nM  END\r\n");
  // Two records, each closed by $$$$, whose data headers differ in blanks, case and a trailing
  // number.
  Seed("chem", "sdfile",
       Byte(2) + "one\n  prog\n\n" + ctab + "M  END\n> <MELTP>\n123.5\n\n> <CAS_RN>\n50-00-0\n\n$$$$\n" +
           "two\n  prog\n\n" + ctab + "M  END\n>  <boilp>  (1)\n-7.25 C\n\n$$$$\n");
  // Property blocks: charges and a mass number that supersede the atom lines, and damaged entries.
  const std::string acetate =
      "  4  3  0  0  0  0  0  0  0  0999 V2000\n"
      "    0.0000    0.0000    0.0000 C   0  0  0  0  0\n"
      "    1.5000    0.0000    0.0000 C   0  0  0  0  0\n"
      "    2.2500    1.2000    0.0000 O   0  0  0  0  0\n"
      "    2.2500   -1.2000    0.0000 O   0  3  0  0  0\n"
      "  1  2  1  0\n"
      "  2  3  2  0\n"
      "  2  4  1  0\n";
  // The line of atom 4 has charge code 3, which means +1, while the CHG entry gives the same atom
  // -1: a reader that ignored the property block would get the wrong sign.
  const std::string props = "M  CHG  1   4  -1\nM  ISO  1   1  13\nM  END\n";
  Seed("chem", "ctab-properties", Byte(0) + acetate + props);
  Seed("chem", "molfile-properties", Byte(1) + "acetate\n  prog\n\n" + acetate + "M  RAD  1   2   2\n" + props);
  // Announces nine charges and lists fewer, names the atoms 0 and 99 in a table of four, has "x"
  // for a number, and ends without M  END.
  Seed("chem", "molfile-properties-damaged",
       Byte(1) + "acetate\n\n\n" + acetate +
           "M  CHG  9   4  -1   0   1  99   1   3  16   x\nM  ISO  1   1 -99\nM  CHGabc\n");
  // In the second record the line "M  CHG  1   1   1" follows a data header: it is text of that
  // data item, not a property of the molecule.
  Seed("chem", "sdfile-properties",
       Byte(2) + "one\n\n\n" + acetate + props + "> <MELTP>\n16.5\n\n$$$$\n" + "two\n\n\n" + acetate +
           "M  CHG  1   4  -1\n> <MELTP>\n1\nM  CHG  1   1   1\n$$$$\n");
  // The last two of the four lines break off early. Both keyword forms below share this table.
  const std::string atoms = "1 6 13 65 0 1.5 2.5 3.5 1 2 2\n2 8 16 65 3 4 5 6\n1\n1 2\n";
  Seed("chem", "contab", Byte(3) + "junk /OTHER text /CONTAB 4 2\n" + atoms);
  Seed("chem", "ctabg", Byte(4) + "/CTABG 4 2\n" + atoms);
}

}  // namespace

// Landmark documents have no writer in the library: written here in the reader's form.
void LandmarkSeeds() {
  // Three landmarks: one with a long list of attributes, one with just an element name in lower
  // case, and one with no attributes at all.
  const std::string lm =
      "<?xml version=\"1.0\"?>\n<gmlandmarks sig=\"zavrellon\" id=\"set1\">\n"
      "<landmark lat=\"47.5\" long=\"16.25\" alti=\"300\" class=\"2\" usertag=\"-4\" colorfg=\"FF00\" "
      "colorbg=\"0000ff\" size=\"6\" transp=\"TRUE\" dir=\"45\" leng=\"30\" element=\"SQUARE\" "
      "id=\"Peak &amp; hut\" date=\"20240229133005\" captext=\"Hut\" capsize=\"9\" capfnm=\"Arial\" "
      "capfgcol=\"ff\" capbgcol=\"ffffff\" captransp=\"false\" capdir=\"90\" capdx=\"-3\" capdy=\"4\" "
      "caphal=\"2\" capval=\"1\" capfst=\"0101\"/>\n"
      "<landmark element=\"star\"/>\n<landmark/>\n</gmlandmarks>\n";
  // In the first byte an even value means landmarks and bit 1 asks for the block "set1": 0 reads
  // the first block, 2 the named one. Both must find the block above.
  Seed("lmdocs", "landmarks", Byte(0) + lm);
  Seed("lmdocs", "landmarks-set1", Byte(2) + lm);
  // Bits 2 to 7 of the first byte: the share of 64 after which the document is cut as well.
  Seed("lmdocs", "landmarks-cut", Byte(0 | 37 << 2) + lm);
  qel::TSymbolRepository repo;
  // Only the first of the three entries is filled in; the other two are stored as the repository
  // created them.
  repo.SetNEntries(3);
  qel::TSymbol s = qel::DefaultSymbolRecord();
  s.Name = "Sym \"0\" <&>";
  s.Category = 100;
  repo.SetValues(1, s);
  repo.StoreOnFile(Tmp("s.xml"), "set1");
  Seed("lmdocs", "symbols", Byte(1) + FileBytes(Tmp("s.xml")));
  Seed("lmdocs", "symbols-set1", Byte(3) + FileBytes(Tmp("s.xml")));
  // The byte is 1 + 23 * 4 = 93: odd for symbols, bit 1 clear for the first block, and a share of
  // 23, so a document of 640 bytes is cut after 230.
  Seed("lmdocs", "symbols-cut", Byte(1 | 23 << 2) + FileBytes(Tmp("s.xml")));
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_make_corpus <corpus folder>\n");
    return 2;
  }
  // Has to come before the seed functions, which all write through Seed. Among themselves they can
  // run in any order, as none reads a scratch file of another.
  gCorpus = argv[1];
  ScannerSeeds();
  StreamSeeds();
  TextFileSeeds();
  EncodingSeeds();
  PaletteSeeds();
  FeatureSeeds();
  VectorSeeds();
  MatFileSeeds();
  XmlSeeds();
  LabelSeeds();
  HtmlSeeds();
  RegistrySeeds();
  ImageSeeds();
  GeoDBSeeds();
  CurveFitSeeds();
  ModelSeeds();
  GeoMapSeeds();
  ChemSeeds();
  LandmarkSeeds();
  return 0;
}
