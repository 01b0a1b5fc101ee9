/*
 * Lets the database files layer reach the shell's dialogs and name comparison through one static
 * object, whose address also tells whether it is the one installed.
 */
#include "shell/ConfirmMessages.h"

#include "dbfiles/DbFilesServices.h"
#include "shell/TextComparison.h"

namespace {

class ShellDbFilesServices final : public IDbFilesServices {
public:
    bool ConfirmMessage(const unsigned char* message) override {
        return ::ConfirmMessage(nullptr, message);
    }
    // Without the leading colons the name would find this method, which would call itself forever.
    void AlertMessage(const unsigned char* message) override { ::AlertMessage(message); }
    bool SharedPermissionsSetting() override { return ::SharedPermissionsSetting(); }
    int16_t CompareNames(const unsigned char* a, const unsigned char* b) override {
        return CompareNameStrings(a, b);
    }
};

ShellDbFilesServices gServices;

} // namespace

bool SharedPermissionsSetting() {
    return false;
}

void InstallShellDbFilesServices() {
    SetDbFilesServices(&gServices);
}

void RemoveShellDbFilesServices() {
    // Services that someone else installed stay.
    if (&DbFilesServices() == &gServices) SetDbFilesServices(nullptr);
}
