/*
 * Keeps one bitmap behind FLock: Assign stores a copy of a graphic, AssignTo copies it out again,
 * and the slow work is kept outside the lock where possible.
 */
#include "qel/platform/graphics/clipboard.h"

#include "qel/platform/graphics/bitmap.h"

namespace qel {

TClipboard::TClipboard() = default;
TClipboard::~TClipboard() = default;

void TClipboard::Assign(const TPersistent* Source) {
  if (Source == nullptr) {
    Clear();
    return;
  }
  const auto* g = dynamic_cast<const TGraphic*>(Source);
  if (g == nullptr) {
    TPersistent::Assign(Source);
    return;
  }
  // Built before locking; if the copy throws, the old content stays.
  auto copy = std::make_unique<TBitmap>();
  copy->Assign(g);
  std::lock_guard<std::mutex> guard(FLock);
  FBitmap = std::move(copy);
}

bool TClipboard::HasFormat(uint16_t Format) const {
  std::lock_guard<std::mutex> guard(FLock);
  return Format == CF_BITMAP && FBitmap != nullptr;
}

void TClipboard::Clear() {
  // Declared before the guard, hence destroyed after it: the old pixels are freed with FLock
  // already released.
  std::unique_ptr<TBitmap> old;
  std::lock_guard<std::mutex> guard(FLock);
  old.swap(FBitmap);
}

void TClipboard::AssignTo(TPersistent* Dest) const {
  if (dynamic_cast<TGraphic*>(Dest) == nullptr) {
    TPersistent::AssignTo(Dest);
    return;
  }
  TBitmap copy;
  {
    std::lock_guard<std::mutex> guard(FLock);
    if (FBitmap == nullptr) throw EInvalidGraphic("Clipboard does not hold a bitmap");
    copy.Assign(FBitmap.get());
  }
  // Runs unlocked, since FLock is not recursive and Dest's code is unknown here.
  Dest->Assign(&copy);
}

TClipboard* Clipboard() {
  static TClipboard clipboard;
  return &clipboard;
}

}  // namespace qel
