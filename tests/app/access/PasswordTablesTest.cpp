// The password tables: goldens of the stored resources written by hand, the older form, the
// legacy rule, crafted tables, lookups and the user list.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <bit>
#include <cstring>
#include <functional>

#include "AccessTestSupport.h"
#include "PascalStrings.h"
#include "access/PasswordTables.h"
#include "dbfiles/PseudoResFile.h"
#include "dbfiles/PseudoResources.h"
#include "dbfiles/ScrambleKeys.h"
#include "dbfiles/ValueStream.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"

namespace {

using namespace kzaccesstest;
using kztest::Hex;
using kztest::PStr;

const ResType kPAKz = kzpseudotest::Code("PAKz");
const ResType kPRKz = kzpseudotest::Code("PRKz");

// One designer without a password, no groups: list 0 as the resource holds it unscrambled.
const char* const kOneDesigner =
    "A0A0 0001 0000"
    " 00000000"                                                           // status
    " 08 44657369676E6572 0000000000000000000000000000000000000000000000" // name
    " 00 000000000000000000000000000000"                                  // password
    " 00 00000000000000000000000000000000000000000000000000000000000000"  // 2nd name
    " FFFFFFFFFFFFFFFF FFFFFFFFFFFFFFFF"                                  // reserved
    " 0007 0001 0002 07D3 00000000";                                      // counter…
const char* const kEmptyList = "A0A0 0000 0000";

Bytes RecordBytes(Handle record) {
    return kztest::HandleBytes(record);
}

class PasswordTablesTest : public AccessTest {
protected:
    void TearDown() override {
        DisposePasswordTables(tables);
        AccessTest::TearDown();
    }
    PasswordTables tables;
};

TEST_F(PasswordTablesTest, OneDesignerIsStoredAsHeaderAndOneRecordAndAnEmptyList) {
    ASSERT_EQ(Hex(kOneDesigner), Table({{"Designer", "", ""}}, {})) << "the helper's layout";
    PutTables(Hex(kOneDesigner), Hex(kEmptyList));
    ASSERT_EQ(noErr, LoadPasswordTables(tables, 1));
    EXPECT_TRUE(tables.loaded);
    EXPECT_FALSE(tables.damaged);
    EXPECT_EQ(1, tables.userCounts[0]);
    EXPECT_EQ(0, tables.groupCounts[0]);
    EXPECT_EQ(0, tables.userCounts[1]);
    EXPECT_EQ(0, tables.groupCounts[1]);
    ASSERT_NE(nullptr, tables.users[1]) << "empty lists are empty handles";
    EXPECT_EQ(0, GetHandleSize(tables.users[1]));
    const Bytes golden = Hex(kOneDesigner);
    EXPECT_EQ(Bytes(golden.begin() + 6, golden.end()), RecordBytes(GetUserRecordById(tables, 1)));

    // Saved into a structure that has no tables yet: both resources are made.
    CPseudoResFile* other = CreateFile("Other");
    ASSERT_NE(nullptr, other);
    PseudoSetStructureFile(other);
    ASSERT_EQ(noErr, SavePasswordChanges(tables));
    std::swap(structure, other);
    const Bytes list0 = Stored(kPAKz, 0), list1 = Stored(kPAKz, 1);
    std::swap(structure, other);
    PseudoSetStructureFile(structure);
    EXPECT_EQ(size_t{6 + 112}, list0.size());
    EXPECT_EQ(size_t{6}, list1.size());
    EXPECT_EQ(kztest::ToHex(Xor(Hex(kOneDesigner), kDefaultTableKey)), kztest::ToHex(list0));
    EXPECT_EQ(kztest::ToHex(Xor(Hex(kEmptyList), kDefaultTableKey)), kztest::ToHex(list1));
    EXPECT_TRUE(dialogs.alerts.empty());
}

TEST_F(PasswordTablesTest, AnotherTableKeyChangesTheBytesAndRoundTrips) {
    PutTables(Table({{"Designer", "sesame", "D."}, {"Admin", "x", ""}}, {{"Staff", {2}}}),
              Table({{"Remote", "", ""}}, {}));
    ASSERT_EQ(noErr, LoadPasswordTables(tables, 1));
    const Bytes admin = RecordBytes(GetUserRecordById(tables, 2));
    const Bytes staff = RecordBytes(GetGroupRecordById(tables, 15001));
    const Bytes other = Hex("01 02 03 04 05 06 07 08 09 0A 0B 0C 0D");
    unsigned char key[1 + 13];
    key[0] = 13;
    std::memcpy(key + 1, other.data(), 13);
    SetPasswordTableKey(key);
    ASSERT_EQ(noErr, SavePasswordChanges(tables));
    const Bytes plain = Table({{"Designer", "sesame", "D."}, {"Admin", "x", ""}}, {{"Staff", {2}}});
    EXPECT_EQ(Xor(plain, other), Stored(kPAKz, 0));
    EXPECT_NE(Xor(plain, kDefaultTableKey), Stored(kPAKz, 0));
    PasswordTables again;
    ASSERT_EQ(noErr, LoadPasswordTables(again, 1));
    EXPECT_EQ(admin, RecordBytes(GetUserRecordById(again, 2)));
    EXPECT_EQ(staff, RecordBytes(GetGroupRecordById(again, 15001)));
    EXPECT_EQ(1, again.userCounts[1]);
    DisposePasswordTables(again);
    // Read with the default key, the same bytes are no table.
    SetPasswordTableKey(nullptr);
    PasswordTables wrong;
    EXPECT_NE(noErr, LoadPasswordTables(wrong, 1));
    DisposePasswordTables(wrong);
}

TEST_F(PasswordTablesTest, TheOlderFormIsConvertedWhenLoaded) {
    // Status, name, password, a 16-byte second name of 15 characters, then 28 bytes.
    Bytes old = Hex("0001 0001"); // one user, one group; no marker
    Bytes record(96, 0);
    record[4] = 3;
    std::memcpy(record.data() + 5, "Old", 3);
    const Bytes password = Xor(Hex("70 77"), kDefaultPasswordKey); // "pw"
    record[36] = 2;
    std::memcpy(record.data() + 37, password.data(), 2);
    record[52] = 15;
    std::memcpy(record.data() + 53, "SecondNameOf15c", 15);
    for (int i = 0; i < 28; ++i)
        record[68 + i] = uint8_t(i + 1);
    old.insert(old.end(), record.begin(), record.end());
    const Bytes group = GroupEntry({"G", {1}});
    old.insert(old.end(), group.begin(), group.end());
    PutTables(old, Hex("0000 0000"));
    ASSERT_EQ(noErr, LoadPasswordTables(tables, 1));
    ASSERT_EQ(1, tables.userCounts[0]);
    const Bytes converted = RecordBytes(GetUserRecordById(tables, 1));
    ASSERT_EQ(size_t{112}, converted.size());
    EXPECT_EQ(Bytes(record.begin(), record.begin() + 68),
              Bytes(converted.begin(), converted.begin() + 68));
    EXPECT_EQ(Bytes(16, 0), Bytes(converted.begin() + 68, converted.begin() + 84));
    EXPECT_EQ(Bytes(record.begin() + 68, record.end()),
              Bytes(converted.begin() + 84, converted.end()));
    EXPECT_EQ(1, tables.groupCounts[0]);
    EXPECT_EQ(0, tables.userCounts[1]);

    // Saving writes the current form.
    ASSERT_EQ(noErr, SavePasswordChanges(tables));
    const Bytes saved = Xor(Stored(kPAKz, 0), kDefaultTableKey);
    EXPECT_EQ(Hex("A0A0 0001 0001"), Bytes(saved.begin(), saved.begin() + 6));
    EXPECT_EQ(converted, Bytes(saved.begin() + 6, saved.begin() + 118));
    EXPECT_EQ(group, Bytes(saved.begin() + 118, saved.end()));
    EXPECT_EQ(Xor(Hex(kEmptyList), kDefaultTableKey), Stored(kPAKz, 1));
}

// Tables of about 40000 and 30000 bytes: header, users, and zero bytes up to the size.
Bytes LargeTable(size_t users, size_t size) {
    std::vector<User> list;
    for (size_t i = 0; i < users; ++i)
        list.push_back({"u" + std::to_string(i + 1), "", ""});
    Bytes t = Table(list, {});
    t.resize(size, 0);
    return t;
}

TEST_F(PasswordTablesTest, ALegacyStructureStoresLongTablesUnscrambled) {
    const Bytes large = LargeTable(357, 40000), medium = LargeTable(267, 30000);
    struct Case {
        const char* name;
        bool prefs;          // 'PRKz' 0 present
        uint8_t version;     // its version byte
        bool largeScrambled; // how the 40000-byte table is stored
    } cases[] = {
        {"no preferences", false, 0, false},
        {"version 14", true, 14, false},
        {"version 15", true, 15, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.prefs) {
            Bytes prefs(78, 0);
            prefs[4] = c.version;
            Put(kPRKz, 0, prefs);
        } else {
            Remove(kPRKz, 0);
        }
        Put(kPAKz, 0, c.largeScrambled ? Xor(large, kDefaultTableKey) : large);
        Put(kPAKz, 1, Xor(medium, kDefaultTableKey));
        PasswordTables t;
        ASSERT_EQ(noErr, LoadPasswordTables(t, 1));
        EXPECT_EQ(357, t.userCounts[0]);
        EXPECT_EQ(267, t.userCounts[1]);
        unsigned char name[32];
        GetUserRecordName(GetUserRecordById(t, -(10 + 267)), name);
        EXPECT_EQ("u267", kztest::PascalText(name));

        // Written back the way the reader takes it: a long table of a legacy structure
        // unscrambled, every other one scrambled.
        ASSERT_EQ(noErr, SavePasswordChanges(t));
        const Bytes stored = Stored(kPAKz, 0);
        ASSERT_EQ(size_t{6 + 112 * 357}, stored.size());
        EXPECT_EQ(c.largeScrambled, stored != Bytes(large.begin(), large.begin() + 39990));
        PasswordTables back;
        EXPECT_EQ(noErr, LoadPasswordTables(back, 1));
        EXPECT_EQ(357, back.userCounts[0]);
        DisposePasswordTables(back);
        DisposePasswordTables(t);
    }
}

struct Crafted {
    const char* name;
    std::function<Bytes()> list0;
};

TEST_F(PasswordTablesTest, CraftedTablesAreRefusedAndTheTablesInForceStay) {
    auto withUser = [](std::function<void(Bytes&)> change) {
        return [change] {
            Bytes t = Table({{"Designer", "", ""}}, {});
            change(t);
            return t;
        };
    };
    auto withGroup = [](std::function<void(Bytes&)> change) {
        return [change] {
            Bytes t = Table({}, {{"G", {1, 15001}}});
            change(t);
            return t;
        };
    };
    const Crafted crafted[] = {
        {"user count past the bytes", withUser([](Bytes& t) { t[3] = 5; })},
        {"negative user count", withUser([](Bytes& t) { t[2] = t[3] = 0xFF; })},
        {"negative group count", withUser([](Bytes& t) {
             t[4] = 0xFF;
             t[5] = 0xFE;
         })},
        {"group count past the bytes", withGroup([](Bytes& t) { t[5] = 3; })},
        {"older form with a count past the bytes",
         [] {
             Bytes t = Hex("0002 0000");
             t.resize(t.size() + 96, 0);
             return t;
         }},
        {"name length beyond its field", withUser([](Bytes& t) { t[6 + 4] = 32; })},
        {"password length beyond its field", withUser([](Bytes& t) { t[6 + 36] = 16; })},
        {"second name length beyond its field", withUser([](Bytes& t) { t[6 + 52] = 32; })},
        {"older second name beyond its field",
         [] {
             Bytes t = Hex("0001 0000");
             Bytes r(96, 0);
             r[52] = 16;
             t.insert(t.end(), r.begin(), r.end());
             return t;
         }},
        {"group count differs from its record's", withGroup([](Bytes& t) { t[6 + 2 + 33] = 3; })},
        {"group name beyond its field", withGroup([](Bytes& t) { t[6 + 2] = 32; })},
        {"negative member count", withGroup([](Bytes& t) { t[6] = t[7] = 0xFF; })},
        {"group record past the end", withGroup([](Bytes& t) { t.resize(t.size() - 1); })},
        {"header cut short", [] { return Hex("A0A0 00"); }},
        {"user record cut short", withUser([](Bytes& t) { t.resize(t.size() - 1); })},
    };
    PutTables(Table({{"Designer", "", ""}}, {}), Hex(kEmptyList));
    ASSERT_EQ(noErr, LoadPasswordTables(tables, 1));
    const Bytes designer = RecordBytes(GetUserRecordById(tables, 1));
    for (const Crafted& c : crafted) {
        SCOPED_TRACE(c.name);
        dialogs.alerts.clear();
        PutTables(c.list0(), Hex(kEmptyList));
        EXPECT_EQ(-1, LoadPasswordTables(tables, 1));
        EXPECT_TRUE(tables.damaged);
        EXPECT_EQ(1, tables.userCounts[0]);
        EXPECT_EQ(designer, RecordBytes(GetUserRecordById(tables, 1)));
        ASSERT_EQ(size_t{1}, dialogs.alerts.size());
        EXPECT_EQ(kAlertPasswordTablesUnreadable, dialogs.alerts[0].first);
        EXPECT_EQ(-1, dialogs.alerts[0].second);
        // List 1 refused the same way.
        PutTables(Hex(kEmptyList), c.list0());
        EXPECT_EQ(-1, LoadPasswordTables(tables, 1));
        EXPECT_EQ(designer, RecordBytes(GetUserRecordById(tables, 1)));
    }
    // A readable table again clears the damage.
    PutTables(Table({{"Designer", "", ""}}, {}), Hex(kEmptyList));
    EXPECT_EQ(noErr, LoadPasswordTables(tables, 1));
    EXPECT_FALSE(tables.damaged);
}

TEST_F(PasswordTablesTest, CountsAreCheckedBeforeAnythingIsAllocated) {
    for (const char* bytes : {"A0A0 7FFF 0000", "A0A0 0000 7FFF", "7FFF 7FFF"}) {
        SCOPED_TRACE(bytes);
        Handle h = kztest::NewHandleWith(Hex(bytes));
        ValueStream s;
        ValueStreamOpenReader(&s, std::endian::native != std::endian::big, h);
        kzplat::FailStep(kzplat::StepKind::Allocation, 0);
        Handle users = nullptr, groups = nullptr;
        int16_t userCount = 1, groupCount = 1;
        EXPECT_EQ(-1, ReadPasswordTable(&s, &users, &userCount, &groups, &groupCount));
        EXPECT_EQ(0, kzplat::StepsCounted(kzplat::StepKind::Allocation));
        EXPECT_EQ(nullptr, users);
        EXPECT_EQ(0, userCount);
        EXPECT_EQ(0, groupCount);
        DisposeHandle(h);
    }
}

TEST_F(PasswordTablesTest, AMissingResourceOrMemoryFailureKeepsTheTablesInForce) {
    PutTables(Table({{"Designer", "", ""}}, {}), Hex(kEmptyList));
    ASSERT_EQ(noErr, LoadPasswordTables(tables, 1));
    Remove(kPAKz, 1);
    EXPECT_NE(noErr, LoadPasswordTables(tables, 1));
    EXPECT_EQ(1, tables.userCounts[0]);
    EXPECT_TRUE(tables.damaged);
    PutTables(Table({{"Designer", "", ""}, {"Admin", "", ""}}, {}), Hex(kEmptyList));
    PasswordTables warm; // the file's data handles are loaded once
    ASSERT_EQ(noErr, LoadPasswordTables(warm, 1));
    DisposePasswordTables(warm);
    // Every allocation of the load failing in turn: the tables stay, nothing leaks.
    const size_t before = kzplat::ArenaBytesInUse();
    for (long fail = 1;; ++fail) {
        SCOPED_TRACE(fail);
        kzplat::FailStep(kzplat::StepKind::Allocation, fail);
        const OSErr err = LoadPasswordTables(tables, 1);
        kzplat::FailStep(kzplat::StepKind::Allocation, 0);
        if (err == noErr) break;
        EXPECT_EQ(-108, err);
        EXPECT_EQ(1, tables.userCounts[0]);
        EXPECT_EQ(before, kzplat::ArenaBytesInUse());
        ASSERT_LT(fail, 40);
    }
    EXPECT_EQ(2, tables.userCounts[0]);
}

TEST_F(PasswordTablesTest, ATableThatCannotBeBuiltLeavesItsResourceAsItWas) {
    PutTables(Table({{"Designer", "", ""}}, {}), Hex(kEmptyList));
    ASSERT_EQ(noErr, LoadPasswordTables(tables, 1));
    const Bytes list0 = Stored(kPAKz, 0);
    Store32BE(*GetUserRecordById(tables, 1) + 108, 99); // a change to write
    kzplat::FailStep(kzplat::StepKind::Allocation, 1);
    const OSErr err = SavePasswordTables(tables, true);
    kzplat::FailStep(kzplat::StepKind::Allocation, 0);
    EXPECT_EQ(-108, err);
    ASSERT_FALSE(dialogs.alerts.empty());
    EXPECT_EQ(kAlertPasswordTablesUnsaved, dialogs.alerts[0].first);
    EXPECT_EQ(-108, dialogs.alerts[0].second);
    EXPECT_EQ(list0, Stored(kPAKz, 0));
}

TEST_F(PasswordTablesTest, LookupsByIdAndSlots) {
    PutTables(Table({{"Designer", "", ""},
                     {"Admin", "", ""},
                     {"Three", "", ""},
                     {"Four", "", ""},
                     {"Five", "", "", true},
                     {"Six", "", ""}},
                    {{"A", {3}}, {"B", {}}, {"C", {15001}}}),
              Table({{"Remote", "", ""}}, {{"Far", {-11}}}));
    ASSERT_EQ(noErr, LoadPasswordTables(tables, 1));
    unsigned char name[32];
    GetUserRecordName(GetUserRecordById(tables, 5), name);
    EXPECT_EQ("Five", kztest::PascalText(name)) << "a deleted record is still returned";
    EXPECT_TRUE(UserRecordIsDeleted(GetUserRecordById(tables, 5)));
    GetUserRecordName(GetUserRecordById(tables, 6), name);
    EXPECT_EQ("Six", kztest::PascalText(name));
    GetUserRecordName(GetUserRecordById(tables, -11), name);
    EXPECT_EQ("Remote", kztest::PascalText(name));
    for (int16_t id : {0, 7, -1, -10, -12, 15001, -15001})
        EXPECT_EQ(nullptr, GetUserRecordById(tables, id)) << id;
    EXPECT_TRUE(UserSlotIsFree(tables, nullptr, 5));
    EXPECT_TRUE(UserSlotIsFree(tables, nullptr, 7));
    EXPECT_FALSE(UserSlotIsFree(tables, nullptr, 6));
    EXPECT_FALSE(UserSlotIsFree(tables, nullptr, -11));
    EXPECT_NE(nullptr, GetGroupRecordById(tables, 15003));
    EXPECT_NE(nullptr, GetGroupRecordById(tables, -15001));
    for (int32_t id : {15000, 15004, -15002, 3, 0})
        EXPECT_EQ(nullptr, GetGroupRecordById(tables, id)) << id;

    EXPECT_EQ(0, GroupNumberOfMenuItem(tables, nullptr, 1));
    EXPECT_EQ(1, GroupNumberOfMenuItem(tables, nullptr, 2));
    EXPECT_EQ(3, GroupNumberOfMenuItem(tables, nullptr, 4));
    EXPECT_EQ(-1, GroupNumberOfMenuItem(tables, nullptr, 5));
    EXPECT_EQ(-2, GroupNumberOfMenuItem(tables, nullptr, 6));

    EXPECT_FALSE(IsUserNameUnique(tables, nullptr, PStr("Six"), 3));
    EXPECT_TRUE(IsUserNameUnique(tables, nullptr, PStr("Six"), 6)) << "its own name";
    EXPECT_TRUE(IsUserNameUnique(tables, nullptr, PStr("six"), 3)) << "bytewise";
    EXPECT_TRUE(IsUserNameUnique(tables, nullptr, PStr("Five"), 3)) << "deleted users do not count";
    EXPECT_FALSE(IsUserNameUnique(tables, nullptr, PStr("Remote"), 3));
    EXPECT_TRUE(IsUserNameUnique(tables, nullptr, PStr("Remot"), 3));
}

TEST_F(PasswordTablesTest, TheUserListHoldsTheUsersThatAreNotDeleted) {
    PutTables(Table({{"Designer", "", ""}, {"Zed", "", ""}, {"Gone", "", "", true}}, {}),
              Table({{"Remote", "", ""}}, {}));
    ASSERT_EQ(noErr, LoadPasswordTables(tables, 1));
    HListRef list = nullptr;
    int dialog = 0;
    ASSERT_EQ(noErr, BuildUserNameList(tables, nullptr, &dialog, &list));
    EXPECT_NE(nullptr, list);
    EXPECT_EQ((std::vector<std::string>{"Designer=1", "Zed=2", "Remote=-11"}), dialogs.items);
    EXPECT_FALSE(dialogs.sorted);
    EXPECT_EQ("listpass", dialogs.storedIn);
    // Sorted when the structure's preferences ask for it.
    Bytes prefs(78, 0);
    prefs[4] = 15;
    prefs[70] = 1;
    Put(kPRKz, 0, prefs);
    ASSERT_EQ(noErr, BuildUserNameList(tables, nullptr, nullptr, nullptr));
    EXPECT_TRUE(dialogs.sorted);
    EXPECT_EQ(1, dialogs.listsDisposed) << "a list nobody takes is freed";
}

TEST_F(PasswordTablesTest, PasswordsAreScrambledWithTheirKey) {
    const std::string password = "abcdefghijkl"; // 12 characters: the key wraps
    unsigned char out[256];
    ScramblePassword(out, PStr(password));
    EXPECT_EQ(12, out[0]);
    EXPECT_EQ(Xor(Bytes(password.begin(), password.end()), kDefaultPasswordKey),
              Bytes(out + 1, out + 13));
    unsigned char back[256];
    ScramblePassword(back, out);
    EXPECT_EQ(password, kztest::PascalText(back));
    ScramblePassword(out, PStr(""));
    EXPECT_EQ(0, out[0]);
    const unsigned char other[] = {2, 0x01, 0x02};
    SetPasswordKey(other);
    ScramblePassword(out, PStr("abc"));
    EXPECT_EQ(Hex("60 60 62"), Bytes(out + 1, out + 4));
    SetPasswordKey(nullptr);
}

} // namespace
