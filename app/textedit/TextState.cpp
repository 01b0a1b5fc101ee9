#include "textedit/TextState.h"

#include <iterator>

#include "textedit/TextBoxFrames.h"
#include "textedit/TextEngine.h"
#include "toolbox/core/ProcessWideState.h"

namespace {

constexpr ProcessWideEntry kEntries[] = {
    {ProcessWidePlace::kTextServicesProcs, "text services callbacks",
     [](const ProcessWideStart&) { CreateTSMUpdateProcs(); }, DisposeTSMUpdateProcs, nullptr},
    {ProcessWidePlace::kTextEngine, "text engine",
     [](const ProcessWideStart&) { InitTextEngine(); }, TerminateTextEngine, nullptr},
    // The shared frames go before the text engine they stand on.
    {ProcessWidePlace::kTextBoxFrames, "text-box frames",
     [](const ProcessWideStart&) { CreateTextBoxFrames(); }, DeleteTextBoxFrames, nullptr},
};

} // namespace

void RegisterTextState() {
    RegisterProcessWideEntries(kEntries, std::size(kEntries));
}
