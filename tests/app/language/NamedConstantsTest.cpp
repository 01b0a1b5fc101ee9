// A named constant of a group below 15000 is stored by number, one of a group from 15000 on by
// its own name; a name that no constant has is left as it is.
#include <gtest/gtest.h>

#include <string>

#include "LanguageTestSupport.h"
#include "PascalStrings.h"
#include "language/FieldTokens.h"
#include "toolbox/core/StoredFields.h"

namespace {

constexpr ResType kNamedConstantsType = 0x4B7A4B23; // 'KzK#'

using kztest::Bytes;
using kztest::PStr;

// A string list of the items, written from the 'STR#' layout.
Bytes StringList(const std::vector<std::string>& items) {
    Bytes bytes(2, 0);
    Store16BE(bytes.data(), static_cast<uint16_t>(items.size()));
    for (const std::string& item : items) {
        bytes.push_back(static_cast<uint8_t>(item.size()));
        bytes.insert(bytes.end(), item.begin(), item.end());
    }
    return bytes;
}

std::string Encoded(int16_t group, int16_t item) {
    uint8_t bytes[5] = {2};
    Store16BE(bytes + 1, static_cast<uint16_t>(group));
    Store16BE(bytes + 3, static_cast<uint16_t>(item));
    return std::string(reinterpret_cast<const char*>(bytes), 5);
}

class NamedConstantsTest : public kztest::LanguageTest {};

struct ConstantRow {
    const char* name;
    bool known;
    std::string stored;
};

TEST_F(NamedConstantsTest, GroupsBelowTheNamedOnesAreStoredByNumber) {
    kztest::TopResourceFile file;
    file.Add(kNamedConstantsType, 14999, StringList({"Kz Red:l:1", "Kz Blue:l:2"}));
    file.Add(kNamedConstantsType, 15000, StringList({"Kz Late:s:late", "Kz Later:r:1.5"}));
    file.Add(kNamedConstantsType, 20, StringList({"", "x:i:1", "Kz Small:i:3"}));
    // A damaged list: the second item claims more bytes than there are.
    Bytes damaged = StringList({"Kz Cut:i:1", "Kz Lost:i:2"});
    damaged[2 + 11] = 200;
    file.Add(kNamedConstantsType, 30, damaged);
    const ConstantRow rows[] = {
        {"Kz Blue", true, Encoded(14999, 2)},
        {"KZ RED", true, Encoded(14999, 1)},
        {"kz small", true, Encoded(20, 3)},
        {"kz late", true, "Kz Late"},
        {"Kz Later", true, "Kz Later"},
        {"Kz Cut", true, Encoded(30, 1)},
        {"Kz Lost", false, "Kz Lost"},
        {"Unknown", false, "Unknown"},
        {"", false, ""},
    };
    for (const ConstantRow& row : rows) {
        PStr name(row.name);
        EXPECT_EQ(row.known, ResolveNamedConstant(name)) << row.name;
        EXPECT_EQ(row.stored, kztest::PascalText(name)) << row.name;
    }
}

} // namespace
