// Security tokens: which user a process works for, and what that user may do. A token is made
// by a security provider and counted: the security manager's array, each process record that
// holds it and each caller between getting it and releasing it keep one reference.
//
// A token of the internal provider answers from the password tables of its provider and from
// the membership info computed when it was made; a token whose user record is missing or
// deleted holds no right at all. A token of the external provider asks the external password
// module, and never accepts a password: the module does its own login.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "toolbox/core/VObject.h"

class VSecurityProvider;
struct PasswordTables;

// The groups one user belongs to, computed once when the token is made: a bit set per list,
// bit k (k from 1) of a set in byte k / 8 under mask 1 << (k mod 8), each set count / 8 + 3
// bytes; or the member-of-every-group flag (the designer, and everyone while list 0 has no
// users), with no sets.
class VSecurityToken_KzInfo : public VObject {
public:
    ~VSecurityToken_KzInfo() override;

    // Null when memory fails: the token is then in no group. Cycles of groups end (a group
    // already visited in a test answers no); a member naming a missing group is no member.
    static VSecurityToken_KzInfo* Compute(const PasswordTables& tables, int16_t userId);

    bool InEveryGroup() const { return fEveryGroup; }
    // Whether bit k of the list's set is set (k from 1, at most the list's group count).
    bool InGroup(int list, int32_t k) const;
    int16_t GroupCount(int list) const { return fCounts[list]; }

private:
    VSecurityToken_KzInfo() = default;

    int16_t fUserId = 0;
    Ptr fSets[2] = {};
    int16_t fCounts[2] = {};
    bool fEveryGroup = false;
};

class VSecurityToken : public VObject, public IRefCountable {
public:
    using VObject::operator new;
    using VObject::operator delete;

    // Retains the provider (null: none).
    VSecurityToken(int16_t userId, VSecurityProvider* provider);
    ~VSecurityToken() override;
    VSecurityToken(const VSecurityToken&) = delete;
    VSecurityToken& operator=(const VSecurityToken&) = delete;

    int16_t GetUserId() const { return fUserId; }
    VSecurityProvider* GetProvider() const { return fProvider; }
    const VSecurityToken_KzInfo* GetInfo() const { return fInfo; }
    // Takes the info (null: none).
    void SetInfo(VSecurityToken_KzInfo* info);

    // Virtual operations, in slot order.
    virtual bool IsDesigner() = 0;
    virtual bool IsDesignerOrAdministrator() = 0;
    virtual int32_t GetExtraValue() = 0;
    // No password given (null) is never accepted.
    virtual bool CheckPassword(const unsigned char* password, bool scrambled) = 0;
    virtual bool ChangePassword(const unsigned char* newPassword) = 0;
    // Group 0 is true; then the membership info: every group, or bit k of the list-0 set for
    // k > 0, bit -k of the list-1 set for -k; false without info.
    virtual bool IsMemberOfGroup(int32_t group);

private:
    int16_t fUserId;
    VSecurityToken_KzInfo* fInfo = nullptr;
    VSecurityProvider* fProvider;
};

// A token of the internal provider.
class VSecurityToken_Kz : public VSecurityToken {
public:
    VSecurityToken_Kz(int16_t userId, VSecurityProvider* provider);

    // Ids 0 and 1, with a live record (or, on a structure without users, none).
    bool IsDesigner() override;
    // Ids 0, 1 and 2, with a live record (or, on a structure without users, none).
    bool IsDesignerOrAdministrator() override;
    // The record's extra value, 0 without a record.
    int32_t GetExtraValue() override;
    // True when the record is live and its stored password equals the scrambled password
    // bytewise, lengths included: an empty password matches only an empty stored one.
    bool CheckPassword(const unsigned char* password, bool scrambled) override;
    // Refuses a password longer than 15 characters; stores and saves it.
    bool ChangePassword(const unsigned char* newPassword) override;
    bool IsMemberOfGroup(int32_t group) override;

    // The user's record exists and is not deleted.
    bool HasLiveRecord() const;
    // The designer's token on a structure whose tables were read and hold no user in list 0:
    // access is not restricted there, and the token stands for the designer without a record.
    bool IsUnrestrictedDesigner() const;
};

// A token of the external provider.
class VSecurityToken_External : public VSecurityToken {
public:
    VSecurityToken_External(int16_t userId, VSecurityProvider* provider);

    bool IsDesigner() override;
    bool IsDesignerOrAdministrator() override;
    int32_t GetExtraValue() override;
    // Always false: with the module in use, password checks refuse.
    bool CheckPassword(const unsigned char* password, bool scrambled) override;
    bool ChangePassword(const unsigned char* newPassword) override;
    // Internal groups: the base answer. Otherwise group 0, then the module: all rights, or
    // membership of this token's user.
    bool IsMemberOfGroup(int32_t group) override;
};
