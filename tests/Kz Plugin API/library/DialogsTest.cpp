// Dialogs on host forms through the library, with the host's answers scripted.
#include <kzmac/MacMemory.h>

#include <cstring>

#include "LibraryTest.h"

namespace kztest {
namespace {

using DialogsTest = LibraryTest;

TEST_F(DialogsTest, AFormThatCannotOpenGivesNoDialogAndTheModalStepTellsCancelFirst) {
    ServeConversions();
    kzfixture::Answer(201, [](EngineBlock&) {});
    EXPECT_EQ(PA_OpenDialog(5, "Options", 1), 0);
    const EngineBlock open = CallsOf(201).back();
    EXPECT_EQ(+open.fParam4, 5);
    EXPECT_EQ(+open.fManyToOne, 1);
    EXPECT_EQ(+open.fParam3, 5);
    EXPECT_EQ(+open.fShort, 1);
    EXPECT_EQ(+open.fLongint, 0x36353635); // '6565'
    EXPECT_STREQ(reinterpret_cast<const char*>(open.fName), "Options");

    struct Row {
        uint8_t cancelled, validated;
        char result;
    };
    for (const Row& row : {Row{1, 1, 2}, Row{0, 1, 1}, Row{0, 0, 0}, Row{1, 0, 2}}) {
        kzfixture::Answer(203, [row](EngineBlock& b) {
            b.fManyToOne = row.cancelled;
            b.fOneToMany = row.validated;
        });
        sErrorCode = 4002;
        EXPECT_EQ(PA_ModalDialog(5, nullptr), row.result);
        EXPECT_EQ(PA_GetLastError(), 4002); // the step leaves the last error
    }
    EXPECT_EQ(+CallsOf(203).back().fParam3, static_cast<intptr_t>(kPA_MachCodeTag));
}

TEST_F(DialogsTest, AVariableNameOf81CharactersArrivesWholeAndLongerOnesAreCut) {
    ServeConversions();
    const std::string name81(81, 'v');
    PA_DialKzSetLong(5, name81.c_str(), 7);
    EngineBlock sent = CallsOf(208).back();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sent.fString)), name81);
    EXPECT_EQ(+sent.fParam1, 5);
    EXPECT_EQ(+sent.fLongint, 7);
    const std::string name200(200, 'w');
    PA_DialKzSetLong(5, name200.c_str(), 7);
    sent = CallsOf(208).back();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sent.fString)), std::string(81, 'w'));
    EXPECT_EQ(PA_GetLastError(), eER_NoErr); // the family reports no errors
}

TEST_F(DialogsTest, ResultsComeFromTheirFieldsAndNullPointersReceiveNothing) {
    ServeConversions();
    kzfixture::Answer(396, [](EngineBlock& b) {
        b.fParam1 = 10;
        b.fParam2 = 20;
        b.fParam3 = 30;
        b.fParam4 = 40;
    });
    PA_DialKzGetWindowMinMaxInfo(5, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(CallsOf(396).size(), 1u);
    int32_t minW = 0, maxW = 0, minH = 0, maxH = 0;
    PA_DialKzGetWindowMinMaxInfo(5, &minW, &maxW, &minH, &maxH);
    EXPECT_EQ(maxW, 20);
    EXPECT_EQ(maxH, 40);

    kzfixture::Answer(211, [](EngineBlock& b) {
        b.fName[0] = 2;
        b.fName[1] = 'o';
        b.fName[2] = 'k';
    });
    char text[256] = {};
    PA_DialKzGetString(5, "vName", text);
    EXPECT_STREQ(text, "ok");
    // Left alone by the host, the presets come back.
    EXPECT_EQ(PA_DialKzGetLong(5, "vNone"), 0);
    EXPECT_EQ(PA_DialKzGetReal(5, "vNone"), 0.0);
}

TEST_F(DialogsTest, PicturesOfArraysKeepOrFreeTheirHandles) {
    ServeHandles();
    ServeConversions();
    kzfixture::Answer(246, [](EngineBlock&) {});
    Handle own = NewHandle(4);
    const PA_PictureInfo info{1, 2, 3};
    PA_DialKzSetArrayPictureHandle(5, "aPictures", reinterpret_cast<PA_Handle>(own), info, 2);
    EXPECT_EQ(GetHandleSize(own), 10); // the trailer appended, the handle still the caller's
    EXPECT_EQ(+CallsOf(246).back().fHandle, reinterpret_cast<PA_Handle>(own));
    DisposeHandle(own);

    size_t freedBefore = 0;
    for (const EngineBlock& b : CallsOf(434))
        freedBefore += b.fParam1 == 2;
    PA_DialKzSetArrayPicture(5, "aPictures", "PICT", 4, info, 2);
    size_t freedAfter = 0;
    for (const EngineBlock& b : CallsOf(434))
        freedAfter += b.fParam1 == 2;
    EXPECT_EQ(freedAfter, freedBefore + 1);
}

TEST_F(DialogsTest, TheCancelFlagTheListSortAndTheAreaHandlerGoWhereTheHostReadsThem) {
    ServeConversions();
    PA_DialKzCancelValidate(5, 1);
    EngineBlock sent = CallsOf(425).back();
    EXPECT_EQ(reinterpret_cast<intptr_t>(sent.fHandle), 5);
    EXPECT_EQ(+sent.fParam1, 1);

    PA_DialKzNewTableFieldHList(5, "hList", 2, 1, 0, 1, 1);
    sent = CallsOf(235).back();
    EXPECT_EQ(+sent.fParam3, 0); // sorted
    EXPECT_EQ(+sent.fField, 1);
    EXPECT_EQ(+sent.fOneToMany, 1);
    PA_DialKzNewTableFieldHList(5, "hList", 2, 1, 0, 1, 0);
    EXPECT_NE(+CallsOf(235).back().fParam3, 0);

    int data = 0;
    auto handler = reinterpret_cast<PA_DialAreaHandler>(&PA_NewDialog);
    PA_DialKzSetAreaHandler(5, "vArea", handler, &data);
    sent = CallsOf(221).back();
    EXPECT_EQ(+sent.fParam4, reinterpret_cast<intptr_t>(handler));
    EXPECT_EQ(+sent.fHandle, reinterpret_cast<PA_Handle>(&data));
    EXPECT_EQ(+sent.fParam2, 6642);
    EXPECT_EQ(+sent.fParam3, static_cast<intptr_t>(kPA_MachCodeTag));

    PA_DialKzHighlightText(5, "vText", 2, 4);
    EXPECT_EQ(kzfixture::Selectors().back(), -428);
    EXPECT_EQ(+CallsOf(416).back().fParam2, 2);
    EXPECT_EQ(+CallsOf(428).back().fParam3, 4);
}

TEST_F(DialogsTest, TheDragInfoIsReadAsTheHostAnswersIt) {
    ServeConversions();
    kzfixture::Answer(237, [](EngineBlock& b) {
        std::strcpy(reinterpret_cast<char*>(b.fString), "aTarget");
        b.fParam2 = (int32_t{30} << 16) | 40; // the drop point, vertical high
        b.fParam3 = 3;
        b.fParam4 = 9;
        b.fLongint = 7;
        b.fName[0] = 7;
        std::memcpy(b.fName + 1, "aSource", 7);
    });
    char drop[256] = {}, drag[256] = {};
    int16_t x = 0, y = 0;
    PA_DialKz source = 0;
    int32_t dropElement = 0, dragElement = 0;
    PA_DialKzGetDragInfo(5, drop, &x, &y, &source, drag, &dropElement, &dragElement);
    EXPECT_STREQ(drop, "aTarget");
    EXPECT_STREQ(drag, "aSource");
    EXPECT_EQ(y, 30);
    EXPECT_EQ(x, 40);
    EXPECT_EQ(source, 9);
    EXPECT_EQ(dropElement, 3);
    EXPECT_EQ(dragElement, 7);
    PA_DialKzGetDragInfo(5, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(CallsOf(237).size(), 2u);
}

} // namespace
} // namespace kztest
