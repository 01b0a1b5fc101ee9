// The handle service (434) a recording host answers with real Mac handles: 1 new (fParam2 the
// size), 2 dispose, 3 resize, 4 size, 5 lock (fParam3 the address), 6 unlock, 7 state, 8 set
// state; any other call is unserved (fError -1).
#pragma once

#include <cstdint>

namespace kzfixture {

void ServeHandles(int32_t selector = 434);

} // namespace kzfixture
