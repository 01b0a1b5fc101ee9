// Brings the stand-ins back to their start state between tests.
#include <kzmac/Test.h>

#include "Clock.h"
#include "ScriptState.h"

namespace kzplat {

void ResetMemoryForTest();
namespace res {
void ResetResourcesForTest();
}

void ResetForTest() {
    res::ResetResourcesForTest(); // gives its handles back before the memory settings reset
    ResetMemoryForTest();
    clock::Reset();
    script::Reset();
    keyboards::Reset();
}

} // namespace kzplat
