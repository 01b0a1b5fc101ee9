// The identity seam: the system's identity calls, or the fake model that tests install.
#include "Identity.h"

#include <kzmac/PosixIdentity.h>
#include <kzmac/Test.h>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>

namespace kzplat {

namespace {

struct FakeState {
    FakeIdentity ids;
    std::vector<IdentityCall> calls;
    // Storage for the records the look-ups answer.
    passwd user{};
    group grp{};
    std::string userName, groupName;
    char* noMembers[1] = {nullptr};
};

std::optional<FakeState>& Fake() {
    static std::optional<FakeState> state;
    return state;
}

const std::vector<IdentityCall> kNoCalls;

// Records the call; answers -1 with EPERM when the model is told to fail it.
int Record(const char* name, std::vector<int64_t> args, std::string text = {}) {
    FakeState& f = *Fake();
    const bool fails = f.ids.failing == name;
    f.calls.push_back(IdentityCall{name, std::move(args), std::move(text), fails ? -1 : 0});
    if (fails) errno = EPERM;
    return fails ? -1 : 0;
}

int Refuse(int err) {
    FakeState& f = *Fake();
    f.calls.back().result = -1;
    errno = err;
    return -1;
}

// The file a descriptor is open on, for the record.
std::string PathOfDescriptor(int fd) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    return n > 0 ? std::string(target, size_t(n)) : std::string();
}

const FakeUser* FindUser(const FakeIdentity& ids, const char* name, const uid_t* uid) {
    for (const FakeUser& u : ids.users)
        if ((name && u.name == name) || (uid && u.uid == *uid)) return &u;
    return nullptr;
}

passwd* AnswerUser(const FakeUser* u) {
    if (!u) return nullptr;
    FakeState& f = *Fake();
    f.userName = u->name;
    f.user = passwd{};
    f.user.pw_name = f.userName.data();
    f.user.pw_uid = u->uid;
    f.user.pw_gid = u->gid;
    return &f.user;
}

} // namespace

void UseFakeIdentity(const FakeIdentity& identity) {
    Fake().emplace();
    Fake()->ids = identity;
}

const FakeIdentity& FakeIdentityNow() {
    static const FakeIdentity none;
    return Fake() ? Fake()->ids : none;
}

const std::vector<IdentityCall>& IdentityCalls() {
    return Fake() ? Fake()->calls : kNoCalls;
}

namespace identity {

void NoteFileOpen(const std::string& path, bool write) {
    if (Fake()) Fake()->calls.push_back(IdentityCall{"open", {write ? 1 : 0}, path, 0});
}

void Reset() {
    Fake().reset();
}

} // namespace identity

} // namespace kzplat

using kzplat::Fake;

extern "C" {

uid_t kz_getuid(void) {
    return Fake() ? Fake()->ids.realUid : ::getuid();
}

uid_t kz_geteuid(void) {
    return Fake() ? Fake()->ids.effectiveUid : ::geteuid();
}

gid_t kz_getgid(void) {
    return Fake() ? Fake()->ids.realGid : ::getgid();
}

gid_t kz_getegid(void) {
    return Fake() ? Fake()->ids.effectiveGid : ::getegid();
}

int kz_getresuid(uid_t* ruid, uid_t* euid, uid_t* suid) {
    if (!Fake()) return ::getresuid(ruid, euid, suid);
    const auto& ids = Fake()->ids;
    if (ruid) *ruid = ids.realUid;
    if (euid) *euid = ids.effectiveUid;
    if (suid) *suid = ids.savedUid;
    return 0;
}

int kz_getresgid(gid_t* rgid, gid_t* egid, gid_t* sgid) {
    if (!Fake()) return ::getresgid(rgid, egid, sgid);
    const auto& ids = Fake()->ids;
    if (rgid) *rgid = ids.realGid;
    if (egid) *egid = ids.effectiveGid;
    if (sgid) *sgid = ids.savedGid;
    return 0;
}

// The rules of the system: root sets all three ids (or, modelling a partial drop, the
// effective one); anyone else only takes its real or saved id as effective one.
int kz_setuid(uid_t uid) {
    if (!Fake()) return ::setuid(uid);
    if (kzplat::Record("setuid", {uid}) != 0) return -1;
    auto& ids = Fake()->ids;
    if (ids.effectiveUid == 0) {
        ids.effectiveUid = uid;
        if (!ids.changesEffectiveOnly) ids.realUid = ids.savedUid = uid;
    } else if (uid == ids.realUid || uid == ids.savedUid) {
        ids.effectiveUid = uid;
    } else {
        return kzplat::Refuse(EPERM);
    }
    return 0;
}

int kz_setgid(gid_t gid) {
    if (!Fake()) return ::setgid(gid);
    if (kzplat::Record("setgid", {gid}) != 0) return -1;
    auto& ids = Fake()->ids;
    if (ids.effectiveUid == 0) {
        ids.effectiveGid = gid;
        if (!ids.changesEffectiveOnly) ids.realGid = ids.savedGid = gid;
    } else if (gid == ids.realGid || gid == ids.savedGid) {
        ids.effectiveGid = gid;
    } else {
        return kzplat::Refuse(EPERM);
    }
    return 0;
}

int kz_setgroups(size_t size, const gid_t* list) {
    if (!Fake()) return ::setgroups(size, list);
    std::vector<int64_t> args;
    for (size_t i = 0; i < size && list; ++i)
        args.push_back(list[i]);
    if (kzplat::Record("setgroups", args) != 0) return -1;
    auto& ids = Fake()->ids;
    if (ids.effectiveUid != 0) return kzplat::Refuse(EPERM);
    ids.groups.assign(args.begin(), args.end());
    return 0;
}

int kz_initgroups(const char* user, gid_t group) {
    if (!Fake()) return ::initgroups(user, group);
    if (kzplat::Record("initgroups", {group}, user ? user : "") != 0) return -1;
    auto& ids = Fake()->ids;
    if (ids.effectiveUid != 0) return kzplat::Refuse(EPERM);
    ids.groups = {group};
    if (const kzplat::FakeUser* u = kzplat::FindUser(ids, user, nullptr))
        for (uint32_t g : u->groups)
            if (std::find(ids.groups.begin(), ids.groups.end(), g) == ids.groups.end())
                ids.groups.push_back(g);
    return 0;
}

struct passwd* kz_getpwnam(const char* name) {
    if (!Fake()) return name ? ::getpwnam(name) : nullptr;
    return kzplat::AnswerUser(name ? kzplat::FindUser(Fake()->ids, name, nullptr) : nullptr);
}

struct passwd* kz_getpwuid(uid_t uid) {
    if (!Fake()) return ::getpwuid(uid);
    return kzplat::AnswerUser(kzplat::FindUser(Fake()->ids, nullptr, &uid));
}

struct group* kz_getgrnam(const char* name) {
    if (!Fake()) return name ? ::getgrnam(name) : nullptr;
    if (!name) return nullptr;
    auto& f = *Fake();
    for (const kzplat::FakeGroup& g : f.ids.groupNames) {
        if (g.name != name) continue;
        f.groupName = g.name;
        f.grp = group{};
        f.grp.gr_name = f.groupName.data();
        f.grp.gr_gid = g.gid;
        f.grp.gr_mem = f.noMembers;
        return &f.grp;
    }
    return nullptr;
}

int kz_getrlimit(int resource, struct rlimit* limit) {
    if (!Fake()) return ::getrlimit(resource, limit);
    if (!limit || resource != RLIMIT_NOFILE) {
        errno = EINVAL;
        return -1;
    }
    limit->rlim_cur = Fake()->ids.openFilesSoft;
    limit->rlim_max = Fake()->ids.openFilesHard;
    return 0;
}

int kz_setrlimit(int resource, const struct rlimit* limit) {
    if (!Fake()) return ::setrlimit(resource, limit);
    if (!limit || resource != RLIMIT_NOFILE) {
        errno = EINVAL;
        return -1;
    }
    if (kzplat::Record("setrlimit", {int64_t(limit->rlim_cur), int64_t(limit->rlim_max)}) != 0)
        return -1;
    auto& ids = Fake()->ids;
    if (limit->rlim_cur > limit->rlim_max ||
        (limit->rlim_max > ids.openFilesHard && ids.effectiveUid != 0))
        return kzplat::Refuse(limit->rlim_cur > limit->rlim_max ? EINVAL : EPERM);
    ids.openFilesSoft = limit->rlim_cur;
    ids.openFilesHard = limit->rlim_max;
    return 0;
}

int kz_fchown(int fd, uid_t owner, gid_t group) {
    if (!Fake()) return ::fchown(fd, owner, group);
    if (kzplat::Record("fchown", {fd, owner, group}, kzplat::PathOfDescriptor(fd)) != 0) return -1;
    if (Fake()->ids.effectiveUid != 0) return kzplat::Refuse(EPERM);
    return 0;
}

int kz_fchmod(int fd, mode_t mode) {
    if (!Fake()) return ::fchmod(fd, mode);
    if (kzplat::Record("fchmod", {fd, mode}, kzplat::PathOfDescriptor(fd)) != 0) return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0) return kzplat::Refuse(EBADF);
    if (Fake()->ids.effectiveUid != 0 && st.st_uid != Fake()->ids.effectiveUid)
        return kzplat::Refuse(EPERM);
    return 0;
}

} // extern "C"
