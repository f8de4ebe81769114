#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "qel/base/Qel_cpuid.h"
#include "qel/base/Qel_cpuid/internal/query.h"

namespace qel {
namespace {

using cpuid_internal::TCpuIdSource;
using cpuid_internal::TCpuRegs;

// A processor of the test's making. A leaf it does not list answers like Intel's do: with the
// registers of its highest basic leaf.
struct TFakeCpu {
  bool Supported = true;
  std::map<uint32_t, TCpuRegs> Leaves;
};
TFakeCpu* gFake = nullptr;

const TCpuIdSource kFakeSource{
    [] { return gFake->Supported; },
    [](uint32_t Leaf) {
      const auto it = gFake->Leaves.find(Leaf);
      if (it != gFake->Leaves.end()) return it->second;
      return gFake->Leaves[gFake->Leaves[0].EAX];
    },
};

uint32_t Word(const char* Four) {
  uint32_t w = 0;
  std::memcpy(&w, Four, 4);  // the lowest byte is the first character
  return w;
}

// Leaves 0x80000002 .. 0x80000004 holding the 48 bytes of Name (zeros after it).
void SetMarketName(TFakeCpu& Cpu, const std::string& Name) {
  char bytes[48] = {};
  std::memcpy(bytes, Name.data(), std::min<size_t>(Name.size(), 48));
  for (uint32_t l = 0; l < 3; ++l) {
    const char* p = bytes + 16 * l;
    Cpu.Leaves[0x80000002u + l] = {Word(p), Word(p + 4), Word(p + 8), Word(p + 12)};
  }
}

// An Intel processor of family 6, model 0x3C, with every leaf these routines read.
class FakeProcessor : public ::testing::Test {
 protected:
  void SetUp() override {
    FCpu.Leaves[0] = {0x0D, Word("Genu"), Word("ntel"), Word("ineI")};
    FCpu.Leaves[1] = {0x000306C3, 0x02100800, 0x7FFAFBBF, 0xBFEBFBFF};
    FCpu.Leaves[0x0D] = {0x07, 0x340, 0x340, 0};
    FCpu.Leaves[0x80000000u] = {0x80000008u, 0, 0, 0};
    FCpu.Leaves[0x80000001u] = {0, 0, 0x21, 0x2C100800};
    SetMarketName(FCpu, "       Intel(R) Core(TM) i7-4770 CPU @ 3.40GHz");
    gFake = &FCpu;
    FPrevious = cpuid_internal::SetSource(&kFakeSource);
  }
  void TearDown() override {
    cpuid_internal::SetSource(FPrevious);
    gFake = nullptr;
  }
  static std::string Raised(const std::function<void()>& Fn) {
    try {
      Fn();
    } catch (const EQELCpuIdError& e) {
      return e.what();
    }
    return "(nothing raised)";
  }

  TFakeCpu FCpu;
  const TCpuIdSource* FPrevious = nullptr;
};

TEST_F(FakeProcessor, VendorSignatureAndFeatureWords) {
  EXPECT_TRUE(CPU_IDSupport());
  EXPECT_EQ(CPU_VendorString(), "GenuineIntel");
  EXPECT_EQ(CPU_Signature(), 0x000306C3u);
  EXPECT_EQ(CPU_FeatureSet(), 0xBFEBFBFFu);
  EXPECT_EQ(CPU_ExtendedFeatureSet(), 0x2C100800u);
  EXPECT_EQ(CPU_BrandID(), 0x00);
  EXPECT_EQ(CPU_SerialNumber(), "000306C3BFEBFBFF7FFAFBBF");
  EXPECT_EQ(CPU_MarketName(), "Intel(R) Core(TM) i7-4770 CPU @ 3.40GHz");
  // Zero bytes of the vendor registers stay characters.
  FCpu.Leaves[0].EBX = 0x00410042;
  EXPECT_EQ(CPU_VendorString(), std::string("B\0A\0ineIntel", 12));
  FCpu.Leaves[1].EBX = 0x12345678;
  EXPECT_EQ(CPU_BrandID(), 0x78);
}

TEST_F(FakeProcessor, SignatureFields) {
  struct {
    uint32_t Signature;
    int Type, Family, ExFamily, Model, ExModel, Stepping;
    bool OverDrive;
  } const cases[] = {
      {0x000306C3, 0, 6, 0, 12, 3, 3, false},    {0x00001000, 1, 0, 0, 0, 0, 0, true},
      {0x00002000, 2, 0, 0, 0, 0, 0, false},     {0x00003000, 3, 0, 0, 0, 0, 0, false},
      {0x00A50F00, 0, 15, 0x0A, 0, 5, 0, false}, {0x0FFF0F00, 0, 15, 0xFF, 0, 15, 0, false},
      {0xF000C000, 0, 0, 0, 0, 0, 0, false},  // bits 14, 15 and 28-31 belong to no field
      {0x000000FF, 0, 0, 0, 15, 0, 15, false},
  };
  for (const auto& c : cases) {
    FCpu.Leaves[1].EAX = c.Signature;
    EXPECT_EQ(CPU_Type(), c.Type) << std::hex << c.Signature;
    EXPECT_EQ(CPU_Family(), c.Family) << std::hex << c.Signature;
    EXPECT_EQ(CPU_ExFamily(), c.ExFamily) << std::hex << c.Signature;
    EXPECT_EQ(CPU_Model(), c.Model) << std::hex << c.Signature;
    EXPECT_EQ(CPU_ExModel(), c.ExModel) << std::hex << c.Signature;
    EXPECT_EQ(CPU_Stepping(), c.Stepping) << std::hex << c.Signature;
    EXPECT_EQ(CPU_OverDrive(), c.OverDrive) << std::hex << c.Signature;
  }
}

TEST_F(FakeProcessor, MarketName) {
  struct {
    std::string Stored, Name;
  } const cases[] = {
      {"   AMD Ryzen 7 5800X 8-Core Processor", "AMD Ryzen 7 5800X 8-Core Processor"},
      {std::string("\t\x01 Name \x1F ", 10), "Name"},  // codes up to 32 go at both ends
      {"Intel\x01(R)", "unknown"},                     // a control character inside
      {"Intel\tCore", "unknown"},
      {"Caf\xE9 \xAE", "Caf\xE9 \xAE"},  // codes above 127 are characters
      {"", ""},                          // all zero bytes
      {std::string(48, 'x'), std::string(48, 'x')},
  };
  for (const auto& c : cases) {
    SetMarketName(FCpu, c.Stored);
    EXPECT_EQ(CPU_MarketName(), c.Name) << c.Stored;
  }
}

TEST_F(FakeProcessor, LeavesBeyondTheHighest) {
  const std::string notSupported = "CPUID: execution level not supported";
  // Without extended leaves the processor answers 0x80000000 with its highest basic leaf.
  FCpu.Leaves.erase(0x80000000u);
  FCpu.Leaves.erase(0x80000001u);
  EXPECT_EQ(Raised([] { CPU_MarketName(); }), notSupported);
  EXPECT_EQ(Raised([] { CPU_ExtendedFeatureSet(); }), notSupported);
  EXPECT_EQ(CPU_Signature(), 0x000306C3u);
  // The extended leaves up to the highest one, compared unsigned.
  FCpu.Leaves[0x80000000u] = {0x80000001u, 0, 0, 0};
  FCpu.Leaves[0x80000001u] = {0, 0, 0, 0x20000000};
  EXPECT_EQ(CPU_ExtendedFeatureSet(), 0x20000000u);
  EXPECT_EQ(Raised([] { CPU_MarketName(); }), notSupported);
  FCpu.Leaves[0x80000000u] = {0x80000003u, 0, 0, 0};
  EXPECT_EQ(Raised([] { CPU_MarketName(); }), notSupported);  // stops at leaf 0x80000004
  // A leaf above the highest basic leaf passes when the extended range reaches above it.
  FCpu.Leaves[0].EAX = 0;
  FCpu.Leaves[0x80000000u] = {0x80000004u, 0, 0, 0};
  EXPECT_EQ(CPU_Signature(), 0x000306C3u);
}

TEST_F(FakeProcessor, InstructionMissing) {
  FCpu.Supported = false;
  EXPECT_FALSE(CPU_IDSupport());
  const std::string missing = "Cannot acquire CPU information (CPUID not supported)";
  const std::function<void()> routines[] = {
      [] { CPU_VendorString(); }, [] { CPU_Signature(); },  [] { CPU_FeatureSet(); }, [] { CPU_ExtendedFeatureSet(); },
      [] { CPU_BrandID(); },      [] { CPU_Type(); },       [] { CPU_OverDrive(); },  [] { CPU_Family(); },
      [] { CPU_ExFamily(); },     [] { CPU_Model(); },      [] { CPU_ExModel(); },    [] { CPU_Stepping(); },
      [] { CPU_SerialNumber(); }, [] { CPU_MarketName(); },
  };
  for (const auto& r : routines) EXPECT_EQ(Raised(r), missing);
  // These never raise.
  EXPECT_GE(CPU_Count(), 1);
  EXPECT_FALSE(CPU_FDIVBugPresent());
  EXPECT_EQ(CPU_Speed(0), 0.0f);
}

TEST(CpuId, FeatureNames) {
  static_assert(cpuft_tsc == 4 && cpuft_simd2 == 26 && cpuft_3dnow == 31);
  EXPECT_EQ(CPUFeatureNames[cpuft_fpu], "Floating Point Unit");
  EXPECT_EQ(CPUFeatureNames[cpuft_sepamd], "Fast system calls (AMD only)");
  EXPECT_EQ(CPUFeatureNames[cpuft_reserved1], "reserved");
  EXPECT_EQ(CPUFeatureNames[cpuft_reserved2], "reserved");
  EXPECT_EQ(CPUFeatureNames[cpuft_3dnow], "3DNow! instructions available");
}

TEST(CpuId, ThisProcessor) {
#if defined(__x86_64__)
  EXPECT_TRUE(CPU_IDSupport());
  EXPECT_EQ(CPU_VendorString().size(), 12u);
  // What every x86-64 processor has: FPU, TSC, CMOV, SSE2, and long mode in the extended word.
  const uint32_t basic = CPU_FeatureSet();
  for (TCPUFeatures f : {cpuft_fpu, cpuft_tsc, cpuft_cmov, cpuft_simd2}) EXPECT_NE(basic & (1u << f), 0u) << f;
  EXPECT_NE(CPU_ExtendedFeatureSet() & (1u << 29), 0u);
  const std::string serial = CPU_SerialNumber();
  EXPECT_EQ(serial.size(), 24u);
  EXPECT_EQ(serial.find_first_not_of("0123456789ABCDEF"), std::string::npos) << serial;
  EXPECT_LE(CPU_MarketName().size(), 48u);
#else
  EXPECT_FALSE(CPU_IDSupport());
  EXPECT_THROW(CPU_VendorString(), EQELCpuIdError);
#endif
}

}  // namespace
}  // namespace qel
