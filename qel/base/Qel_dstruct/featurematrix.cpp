/*
 * Keeps a table of text values, features by objects, both counted from 1, with a properties object
 * per feature whose kind decides which values the setters take. The values lie in one vector,
 * feature after feature, so FValues, FProps, FNFeat and FNObj have to agree; the two Reshape
 * methods do the resizing, and inserting or removing combines them with shifting cells. Typed
 * getters parse the stored text on each call, and typed setters turn their value into text and
 * then notify through OnChange. Saving writes a property section followed by a value section, and
 * ReadFile rebuilds the table from them in that order.
 */
#include "qel/base/Qel_dstruct/featurematrix.h"

#include <algorithm>
#include <iterator>
#include <new>
#include <stdexcept>
#include <utility>

#include "qel/base/Qel_dstruct/internal/numtext.h"
#include "qel/base/Qel_stringl.h"
#include "qel/platform/rtl/datetime.h"
#include "qel/platform/rtl/exceptions.h"
#include "qel/platform/rtl/numconv.h"
#include "qel/platform/rtl/strutils.h"
#include "qel/platform/rtl/textformat.h"

namespace qel {

using namespace dstruct_internal;

namespace {

// The kinds as the file stores them.
constexpr std::string_view kFeatKindNames[] = {"fkUndefined", "fkInteger", "fkDouble", "fkString", "fkTriState"};
// SaveToOpenFile indexes the names by kind and ReadFile casts the index back to a kind, so the
// names must follow the order of the enum as well as its length.
static_assert(std::size(kFeatKindNames) == fkTriState + 1);
static_assert(std::size(FEATKINDIDS) == fkTriState + 1);

// A file can declare any size. What its lines do not back is limited to this many values (a
// value is an empty string until a line fills it); a feature without properties from a
// "featdef" line counts as the values its default properties object weighs.
constexpr int64_t kMaxFileValues = int64_t{1} << 24;
// Rounded up: an object of 200 bytes against strings of 32 would count as (200 + 31) / 32 = 7
// values.
constexpr int64_t kPropsWeight =
    static_cast<int64_t>((sizeof(TFeatMatProps) + sizeof(std::string) - 1) / sizeof(std::string));

// Numbers in values never depend on the locale.
const TFormatSettings& Invariant() {
  static const TFormatSettings s;
  return s;
}

// The undefined state is stored as an empty text, which GetFeatValTriState reads back as
// tsUndefined.
std::string TriStateText(TTriState v) {
  switch (v) {
    case tsTrue: return "true";
    case tsFalse: return "false";
    default: return {};
  }
}

// Ignores case but not blanks: "TRUE" passes, " true" does not. Empty text is the undefined state.
bool IsTriStateText(const std::string& v) {
  const std::string l = LowerCase(v);
  return l.empty() || l == "true" || l == "false";
}

std::string Quoted(const std::string& v) { return "\"" + v + "\""; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Properties

TFeatMatProps::TFeatMatProps(TComponent* /*AOwner*/) : TComponent(nullptr) { Clear(); }

// The constructor relies on this for the initial state, so a new field needs its default here.
// FGUIElem is merely reset; the element it refers to is not freed.
void TFeatMatProps::Clear() {
  FFeatNum = 0;
  FFeatName = "undefined";
  FFeatKind = fkUndefined;
  FComment.clear();
  FPresetValues.clear();
  FSorted = false;
  FGUIElem = nullptr;
}

// A new field has to be added here too: InsertFeature and RemoveFeature shift properties between
// slots with this method and would otherwise lose it. FGUIElem is copied as it is, so both objects
// then refer to the same element.
void TFeatMatProps::Assign(const TPersistent* Source) {
  if (AssignSameClass(*this, Source, [&](const TFeatMatProps& src) {
        FFeatNum = src.FFeatNum;
        FFeatName = src.FFeatName;
        FFeatKind = src.FFeatKind;
        FComment = src.FComment;
        FPresetValues = src.FPresetValues;
        FSorted = src.FSorted;
        FGUIElem = src.FGUIElem;
      }))
    return;
  TComponent::Assign(Source);
}

// ---------------------------------------------------------------------------------------------
// Size and structure

TFeatureMatrix::TFeatureMatrix(TComponent* AOwner)
    : TComponent(AOwner), FDefaultProps(std::make_unique<TFeatMatProps>()) {}

TFeatureMatrix::~TFeatureMatrix() = default;

// Runs the handler synchronously, inside the method that made the change. One public call can
// notify more than once: InsertObject does so itself and again through ClearObject.
void TFeatureMatrix::Changed() {
  if (OnChange) OnChange(this);
}

// Callers count on this not returning: the fkUndefined case of CheckText has no break after it,
// and GetFeatValTriState ends with it instead of a return.
void TFeatureMatrix::Fail(const std::string& Reason) const { RaiseComponentError<EQELDStructError>(*this, Reason); }

// Sets the number of features without notifying; n must not be negative. Added features get
// default properties and empty values.
void TFeatureMatrix::ReshapeFeatures(int n) {
  const auto objs = static_cast<size_t>(FNObj);
  std::vector<std::string> values;
  // The product of two non-negative ints fits in 64 bits, so it is tested there; in a 32-bit
  // size_t it could wrap and pass for a small size.
  if (static_cast<uint64_t>(n) * objs > values.max_size()) throw std::bad_alloc();
  values.resize(static_cast<size_t>(n) * objs);
  // Because the values are stored feature by feature, those that stay form one block at the front.
  // Going from 3 features to 2 with 4 objects keeps the first 8 values.
  const auto keep = static_cast<size_t>(std::min(n, FNFeat)) * objs;
  std::move(FValues.begin(), FValues.begin() + static_cast<std::ptrdiff_t>(keep), values.begin());
  std::vector<std::unique_ptr<TFeatMatProps>> added;
  for (int f = static_cast<int>(FProps.size()); f < n; ++f) added.push_back(std::make_unique<TFeatMatProps>());
  // Reserving before the swap means that nothing allocates from there on: the back_inserter below
  // cannot reallocate, so FValues, FProps and FNFeat change together.
  FProps.reserve(static_cast<size_t>(n));
  FValues.swap(values);
  if (static_cast<size_t>(n) < FProps.size()) FProps.resize(static_cast<size_t>(n));
  std::move(added.begin(), added.end(), std::back_inserter(FProps));
  FNFeat = n;
}

// Sets the number of objects without notifying; n must not be negative. Unlike a change of
// features this moves nearly every value, since the distance between features changes: going from
// 3 objects to 5, the second feature starts at index 5 instead of 3.
void TFeatureMatrix::ReshapeObjects(int n) {
  const auto feats = static_cast<size_t>(FNFeat);
  std::vector<std::string> values;
  if (static_cast<uint64_t>(n) * feats > values.max_size()) throw std::bad_alloc();
  values.resize(feats * static_cast<size_t>(n));
  const auto keep = static_cast<size_t>(std::min(n, FNObj));
  for (size_t f = 0; f < feats; ++f)
    std::move(FValues.begin() + static_cast<std::ptrdiff_t>(f * static_cast<size_t>(FNObj)),
              FValues.begin() + static_cast<std::ptrdiff_t>(f * static_cast<size_t>(FNObj) + keep),
              values.begin() + static_cast<std::ptrdiff_t>(f * static_cast<size_t>(n)));
  FValues.swap(values);
  // Set last, because the source offsets above are computed from the old count.
  FNObj = n;
}

// A negative or unchanged count is ignored without an error or a notification. Added features are
// of kind fkUndefined, so their kind has to be set before text can be stored in them.
void TFeatureMatrix::SetNFeats(int n) {
  if (n < 0 || n == FNFeat) return;
  AllocOrRaise<EQELDStructError>(*this, [&] { ReshapeFeatures(n); });
  Changed();
}

// Values of added objects are empty, even in numeric features; ClearObject or ResetToDefault puts
// "0" there.
void TFeatureMatrix::SetNObjs(int n) {
  if (n < 0 || n == FNObj) return;
  AllocOrRaise<EQELDStructError>(*this, [&] { ReshapeObjects(n); });
  Changed();
}

// Works in two steps, each with its own notification. If the second one raises, the result is
// false but the new object count stays.
bool TFeatureMatrix::Resize(int NFeats, int NObjs) {
  if (NFeats < 0 || NObjs < 0) return false;
  try {
    SetNObjs(NObjs);
    SetNFeats(NFeats);
  } catch (const Exception&) {
    return false;
  }
  return true;
}

void TFeatureMatrix::Clear() {
  FProps.clear();
  FValues.clear();
  FNFeat = 0;
  FNObj = 0;
  Changed();
}

// Inserts before an existing object, so FNObj + 1 is refused and an empty table cannot grow this
// way; SetNObjs appends.
void TFeatureMatrix::InsertObject(int obj) {
  if (obj < 1 || obj > FNObj) return;
  AllocOrRaise<EQELDStructError>(*this, [&] { ReshapeObjects(FNObj + 1); });
  // FNObj already counts the new object. Going from the end down moves each value out before its
  // cell is overwritten: inserting at 2 among 3 objects moves 3 to 4, then 2 to 3.
  for (int f = 1; f <= FNFeat; ++f)
    for (int o = FNObj; o > obj; --o) Cell(f, o) = std::move(Cell(f, o - 1));
  Changed();
  ClearObject(obj);
}

void TFeatureMatrix::RemoveObject(int obj) {
  if (obj < 1 || obj > FNObj) return;
  // Going upwards closes the gap without overwriting a value that is still needed; the last object
  // is then surplus and cut off.
  for (int f = 1; f <= FNFeat; ++f)
    for (int o = obj; o < FNObj; ++o) Cell(f, o) = std::move(Cell(f, o + 1));
  ReshapeObjects(FNObj - 1);  // shrinking
  Changed();
}

// Unlike InsertObject this accepts the position after the last one, which appends a feature.
void TFeatureMatrix::InsertFeature(int feat) {
  if (feat < 1 || feat > FNFeat + 1) return;
  AllocOrRaise<EQELDStructError>(*this, [&] { ReshapeFeatures(FNFeat + 1); });
  for (int f = FNFeat; f > feat; --f) {
    // The contents move while the properties objects stay in their slots, so a pointer from
    // GetFeatProps keeps describing a position, not the feature it was fetched for.
    FProps[static_cast<size_t>(f - 1)]->Assign(FProps[static_cast<size_t>(f - 2)].get());
    for (int o = 1; o <= FNObj; ++o) Cell(f, o) = std::move(Cell(f - 1, o));
  }
  FProps[static_cast<size_t>(feat - 1)]->Clear();
  // Needed after the shift: a string that was moved from holds an unspecified value.
  for (int o = 1; o <= FNObj; ++o) Cell(feat, o).clear();
  Changed();
}

// Whichever feature is removed, the properties object destroyed is that of the last slot; pointers
// to it become invalid, the others now describe the feature that moved up.
void TFeatureMatrix::RemoveFeature(int feat) {
  if (feat < 1 || feat > FNFeat) return;
  for (int f = feat; f < FNFeat; ++f) {
    FProps[static_cast<size_t>(f - 1)]->Assign(FProps[static_cast<size_t>(f)].get());
    for (int o = 1; o <= FNObj; ++o) Cell(f, o) = std::move(Cell(f + 1, o));
  }
  ReshapeFeatures(FNFeat - 1);  // shrinking
  Changed();
}

// Tri-state, string and undefined features default to an empty text.
std::string TFeatureMatrix::DefaultValue(int fix) const {
  const TFeatKind k = Kind(fix);
  return k == fkInteger || k == fkDouble ? "0" : "";
}

void TFeatureMatrix::ClearObject(int obj) {
  if (obj < 1 || obj > FNObj) return;
  for (int f = 1; f <= FNFeat; ++f) Cell(f, obj) = DefaultValue(f);
  Changed();
}

void TFeatureMatrix::ClearFeature(int feat) {
  if (feat < 1 || feat > FNFeat) return;
  const std::string v = DefaultValue(feat);
  for (int o = 1; o <= FNObj; ++o) Cell(feat, o) = v;
  Changed();
}

// Notifies once per object through ClearObject, and not at all when there are none.
void TFeatureMatrix::ResetToDefault() {
  for (int o = 1; o <= FNObj; ++o) ClearObject(o);
}

// No check of the text is needed, since source and target values belong to the same feature and so
// share its kind.
void TFeatureMatrix::CopyObject(int Source, int Target) {
  if (Source < 1 || Source > FNObj || Target < 1 || Target > FNObj) return;
  for (int f = 1; f <= FNFeat; ++f) Cell(f, Target) = Cell(f, Source);
  Changed();
}

// ---------------------------------------------------------------------------------------------
// Feature properties

TFeatMatProps* TFeatureMatrix::GetFeatProps(int fix) {
  if (fix >= 1 && fix <= FNFeat) return FProps[static_cast<size_t>(fix - 1)].get();
  // An index out of range yields a shared stand-by object instead of null. It is reset on each
  // such call, so anything written to it is lost by the next one.
  FDefaultProps->Clear();
  return FDefaultProps.get();
}

// Takes ownership of the object and destroys the one in the slot, unless the matrix already holds
// the new object; then its contents are copied.
void TFeatureMatrix::SetFeatProps(int fix, TFeatMatProps* FeatMatProps) {
  if (fix < 1 || fix > FNFeat || FeatMatProps == nullptr) return;
  auto& slot = FProps[static_cast<size_t>(fix - 1)];
  // Resetting a unique_ptr to the pointer it already holds would delete the object and keep a
  // dangling pointer.
  if (slot.get() == FeatMatProps) return;
  // Taking over an object the matrix already owns would free it twice.
  const bool held = FeatMatProps == FDefaultProps.get() ||
                    std::any_of(FProps.begin(), FProps.end(), [&](const auto& p) { return p.get() == FeatMatProps; });
  if (held) {
    slot->Assign(FeatMatProps);
    return;
  }
  // A TComponent frees the components it owns, so the object must leave its owner before the slot
  // becomes responsible for it.
  if (TComponent* owner = FeatMatProps->Owner()) owner->RemoveComponent(FeatMatProps);
  slot.reset(FeatMatProps);
}

namespace {

// The range of a feature operation: 0, 0 is every feature; false when there is none.
bool FeatureRange(int& IxFrom, int& IxTo, int NFeat) {
  // Out-of-range ends are clamped, not refused. With 10 features, 8..3 becomes 3..8, 0..5 becomes
  // 1..5, and 20..30 shrinks to feature 10 alone.
  if (NFeat < 1) return false;
  if (IxFrom == 0 && IxTo == 0) {
    IxFrom = 1;
    IxTo = NFeat;
  }
  IxFrom = std::clamp(IxFrom, 1, NFeat);
  IxTo = std::clamp(IxTo, 1, NFeat);
  if (IxFrom > IxTo) std::swap(IxFrom, IxTo);
  return true;
}

}  // namespace

// Changes the kind alone: stored texts are neither converted nor checked, and OnChange is not
// called.
void TFeatureMatrix::SetFeatType(int IxFrom, int IxTo, TFeatKind FeatKind) {
  if (!FeatureRange(IxFrom, IxTo, FNFeat)) return;
  for (int f = IxFrom; f <= IxTo; ++f) FProps[static_cast<size_t>(f - 1)]->SetFeatKind(FeatKind);
}

// Numbering starts at the lower end of the range: features 3..5 with FirstNum 100 and Delta 10 get
// 100, 110 and 120.
void TFeatureMatrix::RenumberFeatures(int IxFrom, int IxTo, int FirstNum, int Delta) {
  if (!FeatureRange(IxFrom, IxTo, FNFeat)) return;
  for (int f = IxFrom; f <= IxTo; ++f)
    FProps[static_cast<size_t>(f - 1)]->SetFeatNum(WrapAdd(FirstNum, WrapMul(f - IxFrom, Delta)));
}

namespace {

// A number laid out by the width parameter of a D or I tag.
std::string WidthText(int32_t Num, const std::string& Param) {
  // A negative width asks for zero padding, 0 for the plain number, a positive one for an exact
  // width. With "3", 7 becomes two blanks and "7", while 12345 keeps its last digits, "345". The
  // 64-bit w lets even the lowest int be negated.
  int pos = 1;
  const int64_t w = ScanDecimalInString(Param, pos);
  if (w < 0) return ZeroPaddedIntStr(Num, static_cast<uint8_t>(std::min<int64_t>(-w, 255)));
  std::string s = std::to_string(Num);
  const auto width = static_cast<size_t>(w);
  if (w == 0) return s;
  if (s.size() >= width) return s.substr(s.size() - width);
  return std::string(width - s.size(), ' ') + s;
}

// False when the template cannot be expanded. Replacements are never searched again.
bool ExpandTemplate(const std::string& Template, int32_t Num, int32_t Index, TDateTime Now, std::string& Out) {
  // A tag is "<%", a letter in either case, a parameter and "%>". In "F<%D3%>" the tag opens at 1
  // and closes at 5, so the parameter is "3"; with Num 7 the result is "F", two blanks and "7".
  std::string s = Template;
  size_t from = 0;
  for (;;) {
    const size_t open = s.find("<%", from);
    if (open == std::string::npos) break;
    const size_t close = s.find("%>", from);
    // Fails on a tag left open, on "<%>", and on a "%>" standing before the next tag, because the
    // search for the end starts at from. A "%>" after the last tag stays as plain text.
    if (close == std::string::npos || close < open + 2) return false;
    // The condition keeps the length from wrapping around when "%>" follows "<%" directly; the
    // switch then rejects the "%" as a tag letter.
    const std::string param = s.substr(open + 3, close > open + 3 ? close - open - 3 : 0);
    std::string rep;
    switch (UpCase(s[open + 2])) {
      case 'D': rep = WidthText(Num, param); break;
      case 'I': rep = WidthText(Index, param); break;
      case 'H': {
        int pos = 1;
        const int64_t w = ScanDecimalInString(param, pos);
        // The cast shows a negative number by its two's complement bits. The sign of the width has
        // no meaning here.
        rep = FormatHexDigits(static_cast<uint32_t>(Num), static_cast<uint8_t>(std::min<int64_t>(w < 0 ? -w : w, 255)));
        break;
      }
      case 'T': rep = FormatDateTime(param, Now); break;
      default: return false;  // the tag would read "###"; the name stays as it was
    }
    s.replace(open, close + 2 - open, rep);
    from = open + rep.size();
  }
  Out = std::move(s);
  return true;
}

}  // namespace

// Returns 0, -1 for a range outside the features, which is refused rather than clamped, or -2 for
// a bad template. Whether a template expands does not depend on the numbers, so -2 comes at the
// first feature, before a name is changed.
int TFeatureMatrix::GenerateFeatNames(const std::string& Template, int IxFrom, int IxTo, int FirstNum, int Delta) {
  if (IxFrom == 0 && IxTo == 0) {
    IxFrom = 1;
    IxTo = FNFeat;
    if (FNFeat < 1) return 0;
  }
  if (IxFrom < 1 || IxFrom > FNFeat || IxTo < 1 || IxTo > FNFeat) return -1;
  if (IxFrom > IxTo) std::swap(IxFrom, IxTo);
  // Taken once, so that T tags give the same time in every name.
  const TDateTime now = Now();
  for (int f = IxFrom; f <= IxTo; ++f) {
    std::string name;
    if (!ExpandTemplate(Template, WrapAdd(FirstNum, WrapMul(f - IxFrom, Delta)), f, now, name)) return -2;
    FProps[static_cast<size_t>(f - 1)]->SetFeatName(name);
  }
  return 0;
}

// Names need not be unique; the lowest matching index is returned. Case is ignored.
int TFeatureMatrix::FindFeatName(const std::string& Name) const {
  for (int f = 1; f <= FNFeat; ++f)
    if (SameText(FProps[static_cast<size_t>(f - 1)]->FeatName(), Name)) return f;
  return -1;
}

int TFeatureMatrix::FindFeatNum(int Num) const {
  for (int f = 1; f <= FNFeat; ++f)
    if (FProps[static_cast<size_t>(f - 1)]->FeatNum() == Num) return f;
  return -1;
}

// ---------------------------------------------------------------------------------------------
// Values

void TFeatureMatrix::CheckText(int fix, const std::string& Value, bool EmptyAllowed) const {
  // EmptyAllowed matters for the numeric kinds alone: strings take any text, and an empty
  // tri-state is valid as undefined.
  const bool empty = Value.empty() && EmptyAllowed;
  switch (Kind(fix)) {
    case fkUndefined: Fail("feature " + std::to_string(fix) + " is undefined");
    case fkInteger:
      if (!empty && !IsIntegerText(Value)) Fail("feature value " + Quoted(Value) + " is not a valid integer number");
      break;
    case fkDouble:
      if (!empty && !IsFloatText(Value, true, dsDot))
        Fail("feature value " + Quoted(Value) + " is not a valid floating point number");
      break;
    case fkTriState:
      if (!IsTriStateText(Value)) Fail("feature value " + Quoted(Value) + " is not a valid tri-state value");
      break;
    case fkString: break;
  }
}

// Positions out of range give an empty text, whereas an undefined feature raises, even if a file
// supplied values for it.
std::string TFeatureMatrix::GetFeatValStr(int fix, int obj) const {
  if (!InRange(fix, obj)) return {};
  if (Kind(fix) == fkUndefined) Fail("feature " + std::to_string(fix) + " is undefined");
  return Cell(fix, obj);
}

void TFeatureMatrix::SetFeatValStr(int fix, int obj, const std::string& Value) {
  if (!InRange(fix, obj)) return;
  CheckText(fix, Value, true);
  Cell(fix, obj) = Value;
  Changed();
}

// Looks at the text, not the kind, so a string feature holding a whole number can be read this way
// too.
int64_t TFeatureMatrix::GetFeatValInt(int fix, int obj) const {
  if (!InRange(fix, obj)) return 0;
  const std::string& text = Cell(fix, obj);
  if (!IsIntegerText(text)) Fail("feature is not an integer");
  return StrToInt(text);
}

// Double and string features are accepted as well, since a whole number is valid text for them.
// The matching Fill takes integer features alone.
void TFeatureMatrix::SetFeatValint(int fix, int obj, int64_t Value) {
  if (!InRange(fix, obj)) return;
  const TFeatKind k = Kind(fix);
  if (k != fkInteger && k != fkDouble && k != fkString) Fail("feature is not of numeric or string type");
  Cell(fix, obj) = std::to_string(Value);
  Changed();
}

double TFeatureMatrix::GetFeatValDouble(int fix, int obj) const {
  if (!InRange(fix, obj)) return 0.0;
  const std::string& text = Cell(fix, obj);
  if (!IsFloatText(text, true, dsDot)) Fail("feature is not a floating point number");
  double v = 0.0;
  // The first test covers the form and StrictFloat does the conversion; a text that passes the one
  // and fails the other raises EConvertError, not EQELDStructError.
  if (!StrictFloat(StripLTBlanks(text), v)) throw EConvertError("'" + text + "' is not a valid floating point value");
  return v;
}

void TFeatureMatrix::SetFeatValDouble(int fix, int obj, double Value) {
  if (!InRange(fix, obj)) return;
  const TFeatKind k = Kind(fix);
  if (k != fkDouble && k != fkString) Fail("feature is not a floating point or string type");
  // Written with the fixed settings because GetFeatValDouble expects a dot as decimal separator.
  Cell(fix, obj) = FloatToStr(Value, Invariant());
  Changed();
}

TTriState TFeatureMatrix::GetFeatValTriState(int fix, int obj) const {
  if (!InRange(fix, obj)) return tsUndefined;
  const std::string l = LowerCase(Cell(fix, obj));
  if (l == "true") return tsTrue;
  if (l == "false") return tsFalse;
  if (l.empty()) return tsUndefined;
  Fail("feature is not a tri-state value");
}

void TFeatureMatrix::SetFeatValTriState(int fix, int obj, TTriState Value) {
  if (!InRange(fix, obj)) return;
  const TFeatKind k = Kind(fix);
  if (k != fkTriState && k != fkString) Fail("feature is not a tri-state or string type");
  Cell(fix, obj) = TriStateText(Value);
  Changed();
}

bool TFeatureMatrix::Fill(int fix, const std::string& Value) {
  if (fix < 1 || fix > FNFeat) return false;
  // Checked once before the loop, so a refused value leaves the feature as it was.
  CheckText(fix, Value, false);
  for (int o = 1; o <= FNObj; ++o) Cell(fix, o) = Value;
  Changed();
  return true;
}

bool TFeatureMatrix::Fill(int fix, int64_t Value) {
  if (fix < 1 || fix > FNFeat) return false;
  if (Kind(fix) != fkInteger) Fail("feature " + std::to_string(fix) + " is not an integer number");
  const std::string v = std::to_string(Value);
  for (int o = 1; o <= FNObj; ++o) Cell(fix, o) = v;
  Changed();
  return true;
}

bool TFeatureMatrix::Fill(int fix, double Value) {
  if (fix < 1 || fix > FNFeat) return false;
  if (Kind(fix) != fkDouble) Fail("feature " + std::to_string(fix) + " is not floating point number");
  const std::string v = FloatToStr(Value, Invariant());
  for (int o = 1; o <= FNObj; ++o) Cell(fix, o) = v;
  Changed();
  return true;
}

bool TFeatureMatrix::Fill(int fix, TTriState Value) {
  if (fix < 1 || fix > FNFeat) return false;
  if (Kind(fix) != fkTriState) Fail("feature " + std::to_string(fix) + " is not a tri-state value");
  // Filling with tsUndefined empties the feature's values.
  const std::string v = TriStateText(Value);
  for (int o = 1; o <= FNObj; ++o) Cell(fix, o) = v;
  Changed();
  return true;
}

// ---------------------------------------------------------------------------------------------
// Files

void TFeatureMatrix::Save(const std::string& FName) {
  TextFile f(FName);
  f.Rewrite();
  SaveToOpenFile(f);
  f.CloseFile();
}

void TFeatureMatrix::SaveToOpenFile(TextFile& F) {
  // ReadFile expects exactly six lines per feature after this header, so adding or dropping a
  // property line means changing its count as well.
  F.WriteLn("#featdef " + std::to_string(FNFeat) + " 1");
  for (int i = 1; i <= FNFeat; ++i) {
    const TFeatMatProps& p = *FProps[static_cast<size_t>(i - 1)];
    const std::string n = std::to_string(i) + " ";
    F.WriteLn(n + "fplFeatNum " + std::to_string(p.FeatNum()));
    F.WriteLn(n + "fplFeatName " + p.FeatName());
    F.WriteLn(n + "fplFeatKind " + std::string(kFeatKindNames[p.FeatKind()]));
    F.WriteLn(n + "fplComment " + p.Comment());
    F.WriteLn(n + "fplPresets " + p.PresetValues());
    F.WriteLn(n + "fplSorted " + (p.Sorted() ? "TRUE" : "FALSE"));
  }
  F.WriteLn("#featvals " + std::to_string(FNFeat) + " " + std::to_string(FNObj));
  for (int i = 1; i <= FNObj; ++i)
    for (int j = 1; j <= FNFeat; ++j) {
      const std::string& v = Cell(j, i);
      // Empty values can be left out because ReadFile starts with empty cells.
      if (!v.empty()) F.WriteLn(std::to_string(j) + " " + std::to_string(i) + " " + v);
    }
  // Any line starting with "#" ends the values for ReadFile, so in a shared file the caller can go
  // on reading after this one.
  F.WriteLn("#featend");
}

// Returns 0, -1 if opening fails with code 2 or 3, -2 if neither section was found, and -3 for
// other failures. The codes of LoadFromOpenFile are thus shifted by one.
int TFeatureMatrix::Load(const std::string& FName) {
  TextFile f;
  try {
    f.AssignFile(FName);
    f.Reset();
  } catch (const EInOutError& e) {
    return e.ErrorCode == 2 || e.ErrorCode == 3 ? -1 : -3;
  }
  const int r = LoadFromOpenFile(f);
  return r == 0 ? 0 : (r == -1 ? -2 : -3);
}

int TFeatureMatrix::LoadFromOpenFile(TextFile& F) {
  // Preset so that a read error or failed allocation reports -2. The old contents are gone by then
  // and what was read so far stays, hence the notification in those cases too.
  int result = -2;
  try {
    result = ReadFile(F);
  } catch (const EInOutError&) {
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  Changed();
  return result;
}

int TFeatureMatrix::ReadFile(TextFile& F) {
  FProps.clear();
  FValues.clear();
  FNFeat = 0;
  FNObj = 0;
  // Stays -1 until a section header turns up; lines before it are skipped, so the sections may
  // follow other content.
  int result = -1;
  std::string line;
  while (!F.Eof()) {
    F.ReadLn(line);
    if (line.empty() || line[0] != '#') continue;
    const size_t blank = line.find(' ');
    if (blank == std::string::npos) continue;
    const std::string word = LowerCase(line.substr(1, blank - 1));
    const std::string rest = StripLTBlanks(std::string_view(line).substr(blank + 1));
    if (word == "featdef") {
      result = 0;
      int pos = 1;
      const int n = ScanDecimalInString(rest, pos);
      const int version = ScanDecimalInString(rest, pos);
      // A section of another version is passed over: the main loop ignores its lines as long as
      // they do not start with "#", and the result stays 0.
      if (version != 1) continue;
      if (n < 0) return -2;
      // The section's lines come first, so a count the file does not back is never allocated.
      std::vector<std::string> lines;
      for (int64_t k = 0; k < int64_t{6} * n; ++k) {
        if (F.Eof()) return -2;
        F.ReadLn(line);
        lines.push_back(line);
      }
      // Dropping the old properties makes a repeated section start from defaults. FNObj is still 0
      // here, so the reshape allocates no values.
      FProps.clear();
      FNFeat = 0;
      ReshapeFeatures(n);
      for (const std::string& l : lines) {
        pos = 1;
        const int k = ScanDecimalInString(l, pos);
        if (k < 1 || k > n) return -2;
        const std::string prop = StripLTBlanks(std::string_view(l).substr(static_cast<size_t>(pos - 1)));
        const size_t b = prop.find(' ');
        if (b == std::string::npos) continue;  // no value: the default stays
        const std::string key = LowerCase(prop.substr(0, b));
        const std::string value = prop.substr(b + 1);
        TFeatMatProps& p = *FProps[static_cast<size_t>(k - 1)];
        if (key == "fplfeatnum") {
          int32_t num = 0;
          if (!StrictInt32(StripLTBlanks(value), num)) return -2;
          p.SetFeatNum(num);
        } else if (key == "fplfeatname") {
          p.SetFeatName(value);
        } else if (key == "fplcomment") {
          p.SetComment(value);
        } else if (key == "fplpresets") {
          p.SetPresetValues(value);
        } else if (key == "fplfeatkind") {
          // An unknown kind name leaves the feature undefined, and unknown property names are
          // ignored.
          for (size_t kind = 0; kind < std::size(kFeatKindNames); ++kind)
            if (SameText(value, kFeatKindNames[kind])) p.SetFeatKind(static_cast<TFeatKind>(kind));
        } else if (key == "fplsorted") {
          p.SetSorted(LowerCase(value) == "true");
        }
      }
    } else if (word == "featvals") {
      result = 0;
      const size_t b = rest.find(' ');
      int32_t d = 0, e = 0;
      if (b == std::string::npos || !StrictInt32(rest.substr(0, b), d) ||
          !StrictInt32(StripLTBlanks(std::string_view(rest).substr(b + 1)), e))
        return -2;
      if (d < 0 || e < 0) return -2;
      const int64_t unbacked = std::max<int64_t>(0, int64_t{d} - static_cast<int64_t>(FProps.size()));
      // Worked out in 64 bits, where the product of two ints cannot overflow. 4096 features with
      // properties by 4096 objects is 16777216, exactly the limit, and still accepted.
      if (int64_t{d} * e + unbacked * kPropsWeight > kMaxFileValues) return -2;
      // With no objects, the feature count can follow the header without moving values; surplus
      // properties are dropped and missing ones get defaults.
      FValues.clear();
      FNObj = 0;
      ReshapeFeatures(d);
      ReshapeObjects(e);
      while (!F.Eof()) {
        F.ReadLn(line);
        if (line.empty() || line[0] == '#') break;
        int pos = 1;
        const int j = ScanDecimalInString(line, pos);
        const int i = ScanDecimalInString(line, pos);
        if (j < 1 || j > d || i < 1 || i > e) return -2;
        // Stored without a check against the kind; the typed getters test the text when it is
        // read. If a position occurs twice, the later line wins.
        Cell(j, i) = StripLTBlanks(std::string_view(line).substr(static_cast<size_t>(pos - 1)));
      }
      return result;
    }
  }
  return result;
}

void TFeatureMatrix::Assign(const TPersistent* Source) {
  if (AssignSameClass(*this, Source, [&](const TFeatureMatrix& src) {
        // Both counts are matched first, so the value vector can be copied whole with the same
        // layout. Size changes notify the handler this matrix had before, as OnChange is replaced
        // last.
        SetNFeats(src.FNFeat);
        SetNObjs(src.FNObj);
        for (size_t f = 0; f < FProps.size(); ++f) FProps[f]->Assign(src.FProps[f].get());
        FValues = src.FValues;
        OnChange = src.OnChange;
      }))
    return;
  TComponent::Assign(Source);
}

void TFeatureMatrix::AssignTo(TPersistent* Dest) const {
  if (AssignToSameClass(*this, Dest)) return;
  TComponent::AssignTo(Dest);
}

}  // namespace qel
