// Security providers: they make the tokens and answer for the users. The internal provider
// works on the password tables; the external one on the external password module. A provider
// owns the password tables of the open database (per-database state, reached through it) and
// is counted: the security manager and every token it made keep a reference.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "access/PasswordTables.h"
#include "toolbox/core/VObject.h"

class VSecurityToken;
class IExternalPasswordModule;

// What a provider asks of the security manager that opened it: the current user, for the
// provider's own checks.
class ISecurityProviderManager {
public:
    virtual int16_t GetCurrentUserId() = 0;
    virtual bool CurrentUserIsDesignerOrAdmin() = 0;

protected:
    ~ISecurityProviderManager() = default;
};

// Errors of the users' operations.
constexpr OSErr kErrAccessDenied = -9991;
constexpr OSErr kErrNoSuchUser = -9979;
constexpr OSErr kErrPasswordModuleMissing = -9936;

class VSecurityProvider : public VObject, public IRefCountable {
public:
    using VObject::operator new;
    using VObject::operator delete;

    // Loads the password tables (mode 1) when a process is running. The manager answers the
    // current user's rights to the provider's own checks; without one every such check refuses.
    explicit VSecurityProvider(ISecurityProviderManager* manager);
    // Disposes every user and group record.
    ~VSecurityProvider() override;
    VSecurityProvider(const VSecurityProvider&) = delete;
    VSecurityProvider& operator=(const VSecurityProvider&) = delete;

    // Virtual operations, in slot order.
    virtual bool HasNoPasswordSystem() = 0;
    // A new token (the caller owns its reference) or null. Never without a password.
    virtual VSecurityToken* MakeToken(int16_t userId, const unsigned char* password,
                                      bool scrambled) = 0;
    virtual bool FindUserByName(const unsigned char* name, int16_t* userId) = 0;
    virtual bool KeepsGroupsInternally() = 0;
    [[nodiscard]] virtual OSErr DeleteUser(int16_t userId) = 0;
    virtual bool UserExists(int16_t userId) = 0;
    // Notices that a token became current; nothing in both providers.
    virtual void TokenSet(VSecurityToken* token);
    virtual void TokenNotice(VSecurityToken* token);

    PasswordTables& GetTables() { return fTables; }
    const PasswordTables& GetTables() const { return fTables; }
    ISecurityProviderManager* GetManager() const { return fManager; }
    // The manager forgets the provider when it closes.
    void DetachManager() { fManager = nullptr; }

protected:
    PasswordTables fTables;
    ISecurityProviderManager* fManager;
};

// The internal provider: the password tables decide.
class VSecurityProvider_Kz : public VSecurityProvider {
public:
    explicit VSecurityProvider_Kz(ISecurityProviderManager* manager);

    // True when the tables were read, list 0 has no users or the designer's password is
    // empty. Tables that could not be read are no reason to drop the passwords: false.
    bool HasNoPasswordSystem() override;
    // A token of a live user whose password is given and matches; null otherwise.
    VSecurityToken* MakeToken(int16_t userId, const unsigned char* password,
                              bool scrambled) override;
    // List 0 then list 1: a user that is not deleted whose name equals the given one under the
    // language's text comparison (IAccessProcessServices::CompareTextWithPattern: case and
    // accents do not count), asked both ways so that a wildcard matches only itself. The id, or
    // -1.
    bool FindUserByName(const unsigned char* name, int16_t* userId) override;
    bool KeepsGroupsInternally() override;
    // -9991 unless the current user is the designer or the administrator, and for the
    // administrator deleting a user of list 0; -9979 without such a record; otherwise the
    // record is marked deleted and the tables are saved.
    [[nodiscard]] OSErr DeleteUser(int16_t userId) override;
    bool UserExists(int16_t userId) override;
    // The designer's token without a password, only while the tables were read and list 0
    // holds no user (a structure made without users); null otherwise.
    VSecurityToken* MakeUnrestrictedDesignerToken();
};

// The external provider, while the external password module is in use.
class VSecurityProvider_External : public VSecurityProvider {
public:
    // The module stays the manager's; the provider uses it until DetachModule.
    VSecurityProvider_External(ISecurityProviderManager* manager, IExternalPasswordModule* module);

    bool HasNoPasswordSystem() override;
    // Null: the module checks passwords itself, so no password makes a token here.
    VSecurityToken* MakeToken(int16_t userId, const unsigned char* password,
                              bool scrambled) override;
    bool FindUserByName(const unsigned char* name, int16_t* userId) override;
    bool KeepsGroupsInternally() override;
    [[nodiscard]] OSErr DeleteUser(int16_t userId) override;
    bool UserExists(int16_t userId) override;

    // The token of a user the module has accepted (the caller owns its reference), or null.
    VSecurityToken* MakeAcceptedToken(int16_t userId);
    // Null after the module was closed: its tokens then answer no to every question.
    IExternalPasswordModule* GetModule() const { return fModule; }
    void DetachModule() { fModule = nullptr; }

private:
    IExternalPasswordModule* fModule;
};
