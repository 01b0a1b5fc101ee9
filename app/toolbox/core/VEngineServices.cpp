#include "toolbox/core/VEngineServices.h"

namespace {
IEngineServices* gEngineServices = nullptr;
}

void SetEngineServices(IEngineServices* services) {
    gEngineServices = services;
}
IEngineServices* GetEngineServices() {
    return gEngineServices;
}
