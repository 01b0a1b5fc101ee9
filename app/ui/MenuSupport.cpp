/*
 * Deletes the global menu object and caches one Gestalt answer about the menu manager, which the
 * queries below then read.
 */
#include "ui/MenuSupport.h"

#include <kzmac/Gestalt.h>

#include "toolbox/core/VObject.h"

VObject* gMenuObject = nullptr;

namespace {

constexpr OSType kGestaltMenuMgrAttr = 0x6D656E75; // 'menu'
constexpr int32_t kMenuMgrHasPropertiesBit = 0;

// The menu manager's attributes, asked once.
struct MenuManagerAttributes {
    bool asked = false;
    bool hasProperties = false;
};
MenuManagerAttributes gMenuAttributes;

} // namespace

void DeleteMenuObject() {
    VObject* menu = gMenuObject;
    // Cleared before the delete, so code run by the destructor already finds null.
    gMenuObject = nullptr;
    delete menu;
}

void ReadMenuManagerAttributes() {
    if (gMenuAttributes.asked) return;
    int32_t attributes = 0;
    // A failed Gestalt call counts as no properties, and since asked is set either way it is not
    // repeated.
    gMenuAttributes.hasProperties = Gestalt(kGestaltMenuMgrAttr, &attributes) == noErr &&
                                    ((attributes >> kMenuMgrHasPropertiesBit) & 1) != 0;
    gMenuAttributes.asked = true;
}

bool HasMenuProperties() {
    ReadMenuManagerAttributes();
    return gMenuAttributes.hasProperties;
}

bool AreMenuManagerAttributesRead() {
    return gMenuAttributes.asked;
}
