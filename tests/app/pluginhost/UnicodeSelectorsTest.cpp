// The newer generation's own services through hand-built Unicode blocks: Unicode strings,
// comparisons, keys, pictures, pasteboards and drag contexts, commands and methods by name and
// number, localised strings and commands run with a plug-in's variables. References the host
// did not make free nothing and change nothing.
#include <gtest/gtest.h>
#include <kzmac/Drag.h>
#include <kzmac/Events.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "PascalStrings.h"
#include "commands/CommandCall.h"
#include "commands/CommandTable.h"
#include "language/MethodLookup.h"
#include "language/ParameterAccess.h"
#include "language/Tokenizer.h"
#include "pluginhost/DispatchExternCall.h"
#include "pluginhost/NewerHostObjects.h"
#include "pluginhost/SelectorHandlers.h"
#include "shell/lifecycle/CommandLists.h"

namespace {

template <typename T> T Value(T v) {
    return v;
}

// Starts with all bytes zero, so a test sets just the fields its selector reads, and any other
// value found afterwards was written by the handler.
std::unique_ptr<UnicodeEngineBlock> NewBlock() {
    auto block = std::make_unique<UnicodeEngineBlock>();
    std::memset(block.get(), 0, sizeof *block);
    return block;
}

bool Serve(int32_t selector, UnicodeEngineBlock& block) {
    return ServeUnicodeSelector(selector, block);
}

// Clears the whole field first, so a shorter name leaves no tail of an earlier one and a zero
// follows it. The length is not checked: the text must be shorter than the field.
void SetUName(UnicodeEngineBlock& block, const std::u16string& text) {
    std::memset(block.fUName, 0, sizeof block.fUName);
    std::memcpy(block.fUName, text.data(), text.size() * sizeof(PA_Unichar));
}

// Stops at the first zero or after 256 units, so a name that fills the field without a terminator
// is still read within bounds.
std::u16string UName(const UnicodeEngineBlock& block) {
    std::u16string out;
    for (int i = 0; i < 256 && block.fUName[i] != 0; ++i)
        out.push_back(char16_t(block.fUName[i]));
    return out;
}

// Goes by fLength, not by the terminator, so a wrong length in the answer shows up as wrong text.
std::u16string TextOf(const PA_Unistring& s) {
    return std::u16string(reinterpret_cast<const char16_t*>(s.fString), size_t(s.fLength));
}

class UnicodeServices : public ::testing::Test {
protected:
    // The registries of Unistrings, pictures and drag contexts outlive a single test. Resetting
    // them here lets each test count live objects from zero and leave some undisposed.
    void TearDown() override { newerhost::ResetNewerHostObjects(); }

    // Hands over just the address of the characters, so the length has to come from their
    // terminating zero. The checks are EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    PA_Unistring Create(const std::u16string& text) {
        auto block = NewBlock();
        block->fBlock.fHandle = reinterpret_cast<PA_Handle>(const_cast<char16_t*>(text.c_str()));
        EXPECT_TRUE(Serve(-612, *block));
        EXPECT_EQ(+block->fBlock.fError, 0);
        return block->fUnistring;
    }
};

TEST_F(UnicodeServices, ServesOnlyItsOwnSelectorsInEitherSign) {
    // Apart from the error the blocks are all zero, so each of these handlers also has to cope
    // with null references and zero numbers.
    for (int32_t selector : {611, -611, 612, 620, -624, 631, 635, 636, -637, 506, 507, 508, -509}) {
        auto block = NewBlock();
        block->fBlock.fError = 77;
        EXPECT_TRUE(Serve(selector, *block)) << selector;
    }
    // These lie just outside the served ranges or in the gaps between them. INT32_MIN has no
    // positive counterpart, so a lookup that simply negated the selector would overflow on it. A
    // refused selector must leave the block alone, which the 77 and the 5 show.
    for (int32_t selector : {610, 625, 630, 632, 634, 638, 505, 510, 56, -47, 0, INT32_MIN}) {
        auto block = NewBlock();
        block->fBlock.fError = 77;
        block->fBlock.fParam1 = 5;
        EXPECT_FALSE(Serve(selector, *block)) << selector;
        EXPECT_EQ(+block->fBlock.fError, 77) << selector;
        EXPECT_EQ(+block->fBlock.fParam1, 5) << selector;
    }
}

TEST_F(UnicodeServices, MakeReplaceAndFreeUnistrings) {
    const std::u16string text = u"Gr\u00FC\u00DFe \u20AC";
    PA_Unistring made = Create(text);
    EXPECT_EQ(TextOf(made), text);
    // The terminator stands after the last unit and is not counted in fLength.
    EXPECT_EQ(+made.fString[made.fLength], 0);
    EXPECT_EQ(newerhost::LiveUnistringCount(), 1);

    // 613 replaces the caller's Unistring; the old characters go.
    auto set = NewBlock();
    const std::u16string other = u"autre";
    // The same field carries the old Unistring in and the new one out.
    set->fUnistring = made;
    set->fBlock.fHandle = reinterpret_cast<PA_Handle>(const_cast<char16_t*>(other.c_str()));
    ASSERT_TRUE(Serve(-613, *set));
    EXPECT_EQ(+set->fBlock.fError, 0);
    EXPECT_EQ(TextOf(set->fUnistring), other);
    EXPECT_EQ(newerhost::LiveUnistringCount(), 1);
    int32_t length = -1;
    // made is a copy from before the call and still holds the old address. A null answer means the
    // registry no longer knows that address, so the old characters were given up and not merely
    // left behind.
    EXPECT_EQ(newerhost::UnistringUnits(made, &length), nullptr);

    auto dispose = NewBlock();
    dispose->fUnistring = set->fUnistring;
    ASSERT_TRUE(Serve(-614, *dispose));
    EXPECT_EQ(+dispose->fBlock.fError, 0);
    // A successful free also clears the pointer in the block, so freeing through the same block
    // again finds an empty Unistring.
    EXPECT_EQ(+dispose->fUnistring.fString, nullptr);
    EXPECT_EQ(newerhost::LiveUnistringCount(), 0);

    // An empty one is made with a terminator of its own.
    PA_Unistring empty = Create(u"");
    EXPECT_EQ(+empty.fLength, 0);
    // Length zero still comes with a real address, so a plug-in can read the terminator without
    // testing for null.
    ASSERT_NE(+empty.fString, nullptr);
    EXPECT_EQ(+empty.fString[0], 0);
}

// A Unistring whose characters the host did not make (the plug-in's own, one already freed,
// an address inside one of the host's) is neither freed nor changed; the host's stay live.
TEST_F(UnicodeServices, ForgedUnistringsFreeNothing) {
    PA_Unistring live = Create(u"kept");
    // Freed through a copy in the block below, so this variable keeps the old address and length
    // and can be offered a second time.
    PA_Unistring freed = Create(u"gone");
    {
        auto block = NewBlock();
        block->fUnistring = freed;
        ASSERT_TRUE(Serve(-614, *block));
    }
    char16_t own[] = u"plug-in's own";
    // Points one unit into the live characters and reads as "ept". It must be refused, so an
    // address has to match the start of a Unistring exactly; lying within one is not enough.
    PA_Unistring inside = live;
    inside.fString += 1;
    inside.fLength = 3;
    for (const PA_Unistring& forged :
         {PA_Unistring{13, reinterpret_cast<PA_Unichar*>(own), 0, 0}, freed, inside}) {
        auto block = NewBlock();
        block->fUnistring = forged;
        ASSERT_TRUE(Serve(-614, *block));
        EXPECT_EQ(+block->fBlock.fError, -1);
        // A refusal leaves the caller's pointer and length as they were, whereas a successful free
        // clears the pointer.
        EXPECT_EQ(+block->fUnistring.fString, +forged.fString);
        EXPECT_EQ(+block->fUnistring.fLength, +forged.fLength);
    }
    EXPECT_EQ(std::u16string(own), u"plug-in's own");
    EXPECT_EQ(newerhost::LiveUnistringCount(), 1);
    EXPECT_EQ(TextOf(live), u"kept");
    // Nothing to free in an empty one.
    auto empty = NewBlock();
    // A null pointer counts as success, not as a forged reference, so the answer is 0 and not -1.
    ASSERT_TRUE(Serve(-614, *empty));
    EXPECT_EQ(+empty->fBlock.fError, 0);
}

TEST_F(UnicodeServices, StringVariablesGiveACopyOfTheirText) {
    PA_Unistring held = Create(u"na\u00EFve");
    struct Row {
        const char* what;
        PA_Variable variable;
        int16_t error;
        std::u16string text;
    };
    std::vector<Row> rows;
    PA_Variable unistring{};
    unistring.fType = eVK_Unistring;
    // The Unistring lies at the start of the variable's value and is copied in as bytes.
    std::memcpy(&unistring.uValue, &held, sizeof held);
    rows.push_back({"kind 33", unistring, 0, u"na\u00EFve"});
    char16_t own[] = u"own";
    // Length and characters are sound, but the host did not make them, so the variable must be
    // refused on the strength of its address alone.
    PA_Unistring forged{3, reinterpret_cast<PA_Unichar*>(own), 0, 0};
    PA_Variable forgedVariable = unistring;
    std::memcpy(&forgedVariable.uValue, &forged, sizeof forged);
    rows.push_back({"forged 33", forgedVariable, -1, u""});
    PA_Variable string{};
    string.fType = eVK_String;
    // A Pascal string in the Mac set, where 0x8E is é; the copy must hold it as U+00E9.
    kztest::SetPascal(string.uValue.fString.fString, "caf\x8E");
    rows.push_back({"kind 24", string, 0, u"caf\u00E9"});
    PA_Variable number{};
    number.fType = eVK_Longint;
    rows.push_back({"kind 9", number, -1, u""});
    for (Row& row : rows) {
        auto block = NewBlock();
        // A stale length for the refused rows. If the handler left it there, TextOf would take 99
        // units from whatever fString holds, so the length must come back as 0.
        block->fUnistring.fLength = 99;
        block->fBlock.fHandle = reinterpret_cast<PA_Handle>(&row.variable);
        ASSERT_TRUE(Serve(-615, *block));
        EXPECT_EQ(+block->fBlock.fError, row.error) << row.what;
        EXPECT_EQ(TextOf(block->fUnistring), row.text) << row.what;
        if (row.error == 0) {
            // The copy must have characters of its own, so freeing it does not take the variable's
            // text away.
            EXPECT_NE(+block->fUnistring.fString, +held.fString) << row.what;
        }
    }
    // The Unistring in held and the two copies, from kind 33 and kind 24. The refused rows made
    // none.
    EXPECT_EQ(newerhost::LiveUnistringCount(), 3);
}

TEST_F(UnicodeServices, ComparesUnicodeBuffers) {
    struct Row {
        std::u16string first, second;
        uint8_t strict;
        int8_t order;
    };
    // Without the strict flag case is ignored, so "ABC" equals "abc", and an empty buffer sorts
    // before any character.
    for (const Row& row : {Row{u"abc", u"abd", 0, -1}, Row{u"abd", u"abc", 0, 1},
                           Row{u"ABC", u"abc", 0, 0}, Row{u"\u00E9t\u00E9", u"\u00E9t\u00E9", 1, 0},
                           Row{u"", u"", 0, 0}, Row{u"a", u"", 0, 1}}) {
        auto block = NewBlock();
        block->fBlock.fParam1 = reinterpret_cast<intptr_t>(row.first.data());
        block->fBlock.fParam2 = reinterpret_cast<intptr_t>(row.second.data());
        // Lengths are counted in UTF-16 units, not bytes, and the buffers are passed without
        // relying on a terminator.
        block->fBlock.fParam3 = intptr_t(row.first.size());
        block->fBlock.fParam4 = intptr_t(row.second.size());
        block->fBlock.fOneToMany = row.strict;
        ASSERT_TRUE(Serve(-611, *block));
        EXPECT_EQ(+block->fBlock.fError, 0);
        // The order comes back in the low byte of fParam1, which held the first address on the way
        // in. The mask drops the other bytes and the cast restores the sign, so 0xFF reads as -1.
        EXPECT_EQ(static_cast<int8_t>(block->fBlock.fParam1 & 0xFF), row.order)
            << std::string(row.first.begin(), row.first.end());
    }
    // Counting case tells "ABC" from "abc".
    const std::u16string upper = u"ABC", lower = u"abc";
    auto block = NewBlock();
    block->fBlock.fParam1 = reinterpret_cast<intptr_t>(upper.data());
    block->fBlock.fParam2 = reinterpret_cast<intptr_t>(lower.data());
    block->fBlock.fParam3 = block->fBlock.fParam4 = 3;
    block->fBlock.fOneToMany = 1;
    ASSERT_TRUE(Serve(-611, *block));
    EXPECT_NE(static_cast<int8_t>(block->fBlock.fParam1 & 0xFF), 0);
    // A negative length is refused.
    block->fBlock.fParam1 = reinterpret_cast<intptr_t>(upper.data());
    // The first address had to be set again just above, because the comparison before wrote its
    // answer over fParam1.
    block->fBlock.fParam3 = -1;
    ASSERT_TRUE(Serve(-611, *block));
    EXPECT_EQ(+block->fBlock.fError, -1);
}

TEST_F(UnicodeServices, TheKeyOfAKeyEvent) {
    PA_Event key{};
    key.fWhat = 3;
    // An Event Manager message holds the key code in its second byte and the character in the
    // lowest: 0x0C71 is key 0x0C with 'q' (0x71). The two must come back in separate fields.
    key.fMessage = 0x0C00 | 'q';
    key.fModifiers = shiftKey | cmdKey;
    auto block = NewBlock();
    block->fBlock.fHandle = reinterpret_cast<PA_Handle>(&key);
    ASSERT_TRUE(Serve(-616, *block));
    EXPECT_EQ(+block->fBlock.fManyToOne, 1);
    EXPECT_EQ(+block->fBlock.fParam1, 'q');
    EXPECT_EQ(+block->fBlock.fLongint, 0x0C);
    // Two modifiers are down in the event, and two of these three flags are set as plain 1, not as
    // the event's modifier bits.
    EXPECT_EQ(+block->fBlock.fParam2, 1);
    EXPECT_EQ(+block->fBlock.fParam3, 0);
    EXPECT_EQ(+block->fBlock.fParam4, 1);
    // A Mac character arrives as UTF-16.
    key.fWhat = 5;
    // An auto-key event this time, with key code 0. The block still points at the same event, so
    // changing key in place is enough. 0x8E is é in the Mac set and must arrive as U+00E9.
    key.fMessage = 0x8E;
    key.fModifiers = 0;
    ASSERT_TRUE(Serve(-616, *block));
    EXPECT_EQ(+block->fBlock.fParam1, 0xE9);
    PA_Event mouse{};
    mouse.fWhat = 1;
    block->fBlock.fHandle = reinterpret_cast<PA_Handle>(&mouse);
    ASSERT_TRUE(Serve(-616, *block));
    // The block still held 1 from the key events, so the handler must write the 0 itself when the
    // event is not a key.
    EXPECT_EQ(+block->fBlock.fManyToOne, 0);
}

TEST_F(UnicodeServices, PicturesTheHostMakes) {
    const uint8_t data[] = {1, 2, 3, 4, 5};
    auto block = NewBlock();
    // The data goes in through fRef1 and its length in bytes through fParam1.
    block->fRef1 = const_cast<uint8_t*>(data);
    block->fBlock.fParam1 = sizeof data;
    ASSERT_TRUE(Serve(-617, *block));
    EXPECT_EQ(+block->fBlock.fError, 0);
    void* const picture = block->fPictureRef;
    ASSERT_NE(picture, nullptr);
    // The picture handle is larger than its data by a block of picture information: 5 bytes here
    // plus kPA_PictureInfoSize. The sizes checked below leave that block out.
    EXPECT_EQ(GetHandleSize(static_cast<Handle>(picture)), Size(sizeof data) + kPA_PictureInfoSize);

    // Both selectors give a new handle with the bare data, which the test owns and disposes of.
    // The picture itself must survive the first round, since the second reads it again.
    for (int32_t selector : {-618, -619}) {
        auto native = NewBlock();
        native->fPictureRef = picture;
        ASSERT_TRUE(Serve(selector, *native));
        EXPECT_EQ(+native->fBlock.fError, 0);
        Handle h = reinterpret_cast<Handle>(native->fBlock.fHandle);
        ASSERT_NE(h, nullptr);
        ASSERT_EQ(GetHandleSize(h), Size(sizeof data));
        EXPECT_EQ(std::memcmp(*h, data, sizeof data), 0);
        DisposeHandle(h);
    }
    auto dispose = NewBlock();
    dispose->fPictureRef = picture;
    ASSERT_TRUE(Serve(-620, *dispose));
    EXPECT_EQ(+dispose->fBlock.fError, 0);
    EXPECT_EQ(newerhost::LivePictureCount(), 0);

    auto negative = NewBlock();
    negative->fRef1 = const_cast<uint8_t*>(data);
    negative->fBlock.fParam1 = -1;
    ASSERT_TRUE(Serve(-617, *negative));
    // A bad length answers paramErr, while a picture reference the host does not know answers -1.
    EXPECT_EQ(+negative->fBlock.fError, paramErr);
    EXPECT_EQ(+negative->fPictureRef, nullptr);
}

// A picture the host did not make (a live handle of the plug-in's, one already freed, the
// address of plug-in data) is neither freed nor read.
TEST_F(UnicodeServices, ForgedPicturesFreeNothing) {
    Handle own = NewHandle(16);
    ASSERT_NE(own, nullptr);
    // A recognisable filling, so that a write into the plug-in's handle would show at the end.
    std::memset(*own, 0x5A, 16);
    const uint8_t data[] = {9, 9};
    auto make = NewBlock();
    make->fRef1 = const_cast<uint8_t*>(data);
    make->fBlock.fParam1 = 2;
    ASSERT_TRUE(Serve(-617, *make));
    // Keeps the address past the disposal below, to be offered again as a stale reference.
    void* const freed = make->fPictureRef;
    {
        auto block = NewBlock();
        block->fPictureRef = freed;
        ASSERT_TRUE(Serve(-620, *block));
    }
    uint8_t bytes[32] = {0};
    for (void* forged : {static_cast<void*>(own), freed, static_cast<void*>(bytes)}) {
        for (int32_t selector : {-620, -618}) {
            auto block = NewBlock();
            block->fPictureRef = forged;
            // Set to something other than null so that the check on -618 proves the handler
            // cleared it. A plug-in then cannot take an old value for the picture's data.
            block->fBlock.fHandle = reinterpret_cast<PA_Handle>(bytes);
            ASSERT_TRUE(Serve(selector, *block));
            EXPECT_EQ(+block->fBlock.fError, -1) << selector;
            if (selector == -618) {
                EXPECT_EQ(+block->fBlock.fHandle, nullptr);
            }
        }
    }
    // The handle is still live at its full size and its last byte is unchanged, so it was neither
    // disposed of nor treated as a picture with its information block cut off.
    ASSERT_EQ(GetHandleSize(own), 16);
    EXPECT_EQ(static_cast<uint8_t>((*own)[15]), 0x5A);
    DisposeHandle(own);
}

// Adds one live drag and its registered context to the services. The plug-in's side knows them by
// numbers, which the registry turns back into the drag.
class DragPasteboards : public UnicodeServices {
protected:
    void SetUp() override {
        ASSERT_EQ(NewDrag(&fDrag), noErr);
        fContext = newerhost::NewDragContext(fDrag);
        ASSERT_NE(fContext, 0);
    }
    // The registries are reset first, while the drag still exists, so no context is left naming a
    // disposed drag. The drag belongs to this fixture and is not freed by the reset.
    void TearDown() override {
        UnicodeServices::TearDown();
        DisposeDrag(fDrag);
    }
    // Asks selector 631 for the pasteboard of fContext. Both references are numbers carried in
    // pointer fields, so they are converted and never dereferenced.
    intptr_t Pasteboard() {
        auto block = NewBlock();
        block->fRef1 = reinterpret_cast<void*>(intptr_t{fContext});
        EXPECT_TRUE(Serve(-631, *block));
        EXPECT_EQ(+block->fBlock.fError, 0);
        return reinterpret_cast<intptr_t>(block->fRef2);
    }
    DragRef fDrag = nullptr;
    int32_t fContext = 0;
};

TEST_F(DragPasteboards, TheDragsPasteboardCarriesItsData) {
    const intptr_t pasteboard = Pasteboard();
    ASSERT_NE(pasteboard, 0);
    // Asking again must give the same pasteboard and not a second one for the same drag.
    EXPECT_EQ(Pasteboard(), pasteboard);
    const char text[] = "dropped text";
    auto set = NewBlock();
    set->fRef1 = reinterpret_cast<void*>(pasteboard);
    SetUName(*set, u"TEXT");
    set->fBlock.fHandle = reinterpret_cast<PA_Handle>(const_cast<char*>(text));
    // Twelve characters without the terminator; the size and the data read back below must agree
    // with this.
    set->fBlock.fParam2 = 12;
    ASSERT_TRUE(Serve(-624, *set));
    EXPECT_EQ(+set->fBlock.fError, 0);

    struct Row {
        std::u16string kind;
        intptr_t available;
        intptr_t size;
    };
    // A kind that is absent is told in two ways: 621 answers 0 in fParam2, and 623 gives size 0
    // together with badDragFlavorErr.
    for (const Row& row : {Row{u"TEXT", 1, 12}, Row{u"PICT", 0, 0}}) {
        auto has = NewBlock();
        has->fRef1 = reinterpret_cast<void*>(pasteboard);
        SetUName(*has, row.kind);
        ASSERT_TRUE(Serve(-621, *has));
        EXPECT_EQ(+has->fBlock.fParam2, row.available);
        auto size = NewBlock();
        size->fRef1 = reinterpret_cast<void*>(pasteboard);
        SetUName(*size, row.kind);
        ASSERT_TRUE(Serve(-623, *size));
        EXPECT_EQ(+size->fBlock.fParam2, row.size);
        EXPECT_EQ(+size->fBlock.fError, row.available ? 0 : badDragFlavorErr);
    }
    auto get = NewBlock();
    get->fRef1 = reinterpret_cast<void*>(pasteboard);
    SetUName(*get, u"TEXT");
    ASSERT_TRUE(Serve(-622, *get));
    EXPECT_EQ(+get->fBlock.fError, 0);
    Handle data = reinterpret_cast<Handle>(get->fBlock.fHandle);
    ASSERT_NE(data, nullptr);
    // The handle holds no terminator, so its size gives the length. The test owns the handle.
    EXPECT_EQ(std::string(*data, size_t(GetHandleSize(data))), "dropped text");
    DisposeHandle(data);

    // A kind that is no flavour type.
    auto bad = NewBlock();
    bad->fRef1 = reinterpret_cast<void*>(pasteboard);
    // Five characters cannot form a four-character flavour type, so this must fail and not be cut
    // down to "TEXT", which is on the pasteboard.
    SetUName(*bad, u"TEXTS");
    ASSERT_TRUE(Serve(-621, *bad));
    EXPECT_EQ(+bad->fBlock.fError, paramErr);
}

// A pasteboard or drag context the host did not make, or one whose drag context is gone,
// answers -1 and changes neither the block's answer fields nor the drag.
TEST_F(DragPasteboards, ForgedPasteboardsAndContextsChangeNothing) {
    const intptr_t pasteboard = Pasteboard();
    DragRef otherDrag = nullptr;
    ASSERT_EQ(NewDrag(&otherDrag), noErr);
    // Its pasteboard is fetched while the context is registered, then the context is forgotten.
    // otherDrag itself stays alive, so the refusal has to come from the registry and not from a
    // dead drag.
    const int32_t gone = newerhost::NewDragContext(otherDrag);
    auto goneBlock = NewBlock();
    goneBlock->fRef1 = reinterpret_cast<void*>(intptr_t{gone});
    ASSERT_TRUE(Serve(-631, *goneBlock));
    const intptr_t gonePasteboard = reinterpret_cast<intptr_t>(goneBlock->fRef2);
    newerhost::ForgetDragContext(gone);

    const char text[] = "x";
    // Besides plain wrong numbers the list offers a context number where a pasteboard belongs, and
    // the live pasteboard with bit 32 set. The last would pass if the reference were cut to 32
    // bits before the lookup.
    for (intptr_t forged : {intptr_t{0}, intptr_t{-1}, intptr_t{fContext}, intptr_t{99999},
                            gonePasteboard, pasteboard + (intptr_t{1} << 32)}) {
        for (int32_t selector : {-621, -622, -623, -624}) {
            auto block = NewBlock();
            block->fRef1 = reinterpret_cast<void*>(forged);
            SetUName(*block, u"TEXT");
            block->fBlock.fHandle = reinterpret_cast<PA_Handle>(const_cast<char*>(text));
            // Does double duty: it is the length of the data for -624 and the value that must
            // still be there after each refusal.
            block->fBlock.fParam2 = 1;
            ASSERT_TRUE(Serve(selector, *block));
            EXPECT_EQ(+block->fBlock.fError, -1) << forged << " " << selector;
            EXPECT_EQ(+block->fBlock.fParam2, 1) << forged << " " << selector;
            EXPECT_EQ(reinterpret_cast<const char*>(block->fBlock.fHandle), text);
        }
    }
    // The same cases the other way round: a forgotten context, a pasteboard where a context
    // belongs, and the live context with bit 32 set.
    for (intptr_t forged : {intptr_t{0}, intptr_t{-1}, intptr_t{gone}, pasteboard,
                            intptr_t{fContext} + (intptr_t{1} << 32)}) {
        auto block = NewBlock();
        block->fRef1 = reinterpret_cast<void*>(forged);
        // A marker in the answer field, which a refusal must not overwrite, not even with null.
        block->fRef2 = reinterpret_cast<void*>(intptr_t{7});
        ASSERT_TRUE(Serve(-631, *block));
        EXPECT_EQ(+block->fBlock.fError, -1) << forged;
        EXPECT_EQ(reinterpret_cast<intptr_t>(block->fRef2), 7) << forged;
    }
    // Starts at 9 so that the zero must come from CountDragItems. No items in either drag means
    // none of the refused -624 calls added data.
    uint16_t items = 9;
    ASSERT_EQ(CountDragItems(fDrag, &items), noErr);
    EXPECT_EQ(items, 0);
    ASSERT_EQ(CountDragItems(otherDrag, &items), noErr);
    EXPECT_EQ(items, 0);
    DisposeDrag(otherDrag);
}

// 506 to 509 on the newer block answer what the older block's handlers answer for the same
// names and numbers.
TEST_F(UnicodeServices, CommandNumbersAndNamesAsOnTheOlderBlock) {
    // The names come from the application's own resources, opened for reading. The file has to
    // stay open until the last lookup, so it is closed at the very end, after the lists are reset.
    const int16_t resources = kzplat::OpenResFileAtPath(KZ_APP_RESOURCES, fsRdPerm);
    ASSERT_GE(resources, 0);
    BuildCommandAndThemeLists();
    ForgetCommandNameOffsets();
    struct Row {
        int32_t number;
        std::u16string name;
    };
    // Two real commands, then numbers below, at and far above the range, which must give an empty
    // name and not an error.
    for (const Row& row : {Row{8, u"Integer Part"}, Row{41, u"Show Alert"}, Row{0, u""},
                           Row{-3, u""}, Row{int32_t{1} << 20, u""}}) {
        auto block = NewBlock();
        // An old name in the field, so the rows without a name show that it was cleared.
        SetUName(*block, u"old");
        block->fBlock.fParam1 = row.number;
        ASSERT_TRUE(Serve(-507, *block));
        EXPECT_EQ(UName(*block), row.name) << row.number;
        // Rows without a name have nothing to look up in the other direction.
        if (row.number <= 0 || row.number > 1000) continue;
        auto back = NewBlock();
        SetUName(*back, row.name);
        ASSERT_TRUE(Serve(-506, *back));
        EXPECT_EQ(+back->fBlock.fParam1, row.number);
        EngineBlock older{};
        // Narrowing each unit to one byte is correct here because both names are plain ASCII.
        kztest::SetPascal(older.fName, std::string(row.name.begin(), row.name.end()));
        DispatchExternCall(-506, &older);
        EXPECT_EQ(+older.fParam1, row.number);
    }
    auto unknown = NewBlock();
    SetUName(*unknown, u"Sinus");
    // Starts at -1, so the 0 for an unknown name must have been written by the handler.
    unknown->fBlock.fParam1 = -1;
    ASSERT_TRUE(Serve(-506, *unknown));
    EXPECT_EQ(+unknown->fBlock.fParam1, 0);

    // 637 takes the same list by number, and refuses an item that is not there.
    auto localised = NewBlock();
    localised->fBlock.fParam2 = 0x53545223; // 'STR#'
    // This 8 is the number of the string list, not command 8 from the rows above. Item 41 of that
    // list is the name that command 41 gave.
    localised->fBlock.fParam3 = 8;
    localised->fBlock.fParam4 = 41;
    ASSERT_TRUE(Serve(-637, *localised));
    EXPECT_EQ(+localised->fBlock.fError, 0);
    EXPECT_EQ(TextOf(localised->fUnistring), u"Show Alert");
    auto missing = NewBlock();
    missing->fBlock.fParam2 = 0x53545223;
    missing->fBlock.fParam3 = 8;
    missing->fBlock.fParam4 = 30000;
    ASSERT_TRUE(Serve(-637, *missing));
    // The Resource Manager's code for a resource that was not found.
    EXPECT_EQ(+missing->fBlock.fError, -192);
    EXPECT_EQ(+missing->fUnistring.fString, nullptr);
    // The one from the lookup that worked; the failed lookup made none.
    EXPECT_EQ(newerhost::LiveUnistringCount(), 1);
    ResetCommandLists();
    ForgetCommandNameOffsets();
    CloseResFile(resources);
}

// A newer plug-in's method id is the number 117 answers and 118 runs (the 'CCKz' ids 1001 and
// 1002 are not), so the id it asks for by name runs that method; -1 names none.
TEST_F(UnicodeServices, MethodIdsAreTheNumbersThatRunByIdTakes) {
    // Two records of 44 bytes. Each has a length byte and the name from byte 1, and a 16-bit id at
    // bytes 32 and 33, high byte first whatever the machine's byte order: 1001 is stored as 0x03,
    // 0xE9.
    Handle list = NewHandleClear(44 * 2);
    const auto put = [&](int i, const std::string& name, int16_t id) {
        uint8_t* r = reinterpret_cast<uint8_t*>(*list) + 44 * i;
        r[0] = static_cast<uint8_t>(name.size());
        std::memcpy(r + 1, name.data(), name.size());
        r[32] = static_cast<uint8_t>(id >> 8);
        r[33] = static_cast<uint8_t>(id);
    };
    put(0, "Alpha", 1001);
    put(1, "Caf\x8E", 1002);
    SetProjectMethodList(list, 2);
    struct Row {
        std::u16string name;
        const char* macName;
        int32_t id;
    };
    // The expected ids are places in the list counted from 1, so "Alpha" is 1 although its record
    // says 1001. The accented name is given in both sets, since the newer block takes UTF-16 and
    // the older one Mac characters.
    for (const Row& row :
         {Row{u"Alpha", "Alpha", 1}, Row{u"Caf\u00E9", "Caf\x8E", 2}, Row{u"Gamma", "Gamma", -1}}) {
        auto block = NewBlock();
        SetUName(*block, row.name);
        block->fBlock.fParam1 = 0;
        ASSERT_TRUE(Serve(-508, *block));
        // An unknown name is not an error: fError stays 0 and the -1 in fParam1 tells it.
        EXPECT_EQ(+block->fBlock.fError, 0);
        EXPECT_EQ(+block->fBlock.fParam1, row.id);
        EngineBlock older{};
        older.fName[0] = static_cast<uint8_t>(std::strlen(row.macName));
        std::memcpy(older.fName + 1, row.macName, older.fName[0]);
        DispatchExternCall(-117, &older);
        // The blocks differ for an unknown name: the newer one answers -1, the older one 0.
        EXPECT_EQ(+older.fParam1, row.id > 0 ? row.id : 0) << "117 answers the same number";
        if (row.id < 0) continue;
        auto name = NewBlock();
        name->fBlock.fParam1 = row.id;
        ASSERT_TRUE(Serve(-509, *name));
        EXPECT_EQ(UName(*name), row.name);
    }
    // With two methods, 0 and 3 lie just outside the list, 1001 is the id stored in a record and
    // not a place, and 70000 does not fit in 16 bits. Each must clear the old name.
    for (const intptr_t number : {intptr_t{0}, intptr_t{3}, intptr_t{1001}, intptr_t{70000}}) {
        auto none = NewBlock();
        SetUName(*none, u"old");
        none->fBlock.fParam1 = number;
        ASSERT_TRUE(Serve(-509, *none));
        EXPECT_EQ(UName(*none), u"") << number;
    }
    // The list is detached before its handle is disposed of, so the method lookup is not left with
    // a dead handle.
    SetProjectMethodList(nullptr, 0);
    DisposeHandle(list);
}

struct CommandRun {
    int runs = 0;
    int16_t count = 0;
    std::vector<ParsedParameter> parsed;
    std::vector<int32_t> longs;
};
// Global because a command implementation receives just the call and has no place for a test's own
// data. The test clears it before use.
CommandRun gRun;

// Takes the place of a real command. It reads each parameter in two ways, as a parameter record
// and as a value cell, noting -1 for a cell that is no longint, and answers 4321 so that the way
// back can be checked too.
void CommandStandIn(CommandCall* call) {
    ++gRun.runs;
    gRun.count = call->parameterCount;
    for (int16_t i = 0; i < call->parameterCount; ++i) {
        gRun.parsed.push_back(ReadParameterRecord(call->parameters[i]));
        const auto* cell = static_cast<const ValueCell*>(call->parameters[i]);
        gRun.longs.push_back(cell->fType == ValueKind::kLongint ? cell->uValue.fLongint : -1);
    }
    call->result->fType = ValueKind::kLongint;
    call->result->uValue.fLongint = 4321;
}

TEST_F(UnicodeServices, RunsACommandWithThePluginsVariables) {
    constexpr int32_t kCommand = 17;
    // The table of commands is shared, so the implementation found there is kept and put back at
    // the end of the test.
    const CommandProc kept = ReplaceCommandImplementation(kCommand, CommandStandIn);
    gRun = CommandRun{};
    PA_Variable parameters[2]{};
    parameters[0].fType = eVK_Longint;
    parameters[0].uValue.fLongint = 12;
    // A table-field value: kind 3, filler 1, field, table.
    parameters[1].fType = 3;
    parameters[1].fFiller = 1;
    // The field number comes first and the table second, so {4, 2} means field 4 of table 2. The
    // checks below would catch a swap.
    const int16_t fieldTable[2] = {4, 2};
    std::memcpy(&parameters[1].uValue, fieldTable, sizeof fieldTable);
    PA_Variable* addresses[2] = {&parameters[0], &parameters[1]};
    PA_Variable result{};
    auto block = NewBlock();
    block->fBlock.fParam1 = kCommand;
    block->fBlock.fParam2 = 2;
    // fRef1 is an array of addresses of variables, not an array of variables. fRef2 is the one
    // variable that receives the result.
    block->fRef1 = addresses;
    block->fRef2 = &result;
    ASSERT_TRUE(Serve(-636, *block));
    EXPECT_EQ(+block->fBlock.fError, 0);
    EXPECT_EQ(gRun.runs, 1);
    EXPECT_EQ(gRun.count, 2);
    ASSERT_EQ(gRun.longs.size(), 2u);
    EXPECT_EQ(gRun.longs[0], 12);
    // The table-field variable must reach the command as a reference to the field, not as a value
    // read from it.
    EXPECT_EQ(gRun.parsed[1].kind, kParameterField);
    EXPECT_EQ(gRun.parsed[1].field.fTable, 2);
    EXPECT_EQ(gRun.parsed[1].field.fField, 4);
    EXPECT_EQ(+result.fType, eVK_Longint);
    EXPECT_EQ(+result.uValue.fLongint, 4321);

    // Bad numbers and counts run nothing.
    for (const auto& [command, count] :
         {std::pair<intptr_t, intptr_t>{0, 0}, {972, 0}, {kCommand, -1}, {kCommand, 128}}) {
        auto refused = NewBlock();
        refused->fBlock.fParam1 = command;
        // The array has just two addresses, so a count of 128 must be refused before the addresses
        // are read.
        refused->fBlock.fParam2 = count;
        refused->fRef1 = addresses;
        refused->fRef2 = &result;
        ASSERT_TRUE(Serve(-636, *refused));
        EXPECT_EQ(+refused->fBlock.fError, -1) << command << " " << count;
    }
    // Still the one run from the good call; a refused call must fail before the command is
    // reached.
    EXPECT_EQ(gRun.runs, 1);
    ReplaceCommandImplementation(kCommand, kept);
}

TEST_F(UnicodeServices, RegistriesStartAgainAfterAReset) {
    Create(u"one");
    const uint8_t data[] = {1};
    auto picture = NewBlock();
    picture->fRef1 = const_cast<uint8_t*>(data);
    picture->fBlock.fParam1 = 1;
    ASSERT_TRUE(Serve(-617, *picture));
    // The raw handle is kept so its address can be asked about after the reset, when the picture
    // registry no longer holds it.
    Handle h = static_cast<Handle>(picture->fPictureRef);
    DragRef drag = nullptr;
    ASSERT_EQ(NewDrag(&drag), noErr);
    const int32_t context = newerhost::NewDragContext(drag);
    EXPECT_NE(newerhost::PasteboardOfContext(context), 0);
    // A Unistring, a picture and a drag context are registered at this point, so the check below
    // for a clean start has something to prove.
    EXPECT_FALSE(newerhost::NewerHostObjectsAtStart());
    newerhost::ResetNewerHostObjects();
    EXPECT_TRUE(newerhost::NewerHostObjectsAtStart());
    // The address no longer belongs to a live handle, so the reset disposed of the picture's
    // memory and did not merely forget the entry.
    EXPECT_EQ(LiveHandleOf(reinterpret_cast<PA_Handle>(h)), nullptr);
    EXPECT_EQ(newerhost::DragOfContext(context), nullptr);
    // The drag stays its owner's.
    uint16_t items = 1;
    // Still answers without error after the reset, so the context was dropped but the drag was not
    // disposed of. That is left to the test, and a second disposal would otherwise follow here.
    EXPECT_EQ(CountDragItems(drag, &items), noErr);
    DisposeDrag(drag);
}

} // namespace
