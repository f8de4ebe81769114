/*
 * Compares drawing helpers pixel by pixel: chart marks, mark bitmaps, frames, rectangles and
 * bitmaps sent to the printer, with short checks of font helpers and the CSV delimiter code at the
 * end. The drawing tests paint on a small white bitmap, Window turns a part of it into text to
 * compare with a picture in the source, and CountNotWhite covers the pixels outside that part.
 * Printer tests work on one shared printer object, so they put its folder and page size back when
 * they finish. Tests that need fonts skip themselves where none are installed.
 */
#include "qel/base/Qel_qelbase/drawing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "qel/base/Qel_qelbase/csvdelim.h"
#include "qel/base/Qel_qelbase/unit.h"
#include "qel/platform/graphics/graphics.h"
#include "tests/support/temp_dir.h"

namespace qel {
namespace {

// Rows Y0..Y1 of columns X0..X1 as characters: white '.', anything in Keys by its character,
// any other colour '?'.
std::string Window(const TBitmap& B, int X0, int Y0, int X1, int Y1, const std::map<TColor, char>& Keys) {
  // Both corners are included and pixels are read without a range check, so the window has to lie
  // inside the bitmap. White is tested first, so an entry for white in Keys would have no effect.
  std::string s;
  for (int y = Y0; y <= Y1; ++y) {
    for (int x = X0; x <= X1; ++x) {
      const TColor p = B.ScanLine(y)[x];
      const auto it = Keys.find(p);
      s += p == clWhite ? '.' : it != Keys.end() ? it->second : '?';
    }
    s += '\n';
  }
  return s;
}

// Counts over the whole bitmap, so that a stray pixel outside a compared window does not go
// unnoticed.
int CountNotWhite(const TBitmap& B) {
  int n = 0;
  for (int y = 0; y < B.Height(); ++y)
    for (int x = 0; x < B.Width(); ++x) n += B.ScanLine(y)[x] != clWhite;
  return n;
}

// The figure marks 0..51 (37 apart, it is taller) centred in a 9 x 9 window, in black over a
// red brush: filled figures take the pen colour, so no red may show.
constexpr const char* kMarkSheet = R"(
kinds 0 1 2 3 4 5 6 7
......... ......... ......... ......... ......... ......... ......... .........
......... ......... ......... ....#.... ......... ......... .#.....#. .........
......... ......... ....#.... ....#.... ......... ..#...#.. ..#...#.. .........
......... ....#.... ....#.... ....#.... ...#.#... ...#.#... ...#.#... ...###...
....#.... ...###... ..#####.. .#######. ....#.... ....#.... ....#.... ...###...
......... ....#.... ....#.... ....#.... ...#.#... ...#.#... ...#.#... ...###...
......... ......... ....#.... ....#.... ......... ..#...#.. ..#...#.. .........
......... ......... ......... ....#.... ......... ......... .#.....#. .........
......... ......... ......... ......... ......... ......... ......... .........
kinds 8 9 10 11 12 13 14 15
......... ......... ......... ......... ......... ......... ......... .........
......... .#######. ......... ......... .#######. ....#.... ......... ....#....
..#####.. .#######. ......... ..#####.. .#.....#. ...#.#... ....#.... ...###...
..#####.. .#######. ...###... ..#...#.. .#.....#. ..#...#.. ...###... ..#####..
..#####.. .#######. ...#.#... ..#...#.. .#.....#. .#..#..#. ..#####.. .#######.
..#####.. .#######. ...###... ..#...#.. .#.....#. ..#...#.. ...###... ..#####..
..#####.. .#######. ......... ..#####.. .#.....#. ...#.#... ....#.... ...###...
......... .#######. ......... ......... .#######. ....#.... ......... ....#....
......... ......... ......... ......... ......... ......... ......... .........
kinds 16 17 18 19 20 21 22 23
......... ......... ......... ......... ......... ......... ......... .........
......... ...###... .#.#.#.#. ....#.... ......... ......... ......... .#.....#.
...###... ..#...#.. ..#.#.#.. ...#.#... ......... ......... ..#...#.. ..#...#..
..#...#.. .#.....#. .#.#.#.#. ..#...#.. ......... ......... ...#.#... ...#.#...
..#...#.. .#.....#. ..#.#.#.. .#.....#. ....#.... ....#.... ....#.... ....#....
..#...#.. .#.....#. .#.#.#.#. ..#...#.. ...#.#... ...#.#... ......... .........
...###... ..#...#.. ..#.#.#.. ...#.#... ..#...#.. ..#...#.. ......... .........
......... ...###... .#.#.#.#. ....#.... ......... .#.....#. ......... .........
......... ......... ......... ......... ......... ......... ......... .........
kinds 24 25 26 27 28 29 30 31
......... ##....... ......... ......... ......... ......... ......... .........
...###... ###...##. ......... ......... ......... ......... ......... .........
..#####.. .###.###. ...###... ...##.... ...##.... ......... ......... .........
.#######. ..#####.. ..#####.. ..#..#... ..####... ......... ......... .........
.#######. ...###... ..#####.. ..#..#... ..####... ..#####.. .#######. ..#####..
.#######. ..#####.. ..#####.. ...##.... ...##.... ...###... ..#####.. ...#.#...
..#####.. .###.###. ...###... ......... ......... ....#.... ...###... ....#....
...###... ###...##. ......... ......... ......... ......... ....#.... .........
......... ##....... ......... ......... ......... ......... ......... .........
kinds 32 33 34 35 36 38 39 40
......... ......... ......... ....#.... ....#.... ......... ......... .........
......... ######### ######### ...#.#... ...###... ......... ...###... .........
......... .#.....#. .#######. ...#.#... ...###... .#######. ..#.#.#.. ......##.
......... .#.....#. .#######. ..#...#.. ..#####.. ....#.... .#..#..#. ....##.#.
.#######. ..#...#.. ..#####.. ..#...#.. ..#####.. ....#.... .#######. ..##...#.
..#...#.. ..#...#.. ..#####.. .#.....#. .#######. ....#.... .#..#..#. ....##.#.
...#.#... ...#.#... ...###... .#.....#. .#######. .#######. ..#.#.#.. ......##.
....#.... ...#.#... ...###... ######### ######### ......... ...###... .........
......... ....#.... ....#.... ......... ......... ......... ......... .........
kinds 41 42 43 44 45 46 47 48
......... ......... ......... ......... ......... ......... ......... .........
......... .......## .......## ......... ......... ##....... ##....... .#######.
......##. .....##.# .....#### .##...... .##...... #.##..... ####..... .#..#..#.
....####. ...##...# ...###### .#.##.... .####.... #...##... ######... .#..#..#.
..######. .##.....# .######## .#...##.. .######.. #.....##. ########. .#######.
....####. ...##...# ...###### .#.##.... .####.... #...##... ######... .#..#..#.
......##. .....##.# .....#### .##...... .##...... #.##..... ####..... .#..#..#.
......... .......## .......## ......... ......... ##....... ##....... .#######.
......... ......... ......... ......... ......... ......... ......... .........
kinds 49 50 51
....#.... ....#.... ....#....
....#.... .#..#..#. ...###...
..#####.. ..#.#.#.. ....#....
..#.#.#.. ...###... .#..#..#.
######### ######### #########
..#.#.#.. ...###... .#..#..#.
..#####.. ..#.#.#.. ....#....
....#.... .#..#..#. ...###...
....#.... ....#.... ....#....
)";

// Kind -> its picture, read from the sheet: a "kinds" line, then nine rows of 9-pixel blocks.
std::map<int, std::string> ParseSheet() {
  std::map<int, std::string> out;
  std::istringstream in(kMarkSheet);
  std::string line;
  std::vector<int> kinds;
  while (std::getline(in, line)) {
    // The raw string starts with a line break, which gives an empty first line.
    if (line.empty()) continue;
    // Searching backwards from position 0 can match only at the start of the line, so this asks
    // whether the line begins with "kinds".
    if (line.rfind("kinds", 0) == 0) {
      kinds.clear();
      std::istringstream ks(line.substr(5));
      for (int k; ks >> k;) kinds.push_back(k);
      continue;
    }
    // Blocks are nine characters wide with one blank between them, so block 2 starts at column 20.
    // The rows are appended to the kinds of the last header, and each picture ends up in the form
    // Window returns, nine rows with a line feed after each.
    for (size_t i = 0; i < kinds.size(); ++i) out[kinds[i]] += line.substr(i * 10, 9) + '\n';
  }
  return out;
}

TEST(DrawMarkOnCanvas, FigureMarksPixelByPixel) {
  const auto sheet = ParseSheet();
  // Kinds 0 to 51 are 52 marks; without 37, which has its own test, 51 remain. A kind missing from
  // the sheet or listed twice would change this number.
  ASSERT_EQ(sheet.size(), 51u);
  for (const auto& [kind, picture] : sheet) {
    TBitmap b;
    // With the centre at (10, 10), the window 6..14 leaves six pixels free on each side, where
    // drawing outside the picture would show up in the count.
    b.SetSize(21, 21);
    TCanvas* c = b.Canvas();
    c->Pen()->SetColor(clBlack);
    c->Brush()->SetColor(clRed);
    DrawMarkOnCanvas(c, static_cast<uint8_t>(kind), 10, 10);
    const std::string got = Window(b, 6, 6, 14, 14, {{clBlack, '#'}});
    EXPECT_EQ(got, picture) << "kind " << kind << "\n" << got;
    // As many black pixels in the whole bitmap as in the picture means that nothing was drawn
    // outside the window.
    EXPECT_EQ(CountNotWhite(b), static_cast<int>(std::count(picture.begin(), picture.end(), '#'))) << kind;
    // Filled figures are painted in the pen colour, yet the caller's brush colour has to be back
    // afterwards.
    EXPECT_EQ(c->Brush()->Color(), clRed) << kind;
  }
}

TEST(DrawMarkOnCanvas, TallMarkAndClipping) {
  TBitmap b;
  b.SetSize(9, 12);
  TCanvas* c = b.Canvas();
  DrawMarkOnCanvas(c, 37, 4, 9);
  // The vertical line runs up from the centre and leaves out its end pixel (4, 1).
  EXPECT_EQ(Window(b, 0, 0, 8, 11, {{clBlack, '#'}}),
            ".........\n"
            ".........\n"
            "....#....\n"
            "....#....\n"
            "....#....\n"
            "....#....\n"
            "....#....\n"
            "....#....\n"
            "....#....\n"
            ".#######.\n"
            ".........\n"
            ".........\n");
  // Marks reaching over the edges are clipped, also at the ends of the coordinate range.
  TBitmap e;
  e.SetSize(4, 4);
  for (int kind = 0; kind <= 51; ++kind) {
    // At these ends of the range, adding a mark's offset to the centre would overflow a 32-bit
    // int, so drawing has to cope with that and must not wrap around into the picture.
    DrawMarkOnCanvas(e.Canvas(), static_cast<uint8_t>(kind), INT32_MAX, INT32_MIN);
    DrawMarkOnCanvas(e.Canvas(), static_cast<uint8_t>(kind), INT32_MIN, INT32_MAX);
    // A near miss: the widest marks reach four pixels to the right, from -5 to -1, just left of
    // the bitmap.
    DrawMarkOnCanvas(e.Canvas(), static_cast<uint8_t>(kind), -5, 8);
  }
  EXPECT_EQ(CountNotWhite(e), 0);
  // Mark 9 spans three pixels either way from its centre. At the corner (0, 0) the part from 0 to
  // 3 remains, which fills the 4 x 4 bitmap.
  DrawMarkOnCanvas(e.Canvas(), 9, 0, 0);
  EXPECT_EQ(Window(e, 0, 0, 3, 3, {{clBlack, '#'}}), "####\n####\n####\n####\n");
}

TEST(DrawMarkOnCanvas, BrushStateAfterHollowAndLineMarks) {
  TBitmap b;
  b.SetSize(20, 20);
  TCanvas* c = b.Canvas();
  // Marks with hollow shapes or lines leave the brush solid and keep its colour. A caller that
  // needs another style has to set it again after drawing one of them.
  for (int kind : {16, 17, 27, 31, 32, 33, 35, 39, 40, 48, 49, 50, 51}) {
    c->Brush()->SetStyle(bsClear);
    c->Brush()->SetColor(clBlue);
    DrawMarkOnCanvas(c, static_cast<uint8_t>(kind), 10, 10);
    EXPECT_EQ(c->Brush()->Style(), bsSolid) << kind;
    EXPECT_EQ(c->Brush()->Color(), clBlue) << kind;
  }
  // Filled figures leave the brush style alone.
  c->Brush()->SetStyle(bsClear);
  DrawMarkOnCanvas(c, 9, 10, 10);
  EXPECT_EQ(c->Brush()->Style(), bsClear);
}

TEST(DrawMarkOnCanvas, PrinterDrawsLinesWithTheirOwnExtents) {
  qeltest::TempDir dir;
  TPrinter* p = Printer();
  // The printer is shared with other tests, so its folder is remembered here and set back at the
  // end.
  const std::string folder = p->OutputFolder();
  p->SetOutputFolder(dir.Path().string());
  p->SetPageSize(21, 21);
  p->BeginDoc();
  TCanvas* c = p->Canvas();
  // On the printer, lines have other ends than on a bitmap. The cross of mark 3 runs from 4 before
  // the centre to 3 after it, 8 pixels, where the sheet above shows 3 either way, 7 pixels.
  struct Case {
    int kind;
    std::string picture;  // the 11 x 11 window around the centre
  } cases[] = {
      {3,
       "...........\n"
       ".....#.....\n"
       ".....#.....\n"
       ".....#.....\n"
       ".....#.....\n"
       ".########..\n"
       ".....#.....\n"
       ".....#.....\n"
       ".....#.....\n"
       "...........\n"
       "...........\n"},
      {5,
       "...........\n"
       "...........\n"
       "..#........\n"
       "...#...#...\n"
       "....#.#....\n"
       ".....#.....\n"
       "....#.#....\n"
       "...#...#...\n"
       "..#........\n"
       "...........\n"
       "...........\n"},
      {25,
       "...........\n"
       "...........\n"
       "..##.......\n"
       "..###.##...\n"
       "...#####...\n"
       "....###....\n"
       "...#####...\n"
       "..###.##...\n"
       "..##.......\n"
       "...........\n"
       "...........\n"},
  };
  for (const auto& k : cases) {
    // The cases share one page, so white pen and brush first wipe out the previous mark.
    c->Brush()->SetColor(clWhite);
    c->Pen()->SetColor(clWhite);
    c->Rectangle(0, 0, 21, 21);
    c->Pen()->SetColor(clBlack);
    DrawMarkOnCanvas(c, static_cast<uint8_t>(k.kind), 10, 10);
    TBitmap page;
    page.SetSize(21, 21);
    // Window reads a TBitmap, so the page is copied into one before comparing.
    page.Canvas()->CopyRect(TRect{0, 0, 21, 21}, c, TRect{0, 0, 21, 21});
    EXPECT_EQ(Window(page, 5, 5, 15, 15, {{clBlack, '#'}}), k.picture) << k.kind;
  }
  // The job is dropped instead of finished, as the pixels have already been compared.
  p->Abort();
  p->SetOutputFolder(folder);
  p->SetPageSize(1240, 1754);
}

TEST(DrawMarkOnCanvas, CharacterMarks) {
  TBitmap probe;
  // Text metrics are not available without a font; the character marks could not be drawn then, so
  // the test is skipped.
  if (!probe.Canvas()->GetTextMetrics(*std::make_unique<TTextMetric>())) GTEST_SKIP() << "no font files";
  // Kinds 200, 205 and 209 draw the digits 0, 5 and 9, that is the kind less 200. The other kinds
  // here draw the character with that code: 65 is "A" and 52 is "4", the first kind after the
  // figures.
  struct Case {
    int kind;
    std::string text;
  } cases[] = {{205, "5"}, {200, "0"}, {209, "9"}, {65, "A"}, {52, "4"}, {255, "\xFF"}, {199, "\xC7"}};
  for (const auto& k : cases) {
    TBitmap b, expect;
    b.SetSize(30, 30);
    expect.SetSize(30, 30);
    TCanvas* c = b.Canvas();
    c->Pen()->SetColor(clRed);
    c->Font()->SetColor(clBlue);
    DrawMarkOnCanvas(c, static_cast<uint8_t>(k.kind), 15, 14);
    // The character takes the pen colour, not the font's. The font stays red and the brush clear
    // afterwards, so a caller has to set both again for text of its own.
    EXPECT_EQ(c->Font()->Color(), clRed) << k.kind;
    EXPECT_EQ(c->Brush()->Style(), bsClear) << k.kind;
    // The character's cell centred on the point, halves cut toward zero.
    TCanvas* e = expect.Canvas();
    e->Font()->SetColor(clRed);
    e->Brush()->SetStyle(bsClear);
    const TSize ext = e->TextExtent(k.text);
    // For example, a cell 7 wide starts at 15 - 3 = 12.
    e->TextOut(15 - ext.cx / 2, 14 - ext.cy / 2, k.text);
    // Without this check, two blank bitmaps would pass the comparison below.
    EXPECT_GT(CountNotWhite(b), 0) << k.kind;
    // Compares all 900 pixels in one go, which relies on the rows following each other in memory
    // from row 0 on.
    EXPECT_TRUE(std::equal(b.ScanLine(0), b.ScanLine(0) + 30 * 30, expect.ScanLine(0))) << k.kind;
  }
}

TEST(CreateMarkAsBitmap, SizeMarginAndBackground) {
  // The margin is held within 0..255. The side is 2 * (margin + 3) + 1, as figures reach three
  // pixels from the centre: margin 2 gives 11 with the centre at 5, and 300 counts as 255 and
  // gives 517.
  struct Case {
    int margin;
    int side;
    int centre;
  } cases[] = {{300, 517, 258}, {255, 517, 258}, {-5, 7, 3}, {0, 7, 3}, {2, 11, 5}};
  for (const auto& k : cases) {
    // Mark 0 is a single pixel, so one red pixel in the centre and background everywhere else
    // settles position and fill together.
    const auto b = CreateMarkAsBitmap(0, clRed, clBlue, k.margin);
    ASSERT_EQ(b->Width(), k.side) << k.margin;
    ASSERT_EQ(b->Height(), k.side) << k.margin;
    int red = 0, blue = 0;
    for (int y = 0; y < k.side; ++y)
      for (int x = 0; x < k.side; ++x) red += b->ScanLine(y)[x] == clRed, blue += b->ScanLine(y)[x] == clBlue;
    EXPECT_EQ(red, 1) << k.margin;
    EXPECT_EQ(blue, k.side * k.side - 1) << k.margin;
    EXPECT_EQ(b->ScanLine(k.centre)[k.centre], clRed) << k.margin;
  }
  // The inside of the hollow square keeps the background colour, here red.
  const auto sq = CreateMarkAsBitmap(12, clBlack, clRed, 1);
  EXPECT_EQ(Window(*sq, 0, 0, 8, 8, {{clBlack, '#'}, {clRed, 'r'}}),
            "rrrrrrrrr\n"
            "r#######r\n"
            "r#rrrrr#r\n"
            "r#rrrrr#r\n"
            "r#rrrrr#r\n"
            "r#rrrrr#r\n"
            "r#rrrrr#r\n"
            "r#######r\n"
            "rrrrrrrrr\n");
}

// A sheet of all 256 marks, 16 to a row, each cell a mark bitmap shown four times enlarged, for
// a person to look at: <build>/test-output/marks.png (or in QEL_TEST_OUTPUT_DIR).
TEST(CreateMarkAsBitmap, SheetOfEveryMarkForInspection) {
  const char* env = std::getenv("QEL_TEST_OUTPUT_DIR");
  const std::filesystem::path folder =
      env != nullptr && *env != '\0' ? std::filesystem::path(env) : std::filesystem::current_path() / "test-output";
  // Does nothing if the folder is already there, so the sheet of an earlier run is simply written
  // again.
  std::filesystem::create_directories(folder);
  // A margin of 4 gives a mark bitmap of 2 * (4 + 3) + 1 = 15 pixels a side, so a cell is 60 and a
  // cell with its gap 62.
  constexpr int kCell = 15 * 4, kGap = 2;
  TBitmap sheet;
  // The extra gap closes the grid at the right and bottom: 16 * 62 + 2 = 994 pixels a side. The
  // grey filled in below stays visible as the lines between the cells.
  sheet.SetSize(16 * (kCell + kGap) + kGap, 16 * (kCell + kGap) + kGap);
  TCanvas* c = sheet.Canvas();
  c->Brush()->SetColor(clGray);
  c->FillRect(TRect{0, 0, sheet.Width(), sheet.Height()});
  for (int kind = 0; kind < 256; ++kind) {
    // Odd kinds are navy and even ones black, so neighbours in a row are easy to tell apart.
    const auto mark = CreateMarkAsBitmap(static_cast<uint8_t>(kind), kind % 2 ? clNavy : clBlack, clWhite, 4);
    // Kind 37, for example, stands in column 5 of row 2, at x = 2 + 5 * 62 = 312 and y = 2 + 2 *
    // 62 = 126.
    const int x = kGap + (kind % 16) * (kCell + kGap), y = kGap + (kind / 16) * (kCell + kGap);
    c->StretchDraw(TRect{x, y, x + kCell, y + kCell}, mark.get());
  }
  TPngImage png;
  png.Assign(&sheet);
  const std::string file = (folder / "marks.png").string();
  png.SaveToFile(file);
  TPngImage back;
  back.LoadFromFile(file);
  EXPECT_EQ(back.Width(), sheet.Width());
  // Mark 9, the largest filled square, fills the middle of its cell.
  const int cx = kGap + 9 * (kCell + kGap) + kCell / 2, cy = kGap + kCell / 2;
  // The point is (590, 32), the middle of cell 9 in the first row. Reading it from the loaded file
  // checks the enlargement and the PNG round trip together; navy is right because 9 is odd.
  EXPECT_EQ(back.AsBitmap().ScanLine(cy)[cx], clNavy);
  std::printf("mark sheet: %s\n", file.c_str());
}

TEST(PrintBitmap, CopiesPixelForPixelWhateverTheCopyMode) {
  qeltest::TempDir dir;
  TPrinter* p = Printer();
  const std::string folder = p->OutputFolder();
  p->SetOutputFolder(dir.Path().string());
  p->SetPageSize(20, 10);
  p->SetTitle("bitmap");
  TBitmap b;
  b.SetSize(3, 2);
  b.ScanLine(0)[0] = clRed;
  b.ScanLine(0)[1] = clBlue;
  b.ScanLine(1)[2] = clBlack;
  PrintBitmap(&b, 0, 0);  // no print job: nothing happens
  p->BeginDoc();
  // A mode other than the plain copy is set on purpose; PrintBitmap must leave it as it found it.
  p->Canvas()->SetCopyMode(cmSrcAnd);
  PrintBitmap(&b, 5, 4);
  // The page is 20 x 10, so only the bitmap's first two pixels land on it, at (18, 9) and (19, 9).
  // The black one would fall on (20, 10).
  PrintBitmap(&b, 18, 9);  // clipped at the page's edge: two pixels show
  PrintBitmap(nullptr, 0, 0);
  EXPECT_EQ(p->Canvas()->CopyMode(), cmSrcAnd);
  p->Canvas()->SetCopyMode(cmSrcCopy);
  p->EndDoc();
  p->SetOutputFolder(folder);
  p->SetPageSize(1240, 1754);
  p->SetTitle("");
  // The list of page files is still there after EndDoc and after the printer's settings have been
  // put back; the file itself lives until dir is destroyed.
  ASSERT_EQ(p->PageFiles().size(), 1u);
  TPngImage page;
  page.LoadFromFile(p->PageFiles()[0]);
  EXPECT_EQ(Window(page.AsBitmap(), 4, 3, 8, 6, {{clBlack, '#'}, {clRed, 'r'}, {clBlue, 'b'}}),
            ".....\n"
            ".rb..\n"
            "...#.\n"
            ".....\n");
  EXPECT_EQ(page.AsBitmap().ScanLine(9)[18], clRed);
  EXPECT_EQ(page.AsBitmap().ScanLine(9)[19], clBlue);
  // Three coloured pixels from the first copy and two from the clipped one. The calls before
  // BeginDoc and with a null bitmap added nothing.
  EXPECT_EQ(CountNotWhite(page.AsBitmap()), 5);
}

TEST(DrawFrame, StylesAndTheirColours) {
  // The two-line frame of (1,1)-(6,5) with a = outer top-left, b = outer bottom-right,
  // c = inner top-left, d = inner bottom-right.
  const std::string twoLine =
      "........\n"
      ".aaaaaa.\n"
      ".accccb.\n"
      ".ac..db.\n"
      ".addddb.\n"
      ".bbbbbb.\n"
      "........\n";
  // The string gives the colour number for a, b, c and d in turn: "3142" paints a with C3, blue, b
  // with C1, red, c with C4, yellow, and d with C2, lime.
  struct Case {
    TFrameStyle style;
    const char* abcd;  // which of C1..C5 each of a, b, c, d is
    TColor penAfter;
  } cases[] = {{fsLowered, "3142", clLime},
               {fsRaised, "1423", clBlue},
               {fsEmbossed, "1331", clRed},
               {fsEngraved, "3113", clBlue}};
  const std::map<TColor, char> keys = {{clRed, '1'}, {clLime, '2'}, {clBlue, '3'}, {clYellow, '4'}, {clBlack, '5'}};
  for (const auto& k : cases) {
    TBitmap b;
    b.SetSize(8, 7);
    DrawFrame(b.Canvas(), k.style, 1, 1, 6, 5, clRed, clLime, clBlue, clYellow, clBlack);
    std::string expect = twoLine;
    // Swaps the letters a to d for their colour numbers, so "b" becomes abcd[1]. Dots and line
    // feeds lie below "a" and stay.
    for (char& ch : expect)
      if (ch >= 'a' && ch <= 'd') ch = k.abcd[ch - 'a'];
    EXPECT_EQ(Window(b, 0, 0, 7, 6, keys), expect) << int(k.style);
    // The frame leaves its last colour in the pen, in these four styles that of the inner
    // bottom-right edge, d. A caller must set the pen again before drawing on.
    EXPECT_EQ(b.Canvas()->Pen()->Color(), k.penAfter) << int(k.style);
  }
  TBitmap b;
  b.SetSize(8, 7);
  // The simple style is a single line in the fifth colour; the other four are not used.
  DrawFrame(b.Canvas(), fsSimple, 1, 1, 6, 5, clRed, clLime, clBlue, clYellow, clBlack);
  EXPECT_EQ(Window(b, 0, 0, 7, 6, keys),
            "........\n"
            ".555555.\n"
            ".5....5.\n"
            ".5....5.\n"
            ".5....5.\n"
            ".555555.\n"
            "........\n");
  EXPECT_EQ(b.Canvas()->Pen()->Color(), clBlack);
  TBitmap n;
  n.SetSize(8, 7);
  n.Canvas()->Pen()->SetColor(clYellow);
  // With fsNone neither the pixels nor the pen change.
  DrawFrame(n.Canvas(), fsNone, 1, 1, 6, 5, clRed, clLime, clBlue, clYellow, clBlack);
  EXPECT_EQ(CountNotWhite(n), 0);
  EXPECT_EQ(n.Canvas()->Pen()->Color(), clYellow);
  // A null canvas is allowed; the test only needs the call to return.
  DrawFrame(nullptr, fsRaised, 1, 1, 6, 5, clRed, clLime, clBlue, clYellow, clBlack);
}

TEST(DrawRectangle, OutlineWithTheCurrentPenOnly) {
  TBitmap b;
  b.SetSize(6, 5);
  TCanvas* c = b.Canvas();
  c->Pen()->SetColor(clRed);
  // A blue brush would show up as "b" inside the outline if the rectangle were filled.
  c->Brush()->SetColor(clBlue);
  DrawRectangle(c, 4, 3, 1, 1);  // reversed corners draw the same outline
  EXPECT_EQ(Window(b, 0, 0, 5, 4, {{clRed, 'r'}, {clBlue, 'b'}}),
            "......\n"
            ".rrrr.\n"
            ".r..r.\n"
            ".rrrr.\n"
            "......\n");
}

TEST(FontIsTrueType, InstalledFontsAndUnknownNames) {
  if (Screen()->Fonts().Count() == 0) GTEST_SKIP() << "no font files";
  EXPECT_TRUE(FontIsTrueType("Arial"));
  // Font names are found whatever their case.
  EXPECT_TRUE(FontIsTrueType("courier new"));
  // The message is compared as well, which a plain EXPECT_THROW would not do. FAIL reports the
  // case that nothing is raised.
  try {
    FontIsTrueType("No Such Font");
    FAIL() << "no exception";
  } catch (const EQELError& e) {
    EXPECT_EQ(std::string(e.what()), "FontIsTrueType: font \"No Such Font\" is not installed");
  }
}

TEST(SetCanvasFontSizeScaled, SizeAsOnTheScreen) {
  TCanvas c;
  SetCanvasFontSizeScaled(&c, 12);
  // 12 points at the screen's 96 pixels per inch are 12 * 96 / 72 = 16 pixels. A negative height
  // means the character height without the internal leading.
  EXPECT_EQ(c.Font()->Height(), -16);
  EXPECT_EQ(c.Font()->Size(), 12);
  // A printer's font keeps its resolution, but the height is the screen's for 12 points.
  c.Font()->SetPixelsPerInch(150);
  SetCanvasFontSizeScaled(&c, 12);
  EXPECT_EQ(c.Font()->PixelsPerInch(), 150);
  EXPECT_EQ(c.Font()->Height(), -16);
  SetCanvasFontSizeScaled(nullptr, 12);
}

TEST(ResolveCSVDelimiter, PositionAmongTheFirstFive) {
  // Also makes sure that the function can be evaluated at compile time.
  static_assert(ResolveCSVDelimiter(';') == 3);
  // Positions count from 1, which leaves 0 for a character that is not among the five, such as the
  // tab.
  const std::pair<char, int> cases[] = {{'\0', 1}, {' ', 2}, {';', 3}, {',', 4}, {':', 5}, {'\t', 0}, {'x', 0}};
  for (const auto& [ch, code] : cases) EXPECT_EQ(ResolveCSVDelimiter(ch), code) << int(ch);
}

}  // namespace
}  // namespace qel
