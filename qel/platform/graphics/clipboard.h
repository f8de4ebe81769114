// The in-process clipboard: it holds one bitmap, shared by every thread of the process.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "qel/platform/qelrtl_export.h"
#include "qel/platform/rtl/objects.h"

namespace qel {

class TBitmap;

inline constexpr uint16_t CF_TEXT = 1;
inline constexpr uint16_t CF_BITMAP = 2;

class QELRTL_EXPORT TClipboard : public TPersistent {
 public:
  TClipboard();
  ~TClipboard() override;

  // A graphic puts a copy of its pixels on the clipboard; nullptr empties it.
  void Assign(const TPersistent* Source) override;
  // True for CF_BITMAP while the clipboard holds a bitmap.
  bool HasFormat(uint16_t Format) const;
  void Clear();

 protected:
  // Gives a bitmap or an image the clipboard's pixels; EInvalidGraphic when it holds none.
  void AssignTo(TPersistent* Dest) const override;

 private:
  mutable std::mutex FLock;
  std::unique_ptr<TBitmap> FBitmap;
};

// The process's clipboard.
QELRTL_EXPORT TClipboard* Clipboard();

}  // namespace qel
