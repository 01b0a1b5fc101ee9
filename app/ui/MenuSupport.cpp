#include "ui/MenuSupport.h"

#include <kzmac/Gestalt.h>

#include "toolbox/core/VObject.h"

VObject* gMenuObject = nullptr;

namespace {

constexpr OSType kGestaltMenuMgrAttr = 0x6D656E75; // 'menu'
constexpr int32_t kMenuMgrHasPropertiesBit = 0;

bool gMenuAttributesAsked = false;
bool gHasMenuProperties = false;

} // namespace

void DeleteMenuObject() {
    VObject* menu = gMenuObject;
    gMenuObject = nullptr;
    delete menu;
}

void ReadMenuManagerAttributes() {
    if (gMenuAttributesAsked) return;
    int32_t attributes = 0;
    gHasMenuProperties = Gestalt(kGestaltMenuMgrAttr, &attributes) == noErr &&
                         ((attributes >> kMenuMgrHasPropertiesBit) & 1) != 0;
    gMenuAttributesAsked = true;
}

bool HasMenuProperties() {
    ReadMenuManagerAttributes();
    return gHasMenuProperties;
}
