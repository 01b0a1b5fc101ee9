// The entry point's hand-shake, the handles, the settings and the conversion routines.
#include <kzmac/MacMemory.h>

#include <cstring>

#include "LibraryTest.h"

namespace kztest {
namespace {

using CoreTest = LibraryTest;

TEST_F(CoreTest, TheHandShakeTakesTheCallbackWritesTheLevelAndChoosesThePointerStyle) {
    struct Row {
        uint32_t version;
        uint8_t oldStyle;
        int32_t pointerBlock;
    };
    // The low 16 bits of the version decide: up to 0x0800 the old 38-byte pointer block is used,
    // from 0x0801 the 42-byte one. The high half is ignored, so 0x12340807 counts as 0x0807 and
    // 0xFFFF0700 as 0x0700.
    for (const Row& row :
         {Row{0x0800, 1, 38}, Row{0x0801, 0, 42}, Row{0x12340807, 0, 42}, Row{0xFFFF0700, 1, 38}}) {
        // Cleared for each row, so the check below proves that this hand-shake stored the callback
        // and not an earlier one.
        gCallKz = nullptr;
        EXPECT_EQ(HandShake(row.version), kPA_APILevel) << std::hex << row.version;
        EXPECT_EQ(gCallKz, &kzfixture::RecordingCallback);
        EXPECT_EQ(gUseOldStylePointers, row.oldStyle) << std::hex << row.version;
        EXPECT_EQ(kzpa::PointerBlockSize(), row.pointerBlock) << std::hex << row.version;
    }
}

TEST_F(CoreTest, PluginMainReceivesTheHandShakeMessagesAfterThemAndEveryOtherCall) {
    HandShake(0x0807, -1);
    HandShake(0x0807, -200);
    intptr_t data = 0, result = 0;
    // Selectors -2 and 7 reach PluginMain without a hand-shake, which is why the version is still
    // asked for just twice in all.
    KazenPack(-2, nullptr, &data, &result);
    KazenPack(7, nullptr, &data, &result);
    EXPECT_EQ(PluginMainSelectors(), (std::vector<int32_t>{-1, -200, -2, 7}));
    // Each hand-shake asked the version once, through the callback it had just stored.
    EXPECT_EQ(CallsOf(56).size(), 2u);
}

TEST_F(CoreTest, AHandleFunctionSendsItsOperationAndKeepsTheHostsError) {
    ServeHandles();
    PA_Handle h = PA_NewHandle(10);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(PA_GetLastError(), eER_NoErr);
    EXPECT_EQ(PA_GetHandleSize(h), 10);
    EXPECT_EQ(PA_SetHandleSize(h, 30), 1);
    EXPECT_EQ(PA_GetHandleSize(h), 30);
    char* p = PA_LockHandle(h);
    EXPECT_EQ(p, *h);
    EXPECT_NE(PA_GetHandleState(h) & 0x80, 0);
    PA_UnlockHandle(h);
    EXPECT_EQ(PA_GetHandleState(h) & 0x80, 0);
    PA_DisposeHandle(h);

    const std::vector<EngineBlock> calls = CallsOf(434);
    // Must stop the test on failure, because the loop below indexes the nine expected operations
    // by the number of calls.
    ASSERT_EQ(calls.size(), 9u);
    // In the order of the calls above: new, get size, set size, get size, lock, get state, unlock,
    // get state, dispose. The size travels in the second parameter of a new or set-size call.
    const intptr_t operations[] = {1, 4, 3, 4, 5, 7, 6, 7, 2};
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(+calls[i].fParam1, operations[i]) << i;
        EXPECT_EQ(+calls[i].fError, 0) << i;
    }
    EXPECT_EQ(+calls[0].fParam2, 10);
    EXPECT_EQ(+calls[2].fParam2, 30);

    // A failure comes back as 0 from the size setter and as the last error.
    kzfixture::Answer(434, [](EngineBlock& b) { b.fError = eER_NotEnoughMemory; });
    EXPECT_EQ(PA_SetHandleSize(h, 1 << 30), 0);
    EXPECT_EQ(PA_GetLastError(), eER_NotEnoughMemory);
    EXPECT_EQ(PA_NewHandle(5), nullptr);
}

TEST_F(CoreTest, DisposingANullHandleSendsNothingAndClearsTheLastError) {
    sErrorCode = 4003;
    PA_DisposeHandle(nullptr);
    EXPECT_TRUE(kzfixture::Calls().empty());
    // The error left from before is reset although no host call took place.
    EXPECT_EQ(PA_GetLastError(), eER_NoErr);
}

TEST_F(CoreTest, BeforeAnyHandShakeAHostCallComesBackUnserved) {
    gCallKz = nullptr;
    // With no callback stored, the library itself reports the failure, and the null result agrees
    // with it.
    EXPECT_EQ(PA_NewHandle(4), nullptr);
    EXPECT_EQ(PA_GetLastError(), eER_CallNotImplemented);
}

TEST_F(CoreTest, MoveBlockCopiesAscendingAndIgnoresNullAndNonPositiveLengths) {
    char bytes[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
    // Each copied byte is read again as the source of the next, so "abcd" moved up by one becomes
    // "aaaa". A memmove would have given "aabcdfgh".
    PA_MoveBlock(bytes, bytes + 1, 4); // forwards over itself: the first byte spreads
    EXPECT_EQ(std::string(bytes, 8), "aaaaafgh");
    PA_MoveBlock(nullptr, bytes, 4);
    PA_MoveBlock(bytes, nullptr, 4);
    PA_MoveBlock("xyz", bytes, 0);
    PA_MoveBlock("xyz", bytes, -3);
    EXPECT_EQ(std::string(bytes, 8), "aaaaafgh");
    EXPECT_TRUE(kzfixture::Calls().empty());
}

TEST_F(CoreTest, SettingsChangeOnlyTheLibraryState) {
    sErrorCode = 17;
    PA_UseAnsiCharacters();
    EXPECT_EQ(PA_GetUserCharSet(), eCS_Ansi);
    PA_UseMacCharacters();
    EXPECT_EQ(PA_GetUserCharSet(), eCS_Macintosh);
    PA_UsePStrings();
    EXPECT_EQ(PA_GetUserStringKind(), eSK_PString);
    PA_UseCStrings();
    EXPECT_EQ(PA_GetUserStringKind(), eSK_CString);
    PA_SetUserStringKind(eSK_PString);
    EXPECT_EQ(PA_GetUserStringKind(), eSK_PString);
    // The flag reads back as 1, not as the 0x101 passed in.
    PA_ReturnNullTerminatedText(0x101);
    EXPECT_EQ(PA_IsReturningNullTerminatedText(), 1);
    // None of the setters above touches the last error, so the 17 stored at the start is still
    // there.
    EXPECT_EQ(PA_GetLastError(), 17);
    EXPECT_TRUE(kzfixture::Calls().empty());
}

TEST_F(CoreTest, StringsReachTheHostAsLengthByteMacStrings) {
    ServeConversions();
    PA_UseAnsiCharacters();
    uint8_t mac[256] = {};
    FromUserString("caf\xE9", mac); // zero-terminated ANSI
    // The literal is split because a hex escape takes in every hex digit that follows, and c, a
    // and f are hex digits.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(mac), 5), std::string("\x04"
                                                                        "caf\x8E"));
    const EngineBlock sent = CallsOf(424).back();
    EXPECT_EQ(+sent.fParam1, 3); // ANSI to Mac
    EXPECT_EQ(+sent.fParam2, 3); // zero-terminated to length-byte

    struct Row {
        PA_StringKind kind;
        PA_CharSet set;
        intptr_t characters;
        intptr_t form;
        std::string out;
    };
    const std::vector<uint8_t> cafe = PString("caf\x8E");
    // The first number is the character conversion sent, 2 for ANSI and 4 for Macintosh; Unicode
    // is sent as 4 too, so its bytes arrive unchanged. The second is the form, 2 for
    // zero-terminated and 1 for length-byte. The explicit length of 5 keeps the final zero in the
    // comparison.
    for (const Row& row : {Row{eSK_CString, eCS_Ansi, 2, 2, std::string("caf\xE9\0", 5)},
                           Row{eSK_PString, eCS_Macintosh, 4, 1,
                               std::string("\x04"
                                           "caf\x8E")},
                           Row{eSK_CString, eCS_Unicode, 4, 2, std::string("caf\x8E\0", 5)}}) {
        sUserStringKind = row.kind;
        sUserCharSet = row.set;
        char out[256] = {};
        ToUserString(cafe.data(), out);
        EXPECT_EQ(std::string(out, row.out.size()), row.out) << row.characters;
        EXPECT_EQ(+CallsOf(424).back().fParam1, row.characters);
        EXPECT_EQ(+CallsOf(424).back().fParam2, row.form);
    }
    // A string kind outside the two known ones is sent as form -1, and the refusal shows up as the
    // last error.
    sUserStringKind = static_cast<PA_StringKind>(7);
    char out[256] = {};
    ToUserString(cafe.data(), out);
    EXPECT_EQ(+CallsOf(424).back().fParam2, -1);
    EXPECT_EQ(PA_GetLastError(), eER_CallNotImplemented);

    sUserStringKind = eSK_PString;
    sUserCharSet = eCS_Macintosh;
    char name[256] = {};
    const std::vector<uint8_t> variable = PString("vName");
    // The name comes out zero-terminated although the user's string kind is now length-byte, so
    // this conversion does not follow that setting.
    ToDialVarName(reinterpret_cast<const char*>(variable.data()), name);
    EXPECT_STREQ(name, "vName");
}

TEST_F(CoreTest, TextsAndDataCrossByTheTextFormAndLeaveTheLastError) {
    ServeConversions();
    sErrorCode = 4002;
    struct Row {
        PA_CharSet set;
        uint8_t nullTerminated;
        intptr_t operation;
        int32_t length;
    };
    Handle text = NewHandle(4);
    std::memcpy(*text, "caf\x8E", 4);
    for (const Row& row :
         {Row{eCS_Macintosh, 0, 4, 4}, Row{eCS_Ansi, 0, 2, 4}, Row{eCS_Macintosh, 1, 4, 5}}) {
        sUserCharSet = row.set;
        sReturnNullTerminatedText = row.nullTerminated;
        char out[16];
        // The filler shows whether a zero was written after the four characters. When it is, the
        // returned length counts it, hence 5.
        std::memset(out, 'x', sizeof out);
        EXPECT_EQ(ToUserText(reinterpret_cast<PA_Handle>(text), out), row.length);
        EXPECT_EQ(+CallsOf(424).back().fParam1, row.operation);
        EXPECT_EQ(out[3], row.set == eCS_Ansi ? '\xE9' : '\x8E');
        EXPECT_EQ(out[4], row.nullTerminated ? 0 : 'x');
    }
    // A null handle asks nothing: 0, or an empty zero-terminated text counted as 1.
    const size_t asked = kzfixture::Calls().size();
    char out[4] = {'x', 'x', 'x', 'x'};
    sReturnNullTerminatedText = 0;
    EXPECT_EQ(ToUserText(nullptr, out), 0);
    EXPECT_EQ(out[0], 'x');
    sReturnNullTerminatedText = 1;
    EXPECT_EQ(ToUserText(nullptr, out), 1);
    EXPECT_EQ(out[0], 0);
    // The empty text still counts as 1 when there is no buffer to put its zero in.
    EXPECT_EQ(ToUserText(nullptr, nullptr), 1);
    EXPECT_EQ(kzfixture::Calls().size(), asked);

    // A Mac text is cut to 32000 characters and the cut written back; an ANSI one is not cut.
    std::vector<char> long40000(40000, 'a');
    sUserCharSet = eCS_Macintosh;
    int32_t len = 40000;
    PA_Handle made = FromUserText(long40000.data(), &len);
    EXPECT_EQ(len, 32000);
    EXPECT_EQ(+CallsOf(424).back().fParam1, 5);
    EXPECT_EQ(+CallsOf(424).back().fParam4, 32000);
    DisposeHandle(reinterpret_cast<Handle>(made));
    sUserCharSet = eCS_Ansi;
    len = 40000;
    // Answering with a null handle leaves nothing to dispose; the request that was sent is all
    // that matters here.
    kzfixture::Answer(424, [](EngineBlock& b) { b.fHandle = nullptr; });
    FromUserText(long40000.data(), &len);
    EXPECT_EQ(+CallsOf(424).back().fParam1, 3);
    EXPECT_EQ(+CallsOf(424).back().fParam4, 40000);
    len = 9;
    EXPECT_EQ(FromUserText(nullptr, &len), nullptr);
    EXPECT_EQ(len, 9);

    // Puts back the working conversions that the null-handle answer replaced.
    ServeConversions();
    PA_Handle data = FromUserData("\x01\x02\x03", 3);
    EXPECT_EQ(+CallsOf(424).back().fParam1, 5);
    char bytes[3] = {};
    // Data ignores both settings, which are ANSI and zero-terminated at this point: it crosses by
    // the Macintosh operations 5 and 4, which leave the bytes alone, and its length of 3 counts no
    // terminator.
    EXPECT_EQ(ToUserData(data, bytes), 3);
    EXPECT_EQ(+CallsOf(424).back().fParam1, 4);
    EXPECT_EQ(std::string(bytes, 3), "\x01\x02\x03");
    EXPECT_EQ(ToUserData(nullptr, bytes), 0);
    EXPECT_EQ(FromUserData(nullptr, 3), nullptr);
    EXPECT_EQ(PA_GetLastError(), 4002);
    DisposeHandle(reinterpret_cast<Handle>(data));
    DisposeHandle(text);
}

TEST_F(CoreTest, PicturesCarryTheirSixByteTrailer) {
    ServeHandles();
    const PA_PictureInfo info{3, -4, 5};
    PA_Handle picture = FromUserPicture("PICT", 4, info);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(PA_GetHandleSize(picture), 10);

    PA_PictureInfo read{9, 9, 9};
    GetPictureInfo(picture, &read);
    EXPECT_EQ(std::memcmp(&read, &info, sizeof info), 0);
    char bytes[8] = {};
    read = PA_PictureInfo{};
    EXPECT_EQ(ToUserPicture(picture, bytes, &read), 4);
    EXPECT_EQ(std::string(bytes, 4), "PICT");
    EXPECT_EQ(+read.fHOffset, -4);

    // Shorter than a trailer: -2 and nothing copied; exactly a trailer: 0 and the trailer.
    struct Row {
        int32_t size;
        int32_t answer;
    };
    // ToUserPicture leaves the info at 7 when the handle is too short, while GetPictureInfo sets
    // it to 0. With exactly six bytes of 1, both read the offset as 0x0101.
    for (const Row& row : {Row{4, -2}, Row{6, 0}}) {
        Handle h = NewHandle(row.size);
        std::memset(*h, 1, static_cast<size_t>(row.size));
        std::memset(bytes, 'x', sizeof bytes);
        read = PA_PictureInfo{7, 7, 7};
        EXPECT_EQ(ToUserPicture(reinterpret_cast<PA_Handle>(h), bytes, &read), row.answer);
        EXPECT_EQ(bytes[0], 'x');
        EXPECT_EQ(+read.fVOffset, row.size == 6 ? 0x0101 : 7);
        GetPictureInfo(reinterpret_cast<PA_Handle>(h), &read);
        EXPECT_EQ(+read.fVOffset, row.size == 6 ? 0x0101 : 0);
        DisposeHandle(h);
    }
    EXPECT_EQ(ToUserPicture(nullptr, bytes, &read), 0);

    // The plug-in's own handle grows by the trailer and stays the same handle.
    Handle own = NewHandle(3);
    std::memcpy(*own, "abc", 3);
    EXPECT_EQ(FromUserPictureHandle(reinterpret_cast<PA_Handle>(own), info),
              reinterpret_cast<PA_Handle>(own));
    EXPECT_EQ(GetHandleSize(own), 9);
    EXPECT_EQ(std::memcmp(*own + 3, &info, sizeof info), 0);
    // When the growth fails the handle comes back as it was.
    kzfixture::Answer(434, [](EngineBlock& b) {
        // Size queries still get the true size, so the one thing that fails is the growth from 9
        // to 15 bytes.
        if (b.fParam1 == 4) b.fParam2 = GetHandleSize(reinterpret_cast<Handle>(b.fHandle));
        if (b.fParam1 == 3) b.fError = eER_NotEnoughMemory;
    });
    EXPECT_EQ(FromUserPictureHandle(reinterpret_cast<PA_Handle>(own), info),
              reinterpret_cast<PA_Handle>(own));
    EXPECT_EQ(GetHandleSize(own), 9);
    EXPECT_EQ(FromUserPicture(nullptr, 4, info), nullptr);
    EXPECT_EQ(FromUserPictureHandle(nullptr, info), nullptr);
    DisposeHandle(own);
    DisposeHandle(reinterpret_cast<Handle>(picture));
}

TEST_F(CoreTest, OnlyANameLongerThanItsPrefixIsInterprocess) {
    struct Row {
        std::string name;
        uint8_t removed;
        std::string left;
    };
    // The prefix is either the single byte 0xD7 or the two characters "<>", and at least one
    // character must follow it. Stripping works in place and lowers the length byte: "<>vTotal"
    // goes from 8 to 6 and answers 2, while a lone prefix or a "<>" further on is left alone and
    // answers 0.
    for (const Row& row :
         {Row{"\xD7v", 1, "v"}, Row{"<>vTotal", 2, "vTotal"}, Row{"\xD7", 0, "\xD7"},
          Row{"<>", 0, "<>"}, Row{"<x", 0, "<x"}, Row{"v<>", 0, "v<>"}, Row{"", 0, ""}}) {
        std::vector<uint8_t> name = PString(row.name);
        EXPECT_EQ(StripInterprocessVariableName(name.data()), row.removed) << row.name;
        EXPECT_EQ(std::string(reinterpret_cast<char*>(name.data() + 1), name[0]), row.left);
    }
}

} // namespace
} // namespace kztest
