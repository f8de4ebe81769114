/*
 * Tests the registry through two routes: free functions that name root, key and value on each
 * call, and a TRegistry object that keeps a key open. Root 0 reaches the same keys as
 * HKEY_CURRENT_USER, which live in a text file under XDG_CONFIG_HOME; HKEY_LOCAL_MACHINE is held
 * in memory and leaves no file. Most tests write through the interface and read back. Others write
 * the store's text directly, to play a second program or a damaged file, and expect the next call
 * to cope with it.
 */
#include "qel/platform/sys/registry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "qel/base/Qel_filesys.h"
#include "qel/platform/rtl/stringlist.h"
#include "tests/base/Qel_filesys/fixture.h"
#include "tests/support/fifo.h"
#include "tests/support/temp_dir.h"

namespace qel {
namespace {

namespace fs = std::filesystem;

// Every test keeps HKEY_CURRENT_USER in a scratch folder, never in the real configuration.
class Registry : public ::testing::Test {
 protected:
  qeltest::TempDir FTmp;
  // FTmp must be declared before this member, whose initializer uses it. Destruction runs in
  // reverse, so the override ends before the folder goes.
  qeltest::EnvOverride FConfig{"XDG_CONFIG_HOME", FTmp.File("config")};
  std::string StoreFile() const { return FTmp.File("config/qel/registry"); }
};

// Copies the list into a vector, so that one comparison covers count, content and order.
std::vector<std::string> Items(const TStringList& L) {
  std::vector<std::string> v;
  for (int i = 0; i < L.Count(); ++i) v.push_back(L.Strings(i));
  return v;
}

TEST_F(Registry, StoresUnderTheConfigDirectory) {
  EXPECT_EQ(RegistryFileName(), StoreFile());
  EXPECT_EQ(GetRegValue(0, "Software\\Qel\\Test", "Name"), "");
  EXPECT_FALSE(fs::exists(StoreFile()));  // reading creates nothing
  SetRegValue(0, "Software\\Qel\\Test", "Name", "value 1");
  EXPECT_TRUE(fs::exists(StoreFile()));
  // The store is readable and writable by its owner alone; the mask drops special bits before
  // comparing.
  EXPECT_EQ(fs::status(StoreFile()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  // Names ignore the case of A to Z, and a leading or trailing "\" changes nothing.
  EXPECT_EQ(GetRegValue(0, "SOFTWARE\\qel\\test", "NAME"), "value 1");
  EXPECT_EQ(GetRegValue(HKEY_CURRENT_USER, "\\Software\\Qel\\Test\\", "name"), "value 1");
  // Roots are separate: a key written under one is not visible under another.
  EXPECT_EQ(GetRegValue(HKEY_LOCAL_MACHINE, "Software\\Qel\\Test", "Name"), "");
}

TEST_F(Registry, TypedReads) {
  const char* k = "Software\\Qel\\Typed";
  // Numbers are read from the start of the text as far as they go: "42abc" gives 42, and "2.5e3"
  // gives 2 as an integer but 2500 as a double. A comma works as decimal point. Booleans need the
  // whole word in any case, so the blank in "true " makes it false.
  struct {
    const char* Value;
    int32_t AsInt;
    double AsDouble;
    bool AsBool;
  } const cases[] = {
      {"42abc", 42, 42, false}, {"  -17", -17, -17, false}, {"3,5", 3, 3.5, false}, {"2.5e3", 2, 2500, false},
      {"TRUE", 0, 0, true},     {"true ", 0, 0, false},     {"", 0, 0, false},
  };
  for (const auto& c : cases) {
    SetRegValue(0, k, "v", c.Value);
    EXPECT_EQ(GetRegValueAsInt(0, k, "v"), c.AsInt) << c.Value;
    EXPECT_DOUBLE_EQ(GetRegValueAsDouble(0, k, "v"), c.AsDouble) << c.Value;
    EXPECT_EQ(GetRegValueAsBoolean(0, k, "v"), c.AsBool) << c.Value;
  }
  TRegistry reg;
  // False means the key is not created; it exists because the loop above wrote to it.
  ASSERT_TRUE(reg.OpenKey(k, false));
  reg.WriteInteger("int", -123);
  const uint8_t bytes[] = {1, 2, 3};
  reg.WriteBinaryData("bin", bytes, sizeof bytes);
  reg.WriteExpandString("exp", "%HOME%/x");
  // GetRegValue turns stored types into text: integers become decimal, binary data gives a fixed
  // message, and "%HOME%" comes back unexpanded.
  EXPECT_EQ(GetRegValue(0, k, "int"), "-123");
  EXPECT_EQ(GetRegValueAsInt(0, k, "int"), -123);
  EXPECT_EQ(GetRegValue(0, k, "bin"), "ERROR (unknown type)");
  EXPECT_EQ(GetRegValue(0, k, "exp"), "%HOME%/x");
  // TRegistry is stricter than the free functions: a wrong type or a missing value throws instead
  // of giving a default.
  EXPECT_THROW(reg.ReadString("int"), ERegistryException);
  EXPECT_THROW(reg.ReadInteger("missing"), ERegistryException);
}

TEST_F(Registry, KeysAndValues) {
  SetRegValue(0, "Software\\Qel\\Keys\\B", "x", "1");
  SetRegValue(0, "Software\\Qel\\Keys\\a", "y", "2");
  SetRegValue(0, "Software\\Qel\\Keys\\a\\deep", "z", "3");
  SetRegValue(0, "Software\\Qel\\Keys", "v2", "");
  SetRegValue(0, "Software\\Qel\\Keys", "V1", "w");
  SetRegValue(0, "Software\\Qel\\Keys", "", "default");
  TStringList list;
  // An old entry that must be gone afterwards: the list is replaced, not added to.
  list.Add("stale");
  // Only direct subkeys count, so "deep" is left out. The order ignores case, which puts "a"
  // before "B" although "B" has the smaller byte value.
  EXPECT_EQ(GetAllRegSubkeys(0, "Software\\Qel\\Keys", &list), 2);
  EXPECT_EQ(Items(list), (std::vector<std::string>{"a", "B"}));
  EXPECT_EQ(GetAllRegValueNames(0, "Software\\Qel\\Keys", &list), 3);
  // The unnamed default value is listed too, as an empty name.
  EXPECT_EQ(Items(list), (std::vector<std::string>{"", "V1", "v2"}));
  EXPECT_EQ(GetAllRegSubkeys(0, "Software\\Qel\\Missing", &list), 0);
  EXPECT_EQ(list.Count(), 0);
  // "Software" does have a subkey, but without a list to fill the result is 0.
  EXPECT_EQ(GetAllRegSubkeys(0, "Software", nullptr), 0);

  EXPECT_TRUE(RegKeyExists(0, "Software\\Qel\\Keys\\A\\Deep"));
  EXPECT_TRUE(RegValueExists(0, "Software\\Qel\\Keys", "v1"));
  EXPECT_TRUE(RegValueExists(0, "Software\\Qel\\Keys", "v2"));  // empty, but there
  EXPECT_FALSE(RegValueExists(0, "Software\\Qel\\Keys", "v3"));
  EXPECT_TRUE(DeleteRegValue(0, "Software\\Qel\\Keys", "V1"));
  EXPECT_FALSE(DeleteRegValue(0, "Software\\Qel\\Keys", "V1"));
  EXPECT_FALSE(DeleteRegValue(0, "Software\\Qel\\Nothing", "x"));
  EXPECT_FALSE(RegKeyExists(0, "Software\\Qel\\Nothing"));  // not created by the failed delete
  EXPECT_TRUE(DeleteRegKey(0, "Software\\Qel\\Keys\\a"));   // with its subkey
  EXPECT_FALSE(RegKeyExists(0, "Software\\Qel\\Keys\\a\\deep"));
  EXPECT_FALSE(DeleteRegKey(0, "Software\\Qel\\Keys\\a"));
  // An empty key or a lone "\" would mean the root itself, and deleting that is refused. The last
  // check shows that the other keys are still there.
  EXPECT_FALSE(DeleteRegKey(0, ""));
  EXPECT_FALSE(DeleteRegKey(0, "\\"));
  EXPECT_TRUE(RegKeyExists(0, "Software\\Qel\\Keys\\b"));
}

TEST_F(Registry, InvalidKeysNeverLeaveTheStore) {
  SetRegValue(0, "Software\\Ok", "v", "1");
  // One part of 256 characters is too long and is refused like the other invalid keys.
  const std::string longPart(256, 'k');
  for (const std::string& key :
       {std::string("..\\..\\escape"), std::string("Software\\..\\x"), std::string("Software\\.\\x"),
        std::string("a\\\\b"), std::string("a\x01"), std::string("a\nb"), "a\\" + longPart}) {
    EXPECT_THROW(SetRegValue(0, key, "v", "x"), ERegistryException) << key;
    // Only writing reports an invalid key by throwing; reads treat it as a key that does not
    // exist.
    EXPECT_FALSE(RegKeyExists(0, key)) << key;
    EXPECT_EQ(GetRegValue(0, key, "v"), "") << key;
  }
  std::string deep;
  // Each part is valid by itself, but a key of 513 parts is refused.
  for (int i = 0; i < 513; ++i) deep += "k\\";
  EXPECT_THROW(SetRegValue(0, deep, "v", "x"), ERegistryException);
  // Nothing but the store and its lock was written.
  std::vector<std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(FTmp.Path())) files.push_back(e.path().string());
  // Directory iteration has no fixed order, so the list is sorted before it is compared.
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{FTmp.File("config"), FTmp.File("config/qel"), StoreFile(),
                                             FTmp.File("config/qel/registry.lock")}));
  // A key part may hold what a file name could not.
  SetRegValue(0, "Software\\a/b:c*", "v", "ok");
  EXPECT_EQ(GetRegValue(0, "Software\\A/B:C*", "v"), "ok");
  EXPECT_EQ(GetRegValue(0, "Software\\Ok", "v"), "1");
}

TEST_F(Registry, TextSurvivesTheFile) {
  // Blanks, "=", "%" and line breaks have a meaning in the store's own format and must be escaped
  // there. The literal "%20" has to come back as three characters, not as a blank.
  const std::string odd = std::string("a b%20=\"\\\n\r\t\x7F\xE9", 13) + std::string(1, '\0') + "end";
  SetRegValue(0, "Software\\Odd Name", odd, odd);
  SetRegValue(0, "Software\\Odd Name", "", "");
  TStringList names;
  EXPECT_EQ(GetAllRegValueNames(0, "Software\\Odd Name", &names), 2);
  EXPECT_EQ(GetRegValue(0, "Software\\Odd Name", odd), odd);
  EXPECT_TRUE(RegValueExists(0, "Software\\Odd Name", ""));
  // A damaged store never crashes a reader; what can be read is kept.
  qeltest::WriteBytes(StoreFile(),
                      "QELREG 1\nK =Software\\Good\nV =v sz =fine\nV =w dword =12\nV broken\n"
                      "K =..\\bad\nV =x sz =lost\nK =%zz\n\x01\x02garbage\nV =y sz =%4\n");
  // This value stands before the unreadable lines, which must cost only themselves.
  EXPECT_EQ(GetRegValue(0, "Software\\Good", "v"), "fine");
  EXPECT_EQ(GetRegValue(0, "Software\\Good", "w"), "");  // an integer needs four bytes
  EXPECT_FALSE(RegKeyExists(0, "..\\bad"));
  // A write to the damaged store must carry over what was readable, so "v" is checked again after
  // it.
  SetRegValue(0, "Software\\Good", "v2", "x");
  EXPECT_EQ(GetRegValue(0, "Software\\Good", "v"), "fine");
}

TEST_F(Registry, MemoryRootsAndUnknownRoots) {
  SetRegValue(HKEY_LOCAL_MACHINE, "Software\\Mem", "v", "in memory");
  EXPECT_EQ(GetRegValue(HKEY_LOCAL_MACHINE, "software\\mem", "v"), "in memory");
  EXPECT_EQ(GetRegValue(HKEY_USERS, "Software\\Mem", "v"), "");
  EXPECT_FALSE(fs::exists(StoreFile()));
  EXPECT_TRUE(DeleteRegKey(HKEY_LOCAL_MACHINE, "Software\\Mem"));
  // An unknown root follows the same split as an invalid key: writing throws, reading finds
  // nothing.
  EXPECT_THROW(SetRegValue(12345, "Software", "v", "x"), ERegistryException);
  EXPECT_EQ(GetRegValue(12345, "Software", "v"), "");
  EXPECT_FALSE(RegKeyExists(12345, ""));
}

TEST_F(Registry, ReadOnlyOpenRefusesWrites) {
  SetRegValue(0, "Software\\RO", "v", "1");
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly("Software\\RO"));
  EXPECT_THROW(reg.WriteString("v", "2"), ERegistryException);
  // Deleting reports the refusal by its result, where writing throws; the read after it shows that
  // the value is untouched.
  EXPECT_FALSE(reg.DeleteValue("v"));
  EXPECT_EQ(reg.ReadString("v"), "1");
  // Relative keys are taken from the open key.
  ASSERT_TRUE(reg.OpenKey("Sub", true));
  EXPECT_EQ(reg.CurrentPath(), "Software\\RO\\Sub");
  EXPECT_TRUE(RegKeyExists(0, "Software\\RO\\Sub"));
}

// The parsed store is kept between calls; a store that someone else changed is read again,
// whether replaced whole (as writers do; here with a value of the same length) or rewritten in
// place, and a removed one is empty.
TEST_F(Registry, ChangesByOthersAreSeen) {
  const char* k = "Software\\Shared";
  SetRegValue(0, k, "v", "ours");
  // This read also makes sure a parsed store is being kept, so the next ones show that it is
  // dropped when the file changes.
  EXPECT_EQ(GetRegValue(0, k, "v"), "ours");
  qeltest::WriteBytes(StoreFile() + ".new", "QELREG 1\nK =Software\\Shared\nV =v sz =them\n");
  // The rename puts a different file under the same name in one step.
  fs::rename(StoreFile() + ".new", StoreFile());
  EXPECT_EQ(GetRegValue(0, k, "v"), "them");
  qeltest::WriteBytes(StoreFile(), "QELREG 1\nK =Software\\Shared\nV =v sz =in%20place\n");
  EXPECT_EQ(GetRegValue(0, k, "v"), "in place");
  SetRegValue(0, k, "w", "x");  // a write starts from the changed store
  EXPECT_EQ(GetRegValue(0, k, "v"), "in place");
  fs::remove(StoreFile());
  EXPECT_EQ(GetRegValue(0, k, "v"), "");
  EXPECT_FALSE(RegKeyExists(0, k));
  SetRegValue(0, k, "w", "y");
  TStringList names;
  // Only "w" may be there: a count of 2 would mean that "v" came back from the kept store after
  // the file was removed.
  EXPECT_EQ(GetAllRegValueNames(0, k, &names), 1);
}

// Many values are read one call at a time, each from the kept store.
TEST_F(Registry, LargeStore) {
  // Large enough that parsing the file again for each of the 20000 reads would be very slow.
  const int n = 20000;
  std::string text = "QELREG 1\nK =Software\\Big\n";
  for (int i = 0; i < n; ++i) text += "V =value" + std::to_string(i) + " sz =" + std::to_string(i * 7) + "\n";
  fs::create_directories(FTmp.File("config/qel"));
  qeltest::WriteBytes(StoreFile(), text);
  TStringList names;
  ASSERT_EQ(GetAllRegValueNames(0, "Software\\Big", &names), n);
  for (int i = 0; i < names.Count(); ++i) {
    const std::string& name = names.Strings(i);
    // The number is taken from the name, after the five letters of "value", so the check does not
    // depend on the list's order: "value123" must hold 861.
    ASSERT_EQ(GetRegValueAsInt(0, "Software\\Big", name), 7 * std::stoi(name.substr(5))) << name;
  }
}

// A FIFO as the store is refused at once: reads find nothing, writes fail.
TEST_F(Registry, FifoStoreIsRefused) {
  // Nothing has been written yet, so the directory for the store has to be made by hand.
  fs::create_directories(FTmp.File("config/qel"));
  ASSERT_TRUE(qeltest::MakeFifo(StoreFile()));
  // Opening a fifo can wait for its other end, so the calls run in a child and a hang does not
  // stall the tests.
  EXPECT_EQ(qeltest::InChildWithin([] {
              // The result is 1 only if both reads find nothing and the write throws; a write that
              // returns sets it to 0.
              int r = GetRegValue(0, "Software", "v").empty() && !RegKeyExists(0, "Software") ? 1 : 0;
              try {
                SetRegValue(0, "Software", "v", "x");
                r = 0;
              } catch (const ERegistryException&) {
              }
              return r;
            }),
            1);
}

}  // namespace
}  // namespace qel
