#include "TestSupport.h"

namespace kztest {

void StartProcessObjects() {}
void StopProcessObjects() {}

} // namespace kztest
