#include "qel/platform/rtl/objects.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "qel/platform/rtl/exceptions.h"
#include "tests/support/messages.h"

namespace qel {
namespace {

using Log = std::vector<std::string>;

// A component that records its destruction, so ownership order shows in the log.
class TProbe : public TComponent {
 public:
  TProbe(TComponent* AOwner, std::string Label, Log* Deaths)
      : TComponent(AOwner), FLabel(std::move(Label)), FDeaths(Deaths) {}
  ~TProbe() override { FDeaths->push_back(FLabel); }

 private:
  std::string FLabel;
  Log* FDeaths;
};

std::vector<TComponent*> Owned(const TComponent& c) {
  std::vector<TComponent*> r;
  for (int i = 0; i < c.ComponentCount(); ++i) r.push_back(c.Components(i));
  return r;
}

using qeltest::MessageOf;

TEST(ComponentOwnership, OwnerDestroysItsComponentsLastCreatedFirst) {
  Log deaths;
  auto* owner = new TProbe(nullptr, "owner", &deaths);
  auto* a = new TProbe(owner, "a", &deaths);
  new TProbe(a, "a.1", &deaths);
  new TProbe(owner, "b", &deaths);
  new TProbe(owner, "c", &deaths);
  ASSERT_EQ(owner->ComponentCount(), 3);
  EXPECT_EQ(a->Owner(), owner);
  delete owner;
  EXPECT_EQ(deaths, (Log{"owner", "c", "b", "a", "a.1"}));
}

TEST(ComponentOwnership, ComponentDeletedByItsCreatorLeavesItsOwner) {
  Log deaths;
  auto* owner = new TProbe(nullptr, "owner", &deaths);
  auto* a = new TProbe(owner, "a", &deaths);
  auto* b = new TProbe(owner, "b", &deaths);
  auto* c = new TProbe(owner, "c", &deaths);
  b->SetName("B");
  delete b;
  EXPECT_EQ(Owned(*owner), (std::vector<TComponent*>{a, c}));
  EXPECT_EQ(owner->FindComponent("B"), nullptr);
  delete owner;  // must not destroy b a second time
  EXPECT_EQ(deaths, (Log{"b", "owner", "c", "a"}));
}

TEST(ComponentOwnership, RemoveAndInsertMoveAComponentBetweenOwners) {
  Log deaths;
  TComponent first;
  TComponent second;
  auto* a = new TProbe(&first, "a", &deaths);
  auto* b = new TProbe(&first, "b", &deaths);

  first.RemoveComponent(a);
  EXPECT_EQ(a->Owner(), nullptr);
  EXPECT_EQ(Owned(first), (std::vector<TComponent*>{b}));
  first.RemoveComponent(a);        // no longer owned: nothing happens
  second.RemoveComponent(b);       // owned by another: nothing happens
  first.InsertComponent(nullptr);  // ignored
  EXPECT_EQ(b->Owner(), &first);

  second.InsertComponent(a);
  second.InsertComponent(a);  // already there: not listed twice
  EXPECT_EQ(Owned(second), (std::vector<TComponent*>{a}));

  second.InsertComponent(b);  // taken straight from its former owner
  EXPECT_EQ(b->Owner(), &second);
  EXPECT_EQ(first.ComponentCount(), 0);
  EXPECT_EQ(Owned(second), (std::vector<TComponent*>{a, b}));

  second.RemoveComponent(b);
  delete b;  // no owner any more: its creator deletes it
  EXPECT_EQ(deaths, (Log{"b"}));
}

TEST(ComponentOwnership, ComponentsIndexOutsideTheListRaises) {
  TComponent owner;
  new TComponent(&owner);
  for (int index : {-1, 1, 100}) {
    EXPECT_EQ(MessageOf<EListError>([&] { owner.Components(index); }),
              "List index out of bounds (" + std::to_string(index) + ")");
  }
}

TEST(ComponentNames, OnlyIdentifiersAreAccepted) {
  struct Case {
    std::string name;
    bool valid;
  } cases[] = {
      {"Button1", true},    {"_", true},    {"x_2", true},
      {"", true},           {"1st", false}, {"a b", false},
      {" a", false},        {"a-b", false}, {"a.b", false},
      {"\xE9t\xE9", false},  // été
      {"a\xE9", false},     {"\t", false},  {std::string("a\0b", 3), false},
  };
  for (const auto& c : cases) {
    TComponent comp;
    comp.SetName("Old");
    if (c.valid) {
      EXPECT_NO_THROW(comp.SetName(c.name)) << c.name;
      EXPECT_EQ(comp.Name(), c.name);
    } else {
      EXPECT_THROW(comp.SetName(c.name), EComponentError) << c.name;
      EXPECT_EQ(comp.Name(), "Old") << c.name;
    }
  }
}

TEST(ComponentNames, NamesAreUniqueWithinOneOwnerIgnoringCase) {
  TComponent owner;
  auto* edit = new TComponent(&owner);
  auto* other = new TComponent(&owner);
  edit->SetName("Edit1");

  const std::string msg = MessageOf<EComponentError>([&] { other->SetName("EDIT1"); });
  EXPECT_NE(msg.find("EDIT1"), std::string::npos) << msg;
  EXPECT_EQ(other->Name(), "");

  edit->SetName("EDIT1");  // a new spelling of its own name
  EXPECT_EQ(edit->Name(), "EDIT1");
  EXPECT_EQ(owner.FindComponent("edit1"), edit);
  EXPECT_EQ(owner.FindComponent("Edit"), nullptr);

  // Unnamed components never clash, and an empty name finds nothing.
  new TComponent(&owner);
  EXPECT_EQ(owner.FindComponent(""), nullptr);

  // Other owners, and components without an owner, are separate name spaces.
  TComponent elsewhere;
  auto* same = new TComponent(&elsewhere);
  same->SetName("Edit1");
  TComponent loose1;
  TComponent loose2;
  loose1.SetName("Edit1");
  loose2.SetName("Edit1");

  // Moving a component into an owner that already has its name is refused, and it stays put.
  EXPECT_THROW(owner.InsertComponent(same), EComponentError);
  EXPECT_EQ(same->Owner(), &elsewhere);
  EXPECT_EQ(elsewhere.ComponentCount(), 1);
  EXPECT_EQ(owner.ComponentCount(), 3);
}

// A component that notes every notification it hears as "<listener> hears <label>". The
// component that is going is known by its address only: its own parts are gone by then.
class TListener : public TProbe {
 public:
  using Labels = std::map<const TComponent*, std::string>;
  TListener(TComponent* AOwner, std::string Label, Log* Deaths, Log* Heard, Labels* Known)
      : TProbe(AOwner, Label, Deaths), FLabel(Label), FHeard(Heard), FKnown(Known) {
    (*Known)[this] = std::move(Label);
  }

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override {
    FHeard->push_back(FLabel + (Operation == opRemove ? " hears " : " ? ") + (*FKnown)[AComponent]);
  }

 private:
  std::string FLabel;
  Log* FHeard;
  Labels* FKnown;
};

TEST(ComponentFreeNotification, TheSurvivorOfALinkHearsOfTheOthersEnd) {
  struct Case {
    const char* what;
    bool deleteFirst;  // delete a (true) or b (false) first
    bool unlink;       // end the link before
    Log heard;
  } cases[] = {
      {"b goes first", false, false, {"a hears b"}},
      {"a goes first", true, false, {"b hears a"}},
      {"unlinked", false, true, {}},
  };
  for (const auto& c : cases) {
    Log deaths;
    Log heard;
    TListener::Labels known;
    auto* a = new TListener(nullptr, "a", &deaths, &heard, &known);
    auto* b = new TListener(nullptr, "b", &deaths, &heard, &known);
    a->FreeNotification(b);
    a->FreeNotification(b);  // one link only
    b->FreeNotification(a);
    a->FreeNotification(a);        // ignored
    a->FreeNotification(nullptr);  // ignored
    if (c.unlink) b->RemoveFreeNotification(a);
    delete (c.deleteFirst ? a : b);
    delete (c.deleteFirst ? b : a);  // hears nothing more: the link ended with the first
    EXPECT_EQ(heard, c.heard) << c.what;
  }
}

TEST(ComponentFreeNotification, ComponentsDestroyedByTheirOwnerTellTheirLinks) {
  Log deaths;
  Log heard;
  TListener::Labels known;
  TListener watcher(nullptr, "watcher", &deaths, &heard, &known);
  auto* owner = new TListener(nullptr, "owner", &deaths, &heard, &known);
  auto* a = new TListener(owner, "a", &deaths, &heard, &known);
  auto* b = new TListener(owner, "b", &deaths, &heard, &known);
  watcher.FreeNotification(a);
  watcher.FreeNotification(b);
  b->FreeNotification(a);  // a link inside the owner: b goes first and a hears of it
  delete owner;
  // b's links hear of it last linked first, then a's remaining one.
  EXPECT_EQ(heard, (Log{"a hears b", "watcher hears b", "watcher hears a"}));
}

class TGauge : public TPersistent {};
class TScale : public TPersistent {};

TEST(ObjectClassName, IsTheDynamicClassWithoutNamespace) {
  TComponent comp;
  TGauge gauge;
  Log deaths;
  TProbe probe(nullptr, "p", &deaths);
  const TObject* asBase = &probe;
  EXPECT_EQ(comp.ClassName(), "TComponent");
  EXPECT_EQ(gauge.ClassName(), "TGauge");
  EXPECT_EQ(asBase->ClassName(), "TProbe");
}

TEST(PersistentAssign, RefusalsRaiseConvertErrorNamingBothClasses) {
  TGauge gauge;
  TScale scale;
  EXPECT_EQ(MessageOf<EConvertError>([&] { gauge.Assign(&scale); }), "Cannot assign a TScale to a TGauge.");
  EXPECT_EQ(MessageOf<EConvertError>([&] { gauge.Assign(nullptr); }), "Cannot assign a nil to a TGauge.");
  // Without an Assign of its own, not even an object of the same class is accepted.
  TGauge twin;
  EXPECT_EQ(MessageOf<EConvertError>([&] { gauge.Assign(&twin); }), "Cannot assign a TGauge to a TGauge.");
}

// A persistent class built on the shared helpers; Copies counts the copies actually made.
class TLevel : public TPersistent {
 public:
  int Value = 0;
  int Copies = 0;
  void Assign(const TPersistent* Source) override {
    if (!AssignSameClass(*this, Source, [this](const TLevel& s) {
          Value = s.Value;
          ++Copies;
        }))
      TPersistent::Assign(Source);
  }

 protected:
  void AssignTo(TPersistent* Dest) const override {
    if (!AssignToSameClass(*this, Dest)) TPersistent::AssignTo(Dest);
  }
};

TEST(PersistentAssign, SameClassHelpersCopyOnlyFromTheirOwnClass) {
  TLevel src;
  src.Value = 7;
  TLevel dst;
  dst.Assign(&src);
  EXPECT_EQ(dst.Value, 7);
  EXPECT_EQ(dst.Copies, 1);

  dst.Assign(&dst);  // self-assignment is accepted and copies nothing
  EXPECT_EQ(dst.Copies, 1);

  TGauge gauge;
  EXPECT_EQ(MessageOf<EConvertError>([&] { dst.Assign(&gauge); }), "Cannot assign a TGauge to a TLevel.");
  EXPECT_EQ(MessageOf<EConvertError>([&] { dst.Assign(nullptr); }), "Cannot assign a nil to a TLevel.");
  // The other direction goes through TLevel::AssignTo, which passes a foreign target on.
  EXPECT_EQ(MessageOf<EConvertError>([&] { gauge.Assign(&src); }), "Cannot assign a TLevel to a TGauge.");
  EXPECT_EQ(dst.Copies, 1);

  // Called directly, the helpers report whether they took the object.
  TLevel other;
  src.Value = 9;
  EXPECT_TRUE(AssignToSameClass(src, &other));
  EXPECT_EQ(other.Value, 9);
  EXPECT_TRUE(AssignToSameClass(src, &src));
  EXPECT_EQ(src.Copies, 0);
  EXPECT_FALSE(AssignToSameClass(src, &gauge));
  EXPECT_FALSE(AssignToSameClass(src, nullptr));
  bool copied = false;
  EXPECT_FALSE(AssignSameClass(dst, &gauge, [&](const TLevel&) { copied = true; }));
  EXPECT_FALSE(AssignSameClass(dst, nullptr, [&](const TLevel&) { copied = true; }));
  EXPECT_FALSE(copied);
}

TEST(ComponentHelpers, MessagesNameTheComponent) {
  TComponent grid;
  grid.SetName("Grid1");
  EXPECT_EQ(ComponentMessage(grid, "index out of range"), "Component \"Grid1\": index out of range");
  TComponent unnamed;
  EXPECT_EQ(ComponentMessage(unnamed, "x"), "Component \"\": x");
  EXPECT_EQ(MessageOf<EListError>([&] { RaiseComponentError<EListError>(grid, "bad"); }), "Component \"Grid1\": bad");
}

TEST(ComponentHelpers, AllocOrRaiseTurnsOnlyAllocationFailuresIntoTheUnitsError) {
  TComponent grid;
  grid.SetName("Grid1");
  EXPECT_EQ(AllocOrRaise<EOutOfMemory>(grid, [] { return 42; }), 42);

  EXPECT_EQ(MessageOf<EOutOfMemory>([&] { AllocOrRaise<EOutOfMemory>(grid, []() -> int { throw std::bad_alloc(); }); }),
            "Component \"Grid1\": not enough memory on heap");
  EXPECT_EQ(MessageOf<EListError>([&] {
              AllocOrRaise<EListError>(
                  grid, []() -> int { throw std::bad_alloc(); }, "matrix too large");
            }),
            "Component \"Grid1\": matrix too large");

  // An array size whose byte count overflows fails before any memory is asked for.
  volatile size_t huge = SIZE_MAX / 4;
  // (The pointer goes through a volatile so that no optimiser can drop the allocation.)
  EXPECT_THROW(AllocOrRaise<EOutOfMemory>(grid,
                                          [&] {
                                            double* volatile p = new double[huge];
                                            delete[] p;
                                          }),
               EOutOfMemory);

  // Any other failure passes through unchanged.
  std::vector<double> v;
  EXPECT_THROW(AllocOrRaise<EOutOfMemory>(grid, [&] { v.reserve(v.max_size() + 1); }), std::length_error);
}

}  // namespace
}  // namespace qel
