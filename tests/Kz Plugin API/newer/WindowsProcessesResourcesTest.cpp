// Windows, processes, resources and the area name of the newer generation: names and titles go
// to the host as UTF-16 in fUName or fUString, names come back from them, the URL travels as a
// Unistring and a resource file's path by the address of its UTF-16 copy.
#include <cstring>
#include <functional>
#include <string>

#include "NewerLibraryTest.h"

namespace kztest {
namespace {

using NewerFamiliesTest = NewerLibraryTest;

// One call under test. The callable fixes every other argument, so only the name varies, and
// inUString picks which of the block's two UTF-16 fields the checks read.
struct SentNameRow {
    const char* function;
    int32_t service;
    bool inUString;
    std::function<void(const PA_Unichar*)> call;
};

// Each function runs three times, with 300 units, 4 units and null, and the recorded blocks are
// then read in that order. Of the 300 units the first 255 must arrive, with a zero at index 255.
TEST_F(NewerFamiliesTest, NamesAndTitlesArriveInTheUnicodeFieldsHeldTo255Units) {
    // A one-unit name for the string argument that is not under test, so that the two strings of
    // one call cannot be mistaken for each other.
    static const PA_Unichar kArea[] = {'A', 0};
    // PA_OpenPluginWindow has two rows because it sends two strings in one block: the title in
    // fUName and the area name in fUString. The two resource-creating calls share service 310.
    const SentNameRow rows[] = {
        {"PA_OpenPluginWindow title", 67, false,
         [](const PA_Unichar* n) { PA_OpenPluginWindow(kArea, n, PA_Rect{}); }},
        {"PA_OpenPluginWindow area", 67, true,
         [](const PA_Unichar* n) { PA_OpenPluginWindow(n, kArea, PA_Rect{}); }},
        {"PA_SetPluginWindowTitle", 66, false,
         [](const PA_Unichar* n) { PA_SetPluginWindowTitle(5, n); }},
        {"PA_NewWindow", 379, false,
         [](const PA_Unichar* n) { PA_NewWindow(PA_Rect{}, PA_WindowLevel{}, 8, n, 1); }},
        {"PA_GotoArea", 306, false, [](const PA_Unichar* n) { PA_GotoArea(n); }},
        {"PA_CreateTip", 305, false,
         [](const PA_Unichar* n) { PA_CreateTip(n, 0, -1, -1, PA_Rect{}); }},
        {"PA_MethodEditor", 423, false, [](const PA_Unichar* n) { PA_MethodEditor(n, 3); }},
        {"PA_PictureEditor", 402, false, [](const PA_Unichar* n) { PA_PictureEditor(n, nullptr); }},
        {"PA_NewLog", 152, false, [](const PA_Unichar* n) { PA_NewLog(n); }},
        {"PA_OpenLog", 142, false, [](const PA_Unichar* n) { PA_OpenLog(n); }},
        {"PA_ReceiveDocumentFromServer", 100, false,
         [](const PA_Unichar* n) { PA_ReceiveDocumentFromServer(n, nullptr); }},
        {"PA_SendDocumentToServer", 101, false,
         [](const PA_Unichar* n) { PA_SendDocumentToServer(n, nullptr, 0, 1, 2); }},
        {"PA_DocumentExistOnServer", 127, false,
         [](const PA_Unichar* n) { PA_DocumentExistOnServer(n, 1, 2); }},
        {"PA_CreateResource", 310, false,
         [](const PA_Unichar* n) { PA_CreateResource(3, 0x54455854, 128, n, nullptr, 0); }},
        {"PA_CreateResourceFromHandle", 310, false,
         [](const PA_Unichar* n) { PA_CreateResourceFromHandle(3, 0x54455854, 128, n, nullptr); }},
        {"PA_RemoveResourceByName", 311, false,
         [](const PA_Unichar* n) { PA_RemoveResourceByName(3, 0x54455854, n); }},
        {"PA_SetResourceName", 319, false,
         [](const PA_Unichar* n) { PA_SetResourceName(3, 0x54455854, 128, n); }},
    };
    const std::vector<PA_Unichar> longName = Units(300);
    // What must survive of the long name: its first 255 units, which with the closing zero take
    // 256.
    const std::vector<PA_Unichar> kept(longName.begin(), longName.begin() + 255);
    const std::vector<PA_Unichar> shortName = Units(4);
    for (const SentNameRow& row : rows) {
        SCOPED_TRACE(row.function);
        kzfixture::Reset();
        // The empty handler leaves the block as it came, since the checks concern what was sent
        // and not the answer.
        kzfixture::AnswerUnicode(row.service, [](UnicodeEngineBlock&) {});
        // The order fixes the indexes below: sent[0] is the long name, sent[1] the short one and
        // sent[2] the null one.
        row.call(longName.data());
        row.call(shortName.data());
        row.call(nullptr);
        const std::vector<UnicodeEngineBlock> sent = CallsOf(row.service);
        // Exactly three blocks means that a null name still reaches the host and that no call asks
        // the service twice. The assertion also guards the indexing that follows.
        ASSERT_EQ(sent.size(), 3u);
        const PA_Unichar* field = row.inUString ? sent[0].fUString : sent[0].fUName;
        EXPECT_EQ(UpToZero(field), kept);
        EXPECT_EQ(field[255], 0);
        EXPECT_EQ(UpToZero(row.inUString ? sent[1].fUString : sent[1].fUName),
                  std::vector<PA_Unichar>(shortName.begin(), shortName.begin() + 4));
        // A null name goes out as an empty string: its first unit is already the zero.
        EXPECT_EQ(row.inUString ? sent[2].fUString[0] : sent[2].fUName[0], 0);
        // The older name fields stay empty: no character-set conversion happens.
        EXPECT_EQ(sent[0].fBlock.fName[0], 0);
        EXPECT_EQ(sent[0].fBlock.fString[0], 0);
    }
    EXPECT_TRUE(CallsOf(424).empty());
}

// The reverse direction: the callable hands its buffer to the function, and inUString says in
// which field the host's side of the test writes the name.
struct ReadNameRow {
    const char* function;
    int32_t service;
    bool inUString;
    std::function<void(PA_Unichar*)> call;
};

// Every function is tried with every host length, so that the copy's limit and its closing zero
// are checked on both sides of the boundary.
TEST_F(NewerFamiliesTest, NamesComeBackFromTheUnicodeFieldsAlwaysTerminated) {
    const ReadNameRow rows[] = {
        {"PA_GetWebContext", 176, false,
         [](PA_Unichar* n) { PA_GetWebContext(nullptr, nullptr, n); }},
        {"PA_GetProcessInfo", 94, true,
         [](PA_Unichar* n) { PA_GetProcessInfo(4, n, nullptr, nullptr); }},
        {"PA_GetResourceName", 318, false,
         [](PA_Unichar* n) { PA_GetResourceName(3, 0x54455854, 128, n); }},
        {"PA_GetLogField", 151, true,
         [](PA_Unichar* n) { PA_GetLogField(nullptr, 2, nullptr, 0, n); }},
    };
    // An empty name, an ordinary one, the longest that still leaves room for a zero in 256 units,
    // and one that fills all 256 and so has no zero at all.
    const size_t hostUnits[] = {0, 12, 255, 256};
    for (const ReadNameRow& row : rows) {
        for (size_t units : hostUnits) {
            SCOPED_TRACE(std::string(row.function) + " " + std::to_string(units));
            kzfixture::Reset();
            kzfixture::AnswerUnicode(row.service, [row, units](UnicodeEngineBlock& b) {
                const std::vector<PA_Unichar> text = Units(units);
                PA_Unichar* field = row.inUString ? b.fUString : b.fUName;
                std::memcpy(field, text.data(), units * sizeof(PA_Unichar));
                // With 256 units there is no place left for a zero, so the library has to end the
                // name itself instead of relying on the host.
                if (units < 256) field[units] = 0;
                // The answer must count as a success, because a name that comes with an error is
                // not copied (AFailedProcessOrResourceAnswerWritesNoName).
                b.fBlock.fError = 0;
            });
            // The buffer is longer than the 256 units a name may take and is filled with 0xFFFF,
            // so that a write past the limit would show.
            std::vector<PA_Unichar> buffer(300, 0xFFFF);
            row.call(buffer.data());
            // 12 units come back as 12 and 255 as 255, while 256 are cut to 255 to make room for
            // the zero.
            const size_t expected = units < 255 ? units : 255;
            EXPECT_EQ(UpToZero(buffer.data()), UpToZero(Units(expected).data()));
            EXPECT_EQ(buffer[expected], 0);
            // Index 256 is the first unit past a 256-unit buffer and must keep its filler whatever
            // length the host gave.
            EXPECT_EQ(buffer[256], 0xFFFF);
            // A null buffer is left alone.
            row.call(nullptr);
        }
    }
}

// The host answers with both a name and an error. The error has to win: it becomes the last error,
// and the caller's variables keep what they held before the call.
TEST_F(NewerFamiliesTest, AFailedProcessOrResourceAnswerWritesNoName) {
    kzfixture::AnswerUnicode(94, [](UnicodeEngineBlock& b) {
        // A name is really there to be copied, so an unchanged buffer shows that the error stopped
        // the copy. Service 94 answers in fUString, service 318 below in fUName.
        b.fUString[0] = 'x';
        b.fUString[1] = 0;
        b.fBlock.fError = eER_InvalidFileNumber;
    });
    kzfixture::AnswerUnicode(318, [](UnicodeEngineBlock& b) {
        b.fUName[0] = 'y';
        b.fUName[1] = 0;
        b.fBlock.fError = eER_InvalidFileNumber;
    });
    // The values 'k', 7 and 8 differ from what the host writes, so an overwritten variable can be
    // told from an untouched one.
    PA_Unichar name[256] = {'k', 0};
    int32_t state = 7, time = 8;
    PA_GetProcessInfo(4, name, &state, &time);
    EXPECT_EQ(PA_GetLastError(), eER_InvalidFileNumber);
    EXPECT_EQ(name[0], 'k');
    EXPECT_EQ(state, 7);
    EXPECT_EQ(time, 8);
    PA_GetResourceName(3, 0x54455854, 128, name);
    EXPECT_EQ(PA_GetLastError(), eER_InvalidFileNumber);
    // The same buffer served both calls, so it still holds the 'k' from before the first.
    EXPECT_EQ(name[0], 'k');
}

// A name as the caller gives it, the name the host must receive, and the value expected in
// fParam1, which is 1 when a prefix was taken off.
struct GotoRow {
    std::u16string given;
    std::u16string sent;
    intptr_t interprocess;
};

// Two prefixes mark an interprocess name: the single unit U+25CA and the pair "<>". The host
// receives the bare name, and the mark travels separately in fParam1.
TEST_F(NewerFamiliesTest, GotoAreaSendsTheNameWithoutItsInterprocessPrefix) {
    // A prefix counts only when a name follows it: "<>vArea" goes as "vArea" with 1, but "<>"
    // alone goes unchanged with 0. "<x" has just the first half of the pair and is an ordinary
    // name.
    const GotoRow rows[] = {
        {u"vArea", u"vArea", 0},   {u"\u25CAvArea", u"vArea", 1},
        {u"<>vArea", u"vArea", 1}, {u"\u25CA", u"\u25CA", 0},
        {u"<>", u"<>", 0},         {u"<x", u"<x", 0},
    };
    for (const GotoRow& row : rows) {
        kzfixture::Reset();
        PA_GotoArea(reinterpret_cast<const PA_Unichar*>(row.given.c_str()));
        const UnicodeEngineBlock sent = CallsOf(306).at(0);
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(sent.fUName)), row.sent);
        EXPECT_EQ(Value(sent.fBlock.fParam1), row.interprocess);
    }
}

// The structure is passed on field by field as the caller filled it, reserved fields included, and
// an error from the host does not reach PA_GetLastError.
TEST_F(NewerFamiliesTest, OpenURLCarriesTheWholeUnistringAndClearsTheError) {
    PA_Unichar chars[] = {'h', 't', 0};
    PA_Unistring url{};
    url.fLength = 2;
    url.fString = chars;
    // The reserved fields get values other than zero, or the comparison below could not tell
    // whether they were carried.
    url.fReserved1 = 11;
    url.fReserved2 = 12;
    // The host reports 4001, yet the call must end with eER_NoErr, so the library clears the error
    // after the answer.
    kzfixture::AnswerUnicode(264, [](UnicodeEngineBlock& b) { b.fBlock.fError = 4001; });
    PA_OpenURL(&url);
    EXPECT_EQ(PA_GetLastError(), eER_NoErr);
    const UnicodeEngineBlock sent = CallsOf(264).at(0);
    // Comparing the bytes also compares the fString pointer, so the host must get the address of
    // the caller's own characters and not that of a copy.
    EXPECT_EQ(std::memcmp(&sent.fUnistring, &url, sizeof url), 0);
    EXPECT_EQ(+sent.fBlock.fHandle, nullptr);
    // A null URL still makes a call, with zero length and a null string.
    PA_OpenURL(nullptr);
    const UnicodeEngineBlock empty = CallsOf(264).at(1);
    EXPECT_EQ(Value(empty.fUnistring.fLength), 0);
    EXPECT_EQ(+empty.fUnistring.fString, nullptr);
}

// A call that takes a path and returns a file number; tag is the value it must send in fParam1.
struct ResFileRow {
    const char* function;
    int32_t service;
    intptr_t tag;
    std::function<int16_t(const PA_Unichar*)> call;
};

// The path is in neither UTF-16 field: fHandle holds the address of a copy cut to 255 units. The
// file number comes back in fTable.
TEST_F(NewerFamiliesTest, AResourceFilePathGoesByTheAddressOfItsHeldCopy) {
    const ResFileRow rows[] = {
        {"PA_OpenResFile", 342, 0x5052657A, [](const PA_Unichar* p) { return PA_OpenResFile(p); }},
        {"PA_CreateResFile", 346, 0, [](const PA_Unichar* p) { return PA_CreateResFile(p); }},
    };
    const std::vector<PA_Unichar> longPath = Units(300);
    for (const ResFileRow& row : rows) {
        SCOPED_TRACE(row.function);
        kzfixture::Reset();
        std::vector<PA_Unichar> seen;
        kzfixture::AnswerUnicode(row.service, [&seen](UnicodeEngineBlock& b) {
            // The text is read here, while the call is running, because the address points to the
            // library's copy and the block itself holds no characters.
            seen = UpToZero(reinterpret_cast<const PA_Unichar*>(b.fBlock.fHandle));
            // This 9 must come out as the function's result.
            b.fBlock.fTable = 9;
            b.fBlock.fError = 0;
        });
        EXPECT_EQ(row.call(longPath.data()), 9);
        EXPECT_EQ(seen, std::vector<PA_Unichar>(longPath.begin(), longPath.begin() + 255));
        EXPECT_EQ(PA_GetLastError(), eER_NoErr);
        const UnicodeEngineBlock sent = CallsOf(row.service).at(0);
        // The recorded block shows what was sent, not the answer: fTable is still -1 here although
        // the handler set it to 9.
        EXPECT_EQ(Value(sent.fBlock.fTable), -1);
        EXPECT_EQ(Value(sent.fBlock.fParam1), row.tag);
        // A different address from the caller's proves that a copy was made.
        EXPECT_NE(+sent.fBlock.fHandle, static_cast<const void*>(longPath.data()));
        // The first call left 255 units in seen, so finding it empty shows that the handler ran
        // again and read an empty path.
        row.call(nullptr);
        EXPECT_TRUE(seen.empty());
    }
}

// An id of -1 is not sent as such: fParam2 goes out as 0 and fManyToOne as 1. A given id such as
// 130 goes out unchanged with fManyToOne 0.
TEST_F(NewerFamiliesTest, CreateResourceAsksForAFreeIdOnMinusOne) {
    // The result is what the host leaves in fParam2, so both calls return 200, even the one that
    // asked for 130.
    kzfixture::AnswerUnicode(310, [](UnicodeEngineBlock& b) { b.fBlock.fParam2 = 200; });
    const PA_Unichar name[] = {'r', 0};
    EXPECT_EQ(PA_CreateResourceFromHandle(3, 0x54455854, -1, name, nullptr), 200);
    EXPECT_EQ(PA_CreateResourceFromHandle(3, 0x54455854, 130, name, nullptr), 200);
    const std::vector<UnicodeEngineBlock> sent = CallsOf(310);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(Value(sent[0].fBlock.fParam2), 0);
    EXPECT_EQ(+sent[0].fBlock.fManyToOne, 1);
    EXPECT_EQ(Value(sent[1].fBlock.fParam2), 130);
    EXPECT_EQ(+sent[1].fBlock.fManyToOne, 0);
    EXPECT_EQ(Value(sent[1].fBlock.fTable), 3);
    EXPECT_EQ(Value(sent[1].fBlock.fParam1), 0x54455854);
}

// PA_GetAreaName reads the name from the third entry of the call's parameters, index 2, and needs
// no host call to do it.
TEST_F(NewerFamiliesTest, TheAreaNameIsTheThirdParameterHeldTo255Units) {
    std::vector<PA_Unichar> longName = Units(300);
    void* parameters[4] = {nullptr, nullptr, longName.data(), nullptr};
    PluginBlock call{};
    call.fParameters = parameters;
    std::vector<PA_Unichar> buffer(300, 0xFFFF);
    PA_GetAreaName(&call, buffer.data());
    EXPECT_EQ(UpToZero(buffer.data()).size(), 255u);
    EXPECT_EQ(buffer[255], 0);
    EXPECT_EQ(buffer[256], 0xFFFF);
    // A missing parameter gives an empty name rather than leaving the earlier 255 units in the
    // buffer.
    parameters[2] = nullptr;
    PA_GetAreaName(&call, buffer.data());
    EXPECT_EQ(buffer[0], 0);
    // The buffer already begins with a zero from the call before, so it gets a letter first;
    // otherwise the next check would pass even if nothing were written.
    buffer[0] = 'q';
    PA_GetAreaName(nullptr, buffer.data());
    EXPECT_EQ(buffer[0], 0);
    // With no buffer there is nowhere to write, and the call must simply return.
    PA_GetAreaName(&call, nullptr);
    // No selector was recorded during the whole test, so none of these calls went to the host.
    EXPECT_TRUE(kzfixture::Selectors().empty());
}

// Both functions ask service 151 and differ in the field they return. Unlike the name readers
// above, they hand back the answer even when the host reports an error, and the error stays
// readable.
TEST_F(NewerFamiliesTest, TextAndPictureLogFieldsComeAsTheHostsUnistringAndReference) {
    PA_Unichar chars[] = {'t', 0};
    int marker = 0;
    // One handler fills both the Unistring and the picture reference, so each function has to
    // choose its own.
    kzfixture::AnswerUnicode(151, [&](UnicodeEngineBlock& b) {
        b.fUnistring.fLength = 1;
        b.fUnistring.fString = chars;
        b.fUnistring.fReserved1 = 5;
        b.fPictureRef = &marker;
        b.fBlock.fError = eER_InvalidFileNumber;
    });
    PA_LogTag tag{};
    const PA_Unistring text = PA_GetTextLogField(&tag, 3, nullptr, 0);
    EXPECT_EQ(PA_GetLastError(), eER_InvalidFileNumber);
    EXPECT_EQ(Value(text.fLength), 1);
    // The pointer is the host's own: the characters are not copied on the way back.
    EXPECT_EQ(+text.fString, chars);
    EXPECT_EQ(Value(text.fReserved1), 5);
    EXPECT_EQ(PA_GetPictureLogField(&tag, 4, nullptr, 0), static_cast<PA_PictureRef>(&marker));
    const std::vector<UnicodeEngineBlock> sent = CallsOf(151);
    ASSERT_EQ(sent.size(), 2u);
    // The log tag travels by its address in fParam1 and the field number in fParam2.
    EXPECT_EQ(Value(sent[0].fBlock.fParam1), reinterpret_cast<intptr_t>(&tag));
    EXPECT_EQ(Value(sent[0].fBlock.fParam2), 3);
    EXPECT_EQ(Value(sent[1].fBlock.fParam2), 4);
}

// What the host leaves in fParam1, the char the editor must return for it, and whether the
// caller's Unistring is replaced.
struct FormulaRow {
    intptr_t answer;
    char accepted;
    bool replaced;
};

TEST_F(NewerFamiliesTest, AnAcceptedFormulaReplacesTheCallersUnistring) {
    // The result is the answer's low byte, but replacing depends on the whole value: 0x100 has a
    // low byte of 0, so the call returns 0 and still replaces the formula.
    const FormulaRow rows[] = {{0, 0, false}, {1, 1, true}, {0x100, 0, true}};
    PA_Unichar given[] = {'a', 0};
    PA_Unichar edited[] = {'b', 'c', 0};
    for (const FormulaRow& row : rows) {
        SCOPED_TRACE(row.answer);
        kzfixture::Reset();
        kzfixture::AnswerUnicode(248, [&](UnicodeEngineBlock& b) {
            b.fUnistring.fLength = 2;
            b.fUnistring.fString = edited;
            b.fBlock.fParam1 = row.answer;
            b.fBlock.fError = 4001;
        });
        PA_Unistring formula{};
        formula.fLength = 1;
        formula.fString = given;
        EXPECT_EQ(PA_FormulaEditor(6, &formula), row.accepted);
        EXPECT_EQ(PA_GetLastError(), eER_NoErr);
        // The pointers are compared, not the text: the caller ends up with the host's string or
        // keeps its own.
        EXPECT_EQ(+formula.fString, row.replaced ? edited : given);
        const UnicodeEngineBlock sent = CallsOf(248).at(0);
        EXPECT_EQ(Value(sent.fBlock.fTable), 6);
        // The block was recorded as it was sent, so it shows the caller's string although the
        // handler put the edited one there.
        EXPECT_EQ(+sent.fUnistring.fString, given);
        // Without a Unistring there is nothing to replace, but the answer must come back just the
        // same.
        EXPECT_EQ(PA_FormulaEditor(6, nullptr), row.accepted);
    }
}

// fPictureRef serves both ways: it carries the caller's picture out and the edited one back. Just
// the addresses of the two ints matter, never their values.
TEST_F(NewerFamiliesTest, ThePictureEditorExchangesPictureReferences) {
    int before = 0, after = 0;
    kzfixture::AnswerUnicode(402, [&](UnicodeEngineBlock& b) {
        b.fPictureRef = &after;
        b.fBlock.fError = 4001;
    });
    EXPECT_EQ(PA_PictureEditor(nullptr, &before), static_cast<PA_PictureRef>(&after));
    EXPECT_EQ(PA_GetLastError(), eER_NoErr);
    const UnicodeEngineBlock sent = CallsOf(402).at(0);
    EXPECT_EQ(+sent.fPictureRef, static_cast<void*>(&before));
    EXPECT_EQ(Value(sent.fBlock.fParam4), 0x50494354);
    EXPECT_EQ(+sent.fBlock.fHandle, nullptr);
}

// A dialog that takes one message, and the char it must return for the answer the handler gives.
struct DialogRow {
    const char* function;
    int32_t service;
    std::function<char(const PA_Unichar*)> call;
    char expected;
};

// The alert sends its message in fUString (HostServicesTest).
TEST_F(NewerFamiliesTest, TheStandardDialogsReadHeldCopiesOfTheirMessages) {
    const DialogRow rows[] = {
        {"PA_Confirm", 250, [](const PA_Unichar* m) { return PA_Confirm(m); }, 1},
    };
    const std::vector<PA_Unichar> longMessage = Units(300);
    for (const DialogRow& row : rows) {
        SCOPED_TRACE(row.function);
        kzfixture::Reset();
        std::vector<PA_Unichar> seen;
        kzfixture::AnswerUnicode(row.service, [&seen](UnicodeEngineBlock& b) {
            // Here the message goes by address in fParam1, so its text is read while the call is
            // running.
            seen = UpToZero(reinterpret_cast<const PA_Unichar*>(b.fBlock.fParam1));
            // The answer is wider than a char: 0x101 has the low byte 1, which is the result the
            // row expects.
            b.fBlock.fParam2 = 0x101;
            b.fBlock.fError = 4001;
        });
        EXPECT_EQ(row.call(longMessage.data()), row.expected);
        EXPECT_EQ(PA_GetLastError(), eER_NoErr);
        EXPECT_EQ(seen, std::vector<PA_Unichar>(longMessage.begin(), longMessage.begin() + 255));
        // Since seen holds 255 units from the long message, an empty result means that the handler
        // ran again and found an empty string.
        row.call(nullptr);
        EXPECT_TRUE(seen.empty());
    }
}

// The four strings go by address in fParam1 to fParam4: message, value, OK and Cancel. The second
// is also where the host writes, and the library then copies at most 255 units and a zero to the
// caller.
TEST_F(NewerFamiliesTest, RequestGivesBackWhatTheHostWroteHeldTo255Units) {
    const std::u16string message = u"Name?", ok = u"OK", cancel = u"Cancel";
    std::vector<std::u16string> seen;
    kzfixture::AnswerUnicode(407, [&seen](UnicodeEngineBlock& b) {
        const intptr_t strings[] = {b.fBlock.fParam1, b.fBlock.fParam2, b.fBlock.fParam3,
                                    b.fBlock.fParam4};
        for (intptr_t s : strings)
            seen.emplace_back(reinterpret_cast<const char16_t*>(s));
        // The host fills the value's whole buffer, with no zero unit.
        PA_Unichar* value = reinterpret_cast<PA_Unichar*>(b.fBlock.fParam2);
        const std::vector<PA_Unichar> typed = Units(256);
        std::memcpy(value, typed.data(), 256 * sizeof(PA_Unichar));
        // The function's result comes from fManyToOne, not from one of the parameters, which are
        // taken up by the strings.
        b.fBlock.fManyToOne = 1;
        b.fBlock.fError = 4001;
    });
    std::vector<PA_Unichar> value(300, 0xFFFF);
    // The value starts as "v", so the handler can check that the caller's text reaches the host
    // before it is overwritten.
    value[0] = 'v';
    value[1] = 0;
    EXPECT_EQ(PA_Request(reinterpret_cast<const PA_Unichar*>(message.c_str()), value.data(),
                         reinterpret_cast<const PA_Unichar*>(ok.c_str()),
                         reinterpret_cast<const PA_Unichar*>(cancel.c_str())),
              1);
    EXPECT_EQ(PA_GetLastError(), eER_NoErr);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], message);
    EXPECT_EQ(seen[1], u"v");
    EXPECT_EQ(seen[2], ok);
    EXPECT_EQ(seen[3], cancel);
    // The host wrote 256 units without a zero; 255 of them come back, index 255 holds the zero and
    // index 256 keeps its filler.
    EXPECT_EQ(UpToZero(value.data()).size(), 255u);
    EXPECT_EQ(value[255], 0);
    EXPECT_EQ(value[256], 0xFFFF);
    // Without a value buffer the host still gets an empty string to fill.
    seen.clear();
    // The handler reads a string from all four addresses and writes 256 units to the second, so
    // null arguments must still arrive as addresses of real buffers.
    EXPECT_EQ(PA_Request(nullptr, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(seen.at(1), u"");
}

} // namespace
} // namespace kztest
