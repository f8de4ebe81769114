/*
 * Runs the save dialog as a loop that ends when a name is accepted or the user cancels. Each pass
 * of Execute gets a name from RunStandardDialog or the host's handler, then checks its directory,
 * then whether the file exists. FFileName carries the name from step to step and into the next
 * pass, so a repeated dialog starts from the last choice. Settings are read from FParams through
 * the ExtractParam methods at the time they are needed.
 */
#include "qel/base/Qel_filesys/savedialog.h"

#include <sys/stat.h>

#include <memory>
#include <vector>

#include "qel/base/Qel_filesys/internal/fsutil.h"
#include "qel/base/Qel_filesys/names.h"
#include "qel/base/Qel_qelbase/scanners.h"
#include "qel/base/Qel_streams/tags.h"
#include "qel/base/Qel_stringl/strings.h"
#include "qel/platform/rtl/strutils.h"

namespace qel {

using namespace filesys_internal;

namespace {

// Anything but a directory under that name, a dangling link included (writing through it
// would create a file elsewhere): replacing it needs consent.
bool ExistsAsFile(const std::string& Name) {
  struct stat st {};
  if (Name.empty() || ::lstat(Name.c_str(), &st) != 0) return false;
  // The second stat overwrites st with the link's target, so the test below judges the target: a
  // link to a directory does not count as a file.
  if (S_ISLNK(st.st_mode) && ::stat(Name.c_str(), &st) != 0) return true;
  return !S_ISDIR(st.st_mode);
}

// Comparing whole components keeps /data/private2 from counting as below /data/private, which a
// plain text prefix test would do. Equal paths match too.
bool StartsWithComponents(const std::vector<std::string>& Path, const std::vector<std::string>& Dir) {
  if (Path.size() < Dir.size()) return false;
  for (size_t i = 0; i < Dir.size(); ++i)
    if (!SameText(Path[i], Dir[i])) return false;
  return true;
}

}  // namespace

std::string TUnivSaveDialog::ExtractParamAsString(const std::string& ParName) const {
  return ScanForXMLAttrib(FParams, ParName);
}

int TUnivSaveDialog::ExtractParamAsInt(const std::string& ParName) const {
  const std::string value = ExtractParamAsString(ParName);
  if (value.empty()) RaiseComponentError<EQELFileSysError>(*this, ParName + " is not specified in property Parameters");
  int pos = 1;
  return ScanDecimalInString(value, pos);
}

double TUnivSaveDialog::ExtractParamAsDouble(const std::string& ParName) const {
  const std::string value = ExtractParamAsString(ParName);
  if (value.empty()) RaiseComponentError<EQELFileSysError>(*this, ParName + " is not specified in property Parameters");
  int pos = 1;
  return ScanFloatInString(value, true, dsBoth, pos);
}

bool TUnivSaveDialog::IsForbiddenDir(const std::string& Path) const {
  if (FForbiddenDir.empty() || Path.empty()) return false;
  // The file lands where Linux puts it ("\" is part of a name there), but a host may also read
  // "\" as a separator: the path is forbidden when either reading puts it below either reading
  // of ForbiddenDir.
  std::vector<std::string> forbidden[2], path[2];
  // Index 0 holds the reading with "\" as an ordinary character, index 1 the one with "\" as a
  // separator. If any of the four resolutions fails, the answer is true.
  for (int i = 0; i < 2; ++i)
    if (!CanonicalPathComponents(FForbiddenDir, i == 1, forbidden[i]) ||
        !CanonicalPathComponents(Path, i == 1, path[i]))
      return true;
  for (const auto& f : forbidden)
    for (const auto& p : path)
      if (StartsWithComponents(p, f)) return true;
  return false;
}

void TUnivSaveDialog::SaveDiagTypeChange(TObject* Sender) {
  auto* dlg = dynamic_cast<TFileSaveDialog*>(Sender);
  if (dlg == nullptr) return;
  const int index = dlg->FileTypeIndex();
  // The index is 1-based, so 0 and values beyond the list are rejected before the subtraction
  // below.
  if (index < 1 || index > static_cast<int>(dlg->FileTypes().size())) return;
  const std::string& mask = dlg->FileTypes()[static_cast<size_t>(index - 1)].FileMask;
  // Drops the leading "*": "*.txt" gives ".txt". The mask "*.*" gives ".*", which names no
  // extension, so the typed name is then left alone.
  const std::string ext = mask.empty() ? std::string() : mask.substr(1);
  if (ext == ".*") return;
  std::string name = dlg->TypedFileName();
  if (name.empty()) name = dlg->FileName();
  if (name.empty()) return;
  // With the mask "*.txt", "C:\docs\a.doc" becomes "a.txt": directory and old extension go, the
  // new extension is added.
  dlg->SetTypedFileName(StripExtension(StripPath(name)) + ext);
}

TModalResult TUnivSaveDialog::RunStandardDialog() {
  TModalResult reply = mrCancel;
  // Owned by this component while it lives, freed at the end of the pass.
  std::unique_ptr<TFileSaveDialog> dlg(new TFileSaveDialog(this));
  TStrArray tokens;
  const int n = Tokenize(ExtractParamAsString("filter"), "|", tokens);
  // Tokens are taken as pairs of description and mask: "Text|*.txt|All|*.*" gives four tokens and
  // two types. A last token without a partner is ignored.
  for (int i = 0; 2 * i + 1 < n; ++i)
    dlg->FileTypes().push_back({tokens[static_cast<size_t>(2 * i)], tokens[static_cast<size_t>(2 * i + 1)]});
  dlg->SetTitle(ExtractParamAsString("caption"));
  dlg->SetDefaultFolder(ExtractParamAsString("initialdir"));
  dlg->SetFileTypeIndex(FFilterIndex);
  dlg->SetFileName(FFileName);
  dlg->OnTypeChange = [this](TObject* Sender) { SaveDiagTypeChange(Sender); };
  if (dlg->Execute(FParentWnd)) {
    reply = mrOk;
  } else if (const uint32_t err = CommDlgExtendedError(); err != 0) {
    RaiseComponentError<EQELFileSysError>(*this,
                                          "Error in standard dialog (errnum = $" + FormatHexDigits(err, 4) + ").");
  }
  FFileName = dlg->FileName();
  FFilterIndex = dlg->FileTypeIndex();
  const std::string ext = ExtractParamAsString("ext");
  // Replaces whatever extension was typed or chosen: with ext="txt", "report.doc" becomes
  // "report.txt". This has to happen before Execute tests for an existing file, so that the test
  // sees the final name.
  if (!ext.empty()) FFileName = StripExtension(FFileName) + "." + ext;
  return reply;
}

bool TUnivSaveDialog::Execute() {
  for (;;) {
    TModalResult reply = mrCancel;
    if (FUseStdDiag) {
      reply = RunStandardDialog();
    } else {
      if (!OnFileSelect) RaiseComponentError<EQELFileSysError>(*this, "File select dialog is not assigned");
      OnFileSelect(this, FParams, reply, FFileName);
    }
    if (reply != mrOk) return false;

    // For a bare file name this part is empty, and IsForbiddenDir lets an empty path pass.
    const std::string path = FFileName.substr(0, NamePartStart(FFileName));
    if (IsForbiddenDir(path)) {
      // Accepted unless the handler refuses it.
      TModalResult answer = mrYes;
      if (OnForbiddenDir) OnForbiddenDir(this, path, answer);
      if (answer == mrCancel) return false;
      // mrYes lifts just the directory objection; the name still goes through the overwrite check
      // below.
      if (answer != mrYes) continue;
    }

    // An own dialog decides itself whether the file exists; without OnFileCheck it is new.
    bool exists = false;
    if (FUseStdDiag) {
      exists = ExistsAsFile(FFileName);
    } else if (OnFileCheck) {
      OnFileCheck(this, FFileName, exists);
    }
    if (!exists) return true;
    if (!OnOverwrite) RaiseComponentError<EQELFileSysError>(*this, "Overwrite dialog is not assigned");
    TModalResult answer = mrNo;
    OnOverwrite(this, FFileName, answer);
    if (answer == mrYes) return true;
    if (answer == mrCancel) return false;
    // mrNo falls through to the next pass of the loop; a reply outside the three known ones raises
    // an error instead of being taken as consent.
    if (answer != mrNo) RaiseComponentError<EQELFileSysError>(*this, "Invalid reply argument from overwrite dialog");
  }
}

}  // namespace qel
