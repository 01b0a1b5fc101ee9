// The host's environment services and the one way both generations of the environment queries
// ask them.
#pragma once

#include "LibraryState.h"

namespace kzpa::environment {

enum EnvironmentService : int32_t {
    kSetMessagesStatus = 57,
    kHostStatus = 56,
    kFindPackage = 64,
    kSetGrowZone = 69,
    kPreferencesLocation = 115,
    kSetThermometerRect = 121,
    kQuit = 136,
    kLogName = 137,
    kWinMacOSGlobals = 159,
    kPlatformInterface = 164,
    kPackageInfo = 169,
    kToolBarInfo = 178,
    kShowHideToolBar = 179,
    kCheckFreeStack = 255,
    kGetTipsEnabled = 256,
    kSetTipsEnabled = 257,
    kPreferencesResFile = 334,
    kApplicationPath = 335,
    kStructurePath = 411,
    kFolderPath = 427,
    kHInstance = 432,
    kMethodNames = 442,
    kCenturyInfo = 531,
};

// 115's request for the folder's path.
constexpr intptr_t kPathRequest = 0x50415448; // 'PATH'
// 427's tag for the folder kinds of PA_FolderKind.
constexpr intptr_t kFolderKindRequest = 0x474B7A46; // 'GKzF'

// Sends the service and answers the block; the last error is 0 whatever the host said.
template <class Block> Block Ask(int32_t service, Block block) {
    kzpa::Send(service, block);
    sErrorCode = eER_NoErr;
    return block;
}

template <class Block> Block Ask(int32_t service) {
    return Ask(service, kzpa::NewBlockOf<Block>());
}

} // namespace kzpa::environment
