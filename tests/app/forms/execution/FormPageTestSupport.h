// What the tests that open and draw whole form pages share: the character tables and a default
// international manager for the texts (the charset tests' own set-up, used as a helper), the
// drawing and object services a page's objects draw and attach with, and the test window made
// the application's active one.
#pragma once

#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDPorts.h>

#include <cstring>
#include <string>

#include "CharsetTestSupport.h"
#include "PascalStrings.h"
#include "drawing/quickdraw/StandardColors.h"
#include "textedit/TextBoxFrames.h"
#include "textedit/VTextEngine.h"
#include "forms/execution/FormObjectContexts.h"
#include "forms/objects/FormObjectsInstallation.h"
#include "language/VariableTables.h"
#include "shell/windows/WindowTable.h"
#include "toolbox/core/ValueCell.h"
#include "toolbox/system/IntlStringServices.h"
#include "toolbox/system/PortHelpers.h"
#include "toolbox/system/VIntlManagerRoot.h"

namespace kztest {

class CharsetSetUp final : public kzcharset::CharsetTest {
public:
    void Start() {
        SetUp();
        gDefaultIntlMgr = Manager(ConverterFromResources(0), 1033);
        fPreviousServices = GetStringServices();
        SetStringServices(&fServices);
    }
    // The process's own default manager and string services come back.
    void Stop() {
        SetStringServices(fPreviousServices);
        fPreviousServices = nullptr;
        TearDown();
    }
    void TestBody() override {}

private:
    VIntlStringServices fServices{[](int32_t) -> VIntlMgr* { return nullptr; }};
    IStringServices* fPreviousServices = nullptr;
};

// The services a form page's objects need to attach and draw: the character tables, a fresh
// text engine state, box glyphs (the same picture on every machine), the standard colours and
// patterns, the text box frames and the installed object services and contexts.
class FormPageServices final {
public:
    void Start() {
        fCharsets.Start();
        VTextEngine::ResetProcessState();
        kzplat::SetBoxGlyphs(true);
        FillStandardColors();
        InitStandardPatterns();
        CreateTextBoxFrames();
        InstallFormObjectServices();
        InstallFormObjectContexts();
    }
    // Undoes Start, in the reverse order.
    void Stop() {
        RemoveFormObjectContexts();
        RemoveFormObjectServices();
        DeleteTextBoxFrames();
        kzplat::SetBoxGlyphs(false);
        VTextEngine::ResetProcessState();
        fCharsets.Stop();
    }

private:
    CharsetSetUp fCharsets;
};

// Opens the window table and makes the window the application's active one (call it under
// ASSERT_NO_FATAL_FAILURE; DisposeWindowTable undoes it).
inline void MakeActiveWindow(WindowRef window) {
    ASSERT_TRUE(InitWindowTable());
    WindowRecord* entry = nullptr;
    FindWindowRecord(window, &entry, true);
    ASSERT_NE(entry, nullptr);
    entry->active = 1;
}

// Gives the process variable the text (the variable takes the handle over; call it under
// ASSERT_NO_FATAL_FAILURE where a failed allocation must stop the test).
inline void SetTextVariable(const char* name, const std::string& text) {
    Handle h = NewHandle(Size(text.size()));
    ASSERT_NE(h, nullptr);
    std::memcpy(*h, text.data(), text.size());
    ValueCell cell{};
    cell.fType = ValueKind::kText;
    cell.uValue.fText.fSize = int16_t(text.size());
    cell.uValue.fText.fHandle = h;
    SetVariableValueByName(kVariableScopeProcess, PStr(name), &cell);
}

} // namespace kztest
