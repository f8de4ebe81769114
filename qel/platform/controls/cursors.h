// Cursors: the standard cursor numbers and the screen's cursor table. Headless: a cursor is a
// named shape (with an optional image) that a host maps onto its own window system.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "qel/platform/qelrtl_export.h"
#include "qel/platform/rtl/types.h"

namespace qel {

class TBitmap;

using TCursor = int16_t;

inline constexpr TCursor crDefault = 0;
inline constexpr TCursor crNone = -1;
inline constexpr TCursor crArrow = -2;
inline constexpr TCursor crCross = -3;
inline constexpr TCursor crIBeam = -4;
inline constexpr TCursor crSizeNESW = -6;
inline constexpr TCursor crSizeNS = -7;
inline constexpr TCursor crSizeNWSE = -8;
inline constexpr TCursor crSizeWE = -9;
inline constexpr TCursor crUpArrow = -10;
inline constexpr TCursor crHourGlass = -11;
inline constexpr TCursor crDrag = -12;
inline constexpr TCursor crNoDrop = -13;
inline constexpr TCursor crHSplit = -14;
inline constexpr TCursor crVSplit = -15;
inline constexpr TCursor crMultiDrag = -16;
inline constexpr TCursor crSQLWait = -17;
inline constexpr TCursor crNo = -18;
inline constexpr TCursor crAppStart = -19;
inline constexpr TCursor crHelp = -20;
inline constexpr TCursor crHandPoint = -21;
inline constexpr TCursor crSize = -22;
inline constexpr TCursor crSizeAll = -22;

// A cursor shape: a name the host knows it by ("crArrow" for the standard ones), the hot spot
// and, for a host-made cursor, its picture.
struct QELRTL_EXPORT TCursorShape {
  std::string Name;
  TPoint HotSpot;
  std::shared_ptr<const TBitmap> Image;
};

using HCURSOR = std::shared_ptr<const TCursorShape>;

// A cursor shape made from a name, a hot spot and a picture (copied).
QELRTL_EXPORT HCURSOR MakeCursor(const std::string& Name, TPoint HotSpot = {}, const TBitmap* Image = nullptr);

// The screen's cursor table: numbers to shapes. The standard numbers give shapes named after
// them unless a host replaced them; a number nobody registered gives crDefault's shape.
// Cursor() is the screen's own cursor (crDefault, or e.g. crHourGlass while a host is busy).
// Shared by every thread of the process.
class QELRTL_EXPORT TScreenCursors {
 public:
  HCURSOR Cursors(TCursor Index) const;
  // A nullptr removes a registered shape (a standard number gets its standard shape back).
  void SetCursors(TCursor Index, HCURSOR Shape);
  TCursor Cursor() const;
  void SetCursor(TCursor Value);

 private:
  mutable std::mutex FLock;
  std::map<TCursor, HCURSOR> FTable;
  TCursor FCursor = crDefault;
};

QELRTL_EXPORT TScreenCursors* ScreenCursors();

}  // namespace qel
