// TUnivSaveDialog: asks the user for the name of a file to write, through the platform's save
// dialog or a dialog of the host's own, and wraps either in one decision loop: directories that
// must not be written to are refused, and an existing file is only replaced when the host's
// overwrite handler agrees. All settings travel in Parameters, written like the attributes of a
// markup tag (filter="Text|*.txt|All|*.*" ext="txt" caption="..." initialdir="..."), so an own
// dialog receives exactly what the platform dialog would have used.
#pragma once

#include <functional>
#include <string>

#include "qel/base/Qel_filesys/unit.h"
#include "qel/base/qelfundix_export.h"
#include "qel/platform/sys/savedialog.h"

namespace qel {

using TOnFileSelectEvent = std::function<void(TObject* Sender, const std::string& Parameters, TModalResult& UserAction,
                                              std::string& SelectedFileName)>;
using TOnFileCheckEvent = std::function<void(TObject* Sender, const std::string& FileName, bool& FileDoesExist)>;
using TOnOverwriteEvent =
    std::function<void(TObject* Sender, const std::string& FileName, TModalResult& OverwriteReply)>;
using TOnForbiddenDirEvent =
    std::function<void(TObject* Sender, const std::string& Path, TModalResult& ForbiddenDirReply)>;

class QELFUNDIX_EXPORT TUnivSaveDialog : public TCommonDialog {
 public:
  explicit TUnivSaveDialog(TComponent* AOwner = nullptr) : TCommonDialog(AOwner) {}

  // Runs passes until one ends the loop; true when a name was accepted (it is in FileName).
  // A pass shows the dialog (the platform's when UseStandardDialog, else OnFileSelect, preset
  // mrCancel; any reply but mrOk ends with false). A directory below ForbiddenDir goes to
  // OnForbiddenDir with the reply preset to mrYes, which accepts it (so does a missing handler);
  // mrCancel ends with false and any other reply shows the dialog again. An existing file needs
  // OnOverwrite: mrYes accepts, mrNo (the preset) shows the dialog again, mrCancel ends with
  // false. With the platform dialog the file system tells whether the file exists; an own
  // dialog's OnFileCheck tells it (preset false: without a handler every file counts as new).
  bool Execute();

  // The attribute ParName of Parameters ("" when missing).
  std::string ExtractParamAsString(const std::string& ParName) const;
  // The attribute read as a decimal integer or a real (point or comma); a missing or empty one
  // raises EQELFileSysError.
  int ExtractParamAsInt(const std::string& ParName) const;
  double ExtractParamAsDouble(const std::string& ParName) const;

  const std::string& Parameters() const { return FParams; }
  void SetParameters(const std::string& Value) { FParams = Value; }
  bool UseStandardDialog() const { return FUseStdDiag; }
  void SetUseStandardDialog(bool Value) { FUseStdDiag = Value; }
  const std::string& FileName() const { return FFileName; }
  void SetFileName(const std::string& Value) { FFileName = Value; }
  // 1-based index of the file type of the platform dialog.
  int FilterIndex() const { return FFilterIndex; }
  void SetFilterIndex(int Value) { FFilterIndex = Value; }
  // Files may not be written in this directory or below it. Paths are compared component by
  // component after "..", "." and symbolic links are resolved, with "\" and "/" both taken as
  // separators and the case of A to Z ignored; a path that cannot be resolved counts as
  // forbidden, a file name without a directory part never does. Empty: nothing is forbidden.
  const std::string& ForbiddenDir() const { return FForbiddenDir; }
  void SetForbiddenDir(const std::string& Value) { FForbiddenDir = Value; }
  HWND ParentWnd() const { return FParentWnd; }
  void SetParentWnd(HWND Value) { FParentWnd = Value; }

  TOnFileSelectEvent OnFileSelect;
  TOnFileCheckEvent OnFileCheck;
  TOnOverwriteEvent OnOverwrite;
  TOnForbiddenDirEvent OnForbiddenDir;

 private:
  // One pass of the platform dialog; its reply.
  TModalResult RunStandardDialog();
  bool IsForbiddenDir(const std::string& Path) const;
  // The platform dialog's file-type change: gives the typed name the new type's extension.
  void SaveDiagTypeChange(TObject* Sender);

  std::string FParams;
  std::string FFileName;
  HWND FParentWnd = 0;
  bool FUseStdDiag = true;
  int FFilterIndex = 1;
  std::string FForbiddenDir;
};

}  // namespace qel
