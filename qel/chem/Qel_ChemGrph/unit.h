// Types of the structure drawing control.
#pragma once

#include <cstdint>
#include <functional>

#include "qel/chem/qelstoix_export.h"
#include "qel/platform/controls/control.h"

namespace qel {

// What is labelled: skeleton (only isolated or charged atoms), hetero atoms, every atom, or
// atom numbers instead of labels.
enum TCGDispMode : uint8_t { dmSkeleton, dmHeteroOnly, dmAllAtoms, dmNumbers };

// The base library has a TDirection of its own; the clipping bounds' index lives here.
namespace chemgrph {
enum TDirection : uint8_t { diLeft, diTop, diRight, diBottom };
}  // namespace chemgrph

using TMoveOverStructEvent = std::function<void(TObject* Sender, int32_t ClosestAtom, double Dist, TShiftState Shift,
                                                double rMousePosX, double rMousePosY)>;

}  // namespace qel
