// Processes, printing, the log and server documents, with the host's answers scripted.
#include <kzmac/MacMemory.h>

#include <cstring>

#include "LibraryTest.h"

namespace kztest {
namespace {

using ProcessesTest = LibraryTest;

// The same three variables go through both calls, so the refused process 7 must leave them as they
// were before process 2 fills them.
TEST_F(ProcessesTest, ProcessInfoIsWrittenOnlyWhenTheHostKnowsTheProcess) {
    ServeConversions();
    kzfixture::Answer(94, [](EngineBlock& b) {
        if (b.fParam1 != 2) {
            b.fError = -1;
            // The refusal also leaves a byte in fString, so a copy made before fError is checked
            // would show in name.
            b.fString[0] = 3;
            return;
        }
        std::memcpy(b.fString, "Main", 5);
        b.fParam2 = 1;
        b.fParam3 = 600;
    });
    char name[256] = "kept";
    int32_t state = 9, time = 9;
    PA_GetProcessInfo(7, name, &state, &time);
    EXPECT_STREQ(name, "kept");
    EXPECT_EQ(state, 9);
    EXPECT_EQ(time, 9);
    EXPECT_EQ(PA_GetLastError(), eER_CallNotImplemented);
    PA_GetProcessInfo(2, name, &state, &time);
    EXPECT_STREQ(name, "Main");
    EXPECT_EQ(state, 1);
    EXPECT_EQ(time, 600);
    EXPECT_EQ(PA_GetLastError(), eER_NoErr);
}

TEST_F(ProcessesTest, CallsSendTheirFieldsAndMostClearTheLastError) {
    kzfixture::Answer(90, [](EngineBlock& b) {
        b.fParam1 = 5;
        // A nonzero error is scripted on purpose: the eER_NoErr checks below then prove that the
        // host's error is dropped, not that none was given.
        b.fError = 3;
    });
    EXPECT_EQ(PA_GetFrontWindowProcess(2), 5);
    EXPECT_EQ(+CallsOf(90).back().fParam2, 1);
    EXPECT_EQ(PA_GetLastError(), eER_NoErr);
    EXPECT_EQ(PA_GetWindowProcess(44), 5);
    // Service 90 answers both questions. The front window call sends a flag in fParam2, where 2
    // arrives as 1; the call for a given window sends -1 there and the window in fHandle.
    EXPECT_EQ(+CallsOf(90).back().fParam2, -1);
    EXPECT_EQ(reinterpret_cast<intptr_t>(CallsOf(90).back().fHandle), 44);

    PA_Event event{};
    kzfixture::Answer(361, [](EngineBlock& b) {
        // fHandle carries the address of the caller's event, so the host writes straight into it.
        reinterpret_cast<PA_Event*>(b.fHandle)->fWhat = 3;
        // 0x101 has to come back as 1, which shows that the field is not returned whole.
        b.fParam4 = 0x101;
    });
    EXPECT_EQ(PA_WaitNextEvent(&event), 1);
    EXPECT_EQ(+event.fWhat, 3);
    const EngineBlock wait = CallsOf(361).back();
    EXPECT_EQ(+wait.fParam1, 0xFFFF);
    EXPECT_EQ(+wait.fParam2, 3);

    PA_PutProcessToSleep(4, 120);
    EXPECT_EQ(+CallsOf(89).back().fParam2, 120);
    EXPECT_EQ(PA_GetLastError(), eER_CallNotImplemented); // this one keeps the host's

    PA_NewProcess(nullptr, 65536, "Worker");
    const EngineBlock start = CallsOf(158).back();
    EXPECT_EQ(+start.fParam1, static_cast<intptr_t>(kPA_MachCodeTag));
    // 65536 needs more than sixteen bits; narrowed on the way it would arrive as 0.
    EXPECT_EQ(+start.fParam3, 65536);
    EXPECT_STREQ(reinterpret_cast<const char*>(start.fString), "Worker");
}

TEST_F(ProcessesTest, PrintObjectsAreAskedInsideASessionOpenedOnlyWhenNeeded) {
    kzfixture::Answer(558, [](EngineBlock& b) { b.fParam1 = 0; }); // opened one
    kzfixture::Answer(557, [](EngineBlock&) {});
    kzfixture::Answer(130, [](EngineBlock& b) {
        b.fParam1 = 0x1111;
        b.fParam2 = 0x2222;
    });
    EXPECT_EQ(PA_GetCarbonPageFormat(), reinterpret_cast<void*>(0x2222));
    // Selectors are recorded as negated service numbers. The order matters: 558 opens the session,
    // 130 asks, 557 closes it.
    EXPECT_EQ(kzfixture::Selectors(), (std::vector<int32_t>{-558, -130, -557}));
    kzfixture::Reset();
    kzfixture::Answer(558, [](EngineBlock& b) { b.fParam1 = 1; }); // one was open already
    kzfixture::Answer(130, [](EngineBlock& b) { b.fParam1 = 0x1111; });
    EXPECT_EQ(PA_GetCarbonPrintSettings(), reinterpret_cast<void*>(0x1111));
    // No -557 here: a session that was already open is left open for whoever opened it.
    EXPECT_EQ(kzfixture::Selectors(), (std::vector<int32_t>{-558, -130}));
}

TEST_F(ProcessesTest, ALogFieldsDataCopyAndTheHostsTextAreBothFreed) {
    ServeHandles();
    ServeConversions();
    PA_LogTag tag{};
    kzfixture::Answer(151, [](EngineBlock& b) {
        Handle text = NewHandle(5);
        // The five bytes have no closing zero, so the length 5 returned below has to come from the
        // handle's size.
        std::memcpy(*text, "hello", 5);
        b.fText.fHandle = reinterpret_cast<PA_Handle>(text);
    });
    char text[8] = {};
    EXPECT_EQ(PA_GetTextLogField(&tag, 2, "rec", 3, text), 5);
    EXPECT_EQ(std::string(text, 5), "hello");
    size_t freed = 0;
    // In service 434 an fParam1 of 2 frees a handle. Two are expected, one for the copy of "rec"
    // and one for the host's text.
    for (const EngineBlock& b : CallsOf(434))
        freed += b.fParam1 == 2;
    EXPECT_EQ(freed, 2u);
    const EngineBlock sent = CallsOf(151).back();
    EXPECT_EQ(+sent.fParam1, reinterpret_cast<intptr_t>(&tag));
    EXPECT_EQ(+sent.fParam2, 2);

    // A null header still asks the host; this host serves no log.
    PA_GetLogInfo(nullptr);
    EXPECT_EQ(CallsOf(137).size(), 1u);
    EXPECT_EQ(PA_GetLastError(), eER_NoErr);
}

TEST_F(ProcessesTest, ADocumentWithoutABufferAnswersItsSizeAndIsFreed) {
    ServeHandles();
    ServeConversions();
    kzfixture::Answer(100, [](EngineBlock& b) {
        // The bytes stay unset because with a null buffer just the handle's size, 12, is used.
        Handle h = NewHandle(12);
        b.fHandle = reinterpret_cast<PA_Handle>(h);
    });
    EXPECT_EQ(PA_ReceiveDocumentFromServer("doc", nullptr), 12);
    EXPECT_EQ(+CallsOf(434).back().fParam1, 2);
    EXPECT_EQ(PA_ReceiveDataFromServer(1, 2, 3, nullptr), 0);
    EXPECT_EQ(PA_GetLastError(), eER_CallNotImplemented);
}

} // namespace
} // namespace kztest
