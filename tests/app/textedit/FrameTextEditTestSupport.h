// What the text-edit frame's key, clipboard and drag tests share: a shown window holding the
// frames, a host that answers the engine's event requests and keeps what is posted to it, a
// small application loop that hands posted key events back to a frame, and Carbon events of
// the keyboard and text-input classes.
#pragma once

#include <gtest/gtest.h>
#include <kzmac/CarbonEvents.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/Scrap.h>
#include <kzmac/Test.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "textedit/VFrameTextEdit.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/EngineCallback.h"
#include "toolbox/system/SystemVersion.h"
#include "toolbox/system/VIntlManagerRoot.h"
#include "toolbox/system/VKzEvent.h"
#include "ui/VEngine.h"
#include "ui/VKeySwitch.h"
#include "ui/VWindow.h"

namespace kztextedit {

// What reached the host: the event and the process it was posted to.
struct Posted {
    VKzEvent* event; // one reference, the host's
    int32_t process;
};

// The host's side of the engine's requests.
struct Host {
    std::vector<Posted> posted;
    VKzEvent* current = nullptr; // the event the application is processing
    int16_t keyboardProcess = 0; // the process that takes keyboard input, 0: none named
    int32_t currentProcess = 5;  // the running process
};
inline Host* gHost = nullptr;

inline void HostCallback(int32_t selector, EngineBlock* block) {
    if (!gHost) return;
    switch (selector) {
    case -561:
        block->fHandle = reinterpret_cast<PA_Handle>(gHost->current);
        break;
    case -560: {
        auto* event = reinterpret_cast<VKzEvent*>(block->fHandle);
        event->Retain();
        gHost->posted.push_back(Posted{event, static_cast<int32_t>(block->fParam1)});
        break;
    }
    case -567:
        block->fParam1 = gHost->keyboardProcess;
        break;
    case -91:
        block->fParam1 = gHost->currentProcess;
        break;
    default:
        break;
    }
}

// Frame options of an editable, shown frame that takes drags, and of a read-only one (not
// enterable, since enterable text is writable).
constexpr uint32_t kEditable = kTextEditVisible | kTextEditEnterable | kTextEditDragAndDrop;
constexpr uint32_t kReadOnly = kTextEditVisible | kTextEditDragAndDrop | kTextEditReadOnly;

class TextEditInputTest : public ::testing::Test {
protected:
    // languageId: the forced language of the international root (French gives its layout).
    void StartLanguage(int32_t languageId) {
        if (gIntlManagerRoot) DisposeIntlManagerRoot();
        ASSERT_NE(CreateIntlManagerRoot(languageId), nullptr);
    }
    void SetUp() override {
        ::setenv("KZ_APP_RSRC", KZ_APP_RESOURCES, 1);
        kzplat::ResetForTest();
        ForgetSystemVersion();
        kzplat::SetBoxGlyphs(true);
        StartLanguage(kLanguageNotSet);
        VTextEngine::ResetProcessState();
        SetDeadKeyPending(false);
        SetInlineInputPending(false);
        gHost = &fHost;
        fBridge = std::make_unique<VEngine>(HostCallback);
        gEngine = fBridge.get();
        fWindow = std::make_unique<VWindow>(nullptr, kWindowTypeDocument, false, false, false);
        fWindow->SetPosition(60, 80, false);
        fWindow->SetSize(420, 240, false);
        fWindow->SetVisible(true);
    }
    void TearDown() override {
        fFrames.clear();
        fWindow.reset();
        for (const Posted& p : fHost.posted)
            p.event->Release();
        fHost.posted.clear();
        gEngine = nullptr;
        fBridge.reset();
        EngineCallback = nullptr;
        gHost = nullptr;
        VTextEngine::ResetProcessState();
        DisposeIntlManagerRoot();
        kzplat::SetBoxGlyphs(false);
        kzplat::ResetForTest();
        ForgetSystemVersion();
        ::unsetenv("KZ_APP_RSRC");
    }

    // A frame at (10, 10) in the window, focused.
    VFrameTextEdit* NewFrame(uint32_t options, int32_t width = 200, int32_t height = 20) {
        const VRect bounds(10, 10, width, height);
        fFrames.push_back(std::make_unique<VFrameTextEdit>(fWindow.get(), options, &bounds));
        VFrameTextEdit* frame = fFrames.back().get();
        frame->Focus(true);
        return frame;
    }
    WindowRef Window() { return fWindow->GetWindowRef(); }

    static void SetText(VFrameTextEdit* frame, const std::u16string& text) {
        frame->SetText(Text(text), false);
    }
    static VText Text(const std::u16string& units) {
        VText text;
        for (char16_t u : units)
            text.AppendUniChar(u);
        return text;
    }
    static std::u16string TextOf(VFrameTextEdit* frame) {
        VText text;
        frame->GetText(text, 0, -1);
        std::u16string out;
        for (int32_t i = 1; i <= text.GetLength(); ++i)
            out.push_back(text.GetUniChar(i));
        return out;
    }
    static std::pair<int32_t, int32_t> Selection(VFrameTextEdit* frame) {
        int32_t start = 0, end = 0;
        frame->GetSelection(&start, &end);
        return {start, end};
    }

    // The application's loop: every posted key-down or auto-key event becomes a key event
    // of the frame while the host reports it as the one being processed. Answers the kinds
    // of the posted events, in order, and the processes they went to.
    std::vector<int> Deliver(VFrameTextEdit* frame, bool translate) {
        std::vector<int> kinds;
        while (!fHost.posted.empty()) {
            Posted p = fHost.posted.front();
            fHost.posted.erase(fHost.posted.begin());
            kinds.push_back(p.event->GetEventRecord().what);
            fProcesses.push_back(p.process);
            const EventRecord record = p.event->GetEventRecord();
            if (record.what == keyDown || record.what == autoKey) {
                fHost.current = p.event;
                VKeySwitch key(record, translate);
                frame->HandleKey(key);
                fHost.current = nullptr;
            }
            p.event->Release();
        }
        return kinds;
    }

    Host fHost;
    std::unique_ptr<VEngine> fBridge;
    std::unique_ptr<VWindow> fWindow;
    std::vector<std::unique_ptr<VFrameTextEdit>> fFrames;
    std::vector<int32_t> fProcesses;
};

// --- events ---

// A raw keyboard event: kind 1 down, 2 repeat, 3 up.
inline EventRef RawKey(uint32_t kind, uint8_t character, uint8_t keyCode, uint32_t modifiers = 0) {
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassKeyboard, kind, 0, kEventAttributeNone, &event);
    const char mac = static_cast<char>(character);
    const uint32_t code = keyCode;
    SetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, 1, &mac);
    SetEventParameter(event, kEventParamKeyCode, typeUInt32, sizeof code, &code);
    SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
    return event;
}

// A Unicode-for-key event standing for the raw one (which it keeps), with its text.
inline EventRef UnicodeForKey(EventRef raw, const std::u16string& text) {
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassTextInput, kEventTextInputUnicodeForKeyEvent, 0,
                kEventAttributeNone, &event);
    SetEventParameter(event, kEventParamTextInputSendKeyboardEvent, typeEventRef, sizeof raw, &raw);
    SetEventParameter(event, kEventParamTextInputSendText, typeUnicodeText, text.size() * 2,
                      text.data());
    return event;
}

// An update of the active input area: fixed bytes confirmed (-1 all, 0 none) of the text.
inline EventRef InputArea(int32_t fixed, const std::u16string& text) {
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassTextInput, kEventTextInputUpdateActiveInputArea, 0,
                kEventAttributeNone, &event);
    SetEventParameter(event, kEventParamTextInputSendFixLen, typeSInt32, sizeof fixed, &fixed);
    SetEventParameter(event, kEventParamTextInputSendText, typeUnicodeText, text.size() * 2,
                      text.data());
    return event;
}

inline void Mark(EventRef event, EventParamName marker) {
    const uint8_t yes = 1;
    SetEventParameter(event, marker, typeChar, 1, &yes);
}

// The clipboard holding one flavour.
inline void PutClipboard(OSType type, const void* data, size_t size) {
    ClearCurrentScrap();
    ScrapRef scrap = nullptr;
    GetCurrentScrap(&scrap);
    PutScrapFlavor(scrap, type, kScrapFlavorMaskNone, static_cast<Size>(size), data);
}

inline std::u16string ClipboardUnicode() {
    ScrapRef scrap = nullptr;
    GetCurrentScrap(&scrap);
    Size size = 0;
    if (GetScrapFlavorSize(scrap, kScrapFlavorTypeUnicode, &size) != noErr) return u"<none>";
    std::u16string text(static_cast<size_t>(size) / 2, u'\0');
    GetScrapFlavorData(scrap, kScrapFlavorTypeUnicode, &size, text.data());
    return text;
}

} // namespace kztextedit
