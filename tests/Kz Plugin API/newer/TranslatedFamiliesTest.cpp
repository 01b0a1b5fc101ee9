// Formats, evaluation, text and picture parameters and the arrays of Unistrings and picture
// references of the newer generation, through the recording host.
#include <kzmac/MacMemory.h>

#include <cstring>

#include "NewerLibraryTest.h"

namespace kztest {
namespace {

using TranslatedFamiliesTest = NewerLibraryTest;

// Widens the characters one by one and adds no zero, so the result compares directly with
// UpToZero. A caller that passes it to the library must append the zero first.
std::vector<PA_Unichar> Answer(const char* text) {
    std::vector<PA_Unichar> units;
    for (; *text; ++text)
        units.push_back(static_cast<PA_Unichar>(*text));
    return units;
}

// Fills the whole of fUString and leaves no zero in it, so the library has to set the end itself.
// Units(300) is longer than the field, which keeps the copy inside the source. The error -1 is
// there to be ignored.
void AnswerFormatted() {
    kzfixture::AnswerUnicode(47, [](UnicodeEngineBlock& b) {
        const std::vector<PA_Unichar> units = Units(300);
        std::memcpy(b.fUString, units.data(), sizeof b.fUString);
        b.fBlock.fError = -1;
    });
}

struct FormatRow {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*call)(const PA_Unichar* text, PA_Unichar* result);
    // The value expected in fParam1, by which the host tells the formats apart, since they all use
    // service 47.
    intptr_t kind;
    bool formatInName; // else in fUString
    bool textInString; // the string of PA_FormatString
};

const FormatRow kFormatRows[] = {
    {"string", [](const PA_Unichar* t, PA_Unichar* r) { PA_FormatString(t, t, r); }, 0, true, true},
    {"real", [](const PA_Unichar* t, PA_Unichar* r) { PA_FormatReal(2.5, t, r); }, 1, false, false},
    {"longint", [](const PA_Unichar* t, PA_Unichar* r) { PA_FormatLongint(-7, t, r); }, 9, false,
     false},
    {"date", [](const PA_Unichar*, PA_Unichar* r) { PA_FormatDate(31, 12, 2026, 3, r); }, 4, false,
     false},
    {"time", [](const PA_Unichar*, PA_Unichar* r) { PA_FormatTime(3600, 2, r); }, 11, false, false},
};

// Runs one long text through the format functions. Date and time take a format number instead of a
// text, so their rows ignore it and only their result is checked.
TEST_F(TranslatedFamiliesTest, FormatsSendUtf16AndTakeTheHostsTextFromTheStringArea) {
    const std::vector<PA_Unichar> long200 = Units(200);
    for (const FormatRow& row : kFormatRows) {
        SCOPED_TRACE(row.name);
        kzfixture::Reset();
        AnswerFormatted();
        sErrorCode = 4001;
        std::vector<PA_Unichar> result(300, 0xEEEE);
        row.call(long200.data(), result.data());
        // The recording holds the block as it was sent: the answer overwrites fUString with 256
        // units, yet the checks below still find the 200 units of the caller.
        const UnicodeEngineBlock sent = CallsOf(47).at(0);
        EXPECT_EQ(Value(sent.fBlock.fParam1), row.kind);
        // No cut at 81 characters: 200 units arrive whole.
        const std::vector<PA_Unichar> expected(long200.begin(), long200.end() - 1);
        if (row.formatInName) {
            EXPECT_EQ(UpToZero(sent.fUName), expected);
        }
        // Covers the string row, whose text is in fUString while its format is in fUName, and the
        // real and longint rows, whose format is in fUString. Kinds 4 and 11, date and time, send
        // no text.
        if (row.textInString || (!row.formatInName && row.kind != 4 && row.kind != 11)) {
            EXPECT_EQ(UpToZero(sent.fUString), expected);
        }
        // The host's 256 units come back as 255 and a zero unit.
        const std::vector<PA_Unichar> answered = Units(300);
        EXPECT_EQ(std::vector<PA_Unichar>(result.begin(), result.begin() + 255),
                  std::vector<PA_Unichar>(answered.begin(), answered.begin() + 255));
        EXPECT_EQ(result[255], 0);
        EXPECT_EQ(result[256], 0xEEEE);
        EXPECT_EQ(PA_GetLastError(), eER_NoErr);
    }
    // The loop ends with the time row, so this block is that of PA_FormatTime(3600, 2): the format
    // number 2 in fParam2 and the value 3600 in fLongint.
    const UnicodeEngineBlock date = CallsOf(47).at(0);
    EXPECT_EQ(Value(date.fBlock.fParam2), 2);
    EXPECT_EQ(Value(date.fBlock.fLongint), 3600);
}

// No answer is set, so the blocks show just what the library put in. A null format is sent as an
// empty fUString, and the date's parts go into fDate with the format number 3 in fParam2.
TEST_F(TranslatedFamiliesTest, FormatsSendTheValuesInTheOldFields) {
    PA_Unichar result[256];
    PA_FormatReal(2.5, nullptr, result);
    PA_FormatDate(31, 12, 2026, 3, result);
    const std::vector<UnicodeEngineBlock> calls = CallsOf(47);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(Value(calls[0].fBlock.fReal), 2.5);
    EXPECT_EQ(Value(calls[0].fUString[0]), 0);
    EXPECT_EQ(Value(calls[1].fBlock.fParam2), 3);
    EXPECT_EQ(Value(calls[1].fBlock.fDate.fDay), 31);
    EXPECT_EQ(Value(calls[1].fBlock.fDate.fMonth), 12);
    EXPECT_EQ(Value(calls[1].fBlock.fDate.fYear), 2026);
    // The host left nothing: an empty text.
    EXPECT_EQ(result[0], 0);
}

// The three functions share service 61 and tell the host the wanted type in fParam1: 1, 9 and 11
// in the order of the calls. The result fields are preset, so a refused call gives 0 rather than
// leftovers.
TEST_F(TranslatedFamiliesTest, EvaluationsSendTheTextInTheStringAreaAndReadThePresetFields) {
    const std::vector<PA_Unichar> text = Answer("12/31/2026");
    std::vector<PA_Unichar> terminated = text;
    terminated.push_back(0);
    // A host that cannot read the text leaves the presets.
    EXPECT_EQ(PA_EvalReal(terminated.data()), 0.0);
    EXPECT_EQ(PA_EvalLongint(terminated.data()), 0);
    EXPECT_EQ(PA_EvalTime(terminated.data()), 0);
    const std::vector<UnicodeEngineBlock> calls = CallsOf(61);
    ASSERT_EQ(calls.size(), 3u);
    const intptr_t kinds[] = {1, 9, 11};
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(Value(calls[i].fBlock.fParam1), kinds[i]);
        EXPECT_EQ(UpToZero(calls[i].fUString), text);
    }

    // One answer fills the date, longint and real fields together, so each function must pick its
    // own. The host's error 5 is not passed on.
    kzfixture::AnswerUnicode(61, [](UnicodeEngineBlock& b) {
        b.fBlock.fDate = PA_Date{31, 12, 2026};
        b.fBlock.fLongint = 42;
        b.fBlock.fReal = 4.25;
        b.fBlock.fError = 5;
    });
    EXPECT_EQ(PA_EvalLongint(terminated.data()), 42);
    EXPECT_EQ(PA_EvalReal(terminated.data()), 4.25);
    EXPECT_EQ(PA_GetLastError(), eER_NoErr);
    int16_t day = 0, month = 0, year = 0;
    PA_EvalDate(terminated.data(), &day, &month, &year);
    EXPECT_EQ(day, 31);
    EXPECT_EQ(month, 12);
    EXPECT_EQ(year, 2026);
    kzfixture::Reset();
    // A null text is sent as an empty one, and null outputs are skipped; the call still reaches
    // the host once.
    PA_EvalDate(nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(CallsOf(61).size(), 1u);
    EXPECT_EQ(Value(CallsOf(61)[0].fUString[0]), 0);
}

// The units the host received through fHandle for service 613.
std::vector<PA_Unichar> gReceived;

// Plays a host that sets a Unistring from zero-terminated characters. It counts up to the zero, so
// the library must end the text at the given length before sending it. The units are copied
// because the test reads them after the call, and the length written to fUnistring is what the
// library must bring back.
void AnswerSetUnistring() {
    gReceived.clear();
    kzfixture::AnswerUnicode(613, [](UnicodeEngineBlock& b) {
        const auto* chars = reinterpret_cast<const PA_Unichar*>(b.fBlock.fHandle);
        size_t n = 0;
        while (chars[n])
            ++n;
        gReceived.assign(chars, chars + n);
        b.fUnistring.fLength = static_cast<int32_t>(n);
    });
}

struct TextRow {
    int32_t units;
    int32_t len;
    // The units expected at the host: 3 of 5 when the length is 3, and none for a length of 0 or
    // -2.
    int32_t arrives;
};

TEST_F(TranslatedFamiliesTest, TextParametersAndResultsAreUnistringsChangedThroughTheHost) {
    // No cut at 32000 characters; a negative length is no text.
    const TextRow rows[] = {{5, 3, 3}, {40000, 40000, 40000}, {4, 0, 0}, {4, -2, 0}};
    for (const TextRow& row : rows) {
        SCOPED_TRACE(row.units);
        kzfixture::Reset();
        AnswerSetUnistring();
        const std::vector<PA_Unichar> text = Units(static_cast<size_t>(row.units));
        PA_Unistring held;
        std::memset(&held, 0, sizeof held);
        held.fReserved1 = 11;
        void* parameters[] = {&held};
        PA_Unistring result;
        std::memset(&result, 0, sizeof result);
        // The result cell holds the address of the result Unistring, not the Unistring itself.
        intptr_t cell = reinterpret_cast<intptr_t>(&result);
        PluginBlock params{parameters, &cell, nullptr};

        EXPECT_EQ(PA_GetTextParameter(&params, 1), &held);
        PA_SetTextParameter(&params, 1, text.data(), row.len);
        EXPECT_EQ(gReceived, std::vector<PA_Unichar>(text.begin(), text.begin() + row.arrives));
        EXPECT_EQ(Value(held.fLength), row.arrives);
        // The Unistring already in the parameter is sent along, recognised by its 11, so the host
        // can change it instead of starting from an empty one.
        EXPECT_EQ(Value(CallsOf(613).at(0).fUnistring.fReserved1), 11);

        PA_ReturnText(&params, text.data(), row.len);
        EXPECT_EQ(gReceived, std::vector<PA_Unichar>(text.begin(), text.begin() + row.arrives));
        EXPECT_EQ(Value(result.fLength), row.arrives);
    }
}

// A missing parameter array, a null block and a result cell holding 0 must each stop the call
// before the host is asked.
TEST_F(TranslatedFamiliesTest, TextParametersOutsideTheCallChangeNothing) {
    AnswerSetUnistring();
    const std::vector<PA_Unichar> text = Units(4);
    PluginBlock none{nullptr, nullptr, nullptr};
    EXPECT_EQ(PA_GetTextParameter(&none, 1), nullptr);
    EXPECT_EQ(PA_GetTextParameter(nullptr, 1), nullptr);
    PA_SetTextParameter(&none, 1, text.data(), 4);
    PA_SetTextParameter(nullptr, 1, text.data(), 4);
    PA_ReturnText(&none, text.data(), 4);
    intptr_t cell = 0;
    PluginBlock nullResult{nullptr, &cell, nullptr};
    PA_ReturnText(&nullResult, text.data(), 4);
    EXPECT_TRUE(kzfixture::UnicodeCalls().empty());
}

// The parameter array holds the address of a slot with the reference; a null address or number 0
// gives null. For the result the reference itself goes into the cell, replacing 0x77, whereas a
// text result is reached through an address in the cell.
TEST_F(TranslatedFamiliesTest, PictureParametersAndResultsAreReferences) {
    PA_PictureRef slot = reinterpret_cast<PA_PictureRef>(0x5100);
    void* parameters[] = {&slot, nullptr};
    intptr_t cell = 0x77;
    PluginBlock params{parameters, &cell, nullptr};
    EXPECT_EQ(PA_GetPictureParameter(&params, 1), reinterpret_cast<PA_PictureRef>(0x5100));
    EXPECT_EQ(PA_GetPictureParameter(&params, 2), nullptr);
    EXPECT_EQ(PA_GetPictureParameter(&params, 0), nullptr);
    PA_ReturnPicture(&params, reinterpret_cast<PA_PictureRef>(0x5200));
    EXPECT_EQ(cell, 0x5200);
    PA_ReturnPicture(nullptr, reinterpret_cast<PA_PictureRef>(0x5300));
    EXPECT_TRUE(kzfixture::UnicodeCalls().empty());
}

// The memory manager's handle service with resizing.
void ServeResizableHandles() {
    // fParam1 selects the operation: 1 makes a handle, 2 disposes of it, 3 resizes, 4 answers the
    // size, 5 locks and 6 unlocks. Locking comes before the address is put in fParam3, because an
    // unlocked block may move.
    kzfixture::Answer(434, [](EngineBlock& b) {
        Handle h = reinterpret_cast<Handle>(b.fHandle);
        if (b.fParam1 == 3) {
            SetHandleSize(h, static_cast<Size>(b.fParam2));
            // MemError tells of the latest memory manager call, so it must be read right after
            // SetHandleSize.
            b.fError = static_cast<int16_t>(MemError());
        } else if (b.fParam1 == 4) {
            b.fParam2 = GetHandleSize(h);
        } else if (b.fParam1 == 1) {
            b.fHandle = reinterpret_cast<PA_Handle>(NewHandle(static_cast<Size>(b.fParam2)));
        } else if (b.fParam1 == 5) {
            HLock(h);
            b.fParam3 = reinterpret_cast<intptr_t>(*h);
        } else if (b.fParam1 == 6) {
            HUnlock(h);
        } else if (b.fParam1 == 2) {
            DisposeHandle(h);
        }
    });
}

// Gives a Unistring with a made-up character address that may be compared but not read. The 33 in
// fReserved2 shows later that the whole structure was stored, not just length and pointer.
PA_Unistring Held(uintptr_t chars, int32_t length) {
    PA_Unistring u;
    std::memset(&u, 0, sizeof u);
    u.fLength = length;
    u.fString = reinterpret_cast<PA_Unichar*>(chars);
    u.fReserved2 = 33;
    return u;
}

TEST_F(TranslatedFamiliesTest, UnistringArraysAreCountedReadWrittenAndResized) {
    ServeHandles();
    kzfixture::AnswerUnicode(614, [](UnicodeEngineBlock&) {});
    PA_Variable array;
    std::memset(&array, 0, sizeof array);
    ASSERT_EQ(PA_AllocateArrayVariable(&array, eVK_ArrayUnistring, 3, 0), eER_NoErr);
    EXPECT_EQ(+array.fType, eVK_ArrayUnistring);
    EXPECT_EQ(PA_GetArrayNbElements(array), 3);
    EXPECT_EQ(PA_GetArrayCurrent(array), 0);
    PA_SetArrayCurrent(&array, 2);
    EXPECT_EQ(PA_GetArrayCurrent(array), 2);
    // Three elements take four structures, since element 0 is stored as well.
    EXPECT_EQ(GetHandleSize(reinterpret_cast<Handle>(array.uValue.fArray.fData)),
              static_cast<Size>(4 * sizeof(PA_Unistring)));

    for (int32_t i = 0; i <= 3; ++i) {
        PA_Unistring u = Held(0x1000 + 0x10 * static_cast<uintptr_t>(i), i + 1);
        PA_SetStringInArray(array, i, &u);
    }
    PA_Unistring text = Held(0x2000, 9);
    // Element 3 first got length 4 and now gets length 9 with the address 0x2000. String and text
    // calls work on the same elements, so both getters must agree in the table below.
    PA_SetTextInArray(array, 3, &text);
    // Index table: in range, past the count, negative.
    const struct {
        int32_t i;
        int32_t length;
    } rows[] = {{0, 1}, {2, 3}, {3, 9}, {4, 0}, {-1, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.i);
        EXPECT_EQ(Value(PA_GetStringInArray(array, row.i).fLength), row.length);
        EXPECT_EQ(Value(PA_GetTextInArray(array, row.i).fLength), row.length);
    }
    EXPECT_EQ(Value(PA_GetStringInArray(array, 2).fReserved2), 33);

    // Clears the recorded calls, so that the count of service 614 below covers the resizing and
    // not the writes above.
    kzfixture::Reset();
    ServeResizableHandles();
    kzfixture::AnswerUnicode(614, [](UnicodeEngineBlock&) {});
    PA_ResizeArray(&array, 1);
    EXPECT_EQ(PA_GetArrayNbElements(array), 1);
    // Elements 2 and 3 gave their characters back to the host.
    const std::vector<UnicodeEngineBlock> freed = CallsOf(614);
    ASSERT_EQ(freed.size(), 2u);
    EXPECT_EQ(Value(freed[0].fUnistring.fString), reinterpret_cast<PA_Unichar*>(0x1020));
    EXPECT_EQ(Value(freed[1].fUnistring.fString), reinterpret_cast<PA_Unichar*>(0x2000));

    // Growing from 1 to 4 keeps element 1 with its length 2 and makes the new elements empty.
    // Nothing is given up, so the count of service 614 stays at 2.
    PA_ResizeArray(&array, 4);
    EXPECT_EQ(PA_GetArrayNbElements(array), 4);
    EXPECT_EQ(Value(PA_GetStringInArray(array, 1).fLength), 2);
    EXPECT_EQ(Value(PA_GetStringInArray(array, 4).fString), nullptr);
    EXPECT_EQ(CallsOf(614).size(), 2u);
    DisposeHandle(reinterpret_cast<Handle>(array.uValue.fArray.fData));
}

// The references in the array belong to the host. Element 0 was not set and is null, index 3 is
// past the count of 2, and a variable of another type gives null even though its data is the same.
TEST_F(TranslatedFamiliesTest, PictureArraysHoldReferencesThatTheHostFrees) {
    ServeHandles();
    kzfixture::AnswerUnicode(620, [](UnicodeEngineBlock&) {});
    PA_Variable array;
    std::memset(&array, 0, sizeof array);
    ASSERT_EQ(PA_AllocateArrayVariable(&array, eVK_ArrayPicture, 2, 0), eER_NoErr);
    PA_SetPictureInArray(array, 1, reinterpret_cast<PA_PictureRef>(0x7100));
    PA_SetPictureInArray(array, 2, reinterpret_cast<PA_PictureRef>(0x7200));
    EXPECT_EQ(PA_GetPictureInArray(array, 1), reinterpret_cast<PA_PictureRef>(0x7100));
    EXPECT_EQ(PA_GetPictureInArray(array, 0), nullptr);
    EXPECT_EQ(PA_GetPictureInArray(array, 3), nullptr);
    // This copy shares the data handle with the first variable, so the handle must be disposed of
    // once, through one of them.
    PA_Variable notPictures = array;
    notPictures.fType = eVK_ArrayLongint;
    EXPECT_EQ(PA_GetPictureInArray(notPictures, 1), nullptr);

    kzfixture::Reset();
    ServeResizableHandles();
    kzfixture::AnswerUnicode(620, [](UnicodeEngineBlock&) {});
    // The removed references go back to the host, not to the memory manager.
    PA_ResizeArray(&array, 0);
    EXPECT_EQ(PA_GetArrayNbElements(array), 0);
    // Shrinking to 0 gives up elements 1 and 2, in that order. The data handle itself survives
    // with no counted elements, and the test still has to dispose of it.
    const std::vector<UnicodeEngineBlock> freed = CallsOf(620);
    ASSERT_EQ(freed.size(), 2u);
    EXPECT_EQ(Value(freed[0].fPictureRef), reinterpret_cast<PA_PictureRef>(0x7100));
    EXPECT_EQ(Value(freed[1].fPictureRef), reinterpret_cast<PA_PictureRef>(0x7200));
    DisposeHandle(reinterpret_cast<Handle>(array.uValue.fArray.fData));
}

} // namespace
} // namespace kztest
