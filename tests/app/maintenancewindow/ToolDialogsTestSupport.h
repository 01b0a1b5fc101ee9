// What the tests of the maintenance tool dialogs share: the dialog fixture with the framework
// dialogs speaking to the real dialog engine, and the reads and clicks the tests make on a
// dialog while its presses run: a list's texts, the mark an element of a picture array shows,
// the page shown, whether an entry area takes typing, and a click on a given row of a list.
#pragma once

#include <gtest/gtest.h>
#include <kzmac/Events.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QuickDraw.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "ByValue.h"
#include "DialKzFixture.h"
#include "DialogPresses.h"
#include "dialogs/DialKzArrays.h"
#include "dialogs/DialKzEngine.h"
#include "dialogs/DialKzSelectorServices.h"
#include "dialogs/DialKzVariables.h"
#include "forms/execution/FormEvents.h"
#include "forms/execution/VFormObjectIterator.h"
#include "forms/execution/saisierec.h"
#include "forms/objects/VFormObject_Array.h"
#include "language/ArrayElements.h"
#include "language/ValueCells.h"
#include "pluginhost/DispatchExternCall.h"
#include "shell/windows/FormRecords.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/system/EngineCallback.h"
#include "toolbox/system/VKzEvent.h"
#include "ui/VEngine.h"

namespace tooldialogtest {

// The framework dialogs' requests go to the host's dispatcher; the text views' question for
// the application event being handled is answered with an event holding no system event (the
// dialogs run outside any process), so that they type the keys of the classic event records.
class ToolDialogTest : public kztest::DialKzFixture {
protected:
    void SetUp() override {
        DialKzFixture::SetUp();
        InstallDialKzSelectorServices();
        sMessage = new VKzEvent(EventRecord{});
        fEngine = new VEngine(Answer);
        fKeptEngine = gEngine;
        gEngine = fEngine;
    }
    void TearDown() override {
        gEngine = fKeptEngine;
        delete fEngine;
        EngineCallback = nullptr;
        sMessage->Release();
        sMessage = nullptr;
        RemoveDialKzSelectorServices();
        DialKzFixture::TearDown();
    }
    static void Answer(int32_t selector, EngineBlock* block) {
        constexpr int32_t kCurrentEventMessage = -561;
        if (selector == kCurrentEventMessage) {
            block->fHandle = reinterpret_cast<PA_Handle>(sMessage);
            return;
        }
        DispatchExternCall(selector, block);
    }
    VEngine* fEngine = nullptr;
    VEngine* fKeptEngine = nullptr;
    static inline VKzEvent* sMessage = nullptr;
};

// The form's record of the object bound to the variable, on page 0 or the page shown.
inline FormRecordHandle ObjectOf(DialKzRecord* dialog, const char* variable) {
    if (!dialog || !dialog->formContext) return nullptr;
    VFormObjectIterator records(dialog->formContext->GetFormHeader());
    const int32_t page = dialog->formContext->GetCurrentPage();
    while (FormRecordHandle r = records.Next()) {
        if (!*r || (*r)->type != kActiveObjectRecordType) continue;
        if (records.GetPage() != 0 && records.GetPage() != page) continue;
        const uint8_t* name = RecordAs<ActiveObjectRecord>(r)->variableName;
        if (std::string(reinterpret_cast<const char*>(name + 1), name[0]) == variable) return r;
    }
    return nullptr;
}

inline int32_t PageOf(DialKzRecord* dialog) {
    return dialog && dialog->formContext ? dialog->formContext->GetCurrentPage() : -1;
}

// The user can type into the variable's entry area (display kind 0, not 1).
inline bool IsEnterable(DialKzRecord* dialog, const char* variable) {
    FormRecordHandle r = ObjectOf(dialog, variable);
    return r && RecordAs<ActiveObjectRecord>(r)->displayKind == 0;
}

inline std::vector<std::string> Texts(DialKzRecord* dialog, const char* array) {
    std::vector<std::string> texts;
    for (int32_t i = 1; i <= DialKzGetArraySize(dialog, array); ++i) {
        uint8_t text[256];
        DialKzGetArrayString(dialog, array, i, text);
        texts.emplace_back(reinterpret_cast<const char*>(text + 1), text[0]);
    }
    return texts;
}

// The mark ('PICT' id among the candidates) that each element of the picture array shows: the
// element's picture begins with the resource's bytes; 0 for none of them.
inline std::vector<int16_t> Marks(DialKzRecord* dialog, const char* array,
                                  std::initializer_list<int16_t> candidates) {
    std::vector<int16_t> marks;
    ValueCell cell{};
    if (!DialKzGetVariable(dialog, array, &cell)) return marks;
    for (int32_t i = 1; i <= DialKzGetArraySize(dialog, array); ++i) {
        ValueCell element{};
        GetArrayElement(cell, i, -1, false, &element);
        Handle h = kztest::ByValue(element.uValue.fPicture).fHandle.get();
        int16_t mark = 0;
        for (int16_t id : candidates) {
            Handle picture = GetResource(0x50494354, id);
            if (!picture || !h) continue;
            const Size size = GetHandleSize(picture);
            if (GetHandleSize(h) >= size && std::memcmp(*h, *picture, size_t(size)) == 0) {
                mark = id;
                break;
            }
        }
        marks.push_back(mark);
    }
    return marks;
}

// The point, in global coordinates, where the user clicks row n of the list bound to the
// array (the list shows its rows from the first); false when the form has no such list.
inline bool RowPoint(DialKzRecord* dialog, const char* array, int32_t row, Point* global) {
    FormRecordHandle r = ObjectOf(dialog, array);
    auto* list = r ? dynamic_cast<VFormObject_Array*>(FromRef32As<VFormObject>((*r)->runtimeObject))
                   : nullptr;
    if (!list) return false;
    Rect bounds{};
    GetObjectBoundsRect(r, &bounds);
    const int16_t height = list->GetRowHeight();
    Point at{int16_t(bounds.top + (row - 1) * height + height / 2),
             int16_t(bounds.left + (bounds.right - bounds.left) / 3)};
    GrafPtr kept = nullptr;
    GetPort(&kept);
    SetPort(GetWindowPort(dialog->formContext->window));
    LocalToGlobal(&at);
    SetPort(kept);
    *global = at;
    return true;
}

} // namespace tooldialogtest
