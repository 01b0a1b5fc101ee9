// Brings the stand-ins back to their start state between tests.
#include <kzmac/Test.h>

namespace kzplat {

void ResetMemoryForTest();
namespace res {
void ResetResourcesForTest();
}

void ResetForTest() {
    res::ResetResourcesForTest(); // gives its handles back before the memory settings reset
    ResetMemoryForTest();
}

} // namespace kzplat
