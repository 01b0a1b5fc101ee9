// The dispatcher's 608 entries against the selector lists by family, and the common steps every
// call takes: the sign of the selector, the real's conversion, the error reset, the unserved
// magnitudes and the semaphore fast path.
#include <gtest/gtest.h>
#include <kzmac/MacFP.h>

#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <vector>

#include "access/Semaphores.h"
#include "pluginhost/DispatchExternCall.h"
#include "shell/globals/MemoryHelpers.h"
#include "shell/processes/ProcessRecords.h"

namespace {

template <typename T> T Value(T v) {
    return v;
}

// clang-format off
// Every selector that some family serves, as written in the family lists.
const std::set<int> kFamilySelectors = {
    // records, fields and sets
    1, 2, 3, 4, 5, 6, 7, 8, 15, 16, 17, 18, 24, 25, 26, 27, 28, 29, 36, 40, 41, 42, 43, 44, 51, 73,
    74, 75, 76, 96, 559,
    // tables, fields, queries, order and log fields
    9, 10, 11, 12, 13, 14, 48, 49, 50, 131, 150, 151, 128,
    // variables, values and formats
    19, 20, 47, 61, 65, 125, 126, 135, 424, 514, 585, 586,
    // methods and tokens
    30, 31, 82, 83, 84, 116, 118, 162, 442,
    // processes, plug-in windows and semaphores
    66, 67, 68, 85, 94, 158, 414, 419, 422, 602, 603, 604, 605, 606,
    // host information and utilities
    56, 64, 112, 115, 121, 145, 146, 166, 169, 178, 179, 180, 305, 306, 508, 509, 510, 511, 512,
    513, 524, 525, 532, 536, 560,
    // handles
    433, 434, 441, 445, 446,
    // dialog services in the dispatcher
    200, 202, 204, 205, 206, 207, 208, 209, 210, 211, 212, 213, 214, 216, 217, 218, 219, 220, 224,
    225, 226, 227, 228, 229, 230, 231, 232, 233, 234, 236, 239, 240, 241, 242, 243, 245, 246, 247,
    249, 250, 251, 258, 259, 260, 261, 262, 308, 309, 327, 328, 329, 330, 331, 332, 333, 336, 337,
    338, 339, 340, 341, 359, 363, 381, 393, 394, 395, 405, 406, 409, 416, 425, 428, 447, 449, 515,
    587, 588, 589, 590, 594,
    // engine services in the dispatcher
    21, 22, 23, 45, 57, 69, 86, 87, 88, 89, 90, 91, 92, 93, 95, 97, 104, 113, 114, 117, 119, 120,
    122, 127, 129, 134, 136, 143, 144, 147, 148, 149, 156, 157, 161, 163, 164, 165, 174, 186, 248,
    255, 256, 257, 300, 301, 315, 316, 335, 343, 347, 348, 352, 355, 356, 362, 380, 384, 400, 401,
    403, 408, 410, 411, 412, 413, 418, 420, 421, 423, 426, 432, 435, 436, 437, 506, 507, 519, 520,
    521, 522, 523, 526, 527, 530, 531, 537, 550, 555, 556, 557, 558, 561, 562, 567, 591, 592, 595,
    596, 598, 599, 600, 607,
    // resources
    310, 311, 312, 313, 314, 317, 318, 319, 320, 321, 322, 323, 324, 325, 326, 342, 346, 392, 417,
    // dialog services by handler routines
    201, 203, 215, 221, 222, 223, 244, 252, 253, 358, 360, 361, 379, 385, 396, 397, 398, 399, 448,
    516,
    // table and field lists
    235, 237, 238, 263, 302, 303, 353, 354, 382, 383, 517, 528, 529,
    // table and field lists, structure editing, selections to arrays, array sorts
    238, 263, 302, 303, 353, 354, 382, 383, 517, 528, 529, 349, 350, 351, 504, 518, 553,
    // printing
    130, 581, 582, 583, 584,
    // environment, folders and user interface
    153, 264, 307, 334, 357, 407, 427, 438, 505, 551, 552, 563, 564, 565, 566,
};

const std::set<int> kNoOpSelectors = {
    39, 52, 53, 54, 55, 58, 59, 62, 63, 70, 71, 72, 77, 78, 79, 100, 101, 105, 154, 155, 168, 304,
    344, 345, 402, 415, 439, 500, 501, 502, 503, 533, 534, 535, 538, 539, 554, 593, 597, 601, 602,
    603, 604,
};

const std::set<int> kBlockedSelectors = {
    1, 2, 3, 4, 5, 6, 7, 8, 15, 16, 17, 18, 24, 25, 26, 27, 28, 29, 36, 40, 41, 42, 43, 44, 51, 73,
    74, 75, 76, 559, 13, 14, 48, 49, 19, 20, 30, 31, 166, 57,
};

// The host information and utility selectors, as their list gives them.
const std::set<int> kHostUtilitySelectors = {
    56, 64, 112, 115, 121, 145, 146, 166, 169, 178, 179, 180, 305, 306, 508, 509, 510, 511, 512,
    513, 524, 525, 532, 536, 560,
};

// The engine services answered in the dispatcher, as their list gives them.
const std::set<int> kEngineServiceSelectors = {
    21, 22, 23, 45, 57, 69, 86, 87, 88, 89, 90, 91, 92, 93, 95, 97, 104, 113, 114, 117, 119, 120,
    122, 127, 129, 134, 136, 143, 144, 147, 148, 149, 156, 157, 161, 163, 164, 165, 174, 186, 248,
    255, 256, 257, 300, 301, 315, 316, 335, 343, 347, 348, 352, 355, 356, 362, 380, 384, 400, 401,
    403, 408, 410, 411, 412, 413, 418, 420, 421, 423, 426, 432, 435, 436, 437, 506, 507, 519, 520,
    521, 522, 523, 526, 527, 530, 531, 537, 550, 555, 556, 557, 558, 561, 562, 567, 591, 592, 595,
    596, 598, 599, 600, 607,
};

// Of those two lists, the selectors that still answer unserved, each with what it waits for.
const std::map<int, const char*> kStillUnserved = {
    {166, "the selection range to variables of the record commands"},
    {180, "the drags of external windows and of form areas"},
    {524, "the drag-and-drop properties of areas"},
    {525, "the drag-and-drop properties of areas"},
    {532, "the compiled code's name resolution"},
    {536, "the drag-and-drop properties of form objects"},
    {113, "nothing: no reference into the storage engine's state is handed out"},
    {134, "nothing: the flag it sets is no part of the window layer"},
    {163, "nothing: the fourth colour names no global of the shell"},
    {352, "the structure check of one table"},
    {401, "nothing: the conversion routines have no form a plug-in can call"},
    {408, "nothing: the window-layer call it reaches is no part of the window layer"},
    {555, "the printing selectors' print record"},
    {562, "a picture walk that only reads"},
    {600, "nothing: no byte follows the focusable flag in a window record"},
};

// What this build serves of the other families; every other selector of theirs answers
// unserved until its family is built.
const std::set<int> kServedOfOtherFamilies = {
    47, 61, 357, 427, 433, 434, 441, 445, 446, 551, 565, 566, 605,
    // variables by name and by pointer, the forms' variable requests, string conversions
    19, 20, 65, 125, 126, 135, 424, 514, 585, 586,
    // methods and tokens
    30, 31, 82, 83, 84, 116, 118, 162, 442,
    // environment and user interface
    153, 264, 307, 334, 407, 438, 505, 563, 564,
    // resources
    310, 311, 312, 313, 314, 317, 318, 319, 320, 321, 322, 323, 324, 325, 326, 392, 417, 342, 346,
    // dialogs on host forms, with the alerts, the event wait and the plain window beside them
    200, 449, 202, 336, 359, 363, 381, 216, 226, 227, 233, 234, 258, 259, 261, 262, 394, 395, 405,
    409, 425, 515, 220, 249, 250, 204, 251, 232, 337, 340, 341, 329, 330, 393, 416, 428, 214, 447,
    406, 260, 205, 206, 207, 208, 209, 210, 211, 212, 230, 231, 338, 339, 308, 309, 213, 228, 331,
    239, 327, 245, 587, 589, 229, 332, 240, 328, 246, 247, 588, 590, 218, 333, 219, 217, 594, 242,
    243, 224, 225, 241, 236, 201, 203, 385, 358, 448, 215, 221, 222, 223, 244, 252, 253, 396, 397,
    398, 399, 516, 360, 361, 379,
    // table and field lists, structure editing, selections to arrays, array sorts
    235, 237, 238, 263, 302, 303, 353, 354, 382, 383, 517, 528, 529, 349, 350, 351, 504, 518, 553,
    // printing
    130, 581, 582, 583, 584,
    // records, fields and sets; tables and fields
    1, 2, 3, 4, 5, 6, 7, 8, 15, 16, 17, 18, 28, 29, 36, 40, 41, 42, 43, 44, 51, 73, 74, 75, 76, 96,
    559, 26, 27, 9, 10, 11, 12, 131, 150, 151, 128, 14, 13, 24, 25, 50, 48, 49,
    // processes, plug-in windows and the file digest
    66, 67, 68, 85, 94, 158, 414, 419, 422, 606,
};
// Served although the maintenance application leaves them unanswered: the text comparison and
// the current page that plug-ins of the newer generation call.
const std::set<int> kServedForTheNewerGeneration = {60, 80};
// clang-format on

bool InHostUtilitiesOrEngineServices(int s) {
    return kHostUtilitySelectors.count(s) == 1 || kEngineServiceSelectors.count(s) == 1;
}

TEST(SelectorTable, EveryEntryFollowsTheFamilyLists) {
    for (int s = 0; s < kSelectorCount; ++s) {
        const SelectorInfo info = DescribeSelector(s);
        EXPECT_EQ(DescribeSelector(-s).kind, info.kind) << s;
        EXPECT_EQ(info.blocked, kBlockedSelectors.count(s) == 1) << s;
        if (kNoOpSelectors.count(s)) {
            EXPECT_EQ(info.kind, SelectorKind::kNoOp) << s;
        } else if (InHostUtilitiesOrEngineServices(s)) {
            EXPECT_EQ(info.kind,
                      kStillUnserved.count(s) ? SelectorKind::kUnserved : SelectorKind::kServed)
                << s;
        } else if (kServedForTheNewerGeneration.count(s)) {
            EXPECT_EQ(info.kind, SelectorKind::kServed) << s;
        } else if (kServedOfOtherFamilies.count(s)) {
            EXPECT_EQ(info.kind, SelectorKind::kServed) << s;
            EXPECT_EQ(kFamilySelectors.count(s), 1u) << s;
        } else {
            EXPECT_EQ(info.kind, SelectorKind::kUnserved) << s;
        }
    }
    for (int s : kServedOfOtherFamilies) {
        EXPECT_EQ(kNoOpSelectors.count(s), 0u) << s;
        EXPECT_FALSE(InHostUtilitiesOrEngineServices(s)) << s;
    }
    for (const auto& [s, waitsFor] : kStillUnserved)
        EXPECT_TRUE(InHostUtilitiesOrEngineServices(s)) << s << ": " << waitsFor;
    // Both lists are among the families'.
    for (int s : kHostUtilitySelectors)
        EXPECT_EQ(kFamilySelectors.count(s), 1u) << s;
    for (int s : kEngineServiceSelectors)
        EXPECT_EQ(kFamilySelectors.count(s), 1u) << s;
    EXPECT_EQ(kHostUtilitySelectors.size(), 25u);
    EXPECT_EQ(kEngineServiceSelectors.size(), 103u);
}

TEST(SelectorTable, MagnitudesBeyondTheTableAreUnserved) {
    for (int32_t s :
         {608, -608, 611, 675, -675, 100000, std::numeric_limits<int32_t>::max(),
          std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min() + 1}) {
        EXPECT_EQ(DescribeSelector(s).kind, SelectorKind::kUnserved) << s;
        EngineBlock block{};
        block.fError = 5;
        block.fParam1 = 123;
        DispatchExternCall(s, &block);
        EXPECT_EQ(+block.fError, eER_CallNotImplemented) << s;
        EXPECT_EQ(Value(block.fParam1), 123) << s;
        EXPECT_EQ(+block.fNativeReal, s < 0 ? 1 : 0) << s;
    }
}

// The extended real held in fReal and the filler.
extended80 ExtendedOf(const EngineBlock& block) {
    extended80 x;
    std::memcpy(&x, reinterpret_cast<const uint8_t*>(&block) + offsetof(EngineBlock, fReal),
                sizeof x);
    return x;
}
void SetExtended(EngineBlock& block, double value) {
    extended80 x;
    dtox80(&value, &x);
    std::memcpy(reinterpret_cast<uint8_t*>(&block) + offsetof(EngineBlock, fReal), &x, sizeof x);
}

TEST(SelectorTable, APositiveSelectorCarriesAnExtendedRealANegativeOneADouble) {
    // 47 formats the real: with 47 it arrives and leaves extended, with -47 as a double.
    EngineBlock positive{};
    positive.fParam1 = 1;
    SetExtended(positive, 2.5);
    DispatchExternCall(47, &positive);
    EXPECT_EQ(+positive.fError, 0);
    EXPECT_EQ(+positive.fNativeReal, 0);
    const extended80 after = ExtendedOf(positive);
    EXPECT_EQ(x80tod(&after), 2.5);
    ASSERT_GE(positive.fString[0], 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(positive.fString + 1), positive.fString[0]),
              "2.5");

    EngineBlock native{};
    native.fParam1 = 1;
    native.fReal = 2.5;
    DispatchExternCall(-47, &native);
    EXPECT_EQ(+native.fError, 0);
    EXPECT_EQ(+native.fNativeReal, 1);
    EXPECT_EQ(Value(native.fReal), 2.5);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(native.fString + 1), native.fString[0]), "2.5");
}

TEST(SelectorTable, SomeSelectorsKeepTheRealAsItIs) {
    struct Row {
        int32_t selector;
        bool convertedOnEntry;
        bool convertedOnExit;
    };
    // 154 and 155 are no-ops; 56 answers host information.
    for (const Row& row : {Row{154, false, true}, Row{155, true, false}, Row{56, false, false},
                           Row{39, true, true}}) {
        EngineBlock block{};
        uint8_t pattern[10];
        const double one = 1.0;
        extended80 x;
        dtox80(&one, &x);
        std::memcpy(pattern, &x, sizeof pattern);
        std::memcpy(reinterpret_cast<uint8_t*>(&block) + offsetof(EngineBlock, fReal), pattern,
                    sizeof pattern);
        EngineBlock expected = block;
        if (row.convertedOnEntry && !row.convertedOnExit) {
            expected.fReal = 1.0; // left as the double the entry made
        } else if (!row.convertedOnEntry && row.convertedOnExit) {
            // The bytes read as a double on exit and written back as an extended.
            double asDouble;
            std::memcpy(&asDouble, pattern, sizeof asDouble);
            SetExtended(expected, asDouble);
        }
        DispatchExternCall(row.selector, &block);
        EXPECT_EQ(std::memcmp(reinterpret_cast<uint8_t*>(&block) + offsetof(EngineBlock, fReal),
                              reinterpret_cast<uint8_t*>(&expected) + offsetof(EngineBlock, fReal),
                              10),
                  0)
            << row.selector;
    }
}

TEST(SelectorTable, NoOpsClearTheErrorAndChangeNothingElse) {
    for (int s : kNoOpSelectors) {
        EngineBlock block{};
        std::memset(&block, 0x5A, sizeof block);
        block.fNativeReal = 1;
        DispatchExternCall(-s, &block);
        EngineBlock expected;
        std::memset(&expected, 0x5A, sizeof expected);
        expected.fNativeReal = 1;
        expected.fError = 0;
        EXPECT_EQ(std::memcmp(&block, &expected, sizeof block), 0) << s;
    }
}

TEST(SelectorTable, TheDispatcherRestoresTheReserveFlagAndTheLockWaitCount) {
    gReserveAllowed = true;
    gLockWaitCount = 3;
    gLastError = -43;
    EngineBlock block{};
    DispatchExternCall(-91, &block);
    EXPECT_TRUE(gReserveAllowed);
    EXPECT_EQ(gLockWaitCount, 3);
    EXPECT_EQ(gLastError, 0);
    gLockWaitCount = 0;
}

TEST(SelectorTable, ARestrictedProcessHasTheBlockedSelectorsRefusedSilently) {
    taskuser process;
    EXPECT_EQ(process.restrictedCallbacks, 0); // a new record is not restricted
    process.processNumber = 4;
    process.free = 0;
    gCurrentProcessRecord = &process;
    struct Row {
        bool restricted;
        bool blockedAnswer; // the blocked selectors do nothing and answer 0
    };
    for (const Row& row : {Row{false, false}, Row{true, true}}) {
        process.restrictedCallbacks = row.restricted;
        for (int s : kBlockedSelectors) {
            EngineBlock block;
            std::memset(&block, 0x5A, sizeof block);
            block.fNativeReal = 1;
            // A selector that runs follows the block's addresses: they name nothing here.
            if (!row.restricted) {
                block.fHandle = nullptr;
                block.fParam1 = block.fParam2 = block.fParam3 = block.fParam4 = 0;
            }
            EngineBlock expected = block;
            DispatchExternCall(-s, &block);
            // Unrestricted, they run: the served ones answer what their handler finds (the
            // record family a bad table without a database), the others are unserved.
            const bool served = DescribeSelector(s).kind == SelectorKind::kServed;
            if (row.blockedAnswer) {
                expected.fError = 0;
                EXPECT_EQ(std::memcmp(&block, &expected, sizeof block), 0) << s;
            } else if (served) {
                EXPECT_NE(+block.fError, eER_CallNotImplemented) << s;
            } else {
                EXPECT_EQ(+block.fError, eER_CallNotImplemented) << s;
            }
            EngineBlock positive{};
            positive.fError = 3;
            DispatchExternCall(s, &positive);
            if (row.blockedAnswer)
                EXPECT_EQ(+positive.fError, 0) << s;
            else if (served)
                EXPECT_NE(+positive.fError, eER_CallNotImplemented) << s;
            else
                EXPECT_EQ(+positive.fError, eER_CallNotImplemented) << s;
        }
        // The other selectors run as ever.
        EngineBlock current{};
        DispatchExternCall(-91, &current);
        EXPECT_EQ(+current.fError, 0);
        EXPECT_EQ(Value(current.fParam1), 4);
        EngineBlock unserved{};
        DispatchExternCall(-32, &unserved);
        EXPECT_EQ(+unserved.fError, eER_CallNotImplemented);
    }
    // Without a current process nothing is restricted.
    gCurrentProcessRecord = nullptr;
    EngineBlock none{};
    none.fError = 3;
    DispatchExternCall(-19, &none);
    EXPECT_EQ(+none.fError, 0);
}

TEST(SelectorTable, PositiveSemaphoreSelectorsTakeTheFastPath) {
    ASSERT_FALSE(SemaphoreListExists());
    EngineBlock block{};
    block.fError = 9;
    block.fName[0] = 1;
    block.fName[1] = 'a';
    DispatchExternCall(602, &block);
    EXPECT_EQ(Value(block.fParam1), 1);
    EXPECT_EQ(+block.fError, -1);
    EXPECT_EQ(+block.fNativeReal, 0);

    EngineBlock negative{};
    negative.fError = 9;
    negative.fName[0] = 1;
    negative.fName[1] = 'a';
    DispatchExternCall(-602, &negative);
    EXPECT_EQ(+negative.fError, 0);
    EXPECT_EQ(Value(negative.fParam1), 0);

    EngineBlock state{};
    state.fParam2 = 7;
    DispatchExternCall(604, &state);
    EXPECT_EQ(Value(state.fParam2), 0);
    EXPECT_EQ(+state.fError, -1);
}

} // namespace
