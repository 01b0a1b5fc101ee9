// Brings the stand-ins back to their start state between tests.
#include <kzmac/Test.h>

#include "Clock.h"
#include "ScriptState.h"

namespace kzplat {

void ResetMemoryForTest();

void ResetForTest() {
    ResetMemoryForTest();
    clock::Reset();
    script::Reset();
    keyboards::Reset();
}

} // namespace kzplat
