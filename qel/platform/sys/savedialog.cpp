/*
 * Passes each save dialog to the provider installed for the process and keeps the resulting error
 * code per thread.
 */
#include "qel/platform/sys/savedialog.h"

#include <atomic>

namespace qel {

namespace {

// Without a desktop there is nobody to ask.
class TNoDesktopProvider final : public TSaveDialogProvider {
 public:
  bool Run(TFileSaveDialog&, HWND, uint32_t&) override { return false; }
};

TNoDesktopProvider gDefaultProvider;
std::atomic<TSaveDialogProvider*> gProvider{nullptr};
thread_local uint32_t gLastError = 0;

}  // namespace

TSaveDialogProvider* SetSaveDialogProvider(TSaveDialogProvider* Provider) {
  TSaveDialogProvider* old = gProvider.exchange(Provider);
  // The default is returned as a real object, so a caller can always hand the result back to
  // restore it.
  return old != nullptr ? old : &gDefaultProvider;
}

TSaveDialogProvider& SaveDialogProvider() {
  TSaveDialogProvider* p = gProvider.load();
  return p != nullptr ? *p : gDefaultProvider;
}

uint32_t CommDlgExtendedError() { return gLastError; }

bool TFileSaveDialog::Execute(HWND ParentWnd) {
  FTypedFileName = FFileName;
  uint32_t code = 0;
  const bool ok = SaveDialogProvider().Run(*this, ParentWnd, code);
  // A code left behind by an accepted dialog is discarded.
  gLastError = ok ? 0 : code;
  return ok;
}

}  // namespace qel
