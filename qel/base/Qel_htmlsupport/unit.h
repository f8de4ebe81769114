// What the topics of the web-text unit share. The unit keeps no global state and raises nothing
// of its own; file errors come from the run-time layer unchanged.
#pragma once

#include <functional>
#include <string>

#include "qel/base/Qel_qelbase.h"
#include "qel/base/qelfundix_export.h"
#include "qel/platform/rtl/objects.h"

namespace qel {

// Called for every placeholder "<#name params>" of a template: Replacement comes in as the
// placeholder's own text and goes into the page as the handler leaves it.
using TOnHTMLTagEvent = std::function<void(TObject* Sender, const std::string& TagName, const std::string& Params,
                                           std::string& Replacement)>;

}  // namespace qel
