// Design-time registration of the GUI components and the bitmap file-name property editor.
#pragma once

#include "qel/design/Qel_RegVistrix/designintf.h"
#include "qel/design/Qel_RegVistrix/regvistrix.h"
#include "qel/design/Qel_RegVistrix/unit.h"
