// Picture references, pasteboards, drag contexts and the key of key events through the
// recording host.
#include <kzmac/MacMemory.h>

#include <cstring>

#include "NewerLibraryTest.h"

namespace kztest {
namespace {

using PicturesDragsTest = NewerLibraryTest;

// Makes a recognisable reference out of a number. Nothing stands at that address, so it may be
// passed on and compared but not dereferenced.
PA_PictureRef Ref(uintptr_t n) {
    return reinterpret_cast<PA_PictureRef>(n);
}

// The four calls treat the host's error differently. Creating a picture returns the reference and
// keeps error 7, the screen call then clears that 7, and the printing call keeps its 3. Disposing
// drops the host's 9 and ends with eER_NoErr.
TEST_F(PicturesDragsTest, PicturesAreMadeTurnedIntoSystemPicturesAndFreedByReference) {
    kzfixture::AnswerUnicode(617, [](UnicodeEngineBlock& b) {
        b.fPictureRef = Ref(0x5000);
        b.fBlock.fError = 7;
    });
    kzfixture::AnswerUnicode(618, [](UnicodeEngineBlock& b) {
        b.fBlock.fHandle = reinterpret_cast<PA_Handle>(b.fPictureRef);
    });
    kzfixture::AnswerUnicode(619, [](UnicodeEngineBlock& b) { b.fBlock.fError = 3; });
    kzfixture::AnswerUnicode(620, [](UnicodeEngineBlock& b) { b.fBlock.fError = 9; });
    const char data[] = "PICT";
    EXPECT_EQ(PA_CreatePicture(data, 4), Ref(0x5000));
    EXPECT_EQ(PA_GetLastError(), 7);
    // The block holds the caller's own pointer in fRef1 and the length in fParam1. The length is
    // 4, so the zero that ends the literal is not part of the data.
    const UnicodeEngineBlock made = CallsOf(617).at(0);
    EXPECT_EQ(Value(made.fRef1), static_cast<const void*>(data));
    EXPECT_EQ(Value(made.fBlock.fParam1), 4);
    EXPECT_EQ(PA_CreateNativePictureForScreen(Ref(0x5000)), reinterpret_cast<PA_Handle>(0x5000));
    EXPECT_EQ(PA_GetLastError(), eER_NoErr);
    PA_CreateNativePictureForPrinting(Ref(0x5000));
    EXPECT_EQ(PA_GetLastError(), 3);
    PA_DisposePicture(Ref(0x5000));
    EXPECT_EQ(PA_GetLastError(), eER_NoErr);
    EXPECT_EQ(Value(CallsOf(620).at(0).fPictureRef), Ref(0x5000));
}

// The parameter array holds addresses of slots and parameter numbers start at 1. The first call
// finds an empty slot, so it stores 0x60 without asking the host and leaves the old error 4001.
// The second call frees 0x60 through service 620 before or after storing 0x70, and that host call
// resets the error.
TEST_F(PicturesDragsTest, SetPictureParameterFreesOnlyAPictureTheParameterHeld) {
    kzfixture::AnswerUnicode(620, [](UnicodeEngineBlock&) {});
    PA_PictureRef slot = nullptr;
    void* parameters[] = {&slot};
    PluginBlock params{parameters, nullptr, nullptr};
    sErrorCode = 4001;
    PA_SetPictureParameter(&params, 1, Ref(0x60));
    EXPECT_EQ(slot, Ref(0x60));
    EXPECT_TRUE(kzfixture::Selectors().empty());
    EXPECT_EQ(PA_GetLastError(), 4001);
    PA_SetPictureParameter(&params, 1, Ref(0x70));
    EXPECT_EQ(slot, Ref(0x70));
    ASSERT_EQ(CallsOf(620).size(), 1u);
    EXPECT_EQ(Value(CallsOf(620)[0].fPictureRef), Ref(0x60));
    EXPECT_EQ(PA_GetLastError(), eER_NoErr);
    // No parameter 0, and no parameter array.
    PA_SetPictureParameter(&params, 0, Ref(0x80));
    PluginBlock none{nullptr, nullptr, nullptr};
    PA_SetPictureParameter(&none, 1, Ref(0x80));
    EXPECT_EQ(slot, Ref(0x70));
}

TEST_F(PicturesDragsTest, SetPictureInArrayLocksFreesTheOldPictureAndUnlocks) {
    ServeHandles();
    kzfixture::AnswerUnicode(620, [](UnicodeEngineBlock&) {});
    // Three elements need four places, because element 0 exists beside 1 to 3. The cleared memory
    // makes the untouched elements null, which the later call on element 0 relies on.
    Handle data = NewHandleClear(4 * sizeof(PA_PictureRef));
    PA_Variable array;
    std::memset(&array, 0, sizeof array);
    array.fType = eVK_ArrayPicture;
    PA_Array a{3, reinterpret_cast<PA_Handle>(data), 0};
    std::memcpy(&array.uValue, &a, sizeof a);
    const PA_PictureRef old = Ref(0x90);
    // Element i lies at i times the size of a reference, with no shift for element 0, so element 2
    // starts 16 bytes in when pointers have 8 bytes.
    std::memcpy(*data + 2 * sizeof old, &old, sizeof old);
    PA_SetPictureInArray(array, 2, Ref(0xA0));
    PA_PictureRef now;
    std::memcpy(&now, *data + 2 * sizeof now, sizeof now);
    EXPECT_EQ(now, Ref(0xA0));
    // The order matters: the handle is locked before its data is used, the old picture is freed
    // while the lock holds, and the unlock comes last.
    EXPECT_EQ(kzfixture::Selectors(), (std::vector<int32_t>{-434, -620, -434}));
    EXPECT_EQ(Value(CallsOf(620).at(0).fPictureRef), old);
    EXPECT_EQ(HGetState(data) & 0x80, 0); // unlocked again
    // An empty element frees nothing; outside the count, a null picture: no call at all.
    kzfixture::Reset();
    ServeHandles();
    PA_SetPictureInArray(array, 0, Ref(0xB0));
    EXPECT_EQ(kzfixture::Selectors(), (std::vector<int32_t>{-434, -434}));
    kzfixture::Reset();
    // The count is 3, so 4 and -1 are outside. The third call has a valid index but a null
    // picture, and it too must stop before the lock.
    PA_SetPictureInArray(array, 4, Ref(0xB0));
    PA_SetPictureInArray(array, -1, Ref(0xB0));
    PA_SetPictureInArray(array, 1, nullptr);
    EXPECT_TRUE(kzfixture::Selectors().empty());
    DisposeHandle(data);
}

// The three calls send the pasteboard in fRef1 and the kind in fUName. Availability and size both
// come back in fParam2, from different services, and the data comes back as a handle in fHandle.
// The old error 4001 must be gone after the first call.
TEST_F(PicturesDragsTest, PasteboardCallsNameTheKindAndReportTheHostsAnswer) {
    kzfixture::AnswerUnicode(621, [](UnicodeEngineBlock& b) { b.fBlock.fParam2 = 1; });
    kzfixture::AnswerUnicode(622, [](UnicodeEngineBlock& b) {
        b.fBlock.fHandle = reinterpret_cast<PA_Handle>(b.fRef1);
    });
    kzfixture::AnswerUnicode(623, [](UnicodeEngineBlock& b) { b.fBlock.fParam2 = 77; });
    PA_Unichar kind[] = {'T', 'E', 'X', 'T', 0};
    void* pasteboard = reinterpret_cast<void*>(0x1234);
    sErrorCode = 4001;
    EXPECT_EQ(PA_IsPasteboardDataAvailable(pasteboard, kind), 1);
    EXPECT_EQ(PA_GetLastError(), eER_NoErr);
    EXPECT_EQ(PA_GetPasteboardData(pasteboard, kind), reinterpret_cast<PA_Handle>(0x1234));
    EXPECT_EQ(PA_GetPasteboardDataSize(pasteboard, kind), 77);
    const UnicodeEngineBlock sent = CallsOf(621).at(0);
    EXPECT_EQ(Value(sent.fRef1), pasteboard);
    EXPECT_EQ(UpToZero(sent.fUName), (std::vector<PA_Unichar>{'T', 'E', 'X', 'T'}));
}

// The host's answer and the success flag expected from it: 0 gives 1, and -1 and -108 give 0.
struct SetDataRow {
    int16_t hostError;
    char result;
};

TEST_F(PicturesDragsTest, SetPasteboardDataSucceedsOnlyWhenTheHostAnswersNoError) {
    const SetDataRow rows[] = {{0, 1}, {-1, 0}, {-108, 0}};
    char data[] = "abc";
    PA_Unichar kind[] = {'T', 0};
    for (const SetDataRow& row : rows) {
        SCOPED_TRACE(row.hostError);
        kzfixture::Reset();
        kzfixture::AnswerUnicode(624,
                                 [row](UnicodeEngineBlock& b) { b.fBlock.fError = row.hostError; });
        EXPECT_EQ(PA_SetPasteboardData(nullptr, kind, data, 3), row.result);
        const UnicodeEngineBlock sent = CallsOf(624).at(0);
        // The raw data pointer travels in fHandle, although it is no memory manager handle; its
        // size goes separately in fParam2.
        EXPECT_EQ(Value(sent.fBlock.fHandle), reinterpret_cast<PA_Handle>(data));
        EXPECT_EQ(Value(sent.fBlock.fParam2), 3);
    }
    // Unserved: no success either.
    kzfixture::Reset();
    EXPECT_EQ(PA_SetPasteboardData(nullptr, kind, data, 3), 0);
}

struct ContextRow {
    int16_t what;
    uintptr_t expected;
    PA_ErrorCode error;
};

// For the named drag events the context is read from the structure that fMessage points to, so
// 0xD0 is expected. Event 85 gives fMessage itself, hence the address of info. Mouse and key
// events give null and eER_BadEventCall, and so does a null parameter block. The answer is found
// without calling the host.
TEST_F(PicturesDragsTest, TheDragContextComesFromTheDragEventsOnly) {
    PA_DragAndDropInfo info;
    std::memset(&info, 0, sizeof info);
    info.fDragContext = reinterpret_cast<void*>(0xD0);
    const ContextRow rows[] = {
        {eAE_AllowDrop, 0xD0, eER_NoErr},     {eAE_Drag, 0xD0, eER_NoErr},
        {eAE_Drop, 0xD0, eER_NoErr},          {85, reinterpret_cast<uintptr_t>(&info), eER_NoErr},
        {eAE_MouseDown, 0, eER_BadEventCall}, {eAE_KeyDown, 0, eER_BadEventCall}};
    for (const ContextRow& row : rows) {
        SCOPED_TRACE(row.what);
        PA_Event event;
        std::memset(&event, 0, sizeof event);
        event.fWhat = row.what;
        event.fMessage = reinterpret_cast<intptr_t>(&info);
        void* parameters[] = {&event};
        PluginBlock params{parameters, nullptr, nullptr};
        sErrorCode = 4001;
        EXPECT_EQ(PA_GetDragAndDropContext(&params), reinterpret_cast<void*>(row.expected));
        EXPECT_EQ(PA_GetLastError(), row.error);
    }
    EXPECT_EQ(PA_GetDragAndDropContext(nullptr), nullptr);
    EXPECT_EQ(PA_GetLastError(), eER_BadEventCall);
    EXPECT_TRUE(kzfixture::Selectors().empty());
}

TEST_F(PicturesDragsTest, TheDragPasteboardIsNullWhenTheHostAnswersAnError) {
    kzfixture::AnswerUnicode(631, [](UnicodeEngineBlock& b) { b.fRef2 = b.fRef1; });
    void* context = reinterpret_cast<void*>(0xC0);
    EXPECT_EQ(PA_GetDragAndDropPasteboard(context), context);
    // This answer replaces the first one. It still fills fRef2, so the null result below can only
    // come from the error -1, which the call does not pass on to PA_GetLastError.
    kzfixture::AnswerUnicode(631, [](UnicodeEngineBlock& b) {
        b.fRef2 = b.fRef1;
        b.fBlock.fError = -1;
    });
    EXPECT_EQ(PA_GetDragAndDropPasteboard(context), nullptr);
    EXPECT_EQ(PA_GetLastError(), eER_NoErr);
}

// The drag information goes out by address in fRef1, and the host writes the variable through
// fHandle. The 4 travels out in fToArrayIndice and back as the longint, while the index 6 comes
// from fParam1. Unlike the pasteboard call, this one keeps the host's error 12.
TEST_F(PicturesDragsTest, TheDragVariableIsTheHostsAndTheIndexFParam1) {
    PA_DragAndDropInfo info;
    std::memset(&info, 0, sizeof info);
    info.fToArrayIndice = 4;
    kzfixture::AnswerUnicode(635, [](UnicodeEngineBlock& b) {
        const auto* given = static_cast<const PA_DragAndDropInfo*>(b.fRef1);
        auto* v = reinterpret_cast<PA_Variable*>(b.fBlock.fHandle);
        v->fType = eVK_Longint;
        v->uValue.fLongint = given->fToArrayIndice;
        b.fBlock.fParam1 = 6;
        b.fBlock.fError = 12;
    });
    int32_t index = -5;
    const PA_Variable got = PA_GetDragAndDropVariable(info, &index);
    EXPECT_EQ(+got.fType, eVK_Longint);
    EXPECT_EQ(+got.uValue.fLongint, 4);
    EXPECT_EQ(index, 6);
    EXPECT_EQ(PA_GetLastError(), 12);
    // Refused: a cleared variable, never the stack's leftovers.
    kzfixture::Reset();
    // The index pointer may be null, also when the host refuses.
    const PA_Variable none = PA_GetDragAndDropVariable(info, nullptr);
    EXPECT_EQ(+none.fType, 0);
    EXPECT_EQ(PA_GetLastError(), eER_CallNotImplemented);
}

struct KeyRow {
    int16_t what;
    uint8_t manyToOne;
    char result;
    // Whether the outputs must change. A key event the host answers with 0 leaves them as they
    // were, just like a wrong event.
    bool writes;
    PA_ErrorCode error;
};

// The result is the host's fManyToOne byte taken as a signed char, so 0xFF comes back as -1. A
// wrong event, eAE_KeyUp included, sets eER_BadEventCall without a host call; on eAE_KeyDown and
// eAE_AutoKey the earlier error 4001 is left alone.
TEST_F(PicturesDragsTest, GetKeyAnswersOnKeyEventsOnly) {
    const KeyRow rows[] = {{eAE_MouseDown, 1, 0, false, eER_BadEventCall},
                           {eAE_KeyUp, 1, 0, false, eER_BadEventCall},
                           {eAE_KeyDown, 0, 0, false, static_cast<PA_ErrorCode>(4001)},
                           {eAE_KeyDown, 1, 1, true, static_cast<PA_ErrorCode>(4001)},
                           {eAE_AutoKey, 0xFF, -1, true, static_cast<PA_ErrorCode>(4001)}};
    for (const KeyRow& row : rows) {
        SCOPED_TRACE(row.what);
        kzfixture::Reset();
        kzfixture::AnswerUnicode(616, [row](UnicodeEngineBlock& b) {
            b.fBlock.fManyToOne = row.manyToOne;
            b.fBlock.fParam1 = 0x120E9; // only the low 16 bits are the character
            b.fBlock.fLongint = 14;
            // The three flags are cut to their low byte: 0x101 becomes 1, 0 stays 0 and 0x1FF
            // becomes 0xFF, which reads as -1.
            b.fBlock.fParam2 = 0x101;
            b.fBlock.fParam3 = 0;
            b.fBlock.fParam4 = 0x1FF;
        });
        PA_Event event;
        std::memset(&event, 0, sizeof event);
        event.fWhat = row.what;
        void* parameters[] = {&event};
        PluginBlock params{parameters, nullptr, nullptr};
        sErrorCode = 4001;
        // The outputs start with values the host does not answer, so both a write and a missing
        // write can be seen.
        PA_Unichar character = 0xAAAA;
        int32_t code = -9;
        char f1 = 9, f2 = 9, f3 = 9;
        EXPECT_EQ(PA_GetKey(&params, &character, &code, &f1, &f2, &f3), row.result);
        EXPECT_EQ(PA_GetLastError(), row.error);
        if (row.writes) {
            EXPECT_EQ(character, 0x20E9);
            EXPECT_EQ(code, 14);
            EXPECT_EQ(f1, 1);
            EXPECT_EQ(f2, 0);
            EXPECT_EQ(f3, -1);
            EXPECT_EQ(Value(CallsOf(616).at(0).fBlock.fHandle),
                      reinterpret_cast<PA_Handle>(&event));
        } else {
            EXPECT_EQ(character, 0xAAAA);
            EXPECT_EQ(code, -9);
            EXPECT_EQ(f1, 9);
        }
        if (row.error == eER_BadEventCall) {
            EXPECT_TRUE(kzfixture::Selectors().empty());
        }
    }
    // Null outputs are skipped.
    kzfixture::AnswerUnicode(616, [](UnicodeEngineBlock& b) { b.fBlock.fManyToOne = 1; });
    PA_Event event;
    std::memset(&event, 0, sizeof event);
    event.fWhat = eAE_KeyDown;
    void* parameters[] = {&event};
    PluginBlock params{parameters, nullptr, nullptr};
    EXPECT_EQ(PA_GetKey(&params, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
}

} // namespace
} // namespace kztest
