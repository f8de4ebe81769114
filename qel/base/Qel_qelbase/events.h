// Event types and feedback procedures shared by the components of every library.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "qel/platform/rtl/objects.h"
#include "qel/platform/rtl/types.h"

namespace qel {

// Events and feedback procedures

// ExchgWhat: 0 elements, 1 columns, 2 rows; first .. last is the range being sorted.
using TSortExchgEvent =
    std::function<void(TObject* Sender, uint8_t ExchgWhat, int index1, int index2, int first, int last)>;
using TExportTextEvent = std::function<void(TObject* Sender, int mode, int index, std::string& OutText)>;
using TOnPercentDoneEvent = std::function<void(TObject* Sender, int PercentDone)>;
using TOnCheckAbortEvent = std::function<void(TObject* Sender, bool& Abort)>;
using TZoomPanEvent = std::function<void(TObject* Sender)>;
using TSelectRectEvent =
    std::function<void(TObject* Sender, int Layer, double LoX, double LoY, double HiX, double HiY)>;
using TOnRubberBandActionEvent = std::function<void(TObject* Sender, const TPoint& APoint)>;

using FeedBackProcType = void (*)(double StateCnt);
using TFeedbackProc = void (*)(TObject* Sender, double StateCnt, double PercentDone);

}  // namespace qel
