/*
 * Gives objects their run-time class name, copies state between persistent objects, and keeps
 * components in an ownership tree with a second web of mutual links for news of destruction. A
 * component's list of children and each child's owner pointer change together, as do both ends of
 * a link. The destructor relies on this: it works through both lists until they are empty.
 */
#include "qel/platform/rtl/objects.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "qel/platform/rtl/chars.h"
#include "qel/platform/rtl/exceptions.h"
#include "qel/platform/rtl/strutils.h"

namespace qel {

std::string TObject::ClassName() const {
  const char* mangled = typeid(*this).name();
  int status = 0;
  // The demangler returns a malloc buffer, so it must be released with free, not delete.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  std::string name = (status == 0 && demangled) ? demangled.get() : mangled;
  // Keeps what follows the last "::", so "qel::TComponent" gives "TComponent".
  const auto colon = name.rfind("::");
  return colon == std::string::npos ? name : name.substr(colon + 2);
}

// The source does the copying through its AssignTo; a pair of classes it does not handle ends in
// the base AssignTo, which throws.
void TPersistent::Assign(const TPersistent* Source) {
  if (Source != nullptr) {
    Source->AssignTo(this);
    return;
  }
  throw EConvertError("Cannot assign a nil to a " + ClassName() + ".");
}

void TPersistent::AssignTo(TPersistent* Dest) const {
  throw EConvertError("Cannot assign a " + ClassName() + " to a " + (Dest ? Dest->ClassName() : "nil") + ".");
}

TComponent::TComponent(TComponent* AOwner) {
  if (AOwner != nullptr) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
  // Linked components hear of the end first, while the owned ones still exist.
  while (!FFreeNotifies.empty()) {
    TComponent* c = FFreeNotifies.back();
    FFreeNotifies.pop_back();
    // The link back goes before the call, so the notified component no longer lists this one.
    std::erase(c->FFreeNotifies, this);
    c->Notification(this, opRemove);
  }
  // Owned components go first, last created first; each one unlinks itself.
  while (!FComponents.empty()) {
    TComponent* c = FComponents.back();
    // The child's destructor calls RemoveComponent on this owner, which shrinks the list and lets
    // the loop end.
    delete c;
  }
  if (FOwner != nullptr) FOwner->RemoveComponent(this);
}

static bool IsValidIdent(const std::string& s) {
  return !s.empty() && ascii::IsIdentStart(s[0]) && std::all_of(s.begin() + 1, s.end(), ascii::IsIdentChar);
}

void TComponent::SetName(const std::string& NewName) {
  if (NewName == FName) return;
  if (!NewName.empty() && !IsValidIdent(NewName))
    throw EComponentError("\"" + NewName + "\" is not a valid component name");
  if (!NewName.empty() && FOwner != nullptr) {
    const TComponent* other = FOwner->FindComponent(NewName);
    // Finding itself is no clash: the new name may match its own current one under SameText.
    if (other != nullptr && other != this) throw EComponentError("A component named " + NewName + " already exists");
  }
  FName = NewName;
}

TComponent* TComponent::Components(int Index) const {
  if (Index < 0 || Index >= ComponentCount())
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return FComponents[static_cast<size_t>(Index)];
}

TComponent* TComponent::FindComponent(const std::string& AName) const {
  // Unnamed components are never found, so one owner may hold several.
  if (AName.empty()) return nullptr;
  for (TComponent* c : FComponents)
    if (SameText(c->FName, AName)) return c;
  return nullptr;
}

void TComponent::InsertComponent(TComponent* AComponent) {
  if (AComponent == nullptr || AComponent->FOwner == this) return;
  if (!AComponent->FName.empty() && FindComponent(AComponent->FName) != nullptr)
    throw EComponentError("A component named " + AComponent->FName + " already exists");
  // Leaves the old owner only after the name check, so a clash throws with ownership unchanged.
  if (AComponent->FOwner != nullptr) AComponent->FOwner->RemoveComponent(AComponent);
  FComponents.push_back(AComponent);
  AComponent->FOwner = this;
}

void TComponent::RemoveComponent(TComponent* AComponent) {
  if (AComponent == nullptr || AComponent->FOwner != this) return;
  FComponents.erase(std::remove(FComponents.begin(), FComponents.end(), AComponent), FComponents.end());
  AComponent->FOwner = nullptr;
}

void TComponent::FreeNotification(TComponent* AComponent) {
  if (AComponent == nullptr || AComponent == this) return;
  // Links are made and removed in pairs, so looking at one side is enough to rule out a duplicate.
  if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) != FFreeNotifies.end()) return;
  FFreeNotifies.push_back(AComponent);
  AComponent->FFreeNotifies.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
  if (AComponent == nullptr) return;
  std::erase(FFreeNotifies, AComponent);
  std::erase(AComponent->FFreeNotifies, this);
}

void TComponent::Notification(TComponent* /*AComponent*/, TOperation /*Operation*/) {}

std::string ComponentMessage(const TComponent& C, std::string_view Reason) {
  std::string m = "Component \"";
  m += C.Name();
  m += "\": ";
  m += Reason;
  return m;
}

}  // namespace qel
