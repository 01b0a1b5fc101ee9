// An open structure with its properties record and the security manager made, without a
// password system: the current user is the Designer, who has design access. For the tests
// whose behaviour depends on design access; the structure lives in a temporary folder.
#pragma once

#include <gtest/gtest.h>
#include <kzmac/Files.h>
#include <kzmac/StoredFields.h>

#include <cstdint>

#include "TempFolder.h"
#include "access/VSecurityManager.h"
#include "dbfiles/DatabasePaths.h"
#include "dbfiles/PseudoResFile.h"
#include "dbfiles/PseudoResManager.h"
#include "dbfiles/PseudoResources.h"

namespace kztest {

class DesignAccess {
public:
    DesignAccess() {
        CreatePseudoResManager();
        FSSpec spec;
        const OSErr err = MakeFSSpecFromPath(fFolder.Colon("Base"), &spec, false);
        EXPECT_TRUE(err == noErr || err == fnfErr) << err;
        const int16_t ref = PseudoCreateResFile(&spec, 0x4B7A3036, 0x42415335);
        CPseudoResFile* file = ref > 0 ? PseudoFindResFile(ref) : nullptr;
        EXPECT_NE(file, nullptr);
        if (!file) return;
        PseudoSetStructureFile(file);
        uint8_t prefs[78] = {0};
        prefs[4] = 15;
        EXPECT_TRUE(file->AddResourceFromData(prefs, sizeof prefs, FourCharCodeOf("PRKz"), 0, 0));
        MakeSecurityManager();
    }
    ~DesignAccess() {
        DestroySecurityManager();
        ResetPseudoResources();
    }
    DesignAccess(const DesignAccess&) = delete;
    DesignAccess& operator=(const DesignAccess&) = delete;

private:
    TempFolder fFolder{"design"};
};

} // namespace kztest
