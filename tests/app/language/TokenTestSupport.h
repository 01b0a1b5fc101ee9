// A small structure for the tokenizer's, detokenizers' and checker's tests: tables with fields
// and subtables five levels deep, as descriptors, a table list and table names; and the command
// names of a test STR# 8.
#pragma once

#include <kzmac/MacTypes.h>

#include <string>
#include <vector>

#include "LanguageTestSupport.h"
#include "language/LanguageNames.h"
#include "language/TokenFormat.h"

namespace kztest {

// Table 1 "Customers": 1 Name, 2 City, 3 Age, 4 Notes, 5 Orders (subtable). Orders: 1 Item,
// 2 Lines (subtable), 3 Qty. Lines: 1 Code, 2 Parts (subtable), 3 Price. Parts: 1 P1, 2 Deep
// (subtable). Deep: 1 D1, 2 Deeper (subtable). Deeper: 1 E1, 2 Deepest (subtable). Deepest:
// 1 F1. Table 2 "Invoices": 1 Number, 2 Total.
class TestStructure {
public:
    TestStructure();
    ~TestStructure();
    TestStructure(const TestStructure&) = delete;
    TestStructure& operator=(const TestStructure&) = delete;

    const StructureNames* Names() const { return &fNames; }
    Handle Table(int t) const { return fTables[size_t(t - 1)]; }
    Handle Orders() const { return fSubtables[0]; }
    Handle Lines() const { return fSubtables[1]; }
    Handle Deepest() const { return fSubtables[5]; }
    void SetDefaultTable(int16_t t) { fNames.defaultTable = t; }

private:
    StructureNames fNames;
    std::vector<Handle> fTables;
    std::vector<Handle> fSubtables;
};

// Command names of STR# 8 in a resource file on top of the chain, with the sorted index built:
// 1 "Abs", 2 "Length", 3 "ALL RECORDS", 4 "@hidden", 5 "Substring"; or the names given, item 1
// first.
class TestCommands {
public:
    TestCommands();
    explicit TestCommands(const std::vector<std::string>& names);
    ~TestCommands();

private:
    TopResourceFile fFile;
};

// The line of a text, tokenized.
Handle Tokenized(const TestStructure* s, Handle fields, const std::string& text,
                 bool noDefaultTable = false);
// The tokens of a line, as the records CopyLineTokenHeader gives.
std::vector<MethodToken> TokensOf(Handle line);
// The token bytes of a line (the used count's worth after the header).
std::vector<uint8_t> TokenBytes(Handle line);
// The detokenized text of a line.
std::string TextOf(const TestStructure* s, Handle fields, Handle line);

} // namespace kztest
