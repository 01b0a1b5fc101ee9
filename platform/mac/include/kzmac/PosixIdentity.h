// The process's identity and limits: the POSIX calls with which the start-up takes another
// user's identity, sets the open-file limit and marks the program set-uid. Each keeps its POSIX
// meaning and result (0, or -1 with errno set) under the POSIX name with the prefix kz_, since
// libc owns the plain names. They all pass one seam: the system's calls, or, after
// kzplat::UseFakeIdentity, a model of the ids that records every call that changes something
// and touches no file and no id of the process.
#pragma once

#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/types.h>

#include <cstddef>

extern "C" {

uid_t kz_getuid(void);
uid_t kz_geteuid(void);
gid_t kz_getgid(void);
gid_t kz_getegid(void);
int kz_getresuid(uid_t* ruid, uid_t* euid, uid_t* suid);
int kz_getresgid(gid_t* rgid, gid_t* egid, gid_t* sgid);

int kz_setuid(uid_t uid);
int kz_setgid(gid_t gid);
int kz_setgroups(size_t size, const gid_t* list);
int kz_initgroups(const char* user, gid_t group);

// The record stays valid until the next look-up; null when the name or id is unknown.
struct passwd* kz_getpwnam(const char* name);
struct passwd* kz_getpwuid(uid_t uid);
struct group* kz_getgrnam(const char* name);

int kz_getrlimit(int resource, struct rlimit* limit);
int kz_setrlimit(int resource, const struct rlimit* limit);

int kz_fchown(int fd, uid_t owner, gid_t group);
int kz_fchmod(int fd, mode_t mode);

} // extern "C"
