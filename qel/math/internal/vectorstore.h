// A vector's storage in place, for the math library's own units (never installed, not
// exported): the smoothers read and write it without copying.
#pragma once

namespace qel {
class TVector;
}

namespace qel::numorix_internal {

// Elements 1..NrOfElem of v. The pointer holds until v is resized. A store through it fires no
// event and leaves IsEmpty as it is: the caller clears IsEmpty and fires OnChange once it is
// done, and runs no code of the host (handlers, feedback) while it holds the pointer.
const double* ElementsOf(const TVector& v);
double* ElementsOf(TVector& v);

}  // namespace qel::numorix_internal
