/*
 * Checks the compression of chemical names, in which a known fragment becomes one byte above 127
 * and other characters stay as they are. Compressing and then expanding gives the name back in
 * lower case, so the original capitals are lost.
 */
#include <gtest/gtest.h>

#include <string>

#include "qel/chem/Qel_CData.h"
#include "qel/platform/rtl/strutils.h"

namespace qel {
namespace {

TEST(ChemNames, MethylPhenylEtherBecomesThreeCodes) {
  const std::string c = CompressChemName("Methylphenylether");
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(static_cast<unsigned char>(c[0]), 127 + 12);  // methyl
  EXPECT_EQ(static_cast<unsigned char>(c[1]), 127 + 17);  // phenyl
  EXPECT_EQ(static_cast<unsigned char>(c[2]), 127 + 39);  // ether
  EXPECT_EQ(DeCompressChemName(c), "methylphenylether");
}

TEST(ChemNames, RoundTripsToLowerCase) {
  for (const char* name : {"2,4,6-Trinitrotoluene", "Benzoylperoxid", "ETHANOL", "", "x-y z", "Acetylsalicylsaeure",
                           "dichlorodifluoromethane", "anana"}) {
    const std::string c = CompressChemName(name);
    EXPECT_LE(c.size(), std::string(name).size());
    EXPECT_EQ(DeCompressChemName(c), LowerCase(name)) << name;
  }
  // Longest first: "benzoyl" wins over "benz" and "oyl".
  EXPECT_EQ(CompressChemName("benzoyl"), std::string(1, static_cast<char>(128)));
  // Byte 0xFF is 127 + 128, the last fragment, "in". The literal is split because "\xFFb" would be
  // read as one longer hex escape.
  EXPECT_EQ(DeCompressChemName("a\xFF"
                               "b"),
            "ainb");
}

}  // namespace
}  // namespace qel
