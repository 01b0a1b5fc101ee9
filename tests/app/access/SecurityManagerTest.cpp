// The security manager, its providers and tokens: one table of rights (who may do what, with
// and without a token and a password system), the tokens' passwords, nested and cyclic groups,
// propagation to processes, and the external password module.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <cctype>
#include <functional>
#include <string>

#include "AccessTestSupport.h"
#include "PascalStrings.h"
#include "access/PasswordTables.h"
#include "access/VSecurityManager.h"
#include "access/VSecurityProvider.h"
#include "access/VSecurityToken.h"
#include "dbfiles/PseudoResFile.h"
#include "storage/StorageErrors.h"
#include "toolbox/core/StoredFields.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/VIntlManagerRoot.h"

namespace {

using namespace kzaccesstest;
using kztest::Hex;
using kztest::PStr;

// The users and groups every test starts from.
Bytes List0(const std::string& designerPassword = "des") {
    // Users and groups are numbered from 1 in the order given, so Designer is 1 and abc is 7. A
    // member above 15000 stands for a group: 15001 in All is Writers. All and Loop contain each
    // other, Loop also contains itself, and 15099 names a group that is not in the list.
    return Table({{"Designer", designerPassword, ""},
                  {"Admin", "adm", ""},
                  {"Member", "mem", ""},
                  {"Outsider", "out", ""},
                  {"Leaver", "lea", ""},
                  {"Spare", "spa", ""},
                  {"abc", "x", "", false, 77}},
                 {{"Writers", {3, 5}},
                  {"All", {15001, 15003, -11}},
                  {"Loop", {15002, 15003, 15099}},
                  {"Ghost", {15099, -15050}}});
}

// Ids here are negative: Remote is -11, Spare2 is -12 and the group Far is -1. Far holds user 4 of
// the first list, and All in the first list holds -11, so membership crosses the lists both ways.
Bytes List1() {
    return Table({{"Remote", "rem", ""}, {"Spare2", "sp2", ""}}, {{"Far", {4}}});
}

// The module's answers: user 100 has every right; user 200 belongs to group 7.
class FakeModule : public IExternalPasswordModule {
public:
    // Gives the same 1 that the other methods use for a refusal, and an id that belongs to no
    // user.
    int16_t Login(int16_t* userId) override {
        *userId = -1;
        return 1;
    }
    int16_t IsMemberOfGroup(int16_t userId, int32_t group) override {
        return userId == 200 && group == 7 ? kModuleYes : int16_t{1};
    }
    // Answers for position 2 only, with an empty name and group 9, which lets a test tell which
    // position was asked for.
    int16_t GroupOfMenuPosition(int16_t index, unsigned char* name, int16_t* group) override {
        if (index != 2) return 1;
        name[0] = 0;
        *group = 9;
        return kModuleYes;
    }
    int16_t HasAllRights(int16_t userId) override { return userId == 100 ? kModuleYes : 1; }
    void Close() override { ++closes; }
    // Counts the calls to Close, so a test can show that the module is told exactly once.
    int closes = 0;
};

class SecurityTest : public AccessTest {
protected:
    // Open goes through gSecurityManager, so the base fixture has to be set up first.
    void SetUp() override {
        AccessTest::SetUp();
        Open(List0());
    }
    // Puts the tables and opens the internal provider over them.
    void Open(const Bytes& list0, IExternalPasswordModule* module = nullptr) {
        // The tables must be in place before the provider opens over them. A test may call Open
        // again to start over with other tables or with a module.
        PutTables(list0, List1());
        ASSERT_EQ(noErr, gSecurityManager->OpenProviderWith(module));
    }
    VSecurityManager& Manager() { return *gSecurityManager; }
    // Needs an open provider, since the pointer to its tables is dereferenced unchecked.
    PasswordTables& Tables() { return *Manager().GetTables(); }
    // Makes the user's token the running process's.
    VSecurityToken* Act(int16_t id, const char* password) {
        VSecurityToken* token = Manager().GetUserToken(id, PStr(password), false);
        EXPECT_NE(nullptr, token) << id;
        // This runs for a refused login too, which then leaves the process without a token.
        FakeProcesses::Put(&processes.current, token);
        if (token) token->Release();
        return token;
    }
    // Overwrites the first four bytes of the record in memory. Unlike DeleteUser it checks no
    // rights, saves nothing and leaves the manager's token in place, so a test can meet a token
    // whose user has been deleted.
    void MarkDeleted(int16_t id) {
        Store32BE(*GetUserRecordById(Tables(), id), uint32_t(kUserDeleted));
    }
};

// One row of rights: what the checks answer for the acting user.
struct Rights {
    bool groups[5]; // groups 0, 1, 2, 3, -1
    bool designer, designerOrAdmin;
    int16_t userId;
    // User 6 is in the first list and user -12 in the second. The two are kept apart because an
    // administrator may delete from the second list only.
    OSErr deleteListZero, deleteListOne; // DeleteUser (6) and (-12)
};

// The rows' functions are not members of the fixture, so the protected helpers they call are made
// public here.
class RightsTest : public SecurityTest {
public:
    using SecurityTest::Act;
    using SecurityTest::MarkDeleted;
    using SecurityTest::Open;
    using SecurityTest::processes;

    // The questions come before the deletions, because a successful deletion changes the tables
    // that the questions are answered from.
    void Check(const Rights& r) {
        const int32_t groups[] = {0, 1, 2, 3, -1};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(r.groups[i], CurrentUserInGroup(groups[i])) << "group " << groups[i];
        EXPECT_EQ(r.designer, Manager().CurrentUserIsDesigner());
        EXPECT_EQ(r.designerOrAdmin, Manager().CurrentUserIsDesignerOrAdmin());
        EXPECT_EQ(r.userId, Manager().GetCurrentUserId());
        EXPECT_EQ(r.deleteListZero, Manager().DeleteUser(6));
        EXPECT_EQ(r.deleteListOne, Manager().DeleteUser(-12));
        // A slot must be free exactly when its deletion was allowed, so a refused deletion is also
        // shown to have left the record alone.
        EXPECT_EQ(r.deleteListZero == noErr, UserSlotIsFree(Tables(), ActivePasswordModule(), 6));
        EXPECT_EQ(r.deleteListOne == noErr, UserSlotIsFree(Tables(), ActivePasswordModule(), -12));
    }
};

struct Row {
    const char* who;
    // Runs after the processes are cleared and the standard tables opened, and sets up only what
    // is particular to its row.
    std::function<void(RightsTest&)> act;
    Rights rights;
};

constexpr bool T = true, F = false;
constexpr OSErr kDenied = kErrAccessDenied;

TEST_F(RightsTest, EveryUnauthorisedRowIsDenied) {
    // Group 0 holds everyone with a valid token, and it is refused without one while passwords are
    // in force. The designer is in every group asked about, member or not. The administrator gets
    // group 0 only, but may still delete from the second list.
    const Row rows[] = {
        {"no token", [](RightsTest&) {}, {{F, F, F, F, F}, F, F, -1, kDenied, kDenied}},
        {"designer",
         [](RightsTest& t) { t.Act(1, "des"); },
         {{T, T, T, T, T}, T, T, 1, noErr, noErr}},
        {"administrator",
         [](RightsTest& t) { t.Act(2, "adm"); },
         {{T, F, F, F, F}, F, T, 2, kDenied, noErr}},
        {"member",
         [](RightsTest& t) { t.Act(3, "mem"); },
         {{T, T, T, T, F}, F, F, 3, kDenied, kDenied}},
        {"non-member",
         [](RightsTest& t) { t.Act(4, "out"); },
         {{T, F, F, F, T}, F, F, 4, kDenied, kDenied}},
        {"deleted user",
         [](RightsTest& r) {
             // The token is made while the user still exists and the record is marked afterwards.
             // The checks must therefore look at the record again: the id is still reported, but
             // even group 0 is refused.
             r.Act(5, "lea");
             r.MarkDeleted(5);
         },
         {{F, F, F, F, F}, F, F, 5, kDenied, kDenied}},
        {"deleted designer",
         [](RightsTest& r) {
             r.Act(1, "des");
             r.MarkDeleted(1);
         },
         {{F, F, F, F, F}, F, F, 1, kDenied, kDenied}},
        // The running process has no token; the first process's is not its own.
        {"no token, the first process the designer's",
         [](RightsTest& r) {
             // Act puts the token on the running process, so it is handed to the first process and
             // then taken off the running one. Left there, it would simply give the designer's
             // rights.
             VSecurityToken* designer = r.Act(1, "des");
             FakeProcesses::Put(&r.processes.first, designer);
             FakeProcesses::Put(&r.processes.current, nullptr);
         },
         {{F, F, F, F, F}, F, F, -1, kDenied, kDenied}},
        // Outside any process, the first process's token acts.
        {"outside a process, the first process the member's",
         [](RightsTest& r) {
             FakeProcesses::Put(&r.processes.first, r.Act(3, "mem"));
             r.processes.running = false;
         },
         {{T, T, T, T, F}, F, F, 3, kDenied, kDenied}},
        // Without a password system the checks without a token grant.
        {"no token, no password system",
         [](RightsTest& t) { t.Open(List0("")); },
         {{T, T, T, T, T}, T, T, 1, noErr, noErr}},
        {"no token, no structure open",
         [](RightsTest& t) { t.processes.structureOpen = false; },
         {{T, T, T, T, T}, T, T, 1, noErr, noErr}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.who);
        // Both steps are needed for each row: the row before may have left a token on a process,
        // stopped the running process, closed the structure or deleted users.
        processes.Clear();
        Open(List0());
        row.act(*this);
        Check(row.rights);
    }
}

TEST_F(SecurityTest, ATokenNeedsTheRightPassword) {
    struct Case {
        int16_t id;
        const char* right;
    } cases[] = {{1, "des"}, {2, "adm"}, {3, "mem"}, {-11, "rem"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(nullptr, Manager().GetUserToken(c.id, nullptr, false)) << "no password";
        EXPECT_EQ(nullptr, Manager().GetUserToken(c.id, PStr(""), false)) << "empty";
        EXPECT_EQ(nullptr, Manager().GetUserToken(c.id, PStr("wrong"), false));
        // A password that merely begins with the right one must fail, so the comparison has to
        // take in the whole length.
        EXPECT_EQ(nullptr, Manager().GetUserToken(c.id, PStr(std::string(c.right) + "x"), false));
        VSecurityToken* token = Manager().GetUserToken(c.id, PStr(c.right), false);
        ASSERT_NE(nullptr, token);
        EXPECT_EQ(c.id, token->GetUserId());
        // The token already made checks the password again.
        EXPECT_EQ(nullptr, Manager().GetUserToken(c.id, nullptr, false));
        EXPECT_EQ(nullptr, Manager().GetUserToken(c.id, PStr(""), false));
        unsigned char scrambled[256];
        // The last argument of GetUserToken tells whether the password is already scrambled, so
        // the same password has to be accepted in this form too.
        ScramblePassword(scrambled, PStr(c.right));
        VSecurityToken* again = Manager().GetUserToken(c.id, scrambled, true);
        EXPECT_EQ(token, again) << "the same token, retained twice";
        // One reference is the manager's own and two are the test's. The count also shows that the
        // refused calls in between retained nothing.
        EXPECT_EQ(3, token->GetRefCount());
        again->Release();
        token->Release();
    }
    EXPECT_EQ(nullptr, Manager().GetUserToken(99, PStr("des"), false)) << "no such user";

    // An empty password matches only an empty stored one.
    Open(List0(""));
    // A null password is refused even where the stored one is empty; only an empty string matches
    // it.
    EXPECT_EQ(nullptr, Manager().GetUserToken(1, nullptr, false));
    EXPECT_EQ(nullptr, Manager().GetUserToken(1, PStr("des"), false));
    VSecurityToken* designer = Manager().GetUserToken(1, PStr(""), false);
    ASSERT_NE(nullptr, designer);
    EXPECT_TRUE(designer->IsDesigner());
    designer->Release();
    // An empty designer password opens nothing for the others: the administrator still has a
    // password and must give it.
    EXPECT_EQ(nullptr, Manager().GetUserToken(2, PStr(""), false));
}

TEST_F(SecurityTest, LoginByNameComparesNamesWithoutTheWildcard) {
    // The system's text comparison, which honours the wildcard where it is asked for.
    int16_t resources = -1;
    // A fatal failure inside the helper returns only from the helper, so it is wrapped to end this
    // test as well.
    ASSERT_NO_FATAL_FAILURE(OpenResourcesWithIntlManager(&resources));
    VStr<8> pattern, text;
    pattern.FromMacPString(PStr("ab@"));
    text.FromMacPString(PStr("abc"));
    // Establishes that the system's comparison does treat "ab@" as equal to "abc". Without this,
    // the refusals below could come from a comparison that knows no wildcard.
    ASSERT_EQ(0, text.Compare(pattern, false)) << "the wildcard comparison would match";
    VSecurityToken* token = Manager().LoginByName(PStr("abc"), PStr("x"), false);
    ASSERT_NE(nullptr, token);
    EXPECT_EQ(7, token->GetUserId());
    EXPECT_EQ(77, token->GetExtraValue());
    token->Release();
    // The password is the right one for abc, so only the name can be the cause of the refusal.
    EXPECT_EQ(nullptr, Manager().LoginByName(PStr("ab@"), PStr("x"), false));
    EXPECT_EQ(nullptr, Manager().LoginByName(PStr("@"), PStr("x"), false));
    // Letters compare without regard to case.
    token = Manager().LoginByName(PStr("ABC"), PStr("x"), false);
    ASSERT_NE(nullptr, token);
    EXPECT_EQ(7, token->GetUserId());
    token->Release();
    EXPECT_EQ(nullptr, Manager().LoginByName(PStr("abc"), nullptr, false));
    EXPECT_EQ(nullptr, Manager().LoginByName(PStr("abc"), PStr(""), false));
    EXPECT_EQ(nullptr, Manager().LoginByName(PStr("Nobody"), PStr("x"), false));
    // The search goes on into the second list, whose users come back with negative ids.
    token = Manager().LoginByName(PStr("Remote"), PStr("rem"), false);
    ASSERT_NE(nullptr, token);
    EXPECT_EQ(-11, token->GetUserId());
    token->Release();
    // A deleted user is not found.
    MarkDeleted(7);
    EXPECT_EQ(nullptr, Manager().LoginByName(PStr("abc"), PStr("x"), false));
    // The manager root was set up together with the resource file, so it is disposed of before
    // that file is closed.
    DisposeIntlManagerRoot();
    CloseResFile(resources);
}

// Names are looked up with the comparison the layers above install, the language's, in which
// the given name is a pattern: "abc" and "ABC" are alike, and a wildcard in the given name
// stands for no other user's characters.
TEST_F(SecurityTest, FindUserByNameTakesTheInstalledComparisonWithoutItsWildcard) {
    int calls = 0;
    // A language comparison: letters without regard to case, a final "@" of the pattern stands
    // for any run of characters.
    processes.compare = [&calls](const unsigned char* text, const unsigned char* pattern) {
        ++calls;
        // Byte 0 of a Pascal string is its length, so the characters start at byte 1.
        std::string t(reinterpret_cast<const char*>(text + 1), text[0]);
        std::string p(reinterpret_cast<const char*>(pattern + 1), pattern[0]);
        for (std::string* s : {&t, &p})
            for (char& c : *s)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // With the pattern "AB@" the last character is dropped and "AB" is compared with the start
        // of "ABC", which answers 0 for equal. A lone "@" leaves an empty pattern, which matches
        // every name.
        if (!p.empty() && p.back() == '@') {
            p.pop_back();
            return uint8_t(t.compare(0, p.size(), p) == 0 ? 0 : 1);
        }
        return uint8_t(t == p ? 0 : 1);
    };
    VSecurityProvider* provider = Manager().GetProvider();
    ASSERT_NE(nullptr, provider);
    struct Case {
        const char* name;
        int16_t id; // -1: not found
    } cases[] = {
        {"abc", 7},  {"ABC", 7}, {"aBc", 7},   {"designer", 1}, {"REMOTE", -11},
        {"ab@", -1}, {"@", -1},  {"Des@", -1}, {"abcd", -1},    {"", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A value that no case expects, so a name that is not found must be seen to write -1.
        int16_t id = 99;
        calls = 0;
        EXPECT_EQ(c.id != -1, provider->FindUserByName(PStr(c.name), &id));
        EXPECT_EQ(c.id, id);
        // The refusal of a wildcard must not come from bypassing the installed comparison, so it
        // has to be called for each name, the empty one included.
        EXPECT_GT(calls, 0) << "the installed comparison is asked";
    }
}

TEST_F(SecurityTest, GroupsNestAndCyclesEnd) {
    // User 3 is in group 1 directly, in 2 because All holds 15001, and in 3 because Loop holds
    // 15002. User -11 enters at group 2 and reaches 3 the same way. Since 2 and 3 contain each
    // other, a search that did not remember the groups it had visited would not end.
    struct Case {
        int16_t id;
        const char* password;
        std::vector<int32_t> in, out;
    } cases[] = {
        {3, "mem", {1, 2, 3}, {4, -1, 5, -2, 32767}},
        {4, "out", {-1}, {1, 2, 3, 4, -2}},
        {-11, "rem", {2, 3}, {1, 4, -1}},
        {2, "adm", {}, {1, 2, 3, 4, -1}},
        {1, "des", {1, 2, 3, 4, -1, 99, -99}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The token is passed to the checks directly, so no process needs to carry it.
        VSecurityToken* token = Manager().GetUserToken(c.id, PStr(c.password), false);
        ASSERT_NE(nullptr, token);
        EXPECT_TRUE(CurrentUserInGroup(0, token));
        for (int32_t g : c.in)
            EXPECT_TRUE(CurrentUserInGroup(g, token)) << g;
        for (int32_t g : c.out)
            EXPECT_FALSE(CurrentUserInGroup(g, token)) << g;
        token->Release();
    }
}

TEST_F(SecurityTest, MembershipIsFiguredOnceAndAFailedAllocationLeavesNoGroup) {
    // Each round makes a later allocation fail, 1, 2, 3 and so on, until a login yields a token
    // with its membership worked out. Every failing point on the way is thereby tried once.
    for (long fail = 1;; ++fail) {
        SCOPED_TRACE(fail);
        kzplat::FailStep(kzplat::StepKind::Allocation, fail);
        VSecurityToken* token = Manager().GetUserToken(3, PStr("mem"), false);
        // The fault is switched off at once, so that neither the checks nor the reopening below
        // can run into it.
        kzplat::FailStep(kzplat::StepKind::Allocation, 0);
        if (token) {
            // A token may be made although its membership information could not be. It must then
            // deny group 1, which the user does belong to, and still grant group 0.
            const bool complete = token->GetInfo() != nullptr;
            EXPECT_EQ(complete, token->IsMemberOfGroup(1));
            EXPECT_TRUE(token->IsMemberOfGroup(0));
            token->Release();
            if (complete) break;
        }
        // Closing drops the tokens the manager keeps. Otherwise the next round could be handed the
        // incomplete token of this one.
        Manager().Close();
        ASSERT_EQ(noErr, Manager().OpenProviderWith(nullptr));
        // Bounds the loop in case no round ever completes.
        ASSERT_LT(fail, 40);
    }
}

TEST_F(SecurityTest, DeletingAUserKeepsTheIdsAndDropsItsToken) {
    // User 6 is in the first list, where only the designer may delete.
    Act(1, "des");
    VSecurityToken* spare = Manager().GetUserToken(6, PStr("spa"), false);
    ASSERT_NE(nullptr, spare);
    const size_t tokens = Manager().CountTokens();
    EXPECT_EQ(noErr, Manager().DeleteUser(6));
    // The manager lets go of its token for the user, but the test's reference keeps the object
    // alive, so it can still be questioned below.
    EXPECT_EQ(tokens - 1, Manager().CountTokens());
    EXPECT_FALSE(Manager().UserExists(6));
    EXPECT_TRUE(Manager().UserExists(7));
    // The record is marked and stays where it is. Ids follow from positions, so removing it would
    // turn user 7 into user 6.
    EXPECT_NE(nullptr, GetUserRecordById(Tables(), 6));
    EXPECT_TRUE(UserSlotIsFree(Tables(), ActivePasswordModule(), 6));
    unsigned char name[32];
    GetUserRecordName(GetUserRecordById(Tables(), 7), name);
    EXPECT_EQ("abc", kztest::PascalText(name));
    // The deleted user's token fails every password check and every right.
    EXPECT_FALSE(spare->CheckPassword(PStr("spa"), false));
    EXPECT_FALSE(spare->IsMemberOfGroup(0));
    EXPECT_FALSE(spare->ChangePassword(PStr("new")));
    spare->Release();
    EXPECT_EQ(nullptr, Manager().GetUserToken(6, PStr("spa"), false));
    EXPECT_EQ(kErrNoSuchUser, Manager().DeleteUser(99));
    // Saved with the structure: read again, user 6 is deleted.
    PasswordTables again;
    // Loads a second, independent copy, which shows what was saved and not what the manager holds
    // in memory.
    ASSERT_EQ(noErr, LoadPasswordTables(again, 1));
    EXPECT_TRUE(UserRecordIsDeleted(GetUserRecordById(again, 6)));
    DisposePasswordTables(again);
}

// A token's password check refuses a missing password of a user who has one, whichever way it
// is asked: directly, scrambled or not, and through the manager's token already made.
TEST_F(SecurityTest, ATokenRefusesAMissingPasswordOfAUserWithOne) {
    struct Case {
        int16_t id;
        const char* password;
    } cases[] = {{1, "des"}, {3, "mem"}, {-11, "rem"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        VSecurityToken* token = Manager().GetUserToken(c.id, PStr(c.password), false);
        ASSERT_NE(nullptr, token);
        EXPECT_FALSE(token->CheckPassword(nullptr, false));
        // The flag for a scrambled password must not let a null pointer through either.
        EXPECT_FALSE(token->CheckPassword(nullptr, true));
        EXPECT_FALSE(token->CheckPassword(PStr(""), false));
        EXPECT_TRUE(token->CheckPassword(PStr(c.password), false));
        unsigned char scrambled[256];
        ScramblePassword(scrambled, PStr(c.password));
        EXPECT_TRUE(token->CheckPassword(scrambled, true));
        // The manager asks the token it keeps.
        EXPECT_EQ(nullptr, Manager().GetUserToken(c.id, nullptr, false));
        token->Release();
    }
}

// A deletion or a new password that the structure file cannot take is answered as a failure
// and undone: the user and the old password stay, in memory and once the tables are read again.
TEST_F(SecurityTest, AChangeTheStructureFileCannotTakeIsRefusedAndUndone) {
    Act(1, "des");
    VSecurityToken* member = Manager().GetUserToken(3, PStr("mem"), false);
    ASSERT_NE(nullptr, member);
    // From here on every write meets a full disk until the fault is reset, so neither change can
    // be saved.
    kzplat::InjectFileFault(kzplat::FileFault::DiskFullPast, 0, kzplat::kFileFaultUntilReset);
    EXPECT_NE(noErr, Manager().DeleteUser(6));
    EXPECT_TRUE(Manager().UserExists(6));
    EXPECT_FALSE(member->ChangePassword(PStr("new")));
    EXPECT_TRUE(member->CheckPassword(PStr("mem"), false));
    // The fault has to be gone before the tables are loaded again to compare them with what was
    // kept.
    kzplat::InjectFileFault(kzplat::FileFault::None, 0);
    member->Release();
    PasswordTables again;
    ASSERT_EQ(noErr, LoadPasswordTables(again, 1));
    EXPECT_FALSE(UserRecordIsDeleted(GetUserRecordById(again, 6)));
    // The password is at offset 36 of the record as a Pascal string, the length byte first. Its
    // three characters are therefore at stored + 1 up to, but not including, stored + 4, in their
    // stored form, combined with the key.
    const uint8_t* stored = reinterpret_cast<uint8_t*>(*GetUserRecordById(again, 3)) + 36;
    EXPECT_EQ(Xor(kztest::BytesOf("mem"), kDefaultPasswordKey), Bytes(stored + 1, stored + 4));
    DisposePasswordTables(again);
}

TEST_F(SecurityTest, APasswordIsChangedAndSaved) {
    VSecurityToken* member = Act(3, "mem");
    // Fifteen characters is the limit: together with the length byte they take up 16 bytes. The
    // longer password is refused outright and not shortened.
    EXPECT_FALSE(member->ChangePassword(PStr("0123456789abcdef"))) << "16 characters";
    EXPECT_FALSE(member->ChangePassword(nullptr));
    EXPECT_TRUE(member->ChangePassword(PStr("0123456789abcde")));
    EXPECT_TRUE(member->CheckPassword(PStr("0123456789abcde"), false));
    EXPECT_FALSE(member->CheckPassword(PStr("mem"), false));
    PasswordTables again;
    ASSERT_EQ(noErr, LoadPasswordTables(again, 1));
    const uint8_t* stored = reinterpret_cast<uint8_t*>(*GetUserRecordById(again, 3)) + 36;
    EXPECT_EQ(Xor(kztest::BytesOf("0123456789abcde"), kDefaultPasswordKey),
              Bytes(stored + 1, stored + 16));
    DisposePasswordTables(again);
}

TEST_F(SecurityTest, TheProcessTokenPropagatesToItsKinds) {
    // Gives the fake one process of each kind, none with a token, so every token found later was
    // put there by SetProcessToken.
    for (int32_t kind : {-1, -2, 2, 3, 4, -3, -4, -5, -6, -9, -10, 1})
        processes.others.push_back({kind, nullptr});
    VSecurityToken* member = Manager().GetUserToken(3, PStr("mem"), false);
    ASSERT_NE(nullptr, member);
    EXPECT_FALSE(Manager().SetProcessToken(nullptr, true));
    ASSERT_TRUE(Manager().SetProcessToken(member, false));
    // Without propagation only the running process receives the token.
    EXPECT_EQ(member, processes.current);
    for (const auto& o : processes.others)
        EXPECT_EQ(nullptr, o.token) << o.kind;
    ASSERT_TRUE(Manager().SetProcessToken(member, true));
    for (const auto& o : processes.others) {
        // These kinds take the token over; -3, -4, -5, -10 and 1 must stay without one.
        const bool reached = o.kind == -1 || o.kind == -2 || o.kind == 2 || o.kind == 3 ||
                             o.kind == 4 || o.kind == -6 || o.kind == -9;
        EXPECT_EQ(reached ? member : nullptr, o.token) << o.kind;
    }
    // The manager still has its own reference, so the pointer can be passed once more below.
    member->Release();
    processes.running = false;
    EXPECT_FALSE(Manager().SetProcessToken(member, false)) << "no running process";
}

TEST_F(SecurityTest, ThePasswordSystemAndTheUserName) {
    VSecurityProvider* provider = Manager().GetProvider();
    EXPECT_FALSE(provider->HasNoPasswordSystem());
    // The designer's password decides: left empty, it means there is no password system, although
    // the other users have theirs. The provider is fetched again after each Open, as the earlier
    // pointer belongs to the earlier opening.
    Open(List0(""));
    EXPECT_TRUE(Manager().GetProvider()->HasNoPasswordSystem());
    Open(Table({}, {}));
    EXPECT_TRUE(Manager().GetProvider()->HasNoPasswordSystem());
    // Tables that could not be read are no reason to drop the passwords.
    Open(List0(""));
    // The tables still have an empty designer password, which alone would switch the password
    // system off. The damage mark must outweigh it, so the check without a token refuses group 1
    // instead of granting it.
    Tables().damaged = true;
    EXPECT_FALSE(Manager().GetProvider()->HasNoPasswordSystem());
    EXPECT_FALSE(CurrentUserInGroup(1));

    Open(List0());
    unsigned char name[81];
    GetCurrentUserName(name);
    // No token has been given to the process yet, so the name is an empty string.
    EXPECT_EQ(0, name[0]);
    Act(-11, "rem");
    GetCurrentUserName(name);
    EXPECT_EQ("Remote", kztest::PascalText(name));
    ReportAccessDenied();
    EXPECT_EQ(1, dialogs.deniedAlerts);
    EXPECT_EQ(kErrAccessDenied, gLastError);
    EXPECT_EQ(nullptr, Manager().GetAcceptedUserToken(1)) << "only while the module is in use";
}

TEST_F(SecurityTest, ThePreferenceAndUserModeGroups) {
    Bytes prefs(78, 0);
    prefs[4] = 15;
    // The group that the preference check asks for, 1, is stored high byte first at offset 48.
    // Member is in it; Outsider and the administrator are not.
    Store32BE(prefs.data() + 48, 1);
    Put(kzpseudotest::Code("PRKz"), 0, prefs);
    // Names group 2, which Member reaches through Writers. Both resources are in place before the
    // provider is opened again.
    Put(kzpseudotest::Code("umod"), -1, Hex("00000002"));
    Open(List0());
    EXPECT_EQ(2, Manager().GetUserModeGroup());
    Act(3, "mem");
    EXPECT_TRUE(CurrentUserInPrefsAccessGroup());
    EXPECT_TRUE(CurrentUserInUmodGroup());
    Act(4, "out");
    EXPECT_FALSE(CurrentUserInPrefsAccessGroup());
    EXPECT_FALSE(CurrentUserInUmodGroup());
    // The administrator is in neither group and passes only the user mode check, so the two checks
    // treat that user differently.
    Act(2, "adm");
    EXPECT_FALSE(CurrentUserInPrefsAccessGroup());
    EXPECT_TRUE(CurrentUserInUmodGroup()) << "the administrator";
    FakeProcesses::Put(&processes.current, nullptr);
    EXPECT_FALSE(CurrentUserInPrefsAccessGroup());
    EXPECT_FALSE(CurrentUserInUmodGroup());
}

TEST_F(SecurityTest, TheExternalModuleAnswersAndPasswordsAreRefused) {
    FakeModule module;
    Open(List0(), &module);
    EXPECT_EQ(&module, ActivePasswordModule());
    EXPECT_FALSE(Manager().GetProvider()->HasNoPasswordSystem());
    // No password makes a token while the module is in use.
    EXPECT_EQ(nullptr, Manager().GetUserToken(1, PStr("des"), false));
    EXPECT_EQ(nullptr, Manager().GetUserToken(1, nullptr, false));
    EXPECT_EQ(nullptr, Manager().LoginByName(PStr("Designer"), PStr("des"), false));
    EXPECT_EQ(kErrAccessDenied, Manager().DeleteUser(-12));

    // Tokens are made here from the id alone, for users the module has accepted, and the ids need
    // not be in the tables.
    VSecurityToken* member = Manager().GetAcceptedUserToken(200);
    VSecurityToken* all = Manager().GetAcceptedUserToken(100);
    VSecurityToken* other = Manager().GetAcceptedUserToken(300);
    ASSERT_TRUE(member && all && other);
    EXPECT_EQ(member, Manager().GetAcceptedUserToken(200));
    // Gives back the extra reference that the repeated request above took; the first one is kept
    // until the end.
    member->Release();
    EXPECT_FALSE(member->CheckPassword(PStr("anything"), false));
    EXPECT_FALSE(member->CheckPassword(nullptr, false));
    EXPECT_FALSE(member->ChangePassword(PStr("x")));

    FakeProcesses::Put(&processes.current, member);
    EXPECT_TRUE(CurrentUserInGroup(0));
    EXPECT_TRUE(CurrentUserInGroup(7));
    EXPECT_FALSE(CurrentUserInGroup(8));
    EXPECT_FALSE(Manager().CurrentUserIsDesigner());
    EXPECT_FALSE(Manager().CurrentUserIsDesignerOrAdmin());
    EXPECT_EQ(200, Manager().GetCurrentUserId());
    // A token asked about is asked for its own user, whoever runs.
    EXPECT_FALSE(CurrentUserInGroup(7, other));
    // Now the token asked about is the one in group 7 and the running one is not, the reverse of
    // the check before. Both answers must follow the token that was passed.
    FakeProcesses::Put(&processes.current, other);
    EXPECT_TRUE(CurrentUserInGroup(7, member));
    EXPECT_TRUE(member->IsMemberOfGroup(7));
    EXPECT_FALSE(other->IsMemberOfGroup(7));

    // For user 100 the module grants all rights, which makes the designer checks succeed and opens
    // group 8, although the module names no membership in it.
    FakeProcesses::Put(&processes.current, all);
    EXPECT_TRUE(CurrentUserInGroup(8));
    EXPECT_TRUE(Manager().CurrentUserIsDesigner());
    EXPECT_TRUE(Manager().CurrentUserIsDesignerOrAdmin());
    EXPECT_TRUE(CurrentUserInPrefsAccessGroup());

    // The tables' answers while the module is in use.
    MarkDeleted(5);
    // While a module is in use no slot counts as free, neither that of a deleted user nor one
    // beyond the end of the list.
    EXPECT_FALSE(UserSlotIsFree(Tables(), ActivePasswordModule(), 5));
    EXPECT_FALSE(UserSlotIsFree(Tables(), ActivePasswordModule(), 99));
    EXPECT_FALSE(IsUserNameUnique(Tables(), ActivePasswordModule(), PStr("Leaver"), 3))
        << "deleted users count";
    // The fake knows only position 2, so menu item 3 is passed on as one less. Item 5 becomes a
    // position it refuses, and the answer is 0.
    EXPECT_EQ(9, GroupNumberOfMenuItem(Tables(), ActivePasswordModule(), 3));
    EXPECT_EQ(0, GroupNumberOfMenuItem(Tables(), ActivePasswordModule(), 5));
    ASSERT_EQ(noErr, BuildUserNameList(Tables(), ActivePasswordModule(), nullptr, nullptr));
    // Seven users of the first list and two of the second, the deleted user 5 among them.
    EXPECT_EQ(size_t{9}, dialogs.items.size()) << "every record";

    // Closed: the module is told once, and its tokens answer no.
    Manager().Close();
    // The module is a local variable and is gone before the fixture is torn down, so the manager
    // is closed inside the test.
    EXPECT_EQ(1, module.closes);
    EXPECT_EQ(nullptr, ActivePasswordModule());
    EXPECT_FALSE(member->IsMemberOfGroup(7));
    EXPECT_FALSE(all->IsDesigner());
    // These references kept the tokens alive after closing, which allowed the questions above.
    member->Release();
    all->Release();
    other->Release();
}

TEST_F(SecurityTest, AStructureBoundToAMissingModuleDoesNotOpen) {
    Put(kzpseudotest::Code("PWxx"), 0, Hex("002A"));
    EXPECT_EQ(kErrPasswordModuleMissing, Manager().OpenProvider());
    // A provider was open from the fixture, and the failed attempt must not leave it in place.
    EXPECT_EQ(nullptr, Manager().GetProvider());
    // Zero stands for no module, so the same structure now opens with the internal passwords.
    Put(kzpseudotest::Code("PWxx"), 0, Hex("0000"));
    EXPECT_EQ(noErr, Manager().OpenProvider());
    EXPECT_NE(nullptr, Manager().GetProvider());
    EXPECT_EQ(nullptr, Manager().GetModule());
}

TEST_F(SecurityTest, WithoutAManagerEveryCheckRefuses) {
    // The checks are free functions that find the manager through the global, so each has to cope
    // with there being none. They then refuse everything, even group 0.
    DestroySecurityManager();
    EXPECT_FALSE(CurrentUserInGroup(0));
    EXPECT_FALSE(CurrentUserInPrefsAccessGroup());
    EXPECT_FALSE(CurrentUserInUmodGroup());
    unsigned char name[81];
    GetCurrentUserName(name);
    EXPECT_EQ(0, name[0]);
    // Puts a manager back for whatever follows the test body.
    MakeSecurityManager();
}

} // namespace
