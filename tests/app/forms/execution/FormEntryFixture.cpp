/*
 * Puts page services, an engine bridge and an active window around the record form fixture, so
 * that keys can be typed into its objects' text views. Key keeps its event in a file-level pointer
 * while the form's handler runs, and HostCallback passes that pointer to the engine on request.
 */
#include "FormEntryFixture.h"

#include <kzmac/MacWindows.h>

#include "forms/execution/FormWindowEvents.h"
#include "forms/execution/VFormWindow.h"
#include "forms/objects/VFormObject_Control.h"
#include "shell/globals/AppSettings.h"
#include "shell/windows/WindowTable.h"
#include "toolbox/system/EngineCallback.h"
#include "toolbox/system/VKzEvent.h"
#include "ui/VEngine.h"

namespace kztest {
namespace {

// The application's event being processed, which the text views read their keys from.
VKzEvent* gProcessedEvent = nullptr;

void HostCallback(int32_t selector, EngineBlock* block) {
    if (selector == -561) block->fHandle = reinterpret_cast<PA_Handle>(gProcessedEvent);
}

} // namespace

void FormEntryFixture::SetUp() {
    fPage.Start();
    fBridge = new VEngine(HostCallback);
    gEngine = fBridge;
    FormEventFixture::SetUp();
    ASSERT_NE(fContext, nullptr);
    fContext->SetWindow(new VFormWindow(fWindow));
    ASSERT_NO_FATAL_FAILURE(MakeActiveWindow(fWindow));
    ASSERT_TRUE(EnsureAppSettingsBlock());
}

void FormEntryFixture::TearDown() {
    if (fContext) {
        fContext->focusObject = nullptr;
        for (VFormObject_Control* object : Objects())
            if (object->GetTextView()) object->DetachFromPage(false);
    }
    // The base teardown deletes the context, so the bridge and page services go only after it.
    FormEventFixture::TearDown();
    DisposeWindowTable();
    gEngine = nullptr;
    delete fBridge;
    fBridge = nullptr;
    EngineCallback = nullptr;
    fPage.Stop();
}

void FormEntryFixture::Key(uint8_t c, uint16_t modifiers, uint32_t keyCode) {
    // '5' (0x35) with key code 23 (0x17) gives the message 0x1735.
    EventRecord e = MakeEvent(keyDown, keyCode << 8 | c, modifiers);
    VKzEvent classic(e);
    gProcessedEvent = &classic;
    HandleFormWindowEvent(fContext, &e);
    // The event lives on this stack frame, so the pointer must not outlast the call.
    gProcessedEvent = nullptr;
    fLast = e;
}

} // namespace kztest
