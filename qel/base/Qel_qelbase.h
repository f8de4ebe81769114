// Types shared by every unit and package: dynamic arrays, small records, enumerations with the
// name tables that files store them by, event types, the root exception, the calendar and
// language tables, the process-wide progress and abort globals and the number scanners.
#pragma once

#include "qel/base/Qel_qelbase/chartlabels.h"
#include "qel/base/Qel_qelbase/csvdelim.h"
#include "qel/base/Qel_qelbase/drawing.h"
#include "qel/base/Qel_qelbase/enums.h"
#include "qel/base/Qel_qelbase/events.h"
#include "qel/base/Qel_qelbase/progress.h"
#include "qel/base/Qel_qelbase/scanners.h"
#include "qel/base/Qel_qelbase/tables.h"
#include "qel/base/Qel_qelbase/types.h"
#include "qel/base/Qel_qelbase/unit.h"
