// A bridge's services in place for the layers below it, as the start-up's table leaves them,
// for the scope of a test.
#pragma once

#include "ui/VEngine.h"

namespace kzuitest {

class BridgeServices {
public:
    explicit BridgeServices(VEngine& engine) { InstallEngineServices(engine); }
    ~BridgeServices() { RemoveEngineServices(); }
    BridgeServices(const BridgeServices&) = delete;
    BridgeServices& operator=(const BridgeServices&) = delete;
};

} // namespace kzuitest
