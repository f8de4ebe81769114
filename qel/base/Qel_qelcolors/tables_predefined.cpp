// The predefined colours: the basic colours, then the system colours and the two markers.
#include <cstdint>

#include "qel/base/Qel_qelcolors/tables.h"

namespace qel {

namespace {
constexpr TColor SysColor(uint32_t Index) { return static_cast<TColor>(0xFF000000u | Index); }
}  // namespace

const TColor PredefinedColors[47] = {
    clBlack, clMaroon, clGreen, clOlive, clNavy, clPurple, clTeal, clGray, clSilver, clRed, clLime, clYellow, clBlue,
    clFuchsia, clAqua, clWhite, clMoneyGreen, clSkyBlue, clCream, clMedGray,
    // system colours by their Windows index
    SysColor(10), SysColor(2), SysColor(12), SysColor(1), SysColor(15), SysColor(20), SysColor(16), SysColor(18),
    SysColor(9), clDefault, SysColor(17), SysColor(13), SysColor(14), SysColor(11), SysColor(3), SysColor(19),
    SysColor(24), SysColor(23), SysColor(4), SysColor(7), clNone, SysColor(0), SysColor(21), SysColor(22), SysColor(5),
    SysColor(6), SysColor(8)};

}  // namespace qel
