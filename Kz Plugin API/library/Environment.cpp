// Host environment queries.
#include "LibraryState.h"

namespace {

constexpr int32_t kHostStatusService = 56;

} // namespace

uint32_t PA_GetKzVersion() {
    EngineBlock block = kzpa::NewBlock();
    kzpa::Send(kHostStatusService, block);
    sErrorCode = eER_NoErr;
    return static_cast<uint32_t>(block.fParam2);
}
