/*
 * Builds in memory what the language tests tokenize against, and wraps the line calls so that
 * tests can compare plain vectors and strings. TestStructure makes field descriptors, a table list
 * and table names and hands them out as StructureNames, while TestCommands puts a string list into
 * a resource file and builds the command lists from it. Tokenized makes a line with those names,
 * TokensOf and TokenBytes read it back, and TextOf turns it into text again. The caller disposes
 * of the line it gets from Tokenized.
 */
#include "TokenTestSupport.h"

#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>

#include <cstring>

#include "Bytes.h"
#include "language/LineChecks.h"
#include "language/LineTokens.h"
#include "language/TokenTexts.h"
#include "language/Tokenizer.h"
#include "shell/lifecycle/CommandLists.h"
#include "storage/Tables.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"

namespace kztest {

namespace {

struct FieldSpec {
    const char* name;
    FieldType type;
    Handle subtable;
};

// Fields are numbered from 1 and the table number is stored high byte first. The field count goes
// into its low byte alone, so at most 255 fields fit. A subtable is stored as a 32-bit reference,
// so its handle must exist before the table that holds it is described.
Handle Descriptor(int16_t table, const std::vector<FieldSpec>& fields) {
    Bytes b(size_t(kTableDescriptorHeaderSize + kFieldDescriptorSize * int(fields.size())), 0);
    b[kTdFieldCount + 1] = uint8_t(fields.size());
    b[kTdTableNumber] = uint8_t(table >> 8);
    b[kTdTableNumber + 1] = uint8_t(table);
    for (size_t i = 0; i < fields.size(); ++i) {
        uint8_t* f = b.data() + FieldDescriptorOffset(int32_t(i + 1));
        f[0] = uint8_t(std::strlen(fields[i].name));
        std::memcpy(f + 1, fields[i].name, f[0]);
        f[kFdType] = uint8_t(fields[i].type);
        if (fields[i].subtable) Store32BE(f + kFdSubtable, ToRef32(fields[i].subtable));
    }
    return NewHandleWith(b);
}

Bytes StringList(const std::vector<std::string>& items) {
    Bytes b = {uint8_t(items.size() >> 8), uint8_t(items.size())};
    for (const std::string& s : items) {
        b.push_back(uint8_t(s.size()));
        b.insert(b.end(), s.begin(), s.end());
    }
    return b;
}

} // namespace

TestStructure::TestStructure() {
    const FieldType A = FieldType::kAlpha;
    const FieldType S = FieldType::kSubtable;
    // The innermost table comes first, since each parent stores a reference to its child.
    Handle deepest = Descriptor(0, {{"F1", A, nullptr}});
    Handle deeper = Descriptor(0, {{"E1", A, nullptr}, {"Deepest", S, deepest}});
    Handle deep = Descriptor(0, {{"D1", A, nullptr}, {"Deeper", S, deeper}});
    Handle parts = Descriptor(0, {{"P1", A, nullptr}, {"Deep", S, deep}});
    Handle lines = Descriptor(
        0, {{"Code", A, nullptr}, {"Parts", S, parts}, {"Price", FieldType::kReal, nullptr}});
    Handle orders = Descriptor(0, {{"Item", A, nullptr}, {"Lines", S, lines}, {"Qty", A, nullptr}});
    // Orders(), Lines() and Deepest() read places 0, 1 and 5, so this order must stay.
    fSubtables = {orders, lines, parts, deep, deeper, deepest};
    fTables.push_back(Descriptor(1, {{"Name", A, nullptr},
                                     {"City", A, nullptr},
                                     {"Age", FieldType::kLongInteger, nullptr},
                                     {"Notes", FieldType::kText, nullptr},
                                     {"Orders", S, orders}}));
    fTables.push_back(
        Descriptor(2, {{"Number", A, nullptr}, {"Total", FieldType::kReal, nullptr}}));
    fNames.tableList = NewTableList(2);
    for (int t = 1; t <= 2; ++t)
        GetTableEntry(fNames.tableList, t)->fDescriptor = ToRef32(fTables[size_t(t - 1)]);
    // Each name has a slot of 32 bytes, a length byte and then the characters: 9 and "Customers"
    // at 0, 8 and "Invoices" at 32.
    Bytes names(64, 0);
    for (int t = 0; t < 2; ++t) {
        const char* name = t == 0 ? "Customers" : "Invoices";
        names[size_t(32 * t)] = uint8_t(std::strlen(name));
        std::memcpy(names.data() + 32 * t + 1, name, std::strlen(name));
    }
    fNames.tableNames = NewHandleWith(names);
}

TestStructure::~TestStructure() {
    for (Handle h : fTables)
        DisposeHandle(h);
    for (Handle h : fSubtables)
        DisposeHandle(h);
    DisposeHandle(fNames.tableList);
    DisposeHandle(fNames.tableNames);
}

TestCommands::TestCommands()
    : TestCommands(
          std::vector<std::string>{"Abs", "Length", "ALL RECORDS", "@hidden", "Substring"}) {}

TestCommands::TestCommands(const std::vector<std::string>& names) {
    fFile.Add(0x53545223, 8, StringList(names));
    BuildCommandAndThemeLists();
    ForgetCommandNameOffsets();
}

// The body runs before fFile is destroyed, so the lists are reset while their resource file is
// still there.
TestCommands::~TestCommands() {
    ResetCommandLists();
    ForgetCommandNameOffsets();
}

Handle Tokenized(const TestStructure* s, Handle fields, const std::string& text,
                 bool noDefaultTable) {
    Handle line = NewHandleClear(kLineOverhead);
    TokenizeMethodLine(s ? s->Names() : nullptr, fields, line,
                       reinterpret_cast<const uint8_t*>(text.data()), int32_t(text.size()),
                       noDefaultTable);
    return line;
}

std::vector<MethodToken> TokensOf(Handle line) {
    std::vector<MethodToken> out;
    int32_t position = 0;
    for (;;) {
        MethodToken t;
        CopyLineTokenHeader(line, &t, &position);
        if (TokenKindOf(t) == kTokenEndOfLine) break;
        out.push_back(t);
    }
    return out;
}

std::vector<uint8_t> TokenBytes(Handle line) {
    const Bytes all = HandleBytes(line);
    const int32_t used = LineUsedCount(line);
    // A used count of 0 or -1 gives no bytes, and neither does one that reaches past the block.
    if (used <= 0 || all.size() < size_t(16 + used)) return {};
    return Bytes(all.begin() + 16, all.begin() + 16 + used);
}

std::string TextOf(const TestStructure* s, Handle fields, Handle line) {
    Handle text = nullptr;
    int32_t start = 0, length = 0;
    DetokenizeLineToText(s ? s->Names() : nullptr, fields, line, &text, -1, &start, &length);
    std::string out = HandleText(text);
    if (text) DisposeHandle(text);
    return out;
}

} // namespace kztest
