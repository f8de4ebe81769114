// A table of objects described by typed features, kept as text, with its "#featdef" /
// "#featvals" / "#featend" text file.
#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "qel/base/Qel_dstruct/unit.h"
#include "qel/base/Qel_qelbase.h"
#include "qel/base/qelfundix_export.h"
#include "qel/platform/rtl/textfile.h"

namespace qel {

enum TFeatKind : uint8_t { fkUndefined, fkInteger, fkDouble, fkString, fkTriState };
// Display names; files store the member names instead.
inline constexpr std::string_view FEATKINDIDS[] = {"undefined", "integer", "double", "string", "tristate"};

// Properties of one feature. The owner argument is not used: the feature matrix creates and
// frees its properties objects itself.
class QELFUNDIX_EXPORT TFeatMatProps : public TComponent {
 public:
  explicit TFeatMatProps(TComponent* AOwner = nullptr);

  int FeatNum() const { return FFeatNum; }
  void SetFeatNum(int v) { FFeatNum = v; }
  const std::string& FeatName() const { return FFeatName; }
  void SetFeatName(const std::string& v) { FFeatName = v; }
  TFeatKind FeatKind() const { return FFeatKind; }
  void SetFeatKind(TFeatKind v) { FFeatKind = v; }
  const std::string& Comment() const { return FComment; }
  void SetComment(const std::string& v) { FComment = v; }
  const std::string& PresetValues() const { return FPresetValues; }
  void SetPresetValues(const std::string& v) { FPresetValues = v; }
  bool Sorted() const { return FSorted; }
  void SetSorted(bool v) { FSorted = v; }
  // For the host; copied by Assign, never stored in files.
  void* GUIElem() const { return FGUIElem; }
  void SetGUIElem(void* v) { FGUIElem = v; }

  // Number 0, name "undefined", kind fkUndefined, the rest empty, false or none.
  void Clear();
  // From another TFeatMatProps: all seven properties.
  void Assign(const TPersistent* Source) override;

 private:
  int FFeatNum = 0;
  std::string FFeatName = "undefined";
  TFeatKind FFeatKind = fkUndefined;
  std::string FComment;
  std::string FPresetValues;
  bool FSorted = false;
  void* FGUIElem = nullptr;
};

// Features 1 .. NFeatures, objects 1 .. NObjects; every value is a text checked against the kind
// of its feature when it is written or read through a typed accessor. Reads outside the ranges
// give an empty text, 0 or tsUndefined; writes there are ignored. Failed checks raise
// EQELDStructError "Component \"Name\": reason".
class QELFUNDIX_EXPORT TFeatureMatrix : public TComponent {
 public:
  explicit TFeatureMatrix(TComponent* AOwner = nullptr);
  ~TFeatureMatrix() override;

  int NFeatures() const { return FNFeat; }
  int NObjects() const { return FNObj; }
  // Properties of features above n are freed, new features get default ones; values inside the
  // old shape are kept, new ones empty. Negative counts are ignored. Fires OnChange.
  void SetNFeats(int n);
  void SetNObjs(int n);
  // NObjects, then NFeatures; false when that failed (the matrix is then unchanged or holds
  // the new number of objects).
  bool Resize(int NFeats, int NObjs);
  // Frees every properties object; both counts become 0. Fires OnChange.
  void Clear();

  // obj in 1 .. NObjects: the objects from obj on move up one place and obj is reset.
  void InsertObject(int obj);
  void RemoveObject(int obj);
  // feat in 1 .. NFeatures + 1: features from feat on move up one place; feat gets default
  // properties and empty values.
  void InsertFeature(int feat);
  void RemoveFeature(int feat);
  // Values become their kind's default: "0" for integer and double features, else empty.
  void ClearObject(int obj);
  void ClearFeature(int feat);
  void ResetToDefault();
  void CopyObject(int Source, int Target);

  // Outside 1 .. NFeatures: an object holding the defaults that belongs to no feature (the
  // matrix keeps it; the caller never frees what this returns).
  TFeatMatProps* GetFeatProps(int fix);
  TFeatMatProps* FeatProps(int fix) { return GetFeatProps(fix); }
  // The matrix takes FeatMatProps over as the properties of feature fix and frees the old ones.
  // Outside the range (or for nullptr) nothing happens and the object stays the caller's. An
  // object the matrix already holds is copied instead of taken over.
  void SetFeatProps(int fix, TFeatMatProps* FeatMatProps);

  // IxFrom = IxTo = 0 means all features; bounds are clamped and swapped. No event.
  void SetFeatType(int IxFrom, int IxTo, TFeatKind FeatKind);
  void RenumberFeatures(int IxFrom, int IxTo, int FirstNum, int Delta);
  // Names from a template with the tags <%D w%> (number), <%I w%> (feature index), <%H w%>
  // (hexadecimal number) and <%T format%> (now). 0 done, -1 a bound outside 1 .. NFeatures,
  // -2 a template that cannot be expanded (names set before it stay).
  int GenerateFeatNames(const std::string& Template, int IxFrom, int IxTo, int FirstNum, int Delta);
  // First feature whose name equals Name ignoring the case of A-Z, or -1.
  int FindFeatName(const std::string& Name) const;
  int FindFeatNum(int Num) const;

  std::string GetFeatValStr(int fix, int obj) const;
  void SetFeatValStr(int fix, int obj, const std::string& Value);
  // The integer text read as a 32-bit integer, returned in 64 bits (EConvertError beyond the
  // 32-bit range, although SetFeatValint writes any 64-bit value).
  int64_t GetFeatValInt(int fix, int obj) const;
  void SetFeatValint(int fix, int obj, int64_t Value);
  // Number text with '.' as the point, whatever the locale (EConvertError for a text that
  // begins with a number but is none as a whole, such as "12kg").
  double GetFeatValDouble(int fix, int obj) const;
  void SetFeatValDouble(int fix, int obj, double Value);
  TTriState GetFeatValTriState(int fix, int obj) const;
  void SetFeatValTriState(int fix, int obj, TTriState Value);
  std::string FeatVal(int fix, int obj) const { return GetFeatValStr(fix, obj); }
  int64_t FeatValAsInt(int fix, int obj) const { return GetFeatValInt(fix, obj); }
  double FeatValAsDouble(int fix, int obj) const { return GetFeatValDouble(fix, obj); }
  TTriState FeatValAsTriState(int fix, int obj) const { return GetFeatValTriState(fix, obj); }

  // One value for every object of feature fix; false for fix outside 1 .. NFeatures.
  bool Fill(int fix, const std::string& Value);
  bool Fill(int fix, int64_t Value);
  bool Fill(int fix, double Value);
  bool Fill(int fix, TTriState Value);
  template <std::integral T>
  requires(!std::same_as<T, bool>) bool Fill(int fix, T Value) { return Fill(fix, static_cast<int64_t>(Value)); }
  bool Fill(int fix, const char* Value) { return Fill(fix, std::string(Value)); }

  // Writes the matrix as text (creating or overwriting the file); I/O errors raise EInOutError.
  void Save(const std::string& FName);
  void SaveToOpenFile(TextFile& F);
  // 0 read, -1 no such file, -2 no feature-matrix section in it, -3 reading failed.
  int Load(const std::string& FName);
  // Reads from the current line of an open file: 0 when a "featdef" or "featvals" section was
  // read, -1 when none was found, -2 on an error (bad number, an index outside the declared
  // sizes, a truncated section, more than 2^24 values, an I/O error). The matrix then holds what
  // was read before the error. Fires OnChange.
  int LoadFromOpenFile(TextFile& F);

  // From another TFeatureMatrix: sizes, properties, values and the OnChange handler.
  void Assign(const TPersistent* Source) override;
  void Changed();

  TNotifyEvent OnChange;

 protected:
  void AssignTo(TPersistent* Dest) const override;

 private:
  bool InRange(int fix, int obj) const { return fix >= 1 && fix <= FNFeat && obj >= 1 && obj <= FNObj; }
  std::string& Cell(int fix, int obj) {
    return FValues[static_cast<size_t>(fix - 1) * static_cast<size_t>(FNObj) + static_cast<size_t>(obj - 1)];
  }
  const std::string& Cell(int fix, int obj) const {
    return FValues[static_cast<size_t>(fix - 1) * static_cast<size_t>(FNObj) + static_cast<size_t>(obj - 1)];
  }
  TFeatKind Kind(int fix) const { return FProps[static_cast<size_t>(fix - 1)]->FeatKind(); }
  [[noreturn]] void Fail(const std::string& Reason) const;
  // The kind checks of SetFeatValStr; EmptyAllowed is false for Fill.
  void CheckText(int fix, const std::string& Value, bool EmptyAllowed) const;
  std::string DefaultValue(int fix) const;
  // Without events: the shape of the values and the number of properties objects.
  void ReshapeFeatures(int n);
  void ReshapeObjects(int n);
  int ReadFile(TextFile& F);

  int FNFeat = 0;
  int FNObj = 0;
  std::vector<std::unique_ptr<TFeatMatProps>> FProps;
  std::vector<std::string> FValues;  // feature after feature, NObjects values each
  std::unique_ptr<TFeatMatProps> FDefaultProps;
};

}  // namespace qel
