/*
 * Turns text in a logical font into metrics, widths and blended pixels. A font name picks one of
 * three families, the bold style picks one of its two files, and Resolve turns the font's height
 * into a pixel size and sets it on the shared FreeType face. Advance and Glyph then work from that
 * resolved state through their own caches. The public functions that use the engine hold its lock
 * from Resolve to their last use of the face, because face size, transform and glyph slot are
 * shared by all callers. Metrics, measuring and drawing go through the same Resolve, so their
 * numbers agree.
 */
#include "qel/platform/graphics/internal/fonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <unordered_map>

#include "qel/platform/rtl/strutils.h"

namespace qel::graphics_internal {

namespace {

struct NameMap {
  const char* Name;
  FontFamily Family;
};

// Windows font names and the DejaVu family drawn for them.
constexpr NameMap kNames[] = {
    {"DejaVu Sans", ffSans},
    {"DejaVu Serif", ffSerif},
    {"DejaVu Sans Mono", ffMono},
    {"Arial", ffSans},
    {"Calibri", ffSans},
    {"Helvetica", ffSans},
    {"Microsoft Sans Serif", ffSans},
    {"MS Sans Serif", ffSans},
    {"Segoe UI", ffSans},
    {"System", ffSans},
    {"Tahoma", ffSans},
    {"Verdana", ffSans},
    {"Cambria", ffSerif},
    {"Georgia", ffSerif},
    {"MS Serif", ffSerif},
    {"Times", ffSerif},
    {"Times New Roman", ffSerif},
    {"Consolas", ffMono},
    {"Courier", ffMono},
    {"Courier New", ffMono},
    {"Fixedsys", ffMono},
    {"Lucida Console", ffMono},
};

// Regular and bold file of each family.
constexpr const char* kFiles[3][2] = {{"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"},
                                      {"DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf"},
                                      {"DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf"}};

constexpr const char* kFontDirs[] = {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu",
                                     "/usr/share/fonts/TTF", "/usr/share/fonts/truetype", "/usr/local/share/fonts"};

// The first directory that holds the file wins, and subdirectories are not searched. Returns an
// empty string when none has it.
std::string FindFontFile(const char* File) {
  std::error_code ec;
  for (const char* dir : kFontDirs) {
    const std::filesystem::path p = std::filesystem::path(dir) / File;
    // The error_code overload reports an unreadable directory as "not a file" instead of throwing.
    if (std::filesystem::is_regular_file(p, ec)) return p.string();
  }
  return {};
}

// Slant of the drawn italic (about 11 degrees).
constexpr double kItalicSlant = 0.2;

struct GlyphBitmap {
  // Left and Top place the bitmap relative to the glyph's origin on the base line; Top counts
  // upwards.
  int Left = 0, Top = 0, Width = 0, Rows = 0;
  std::vector<uint8_t> Coverage;  // 0 .. 255, Rows x Width
};

// What a piece of text needs of the engine: a face at a character height.
struct Resolved {
  // Borrowed from the engine, which frees it.
  FT_Face Face = nullptr;
  // Family * 2, plus 1 for bold: 0 .. 5.
  int FaceIx = 0;
  int Em = 0;
  // Both in pixels and normally positive: Ascent above the base line, Descent below it.
  int Ascent = 0, Descent = 0;
  double Scale = 0;  // pixels per font unit
  bool Mono = false, Italic = false;
  int Orientation = 0;  // tenths of a degree, 0 .. 3599
};

// Owns the FreeType library, up to six faces and both caches. Its methods take no lock themselves;
// callers hold Lock throughout.
class Engine {
 public:
  ~Engine() {
    // Faces go before the library, since FT_Done_FreeType would free them too and leave these
    // pointers dangling.
    for (FT_Face f : FFaces)
      if (f != nullptr) FT_Done_Face(f);
    if (FLib != nullptr) FT_Done_FreeType(FLib);
  }

  std::mutex Lock;

  // Face and size for the font; false when its file cannot be had.
  bool Resolve(const TFont& Font, Resolved& R) {
    const FontFamily fam = FamilyOfName(Font.Name());
    const bool bold = Font.Style().Contains(fsBold);
    int ix = fam * 2 + (bold ? 1 : 0);
    FT_Face face = GetFace(ix);
    // Without a bold file the regular one stands in. ix changes with it, so cache keys and the
    // reported weight describe the face really used.
    if (face == nullptr && bold) face = GetFace(ix = fam * 2);
    if (face == nullptr) return false;
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // Font units per character height. The Windows ascent and descent of the OS/2 table are
    // preferred over the face's own, whose descender is negative below the base line, hence the
    // sign change.
    const double upem = face->units_per_EM > 0 ? face->units_per_EM : 2048;
    const double asc = os2 != nullptr ? os2->usWinAscent : double(face->ascender);
    const double desc = os2 != nullptr ? os2->usWinDescent : -double(face->descender);
    int em;
    // A negative height is the character height itself, a positive one the whole cell, and 0 means
    // 8 points. With 2000 units per em and ascent plus descent of 2500, a height of 20 gives 20 *
    // 2000 / 2500 = 16; 0 at 96 pixels per inch gives 10.67, so 11. Comparing before negating
    // keeps the most negative int from overflowing.
    if (Font.Height() < 0)
      em = Font.Height() < -kMaxEmPixels ? kMaxEmPixels : -Font.Height();
    else if (Font.Height() > 0)
      em = static_cast<int>(std::lround(std::min<double>(Font.Height(), 4 * kMaxEmPixels) * upem / (asc + desc)));
    else
      em = static_cast<int>(std::lround(8.0 * std::max(Font.PixelsPerInch(), 1) / 72.0));
    // At least 1, so that FSizes' initial 0 never matches, and at most 2048, which fits the 12
    // bits Key gives it.
    em = std::clamp(em, 1, kMaxEmPixels);
    R.Face = face;
    R.FaceIx = ix;
    R.Em = em;
    R.Scale = em / upem;
    R.Ascent = static_cast<int>(std::lround(asc * R.Scale));
    R.Descent = static_cast<int>(std::lround(desc * R.Scale));
    R.Mono = Font.Quality() == fqNonAntialiased;
    R.Italic = Font.Style().Contains(fsItalic);
    // The remainder keeps its sign in C++, so -900 becomes -900 + 3600 = 2700.
    R.Orientation = ((Font.Orientation() % 3600) + 3600) % 3600;
    // A face has one current size, and fonts of different heights share it. Advance and Glyph rely
    // on this having been set for their R.
    if (FSizes[ix] != em) {
      if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(em)) != 0) return false;
      FSizes[ix] = em;
    }
    return true;
  }

  // Unrotated advance of a character in whole pixels.
  int Advance(const Resolved& R, char32_t Code) {
    const FT_UInt g = FT_Get_Char_Index(R.Face, Code);
    // The key leaves out slant and rotation, so all angles of a font share one advance.
    const uint64_t key = Key(R, g, false);
    if (auto it = FAdvances.find(key); it != FAdvances.end()) return it->second;
    FT_Set_Transform(R.Face, nullptr, nullptr);
    int adv = 0;
    // FreeType gives 26.6 fixed point; adding 32 rounds to the nearest pixel: 645 becomes 677 >> 6
    // = 10. A glyph that fails to load is cached with advance 0.
    if (FT_Load_Glyph(R.Face, g, LoadFlags(R)) == 0) adv = static_cast<int>((R.Face->glyph->advance.x + 32) >> 6);
    Trim();
    FAdvances.emplace(key, adv);
    return adv;
  }

  // The rendered glyph of a character, rotated and slanted as the font says (nullptr when
  // FreeType fails on it).
  const GlyphBitmap* Glyph(const Resolved& R, char32_t Code) {
    // A character the face lacks gives index 0, the font's missing-glyph shape.
    const FT_UInt g = FT_Get_Char_Index(R.Face, Code);
    const uint64_t key = Key(R, g, true);
    if (auto it = FGlyphs.find(key); it != FGlyphs.end()) return &it->second;
    FT_Matrix m;
    const double a = R.Orientation * M_PI / 1800.0, c = std::cos(a), s = std::sin(a);
    const double k = R.Italic ? kItalicSlant : 0.0;
    // Rotation times slant in 16.16 fixed point: x' = c*x + (c*k - s)*y, y' = s*x + (s*k + c)*y.
    // The slant applies first, so italics lean along the rotated base line. FreeType's y axis
    // points up, so positive angles turn counterclockwise.
    m.xx = static_cast<FT_Fixed>(std::lround(c * 65536.0));
    m.xy = static_cast<FT_Fixed>(std::lround((c * k - s) * 65536.0));
    m.yx = static_cast<FT_Fixed>(std::lround(s * 65536.0));
    m.yy = static_cast<FT_Fixed>(std::lround((s * k + c) * 65536.0));
    const bool plain = R.Orientation == 0 && !R.Italic;
    FT_Set_Transform(R.Face, plain ? nullptr : &m, nullptr);
    const bool ok = FT_Load_Glyph(R.Face, g, LoadFlags(R)) == 0 &&
                    FT_Render_Glyph(R.Face->glyph, R.Mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) == 0;
    // The transform stays on the face until replaced, so it is cleared on failure as well.
    FT_Set_Transform(R.Face, nullptr, nullptr);
    if (!ok) return nullptr;
    const FT_GlyphSlot slot = R.Face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    GlyphBitmap out;
    out.Left = slot->bitmap_left;
    out.Top = slot->bitmap_top;
    out.Width = static_cast<int>(bm.width);
    out.Rows = static_cast<int>(bm.rows);
    out.Coverage.assign(size_t(out.Width) * size_t(out.Rows), 0);
    const int pitch = bm.pitch < 0 ? -bm.pitch : bm.pitch;
    for (int r = 0; r < out.Rows; ++r) {
      // A negative pitch means the rows are stored bottom up; they are read in reverse so that
      // Coverage runs top down.
      const unsigned char* src = bm.buffer + size_t(bm.pitch >= 0 ? r : out.Rows - 1 - r) * size_t(pitch);
      uint8_t* dst = out.Coverage.data() + size_t(r) * size_t(out.Width);
      for (int x = 0; x < out.Width; ++x) {
        // Mono bitmaps pack eight pixels to a byte, highest bit first: x = 10 is bit 5 of byte 1.
        if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
          dst[x] = (src[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0;
        else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY)
          dst[x] = src[x];
      }
    }
    // Trimming comes before the insertion; afterwards it could drop the entry about to be
    // returned.
    Trim();
    FBytes += out.Coverage.size() + sizeof(GlyphBitmap);
    // Elements of an unordered_map keep their address when it rehashes, so the pointer lasts until
    // the cache is cleared.
    return &FGlyphs.emplace(key, std::move(out)).first->second;
  }

 private:
  FT_Face GetFace(int Ix) {
    // Failures are remembered too: a missing file is not looked for again while the process runs.
    if (FTried[Ix]) return FFaces[Ix];
    FTried[Ix] = true;
    if (FLib == nullptr && FT_Init_FreeType(&FLib) != 0) {
      FLib = nullptr;
      return nullptr;
    }
    const std::string file = FindFontFile(kFiles[Ix / 2][Ix % 2]);
    FT_Face face = nullptr;
    if (file.empty() || FT_New_Face(FLib, file.c_str(), 0, &face) != 0) return nullptr;
    // Characters are looked up by Unicode code point, so the face must use its Unicode map.
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    FFaces[Ix] = face;
    return face;
  }

  static FT_Int32 LoadFlags(const Resolved& R) {
    // Embedded bitmaps are skipped because the transform acts on outlines. Advance and Glyph share
    // these flags, so spacing and shapes get the same hinting.
    return FT_LOAD_NO_BITMAP | (R.Mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
  }

  static uint64_t Key(const Resolved& R, FT_UInt Glyph, bool Rendered) {
    // From the top: face, mono, italic, 12 bits of orientation (up to 3599), 12 bits of size (up
    // to 2048), then 32 bits of glyph index. A wider range for a field would run into its
    // neighbour.
    uint64_t k = uint64_t(R.FaceIx);
    k = (k << 1) | (R.Mono ? 1 : 0);
    k = (k << 1) | (Rendered && R.Italic ? 1 : 0);
    k = (k << 12) | uint64_t(Rendered ? R.Orientation : 0);
    k = (k << 12) | uint64_t(R.Em);
    return (k << 32) | uint64_t(Glyph);
  }

  // Starts the caches afresh when they grow large; entries handed out before stay valid
  // until the next insertion.
  void Trim() {
    if (FBytes > (size_t(32) << 20) || FGlyphs.size() > 20000) {
      FGlyphs.clear();
      FBytes = 0;
    }
    if (FAdvances.size() > 50000) FAdvances.clear();
  }

  FT_Library FLib = nullptr;
  FT_Face FFaces[6] = {};
  bool FTried[6] = {};
  int FSizes[6] = {};
  std::unordered_map<uint64_t, int> FAdvances;
  std::unordered_map<uint64_t, GlyphBitmap> FGlyphs;
  size_t FBytes = 0;
};

Engine& TheEngine() {
  // Built on first use, which C++ makes thread-safe, and destroyed at exit.
  static Engine engine;
  return engine;
}

// The quadrilateral (u0, v0) .. (u1, v1) of the text's own axes (u along the base line, v down),
// placed at (X, Y) and rotated by Angle, filled in Color.
void FillTextBand(const Surface& S, int X, int Y, double Angle, double U0, double V0, double U1, double V1,
                  uint32_t Color) {
  if (Angle == 0) {
    // Upright bands need no polygon. The 64-bit sums keep positions near the int limits from
    // overflowing.
    for (int64_t y = int64_t(Y) + std::lround(V0); y < int64_t(Y) + std::lround(V1); ++y)
      FillSpan(S, y, int64_t(X) + std::lround(U0), int64_t(X) + std::lround(U1) - 1, Color, pmCopy);
    return;
  }
  const double c = std::cos(Angle), s = std::sin(Angle);
  const auto at = [&](double u, double v) {
    // Screen y points down, hence the minus: at 90 degrees from (100, 50), u = 10 lands on (100,
    // 40), so text runs upwards.
    return TPoint{static_cast<int32_t>(std::lround(X + u * c + v * s)),
                  static_cast<int32_t>(std::lround(Y - u * s + v * c))};
  };
  const TPoint pts[4] = {at(U0, V0), at(U1, V0), at(U1, V1), at(U0, V1)};
  int64_t top = pts[0].Y, bottom = pts[0].Y;
  for (const TPoint& p : pts) top = std::min<int64_t>(top, p.Y), bottom = std::max<int64_t>(bottom, p.Y);
  std::vector<int64_t> xs;
  // Rows off the surface are skipped, so a huge band costs no more than the surface's height.
  for (int64_t y = std::max<int64_t>(top, 0); y <= std::min<int64_t>(bottom, S.H - 1); ++y) {
    PolygonRow(pts, y, xs);
    for (size_t i = 0; i + 1 < xs.size(); i += 2) FillSpan(S, y, xs[i], xs[i + 1] - 1, Color, pmCopy);
  }
}

}  // namespace

FontFamily FamilyOfName(std::string_view Name) {
  const std::string n = Trim(Name);
  for (const NameMap& m : kNames)
    if (SameText(n, m.Name)) return m.Family;
  return ffSans;
}

std::vector<std::string> InstalledFontNames() {
  bool have[3];
  // The regular file alone decides; a family with just a bold file is not listed.
  for (int f = 0; f < 3; ++f) have[f] = !FindFontFile(kFiles[f][0]).empty();
  std::vector<std::string> names;
  for (const NameMap& m : kNames)
    if (have[m.Family]) names.emplace_back(m.Name);
  return names;
}

bool FontMetrics(const TFont& Font, TTextMetric& TM) {
  Engine& e = TheEngine();
  std::lock_guard<std::mutex> guard(e.Lock);
  Resolved r;
  if (!e.Resolve(Font, r)) {
    TM = TTextMetric{};
    return false;
  }
  const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(r.Face, FT_SFNT_OS2));
  TM = TTextMetric{};
  TM.tmAscent = r.Ascent;
  TM.tmDescent = r.Descent;
  TM.tmHeight = r.Ascent + r.Descent;
  // What the cell has beyond the character height: a cell of 19 with Em 16 gives 3.
  TM.tmInternalLeading = TM.tmHeight - r.Em;
  TM.tmExternalLeading = 0;
  TM.tmAveCharWidth =
      os2 != nullptr ? static_cast<int32_t>(std::lround(os2->xAvgCharWidth * r.Scale)) : e.Advance(r, U'x');
  TM.tmMaxCharWidth = static_cast<int32_t>(std::lround(r.Face->max_advance_width * r.Scale));
  TM.tmWeight = (r.FaceIx % 2 == 1) ? 700 : 400;
  TM.tmItalic = Font.Style().Contains(fsItalic) ? 1 : 0;
  TM.tmUnderlined = Font.Style().Contains(fsUnderline) ? 1 : 0;
  TM.tmStruckOut = Font.Style().Contains(fsStrikeOut) ? 1 : 0;
  const int family = r.FaceIx / 2;
  // In the Windows API a set TMPF_FIXED_PITCH bit means variable pitch, so the mono family is the
  // one without it.
  TM.tmPitchAndFamily = static_cast<uint8_t>(TMPF_VECTOR | TMPF_TRUETYPE | (family == ffMono ? 0 : TMPF_FIXED_PITCH) |
                                             (family == ffSans    ? FF_SWISS
                                              : family == ffSerif ? FF_ROMAN
                                                                  : FF_MODERN));
  return true;
}

int64_t TextAdvance(const TFont& Font, std::string_view Text) {
  Engine& e = TheEngine();
  std::lock_guard<std::mutex> guard(e.Lock);
  Resolved r;
  if (!e.Resolve(Font, r)) return 0;
  int64_t w = 0;
  // Going through unsigned char keeps bytes from 0x80 up from turning negative where char is
  // signed.
  for (char ch : Text) w += e.Advance(r, Cp1252ToCodePoint(static_cast<unsigned char>(ch)));
  return w;
}

int64_t DrawText(const Surface& S, const TFont& Font, int X, int Y, std::string_view Text, const TextStyle& Style) {
  Engine& e = TheEngine();
  std::lock_guard<std::mutex> guard(e.Lock);
  Resolved r;
  if (!e.Resolve(Font, r)) return 0;
  // Advances are gathered first because the background needs the total width before any glyph is
  // drawn.
  std::vector<int> adv(Text.size());
  int64_t total = 0;
  for (size_t i = 0; i < Text.size(); ++i) {
    adv[i] = e.Advance(r, Cp1252ToCodePoint(static_cast<unsigned char>(Text[i])));
    total += adv[i];
  }
  const double angle = r.Orientation * M_PI / 1800.0;
  const double c = std::cos(angle), s = std::sin(angle);
  const int height = r.Ascent + r.Descent;
  if (Style.Opaque && total > 0) FillTextBand(S, X, Y, angle, 0, 0, double(total), height, Style.Background);

  const uint32_t color = Style.Color & kRGBMask;
  int64_t u = 0;
  for (size_t i = 0; i < Text.size(); ++i) {
    // The glyph's origin is the point (u, Ascent) of the text's axes, rotated about (X, Y). It is
    // computed afresh from the whole-pixel u, so rounding errors do not add up along the line.
    const double bx = X + double(u) * c + r.Ascent * s, by = Y - double(u) * s + r.Ascent * c;
    // Moved on before the skips below, so a glyph that is not drawn still takes its space.
    u += adv[i];
    // A glyph lies within three character heights of its origin; far-off ones are not rendered.
    const double reach = 3.0 * r.Em;
    if (bx < -reach || by < -reach || bx > S.W + reach || by > S.H + reach) continue;
    const GlyphBitmap* g = e.Glyph(r, Cp1252ToCodePoint(static_cast<unsigned char>(Text[i])));
    if (g == nullptr || g->Width == 0) continue;
    // Top counts up from the base line while screen rows count down, so it is subtracted.
    const int64_t gx = std::llround(bx) + g->Left, gy = std::llround(by) - g->Top;
    // Clipped to the surface here, because the loop below writes pixels directly.
    const int64_t x0 = std::max<int64_t>(gx, 0), x1 = std::min<int64_t>(gx + g->Width, S.W);
    const int64_t y0 = std::max<int64_t>(gy, 0), y1 = std::min<int64_t>(gy + g->Rows, S.H);
    for (int64_t y = y0; y < y1; ++y) {
      const uint8_t* cov = g->Coverage.data() + size_t(y - gy) * size_t(g->Width);
      uint32_t* row = S.Row(static_cast<int>(y));
      for (int64_t x = x0; x < x1; ++x)
        if (const uint8_t a = cov[x - gx]; a != 0) row[x] = Blend(row[x], color, a);
    }
  }
  if (total > 0 && (Font.Style().Contains(fsUnderline) || Font.Style().Contains(fsStrikeOut))) {
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(r.Face, FT_SFNT_OS2));
    if (Font.Style().Contains(fsUnderline)) {
      const double t = std::max(1.0, std::round(r.Face->underline_thickness * r.Scale));
      // FreeType gives the centre of the underline, negative below the base line. A position of
      // -200 at scale 0.01 with t = 1 gives round(2 - 0.5) = 2 pixels below it.
      const double top = r.Ascent + std::round(-r.Face->underline_position * r.Scale - t / 2);
      FillTextBand(S, X, Y, angle, 0, top, double(total), top + t, color);
    }
    if (Font.Style().Contains(fsStrikeOut)) {
      const double t = std::max(1.0, std::round((os2 != nullptr ? os2->yStrikeoutSize : r.Em / 20.0) * r.Scale));
      const double pos = os2 != nullptr ? os2->yStrikeoutPosition * r.Scale : r.Ascent / 3.0;
      // The font's strikeout position is the stroke's top edge above the base line, so no half
      // thickness is taken off.
      const double top = r.Ascent - std::round(pos);
      FillTextBand(S, X, Y, angle, 0, top, double(total), top + t, color);
    }
  }
  return total;
}

}  // namespace qel::graphics_internal
