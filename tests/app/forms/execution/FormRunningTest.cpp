// Form references, the process's stack of opened windows, the window a form runs in, the size
// limits of a form window and the per-user window positions.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDRandom.h>

#include <cstring>

#include "Bytes.h"
#include "FormEventFixture.h"
#include "PascalStrings.h"
#include "dbfiles/PseudoResources.h"
#include "forms/execution/FormReferences.h"
#include "forms/execution/FormRunning.h"
#include "forms/execution/FormWindowEvents.h"
#include "forms/execution/FormWindowPositions.h"
#include "forms/execution/saisierec.h"
#include "shell/processes/FormStack.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/windows/WindowTable.h"
#include "toolbox/core/Ref32.h"

using namespace kztest;

namespace {

// Adds two helpers to the shared form fixture: one makes windows to push on the form stack, the
// other reads a window position resource back as raw bytes, so that stored entries can be compared
// byte for byte. The process record, the descriptor and the form context used throughout come from
// FormEventFixture.
class FormRunningTest : public FormEventFixture {
protected:
    WindowRef NewWindowAt(int16_t left, int16_t top, bool visible = true) {
        // Rect lists top before left, the reverse of this helper's parameters. Every window is 200
        // wide and 100 high: NewWindowAt(10, 50) gives top 50, left 10, bottom 150, right 210.
        const Rect bounds = {top, left, int16_t(top + 100), int16_t(left + 200)};
        WindowRef w = NewCWindow(nullptr, &bounds, PStr("W"), visible, 0,
                                 reinterpret_cast<WindowRef>(-1), false, 0);
        EXPECT_NE(nullptr, w);
        return w;
    }
    Bytes Resource(int16_t id) {
        Handle h = PseudoGetResource(kWindowPositionType, id, true);
        // A missing resource and an emptied handle both read as no bytes, so a comparison fails
        // with a readable difference and nothing reads through null.
        if (!h || !*h) return {};
        const auto* p = reinterpret_cast<const uint8_t*>(*h);
        // The bytes are copied out, so the result stays valid when a later store resizes or
        // replaces the handle's data.
        return Bytes(p, p + GetHandleSize(h));
    }
};

// Builds the expected ten bytes of one entry apart from the code under test. After the user number
// the order is that of Rect: top, left, bottom, right.
Bytes Entry(int16_t user, int16_t top, int16_t left, int16_t bottom, int16_t right) {
    // Going through uint16_t before the shift gives negative values their two's complement bytes:
    // -400 is 0xFE70 and comes out as FE 70.
    auto be = [](int16_t v) { return Bytes{uint8_t(uint16_t(v) >> 8), uint8_t(v & 0xFF)}; };
    Bytes out;
    for (int16_t v : {user, top, left, bottom, right}) {
        const Bytes b = be(v);
        out.insert(out.end(), b.begin(), b.end());
    }
    return out;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// ---- form references ----

TEST_F(FormRunningTest, SetFormRefByNumberTable) {
    struct Case {
        int16_t n;
        const char* name;
        int16_t formId;
        const char* expectedName;
    };
    const Case cases[] = {
        {0, "Entry", 0, ""}, // 0 clears, the stamp still raised
        {1, "Entry", kFixtureFormId, "Entry"},
        {7, "Other", kFixtureFormId, "Other"}, // above the count: the last form
        {-3, nullptr, kFixtureFormId, ""},     // below 1: the last form, no name
        {1, "abcdefghijklmnopqrstuvwxyz0123456789", kFixtureFormId,
         "abcdefghijklmnopqrstuvwxyz01234"}, // cut to 31 characters
    };
    // Each row starts from a reference with every field already filled, so a field that the call
    // leaves alone shows up as 99 or "old". The stamp has to go from 41 to exactly 42 in each row,
    // the clearing one included.
    for (const Case& c : cases) {
        FormRef ref(fDescriptor);
        ref.formId = 99;
        std::memcpy(ref.name, "\x03old", 4);
        ref.stamp = 41;
        PStr name(c.name);
        // The row without a name has to pass a null pointer, not the address of an empty string,
        // because null is the case it covers.
        SetFormRefByNumber(ref, c.n, c.name ? static_cast<const unsigned char*>(name) : nullptr);
        EXPECT_EQ(c.formId, ref.formId) << c.n;
        EXPECT_EQ(std::string(c.expectedName),
                  std::string(reinterpret_cast<char*>(ref.name + 1), ref.name[0]))
            << c.n;
        EXPECT_EQ(42, ref.stamp) << c.n;
    }
}

// Two ways of having no form are kept apart. A table whose forms list cannot be found clears the
// id and the name, while a reference with no table at all keeps its id of 12. The stamp reads 1
// after the one call in both cases.
TEST_F(FormRunningTest, ATableWithoutFormsClearsTheReferenceAndARefWithoutTableKeepsIt) {
    Handle empty = NewHandleClear(30);
    Store16BE(reinterpret_cast<uint8_t*>(*empty) + 4, 77); // no forms list of that id
    FormRef ref(empty);
    ref.formId = 12;
    std::memcpy(ref.name, "\x01x", 2);
    SetFormRefByNumber(ref, 1, PStr("Entry"));
    EXPECT_EQ(0, ref.formId);
    EXPECT_EQ(0, ref.name[0]);
    EXPECT_EQ(1, ref.stamp);
    EXPECT_EQ(0, FormIndexOfRef(ref));
    DisposeHandle(empty);

    FormRef none;
    none.formId = 12;
    SetFormRefByNumber(none, 1, nullptr);
    EXPECT_EQ(12, none.formId);
    EXPECT_EQ(1, none.stamp);
}

// The index counts from 1, which leaves 0 free to mean that no entry was found, either because the
// id is unknown or because there is no table.
TEST_F(FormRunningTest, FormIndexOfRefFindsTheEntryOfItsFormId) {
    FormRef ref(fDescriptor);
    ref.formId = kFixtureFormId;
    EXPECT_EQ(1, FormIndexOfRef(ref));
    ref.formId = 4999;
    EXPECT_EQ(0, FormIndexOfRef(ref));
    ref.SetTable(nullptr);
    // The id that was found before is put back, so the 0 that follows can only come from the
    // missing table.
    ref.formId = kFixtureFormId;
    EXPECT_EQ(0, FormIndexOfRef(ref));
}

// Copying a reference is not memberwise: table, form id and name are carried over, but the stamp
// is drawn anew from the QuickDraw random generator.
TEST_F(FormRunningTest, CopiesDrawAFreshThirtyBitStampAndClearEmptiesTheReference) {
    SetQDGlobalsRandomSeed(1);
    FormRef source(fDescriptor);
    source.formId = kFixtureFormId;
    std::memcpy(source.name, "\x05Entry", 6);
    // This value has more bits than a stamp may have, so a stamp that was merely copied would fail
    // the upper bound below.
    source.stamp = 0x7FFFFFFF;
    bool differs = false;
    int32_t previous = -1;
    for (int i = 0; i < 50; ++i) {
        FormRef copy(source);
        EXPECT_GE(copy.stamp, 0);
        EXPECT_LE(copy.stamp, kFormRefStampMask);
        EXPECT_EQ(fDescriptor, copy.table);
        EXPECT_EQ(kFixtureFormId, copy.formId);
        EXPECT_EQ(0, std::memcmp(copy.name, "\x05Entry", 6));
        // Two draws in a row may happen to be equal, so one differing pair among the fifty copies
        // is enough. The starting value of -1 marks the first round, as stamps are not negative.
        if (previous >= 0 && copy.stamp != previous) differs = true;
        previous = copy.stamp;
    }
    EXPECT_TRUE(differs);
    // The same seed gives the same stamps.
    SetQDGlobalsRandomSeed(1);
    // These two draws are the ones the copy below will make. The seed is then set again, and
    // nothing may call Random between that and the copy, or the sequence would be out of step.
    const int16_t a = Random(), b = Random();
    SetQDGlobalsRandomSeed(1);
    FormRef again(source);
    // A stamp is the product of the two draws under the mask. The factors are sign-extended and
    // multiplied as unsigned numbers, and the mask removes the sign: draws of -1 and 2 give
    // 0xFFFFFFFE before masking, and a non-negative stamp after it.
    EXPECT_EQ(int32_t(uint32_t(int32_t(a)) * uint32_t(int32_t(b))) & kFormRefStampMask,
              again.stamp);
    FormRef assigned;
    // Assigning to an existing reference goes through the assignment operator; an initializer
    // would have used the copy constructor again.
    assigned = source;
    EXPECT_LE(assigned.stamp, kFormRefStampMask);
    EXPECT_EQ(kFixtureFormId, assigned.formId);
    // Clear sets the stamp to 0, unlike SetFormRefByNumber with number 0, which empties the id and
    // name but raises the stamp.
    assigned.Clear();
    EXPECT_EQ(0, assigned.stamp);
    EXPECT_EQ(nullptr, assigned.table);
    EXPECT_EQ(0, assigned.formId);
    EXPECT_EQ(0, assigned.name[0]);
}

// ---- the stack of opened windows ----

TEST_F(FormRunningTest, PopFormContextsToClosesDownToTheLevel) {
    WindowRef w1 = NewWindowAt(10, 50), w2 = NewWindowAt(20, 60), w3 = NewWindowAt(30, 70);
    ASSERT_TRUE(PushFormStackWindow(fRecord, w1, PStr("one")));
    fRecord->formStackLockLevel = 0;
    ASSERT_TRUE(PushFormStackWindow(fRecord, w2, PStr("two")));
    ASSERT_TRUE(PushFormStackWindow(fRecord, w3, PStr("three")));
    // The level names the lowest entry to go, not the number of entries to keep: with three
    // windows, level 2 closes the third and the second and leaves one.
    PopFormContextsTo(2);
    EXPECT_EQ(1, fRecord->formStackCount);
    EXPECT_EQ(ToRef32(w1), fRecord->formStackTop);
    // The window that is uncovered also becomes the current form window, so the global and the top
    // of the stack agree after a pop.
    EXPECT_EQ(w1, gCurrentFormWindow);
    const char* rule = nullptr;
    EXPECT_TRUE(CheckFormStack(fRecord, &rule)) << rule;
    PopFormContextsTo(1);
    EXPECT_EQ(0, fRecord->formStackCount);
    EXPECT_EQ(0u, fRecord->formStackTop);
    // With the last entry gone the storage of the entries is given up too, and its reference is 0
    // rather than pointing at an empty block.
    EXPECT_EQ(0u, fRecord->formStackEntries);
    EXPECT_TRUE(CheckFormStack(fRecord, &rule)) << rule;
}

TEST_F(FormRunningTest, ALevelOfZeroOrBelowStopsAtTheEmptyStack) {
    // Entries count from 1, so these levels lie below the first one. Both have to end like level
    // 1, with an empty stack, and must not pop past it.
    for (int16_t level : {int16_t(0), int16_t(-5)}) {
        WindowRef w1 = NewWindowAt(10, 50), w2 = NewWindowAt(20, 60);
        WindowRef back = NewWindowAt(40, 80);
        // With the stack empty, the return window takes over as the current form window. It is not
        // an entry of the stack itself.
        fRecord->formStackReturnWindow = ToRef32(back);
        ASSERT_TRUE(PushFormStackWindow(fRecord, w1, nullptr));
        ASSERT_TRUE(PushFormStackWindow(fRecord, w2, nullptr));
        PopFormContextsTo(level);
        EXPECT_EQ(0, fRecord->formStackCount) << level;
        EXPECT_EQ(0u, fRecord->formStackEntries) << level;
        EXPECT_EQ(0, fRecord->formStackLockLevel) << level;
        EXPECT_EQ(back, gCurrentFormWindow) << level;
        const char* rule = nullptr;
        EXPECT_TRUE(CheckFormStack(fRecord, &rule)) << rule;
        // The return window was never pushed, so the test disposes of it itself, after the record
        // has stopped referring to it.
        fRecord->formStackReturnWindow = 0;
        DisposeWindow(back);
    }
    // The global still names the window just disposed of and outlives the test, so it is cleared
    // here.
    gCurrentFormWindow = nullptr;
}

TEST_F(FormRunningTest, PopFormContextsToDoesNothingUnderALockLevel) {
    WindowRef w1 = NewWindowAt(10, 50), w2 = NewWindowAt(20, 60);
    ASSERT_TRUE(PushFormStackWindow(fRecord, w1, nullptr));
    // Pushing the second window saves this 3 with the first entry. The values 1 and 0 written to
    // the record later do not touch the saved one, which is why 3 comes back after the pop to
    // level 2.
    fRecord->formStackLockLevel = 3;
    ASSERT_TRUE(PushFormStackWindow(fRecord, w2, nullptr));
    fRecord->formStackLockLevel = 1;
    // Both entries lie at or above level 1 and would otherwise go; under the lock the whole call
    // has no effect.
    PopFormContextsTo(1);
    EXPECT_EQ(2, fRecord->formStackCount);
    EXPECT_EQ(ToRef32(w2), fRecord->formStackTop);
    // Unlocked, the entry below gives back the level that was in force while it was on top.
    fRecord->formStackLockLevel = 0;
    PopFormContextsTo(2);
    EXPECT_EQ(1, fRecord->formStackCount);
    EXPECT_EQ(3, fRecord->formStackLockLevel);
    // The pop has just put the lock level 3 back in force, and it would hold up the last pop as
    // well.
    fRecord->formStackLockLevel = 0;
    PopFormContextsTo(1);
    EXPECT_EQ(0, fRecord->formStackCount);
}

TEST_F(FormRunningTest, TheWindowUnderneathGetsBackItsModalState) {
    ASSERT_TRUE(InitWindowTable());
    // Each case: the modal state of the first window when the second is pushed, and the state
    // the second left on it meanwhile.
    struct Case {
        bool before;
        bool changedTo;
    };
    // The third row tells restoring from toggling: a pop that merely flipped the state would pass
    // the first two rows but turn true into false here.
    for (const Case c : {Case{true, false}, Case{false, true}, Case{true, true}}) {
        WindowRef w1 = NewWindowAt(10, 50), w2 = NewWindowAt(20, 60);
        SetWindowModalState(w1, c.before);
        ASSERT_TRUE(PushFormStackWindow(fRecord, w1, nullptr));
        ASSERT_TRUE(PushFormStackWindow(fRecord, w2, nullptr));
        SetWindowModalState(w1, c.changedTo);
        PopFormContextsTo(2);
        EXPECT_EQ(c.before, GetWindowModalState(w1)) << c.before << c.changedTo;
        PopFormContextsTo(1);
    }
    DisposeWindowTable();
}

// ---- the window a form runs in ----

TEST_F(FormRunningTest, AParkedWindowIsMovedBackAndShown) {
    WindowRef parked = NewWindowAt(-9900, 70, false);
    ASSERT_TRUE(PushFormStackWindow(fRecord, parked, nullptr));
    EXPECT_EQ(parked, ChooseFormWindow());
    Rect bounds;
    ASSERT_EQ(noErr, GetWindowBounds(parked, kWindowContentRgn, &bounds));
    // The way back adds 10000 to both coordinates, whichever of them was out of sight: -9900
    // becomes 100 and 70 becomes 10070.
    EXPECT_EQ(100, bounds.left);
    EXPECT_EQ(10070, bounds.top);
    EXPECT_TRUE(IsWindowVisible(parked));
    PopFormContextsTo(1);
}

TEST_F(FormRunningTest, TheWindowIsTheTopElseTheReturnElseThePortWindow) {
    gCurrentFormWindow = fWindow;
    EXPECT_EQ(fWindow, ChooseFormWindow());
    fOther = NewWindowAt(100, 100);
    fRecord->formStackReturnWindow = ToRef32(fOther);
    EXPECT_EQ(fOther, ChooseFormWindow());
    // Without a user interface the return window is passed over, although the record still names
    // it, and the choice falls back to fWindow.
    fRecord->noUserInterface = 1;
    EXPECT_EQ(fWindow, ChooseFormWindow());
    fRecord->noUserInterface = 0;
    fRecord->formStackReturnWindow = 0;
    gCurrentFormWindow = nullptr;
}

// ---- size limits ----

TEST_F(FormRunningTest, AFormWithoutSizeSettingsIsUnlimitedAndResizable) {
    Open();
    RecordAs<FormHeaderRecord>(fContext->GetFormHeader())->sizeOption = 0;
    // Neither -1 is a possible answer, so the checks prove that both outputs are written even when
    // the form has no limits of its own.
    int16_t min = -1, max = -1;
    EXPECT_TRUE(GetFormWidthLimits(fContext, &min, &max));
    EXPECT_EQ(0, min);
    EXPECT_EQ(kUnlimitedFormSize, max);
    EXPECT_TRUE(GetFormHeightLimits(fContext, &min, &max));
    EXPECT_EQ(0, min);
    EXPECT_EQ(kUnlimitedFormSize, max);
}

TEST_F(FormRunningTest, SizeSettingsGiveTheHeadersLimitsAndFlags) {
    Open();
    RecordAs<FormHeaderRecord>(fContext->GetFormHeader())->sizeOption = 1;
    SetFormWidthLimits(fContext, 100, 600);
    SetFormHeightLimits(fContext, 50, 400);
    SetFormWidthResizable(fContext, false);
    SetFormHeightResizable(fContext, true);
    int16_t min = 0, max = 0;
    // The result tells whether the width can be resized, not whether limits exist: a fixed width
    // answers false and still hands out its stored 100 and 600.
    EXPECT_FALSE(GetFormWidthLimits(fContext, &min, &max));
    EXPECT_EQ(100, min);
    EXPECT_EQ(600, max);
    EXPECT_TRUE(GetFormHeightLimits(fContext, &min, &max));
    EXPECT_EQ(50, min);
    EXPECT_EQ(400, max);
    fContext->SetOrigin(5, 7);
    fContext->SetViewWidth(300);
    int16_t minW = 0, maxW = 0, minH = 0, maxH = 0;
    // The window's limits follow from the form's. A fixed width replaces the stored 100 to 600 by
    // origin 5 plus view width 300, so minimum and maximum are both 305. The resizable height
    // keeps the stored maximum of 400 as it is, and its minimum may not fall below 50.
    GetFormWindowLimits(fContext, &minW, &maxW, &minH, &maxH);
    EXPECT_EQ(305, minW); // fixed width: origin plus view width
    EXPECT_EQ(305, maxW);
    EXPECT_GE(minH, 50);
    EXPECT_EQ(400, maxH);
    Rect in = {0, 0, 100, 200}, out;
    // The rectangle is moved by the origin and keeps its size: 7 is added to top and bottom, 5 to
    // left and right. The output starts uninitialized, so all four fields have to be written.
    FormContentRectInWindow(fContext, &out, in);
    EXPECT_EQ(7, out.top);
    EXPECT_EQ(5, out.left);
    EXPECT_EQ(107, out.bottom);
    EXPECT_EQ(205, out.right);
}

// ---- window positions ----

TEST_F(FormRunningTest, WindowPositionEntriesAgainstBytesWrittenByHand) {
    EXPECT_EQ(noErr, StoreFormWindowPosition(kFixtureFormId, 3, Rect{40, 50, 340, 450}));
    EXPECT_EQ(Entry(3, 40, 50, 340, 450), Resource(kFixtureFormId)); // made with one entry
    // Coordinates are stored as given, without putting them in order: the negative right edge,
    // left of the left edge, has to survive.
    EXPECT_EQ(noErr, StoreFormWindowPosition(kFixtureFormId, 7, Rect{-1, 2, 300, -400}));
    EXPECT_EQ(Concat({Entry(3, 40, 50, 340, 450), Entry(7, -1, 2, 300, -400)}),
              Resource(kFixtureFormId));
    // A user has one entry per form. Storing again for user 3 overwrites the first entry where it
    // stands, and the entry of user 7 neither moves nor changes.
    EXPECT_EQ(noErr, StoreFormWindowPosition(kFixtureFormId, 3, Rect{1, 2, 3, 4}));
    EXPECT_EQ(Concat({Entry(3, 1, 2, 3, 4), Entry(7, -1, 2, 300, -400)}), Resource(kFixtureFormId));
    Rect found{};
    EXPECT_TRUE(FindWindowPositionEntry(
        PseudoGetResource(kWindowPositionType, kFixtureFormId, true), 7, &found));
    // The right edge is the last field of the second entry and is negative, so it checks the
    // entry's offset and the sign on reading in one go.
    EXPECT_EQ(-400, found.right);
}

// The same entries as literal bytes: user id, top, left, bottom, right, each big-endian.
TEST_F(FormRunningTest, WindowPositionEntriesAreTheseBytes) {
    EXPECT_EQ(noErr, StoreFormWindowPosition(kFixtureFormId, 3, Rect{40, 50, 340, 450}));
    // In hexadecimal the values are 3, 28, 32, 154 and 1C2. Written out as literals they do not
    // depend on Entry, whose byte order could otherwise be wrong in the same way as the code's.
    EXPECT_EQ((Bytes{0x00, 0x03, 0x00, 0x28, 0x00, 0x32, 0x01, 0x54, 0x01, 0xC2}),
              Resource(kFixtureFormId));
    EXPECT_EQ(noErr, StoreFormWindowPosition(kFixtureFormId, 7, Rect{-1, 2, 300, -400}));
    EXPECT_EQ(noErr, StoreFormWindowPosition(kFixtureFormId, 3, Rect{1, 2, 3, 4}));
    EXPECT_EQ((Bytes{0x00, 0x03, 0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04,
                     0x00, 0x07, 0xFF, 0xFF, 0x00, 0x02, 0x01, 0x2C, 0xFE, 0x70}),
              Resource(kFixtureFormId));
    // A 25-byte resource: its two whole entries kept, the new one written after them.
    AddResource(kWindowPositionType, 701,
                Bytes{0x00, 0x01, 0x00, 0x0A, 0x00, 0x14, 0x00, 0x1E, 0x00, 0x28, 0x00, 0x02, 0x00,
                      0x32, 0x00, 0x3C, 0x00, 0x46, 0x00, 0x50, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE});
    // An entry takes 10 bytes, so 25 bytes hold two entries and 5 bytes left over. The new entry
    // starts at offset 20, over the leftover bytes, and the resource ends up 30 bytes long.
    EXPECT_EQ(noErr, StoreFormWindowPosition(701, 9, Rect{5, 6, 7, 8}));
    EXPECT_EQ((Bytes{0x00, 0x01, 0x00, 0x0A, 0x00, 0x14, 0x00, 0x1E, 0x00, 0x28,
                     0x00, 0x02, 0x00, 0x32, 0x00, 0x3C, 0x00, 0x46, 0x00, 0x50,
                     0x00, 0x09, 0x00, 0x05, 0x00, 0x06, 0x00, 0x07, 0x00, 0x08}),
              Resource(701));
}

TEST_F(FormRunningTest, APartEntryAtTheEndIsReplacedByTheNewEntry) {
    const Bytes two = Concat({Entry(1, 10, 20, 30, 40), Entry(2, 50, 60, 70, 80)});
    AddResource(kWindowPositionType, 700, Concat({two, Bytes{0xAA, 0xBB, 0xCC, 0xDD, 0xEE}}));
    EXPECT_EQ(noErr, StoreFormWindowPosition(700, 9, Rect{5, 6, 7, 8}));
    EXPECT_EQ(Concat({two, Entry(9, 5, 6, 7, 8)}), Resource(700));
    // The user's entry is found among whole entries only.
    Handle h = NewHandleWith(Concat({Entry(1, 1, 1, 1, 1), Bytes{0x00, 0x09, 0x01}}));
    // The three bytes after the whole entry begin with 00 09, which would match user 9 if the
    // search went into the incomplete entry. The null output also shows that a caller may ask for
    // presence alone.
    EXPECT_FALSE(FindWindowPositionEntry(h, 9, nullptr));
    EXPECT_TRUE(PutWindowPositionEntry(h, 9, Rect{2, 2, 2, 2}));
    // The 13 bytes become 10 for the whole entry plus 10 for the new one, not 23.
    EXPECT_EQ(20, GetHandleSize(h));
    DisposeHandle(h);
    EXPECT_FALSE(PutWindowPositionEntry(nullptr, 9, Rect{}));
}

} // namespace
