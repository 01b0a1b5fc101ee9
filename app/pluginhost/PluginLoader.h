// The plug-in loader: at start-up it loads every module of the application's plug-ins folder
// (Contents/Plugins beside the application's Contents/MacOS) and never code from a database's
// folder. Each plug-in is a folder "<Name>.bundle" whose executable exports "KazenPack" (or, for
// the newer generation, "KazenPackex") and whose Contents/Resources/<Name>.rsrc describes it:
//
// 'Kzpx' 0, big-endian, every field checked against the resource's size:
//   0  plug-in id (int16)              2  command resource id (int16)
//   4  signature (int32)               8  refusal flag (byte): 1 selects the alternate refusal
//   9  reserved (byte)                10  routine count n (int16, 0 to 255)
//   12 n routines, each: parameter count p (byte, 0 to 32), result type (byte), then p bytes of
//      parameter types.
// 'STR#' (command resource id): item k names routine k; the name is the text before any "(".
//
// A bundle that does not load, lacks the entry point or whose description is missing or does not
// read is left out with a message naming it and the cause; the others load. Each loaded plug-in
// gets -1 at load, by index, and -2 at quit, in reverse order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t kPluginDescriptionType = 0x4B7A7078; // 'Kzpx'
constexpr int16_t kPluginDescriptionId = 0;
constexpr char kPluginEntryPointName[] = "KazenPack";
constexpr char kPluginNewerEntryPointName[] = "KazenPackex";
constexpr char kPluginBundleSuffix[] = ".bundle";
constexpr int32_t kPluginRoutineParametersMax = 32;

// What a plug-in's description says.
struct PluginRoutineDescription {
    uint8_t resultType = 0;
    std::vector<uint8_t> parameterTypes;
};
struct PluginDescription {
    int16_t pluginId = 0;
    int16_t commandResourceId = 0;
    int32_t signature = 0;
    bool alternateRefusal = false;
    std::vector<PluginRoutineDescription> routines;
};

// Reads a description; false, with the cause, for one that does not read.
bool ReadPluginDescription(const uint8_t* bytes, size_t size, PluginDescription* out,
                           std::string* cause);

// Loads every bundle of the folder (a POSIX path) into the plug-in table, in name order, and
// sends each -1. Answers the number loaded; each bundle left out adds a message to `problems`.
int16_t LoadPluginsFromFolder(const std::string& folder, std::vector<std::string>* problems);
// Clears the grow-zone cell, sends -2 to the loaded plug-ins, last first, then unloads them and
// empties the tables.
void UnloadPlugins();

// A plug-in's access group (kPluginAccessType, language/PluginTables.h) is 0 until a structure
// opens.
// The id of the group a stored value names; values past the group ids saturate (no group has
// them).
int32_t PluginAccessGroupOf(int32_t stored);
// Once a structure opens: each plug-in's access group from the structure's resources.
void ReadPluginAccessGroups();
// When it closes: no plug-in is restricted.
void ClearPluginAccessGroups();

// The start-up step: the debug log's level, then the plug-ins of the application's folder.
void PluginStartupHook();
// The quit step.
void PluginQuitHook();
