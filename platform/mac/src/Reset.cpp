// Brings the stand-ins back to their start state between tests.
#include <kzmac/Test.h>

namespace kzplat {

void ResetMemoryForTest();
void ResetRandomForTest();

void ResetForTest() {
    ResetMemoryForTest();
    ResetRandomForTest();
}

} // namespace kzplat
