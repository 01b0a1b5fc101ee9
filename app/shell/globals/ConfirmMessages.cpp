/*
 * Adapts the shell's alerts, name comparison and memory helpers to the interface that the database
 * files layer calls. Most methods only forward; the uppercase method also corrects the string's
 * length byte. A single static object is installed by address, so it needs no allocation or
 * release.
 */
#include "shell/globals/ConfirmMessages.h"

#include "dbfiles/DbFilesServices.h"
#include "shell/globals/MemoryHelpers.h"
#include "shell/helpers/SortTableChoice.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/helpers/TextComparison.h"
#include "shell/windows/MessageAlerts.h"

namespace {

class ShellDbFilesServices final : public IDbFilesServices {
public:
    bool ConfirmMessage(const unsigned char* message) override {
        return ::ConfirmMessage(nullptr, message);
    }
    // The leading :: matters: without it the name would find this member and the call would
    // recurse.
    void AlertMessage(const unsigned char* message) override { ::AlertMessage(message); }
    bool SharedPermissionsSetting() override { return ::SharedPermissionsSetting(); }
    int16_t CompareNames(const unsigned char* a, const unsigned char* b) override {
        return CompareNameStrings(a, b);
    }
    Handle NewHandleChecked(Size size) override { return ::NewHandleChecked(size); }
    Handle NewHandleNoReserve(Size size) override { return ::NewHandleNoReserve(size); }
    OSErr SetHandleSizeChecked(Handle handle, Size size) override {
        return ::SetHandleSizeChecked(handle, size);
    }
    OSErr SetHandleSizeNoReserve(Handle handle, Size size) override {
        return ::SetHandleSizeNoReserve(handle, size);
    }
    void LoadSortOrder() override { LoadStructureSortTable(true); }
    void UppercaseStripDiacritics(StringPtr name) override {
        if (!name || name[0] == 0) return;
        UppercaseStripDiacriticsText(reinterpret_cast<Ptr>(name + 1), name[0]);
        // The transform works on the bytes after the length byte and reports the new length in a
        // global. The length is only ever lowered: 5 becomes 4 when one character is lost.
        if (gLastTransformedLength < name[0]) name[0] = uint8_t(gLastTransformedLength);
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
    // The address test leaves another implementation in place if one was installed since.
    if (&DbFilesServices() == &gServices) SetDbFilesServices(nullptr);
}
