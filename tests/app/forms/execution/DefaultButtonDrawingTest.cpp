// The theme default button's draw handler draws only a control that is a form's default
// button: its reference a live kind-28 record that names the control back. Any other control
// (a forged reference, another kind, a record naming another control) draws itself, and a
// property naming a block too small is replaced, never written.
#include <gtest/gtest.h>
#include <kzmac/Controls.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDOffscreen.h>

#include <cstring>

#include "PascalStrings.h"
#include "forms/definitions/DefaultButtonRedraw.h"
#include "forms/definitions/RuntimeRecords.h"
#include "forms/execution/DefaultButtonDrawing.h"
#include "shell/windows/FormRecords.h"
#include "toolbox/core/Ref32.h"

namespace {

class DefaultButtonDrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        const Rect bounds{40, 40, 240, 340};
        fWindow = NewCWindow(nullptr, &bounds, kztest::PStr("w"), true, 0,
                             reinterpret_cast<WindowRef>(-1), false, 0);
        ASSERT_NE(fWindow, nullptr);
        fRecord = NewActiveObjectRecord();
        ASSERT_NE(fRecord, nullptr);
        (*fRecord)->bounds = Rect{20, 20, 40, 100};
        RecordAs<ActiveObjectRecord>(fRecord)->displayKind = 28;
    }
    void TearDown() override {
        DisposeButton();
        if (fShort) DisposeHandle(fShort);
        if (fRecord) {
            RecordAs<ActiveObjectRecord>(fRecord)->controlRef = 0;
            DisposeFormRecords(&fRecord, false);
        }
        if (fWindow) DisposeWindow(fWindow);
    }
    // The button, its block and the block's world (as the object's detachment frees them).
    void DisposeButton() {
        if (fControl) {
            uint32_t ref = 0;
            if (GetControlProperty(fControl, kRedrawRequestCreator, kRedrawRequestTag, sizeof ref,
                                   nullptr, &ref) == noErr) {
                Handle block = HandleFromRef(ref);
                if (block && GetHandleSize(block) >= kRedrawBlockSize) {
                    uint32_t world = 0;
                    std::memcpy(&world, *block, sizeof world);
                    if (auto* w = static_cast<GWorldPtr>(FromRef32(world))) DisposeGWorld(w);
                }
                if (block) DisposeHandle(block);
            }
            DisposeControl(fControl);
            fControl = nullptr;
        }
    }
    ControlRef NewButton(long reference) {
        const Rect bounds{20, 20, 40, 100};
        fControl = NewControl(fWindow, &bounds, kztest::PStr(""), true, 0, 0, 1, 368, reference);
        return fControl;
    }
    long RecordReference() const { return long(ToRef32(reinterpret_cast<Handle>(fRecord))); }

    WindowRef fWindow = nullptr;
    FormRecordHandle fRecord = nullptr;
    ControlRef fControl = nullptr;
    Handle fShort = nullptr;
};

TEST_F(DefaultButtonDrawingTest, OnlyAFormsDefaultButtonIsDrawn) {
    struct Case {
        const char* what;
        bool forged;     // the reference is a number naming nothing
        uint8_t kind;    // the record's kind
        bool namesOther; // the record names another control
        bool drawn;
    };
    const Case cases[] = {
        {"the form's default button", false, 28, false, true},
        {"a forged reference", true, 28, false, false},
        {"a plain button's record", false, 2, false, false},
        {"a record naming another control", false, 28, true, false},
    };
    for (const Case& c : cases) {
        ControlRef control = NewButton(c.forged ? 0x12345 : RecordReference());
        ASSERT_NE(control, nullptr) << c.what;
        RecordAs<ActiveObjectRecord>(fRecord)->displayKind = c.kind;
        RecordAs<ActiveObjectRecord>(fRecord)->controlRef =
            c.namesOther ? 0x4321u : ToRef32(control);
        SetPort(GetWindowPort(fWindow));
        EXPECT_EQ(DrawDefaultButtonControl(control), c.drawn) << c.what;
        uint32_t size = 0;
        const bool hasBlock = GetControlPropertySize(control, kRedrawRequestCreator,
                                                     kRedrawRequestTag, &size) == noErr;
        EXPECT_EQ(hasBlock, c.drawn) << c.what;
        DisposeButton();
    }
}

TEST_F(DefaultButtonDrawingTest, ABlockTooSmallIsReplacedNeverWritten) {
    ControlRef control = NewButton(RecordReference());
    ASSERT_NE(control, nullptr);
    RecordAs<ActiveObjectRecord>(fRecord)->controlRef = ToRef32(control);
    fShort = NewHandleClear(8);
    ASSERT_NE(fShort, nullptr);
    const uint32_t shortRef = ToRef32(fShort);
    ASSERT_EQ(SetControlProperty(control, kRedrawRequestCreator, kRedrawRequestTag, sizeof shortRef,
                                 &shortRef),
              noErr);
    SetPort(GetWindowPort(fWindow));
    EXPECT_TRUE(DrawDefaultButtonControl(control));
    // The short block is untouched; the property names a new block of the full size.
    EXPECT_EQ(GetHandleSize(fShort), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ((*fShort)[i], 0) << i;
    uint32_t ref = 0;
    ASSERT_EQ(GetControlProperty(control, kRedrawRequestCreator, kRedrawRequestTag, sizeof ref,
                                 nullptr, &ref),
              noErr);
    EXPECT_NE(ref, shortRef);
    Handle block = HandleFromRef(ref);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GetHandleSize(block), kRedrawBlockSize);
    // Drawn again, the block and its world are kept.
    uint32_t world = 0;
    std::memcpy(&world, *block + kRedrawBlockWorld, sizeof world);
    EXPECT_NE(world, 0u);
    EXPECT_TRUE(DrawDefaultButtonControl(control));
    uint32_t again = 0, worldAgain = 0;
    GetControlProperty(control, kRedrawRequestCreator, kRedrawRequestTag, sizeof again, nullptr,
                       &again);
    EXPECT_EQ(again, ref);
    std::memcpy(&worldAgain, *block + kRedrawBlockWorld, sizeof worldAgain);
    EXPECT_EQ(worldAgain, world);
}

} // namespace
