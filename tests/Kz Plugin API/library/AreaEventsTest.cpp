// An area routine's readers and replies over the parameter array the host builds.
#include <cstring>
#include <functional>

#include "LibraryTest.h"

namespace kztest {
namespace {

// One area call as the host makes it: event, rectangle, name, reference cell.
struct AreaCall {
    PA_Event event{};
    PA_Rect rect{10, 20, 110, 220};
    uint8_t name[8] = {5, 'v', 'A', 'r', 'e', 'a'};
    int32_t reference = 0;
    void* parameters[5] = {&event, &rect, name, &reference, nullptr};
    PluginBlock block{parameters, nullptr, nullptr};

    explicit AreaCall(int16_t what) { event.fWhat = what; }
    PA_PluginParameters params() { return &block; }
};

using AreaEventsTest = LibraryTest;

struct ReplyRow {
    const char* name;
    std::function<void(PA_PluginParameters)> reply;
    int16_t rightEvent;
    int16_t wrongEvent;
    intptr_t message;   // expected on the right event (-9 = untouched)
    int16_t modifiers;  // expected on the right event (-9 = untouched)
    intptr_t when = -9; // expected on the right event (-9 = untouched)
};

TEST_F(AreaEventsTest, EachReplyWritesOnItsOwnEventAndRefusesAnyOther) {
    const ReplyRow rows[] = {
        {"focusable", [](PA_PluginParameters p) { PA_SetAreaFocusable(p, 1); }, 20, 21, 101, -9},
        {"not focusable", [](PA_PluginParameters p) { PA_SetAreaFocusable(p, 0); }, 20, 1, 0, -9},
        {"variable frame", PA_SetAreaIsVariableFrame, 27, 28, 104, -9},
        {"print size", [](PA_PluginParameters p) { PA_SetPrintSize(p, 480); }, 28, 27, 480, -9},
        {"accept select", [](PA_PluginParameters p) { PA_AcceptSelect(p, 1); }, 21, 22, 0, -9},
        {"refuse select", [](PA_PluginParameters p) { PA_AcceptSelect(p, 0); }, 21, 22, 103, -9},
        {"refuse deselect", [](PA_PluginParameters p) { PA_AcceptDeselect(p, 0); }, 22, 21, 103,
         -9},
        {"drag over", PA_CustomizeDragOver, 81, 80, -9, 1},
        {"allow drop", [](PA_PluginParameters p) { PA_AllowDrop(p, 1); }, 80, 82, -9, 0x4F4B},
        {"refuse drop", [](PA_PluginParameters p) { PA_AllowDrop(p, 0); }, 80, 82, -9, 0x4E4F},
        {"design mode", PA_CustomizeDesignMode, 26, 16, 102, -9},
        {"menu icon", [](PA_PluginParameters p) { PA_SetMenuIcon(p, -3); }, 604, 603, 604, -9, -3},
        {"editable", [](PA_PluginParameters p) { PA_SetAdvancedPropertiesEditable(p, 1); }, 603,
         604, 603, -9},
        {"method on idle", PA_CallPluginAreaMethod, 0, 2, 301, -9},
        {"method on auto key", PA_CallPluginAreaMethod, 5, 4, 301, -9},
        {"next field", PA_GotoNextField, 3, 6, 110, -9},
        {"previous field", PA_GotoPreviousField, 1, 2, 111, -9},
        {"picture map", [](PA_PluginParameters p) { PA_PublishWebPicture(p, 1); }, 128, 129, -9, 3},
        {"redraw", PA_RequestRedraw, 72, 71, -9, 1},
    };
    for (const ReplyRow& row : rows) {
        AreaCall right(row.rightEvent);
        right.event.fMessage = -9;
        right.event.fModifiers = -9;
        right.event.fWhen = -9;
        sErrorCode = 4001;
        row.reply(right.params());
        EXPECT_EQ(PA_GetLastError(), eER_NoErr) << row.name;
        EXPECT_EQ(+right.event.fMessage, row.message) << row.name;
        EXPECT_EQ(+right.event.fModifiers, row.modifiers) << row.name;
        EXPECT_EQ(+right.event.fWhen, row.when) << row.name;

        AreaCall wrong(row.wrongEvent);
        wrong.event.fMessage = -9;
        wrong.event.fModifiers = -9;
        const PA_Event before = wrong.event;
        row.reply(wrong.params());
        EXPECT_EQ(PA_GetLastError(), eER_BadEventCall) << row.name;
        EXPECT_EQ(std::memcmp(&before, &wrong.event, sizeof before), 0) << row.name;
    }
}

TEST_F(AreaEventsTest, TheUncheckedRepliesAnswerAnyEventAndLeaveTheLastError) {
    AreaCall call(2);
    sErrorCode = 4003;
    PA_DontTakeEvent(call.params());
    EXPECT_EQ(+call.event.fMessage, 112);
    PA_SetAreaReference(call.params(), reinterpret_cast<void*>(uintptr_t{0x12345678}));
    EXPECT_EQ(call.reference, 0x12345678);
    EXPECT_EQ(PA_GetAreaReference(call.params()), reinterpret_cast<void*>(uintptr_t{0x12345678}));
    EXPECT_EQ(PA_GetLastError(), 4003);
}

TEST_F(AreaEventsTest, TheReadersGiveTheEventItsRectangleAndItsName) {
    AreaCall call(-5);
    EXPECT_EQ(PA_GetAreaEvent(call.params()), -5); // sign-extended
    const PA_Rect rect = PA_GetAreaRect(call.params());
    EXPECT_EQ(+rect.fLeft, 20);
    EXPECT_EQ(+rect.fRight, 220);
    call.event.fMessage = 77;
    EXPECT_EQ(+PA_GetAreaEventRecord(call.params()).fMessage, 77);
    ServeConversions();
    char name[256] = {};
    PA_GetAreaName(call.params(), name);
    EXPECT_STREQ(name, "vArea");
}

TEST_F(AreaEventsTest, PointsWheelKeysAndPagesAreReadOnlyFromTheirEvents) {
    for (int16_t what : {1, 2, 39, 131}) {
        AreaCall call(what);
        call.event.fWhereV = 7;
        call.event.fWhereH = 9;
        int16_t x = 0, y = 0;
        PA_GetClick(call.params(), &x, &y);
        EXPECT_EQ(x, 9) << what;
        EXPECT_EQ(y, 7) << what;
    }
    AreaCall key(3);
    key.event.fWhereV = 7;
    int16_t x = 5, y = 5;
    PA_GetClick(key.params(), &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(PA_GetLastError(), eER_BadEventCall);

    AreaCall wheel(39);
    wheel.event.fMessage = 0x1FFFE; // the low 16 bits: -2
    EXPECT_EQ(PA_GetMouseWheelIncrement(wheel.params()), -2);
    EXPECT_EQ(PA_GetMouseWheelIncrement(key.params()), 0);

    // The key is the low byte of the message; with ANSI characters the host converts it.
    key.event.fMessage = 0x128E;
    EXPECT_EQ(static_cast<uint8_t>(PA_GetKey(key.params())), 0x8E);
    EXPECT_TRUE(CallsOf(424).empty());
    ServeConversions();
    PA_UseAnsiCharacters();
    EXPECT_EQ(static_cast<uint8_t>(PA_GetKey(key.params())), 0xE9);
    EXPECT_EQ(PA_GetLastError(), eER_NoErr);
    EXPECT_EQ(PA_GetKey(wheel.params()), 0);

    AreaCall page(71);
    page.event.fWhereH = 3;
    page.event.fWhen = 0x70004;
    int16_t from = 0, to = 0;
    PA_GetPageChange(page.params(), &from, &to);
    EXPECT_EQ(from, 3);
    EXPECT_EQ(to, 4);

    AreaCall select(21);
    select.event.fWhen = 1;
    EXPECT_EQ(PA_IsActivated(select.params()), 1);
    EXPECT_EQ(PA_IsDeActivated(select.params()), 0);
    EXPECT_EQ(PA_GetLastError(), eER_BadEventCall);
}

TEST_F(AreaEventsTest, PropertiesAreCopiedWhole) {
    PA_PluginProperties given;
    std::memset(&given, 0x5A, sizeof given);
    given.fFontSize = 12;
    PA_PluginProperties read;

    // The init events answer that the properties were read, even without a record to fill.
    for (int16_t what : {16, 602}) {
        AreaCall init(what);
        init.event.fMessage = reinterpret_cast<intptr_t>(&given);
        PA_GetPluginProperties(init.params(), &read);
        EXPECT_EQ(std::memcmp(&read, &given, sizeof read), 0) << what;
        EXPECT_EQ(+init.event.fModifiers, 0x600);
        AreaCall bare(what);
        PA_GetPluginProperties(bare.params(), nullptr);
        EXPECT_EQ(+bare.event.fModifiers, 0x600);
    }
    AreaCall design(26);
    design.event.fWhen = reinterpret_cast<intptr_t>(&given);
    PA_GetPluginProperties(design.params(), &read);
    EXPECT_EQ(+read.fFontSize, 12);
    EXPECT_EQ(+design.event.fModifiers, 0);

    AreaCall other(1);
    other.event.fMessage = reinterpret_cast<intptr_t>(&given);
    PA_GetPluginProperties(other.params(), &read);
    EXPECT_EQ(PA_GetLastError(), eER_BadEventCall);
    EXPECT_EQ(+read.fFontSize, 0);

    // Editing them stores the plug-in's data; without a record the host keeps its own.
    AreaCall edit(600);
    edit.event.fMessage = reinterpret_cast<intptr_t>(&given);
    char data[4] = {};
    PA_SetAdvancedProperties(edit.params(), data, 4);
    EXPECT_EQ(+given.fAdvancedProperties, data);
    EXPECT_EQ(+given.fAdvancedPropertiesSize, 4);
    EXPECT_EQ(+edit.event.fModifiers, 0x600);
    int32_t size = 0;
    EXPECT_EQ(PA_GetAdvancedProperties(&given, &size), data);
    EXPECT_EQ(size, 4);
    EXPECT_EQ(PA_GetAdvancedProperties(nullptr, &size), nullptr);
    EXPECT_EQ(size, 0);
    AreaCall noRecord(600);
    noRecord.event.fModifiers = 9;
    PA_SetAdvancedProperties(noRecord.params(), data, 4);
    EXPECT_EQ(+noRecord.event.fModifiers, 0);

    AreaCall dispose(601);
    dispose.event.fMessage = reinterpret_cast<intptr_t>(data);
    EXPECT_EQ(PA_GetAdvancedPropertiesToDispose(dispose.params()), data);
    EXPECT_EQ(PA_GetAdvancedPropertiesToDispose(edit.params()), nullptr);
}

TEST_F(AreaEventsTest, WebRepliesCarryTheDataReferenceToItsDisposal) {
    char html[] = "<p>";
    AreaCall publish(128);
    void* webData = reinterpret_cast<void*>(uintptr_t{0x00A1B2C3});
    PA_SendHTML(publish.params(), webData, html, 3);
    EXPECT_EQ(+publish.event.fMessage, reinterpret_cast<intptr_t>(html));
    EXPECT_EQ(+publish.event.fWhen, 3);
    EXPECT_EQ(+publish.event.fModifiers, 1);

    AreaCall dispose(130);
    dispose.event.fWhereV = publish.event.fWhereV;
    dispose.event.fWhereH = publish.event.fWhereH;
    EXPECT_EQ(PA_GetWebDataToDispose(dispose.params()), webData);

    AreaCall picture(129);
    PA_SendWebPicture(picture.params(), webData, html, 2, eWP_JPEG);
    EXPECT_EQ(+picture.event.fModifiers, eWP_JPEG);
    EXPECT_EQ(+picture.event.fWhereH, static_cast<int16_t>(0xB2C3));
    PA_SendWebPicture(publish.params(), webData, html, 2, eWP_JPEG);
    EXPECT_EQ(PA_GetLastError(), eER_BadEventCall);
}

TEST_F(AreaEventsTest, DragsAndDropsDescribeTheirSourceAndAskTheHostForTheVariable) {
    PA_DragAndDropInfo info{};
    info.fTable = 3;
    EXPECT_EQ(PA_GetDragAndDropKind(info), eDK_DragTable);
    info.fField = 2;
    EXPECT_EQ(PA_GetDragAndDropKind(info), eDK_DragField);
    info.fVariableName[0] = 2;
    info.fVariableName[1] = 'a';
    info.fVariableName[2] = 'T';
    EXPECT_EQ(PA_GetDragAndDropKind(info), eDK_DragVariable);
    EXPECT_EQ(PA_GetDragAndDropKind(PA_DragAndDropInfo{}), eDK_InvalidDrag);
    int16_t table = 0, field = 0;
    PA_GetDragAndDropTableField(info, &table, &field);
    EXPECT_EQ(table, 3);
    EXPECT_EQ(field, 2);

    AreaCall drop(82);
    info.fFromArrayIndice = 6;
    drop.event.fMessage = reinterpret_cast<intptr_t>(&info);
    EXPECT_EQ(+PA_GetDragAndDropInfo(drop.params()).fFromArrayIndice, 6);

    kzfixture::Answer(19, [](EngineBlock& b) {
        auto* variable = reinterpret_cast<PA_Variable*>(b.fHandle);
        variable->fType = eVK_Longint;
        variable->uValue.fLongint = 41;
    });
    int32_t indice = -1;
    const PA_Variable variable = PA_GetDragAndDropVariable(info, &indice);
    EXPECT_EQ(+variable.fType, eVK_Longint);
    EXPECT_EQ(+variable.uValue.fLongint, 41);
    EXPECT_EQ(indice, 6);
    const EngineBlock sent = CallsOf(19).back();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sent.fName + 1), sent.fName[0]), "aT");
    info.fInterProcess = 1;
    PA_GetDragAndDropVariable(info, &indice);
    EXPECT_EQ(CallsOf(125).size(), 1u);
    EXPECT_EQ(PA_GetLastError(), eER_CallNotImplemented);
    // Without a name nothing is asked: an undefined variable.
    EXPECT_EQ(PA_GetDragAndDropVariable(PA_DragAndDropInfo{}, &indice).fType, eVK_Undefined);
    EXPECT_EQ(indice, 0);
    EXPECT_EQ(PA_GetLastError(), eER_NoErr);

    AreaCall drag(81);
    PA_Rect dragged{1, 2, 3, 4};
    drag.event.fMessage = reinterpret_cast<intptr_t>(&dragged);
    drag.event.fWhereH = 30;
    PA_Rect rect{};
    int16_t x = 0, y = 0;
    PA_GetDragPositions(drag.params(), &rect, &x, &y);
    EXPECT_EQ(+rect.fRight, 4);
    EXPECT_EQ(x, 30);
    PA_GetDragPositions(drop.params(), &rect, &x, &y);
    EXPECT_EQ(+rect.fRight, 0);
    EXPECT_EQ(x, 0);
}

TEST_F(AreaEventsTest, TheHostCallsOfAreasSendTheirFields) {
    PA_DragAndDrop(12, -4, 1, PA_Rect{1, 2, 3, 4});
    const EngineBlock drag = CallsOf(180).back();
    EXPECT_EQ(+drag.fParam2, 0);
    EXPECT_EQ(+drag.fParam3, 12);
    EXPECT_EQ(+drag.fParam4, -4);
    EXPECT_EQ(+drag.fLongint, 1024);
    EXPECT_NE(+drag.fParam1, 0);
    EXPECT_EQ(PA_GetLastError(), eER_NoErr); // whatever the host answered
    PA_DragAndDrop(0, 0, 0, PA_Rect{});
    EXPECT_EQ(+CallsOf(180).back().fParam2, -1);

    kzfixture::Answer(161, [](EngineBlock& b) { b.fParam1 = 0x4321; });
    EXPECT_EQ(PA_GetUpdateHDC(), 0x4321);
    EXPECT_EQ(+CallsOf(161).back().fHandle, nullptr);
}

} // namespace
} // namespace kztest
