// The identity seam: the system's calls by default, the recorded model after UseFakeIdentity.
#include <gtest/gtest.h>
#include <kzmac/Files.h>
#include <kzmac/PosixIdentity.h>
#include <kzmac/SystemConfiguration.h>
#include <kzmac/Test.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

#include "TempFolder.h"

namespace {

// A process that user 1000 started from a set-user-ID root program: the real id is the user's, the
// effective and saved ids are root's. Its groups {1000, 27} differ from alice's {1000, 100}, so a
// test can tell whether initgroups replaced them.
kzplat::FakeIdentity SetUidRootRunByUser() {
    kzplat::FakeIdentity ids;
    ids.realUid = 1000;
    ids.effectiveUid = 0;
    ids.savedUid = 0;
    ids.realGid = ids.effectiveGid = ids.savedGid = 1000;
    ids.groups = {1000, 27};
    ids.users = {{"alice", 1000, 1000, {1000, 100}}, {"bob", 1001, 1001, {}}};
    ids.groupNames = {{"staff", 50}, {"wheel", 0}};
    return ids;
}

// The recorded calls' names in call order, so that a whole sequence can be compared at once.
std::vector<std::string> CallNames() {
    std::vector<std::string> names;
    for (const auto& c : kzplat::IdentityCalls())
        names.push_back(c.name);
    return names;
}

TEST(Identity, WithoutAModelTheSystemAnswers) {
    EXPECT_EQ(kz_getuid(), ::getuid());
    EXPECT_EQ(kz_geteuid(), ::geteuid());
    EXPECT_EQ(kz_getgid(), ::getgid());
    uid_t r = 1, e = 1, s = 1;
    ASSERT_EQ(kz_getresuid(&r, &e, &s), 0);
    uid_t r2, e2, s2;
    ::getresuid(&r2, &e2, &s2);
    EXPECT_EQ(r, r2);
    EXPECT_EQ(e, e2);
    EXPECT_EQ(s, s2);
    // Without a model nothing is recorded, even though calls were made above.
    EXPECT_TRUE(kzplat::IdentityCalls().empty());
}

TEST(Identity, RootTakesTheTargetInAllThreeIdsAndTheDropIsFinal) {
    kzplat::UseFakeIdentity(SetUidRootRunByUser());
    EXPECT_EQ(kz_getuid(), 1000u);
    EXPECT_EQ(kz_geteuid(), 0u);
    // Groups and group id go first, while the effective user is still root. After setuid(1000) the
    // process may no longer change them, as the refused setgroups below shows.
    ASSERT_EQ(kz_initgroups("alice", 1000), 0);
    ASSERT_EQ(kz_setgid(1000), 0);
    ASSERT_EQ(kz_setuid(1000), 0);
    uid_t r, e, s;
    kz_getresuid(&r, &e, &s);
    EXPECT_EQ(r, 1000u);
    EXPECT_EQ(e, 1000u);
    EXPECT_EQ(s, 1000u);
    EXPECT_EQ(kzplat::FakeIdentityNow().groups, (std::vector<uint32_t>{1000, 100}));
    // Nobody but root may take another id afterwards.
    errno = 0;
    // Fails because the saved id went to 1000 along with the other two, which leaves no root id to
    // return to.
    EXPECT_EQ(kz_setuid(0), -1);
    EXPECT_EQ(errno, EPERM);
    EXPECT_EQ(kz_setgroups(0, nullptr), -1);
    // Refused calls are recorded as well, hence the second setuid and the setgroups. The id
    // queries made above leave no entry.
    EXPECT_EQ(CallNames(),
              (std::vector<std::string>{"initgroups", "setgid", "setuid", "setuid", "setgroups"}));
    EXPECT_EQ(kzplat::IdentityCalls()[0].text, "alice");
    // Entry 3 is the refused setuid(0); entry 2 is the one that succeeded.
    EXPECT_EQ(kzplat::IdentityCalls()[3].result, -1);
}

TEST(Identity, APartialDropLeavesTheSavedIdAndAFailingCallIsRefused) {
    kzplat::FakeIdentity ids = SetUidRootRunByUser();
    // With this flag setuid changes the effective id alone. The saved id stays 0, which a caller
    // can detect only by reading all three ids back.
    ids.changesEffectiveOnly = true;
    kzplat::UseFakeIdentity(ids);
    ASSERT_EQ(kz_setuid(1000), 0);
    uid_t r, e, s;
    kz_getresuid(&r, &e, &s);
    EXPECT_EQ(e, 1000u);
    EXPECT_EQ(s, 0u);

    // A new model replaces the one in use, so the effective user is root again despite the setuid
    // above.
    ids = SetUidRootRunByUser();
    // Names the one call that is to fail. The root user could otherwise set this group, so the
    // EPERM below comes from the model, and the setuid after it still succeeds.
    ids.failing = "setgid";
    kzplat::UseFakeIdentity(ids);
    errno = 0;
    EXPECT_EQ(kz_setgid(1000), -1);
    EXPECT_EQ(errno, EPERM);
    EXPECT_EQ(kzplat::FakeIdentityNow().effectiveGid, 1000u); // unchanged
    EXPECT_EQ(kz_setuid(1000), 0);
}

TEST(Identity, LookUpsAnswerTheModelsUsersAndGroups) {
    kzplat::UseFakeIdentity(SetUidRootRunByUser());
    passwd* pw = kz_getpwnam("bob");
    ASSERT_NE(pw, nullptr);
    EXPECT_EQ(pw->pw_uid, 1001u);
    EXPECT_EQ(pw->pw_gid, 1001u);
    EXPECT_STREQ(pw->pw_name, "bob");
    // An unknown name answers null, and so does an unknown group below.
    EXPECT_EQ(kz_getpwnam("nobody-here"), nullptr);
    ASSERT_NE(kz_getpwuid(1000), nullptr);
    EXPECT_STREQ(kz_getpwuid(1000)->pw_name, "alice");
    group* gr = kz_getgrnam("staff");
    ASSERT_NE(gr, nullptr);
    EXPECT_EQ(gr->gr_gid, 50u);
    EXPECT_EQ(kz_getgrnam("none"), nullptr);
}

TEST(Identity, OwnerAndModeChangesAreRecordedAndTouchNoFile) {
    kztest::TempFolder folder;
    const std::string path = folder.Path("program");
    std::ofstream(path) << "x";
    ::chmod(path.c_str(), 0755);
    // The real file's state before the model is in use, to compare with its state after the
    // recorded changes.
    struct stat before;
    ASSERT_EQ(::stat(path.c_str(), &before), 0);

    kzplat::UseFakeIdentity(SetUidRootRunByUser());
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(kz_fchown(fd, 0, before.st_gid), 0);
    // Under the model this succeeds for a set-user-ID mode, yet the real file must keep 0755.
    EXPECT_EQ(kz_fchmod(fd, 04755), 0);
    ::close(fd);
    struct stat after;
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    ASSERT_EQ(kzplat::IdentityCalls().size(), 2u);
    // Entry 1 is the fchmod, since the fchown came first. Its arguments are the descriptor's
    // number and the mode; the descriptor is closed by now, but only the number is compared.
    EXPECT_EQ(kzplat::IdentityCalls()[1].args, (std::vector<int64_t>{fd, 04755}));
}

TEST(Identity, TheOpenFileLimitFollowsTheRules) {
    kzplat::UseFakeIdentity(SetUidRootRunByUser());
    // Sets the soft and the hard limit together, which root may do; both are read back below.
    rlimit limit{2048, 2048};
    EXPECT_EQ(kz_setrlimit(RLIMIT_NOFILE, &limit), 0);
    rlimit now{};
    ASSERT_EQ(kz_getrlimit(RLIMIT_NOFILE, &now), 0);
    EXPECT_EQ(now.rlim_cur, 2048u);
    EXPECT_EQ(now.rlim_max, 2048u);
    // Gives up root, so the next request is judged by the rules for an ordinary user.
    kz_setuid(1000);
    limit = {8192, 8192}; // above the hard limit: root only
    EXPECT_EQ(kz_setrlimit(RLIMIT_NOFILE, &limit), -1);
}

TEST(Identity, FilesOpenedMeanwhileAreRecordedInOrder) {
    kztest::TempFolder folder;
    std::ofstream(folder.Path("data")) << "abc";
    kzplat::UseFakeIdentity(SetUidRootRunByUser());
    kz_setuid(1000);
    FSRef file;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const uint8_t*>(folder.Path("data").c_str()), &file,
                            nullptr),
              noErr);
    // FSpOpenDF takes an FSSpec, so the path is first turned into an FSRef and then into the spec.
    FSSpec spec;
    ASSERT_EQ(FSGetCatalogInfo(&file, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr), noErr);
    int16_t ref = 0;
    ASSERT_EQ(FSpOpenDF(&spec, fsRdPerm, &ref), noErr);
    FSClose(ref);
    const auto& calls = kzplat::IdentityCalls();
    // Further entries may follow; only the first two are compared.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0].name, "setuid");
    EXPECT_EQ(calls[1].name, "open");
    EXPECT_EQ(calls[1].text, folder.Path("data"));
}

TEST(Identity, TheResetGoesBackToTheSystem) {
    kzplat::UseFakeIdentity(SetUidRootRunByUser());
    // Drops the model and its record of calls together.
    kzplat::ResetForTest();
    EXPECT_EQ(kz_getuid(), ::getuid());
    EXPECT_TRUE(kzplat::IdentityCalls().empty());
}

TEST(Identity, NobodyIsLoggedInAtTheConsole) {
    // Odd starting values show that the call leaves both outputs alone when it answers null.
    uid_t uid = 7;
    gid_t gid = 8;
    EXPECT_EQ(SCDynamicStoreCopyConsoleUser(nullptr, &uid, &gid), nullptr);
    EXPECT_EQ(uid, 7u);
    EXPECT_EQ(gid, 8u);
}

} // namespace
