// The current user's name in the newer generation: UTF-16 from fUName.
#include "NewerSupport.h"

namespace {

constexpr int32_t kCurrentUserNameService = 403;

} // namespace

void PA_GetUserName(PA_Unichar* name) {
    UnicodeEngineBlock block = kzpa::NewUnicodeBlock();
    kzpa::Send(kCurrentUserNameService, block);
    kzpa::TakeUnichars(block.fUName, name);
    sErrorCode = eER_NoErr;
}
