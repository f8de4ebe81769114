// A small stand-in for a development environment's design interface: a registry that records
// palette pages, demand-load state and property editors, the string property editor base, and
// an open-file dialog shown by a provider the host installs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qel/design/Qel_RegVistrix/unit.h"
#include "qel/platform/controls/control.h"
#include "qel/platform/sys/savedialog.h"

namespace qel {

enum TDemandLoadState : uint8_t { dlDefault, dlDisable, dlEnable };

enum TPropertyAttribute : uint8_t {
  paValueList,
  paSubProperties,
  paDialog,
  paMultiSelect,
  paAutoUpdate,
  paSortList,
  paReadOnly,
  paRevertable,
  paFullWidthName,
  paVolatileSubProperties,
  paVCL,
  paNotNestable,
  paDisplayReadOnly,
  paCustomDropDown,
  paValueEditable
};
using TPropertyAttributes = TSmallSet<TPropertyAttribute>;

// Edits one string property; the designer reads and writes the value through GetValue/SetValue.
class QELVISTRIX_EXPORT TStringProperty {
 public:
  virtual ~TStringProperty() = default;
  virtual TPropertyAttributes GetAttributes() const { return {paMultiSelect, paRevertable}; }
  virtual void Edit() {}
  std::string GetValue() const { return FValue; }
  void SetValue(const std::string& Value) { FValue = Value; }

 private:
  std::string FValue;
};

// A property editor class: its name and how the designer makes one.
struct TPropertyEditorClass {
  std::string_view ClassName;
  std::function<std::unique_ptr<TStringProperty>()> Create;
};

struct TRegisteredPropertyEditor {
  std::string PropertyType;  // the type information's name ("string")
  TComponentClass ComponentClass;
  std::string PropertyName;
  TPropertyEditorClass EditorClass;
};

struct TPalettePage {
  std::string Page;
  std::vector<TComponentClass> Classes;
};

// What the registration calls recorded, in order.
struct TDesignRecord {
  std::optional<TDemandLoadState> DemandLoadState;
  std::vector<TPalettePage> Pages;
  std::vector<TRegisteredPropertyEditor> PropertyEditors;
};

// The process-wide record (host thread only); assign {} to empty it.
QELVISTRIX_EXPORT TDesignRecord& DesignRecord();
QELVISTRIX_EXPORT void ForceDemandLoadState(TDemandLoadState State);
QELVISTRIX_EXPORT void RegisterComponents(std::string_view Page, const std::vector<TComponentClass>& Classes);
QELVISTRIX_EXPORT void RegisterPropertyEditor(std::string_view PropertyType, TComponentClass ComponentClass,
                                              std::string_view PropertyName, const TPropertyEditorClass& EditorClass);

class TOpenDialog;

// What shows open-file dialogs; the default answers "cancelled".
class QELVISTRIX_EXPORT TOpenDialogProvider {
 public:
  virtual ~TOpenDialogProvider() = default;
  // True when a file was chosen (the provider has set the dialog's FileName).
  virtual bool Run(TOpenDialog& Dialog) = 0;
};

// Installs Provider (not owned) for the process; nullptr restores the default. Returns the one
// installed before.
QELVISTRIX_EXPORT TOpenDialogProvider* SetOpenDialogProvider(TOpenDialogProvider* Provider);

class QELVISTRIX_EXPORT TOpenDialog : public TCommonDialog {
 public:
  explicit TOpenDialog(TComponent* AOwner = nullptr) : TCommonDialog(AOwner) {}
  // "Name|mask|Name|mask".
  const std::string& Filter() const { return FFilter; }
  void SetFilter(const std::string& Value) { FFilter = Value; }
  const std::string& FileName() const { return FFileName; }
  void SetFileName(const std::string& Value) { FFileName = Value; }
  bool Execute();

 private:
  std::string FFilter;
  std::string FFileName;
};

}  // namespace qel
