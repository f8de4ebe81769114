/*
 * Pins the RGB value ColorToRGB returns for system colours, plain colours and the special values
 * clNone and clDefault.
 */
#include "qel/platform/graphics/colors.h"

#include <gtest/gtest.h>

namespace qel {
namespace {

TEST(ColorsTest, SystemColoursHaveFixedValues) {
  // A plain value keeps only its low 24 bits, so 0x12345678 loses the 0x12 and gives 0x345678.
  // System index 200 gives black instead of failing.
  const std::pair<TColor, TColor> cases[] = {{clBtnFace, RGB(212, 208, 200)},
                                             {clWindow, clWhite},
                                             {clWindowText, clBlack},
                                             {clBtnShadow, clGray},
                                             {clHighlight, RGB(10, 36, 106)},
                                             {clInfoBk, RGB(255, 255, 225)},
                                             {SystemColor(200), clBlack},
                                             {clRed, clRed},
                                             {static_cast<TColor>(0x12345678), 0x345678},
                                             {clNone, clWhite},
                                             {clDefault, clBlack}};
  for (const auto& [in, out] : cases) EXPECT_EQ(ColorToRGB(in), out) << std::hex << in;
}

}  // namespace
}  // namespace qel
