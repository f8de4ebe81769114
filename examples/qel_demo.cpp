// A small host program: one job of each library as a newcomer meets it. The base and array
// routines (scanning, formatting, sorting, check sums); a test statistic with its p-value; a
// spectrum; a UTM conversion; a molfile read with its rings and formula; a synthetic map and a
// structure drawing written to PNG files (into the folder given as the first argument, else a
// folder under the system's temporary directory).
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <string>

#include "qel/base/Qel_dstruct.h"
#include "qel/base/Qel_qelbase.h"
#include "qel/base/Qel_qelcolors.h"
#include "qel/base/Qel_stringl.h"
#include "qel/base/Qel_univconst.h"
#include "qel/chem/Qel_CData.h"
#include "qel/chem/Qel_ChemGrph.h"
#include "qel/chem/Qel_cform.h"
#include "qel/chem/Qel_cstruct.h"
#include "qel/geo/Qel_geobasics.h"
#include "qel/geo/Qel_geomap.h"
#include "qel/math/Qel_fourier.h"
#include "qel/math/Qel_math1.h"
#include "qel/math/Qel_openarrays.h"
#include "qel/math/Qel_statis.h"
#include "qel/platform/graphics/images.h"

namespace {
void Feedback(double StateCnt) { std::printf("  progress step %.0f\n", StateCnt); }

// Naphthalene as a molfile: two fused six-rings.
constexpr const char* kNaphthalene = R"(naphthalene
  qel_demo

 10 11  0  0  0  0  0  0  0  0999 V2000
    1.2124    0.7000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.2124   -0.7000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.0000   -1.4000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -1.2124   -0.7000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -1.2124    0.7000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.0000    1.4000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -2.4249   -1.4000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -3.6373   -0.7000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -3.6373    0.7000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -2.4249    1.4000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  2  0
  2  3  1  0
  3  4  2  0
  4  5  1  0
  5  6  2  0
  6  1  1  0
  4  7  1  0
  7  8  2  0
  8  9  1  0
  9 10  2  0
 10  5  1  0
M  END
)";

void SavePng(const qel::TBitmap* Picture, const std::filesystem::path& File) {
  qel::TPngImage png;
  png.Assign(Picture);
  png.SaveToFile(File.string());
  std::printf("  wrote %s\n", File.string().c_str());
}
}  // namespace

int main(int argc, char** argv) {
  using namespace qel;
  namespace fs = std::filesystem;
  MathFeedBackProc = Feedback;

  const std::string text = "  12.5, -3e2, 7., 0.125";
  std::printf("scanning \"%s\"\n", text.c_str());
  int pos = 1;
  double sum = 0;
  while (pos <= static_cast<int>(text.size())) {
    const int before = pos;
    const double v = ScanFloatInString(text, true, dsDot, pos);
    if (pos == before) break;  // nothing read: end of the numbers
    sum += v;
    std::printf("  value %s  (%s)\n", strff(v, 10, 3).c_str(), AutoFormatData(v, 4).c_str());
    ProcStat += 1.0;
    if (MathFeedBackProc) MathFeedBackProc(ProcStat.load());
    if (pos <= static_cast<int>(text.size()) && text[static_cast<size_t>(pos - 1)] == ',') ++pos;
  }
  std::printf("sum %s, grouped %s\n", FormatData(sum, 12, 2).c_str(), IntToStrGrouped(1234567, ',').c_str());
  std::printf("ln 1000! = %s\n", SigDigStr(uc_LnFactorial[1000], 12, 10, true).c_str());
  std::printf("elapsed %s\n", TimeString(3725.5, 0).c_str());

  // Sort with progress reports, then a compensated sum.
  TDoubleArray data = {5.5, -1.0, 3.25, 9.0, 0.5, 2.0};
  SortArray(data, true);
  TKahanSum kahan;
  for (double v : data) kahan.Add(v);
  std::printf("sorted:");
  for (double v : data) std::printf(" %s", AutoFormatData(v, 3).c_str());
  std::printf("  (sum %s)\n", AutoFormatData(kahan.Sum, 4).c_str());

  // A 2 x 3 array transposed in place.
  TDouble2DArray grid = {{1, 2, 3}, {4, 5, 6}};
  TransposeArray(grid);
  std::printf("transposed: %zu columns of %zu rows\n", grid.size(), grid[0].size());

  // Check sums, a colour name and a pattern search.
  const std::string check = "123456789";
  const TBytes bytes(check.begin(), check.end());
  std::printf("CRC-32 of \"%s\": %08X, SHA-1 of \"abc\": %s\n", check.c_str(), CRC32ofBuffer(bytes, 9),
              SHA1DigestToHex(SHA1FromString(std::string_view("abc"))).c_str());
  std::printf("red is %s\n", ObtainColorName(clRed, true).c_str());
  TGrep grep;
  grep.SetRegExp("[0-9]+\\.[0-9]*");
  int where = 0;
  if (grep.MatchString("version 12.5 of 2026", where))
    std::printf("pattern found at %d..%d\n", grep.MatchStartPos(), grep.MatchEndPos());

  MathFeedBackProc = nullptr;  // the remaining jobs run quietly

  // Statistics: is y correlated with x? Pearson's r and the p-value of rho = 0.
  const TDoubleArray x = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  const TDoubleArray y = {2.1, 3.9, 6.2, 7.8, 10.1, 12.2, 13.8, 16.1, 18.0, 19.9};
  double r = 0, p = 0;
  if (CorrTest(x, y, 0.0, r, p) == 0) std::printf("correlation r = %.6f, p = %.3g\n", r, p);

  // A spectrum: 256 samples of a sine with 20 periods; the strongest line is line 20.
  TFastFourier fft;
  fft.SetSpectrumSize(256);
  fft.SetWeightingWindow(fwRectangle);
  for (int i = 1; i <= 256; ++i) fft.SetRealSpec(i, std::sin(2 * std::numbers::pi * 20 * (i - 1) / 256.0));
  fft.Transform();
  int peak = 0;
  for (int line = 1; line <= 128; ++line)
    if (fft.PowerSpec(line) > fft.PowerSpec(peak)) peak = line;
  std::printf("spectrum: strongest line %d of 128 (power %.3f)\n", peak, fft.PowerSpec(peak));

  // Geodesy: the UTM coordinates of Vienna's St. Stephen's Cathedral.
  int zone = 0;
  double east = 0, north = 0;
  LatLongToUTM(48.20849, 16.37208, gelWGS84, zone, east, north);
  std::printf("UTM: zone %d, easting %.1f m, northing %.1f m\n", zone, east, north);

  // Chemistry: a molfile read into the structure drawing's table (the control owns it), its
  // smallest set of smallest rings, formula and weight.
  TChemGraph graph;
  graph.SetWidth(320);
  graph.SetHeight(200);
  graph.SetColorBkg(clWhite);
  TCTab* ctab = graph.Structure;
  TStringStream molfile(kNaphthalene);
  if (ctab->ReadFromMDLMolStream(&molfile)) {
    RingListType rings;
    const int n = ctab->FindSSSR(rings);
    std::printf("%s: %d atoms, %d rings (sizes", ctab->StrucName().c_str(), ctab->NAtoms(), n);
    for (int i = 0; i < n; ++i) std::printf(" %d", rings.RList[static_cast<size_t>(i)].RingSize);
    TFormulaRec formula;
    std::string text;
    if (ctab->CalcMolecularFormula(formula))
      for (int i = 0; i < formula.FLeng; ++i)
        text +=
            CElemSymb(formula.AtNum[static_cast<size_t>(i)]) +
            (formula.AtCnt[static_cast<size_t>(i)] > 1 ? std::to_string(formula.AtCnt[static_cast<size_t>(i)]) : "");
    std::printf("), %s, %.3f g/mol\n", text.c_str(), ctab->CalcChemMolWeight());
  }

  // Pictures: a synthetic map with its grid, and the structure as the control draws it.
  const fs::path out = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "qel_demo";
  fs::create_directories(out);
  std::printf("pictures:\n");
  TGeoMap map;
  map.CreateEmptyMapInMemory(46, 9, 49, 17, 1, 2, 640, 400, true, nullptr);
  int px = 0, py = 0;
  if (map.CalcPixelCoords(48.20849, 16.37208, px, py)) {  // the map is calibrated: mark Vienna
    TCanvas* canvas = map.MapBitmap()->Canvas();
    canvas->Brush()->SetColor(clRed);
    canvas->Ellipse(px - 4, py - 4, px + 5, py + 5);
    canvas->Brush()->SetStyle(bsClear);
    canvas->TextOut(px - 50, py + 6, "Vienna");
  }
  SavePng(map.MapBitmap(), out / "map.png");
  ctab->Changed();  // repaints the control
  SavePng(&graph.Surface(), out / "naphthalene.png");
  return 0;
}
