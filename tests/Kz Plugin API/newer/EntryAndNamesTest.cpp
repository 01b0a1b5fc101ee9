// The newer entry point's hand-shake, the Unicode block every call travels in, and the names
// written into and read back from fUName and fUString.
#include <cstddef>
#include <cstring>
#include <functional>
#include <string>

#include "NewerLibraryTest.h"

namespace kztest {
namespace {

using NewerEntryTest = NewerLibraryTest;

constexpr size_t kLevelOffset = 12 + sizeof(void*);
constexpr size_t kCallbackOffset = kLevelOffset + 4;
constexpr size_t kHandShakeSize = kCallbackOffset + sizeof(void*);

void Marker(int32_t, UnicodeEngineBlock*) {}

struct HandShakeRow {
    int32_t message;
    bool takes;
};

TEST_F(NewerEntryTest, TheHandShakeTouchesOnlyTheLevelAndTakesTheCallbackAfterIt) {
    static_assert(kHandShakeSize == 16 + 2 * sizeof(void*));
    const HandShakeRow rows[] = {{-1, true}, {-200, true}, {-2, false}, {1, false}, {-3, false}};
    for (const HandShakeRow& row : rows) {
        SCOPED_TRACE(row.message);
        gCallKz = kzfixture::RecordingUnicodeCallback;
        uint8_t block[kHandShakeSize];
        std::memset(block, 0xA5, sizeof block);
        UnicodeEngineProcPtr marker = Marker;
        std::memcpy(block + kCallbackOffset, &marker, sizeof marker);
        uint8_t before[kHandShakeSize];
        std::memcpy(before, block, sizeof block);
        intptr_t data = 7, result = 9;
        KazenPackex(row.message, block, &data, &result);
        EXPECT_EQ(PluginMainSelectors().back(), row.message);
        EXPECT_EQ(data, 7);
        EXPECT_EQ(result, 9);
        int32_t level = 0;
        std::memcpy(&level, block + kLevelOffset, sizeof level);
        if (row.takes) {
            EXPECT_EQ(level, 0x660);
            EXPECT_EQ(gCallKz, &Marker);
            std::memcpy(block + kLevelOffset, before + kLevelOffset, 4);
        } else {
            EXPECT_EQ(gCallKz, &kzfixture::RecordingUnicodeCallback);
        }
        EXPECT_EQ(std::memcmp(block, before, sizeof block), 0);
    }
    // The version is never asked: nothing reached the host.
    EXPECT_TRUE(kzfixture::Selectors().empty());
}

TEST_F(NewerEntryTest, AnOlderFunctionTravelsInTheOlderFieldsOfAClearedUnicodeBlock) {
    kzfixture::Answer(56, [](EngineBlock& b) { b.fParam2 = 0x0807; });
    EXPECT_EQ(PA_GetKzVersion(), 0x0807u);
    ASSERT_EQ(kzfixture::UnicodeCalls().size(), 1u);
    EXPECT_TRUE(kzfixture::Calls().empty());
    const kzfixture::UnicodeCallback& call = kzfixture::UnicodeCalls()[0];
    EXPECT_EQ(call.selector, -56);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&call.block);
    for (size_t i = 0; i < kUnicodeAreaSize; ++i)
        ASSERT_EQ(bytes[i], 0) << i;
    // The pointer blocks are always whole with this generation.
    EXPECT_EQ(kzpa::PointerBlockSize(), 42);
}

TEST_F(NewerEntryTest, SetsAndSelectionsKeepTheirFieldsAndTheHostsError) {
    kzfixture::AnswerUnicode(354, [](UnicodeEngineBlock& b) { b.fBlock.fError = 4001; });
    PA_Unichar name[] = {'S', 0};
    PA_CopyNamedSelection(7, name);
    EXPECT_EQ(PA_GetLastError(), eER_InvalidFileNumber);
    const UnicodeEngineBlock sent = CallsOf(354).at(0);
    EXPECT_EQ(+sent.fBlock.fTable, 7);
    EXPECT_EQ(+sent.fBlock.fManyToOne, 1);
    // The older fName stays empty: the name travels in fUName alone.
    EXPECT_EQ(+sent.fBlock.fName[0], 0);
    PA_UseSet(nullptr);
    EXPECT_EQ(PA_GetLastError(), eER_CallNotImplemented);
    EXPECT_EQ(CallsOf(29).at(0).fUName[0], 0);
}

TEST_F(NewerEntryTest, TheDragDescriptionEndsWithItsContext) {
    EXPECT_EQ(offsetof(PA_DragAndDropInfo, fDragContext), 78u);
    EXPECT_EQ(sizeof(PA_DragAndDropInfo), 78u + sizeof(void*));
    EXPECT_EQ(sizeof(PA_Unistring), 12u + sizeof(void*));
}

TEST_F(NewerEntryTest, BeforeAHandShakeACallComesBackUnserved) {
    gCallKz = nullptr;
    EXPECT_EQ(PA_GetMethodID(Units(3).data()), 0);
    EXPECT_EQ(PA_GetLastError(), eER_CallNotImplemented);
}

// Each function that sends a name, and the field it must arrive in.
struct NameRow {
    const char* function;
    int32_t service;
    bool inUString;
    std::function<void(const PA_Unichar*)> call;
};

TEST_F(NewerEntryTest, ANameOf300UnitsArrivesAs255UnitsAndAZero) {
    const NameRow rows[] = {
        {"PA_GetCommandID", 506, false, [](const PA_Unichar* n) { PA_GetCommandID(n); }},
        {"PA_GetMethodID", 508, false, [](const PA_Unichar* n) { PA_GetMethodID(n); }},
        {"PA_LocaliseString", 637, false, [](const PA_Unichar* n) { PA_LocaliseString(n, 1); }},
        {"PA_IsPasteboardDataAvailable", 621, false,
         [](const PA_Unichar* n) { PA_IsPasteboardDataAvailable(nullptr, n); }},
        {"PA_SetPasteboardData", 624, false,
         [](const PA_Unichar* n) { PA_SetPasteboardData(nullptr, n, nullptr, 0); }},
        {"PA_CopyNamedSelection", 354, false,
         [](const PA_Unichar* n) { PA_CopyNamedSelection(2, n); }},
        {"PA_UseNamedSelection", 355, false, [](const PA_Unichar* n) { PA_UseNamedSelection(n); }},
        {"PA_CreateSet", 28, false, [](const PA_Unichar* n) { PA_CreateSet(2, n); }},
        {"PA_AddToSet", 74, false, [](const PA_Unichar* n) { PA_AddToSet(2, n); }},
        {"PA_DeleteSet", 76, false, [](const PA_Unichar* n) { PA_DeleteSet(n); }},
        {"PA_DialKzSetPicture", 213, true,
         [](const PA_Unichar* n) { PA_DialKzSetPicture(3, n, nullptr); }},
    };
    const std::vector<PA_Unichar> longName = Units(300);
    const std::vector<PA_Unichar> kept(longName.begin(), longName.begin() + 255);
    for (const NameRow& row : rows) {
        SCOPED_TRACE(row.function);
        kzfixture::Reset();
        kzfixture::AnswerUnicode(row.service, [](UnicodeEngineBlock&) {});
        row.call(longName.data());
        const std::vector<UnicodeEngineBlock> sent = CallsOf(row.service);
        ASSERT_EQ(sent.size(), 1u);
        const PA_Unichar* field = row.inUString ? sent[0].fUString : sent[0].fUName;
        EXPECT_EQ(UpToZero(field), kept);
        EXPECT_EQ(field[255], 0);
        // A short name is copied whole.
        kzfixture::Reset();
        kzfixture::AnswerUnicode(row.service, [](UnicodeEngineBlock&) {});
        const std::vector<PA_Unichar> shortName = Units(4);
        row.call(shortName.data());
        const UnicodeEngineBlock again = CallsOf(row.service).at(0);
        EXPECT_EQ(UpToZero(row.inUString ? again.fUString : again.fUName),
                  std::vector<PA_Unichar>(shortName.begin(), shortName.begin() + 4));
    }
}

struct ReadBackRow {
    size_t hostUnits;
    bool terminated;
    size_t expected;
};

TEST_F(NewerEntryTest, ANameReadBackFromFUNameIsAtMost255UnitsAndAlwaysTerminated) {
    const ReadBackRow rows[] = {{0, true, 0}, {12, true, 12}, {255, true, 255}, {256, false, 255}};
    for (const ReadBackRow& row : rows) {
        SCOPED_TRACE(row.hostUnits);
        kzfixture::AnswerUnicode(507, [row](UnicodeEngineBlock& b) {
            const std::vector<PA_Unichar> units = Units(row.hostUnits);
            std::memcpy(b.fUName, units.data(), row.hostUnits * sizeof(PA_Unichar));
            if (row.terminated) b.fUName[row.hostUnits] = 0;
            b.fBlock.fError = 4001;
        });
        std::vector<PA_Unichar> buffer(300, 0xFFFF);
        PA_GetCommandName(42, buffer.data());
        EXPECT_EQ(UpToZero(buffer.data()).size(), row.expected);
        EXPECT_EQ(buffer[row.expected], 0);
        EXPECT_EQ(buffer[256], 0xFFFF);
        EXPECT_EQ(PA_GetLastError(), eER_NoErr);
        EXPECT_EQ(Value(CallsOf(507).back().fBlock.fParam1), 42);
    }
}

} // namespace
} // namespace kztest
