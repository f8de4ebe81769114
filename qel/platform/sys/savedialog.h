// The platform's save dialog on Linux. The libraries have no window system of their own, so the
// dialog is shown by a provider that the host installs: one that asks its own toolkit or the
// desktop. The default provider has no desktop to ask and answers "cancelled". A provider that
// starts a desktop helper program hands it its arguments as a list (execve), never as a command
// line for a shell, since file names and titles come from the user.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qel/platform/qelrtl_export.h"
#include "qel/platform/rtl/objects.h"

namespace qel {

// Replies of modal dialogs.
using TModalResult = int32_t;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;
inline constexpr TModalResult mrAbort = 3;
inline constexpr TModalResult mrRetry = 4;
inline constexpr TModalResult mrIgnore = 5;
inline constexpr TModalResult mrYes = 6;
inline constexpr TModalResult mrNo = 7;

// A window of the host, handed to a provider as the dialog's parent; 0 for none.
using HWND = uintptr_t;

// Base of the dialog components.
class QELRTL_EXPORT TCommonDialog : public TComponent {
 public:
  explicit TCommonDialog(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
};

struct TFileTypeItem {
  std::string DisplayName;
  std::string FileMask;  // "*.txt"
};

class QELRTL_EXPORT TFileSaveDialog : public TCommonDialog {
 public:
  explicit TFileSaveDialog(TComponent* AOwner = nullptr) : TCommonDialog(AOwner) {}

  std::vector<TFileTypeItem>& FileTypes() { return FFileTypes; }
  const std::vector<TFileTypeItem>& FileTypes() const { return FFileTypes; }
  // 1-based index into FileTypes.
  int FileTypeIndex() const { return FFileTypeIndex; }
  void SetFileTypeIndex(int Value) { FFileTypeIndex = Value; }
  const std::string& Title() const { return FTitle; }
  void SetTitle(const std::string& Value) { FTitle = Value; }
  const std::string& DefaultFolder() const { return FDefaultFolder; }
  void SetDefaultFolder(const std::string& Value) { FDefaultFolder = Value; }
  // The starting name, and after an accepted dialog the chosen one.
  const std::string& FileName() const { return FFileName; }
  void SetFileName(const std::string& Value) { FFileName = Value; }
  // The text of the dialog's file-name box while it is shown; it starts as FileName.
  const std::string& TypedFileName() const { return FTypedFileName; }
  void SetTypedFileName(const std::string& Value) { FTypedFileName = Value; }

  // Fired by the provider when the user picks another file type (FileTypeIndex already set).
  TNotifyEvent OnTypeChange;

  // Shows the dialog through the installed provider. True when the user accepted a name; false
  // for a cancel and for a failure, which CommDlgExtendedError tells apart.
  bool Execute(HWND ParentWnd = 0);

 private:
  std::vector<TFileTypeItem> FFileTypes;
  int FFileTypeIndex = 1;
  std::string FTitle;
  std::string FDefaultFolder;
  std::string FFileName;
  std::string FTypedFileName;
};

// What shows save dialogs.
class QELRTL_EXPORT TSaveDialogProvider {
 public:
  virtual ~TSaveDialogProvider() = default;
  // Shows Dialog modally over Parent, starting from its settings. While it runs, the provider
  // keeps TypedFileName up to date and, when the user picks another file type, sets
  // FileTypeIndex and fires OnTypeChange (whose handler may rewrite TypedFileName). Returns true
  // when a name was accepted (the provider has set FileName and FileTypeIndex), false for a
  // cancel (ErrorCode left 0) or a failure (ErrorCode set to its nonzero code).
  virtual bool Run(TFileSaveDialog& Dialog, HWND Parent, uint32_t& ErrorCode) = 0;
};

// Installs Provider for the whole process (it is not owned and must outlive its use); nullptr
// restores the default. Returns the provider installed before.
QELRTL_EXPORT TSaveDialogProvider* SetSaveDialogProvider(TSaveDialogProvider* Provider);
// The provider in use.
QELRTL_EXPORT TSaveDialogProvider& SaveDialogProvider();
// The code of the last failed dialog of the calling thread; 0 when it was accepted or cancelled.
QELRTL_EXPORT uint32_t CommDlgExtendedError();

}  // namespace qel
