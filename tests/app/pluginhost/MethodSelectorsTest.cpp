// Token handles and project methods for plug-ins, through the dispatcher: the header this host
// writes and its byte-swapped form against hand-written bytes, the token walk over hand-written
// lines of every kind, refused versions and walks, the method list, runs by number that cannot
// be made, and null, freed and forged handles, which run nothing.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/TextEdit.h>

#include <cstring>
#include <string>
#include <vector>

#include "PascalStrings.h"
#include "language/MethodLookup.h"
#include "pluginhost/DispatchExternCall.h"
#include "pluginhost/TokenHandles.h"

namespace {

using Bytes = std::vector<uint8_t>;

template <typename T> T Value(T v) {
    return v;
}

Bytes BytesOf(Handle h) {
    const auto* p = reinterpret_cast<const uint8_t*>(*h);
    return Bytes(p, p + GetHandleSize(h));
}

Handle HandleOf(const Bytes& bytes) {
    Handle h = NewHandle(static_cast<Size>(bytes.size()));
    std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

Handle TextHandle(const std::string& text) {
    return HandleOf(Bytes(text.begin(), text.end()));
}

// The header as a little-endian host writes it, and the same in the other order.
const Bytes kHeader = {'N', 'K', 'O', 'T', 0x07, 0x08, 0, 0, 'N', 'R', 'T', 'X', 0, 0, 0, 0,
                       0,   0,   0,   0,   0,    0,    0, 0, 0,   0,   0,   0,   0, 0, 0, 0};
const Bytes kSwappedHeader = {'T', 'O', 'K', 'N', 0, 0, 0x08, 0x07, 'X', 'T', 'R', 'N', 0, 0, 0, 0,
                              0,   0,   0,   0,   0, 0, 0,    0,    0,   0,   0,   0,   0, 0, 0, 0};

// A token handle of this host's header and a line of the tokens (big-endian, this host's
// order).
Bytes TokenHandleBytes(const Bytes& tokens, const Bytes& header = kHeader) {
    Bytes h = header;
    const Bytes line = {
        0, 0, uint8_t(tokens.size() >> 8), uint8_t(tokens.size()), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0};
    h.insert(h.end(), line.begin(), line.end());
    h.insert(h.end(), tokens.begin(), tokens.end());
    h.insert(h.end(), {0, 0, 0, 0});
    return h;
}

TEST(TokenHandles, TheHeaderThisHostWritesAndItsSwappedForm) {
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the goldens are little-endian");
    Handle text = TextHandle("a:=1");
    EngineBlock block{};
    block.fHandle = text;
    DispatchExternCall(-82, &block);
    ASSERT_EQ(+block.fError, 0);
    Handle tokens = reinterpret_cast<Handle>(block.fParam1);
    ASSERT_NE(tokens, nullptr);
    const Bytes written = BytesOf(tokens);
    ASSERT_GT(written.size(), kHeader.size());
    EXPECT_EQ(Bytes(written.begin(), written.begin() + 32), kHeader);
    // Back to text, in a new text-edit record.
    EngineBlock detokenize{};
    detokenize.fParam1 = reinterpret_cast<intptr_t>(tokens);
    DispatchExternCall(-116, &detokenize);
    EXPECT_EQ(+detokenize.fError, 0);
    auto record = reinterpret_cast<TEHandle>(detokenize.fHandle);
    ASSERT_NE(record, nullptr);
    const Handle shown = (**record).hText;
    // The symbols' texts are the application's resources, which this binary does not load.
    const std::string shownText(*shown, size_t((**record).teLength));
    ASSERT_FALSE(shownText.empty());
    EXPECT_EQ(shownText.front(), 'a');
    EXPECT_EQ(shownText.back(), '1');
    TEDispose(record);

    EngineBlock swap{};
    swap.fHandle = tokens;
    DispatchExternCall(-162, &swap);
    ASSERT_EQ(+swap.fError, 0);
    const Bytes swapped = BytesOf(tokens);
    EXPECT_EQ(Bytes(swapped.begin(), swapped.begin() + 32), kSwappedHeader);
    // The line's used count is little-endian now.
    EXPECT_EQ(swapped[34], written[35]);
    EXPECT_EQ(swapped[35], written[34]);
    // Swapped back, the handle is what was written.
    DispatchExternCall(-162, &swap);
    ASSERT_EQ(+swap.fError, 0);
    EXPECT_EQ(BytesOf(tokens), written);
    DisposeHandle(tokens);
    DisposeHandle(text);
}

TEST(TokenHandles, AVersionBelowTheFirstHeaderOneIsRefused) {
    Bytes header = kHeader;
    header[4] = 0x00;
    header[5] = 0x06; // 0x0600
    Handle tokens = HandleOf(TokenHandleBytes({4, 0, 5, 0}, header));
    for (int32_t selector : {83, 84, 162}) {
        EngineBlock block{};
        block.fHandle = tokens;
        DispatchExternCall(-selector, &block);
        EXPECT_EQ(+block.fError, kTokenInconsistent) << selector;
    }
    EngineBlock detokenize{};
    detokenize.fParam1 = reinterpret_cast<intptr_t>(tokens);
    DispatchExternCall(-116, &detokenize);
    EXPECT_EQ(+detokenize.fError, kTokenInconsistent);
    // An empty record all the same.
    EXPECT_NE(Value(detokenize.fHandle), nullptr);
    TEDispose(reinterpret_cast<TEHandle>(detokenize.fHandle));
    DisposeHandle(tokens);
}

// One line per token kind, in this host's order, and the same after the walk.
struct WalkRow {
    const char* kind;
    Bytes before;
    Bytes after;
};
const std::vector<WalkRow> kWalkRows = {
    {"operator", {0, 0, 6, 0}, {0, 0, 6, 0}},
    {"command", {1, 0, 0x01, 0x02}, {1, 0, 0x02, 0x01}},
    {"parameter", {13, 0, 0x00, 0x03}, {13, 0, 0x03, 0x00}},
    {"string", {2, 0, 0, 0, 3, 'a', 'b', 'c'}, {2, 0, 0, 0, 3, 'a', 'b', 'c'}},
    {"real",
     {2, 0, 1, 0, 0x40, 0x00, 0x80, 0, 0, 0, 0, 0, 0, 0},
     {2, 0, 1, 0, 0x40, 0x00, 0x80, 0, 0, 0, 0, 0, 0, 0}},
    {"date", {2, 0, 4, 0, 0, 31, 0, 12, 0x07, 0xD0}, {2, 0, 4, 0, 31, 0, 12, 0, 0xD0, 0x07}},
    {"time", {2, 0, 11, 0, 0x01, 0x02, 0x03, 0x04}, {2, 0, 11, 0, 0x04, 0x03, 0x02, 0x01}},
    {"long", {2, 0, 9, 0, 0x00, 0x00, 0x01, 0x00}, {2, 0, 9, 0, 0x00, 0x01, 0x00, 0x00}},
    {"8-byte", {2, 0, 25, 0, 1, 2, 3, 4, 5, 6, 7, 8}, {2, 0, 25, 0, 4, 3, 2, 1, 8, 7, 6, 5}},
    {"field", {3, 0, 0, 2, 0, 1, 0, 2, 0, 7, 0, 9}, {3, 0, 2, 0, 1, 0, 2, 0, 7, 0, 9, 0}},
    {"variable", {9, 0, 3, 'a', 'b', 'c'}, {9, 0, 3, 'a', 'b', 'c'}},
    {"project method", {11, 0, 1, 'm'}, {11, 0, 1, 'm'}},
    {"routine", {22, 0, 5, 2, 0x27, 0x11, 0x00, 0x03}, {22, 0, 5, 2, 0x11, 0x27, 0x03, 0x00}},
    {"routine by name", {22, 0, 3, 'r', 'u', 'n'}, {22, 0, 3, 'r', 'u', 'n'}},
    {"comment", {23, 0, 0, 0, 2, 'h', 'i', 0}, {23, 0, 0, 0, 2, 'h', 'i', 0}},
    {"unresolved", {27, 0, 0, 0, 1, 'x'}, {27, 0, 0, 0, 1, 'x'}},
    {"no payload", {4, 0}, {4, 0}},
    {"kind 10 after a command", {1, 0, 0, 5, 10, 0, 0, 6}, {1, 0, 5, 0, 10, 0, 0, 6}},
};

TEST(TokenWalk, EveryKindSwapsWhatItHoldsAndWalksBack) {
    for (const WalkRow& row : kWalkRows) {
        Bytes tokens = row.before;
        EXPECT_TRUE(SwapTokenPayloads(tokens.data(), int32_t(tokens.size()), true, false))
            << row.kind;
        EXPECT_EQ(tokens, row.after) << row.kind;
        EXPECT_TRUE(SwapTokenPayloads(tokens.data(), int32_t(tokens.size()), false, false))
            << row.kind;
        EXPECT_EQ(tokens, row.before) << row.kind;
    }
}

TEST(TokenWalk, WhatTheWalkRefuses) {
    const struct {
        const char* what;
        Bytes tokens;
    } rows[] = {
        {"an unknown constant type", {2, 0, 7, 0, 0, 0}},
        {"kind 37", {37, 0}},
        {"kind 10 first", {10, 0, 0, 0}},
        {"a token past the count", {1, 0, 0}},
        {"a path longer than 5", {3, 0, 0, 1, 0, 1, 0, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"a name past the count", {9, 0, 9, 'a'}},
    };
    for (const auto& row : rows) {
        Bytes tokens = row.tokens;
        EXPECT_FALSE(SwapTokenPayloads(tokens.data(), int32_t(tokens.size()), true, false))
            << row.what;
    }
}

TEST(TokenHandles, AWalkPastTheCountAnswersMinus50AndChangesNothing) {
    Bytes bytes = TokenHandleBytes({1, 0, 0, 5});
    // The used count claims two bytes more than the tokens take.
    bytes[32 + 3] = 6;
    bytes.insert(bytes.end(), {0, 0});
    Handle tokens = HandleOf(bytes);
    EngineBlock block{};
    block.fHandle = tokens;
    DispatchExternCall(-162, &block);
    EXPECT_EQ(+block.fError, kTokenInconsistent);
    EXPECT_EQ(BytesOf(tokens), bytes);
    DisposeHandle(tokens);
}

// Null, freed and forged handles: -109 for the token services, nothing run or made for text.
TEST(TokenHandles, NullFreedAndForgedHandlesRunNothing) {
    Handle live = NewHandle(64);
    // Freed last, so that nothing made since takes its place.
    Handle freed = NewHandle(40);
    DisposeHandle(freed);
    char onStack[64] = {};
    std::memcpy(onStack, kHeader.data(), kHeader.size());
    const PA_Handle handles[] = {nullptr, freed, reinterpret_cast<Handle>(onStack),
                                 reinterpret_cast<Handle>(*live),
                                 reinterpret_cast<Handle>(uintptr_t{0x12345678})};
    for (PA_Handle h : handles) {
        for (int32_t selector : {83, 84, 162}) {
            EngineBlock block{};
            block.fHandle = h;
            DispatchExternCall(-selector, &block);
            EXPECT_EQ(+block.fError, kTokenHandleNull) << selector;
        }
        for (int32_t selector : {30, 31}) {
            PA_Variable result{};
            result.fType = eVK_Undefined;
            EngineBlock block{};
            block.fHandle = h;
            block.fParam1 = reinterpret_cast<intptr_t>(&result);
            DispatchExternCall(-selector, &block);
            EXPECT_EQ(+block.fError, 0) << selector;
            EXPECT_EQ(result.fType, eVK_Undefined) << selector;
        }
        EngineBlock tokenize{};
        tokenize.fHandle = h;
        tokenize.fParam1 = 77;
        DispatchExternCall(-82, &tokenize);
        EXPECT_EQ(Value(tokenize.fParam1), 0);
        // Last: the empty record it makes could take the freed handle's place.
        EngineBlock detokenize{};
        detokenize.fParam1 = reinterpret_cast<intptr_t>(h);
        DispatchExternCall(-116, &detokenize);
        EXPECT_EQ(+detokenize.fError, kTokenHandleNull);
        ASSERT_NE(Value(detokenize.fHandle), nullptr);
        TEDispose(reinterpret_cast<TEHandle>(detokenize.fHandle));
    }
    DisposeHandle(live);
}

// The project method list of the open structure: 44-byte records, the id at 32.
class MethodList : public ::testing::Test {
protected:
    void TearDown() override {
        SetProjectMethodList(nullptr, 0);
        if (fList) DisposeHandle(fList);
    }
    void Use(const std::vector<std::pair<std::string, int16_t>>& methods) {
        fList = NewHandleClear(Size(44 * methods.size()));
        for (size_t i = 0; i < methods.size(); ++i) {
            uint8_t* r = reinterpret_cast<uint8_t*>(*fList) + 44 * i;
            kztest::SetPascal(r, methods[i].first);
            r[32] = uint8_t(methods[i].second >> 8);
            r[33] = uint8_t(methods[i].second);
        }
        SetProjectMethodList(fList, int16_t(methods.size()));
    }
    Handle fList = nullptr;
};

TEST_F(MethodList, WithoutMethodsTheNamesAre34Bytes) {
    EngineBlock block{};
    block.fParam2 = 9;
    DispatchExternCall(-442, &block);
    EXPECT_EQ(+block.fError, 0);
    EXPECT_EQ(Value(block.fParam2), 0);
    Handle names = reinterpret_cast<Handle>(block.fHandle);
    Handle ids = reinterpret_cast<Handle>(block.fParam1);
    ASSERT_NE(names, nullptr);
    ASSERT_NE(ids, nullptr);
    Bytes expected(34, 0);
    expected[0] = 32;
    EXPECT_EQ(BytesOf(names), expected);
    EXPECT_EQ(BytesOf(ids), Bytes(2, 0));
    DisposeHandle(names);
    DisposeHandle(ids);
}

TEST_F(MethodList, NamesAndIdsInListOrder) {
    Use({{"Alpha", 1001}, {"Beta", 1002}});
    EngineBlock block{};
    DispatchExternCall(-442, &block);
    EXPECT_EQ(Value(block.fParam2), 2);
    Handle names = reinterpret_cast<Handle>(block.fHandle);
    Handle ids = reinterpret_cast<Handle>(block.fParam1);
    ASSERT_EQ(GetHandleSize(names), 34 + 64);
    ASSERT_EQ(GetHandleSize(ids), 6);
    EXPECT_EQ(kztest::PascalText(reinterpret_cast<uint8_t*>(*names) + 34), "Alpha");
    EXPECT_EQ(kztest::PascalText(reinterpret_cast<uint8_t*>(*names) + 66), "Beta");
    const auto* id = reinterpret_cast<const int16_t*>(*ids);
    EXPECT_EQ(id[0], 0);
    EXPECT_EQ(id[1], 1001);
    EXPECT_EQ(id[2], 1002);
    DisposeHandle(names);
    DisposeHandle(ids);
}

TEST_F(MethodList, ARunByNumberWithoutCellsReportsMinusOneParameters) {
    Use({{"Alpha", 1001}});
    EngineBlock block{};
    block.fParam1 = 1;
    block.fParam2 = 3;
    DispatchExternCall(-118, &block);
    EXPECT_EQ(+block.fError, 0);
    EXPECT_EQ(Value(block.fParam2), -1);
}

// The cells the plug-in claims must be in its live handle and the method in the list.
TEST_F(MethodList, ARunByNumberThatCannotBeMadeRunsNothing) {
    Use({{"Alpha", 1001}});
    Handle cells = NewHandleClear(2 * 260);
    (*cells)[1] = 7; // a flag byte, cleared only by a run
    // Freed last, so that nothing made since takes its place.
    Handle freed = NewHandle(260);
    DisposeHandle(freed);
    char onStack[3 * 260] = {};
    const struct {
        const char* what;
        intptr_t method;
        PA_Handle cells;
        intptr_t count;
    } rows[] = {
        {"method 0", 0, cells, 1},
        {"past the count", 2, cells, 1},
        {"more cells than the handle holds", 1, cells, 2},
        {"a negative count", 1, cells, -1},
        {"a freed handle", 1, freed, 0},
        {"a forged handle", 1, reinterpret_cast<Handle>(onStack), 1},
    };
    for (const auto& row : rows) {
        EngineBlock block{};
        block.fParam1 = row.method;
        block.fHandle = row.cells;
        block.fParam2 = row.count;
        DispatchExternCall(-118, &block);
        EXPECT_EQ(+block.fError, -1) << row.what;
        EXPECT_EQ(Value(block.fParam2), row.count) << row.what;
        EXPECT_EQ((*cells)[1], 7) << row.what;
    }
    DisposeHandle(cells);
}

} // namespace
