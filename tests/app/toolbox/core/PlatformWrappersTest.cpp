/*
 * Tests thin wrappers around the File, Resource, Dialog and Carbon Event managers, plus a check on
 * the first byte of a structure supplied by a callback. File and resource tests work on real files
 * in a temporary folder that the fixture makes for each test and removes afterwards. The installed
 * look source is global, so the fixture clears it after each test, and it closes open forks before
 * the folder is deleted. Where a wrapper should match a system call, the test makes both calls.
 */
#include <gtest/gtest.h>
#include <kzmac/CarbonEvents.h>
#include <kzmac/Files.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>

#include "Bytes.h"
#include "TempFolder.h"
#include "toolbox/core/PlatformWrappers.h"

namespace {

class PlatformWrappersTest : public ::testing::Test {
protected:
    void SetUp() override { fDir = std::make_unique<kztest::TempFolder>("kzwrap"); }
    void TearDown() override {
        // Without this, a test that stopped early would leave its callback installed for the next
        // one.
        SetStructureLookSource(nullptr);
        kzplat::ResetForTest(); // closes forks and resource files before the folder goes
        fDir.reset();
    }

    // Opens the data fork of a new file holding the bytes.
    int16_t OpenFileWith(const std::string& bytes) {
        const std::string path = fDir->Path("data");
        EXPECT_TRUE(kztest::WriteFileText(path, bytes));
        FSRef ref{};
        EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const uint8_t*>(path.c_str()), &ref, nullptr),
                  noErr);
        HFSUniStr255 fork{};
        FSGetDataForkName(&fork);
        FSIORefNum refNum = 0;
        EXPECT_EQ(FSOpenFork(&ref, fork.length, fork.unicode, fsRdWrPerm, &refNum), noErr);
        // The caller need not close the fork, because TearDown closes whatever is still open.
        return refNum;
    }

    std::unique_ptr<kztest::TempFolder> fDir;
};

TEST_F(PlatformWrappersTest, FileEndIsMeasuredAndTheMarkStays) {
    const int16_t ref = OpenFileWith("0123456789");
    // Start, middle and end of the ten bytes: asking for the end must not move the mark from any
    // of them.
    for (int32_t mark : {0, 3, 10}) {
        ASSERT_EQ(SetFilePos(ref, fsFromStart, mark), noErr);
        int32_t end = -1;
        EXPECT_EQ(GetFileEOF(ref, &end), noErr);
        EXPECT_EQ(end, 10);
        int32_t now = -1;
        EXPECT_EQ(GetFilePos(ref, &now), noErr);
        EXPECT_EQ(now, mark);
    }
    // A mark past the end is kept too.
    ASSERT_EQ(SetFileEOF(ref, 4), noErr);
    ASSERT_EQ(SetFilePos(ref, fsFromStart, 2), noErr);
    int32_t end = -1;
    EXPECT_EQ(GetFileEOF(ref, &end), noErr);
    EXPECT_EQ(end, 4);
    int32_t eof = -1;
    EXPECT_EQ(GetEOF(ref, &eof), noErr);
    EXPECT_EQ(eof, 4);
}

TEST_F(PlatformWrappersTest, FileEndUnderAMarkPastItPutsTheMarkAtTheEnd) {
    // The file is shortened under the open fork, by its path, so the mark lies past the end.
    const int16_t ref = OpenFileWith("0123456789");
    ASSERT_EQ(SetFilePos(ref, fsFromStart, 8), noErr);
    ASSERT_EQ(::truncate(fDir->Path("data").c_str(), 5), 0);
    int32_t end = -1;
    // The error does not mean that no answer came: the true end, 5, is still stored, and the mark
    // drops from 8 to 5.
    EXPECT_EQ(GetFileEOF(ref, &end), eofErr);
    EXPECT_EQ(end, 5);
    int32_t now = -1;
    EXPECT_EQ(GetFilePos(ref, &now), noErr);
    EXPECT_EQ(now, 5);
    // Measured again, the mark is at the end and stays there.
    EXPECT_EQ(GetFileEOF(ref, &end), noErr);
    EXPECT_EQ(end, 5);
    EXPECT_EQ(GetFilePos(ref, &now), noErr);
    EXPECT_EQ(now, 5);
}

TEST_F(PlatformWrappersTest, FileEndErrorsComeFirstAndWriteNothing) {
    const int16_t ref = OpenFileWith("abc");
    // 77 is not the length of the file, so finding it afterwards proves that a failed call stored
    // nothing.
    int32_t end = 77;
    EXPECT_EQ(GetFileEOF(ref, nullptr), paramErr);
    ASSERT_EQ(FSCloseFork(ref), noErr);
    // The mark of a closed file cannot be read: that error, at once.
    EXPECT_EQ(GetFileEOF(ref, &end), rfNumErr);
    EXPECT_EQ(end, 77);
    EXPECT_EQ(GetFileEOF(0, &end), rfNumErr);
    EXPECT_EQ(end, 77);
}

TEST_F(PlatformWrappersTest, PositionAndEndCallsAnswerTheFileManager) {
    const int16_t ref = OpenFileWith("abcdef");
    // Each row starts from the mark the row before it left: 4, then 4 - 1 = 3, then 6 - 2 = 4 from
    // the end. The two refused moves leave it at 4.
    const struct {
        int16_t mode;
        int32_t offset;
        OSErr want;
        int32_t at; // the mark afterwards
    } moves[] = {
        {fsFromStart, 4, noErr, 4},   {fsFromMark, -1, noErr, 3}, {fsFromLEOF, -2, noErr, 4},
        {fsFromStart, -1, posErr, 4}, {9, 0, paramErr, 4},
    };
    for (const auto& m : moves) {
        EXPECT_EQ(SetFilePos(ref, m.mode, m.offset), m.want) << m.mode << " " << m.offset;
        EXPECT_EQ(SetFilePos(ref, m.mode, m.offset), SetFPos(ref, m.mode, m.offset));
        // The comparison above repeats the move, which takes a relative one further (3 to 2 to 1
        // in the fsFromMark row), so the mark is put back for the next row.
        SetFPos(ref, fsFromStart, m.at);
        int32_t at = -1;
        EXPECT_EQ(GetFilePos(ref, &at), noErr);
        EXPECT_EQ(at, m.at);
    }
    EXPECT_EQ(GetFilePos(ref, nullptr), paramErr);
    EXPECT_EQ(SetFileEOF(ref, -1), posErr);
    EXPECT_EQ(SetFileEOF(ref, 2), noErr);
    int32_t eof = -1;
    GetEOF(ref, &eof);
    EXPECT_EQ(eof, 2);
    int32_t at = -1;
    EXPECT_EQ(GetFilePos(-3, &at), rfNumErr);
    EXPECT_EQ(SetFilePos(-3, fsFromStart, 0), rfNumErr);
    EXPECT_EQ(SetFileEOF(-3, 0), rfNumErr);
}

std::string Text(Handle h) {
    // A missing resource becomes a text of its own, so the table can expect it like any other
    // result.
    return h ? kztest::StringOf(kztest::HandleBytes(h)) : std::string("(none)");
}

TEST_F(PlatformWrappersTest, PluginResourcesByKindFromTheChain) {
    const std::string path = fDir->Path("plugins.rsrc");
    ASSERT_EQ(kzplat::CreateResFileAtPath(path.c_str()), noErr);
    const short file = kzplat::OpenResFileAtPath(path.c_str(), fsRdWrPerm);
    ASSERT_GT(file, 0);
    // Once added, the handle belongs to the resource file, so the test does not dispose of it.
    AddResource(kztest::NewHandleWith("lower 5"), kPluginResTypeLower, 5, nullptr);
    AddResource(kztest::NewHandleWith("upper 5"), kPluginResTypeUpper, 5, nullptr);
    AddResource(kztest::NewHandleWith("upper 6"), kPluginResTypeUpper, 6, nullptr);
    ASSERT_EQ(ResError(), noErr);
    // A resource type is four characters packed into 32 bits with the first in the top byte. The
    // two types differ only in the case of the last two letters.
    EXPECT_EQ(kPluginResTypeLower, 'K' << 24 | 'z' << 16 | 'p' << 8 | 'x');
    EXPECT_EQ(kPluginResTypeUpper, 'K' << 24 | 'z' << 16 | 'P' << 8 | 'X');

    // Kind 0 selects the upper type and the nonzero kinds here, 1 and -1, the lower one. There is
    // no falling back between them: id 6 exists only as upper, so kind 1 finds nothing.
    const struct {
        int16_t kind, id;
        const char* want;
    } cases[] = {
        {1, 5, "lower 5"}, {-1, 5, "lower 5"}, {0, 5, "upper 5"},
        {0, 6, "upper 6"}, {1, 6, "(none)"},   {0, 7, "(none)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(GetPluginResource(c.kind, c.id)), c.want) << c.kind << " " << c.id;
    CloseResFile(file);
    // Closing the file takes its resources out of the search chain, so a lookup that worked before
    // now fails.
    EXPECT_EQ(Text(GetPluginResource(1, 5)), "(none)");
}

int gDrawn = 0;
void DrawItem(DialogRef, DialogItemIndex item) {
    gDrawn = item;
}
void OtherItem(DialogRef, DialogItemIndex) {}

TEST_F(PlatformWrappersTest, UserItemProcIsMadeOnceAndKept) {
    UserItemUPP slot = nullptr;
    // The slot is empty, so the call makes a procedure pointer and both stores and returns it.
    const UserItemUPP made = GetUserItemProc(DrawItem, &slot);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(slot, made);
    gDrawn = 0;
    made(nullptr, 4);
    EXPECT_EQ(gDrawn, 4);
    // A slot that holds a procedure pointer keeps it, whatever procedure is asked for.
    EXPECT_EQ(GetUserItemProc(OtherItem, &slot), made);
    EXPECT_EQ(slot, made);
    // With no slot to keep the pointer in, nothing is made and the answer is null.
    EXPECT_EQ(GetUserItemProc(DrawItem, nullptr), nullptr);
    // The slot's owner has to dispose of the pointer, once, although it was handed out twice.
    DisposeUserItemUPP(slot);
}

TEST_F(PlatformWrappersTest, SwallowedEventsAreHandled) {
    EventRef event = nullptr;
    ASSERT_EQ(
        CreateEvent(nullptr, kEventClassMouse, kEventMouseDown, 0, kEventAttributeNone, &event),
        noErr);
    // The assignment compiles only if the function has the signature the event manager expects of
    // a handler.
    const EventHandlerProcPtr handler = SwallowEventHandler;
    EXPECT_EQ(handler(nullptr, event, nullptr), noErr);
    // A count of 1 shows that the handler neither kept nor released the event, so the release
    // below is the one that balances CreateEvent.
    EXPECT_EQ(GetEventRetainCount(event), 1u);
    ReleaseEvent(event);
    EXPECT_EQ(SwallowEventHandler(nullptr, nullptr, nullptr), noErr);
}

// LookSource returns the current value at each call, so the test can swap or drop the structure
// without installing the source again.
Handle gLook = nullptr;
Handle LookSource() {
    return gLook;
}

TEST_F(PlatformWrappersTest, LookCodeTwoOrThreeOfTheOpenStructure) {
    EXPECT_FALSE(IsLookCode2or3()); // no source installed
    SetStructureLookSource(LookSource);
    gLook = nullptr;
    EXPECT_FALSE(IsLookCode2or3()); // no structure open
    gLook = NewHandle(1);
    ASSERT_NE(gLook, nullptr);
    // Going through all 256 values includes those from 128 up, which turn negative where char is
    // signed and must not match.
    for (int look = 0; look < 256; ++look) {
        **gLook = static_cast<char>(look);
        EXPECT_EQ(IsLookCode2or3(), look == 2 || look == 3) << look;
    }
    // Only the first byte counts.
    SetHandleSize(gLook, 4);
    // The other bytes hold 1, so reading the four as one number would not give 3.
    std::memcpy(*gLook, "\x03\x01\x01\x01", 4);
    EXPECT_TRUE(IsLookCode2or3());
    // Not loaded: empty or purged.
    SetHandleSize(gLook, 0);
    EXPECT_FALSE(IsLookCode2or3());
    SetHandleSize(gLook, 1);
    **gLook = 2;
    // The handle itself stays valid but its block is gone, so there is no first byte to read even
    // though a 2 was stored.
    EmptyHandle(gLook);
    EXPECT_FALSE(IsLookCode2or3());
    DisposeHandle(gLook);
    // A disposed handle is not read.
    EXPECT_FALSE(IsLookCode2or3());
    gLook = nullptr;
    SetStructureLookSource(nullptr);
    EXPECT_FALSE(IsLookCode2or3());
}

} // namespace
