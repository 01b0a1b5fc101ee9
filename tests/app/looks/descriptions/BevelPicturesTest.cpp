// The pictures a bevel description names: the application's cached pictures (read with the
// application's resource file current), the structure's 'PICT' with its 'MASK', and pictures
// held by process and interprocess variables; a reference that names nothing gives none.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <cstring>
#include <string>

#include "BevelTestSupport.h"
#include "PascalStrings.h"
#include "PseudoTestSupport.h"
#include "TempFolder.h"
#include "access/NamedSets.h"
#include "dbfiles/PseudoResFile.h"
#include "dbfiles/PseudoResources.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"
#include "looks/core/VIObj.h"
#include "looks/descriptions/VI_BevelInfoBlock.h"
#include "shell/globals/AppGlobals.h"
#include "shell/globals/AppState.h"
#include "shell/globals/StartupValues.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/VKzVariables.h"

namespace {

using kzbeveltest::BitmapServices;
using kzbeveltest::LoggedBitmap;
using kzbeveltest::NewPictureHandle;
using kztest::PStr;

constexpr ResType kPict = 0x50494354;
constexpr ResType kMask = 0x4D41534B;

ValueCell PictureCell(int16_t width, int16_t height) {
    ValueCell cell{};
    cell.fType = ValueKind::kPicture;
    Handle h = NewPictureHandle(width, height);
    cell.uValue.fPicture.fHandle = h;
    cell.uValue.fPicture.fSize = static_cast<int32_t>(GetHandleSize(h));
    return cell;
}

class BevelPicturesTest : public kzpseudotest::PseudoTest {
protected:
    void SetUp() override {
        kzpseudotest::PseudoTest::SetUp();
        SetLooksFormObjects(&fServices);
        std::memcpy(fSavedMarker, gInterprocessPrefix, sizeof fSavedMarker);
        gInterprocessPrefix[0] = 1;
        gInterprocessPrefix[1] = 0xD7;

        CPseudoResFile* structure = CreateFile("Structure");
        ASSERT_NE(structure, nullptr);
        ASSERT_TRUE(structure->AddResource(NewPictureHandle(40, 128), kPict, 128, true));
        ASSERT_TRUE(structure->AddResource(NewPictureHandle(40, 128), kMask, 128, true));
        ASSERT_TRUE(structure->AddResource(NewPictureHandle(16, 64), kPict, 129, true));
        PseudoSetStructureFile(structure);

        fRecord = new taskuser;
        fRecord->processVariables = new VKzVariables;
        gCurrentProcessRecord = fRecord;
        fSavedInterprocess = AppGlobals().interprocessVariables;
        AppGlobals().interprocessVariables = new VKzVariables;
        const ValueCell picture = PictureCell(24, 96);
        SetVariableValueByName(kVariableScopeProcess, PStr("Pic"), &picture);
        const ValueCell shared = PictureCell(12, 48);
        SetVariableValueByName(kVariableScopeInterprocess, PStr("Shared"), &shared);
        ValueCell number{};
        number.fType = ValueKind::kLongint;
        number.uValue.fLongint = 7;
        SetVariableValueByName(kVariableScopeProcess, PStr("Num"), &number);
    }
    void TearDown() override {
        gCurrentProcessRecord = nullptr;
        if (fRecord) {
            fRecord->processVariables->Release();
            delete fRecord;
        }
        AppGlobals().interprocessVariables->Release();
        AppGlobals().interprocessVariables = fSavedInterprocess;
        std::memcpy(gInterprocessPrefix, fSavedMarker, sizeof fSavedMarker);
        SetLooksFormObjects(nullptr);
        EXPECT_EQ(LoggedBitmap::sLive, 0);
        kzpseudotest::PseudoTest::TearDown();
    }

    BitmapServices fServices;
    taskuser* fRecord = nullptr;
    VKzVariables* fSavedInterprocess = nullptr;
    Str255 fSavedMarker{};
};

TEST_F(BevelPicturesTest, EachKindOfReference) {
    struct Case {
        const char* reference;
        const char* how; // the request made, "" for none
        int16_t width, height;
        bool mask;
    } const cases[] = {
        {"", "", 0, 0, false},
        {"?128", "picture", 40, 128, true},
        {"?129", "picture", 16, 64, false},     // a 'PICT' without 'MASK'
        {"?5", "", 0, 0, false},                // no such 'PICT'
        {"Pic", "picture", 24, 96, false},      // a process variable
        {"<>Shared", "picture", 12, 48, false}, // "<>" expands to the interprocess marker
        {"\xD7Shared", "picture", 12, 48, false},
        {"Shared", "", 0, 0, false}, // no process variable of that name
        {"Num", "", 0, 0, false},    // not a picture
        {"Missing", "", 0, 0, false},
        {"?", "", 0, 0, false}, // too short for a number: a variable name
    };
    // Twice: reading a variable's picture leaves the variable's handle alone.
    for (int round = 0; round < 2; ++round)
        for (const Case& c : cases) {
            SCOPED_TRACE(c.reference);
            fServices.fRequests.clear();
            VCachedBitmap* bitmap = VI_BevelInfoBlock::LoadPictureReference(PStr(c.reference));
            if (c.how[0] == 0) {
                EXPECT_EQ(bitmap, nullptr);
                EXPECT_TRUE(fServices.fRequests.empty());
                continue;
            }
            ASSERT_NE(bitmap, nullptr);
            ASSERT_EQ(fServices.fRequests.size(), 1u);
            EXPECT_EQ(fServices.fRequests[0].how, c.how);
            EXPECT_EQ(fServices.fRequests[0].mask, c.mask);
            EXPECT_EQ(bitmap->GetWidth(), c.width);
            EXPECT_EQ(bitmap->GetHeight(), c.height);
            bitmap->Release();
        }
}

// The file made current is the one the resource commands make current again: with a database
// open and no file opened by the language, the database resource file.
TEST_F(BevelPicturesTest, AnApplicationPictureIsReadWithTheDatabaseResourceFileCurrent) {
    kztest::TempFolder folder("bevel");
    const std::string app = folder.Path("app.rsrc"), other = folder.Path("other.rsrc");
    ASSERT_EQ(kzplat::CreateResFileAtPath(app.c_str()), noErr);
    ASSERT_EQ(kzplat::CreateResFileAtPath(other.c_str()), noErr);
    const int16_t appFile = kzplat::OpenResFileAtPath(app.c_str(), fsRdPerm);
    const int16_t otherFile = kzplat::OpenResFileAtPath(other.c_str(), fsRdPerm);
    ASSERT_GE(appFile, 0);
    ASSERT_GE(otherFile, 0);
    const int16_t savedStructure = gStructureResFile;
    gStructureResFile = appFile;
    AppState().databaseOpen = true;
    UseResFile(otherFile);

    VCachedBitmap* bitmap = VI_BevelInfoBlock::LoadPictureReference(PStr(":200"));
    ASSERT_NE(bitmap, nullptr);
    ASSERT_EQ(fServices.fRequests.size(), 1u);
    EXPECT_EQ(fServices.fRequests[0].how, "application");
    EXPECT_EQ(fServices.fRequests[0].number, 200);
    EXPECT_EQ(fServices.fRequests[0].resFile, appFile);
    EXPECT_EQ(CurResFile(), otherFile); // the file current before is current again
    bitmap->Release();

    EXPECT_EQ(VI_BevelInfoBlock::LoadPictureReference(PStr(":0")), nullptr); // none cached
    AppState().databaseOpen = false;
    gStructureResFile = savedStructure;
    CloseResFile(otherFile);
    CloseResFile(appFile);
}

TEST_F(BevelPicturesTest, EveryParseLoadsThePicturesAgainAndReleasesTheOldOnes) {
    VI_BevelInfoBlock block;
    block.fShowPicture = 1;
    std::memcpy(block.fPictureRef, PStr("?128"), 5);
    block.fStyleCode = kBevelStyleTiled;
    std::memcpy(block.fBackgroundRef, PStr("Pic"), 4);
    block.LoadPictures();
    ASSERT_NE(block.fPicture, nullptr);
    ASSERT_NE(block.fBackground, nullptr);
    EXPECT_EQ(LoggedBitmap::sLive, 2);
    block.LoadPictures();
    EXPECT_EQ(LoggedBitmap::sLive, 2); // the pictures of the first load are gone
    // A style without a background and a hidden picture leave those slots as they were.
    block.fStyleCode = 8;
    block.fShowPicture = 0;
    fServices.fRequests.clear();
    block.LoadPictures();
    EXPECT_TRUE(fServices.fRequests.empty());
    std::memcpy(block.fPictureRef, PStr("?5"), 3);
    block.fShowPicture = 1;
    block.LoadPictures();
    EXPECT_EQ(block.fPicture, nullptr); // a reference that names nothing: no picture
    EXPECT_EQ(LoggedBitmap::sLive, 1);
}

} // namespace

namespace {

// The whole description of the stored example: a structure picture with its mask left of the
// title, style 8, margins 10, no offset, no menu, valid; the underline flag kept.
TEST_F(BevelPicturesTest, TheStoredExampleAsOneDescription) {
    ResetStartupValues();
    gSeparatorStrings[0][0] = 1;
    gSeparatorStrings[0][1] = ';';
    const PStr format("OK;?128;;3;1;1;8;10;10;0;0");
    VIObj object;
    object.fKind = kVIKindBevelButton;
    object.fObjectType = kVITypeBevelButton;
    object.fBounds = Rect{0, 0, 40, 120};
    object.fTitle = format.buf;
    VI_BevelInfoBlock* block = VI_BevelInfoBlock::VI_BevelInfoBlockFromDescriptor(&object);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(kztest::PascalText(block->fTitleText), "OK");
    ASSERT_NE(block->fPicture, nullptr);
    ASSERT_EQ(fServices.fRequests.size(), 1u);
    EXPECT_EQ(fServices.fRequests[0].how, "picture");
    EXPECT_TRUE(fServices.fRequests[0].mask);
    EXPECT_EQ(block->fBackground, nullptr);
    EXPECT_EQ(block->fTitlePlacement, 3);
    EXPECT_EQ(block->fShowTitle, 1);
    EXPECT_EQ(block->fShowPicture, 1);
    EXPECT_EQ(block->fStyleCode, 8);
    EXPECT_EQ(block->fMarginH, 10);
    EXPECT_EQ(block->fMarginV, 10);
    EXPECT_EQ(block->fPressedOffset, 0);
    EXPECT_EQ(block->fMenuMode, 0);
    EXPECT_TRUE(block->fValid);
    EXPECT_EQ(block->fUnderlineWhenActive, 0);
    EXPECT_EQ(block->fOwnerObject, nullptr);
    EXPECT_EQ(block->fPictureWidth, 40);
    EXPECT_EQ(block->fPictureHeight, 128);
    delete block;
    ResetStartupValues();
}

} // namespace
