#include "qel/platform/rtl/formatsettings.h"

namespace qel {

// Constant initialisation: readable from any library's start-up, whatever the order.
constinit TFormatSettings FormatSettings{};

}  // namespace qel
