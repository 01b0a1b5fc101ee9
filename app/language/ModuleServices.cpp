#include "language/ModuleServices.h"

#include <kzmac/MacMemory.h>

#include "dbfiles/DbFilesServices.h"
#include "dbfiles/PseudoResources.h"
#include "language/MethodLookup.h"
#include "language/Modules.h"
#include "language/RuntimeErrors.h"
#include "language/VariableTables.h"

namespace {

// Bit 0 of byte 2 of the structure's properties record asks for strict checking.
constexpr int32_t kStrictOptionByte = 2;
constexpr uint8_t kStrictOptionBit = 0x01;

bool StructureAsksForStrictChecks() {
    Handle properties = PseudoGetResource(kTableListResourceType, kTableListResourceId, false);
    return properties && *properties && GetHandleSize(properties) > kStrictOptionByte &&
           (uint8_t((*properties)[kStrictOptionByte]) & kStrictOptionBit) != 0;
}

class ModulesForDbFiles final : public IDbFilesLanguage {
public:
    // The structure opens: its language options come with its modules.
    int16_t LoadModules() override {
        SetStrictLanguageChecks(StructureAsksForStrictChecks());
        return RecreateModuleMgr();
    }
    // The project method list is (re)loaded: the module's list of usable methods and the name
    // indexes follow it.
    void BuildAccessibleMethodList(Handle methods, int16_t count) override {
        if (ModuleMgr* manager = CurrentModuleMgr())
            manager->BuildAccessibleMethodList(methods, count);
        SetProjectMethodList(methods, count);
        BuildMethodNameIndex(true);
    }
    void DisposeModules() override {
        SetStrictLanguageChecks(false);
        SetProjectMethodList(nullptr, 0);
        DisposeCurrentModuleMgr();
    }
    bool VariableLookupInstalled() override { return GetVariableLookupHook() != nullptr; }
    int32_t LookUpVariable(ConstStr255Param name, int16_t kind) override {
        VariableLookupHook hook = GetVariableLookupHook();
        return hook ? hook(name, kind) : 0;
    }
    void RemoveVariableLookupHook() override { SetVariableLookupHook(nullptr); }
};

ModulesForDbFiles gModulesForDbFiles;

} // namespace

void InstallModuleServices() {
    SetDbFilesLanguage(&gModulesForDbFiles);
}

void RemoveModuleServices() {
    SetDbFilesLanguage(nullptr);
    SetProjectMethodList(nullptr, 0);
    ReleaseRoutineNameIndex();
    ForgetDialogMethodList();
    ForgetModules();
}
