// The component model: objects, persistent objects with Assign, components with owner and name.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace qel {

class TObject {
 public:
  virtual ~TObject() = default;
  // Class name without namespace, as used in messages ("TMatrix").
  std::string ClassName() const;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

class TPersistent : public TObject {
 public:
  // Copies Source into this object; raises EConvertError when neither side knows how.
  virtual void Assign(const TPersistent* Source);

 protected:
  virtual void AssignTo(TPersistent* Dest) const;
};

class TComponent : public TPersistent {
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

  int Tag = 0;

 private:
  TComponent* FOwner = nullptr;
  std::string FName;
  std::vector<TComponent*> FComponents;
};

}  // namespace qel
