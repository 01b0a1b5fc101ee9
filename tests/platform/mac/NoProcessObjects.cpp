/*
 * Defines the three process-object hooks of the test support as no-ops.
 */
#include "TestSupport.h"

namespace kztest {

void StartProcessObjects() {}
void ResetProcessObjects() {}
void StopProcessObjects() {}

} // namespace kztest
