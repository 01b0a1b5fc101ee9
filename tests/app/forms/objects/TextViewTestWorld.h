// What a form object's text view needs in a test, outside any form: an international root, the
// engine bridge (its callback the test's), the application's resources with the separator
// strings, the look manager and an offscreen port to draw in. The tests that type into or drop
// text on objects' views start it in SetUp and stop it in TearDown.
#pragma once

#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <string>

#include "forms/objects/VFormObject_Control.h"
#include "looks/core/VI_Manager.h"
#include "shell/globals/StartupValues.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/EngineCallback.h"
#include "toolbox/system/VIntlManagerRoot.h"
#include "ui/VEngine.h"

namespace formobjects {

class TextViewWorld final {
public:
    // Call under ASSERT_NO_FATAL_FAILURE; Stop undoes what was made, also after a failure.
    void Start(EngineProcPtr callback) {
        if (!gIntlManagerRoot) {
            ASSERT_NE(CreateIntlManagerRoot(kLanguageNotSet), nullptr);
            fOwnRoot = true;
        }
        fBridge = new VEngine(callback);
        gEngine = fBridge;
        fAppFile = kzplat::OpenResFileAtPath(KZ_APP_RESOURCES, fsRdPerm);
        ASSERT_GT(fAppFile, 0);
        LoadSeparatorStrings();
        CreateLookManager();
        GetGWorld(&fSavedPort, &fSavedDevice);
        const Rect bounds{0, 0, 200, 200};
        ASSERT_EQ(NewGWorld(&fWorld, 32, &bounds, nullptr, nullptr, 0), noErr);
        SetGWorld(fWorld, nullptr);
    }
    void Stop() {
        SetGWorld(fSavedPort, fSavedDevice);
        if (fWorld) DisposeGWorld(fWorld);
        DisposeLookManager();
        if (fAppFile > 0) CloseResFile(fAppFile);
        gEngine = nullptr;
        delete fBridge;
        EngineCallback = nullptr;
        if (fOwnRoot) DisposeIntlManagerRoot();
    }

private:
    VEngine* fBridge = nullptr;
    bool fOwnRoot = false;
    short fAppFile = 0;
    GWorldPtr fWorld = nullptr;
    CGrafPtr fSavedPort = nullptr;
    GDHandle fSavedDevice = nullptr;
};

// The text an object's view shows, one byte a character.
inline std::string ViewText(VFormObject_Control& object) {
    VText text;
    object.GetText(&text);
    std::string s;
    for (int32_t i = 1; i <= text.GetLength(); ++i)
        s.push_back(char(text.GetUniChar(i)));
    return s;
}
inline std::string ViewText(VFormObject_Control* object) {
    return ViewText(*object);
}

} // namespace formobjects
