// Landmarks: adding, finding and removing them, the landmark reader and the symbol drawing.
#include <algorithm>
#include <cmath>

#include "qel/base/Qel_dstruct.h"
#include "qel/base/Qel_streams.h"
#include "qel/geo/Qel_geomap/geomap.h"
#include "qel/geo/Qel_geomap/internal/caldoc.h"
#include "qel/geo/Qel_geomap/internal/clipdraw.h"
#include "qel/geo/Qel_geomap/internal/lmdoc.h"
#include "qel/geo/Qel_geomap/landmarks.h"
#include "qel/platform/graphics/canvas.h"
#include "qel/platform/rtl/numconv.h"
#include "qel/platform/rtl/textfile.h"

namespace qel {

namespace geomap_internal {

// Keeps the map's landmarks, reads them from an XML block and draws their symbols. FLandMarks
// grows in blocks and is usually longer than the list, so FNumLandMarks alone says how many
// entries count, and public indices start at 1 with 0 for none. Adding goes through
// LandMarkActionAllowed and then AppendLandMark, while the reader appends directly. Removal fills
// holes with landmarks from the end, which changes their order and makes remembered indices
// invalid. The symbol drawing works on its arguments alone and uses no map state.
std::string LandMarkLower(std::string_view Text) {
  std::string s(Text);
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

TLandMarkElement LandMarkKindFromName(const std::string& Text) {
  const std::string lower = LandMarkLower(Text);
  // The position in LMTypeNames is the enumeration value, so the table must keep the order of
  // TLandMarkElement. Unknown or empty names become a cross.
  for (size_t k = 0; k < LMTypeNames.size(); ++k)
    if (lower == LandMarkLower(LMTypeNames[k])) return static_cast<TLandMarkElement>(k);
  return lmCross;
}

// Expects a line already in lower case, so the id comes back in lower case too and must be
// compared with one prepared in the same way. A line without the tag gives an empty id.
std::string DocRootId(const std::string& LowerLine, std::string_view RootTag) {
  const size_t p = LowerLine.find("<" + std::string(RootTag));
  if (p == std::string::npos) return {};
  std::string attrs = LowerLine.substr(p + 1 + RootTag.size());
  // The last '>' ends the attributes and a closing '/' is dropped: <gmlandmarks id="alps"/> leaves
  // id="alps" to be scanned.
  const size_t end = attrs.rfind('>');
  if (end != std::string::npos) attrs.resize(end);
  if (!attrs.empty() && attrs.back() == '/') attrs.pop_back();
  return DocTrimmedId(UnescapeCalText(ScanForXMLAttrib(attrs, "id")));
}

int DocNextTag(TextFile& F, std::string& Attr, std::string& Content) {
  bool cut = false;
  const int tag = ReadNextTagInTextFile(F, std::span<const std::string_view>(GeoMapTags), Attr, Content, cut);
  // A tag that was cut off is reported as the last entry of GeoMapTags, which the landmark reader
  // treats as the end of the block.
  return cut ? static_cast<int>(GeoMapTags.size()) - 1 : tag;
}

int DocClampedDecimal(const std::string& Text, int Lo, int Hi) {
  // Scan positions count from 1, as in the other small readers below.
  int pos = 1;
  return std::clamp(ScanDecimalInString(Text, pos), Lo, Hi);
}

}  // namespace geomap_internal

namespace {

constexpr std::string_view kLandMarkNoMemory = "insufficient memory";
constexpr int kLandMarkArrayBlock = 1000;
// Starting value for the nearest search, compared with squared distances.
constexpr double kLandMarkFarAway = 1e10;

bool LandMarkInClass(const TLandMark& LM, int ClassFlag) {
  // Any flag outside 0 to 255 means every class, so -1 works as a wildcard, while 0 is a class
  // like the others.
  return ClassFlag < 0 || ClassFlag > 255 || LM.ClassFlag == ClassFlag;
}

// Squared distance in degrees. Callers compare squares and need no root: a landmark 1 degree of
// latitude and 2 of longitude away gives 5.
double LandMarkDist2(const TLandMark& LM, double Lat, double Long) {
  const double dLat = LM.Latitude - Lat;
  const double dLong = LM.Longitude - Long;
  return dLat * dLat + dLong * dLong;
}

// yyyymmddHHMMSS; anything else, or an impossible date or time, gives 0.
TDateTime LandMarkDateFromText(std::string_view Text, int& Error) {
  // Stays set on every early return and is cleared only when both date and time have been
  // accepted.
  Error = 1;
  // Only the first 14 characters are read; longer text is accepted and its rest ignored.
  if (Text.size() < 14) return 0.0;
  int v[6] = {};
  const int widths[6] = {4, 2, 2, 2, 2, 2};
  size_t pos = 0;
  for (int k = 0; k < 6; ++k) {
    for (int j = 0; j < widths[k]; ++j, ++pos) {
      const char c = Text[pos];
      if (c < '0' || c > '9') return 0.0;
      v[k] = v[k] * 10 + (c - '0');
    }
  }
  TDateTime d = 0.0, t = 0.0;
  if (!TryEncodeDate(v[0], v[1], v[2], d) || !TryEncodeTime(v[3], v[4], v[5], 0, t)) return 0.0;
  Error = 0;
  return ComposeDateTime(d, t);
}

int LandMarkDecimal(const std::string& Text) {
  int pos = 1;
  return ScanDecimalInString(Text, pos);
}

TColor LandMarkHex(const std::string& Text) {
  int pos = 1;
  return static_cast<TColor>(ScanHexInString(Text, pos));
}

double LandMarkFloat(const std::string& Text) {
  int pos = 1;
  const double v = ScanFloatInString(Text, true, dsBoth, pos);
  // Infinite and NaN values become 0. A NaN coordinate would fail every distance comparison, so
  // such a landmark could be neither found nor removed by position.
  return std::isfinite(v) ? v : 0.0;
}

// Builds one landmark from the attributes of its tag. Numbers come from a file, so sizes,
// directions, lengths and offsets are clamped to fixed limits rather than rejected, and a bad
// value does not lose the landmark.
TLandMark LandMarkFromAttributes(const std::string& Attr) {
  const auto a = [&Attr](std::string_view Name) { return ScanForXMLAttrib(Attr, Name); };
  TLandMark lm;
  lm.Latitude = LandMarkFloat(a("lat"));
  lm.Longitude = LandMarkFloat(a("long"));
  lm.Altitude = LandMarkFloat(a("alti"));
  // Keeps the low byte only, so a class of 300 is stored as 44.
  lm.ClassFlag = static_cast<uint8_t>(LandMarkDecimal(a("class")) & 0xFF);
  lm.Tag = LandMarkDecimal(a("usertag"));
  lm.SymbolProps.FGColor = LandMarkHex(a("colorfg"));
  lm.SymbolProps.BGColor = LandMarkHex(a("colorbg"));
  lm.SymbolProps.Size = geomap_internal::DocClampedDecimal(a("size"), 0, geomap_internal::kLMMaxSymbolSize);
  lm.SymbolProps.Transparent = geomap_internal::LandMarkLower(a("transp")).find("true") != std::string::npos;
  lm.SymbolProps.Direction =
      geomap_internal::DocClampedDecimal(a("dir"), -geomap_internal::kLMMaxDirection, geomap_internal::kLMMaxDirection);
  lm.SymbolProps.Length = geomap_internal::DocClampedDecimal(a("leng"), 0, geomap_internal::kLMMaxArrowLength);
  lm.SymbolProps.Kind = geomap_internal::LandMarkKindFromName(a("element"));
  lm.Identifier = a("id");
  int dateError = 0;
  // The error flag is not used further: a landmark with an unreadable date is kept with a time of
  // 0.
  lm.Time = LandMarkDateFromText(a("date"), dateError);
  lm.Caption.Text = a("captext");
  lm.Caption.Size = geomap_internal::DocClampedDecimal(a("capsize"), 0, geomap_internal::kLMMaxCaptionSize);
  lm.Caption.FontName = a("capfnm");
  lm.Caption.FGColor = LandMarkHex(a("capfgcol"));
  lm.Caption.BGColor = LandMarkHex(a("capbgcol"));
  lm.Caption.Transparent = geomap_internal::LandMarkLower(a("captransp")).find("true") != std::string::npos;
  lm.Caption.Direction = geomap_internal::DocClampedDecimal(a("capdir"), -geomap_internal::kLMMaxDirection,
                                                            geomap_internal::kLMMaxDirection);
  lm.Caption.dx = geomap_internal::DocClampedDecimal(a("capdx"), -geomap_internal::kLMMaxCaptionOffset,
                                                     geomap_internal::kLMMaxCaptionOffset);
  lm.Caption.dy = geomap_internal::DocClampedDecimal(a("capdy"), -geomap_internal::kLMMaxCaptionOffset,
                                                     geomap_internal::kLMMaxCaptionOffset);
  // Ordinals outside the enumerations fall back to the first value.
  const int hal = LandMarkDecimal(a("caphal")) & 0xFF;
  lm.Caption.HAlignment = hal <= taCenter ? static_cast<TAlignment>(hal) : taLeftJustify;
  const int val = LandMarkDecimal(a("capval")) & 0xFF;
  lm.Caption.VAlignment = val <= vaBottom ? static_cast<TVerticalAlignment>(val) : vaTop;
  // One character per style in the order bold, italic, underline, strikeout: "1010" is bold and
  // underlined. A shorter text leaves the remaining styles off.
  const std::string fst = a("capfst");
  const TFontStyle styles[4] = {fsBold, fsItalic, fsUnderline, fsStrikeOut};
  for (size_t k = 0; k < 4 && k < fst.size(); ++k)
    if (fst[k] == '1') lm.Caption.FontStyles.Include(styles[k]);
  return lm;
}

}  // namespace

// --- Adding ------------------------------------------------------------------------------------

bool TGeoMap::LandMarkActionAllowed(TLandMarkAction Action, const TLandMark& LandMark) {
  // Without a handler everything is allowed. A handler can veto through the reference, and it is
  // asked before the list changes.
  bool allowed = true;
  if (OnLandMarkAction) OnLandMarkAction(this, allowed, Action, LandMark);
  return allowed;
}

// Neither asks the handler nor repaints; both are left to the caller. LandMark must not refer to
// an element of FLandMarks, since the resize may move the array before the copy is made.
void TGeoMap::AppendLandMark(const TLandMark& LandMark) {
  const int n = FNumLandMarks + 1;
  // Rounds up to whole blocks: the 1000th landmark still fits into 1000 entries, the 1001st asks
  // for 2000.
  const size_t need = static_cast<size_t>((n - 1) / kLandMarkArrayBlock + 1) * kLandMarkArrayBlock;
  if (FLandMarks.size() < need)
    AllocOrRaise<EQELGeoMapError>(
        *this, [this, need] { FLandMarks.resize(need); }, kLandMarkNoMemory);
  FLandMarks[static_cast<size_t>(n - 1)] = LandMark;
  // Counted only once it is stored, so a failed allocation leaves the list as it was.
  FNumLandMarks = n;
}

void TGeoMap::ResetLandMarkArray() {
  AllocOrRaise<EQELGeoMapError>(
      *this,
      [this] {
        // The new block is allocated before the swap, so a failure keeps the old array, and the
        // old memory is released with the local vector. The count is not touched here; callers
        // have already set it to 0.
        std::vector<TLandMark> fresh(kLandMarkArrayBlock);
        FLandMarks.swap(fresh);
      },
      kLandMarkNoMemory);
}

void TGeoMap::AddLandMark(double Lat, double Long, double Altitude, TLandMarkElement Element, uint8_t ClassFlag,
                          const TLMIdentifier& Identifier, TDateTime Time, int Tag, TColor ColorFG, TColor ColorBG,
                          int Size, bool Transparent, int Direction, int Length) {
  // Starting from the default landmark supplies what the parameters do not cover, here the whole
  // caption.
  TLandMark lm = FDefaultLM;
  lm.Latitude = Lat;
  lm.Longitude = Long;
  lm.Altitude = Altitude;
  lm.ClassFlag = ClassFlag;
  lm.Tag = Tag;
  lm.Identifier = Identifier;
  lm.Time = Time;
  // Filled by position, so the values must stay in the order in which TSymbolProperties declares
  // its fields.
  lm.SymbolProps = TSymbolProperties{Element, Size, ColorFG, ColorBG, Transparent, Direction, Length};
  if (!LandMarkActionAllowed(lmaAdd, lm)) return;
  AppendLandMark(lm);
  Invalidate();
}

void TGeoMap::AddLandMark(double Lat, double Long, double Altitude) {
  const TSymbolProperties& s = FDefaultLM.SymbolProps;
  AddLandMark(Lat, Long, Altitude, s.Kind, FDefaultLM.ClassFlag, FDefaultLM.Identifier, FDefaultLM.Time, FDefaultLM.Tag,
              s.FGColor, s.BGColor, s.Size, s.Transparent, s.Direction, s.Length);
}

void TGeoMap::AddLandMark(double Lat, double Long, double Altitude, const TLMIdentifier& Identifier, TDateTime Time) {
  const TSymbolProperties& s = FDefaultLM.SymbolProps;
  AddLandMark(Lat, Long, Altitude, s.Kind, FDefaultLM.ClassFlag, Identifier, Time, FDefaultLM.Tag, s.FGColor, s.BGColor,
              s.Size, s.Transparent, s.Direction, s.Length);
}

void TGeoMap::AddLandMark(double Lat, double Long, double Altitude, const std::string& CaptionText, int CaptionSize,
                          TColor CaptionColor) {
  AddLandMark(Lat, Long, Altitude, FDefaultLM.Identifier, FDefaultLM.Time, CaptionText, CaptionSize, CaptionColor);
}

void TGeoMap::AddLandMark(double Lat, double Long, double Altitude, const TLMIdentifier& Identifier, TDateTime Time,
                          const std::string& CaptionText, int CaptionSize, TColor CaptionColor) {
  // This variant sets the caption and takes symbol, class and tag from the default landmark.
  TLandMark lm = FDefaultLM;
  lm.Latitude = Lat;
  lm.Longitude = Long;
  lm.Altitude = Altitude;
  lm.Identifier = Identifier;
  lm.Time = Time;
  lm.Caption.Text = CaptionText;
  lm.Caption.Size = CaptionSize;
  lm.Caption.FGColor = CaptionColor;
  if (!LandMarkActionAllowed(lmaAdd, lm)) return;
  AppendLandMark(lm);
  Invalidate();
}

// --- Finding and removing ----------------------------------------------------------------------

int TGeoMap::FindLandMark(double Lat, double Long, int ClassFlag) const {
  int best = 0;
  double bestDist = kLandMarkFarAway;
  for (int i = 0; i < FNumLandMarks; ++i) {
    const TLandMark& lm = FLandMarks[static_cast<size_t>(i)];
    if (!LandMarkInClass(lm, ClassFlag)) continue;
    const double d = LandMarkDist2(lm, Lat, Long);
    // The strict comparison gives a tie to the landmark with the lower index.
    if (d < bestDist) {
      bestDist = d;
      best = i + 1;
    }
  }
  return best;
}

// Works in two passes: first every landmark is tested and marked, then the list is closed up. The
// condition and the handler therefore see the list unchanged, with each landmark offered once at
// most.
int TGeoMap::RemoveMarkedLandMarks(const std::function<bool(const TLandMark&)>& Condition) {
  if (FNumLandMarks <= 0) return 0;
  // Reset because landmarks may be about to move to other indices.
  FHighLM = 0;
  TBitFld marked;
  // Bits are numbered like the landmarks, from 1, so one more is needed and bit 0 stays unused.
  marked.SetSize(FNumLandMarks + 1);
  int count = 0;
  for (int i = 1; i <= FNumLandMarks; ++i) {
    const TLandMark& lm = FLandMarks[static_cast<size_t>(i - 1)];
    // The condition is tested first, so the handler is asked only about landmarks that would
    // really go.
    if (Condition(lm) && LandMarkActionAllowed(lmaRemove, lm)) {
      marked.SetBit(i, true);
      ++count;
    }
  }
  if (count == FNumLandMarks) {
    FNumLandMarks = 0;
  } else if (count > 0) {
    // Fill holes near the front with the last kept landmarks: one copy per hole.
    int front = 0;
    // With A B C D E and marks on 2 and 5, back passes over E to D, D is copied into hole 2, and
    // the scans then cross at C. Three remain, as A D C.
    int back = FNumLandMarks;
    for (;;) {
      ++front;
      while (front <= FNumLandMarks && !marked.GetBit(front)) ++front;
      while (back >= 1 && marked.GetBit(back)) --back;
      // Once the scans have crossed, everything up to back is kept and everything behind it is
      // free.
      if (back < front) break;
      FLandMarks[static_cast<size_t>(front - 1)] = FLandMarks[static_cast<size_t>(back - 1)];
      // The moved landmark's old place now counts as a hole, so the backward scan passes it, and
      // the filled one no longer does.
      marked.SetBit(back, true);
      marked.SetBit(front, false);
    }
    FNumLandMarks = back;
  }
  if (FNumLandMarks == 0) ResetLandMarkArray();
  Invalidate();
  return count;
}

int TGeoMap::RemoveLandMark(double Lat, double Long, int ClassFlag, double Radius) {
  // Squared once to match LandMarkDist2. The comparison is strict, so a radius of 0 removes
  // nothing.
  const double r2 = Radius * Radius;
  return RemoveMarkedLandMarks(
      [&](const TLandMark& lm) { return LandMarkInClass(lm, ClassFlag) && LandMarkDist2(lm, Lat, Long) < r2; });
}

int TGeoMap::RemoveLandMark(const TRectDouble& Rect, int ClassFlag) {
  return RemoveMarkedLandMarks([&](const TLandMark& lm) {
    // Landmarks exactly on an edge stay. Top is the larger latitude, so a rectangle with Top below
    // Bottom matches nothing.
    return LandMarkInClass(lm, ClassFlag) && Rect.Left < lm.Longitude && lm.Longitude < Rect.Right &&
           Rect.Bottom < lm.Latitude && lm.Latitude < Rect.Top;
  });
}

void TGeoMap::RemoveAllLandMarks(uint8_t ClassFlag) {
  RemoveMarkedLandMarks([ClassFlag](const TLandMark& lm) { return lm.ClassFlag == ClassFlag; });
}

void TGeoMap::RemoveAllLandMarks() {
  // Drops the whole list at once, without offering the landmarks to the handler one by one.
  FNumLandMarks = 0;
  ResetLandMarkArray();
  Invalidate();
}

// Returns the index that was removed, or 0 if it was out of range or the handler refused.
int TGeoMap::RemoveOneLandMark(int Index) {
  if (FNumLandMarks <= 0) return 0;
  FHighLM = 0;
  int result = 0;
  if (Index >= 1 && Index <= FNumLandMarks &&
      LandMarkActionAllowed(lmaRemove, FLandMarks[static_cast<size_t>(Index - 1)])) {
    // The last landmark moves into the gap, so it answers to Index afterwards. If the last one
    // itself goes, shortening the list is enough.
    if (Index != FNumLandMarks)
      FLandMarks[static_cast<size_t>(Index - 1)] = FLandMarks[static_cast<size_t>(FNumLandMarks - 1)];
    --FNumLandMarks;
    result = Index;
  }
  if (FNumLandMarks == 0) ResetLandMarkArray();
  Invalidate();
  return result;
}

int TGeoMap::RemoveLandMark(int LmIndex) { return RemoveOneLandMark(LmIndex); }

int TGeoMap::RemoveLandMark(double Lat, double Long, int ClassFlag) {
  if (FNumLandMarks <= 0) return 0;
  // When nothing is found the index is 0, which RemoveOneLandMark rejects, so the result is 0 as
  // well.
  return RemoveOneLandMark(FindLandMark(Lat, Long, ClassFlag));
}

void TGeoMap::RemoveLastLandMark() {
  if (FNumLandMarks > 0) {
    FHighLM = 0;
    if (LandMarkActionAllowed(lmaRemove, FLandMarks[static_cast<size_t>(FNumLandMarks - 1)])) --FNumLandMarks;
  }
  if (FNumLandMarks == 0) ResetLandMarkArray();
  Invalidate();
}

// --- Reading -----------------------------------------------------------------------------------

bool TGeoMap::LoadLandMarks(const std::string& FName, const std::string& DataID) {
  TextFile f(FName);
  try {
    // A file that cannot be opened gives false and leaves the current landmarks alone.
    f.Reset();
  } catch (const EInOutError&) {
    return false;
  }
  const bool result = ReadLandMarksFromOpenXMLFile(f, DataID);
  f.CloseFile();
  Invalidate();
  return result;
}

bool TGeoMap::ReadLandMarksFromOpenXMLFile(TextFile& F, const std::string& DataID) {
  // Only an empty id takes any block; blanks (not tabs) around an id do not count.
  const std::string wanted = geomap_internal::DocWantedId(DataID);
  bool found = false;
  std::string line;
  while (!found && !F.Eof()) {
    F.ReadLn(line);
    // Only the search for the block uses the lower-case copy; the landmarks themselves are read
    // from the file with their case intact.
    const std::string lower = geomap_internal::LandMarkLower(line);
    if (lower.find("<gmlandmarks") == std::string::npos || lower.find("zavrellon") == std::string::npos) continue;
    found = DataID.empty() || geomap_internal::DocRootId(lower, "gmlandmarks") == wanted;
  }
  // Returns before the list is cleared, so a file without the wanted block does not cost the user
  // the landmarks already there.
  if (!found) return false;
  // From here on the block replaces the list instead of adding to it.
  FNumLandMarks = 0;
  ResetLandMarkArray();
  for (;;) {
    std::string attr, content;
    const int tag = geomap_internal::DocNextTag(F, attr, content);
    // A tag that was cut off or not found ends the reading. Landmarks read up to that point are
    // kept and the result is still true.
    if (tag < 0 || tag >= static_cast<int>(GeoMapTags.size()) - 1) break;
    const std::string_view name = GeoMapTags[static_cast<size_t>(tag)];
    if (name == "/gmlandmarks" || name == "/geomap") break;
    // Appended directly, without asking the handler. Other tags inside the block are skipped.
    if (name == "landmark") AppendLandMark(LandMarkFromAttributes(attr));
  }
  return true;
}

// --- Drawing -----------------------------------------------------------------------------------

namespace {

using geomap_internal::TWidePoint;

// A barb of length S in direction T (radians): each term rounded before the sign is applied.
TWidePoint LandMarkBarb(int64_t S, double T) { return TWidePoint{Round(S * std::sin(T)), -Round(S * std::cos(T))}; }

void LandMarkLine(TCanvas* C, int64_t X1, int64_t Y1, int64_t X2, int64_t Y2) {
  geomap_internal::WideLine(C, TWidePoint{X1, Y1}, TWidePoint{X2, Y2});
}

void LandMarkPlusLines(TCanvas* C, int64_t X, int64_t Y, int64_t S) {
  LandMarkLine(C, X, Y - S, X, Y + S + 1);
  LandMarkLine(C, X - S, Y, X + S + 1, Y);
}

void LandMarkSquareOutline(TCanvas* C, int64_t X, int64_t Y, int64_t S) {
  // The first corner is repeated as the fifth point to close the outline.
  const TWidePoint pts[5] = {{X - S, Y - S}, {X - S, Y + S}, {X + S, Y + S}, {X + S, Y - S}, {X - S, Y - S}};
  geomap_internal::WidePolyline(C, pts);
}

}  // namespace

void DrawLandMarkSymbolOnCanvas(TCanvas* Canvas, int X0, int Y0, TLandMarkElement Kind, TColor FGColor, TColor BGColor,
                                int Size, int Direction, int Length, bool Transparent) {
  if (Canvas == nullptr) return;
  // In 64 bits: a size or length of the whole integer range, at any position, reaches beyond
  // the canvas's coordinates, and the wide figures clip what lies there.
  const int64_t X = X0, Y = Y0, S = Size, L = Length;
  // Degrees clockwise from straight up: x grows with the sine and y shrinks with the cosine, so 90
  // points to the right.
  const double a = Direction / 180.0 * M_PI;
  TPen* pen = Canvas->Pen();
  TBrush* brush = Canvas->Brush();
  switch (Kind) {
    case lmPlus:
      if (!Transparent) {
        pen->SetColor(BGColor);
        // Nine copies in the background colour, shifted by up to one pixel each way, form a border
        // that sets the symbol off from the map. The foreground stroke comes last, on top.
        for (int dx = -1; dx <= 1; ++dx)
          for (int dy = -1; dy <= 1; ++dy) LandMarkPlusLines(Canvas, X + dx, Y + dy, S);
      }
      pen->SetColor(FGColor);
      LandMarkPlusLines(Canvas, X, Y, S);
      break;
    case lmSquare:
    case lmCrossBox:
      if (Transparent) {
        pen->SetColor(FGColor);
        LandMarkSquareOutline(Canvas, X, Y, S);
        if (Kind == lmCrossBox) {
          LandMarkLine(Canvas, X - S, Y - S, X + S, Y + S);
          LandMarkLine(Canvas, X - S, Y + S, X + S, Y - S);
        }
      } else {
        // The outer outline is in the background colour; the filled rectangle with the foreground
        // edge lies one pixel inside it.
        pen->SetColor(BGColor);
        LandMarkSquareOutline(Canvas, X, Y, S);
        pen->SetColor(FGColor);
        brush->SetColor(BGColor);
        geomap_internal::WideRectangle(Canvas, X - S + 1, Y - S + 1, X + S, Y + S);
        if (Kind == lmCrossBox) {
          LandMarkLine(Canvas, X - S + 1, Y + S - 1, X + S, Y - S);
          LandMarkLine(Canvas, X + S - 1, Y + S - 1, X - S, Y - S);
        }
      }
      break;
    case lmTriangle: {
      // A corner at distance S from the centre. For direction 0 and size 10 the three are (X, Y -
      // 10), (X + 9, Y + 5) and (X - 9, Y + 5).
      const auto corner = [&](double t) {
        return TWidePoint{Round(double(X) + double(S) * std::sin(t)), Round(double(Y) - double(S) * std::cos(t))};
      };
      const double third = 2.0 * M_PI / 3.0;
      const TWidePoint pts[4] = {corner(a), corner(a + third), corner(a - third), corner(a)};
      pen->SetColor(FGColor);
      if (Transparent) {
        geomap_internal::WidePolyline(Canvas, pts);
      } else {
        brush->SetColor(BGColor);
        // Takes three points, without the repeated first corner that the open polyline needs.
        geomap_internal::WidePolygon(Canvas, std::span<const TWidePoint>(pts, 3));
      }
      break;
    }
    case lmCircle:
      pen->SetColor(FGColor);
      if (Transparent) {
        // Outline only; the caller's brush style comes back, or every later filled symbol on
        // this canvas would be drawn hollow.
        const TBrushStyle style = brush->Style();
        brush->SetStyle(bsClear);
        geomap_internal::WideCircle(Canvas, X, Y, S);
        brush->SetStyle(style);
      } else {
        brush->SetColor(BGColor);
        geomap_internal::WideCircle(Canvas, X, Y, S);
      }
      break;
    case lmArrowFrom:
    case lmArrowTo: {
      // The far end of the shaft, L pixels from the landmark in its direction: length 50 and
      // direction 90 give (X + 50, Y). Both arrow kinds use it.
      const TWidePoint e{Round(double(X) + double(L) * std::sin(a)), Round(double(Y) - double(L) * std::cos(a))};
      const double barb = 20.0 / 180.0 * M_PI;
      const TWidePoint h1 = LandMarkBarb(S, a + barb);
      const TWidePoint h2 = LandMarkBarb(S, a - barb);
      pen->SetColor(FGColor);
      TWidePoint tip, p1, p2;
      // The kinds differ in where the head sits. Here it is at the far end, so the barbs are
      // subtracted to run back towards the landmark; in the other case it is at the landmark and
      // they are added to run out along the shaft.
      if (Kind == lmArrowFrom) {
        LandMarkLine(Canvas, X, Y, e.X, e.Y);
        tip = e;
        p1 = TWidePoint{e.X - h1.X, e.Y - h1.Y};
        p2 = TWidePoint{e.X - h2.X, e.Y - h2.Y};
      } else {
        LandMarkLine(Canvas, e.X, e.Y, X, Y);
        tip = TWidePoint{X, Y};
        p1 = TWidePoint{X + h1.X, Y + h1.Y};
        p2 = TWidePoint{X + h2.X, Y + h2.Y};
      }
      if (Transparent) {
        LandMarkLine(Canvas, tip.X, tip.Y, p1.X, p1.Y);
        LandMarkLine(Canvas, tip.X, tip.Y, p2.X, p2.Y);
      } else {
        brush->SetColor(BGColor);
        const TWidePoint pts[3] = {tip, p1, p2};
        geomap_internal::WidePolygon(Canvas, pts);
      }
      break;
    }
    case lmSpade:
      pen->SetColor(FGColor);
      // Both branches draw the same diamond with corners S pixels from the centre; only the
      // outline has to repeat its first point.
      if (Transparent) {
        const TWidePoint pts[5] = {{X, Y - S}, {X + S, Y}, {X, Y + S}, {X - S, Y}, {X, Y - S}};
        geomap_internal::WidePolyline(Canvas, pts);
      } else {
        brush->SetColor(BGColor);
        const TWidePoint pts[4] = {{X + S, Y}, {X, Y + S}, {X - S, Y}, {X, Y - S}};
        geomap_internal::WidePolygon(Canvas, pts);
      }
      break;
    case lmCross:
      // The same border of nine shifted copies as for the plus, here for two diagonals.
      if (!Transparent) {
        pen->SetColor(BGColor);
        for (int dx = -1; dx <= 1; ++dx) {
          for (int dy = -1; dy <= 1; ++dy) {
            LandMarkLine(Canvas, X + S + dx, Y - S + dy, X - S + dx - 1, Y + S + dy + 1);
            LandMarkLine(Canvas, X - S + dx, Y - S + dy, X + S + dx + 1, Y + S + dy + 1);
          }
        }
      }
      pen->SetColor(FGColor);
      LandMarkLine(Canvas, X - S, Y - S, X + S + 1, Y + S + 1);
      LandMarkLine(Canvas, X - S, Y + S, X + S + 1, Y - S - 1);
      break;
    // User-defined and unknown kinds draw nothing here and leave pen and brush untouched.
    case lmUserDef:
    default: break;
  }
}

}  // namespace qel
