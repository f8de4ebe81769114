// The component model: objects, persistent objects with Assign, components with owner and name.
#pragma once

#include <cstdint>
#include <functional>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "qel/platform/qelrtl_export.h"

namespace qel {

class QELRTL_EXPORT TObject {
 public:
  virtual ~TObject() = default;
  // Class name without namespace, as used in messages ("TMatrix").
  std::string ClassName() const;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// What a component is told about another: free notifications send opRemove.
enum TOperation : uint8_t { opInsert, opRemove };

class QELRTL_EXPORT TPersistent : public TObject {
 public:
  // Copies Source into this object; raises EConvertError when neither side knows how.
  virtual void Assign(const TPersistent* Source);

 protected:
  virtual void AssignTo(TPersistent* Dest) const;
};

class QELRTL_EXPORT TComponent : public TPersistent {
 public:
  explicit TComponent(TComponent* AOwner = nullptr);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponent* Owner() const { return FOwner; }
  const std::string& Name() const { return FName; }
  // Raises EComponentError for a name that is not an identifier or is taken within the owner.
  void SetName(const std::string& NewName);

  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  TComponent* Components(int Index) const;
  TComponent* FindComponent(const std::string& AName) const;

  // Takes over (or gives up) ownership of AComponent.
  void InsertComponent(TComponent* AComponent);
  void RemoveComponent(TComponent* AComponent);

  // Links this component and AComponent: whichever of the two is destroyed first tells the other
  // through Notification(itself, opRemove), and the link ends. Linking twice keeps one link;
  // nil and the component itself are ignored.
  void FreeNotification(TComponent* AComponent);
  // Ends the link without a notification.
  void RemoveFreeNotification(TComponent* AComponent);

  int Tag = 0;

 protected:
  // A linked component is being destroyed. Runs inside its destructor (its own parts are gone
  // already): use AComponent as an address only, and raise nothing.
  virtual void Notification(TComponent* AComponent, TOperation Operation);

 private:
  TComponent* FOwner = nullptr;
  std::string FName;
  std::vector<TComponent*> FComponents;
  std::vector<TComponent*> FFreeNotifies;
};

// ---------------------------------------------------------------------------------------------
// Helpers every component unit shares.

// "Component \"Name\": Reason", the form of every error a component method raises.
QELRTL_EXPORT std::string ComponentMessage(const TComponent& C, std::string_view Reason);

// The usual reason when an allocation fails.
inline constexpr std::string_view kNotEnoughMemory = "not enough memory on heap";

// Raises the unit's exception class E with the component message.
template <class E>
[[noreturn]] void RaiseComponentError(const TComponent& C, std::string_view Reason) {
  throw E(ComponentMessage(C, Reason));
}

// Runs Alloc and returns its result; a failed allocation (std::bad_alloc) becomes the unit's
// exception class E with the component message.
template <class E, class F>
decltype(auto) AllocOrRaise(const TComponent& C, F&& Alloc, std::string_view Reason = kNotEnoughMemory) {
  try {
    return Alloc();
  } catch (const std::bad_alloc&) {
    RaiseComponentError<E>(C, Reason);
  }
}

// The usual Assign: a source of Dest's own class (T) is copied by Copy(source), except Dest
// itself; returns false for any other source, which then goes to the base class's Assign.
template <class T, class F>
bool AssignSameClass(T& Dest, const TPersistent* Source, F&& Copy) {
  const auto* src = dynamic_cast<const T*>(Source);
  if (src == nullptr) return false;
  if (src != &Dest) Copy(*src);
  return true;
}

// The usual AssignTo: a destination of Source's own class (T) assigns from it; returns false
// for any other destination, which then goes to the base class's AssignTo.
template <class T>
bool AssignToSameClass(const T& Source, TPersistent* Dest) {
  auto* dst = dynamic_cast<T*>(Dest);
  if (dst == nullptr) return false;
  dst->Assign(&Source);
  return true;
}

}  // namespace qel
