/*
 * Turns each bundle folder into a loaded module, an open resource file, one plug-in table entry
 * and its external routines. Data flows from the folder scan through LoadBundle, which checks
 * paths, entry point and description before it touches the tables, so a bundle refused there
 * leaves no entry behind. gModules owns what the table entries merely point into, and therefore
 * has to outlive them: unloading sends the quit messages, empties the tables and only then lets
 * the modules go. Access groups are a separate pass over the filled table, repeated as structures
 * open and close.
 */
#include "pluginhost/PluginLoader.h"

#include <kzmac/Files.h>
#include <kzmac/Resources.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>

#include "access/PasswordTables.h"
#include "dbfiles/PseudoResFile.h"
#include "dbfiles/PseudoResManager.h"
#include "dbfiles/SpecialFolders.h"
#include "pluginhost/PluginProcessMessages.h"
#include "pluginhost/PluginTables.h"
#include "pluginhost/VDebugLogger.h"
#include "toolbox/core/StoredFields.h"
#include "toolbox/system/ResourceForkHelpers.h"
#include "toolbox/system/VFolder.h"
#include "toolbox/system/VLibrary.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kStringListType = 0x53545223; // 'STR#'

// Keeps a module's code and resource file open for as long as its table entry can be used, since
// the entry holds a raw entry point and a file reference without owning either. A resourceFile of
// -1 means there is none to close.
struct LoadedModule {
    std::unique_ptr<VLibrary> library;
    int16_t resourceFile = -1;
};
std::vector<LoadedModule> gModules;

// Big-endian and signed: bytes 01 02 give 258, FF FF give -1.
int16_t Load16(const uint8_t* p) {
    return static_cast<int16_t>((p[0] << 8) | p[1]);
}
// Each high byte is widened to unsigned before its shift, because a top byte of 0x80 or more
// shifted by 24 as a plain int would not fit.
int32_t Load32(const uint8_t* p) {
    return static_cast<int32_t>((uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) |
                                (uint32_t{p[2]} << 8) | p[3]);
}

// Also serves as the existence test, since no FSRef can be made for a path that leads nowhere.
bool SpecOfPath(const std::string& path, FSSpec* spec) {
    FSRef ref{};
    if (FSPathMakeRef(reinterpret_cast<const uint8_t*>(path.c_str()), &ref, nullptr) != noErr)
        return false;
    return FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, spec, nullptr) == noErr;
}

// The routine names of the list, each the text before any "(".
std::vector<std::string> RoutineNames(int16_t resourceFile, int16_t listId) {
    std::vector<std::string> names;
    // Get1Resource searches the current file only, so the plug-in's file is made current here and
    // stays so on return; LoadBundle puts the former one back.
    UseResFile(resourceFile);
    Handle list = Get1Resource(kStringListType, listId);
    if (!list) return names;
    const Size size = GetHandleSize(list);
    const auto* p = reinterpret_cast<const uint8_t*>(*list);
    if (size < 2) return names;
    const int16_t count = Load16(p);
    Size at = 2;
    for (int16_t i = 0; i < count && at < size; ++i) {
        const uint8_t length = p[at];
        // A string running past the end stops the reading, and the names before it are kept. With
        // size 10 and at 2, a length of 7 just fits (2 + 1 + 7 = 10), while 8 ends the list.
        if (at + 1 + length > size) break;
        std::string name(reinterpret_cast<const char*>(p + at + 1), length);
        const size_t paren = name.find('(');
        // "Add(&L)" has its parenthesis at 3 and becomes "Add". A name that starts with "(" stays
        // whole, as cutting it would leave nothing.
        if (paren != std::string::npos && paren > 0) name.resize(paren);
        names.push_back(name);
        at += 1 + length;
    }
    return names;
}

// Loads one bundle; false with the cause.
bool LoadBundle(const fs::path& bundle, std::string* cause) {
    const std::string name = bundle.stem().string();
    if (name.empty() || name.size() > size_t{kPluginNameMax}) {
        *cause = "its name is empty or longer than 31 characters";
        return false;
    }
    const fs::path resources = bundle / "Contents" / "Resources" / (name + ".rsrc");
    FSSpec bundleSpec{};
    FSSpec resourceSpec{};
    if (!SpecOfPath(bundle.string(), &bundleSpec)) {
        *cause = "the bundle cannot be reached";
        return false;
    }
    if (!SpecOfPath(resources.string(), &resourceSpec)) {
        *cause = "Contents/Resources/" + name + ".rsrc is missing";
        return false;
    }
    auto library = std::make_unique<VLibrary>(bundleSpec);
    if (!library->IsLoaded()) {
        *cause = "the module does not load (error " + std::to_string(library->GetLastError()) + ")";
        return false;
    }
    auto entryPoint =
        reinterpret_cast<PluginEntryProc>(library->GetSymbolByCString(kPluginEntryPointName));
    // The newer entry point is looked up only when the first is absent, so a module exporting both
    // counts as the older generation.
    const bool newer = entryPoint == nullptr;
    if (newer)
        entryPoint = reinterpret_cast<PluginEntryProc>(
            library->GetSymbolByCString(kPluginNewerEntryPointName));
    if (!entryPoint) {
        *cause = "the module exports neither KazenPack nor KazenPackex";
        return false;
    }
    // Opening a resource file changes the current one, so every path from here on has to restore
    // this value.
    const int16_t saved = CurResFile();
    const int16_t resourceFile = OpenResourceFileOfSpec(&resourceSpec, fsRdPerm);
    if (resourceFile == -1) {
        UseResFile(saved);
        *cause = name + ".rsrc is no resource file";
        return false;
    }
    UseResFile(resourceFile);
    Handle description = Get1Resource(kPluginDescriptionType, kPluginDescriptionId);
    PluginDescription read;
    bool ok = false;
    if (!description) {
        *cause = name + ".rsrc has no 'Kzpx' 0";
    } else {
        // The reader works on a raw pointer into the block, which must not move meanwhile.
        HLock(description);
        ok = ReadPluginDescription(reinterpret_cast<const uint8_t*>(*description),
                                   static_cast<size_t>(GetHandleSize(description)), &read, cause);
        HUnlock(description);
        if (!ok) *cause = name + ".rsrc's 'Kzpx' 0: " + *cause;
    }
    // Read before the former file is restored, and only with a good description, since the list's
    // id comes from it.
    const std::vector<std::string> names =
        ok ? RoutineNames(resourceFile, read.commandResourceId) : std::vector<std::string>{};
    UseResFile(saved);
    if (!ok) {
        CloseResFile(resourceFile);
        return false;
    }

    Str255 pname;
    pname[0] = static_cast<uint8_t>(name.size());
    std::memcpy(pname + 1, name.data(), name.size());
    PluginEntry entry = MakePluginEntry(pname, read.pluginId);
    entry.fCommandResourceId = read.commandResourceId;
    entry.fSignature = read.signature;
    entry.fAlternateRefusal = read.alternateRefusal;
    entry.fBundle = 1;
    entry.fEntryPoint = entryPoint;
    entry.fNewerGeneration = newer;
    entry.fResourceFile = resourceFile;
    entry.fAccessGroup = 0;
    // Taken before this plug-in's own routines are added below, so it counts those registered
    // earlier. Moving it after the loop would shift the base.
    entry.fRoutineBase = CountExternalRoutines();
    const int16_t index = AddPlugin(entry);
    if (index == 0) {
        CloseResFile(resourceFile);
        *cause = "the plug-in table is full";
        return false;
    }
    for (size_t k = 0; k < read.routines.size(); ++k) {
        // The description decides how many routines exist, not the name list. With 5 described and
        // 3 named, routines 4 and 5 are still registered, with empty names, so later numbers do
        // not slip.
        const std::string routine = k < names.size() ? names[k] : std::string();
        Str255 rname;
        rname[0] = static_cast<uint8_t>(std::min<size_t>(routine.size(), 255));
        std::memcpy(rname + 1, routine.data(), rname[0]);
        const int16_t number = AddExternalRoutine(rname, index);
        SetExternalRoutineSignature(number, read.routines[k].resultType,
                                    read.routines[k].parameterTypes);
    }
    // Ownership passes to gModules only on success; on each earlier return the unique_ptr destroys
    // the library object.
    gModules.push_back({std::move(library), resourceFile});
    return true;
}

} // namespace

// Fills a local description and moves it to `out` at the very end, so a failed read leaves `out`
// untouched. Bytes after the last routine are ignored.
bool ReadPluginDescription(const uint8_t* bytes, size_t size, PluginDescription* out,
                           std::string* cause) {
    if (!bytes || size < 12) {
        *cause = "shorter than its 12-byte header";
        return false;
    }
    PluginDescription d;
    d.pluginId = Load16(bytes);
    d.commandResourceId = Load16(bytes + 2);
    d.signature = Load32(bytes + 4);
    d.alternateRefusal = bytes[8] == 1;
    const int16_t count = Load16(bytes + 10);
    if (count < 0 || count > 255) {
        *cause = "a routine count of " + std::to_string(count);
        return false;
    }
    size_t at = 12;
    for (int16_t k = 0; k < count; ++k) {
        if (at + 2 > size) {
            *cause = "routine " + std::to_string(k + 1) + " lies past its end";
            return false;
        }
        const uint8_t parameters = bytes[at];
        PluginRoutineDescription r;
        r.resultType = bytes[at + 1];
        // The count byte is checked before the types are copied. At offset 12 in 17 bytes, 3
        // parameters fit exactly (12 + 2 + 3 = 17) and 4 are refused.
        if (parameters > kPluginRoutineParametersMax || at + 2 + parameters > size) {
            *cause = "the parameters of routine " + std::to_string(k + 1) + " do not fit";
            return false;
        }
        r.parameterTypes.assign(bytes + at + 2, bytes + at + 2 + parameters);
        d.routines.push_back(std::move(r));
        at += 2 + parameters;
    }
    *out = std::move(d);
    return true;
}

// A folder that cannot be opened gives an empty scan: the answer is 0 and no problem is reported.
int16_t LoadPluginsFromFolder(const std::string& folder, std::vector<std::string>* problems) {
    std::error_code error;
    std::vector<fs::path> bundles;
    for (const fs::directory_entry& item : fs::directory_iterator(folder, error)) {
        const fs::path& path = item.path();
        if (path.extension() == kPluginBundleSuffix && item.is_directory(error))
            bundles.push_back(path);
    }
    // Directory iteration has no defined order, and the order of loading decides the order in
    // which entries and routines are added.
    std::sort(bundles.begin(), bundles.end());
    // Marks where this call's entries begin, so plug-ins loaded earlier get no second start
    // message. With 2 present and 3 loaded, indexes 3, 4 and 5 are told, after all three are in
    // the table.
    const int16_t first = static_cast<int16_t>(CountPluginEntries() + 1);
    int16_t loaded = 0;
    for (const fs::path& bundle : bundles) {
        std::string cause;
        if (LoadBundle(bundle, &cause))
            ++loaded;
        else if (problems)
            problems->push_back(bundle.string() + ": " + cause);
    }
    // Each by index: a message to all returns at once while no structure is open.
    for (int16_t i = first; i < first + loaded; ++i)
        BroadcastPackMessage(kPackMsgClientInit, i);
    return loaded;
}

void UnloadPlugins() {
    // No procedure of a module that goes may be called by the grow zone.
    gPluginGrowZoneCell = nullptr;
    for (int16_t i = CountPluginEntries(); i >= 1; --i)
        BroadcastPackMessage(kPackMsgClientDeInit, i);
    // Has to follow the quit messages, which go out by table index, and precede the release of the
    // modules, so that no entry still points into unloaded code.
    ClearPluginTables();
    for (LoadedModule& module : gModules)
        if (module.resourceFile != -1) CloseResFile(module.resourceFile);
    gModules.clear();
}

// The sign is kept and the base moves the value away from zero: 3 gives kGroupIdBase + 3, -3 gives
// -kGroupIdBase - 3. The sum is made in 64 bits so that it cannot overflow before the clamp.
int32_t PluginAccessGroupOf(int32_t stored) {
    if (stored == 0) return 0;
    const int64_t group =
        stored > 0 ? int64_t{kGroupIdBase} + stored : int64_t{stored} - kGroupIdBase;
    return static_cast<int32_t>(std::clamp<int64_t>(group, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

void ReadPluginAccessGroups() {
    // Without an open structure every plug-in gets group 0, as it does when its resource is absent
    // or shorter than 4 bytes. The resource is found by plug-in id, not by table index.
    CPseudoResFile* structure = GetPseudoStructureFile();
    for (int16_t i = 1; i <= CountPluginEntries(); ++i) {
        PluginEntry* entry = GetPluginEntry(i);
        if (!entry) continue;
        Handle access = structure
                            ? structure->Get1Resource(kPluginAccessType, entry->fPluginId, true)
                            : nullptr;
        int32_t stored = 0;
        if (access && *access && GetHandleSize(access) >= 4)
            stored = LoadS32BE(reinterpret_cast<const uint8_t*>(*access));
        entry->fAccessGroup = PluginAccessGroupOf(stored);
    }
}

void ClearPluginAccessGroups() {
    for (int16_t i = 1; i <= CountPluginEntries(); ++i)
        if (PluginEntry* entry = GetPluginEntry(i)) entry->fAccessGroup = 0;
}

void PluginStartupHook() {
    InitDebugLogFromEnvironment();
    // The application's folder is Contents/MacOS; its plug-ins are in Contents/Plugins.
    VFolder* folder = GetFolderOfKind(kFolderKindApplication, false);
    if (!folder) return;
    FSRef ref;
    char bytes[4096] = {};
    const bool ok = folder->GetSystem().GetFSRef(&ref) &&
                    FSRefMakePath(&ref, reinterpret_cast<uint8_t*>(bytes), sizeof bytes) == noErr;
    // The folder object is released before the result is tested, so no early return leaks it.
    delete folder;
    if (!ok || !bytes[0]) return;
    fs::path application(bytes);
    // A path ending in a slash has no file name: "/A/Contents/MacOS/" first loses the slash, or
    // the next parent_path would yield MacOS itself instead of Contents.
    if (!application.has_filename()) application = application.parent_path();
    const fs::path plugins = application.parent_path() / kPluginsFolderName;
    std::error_code error;
    // Having no plug-ins folder is normal and passes without a message.
    if (!fs::is_directory(plugins, error)) return;
    std::vector<std::string> problems;
    LoadPluginsFromFolder(plugins.string(), &problems);
    for (const std::string& problem : problems)
        std::fprintf(stderr, "A plug-in is left out: %s\n", problem.c_str());
}

void PluginQuitHook() {
    UnloadPlugins();
}
