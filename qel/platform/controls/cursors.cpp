/*
 * Turns cursor numbers into shared, read-only shapes. A lookup tries the shapes registered in the
 * screen's table first, then the built-in standard ones, and falls back to the default shape, so
 * it does not return null. One mutex guards both the table and the current cursor number.
 */
#include "qel/platform/controls/cursors.h"

#include <array>
#include <string_view>

#include "qel/platform/graphics/bitmap.h"

namespace qel {

namespace {

// Names of the standard cursors, index = -number.
constexpr std::array<std::string_view, 23> kStandardCursorNames = {
    "crDefault",   "crNone",    "crArrow",   "crCross",     "crIBeam", "crSize",      "crSizeNESW", "crSizeNS",
    "crSizeNWSE",  "crSizeWE",  "crUpArrow", "crHourGlass", "crDrag",  "crNoDrop",    "crHSplit",   "crVSplit",
    "crMultiDrag", "crSQLWait", "crNo",      "crAppStart",  "crHelp",  "crHandPoint", "crSizeAll"};

HCURSOR StandardCursorShape(TCursor Index) {
  static const std::array<HCURSOR, 23> shapes = [] {
    std::array<HCURSOR, 23> s;
    for (size_t i = 0; i < s.size(); ++i) s[i] = MakeCursor(std::string(kStandardCursorNames[i]));
    return s;
  }();
  // The test comes before the negation so that only 0 to -22 reach the array: -2 gives entry 2,
  // crArrow, while 5 or -23 gives nullptr.
  if (Index > 0 || Index < -22) return nullptr;
  return shapes[static_cast<size_t>(-Index)];
}

}  // namespace

HCURSOR MakeCursor(const std::string& Name, TPoint HotSpot, const TBitmap* Image) {
  auto shape = std::make_shared<TCursorShape>();
  shape->Name = Name;
  shape->HotSpot = HotSpot;
  if (Image != nullptr) {
    auto copy = std::make_shared<TBitmap>();
    copy->Assign(Image);
    shape->Image = std::move(copy);
  }
  return shape;
}

HCURSOR TScreenCursors::Cursors(TCursor Index) const {
  {
    std::lock_guard<std::mutex> lock(FLock);
    auto it = FTable.find(Index);
    if (it != FTable.end()) return it->second;
  }
  HCURSOR standard = StandardCursorShape(Index);
  return standard != nullptr ? standard : StandardCursorShape(crDefault);
}

// A null shape erases its entry instead of being stored, which lets Cursors return whatever it
// finds in the table without a check.
void TScreenCursors::SetCursors(TCursor Index, HCURSOR Shape) {
  std::lock_guard<std::mutex> lock(FLock);
  if (Shape == nullptr)
    FTable.erase(Index);
  else
    FTable[Index] = std::move(Shape);
}

TCursor TScreenCursors::Cursor() const {
  std::lock_guard<std::mutex> lock(FLock);
  return FCursor;
}

void TScreenCursors::SetCursor(TCursor Value) {
  std::lock_guard<std::mutex> lock(FLock);
  FCursor = Value;
}

TScreenCursors* ScreenCursors() {
  static TScreenCursors cursors;
  return &cursors;
}

}  // namespace qel
