#include "forms/definitions/AIconList.h"

#include <initializer_list>

#include "forms/definitions/ControlObjectDrawing.h"
#include "forms/definitions/FormStream.h"
#include "forms/definitions/MethodResources.h"
#include "shell/globals/ShellServices.h"
#include "toolbox/core/ProcessWideState.h"

#include <iterator>

AIconList* gApplicationIconList = nullptr;
AIconList* gStructureIconList = nullptr;

namespace {

class FormDefinitionsForShell final : public IShellFormDefinitions {
public:
    int32_t PurgeIconCaches(int32_t bytes) override {
        int32_t freed = 0;
        for (AIconList* list : {gApplicationIconList, gStructureIconList}) {
            if (!list || (bytes != 0 && freed >= bytes)) continue;
            freed += list->Purge(bytes == 0 ? 0 : bytes - freed);
        }
        return freed;
    }
    bool IsTextEntryObject(FormRecordHandle record) override { return ::IsTextEntryObject(record); }
};

FormDefinitionsForShell gFormDefinitionsForShell;

constexpr ProcessWideEntry kEntries[] = {
    {ProcessWidePlace::kIconLists, "icon lists",
     [](const ProcessWideStart&) {
         InstallFormDefinitionShellServices();
         InstallMethodResourceLoader();
     },
     [] {
         RemoveMethodResourceLoader();
         RemoveFormDefinitionShellServices();
     },
     nullptr},
};

} // namespace

int32_t AIconList::Purge(int32_t) {
    return 0;
}

void InstallFormDefinitionShellServices() {
    if (!gApplicationIconList) gApplicationIconList = new AIconList;
    if (!gStructureIconList) gStructureIconList = new AIconList;
    SetShellFormDefinitions(&gFormDefinitionsForShell);
}

void RemoveFormDefinitionShellServices() {
    SetShellFormDefinitions(nullptr);
    delete gStructureIconList;
    gStructureIconList = nullptr;
    delete gApplicationIconList;
    gApplicationIconList = nullptr;
}

void RegisterFormDefinitionsState() {
    RegisterProcessWideEntries(kEntries, std::size(kEntries));
    RegisterLayoutObjectNamesState();
}
