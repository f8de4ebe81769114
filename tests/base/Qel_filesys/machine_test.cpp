/*
 * Tests what the library reports about the machine: environment variables, system and temporary
 * directories, memory figures and network adapters. Values that depend on the host are checked
 * only for range or shape, while adapter selection runs on a hand-made list and so has exact
 * answers. Environment overrides are local objects placed in blocks, so that one case does not
 * leak into the next.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qel/base/Qel_filesys.h"
#include "qel/base/Qel_filesys/internal/adapters.h"
#include "tests/base/Qel_filesys/fixture.h"
#include "tests/support/temp_dir.h"

namespace qel {
namespace {

TEST(Machine, GetEnviroVar) {
  qeltest::EnvOverride a("QEL_TEST_Var", "first");
  EXPECT_EQ(GetEnviroVar("QEL_TEST_Var"), "first");
  EXPECT_EQ(GetEnviroVar("qel_test_var"), "first");
  // One character short of an existing name: a lookup has to compare the whole name, not a prefix.
  EXPECT_EQ(GetEnviroVar("QEL_TEST_VA"), "");
  EXPECT_EQ(GetEnviroVar(""), "");
  {
    // Of several names that differ in case only, the last one in the block wins.
    qeltest::EnvOverride b("QEL_TEST_VAR", "second");
    EXPECT_EQ(GetEnviroVar("Qel_Test_Var"), "second");
  }
  qeltest::EnvOverride e("QEL_TEST_EMPTY", "");
  EXPECT_EQ(GetEnviroVar("QEL_TEST_EMPTY"), "");
  // Only the first "=" of an entry ends the name; later ones belong to the value.
  qeltest::EnvOverride eq("QEL_TEST_EQ", "a=b");
  EXPECT_EQ(GetEnviroVar("QEL_TEST_EQ"), "a=b");
}

TEST(Machine, Directories) {
  EXPECT_EQ(GetSystemDir(), "");
  EXPECT_EQ(GetWindowsDir(), "");
  qeltest::TempDir tmp;
  {
    qeltest::EnvOverride t("TMPDIR", tmp.Path().string());
    EXPECT_EQ(GetTempDir(), tmp.Path().string() + "/");
  }
  {
    // A TMPDIR that names no existing directory is passed over in favour of /tmp/.
    qeltest::EnvOverride t("TMPDIR", tmp.File("missing"));
    EXPECT_EQ(GetTempDir(), "/tmp/");
  }
}

TEST(Machine, MemoryFigures) {
  uint64_t total = 0, avail = 0;
  ASSERT_TRUE(GetMemoryStatus(total, avail));
  EXPECT_GT(total, uint64_t{64} << 20);
  EXPECT_GT(avail, 0u);
  EXPECT_LE(avail, total);
  const int64_t before = GetMemoryUsed();
  EXPECT_GE(before, 0);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  // The sanitizers replace the allocator, whose figures are then not the C library's.
  auto block = std::make_unique<std::vector<char>>(size_t{8} << 20, 'x');
  // The block must still be alive here, since the 8 MiB it holds is what raises the figure.
  EXPECT_GE(GetMemoryUsed(), before + (int64_t{8} << 20));
#endif
}

TEST(Machine, MacAddressSelection) {
  using filesys_internal::SelectAdapter;
  const std::vector<uint8_t> mac1 = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e}, mac2 = {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0x0F};
  const std::vector<TNetInterface> list = {
      {"lo", {0, 0, 0, 0, 0, 0}, true, false},
      {"docker0", mac2, false, false},
      {"eth0", {}, false, false},  // no physical address
      {"enp3s0", mac1, false, false},
      {"wlp2s0", mac2, false, true},
      {"eth1", mac2, false, false},
  };
  // Kind 1 skips the loopback, docker0 and the entry without an address, then takes the first
  // match, so eth1 is not reached.
  ASSERT_NE(SelectAdapter(list, 1), nullptr);
  EXPECT_EQ(SelectAdapter(list, 1)->Name, "enp3s0");
  ASSERT_NE(SelectAdapter(list, 2), nullptr);
  EXPECT_EQ(SelectAdapter(list, 2)->Name, "wlp2s0");
  EXPECT_EQ(SelectAdapter({list[0], list[1]}, 1), nullptr);
  // The wireless flag is false here, so the name alone is enough for kind 2.
  EXPECT_EQ(SelectAdapter({{"wlan0", mac1, false, false}}, 2)->Name, "wlan0");
  EXPECT_EQ(SelectAdapter({{"eth9", mac1, false, true}}, 1), nullptr);  // wireless despite its name
  EXPECT_EQ(filesys_internal::FormatHardwareAddress(mac1), "00-1A-2B-3C-4D-5E");
  EXPECT_EQ(filesys_internal::FormatHardwareAddress({}), "");
}

TEST(Machine, GetMacAddress) {
  std::string s = "junk";
  for (int kind : {0, 3, -1}) {
    EXPECT_EQ(GetMacAddress(kind, s), -1);
    EXPECT_EQ(s, "00-00-00-00-00-00");
  }
  for (int kind : {1, 2}) {
    const int r = GetMacAddress(kind, s);
    EXPECT_TRUE(r == 0 || r == -3) << r;
    // Six two-digit groups and five dashes make 17 characters, with dashes at 2, 5, 8, 11 and 14.
    ASSERT_EQ(s.size(), 17u);
    for (size_t i = 2; i < 17; i += 3) EXPECT_EQ(s[i], '-');
  }
}

}  // namespace
}  // namespace qel
