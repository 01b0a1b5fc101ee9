// The sample's project methods: each method's text tokenized against the open structure and
// stored as a 'CCKz' resource of the structure, and the method list ('TPKz' 0) naming them.
#include <kzmac/MacMemory.h>
#include <kzmac/StoredFields.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "SampleDatabase.h"
#include "dbfiles/PseudoResources.h"
#include "forms/definitions/MethodResources.h"
#include "language/LanguageNames.h"
#include "language/MethodLookup.h"
#include "language/MethodText.h"
#include "language/Modules.h"
#include "pluginhost/PluginLoader.h"
#include "pluginhost/PluginTables.h"
#include "storage/DataFile.h"

namespace {

// The method list is needed while the texts are tokenized: a call of a project method is
// tokenized as such only when the method is known by name. Set for the duration, then taken
// back with the lookups.
class MethodListForTokenizing {
public:
    MethodListForTokenizing(Handle list, int16_t count) {
        SetProjectMethodList(list, count);
        InstallMethodNameLookups();
    }
    ~MethodListForTokenizing() {
        SetLanguageNameLookups(nullptr);
        SetProjectMethodList(nullptr, 0);
    }
    MethodListForTokenizing(const MethodListForTokenizing&) = delete;
    MethodListForTokenizing& operator=(const MethodListForTokenizing&) = delete;
};

// A routine call is tokenized as such only while the routine's plug-in is loaded: the folder's
// plug-ins are loaded for the duration and unloaded after it. One that does not load is named on
// standard error; its routines then read as variables.
class PluginsForTokenizing {
public:
    explicit PluginsForTokenizing(const std::string& folder) : fLoaded(!folder.empty()) {
        if (!fLoaded) return;
        InstallPluginTables();
        std::vector<std::string> problems;
        LoadPluginsFromFolder(folder, &problems);
        for (const std::string& problem : problems)
            std::fprintf(stderr, "kzsample: a plug-in is left out: %s\n", problem.c_str());
    }
    ~PluginsForTokenizing() {
        if (!fLoaded) return;
        UnloadPlugins();
        RemovePluginTables();
    }
    PluginsForTokenizing(const PluginsForTokenizing&) = delete;
    PluginsForTokenizing& operator=(const PluginsForTokenizing&) = delete;

private:
    bool fLoaded;
};

Handle NewMethodList() {
    const int32_t count = int32_t(std::size(kSampleMethods));
    Handle list = NewHandleClear(count * kProjectMethodEntrySize);
    if (!list) return nullptr;
    for (int32_t i = 0; i < count; ++i) {
        const SampleMethod& m = kSampleMethods[i];
        uint8_t* entry = reinterpret_cast<uint8_t*>(*list) + i * kProjectMethodEntrySize;
        const size_t length = std::strlen(m.name);
        entry[0] = uint8_t(length);
        std::memcpy(entry + 1, m.name, length);
        Store16BE(entry + kProjectMethodIdOffset, uint16_t(m.resourceId));
        Store16BE(entry + kProjectMethodGroupOffset, uint16_t(m.group));
    }
    return list;
}

// The method's text tokenized and stored as its 'CCKz' resource in the current file.
OSErr AddMethodResource(const StructureNames& names, const SampleMethod& method) {
    const std::string text = method.text;
    std::vector<Handle> lines = TextToTokenizedLines(
        &names, nullptr, reinterpret_cast<const uint8_t*>(text.data()), int32_t(text.size()));
    if (lines.empty()) return memFullErr;
    Handle resource = BuildMethodResource(lines, true);
    if (!resource) return memFullErr;
    PseudoAddResource(resource, kMethodResourceKind, method.resourceId);
    if (gPseudoLastError != noErr) {
        DisposeHandle(resource);
        return gPseudoLastError;
    }
    return noErr;
}

} // namespace

OSErr AddSampleMethods(const DataFileContext& db, int16_t structureFile,
                       const std::string& pluginsFolder) {
    Handle list = NewMethodList();
    if (!list) return memFullErr;
    const int16_t count = int16_t(std::size(kSampleMethods));
    PseudoUseResFile(structureFile);
    gPseudoLastError = noErr;
    OSErr err = noErr;
    {
        PluginsForTokenizing plugins(pluginsFolder);
        MethodListForTokenizing known(list, count);
        // The maker's open leaves the table names in the structure's resource.
        StructureNames names = StructureNamesOf(db, 0);
        if (!names.tableNames) names.tableNames = PseudoGet1Resource(kTableNamesType, 0);
        for (const SampleMethod& method : kSampleMethods) {
            err = AddMethodResource(names, method);
            if (err != noErr) break;
        }
    }
    if (err == noErr) {
        // The list replaces the empty one a new structure holds.
        Handle old = PseudoGet1Resource(kProjectMethodsType, 0);
        if (old) {
            const Size size = GetHandleSize(list);
            SetHandleSize(old, size);
            err = MemError();
            if (err == noErr) {
                std::memcpy(*old, *list, size_t(size));
                PseudoChangedResource(old);
                err = gPseudoLastError;
            }
        } else {
            PseudoAddResource(list, kProjectMethodsType, 0);
            err = gPseudoLastError;
            if (err == noErr) list = nullptr;
        }
    }
    if (list) DisposeHandle(list);
    if (err == noErr && !PseudoUpdateResFile(structureFile)) err = gPseudoLastError;
    return err;
}
