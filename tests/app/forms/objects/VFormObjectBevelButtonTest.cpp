// The three-dimensional buttons keep their title's parsed description for the looks: parsed at
// construction and again after a title, size or face change; a new title replaces only the
// label; a move only asks for a new layout.
#include <gtest/gtest.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <cstring>
#include <string>

#include "FormObjectTestSupport.h"
#include "forms/definitions/RuntimeRecords.h"
#include "forms/objects/FormObjectsInstallation.h"
#include "forms/objects/VFormObject_Control.h"
#include "looks/core/LooksServices.h"
#include "looks/descriptions/VI_BevelInfoBlock.h"
#include "shell/globals/StartupValues.h"

namespace {

using formobjects::RecordHolder;
using formobjects::RecordingContexts;
using formobjects::SetBounds;

// Takes a length-prefixed string: byte 0 holds the count and the text starts at byte 1, so no
// terminating zero is looked for.
std::string Str(const uint8_t* p) {
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

// Builds the length-prefixed form that Str reads back. The count has to fit in one byte, so the
// text may have at most 255 characters; the terminating zero is not copied.
void Pascal(const char* text, Str255 out) {
    out[0] = uint8_t(std::strlen(text));
    std::memcpy(out + 1, text, out[0]);
}

FormRecordHandle Bevel(const char* title) {
    Str255 t;
    Pascal(title, t);
    // The record is asked for with room for the title's characters, because the copy below writes
    // the length byte and the text straight into its displayFormat.
    FormRecordHandle r = NewActiveObjectRecord(t[0]);
    auto* a = RecordAs<ActiveObjectRecord>(r);
    a->displayKind = 18;
    std::memcpy(a->displayFormat, t, size_t(t[0]) + 1);
    SetBounds(r, 10, 10, 40, 110);
    return r;
}

class BevelButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        fAppFile = kzplat::OpenResFileAtPath(KZ_APP_RESOURCES, fsRdPerm);
        ASSERT_GT(fAppFile, 0);
        LoadSeparatorStrings();
        // The titles in these tests are written with semicolons, so the tests mean something only
        // if the loaded field separator is that character.
        ASSERT_EQ(Str(SeparatorString(kFormatNumberSeparator)), ";");
        InstallFormObjectServices();
    }
    // Google Test runs this even when an assertion in SetUp failed, hence the check that the file
    // was really opened.
    void TearDown() override {
        RemoveFormObjectServices();
        DisposeSharedTextEngines();
        if (fAppFile > 0) CloseResFile(fAppFile);
    }
    static std::string Title(VFormObject_BevelButton& b) {
        Str255 t = {0};
        b.GetFormatText(t);
        return Str(t);
    }
    RecordingContexts fContexts;
    short fAppFile = 0;
};

TEST_F(BevelButtonTest, TheLooksGetTheButtonsOwnDescriptionParsedFromItsTitle) {
    RecordHolder record(Bevel("Go;;;1;"));
    auto* button = new VFormObject_BevelButton(nullptr, record.record, 1);
    // The title splits into "Go", two empty fields and "1": the first field is the label and the
    // fourth the placement.
    EXPECT_EQ(Str(button->GetBevelInfo()->fTitleText), "Go");
    EXPECT_EQ(button->GetBevelInfo()->fTitlePlacement, 1);
    EXPECT_EQ(button->GetBevelInfo()->fOwnerObject, button);
    EXPECT_EQ(button->GetPressedPart(), -1);
    EXPECT_EQ(LooksFormObjects().GetBevelInfoBlock(button), button->GetBevelInfo());
    // Any other object has none.
    RecordHolder plainRecord(Bevel("Go"));
    auto* plain = new VFormObject_Control(nullptr, plainRecord.record, 1);
    EXPECT_EQ(LooksFormObjects().GetBevelInfoBlock(plain), nullptr);
    delete plain;
    delete button;
}

TEST_F(BevelButtonTest, ANewTitleReplacesTheLabelAndKeepsTheOtherParts) {
    const struct {
        const char* stored;
        const char* set;
        const char* title;
        const char* label;
    } rows[] = {
        {"Old;pic;;2", "New", "New;pic;;2", "New"}, // the label replaced
        {";pic", "Label", "Label;pic", "Label"},    // an empty label too
        {"", "First;x", "First;x", "First"},        // an empty title takes the merge
        {"Plain", "Other", "Other", ""}, // no separator: the merge; a lone field is no label
    };
    for (const auto& row : rows) {
        // In the first row only the first field of "New" has text, so "Old" gives way while "pic",
        // the empty field and "2" stay as they were.
        SCOPED_TRACE(row.stored);
        RecordHolder record(Bevel(row.stored));
        VFormObject_BevelButton button(nullptr, record.record, 1);
        Str255 t;
        Pascal(row.set, t);
        button.SetTitle(t);
        EXPECT_EQ(Title(button), row.title);
        EXPECT_EQ(Str(button.GetBevelInfo()->fTitleText), row.label);
    }
}

TEST_F(BevelButtonTest, AFormatTextMergesFieldByFieldAndAMoveOnlyAsksForALayout) {
    RecordHolder record(Bevel("A;b;c"));
    VFormObject_BevelButton button(nullptr, record.record, 1);
    Str255 t;
    // The empty first field leaves "A" alone, "x" takes the place of "b", and the third field,
    // which is not given, leaves "c".
    Pascal(";x", t);
    button.SetFormatText(t);
    EXPECT_EQ(Title(button), "A;x;c");
    EXPECT_EQ(Str(button.GetBevelInfo()->fPictureRef), "x");

    // Cleared first, so that the 1 found afterwards can only come from Offset.
    button.GetBevelInfo()->fLayoutNeeded = 0;
    button.Offset(Rect{10, 10, 40, 110}, Rect{20, 30, 50, 130});
    EXPECT_EQ(button.GetBevelInfo()->fLayoutNeeded, 1);
    // The move was given a new top of 20 and left of 30, yet the record keeps 10 and 10: Offset
    // does not write the bounds.
    EXPECT_EQ((*record.record)->bounds.top, 10);
    EXPECT_EQ((*record.record)->bounds.left, 10);
}

} // namespace
