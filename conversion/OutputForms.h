// The one place that knows the output forms: the run of the form a run is
// asked for, chosen once, from which every log's writer comes.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "mail/HeldOutput.h"
#include "messages/OutputRun.h"
#include "options/ConversionOptions.h"

namespace pelavoro {

// The run of `output.format` for one log alone, which holds its output
// folder itself.
std::unique_ptr<OutputRun> OutputRunOf(const OutputChoice& output);

// The run of `output.format` over many logs, in `held`, each log in one of
// `places`; may fail before anything is written (IoFailureError).
std::unique_ptr<OutputRun> OutputRunOf(const OutputChoice& output, const HeldOutput& held,
                                       std::span<const std::string> places);

}  // namespace pelavoro
