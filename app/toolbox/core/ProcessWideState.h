// The one ordered table of the process-wide state: every object reached through a global and
// every service a higher layer installs for a lower one, from the start-up to the shut-down.
//
// The places below are the table's order. Each layer registers the entries of its own state
// from its own library (RegisterToolboxCoreState, RegisterToolboxSystemState, …: one entry per
// place, its make, destroy and test reset), so that this header includes nothing above the
// core; the application's start-up registers every layer. The toolbox start-up makes the
// entries in the order of their places, the shut-down destroys them in reverse, and the tests'
// reset walks them in reverse too. Nothing else keeps an order: a new subsystem adds its place
// here, where its state must be made, and its entry in its own layer's registration.
//
// Per-process globals, the ones a process switch saves and restores, are not entries here:
// they are kept beside this table in the scheduler's registry of saved globals
// (ProcessSavedGlobals, in the application shell), which belongs to the entry of the place
// kShell. Per-database state is passed explicitly and is no entry at all.
#pragma once

#include <cstddef>
#include <cstdint>

#include "KzPluginTypes.h"

enum class ProcessWidePlace : uint8_t {
    kMemory,            // core: the small-block heap, then gMemoryMgr
    kEngineCallback,    // system: EngineCallback, the callback handed to the start-up
    kFolderServices,    // database files: the application's folders for the system services
    kInternational,     // system: gIntlManagerRoot and gDefaultIntlMgr for the start's language
    kLanguageServices,  // language: the core's texts of reals, dates and times
    kSystemObject,      // system: gSystem, filled at kSystemSettings once the bridge is there,
                        // so that the bridge goes before it at shut-down
    kEngineBridge,      // UI framework: gEngine
    kEngineServices,    // UI framework: the bridge's services for the layers below it
    kSystemSettings,    // system: gSystem's file-type map, keyboards and fonts
    kCursor,            // UI framework: gCursor
    kTip,               // system: gTip
    kClipScrap,         // system: gClipScrap
    kLookHandlers,      // drawing: the look-handler table
    kPainterState,      // drawing: the painters' serial counter and Appearance answer, and the
                        // drawing settings the start reads (fonts, colours, style sheets)
    kPictureServices,   // drawing: the clipboard's picture walk
    kActiveFocus,       // UI framework: the focus manager of the active window
    kMenuSupport,       // UI framework: the menu manager's attributes; the menu object
    kWindowList,        // UI framework: the list of window wrappers
    kDragHandlers,      // UI framework: the application's drag handlers, the receiving
                        // draggers of drags from outside and the registry of live draggers
    kTextServicesProcs, // text: the text services callbacks of the text-edit frames
    kTextEngine,        // text: the multilingual text engine
    kQuickTimeVersion,  // system: QuickTime's version
    kTextBoxFrames,     // text: the shared text-box frames, deleted before the engine stops
    kStorage,           // storage engine: its process state
    kPseudoResources,   // database files: the pseudo resources
    kAccess,            // database access: its process state
    kSecurityManager,   // database access: the security manager (gSecurityManager)
    kSemaphores,        // database access: the list of named semaphores
    kShell,             // application shell: the process records, the scheduler and its
                        // registry of per-process globals (ProcessSavedGlobals)
    kApplicationText,   // application shell: the text globals read at start (format
                        // characters, decimal separator, wildcard, digit sets, epsilon) and the
                        // sort tables
    kMaintenance,       // maintenance engine: the maintenance log with its line count and
                        // error list, and the maintenance settings
    // What the layers above the shell install into its interfaces, once the shell is there:
    kLanguageProcessGlobals, // language: its per-process globals bound in the shell's registry
    kLanguageShellServices,  // language: value release and compiled-variable bases for the shell
    kLanguageModules,        // language: the open structure's module manager, installed into
                             // the database files' interface
    kLineEvaluator,          // language: its line evaluator, installed into the line execution
    kLanguageSyntaxTable,    // language: the built-in commands' syntax table, loaded on first
                             // use and locked for the rest of the run
    kBuiltinCommands,        // built-in commands: the dispatcher installed into the language,
                             // the command state registered per process
    kPluginHostProcesses,    // plug-in host: the process it serves and its process messages;
                             // the registries of what it makes for the newer generation
    kPluginHostTables,       // plug-in host: its plug-in, routine and module tables, installed
                             // into the language
    kOffscreenBuffer,        // drawing: the offscreen buffering mode
    kPrintSession,           // drawing: the shared print session and the printing state
    kLookManager,            // control looks: their services for drawing; a look manager
                             // (gLookManager) still there is deleted at shut-down and reset
    kIconLists,              // form definitions: the two icon lists
    kLayoutObjectNames,      // form definitions: the object-name counters and the default
                             // variable name (its text and running number)
    kFormObjects,            // form objects: the bitmap cache and their services for the
                             // shell, drawing and the looks
    kFormContexts,           // form execution: the form contexts' active flags
    kFormProcessGlobals,     // form execution: the current form window, form context and
                             // in-handler flag bound in the shell's registry
    kGridDefaults,           // grid: the default column font, header font and format
    kGridDrawStamps,         // grid: the counter new scrolled views take their drawing stamps
                             // from
    kGridViewMaker,          // grid: the maker the list box objects ask for their views (the
                             // grid's, which makes a runtime grid view per list box)
    kGridColumnSizer,        // grid: the pinned-right flag the column sizers share
    kFormDialogs,            // built-in dialogs: the dialogs on forms and the error alerts
    kAccessDialogs,          // built-in dialogs: the alerts and user lists of database access
    kDamageRegisters,        // maintenance window: the registers of damaged records
    kMaintenanceLoop,        // maintenance window: its event loop and the maintenance settings,
                             // installed for the shell
    kCount
};
constexpr ProcessWidePlace kLastProcessWidePlace = ProcessWidePlace::kMaintenanceLoop;

constexpr size_t kProcessWidePlaceCount = static_cast<size_t>(ProcessWidePlace::kCount);

// What the start-up hands every make.
struct ProcessWideStart {
    EngineProcPtr engineCallback = nullptr;
    int32_t languageId = 0;
    // A run that shows nothing (a command-line tool): no font lists are set up, since nothing
    // offers fonts to choose from.
    bool showsNothing = false;
};

struct ProcessWideEntry {
    ProcessWidePlace place;
    const char* name;
    // Makes the entry's state; an object that cannot be made leaves its global null. Null:
    // nothing to make.
    void (*make)(const ProcessWideStart& start);
    // Releases it and leaves its globals null; safe when make never ran or failed, and when
    // it runs twice. Null: nothing to release.
    void (*destroy)();
    // Between tests, for an entry that is made: brings it back to how make left it. Null: it
    // stays as it is.
    void (*reset)();
    // After reset (or make): whether the entry's state is back at its start, for the test that
    // resets the whole table. Null: the entry keeps nothing a test could change.
    bool (*atStart)() = nullptr;
};

// The walk over the entries, one per place. The process has one (ProcessWideState); the free
// functions below work on it.
class ProcessWideTable {
public:
    // Each entry takes its place; entries live as long as the table (static storage). A place
    // already taken by another entry keeps the first (KZ_ASSERT in checked builds).
    void Register(const ProcessWideEntry* entries, size_t count);
    // Null when no entry is registered at the place.
    const ProcessWideEntry* Entry(ProcessWidePlace place) const;
    bool IsMade(ProcessWidePlace place) const;
    // Makes, in order, every registered entry up to and including last that is not made yet;
    // answers whether every entry made so far is whole (none marked incomplete).
    bool Make(const ProcessWideStart& start, ProcessWidePlace last = kLastProcessWidePlace);
    // A make that could not make all of its state marks its place; the mark goes when the
    // entry is destroyed.
    void MarkIncomplete(ProcessWidePlace place);
    bool IsIncomplete(ProcessWidePlace place) const;
    // Destroys every registered entry, made or not, in reverse order; none is made afterwards.
    void Destroy();
    // The tests' reset, in reverse order: a made entry is reset, any other destroyed, so that
    // what a test left behind is gone before the next one starts.
    void ResetForTest();

private:
    const ProcessWideEntry* fEntries[kProcessWidePlaceCount] = {};
    bool fMade[kProcessWidePlaceCount] = {};
    bool fIncomplete[kProcessWidePlaceCount] = {};
};

// The process's table. Static storage: it is used before the memory manager exists and after
// it is gone.
ProcessWideTable& ProcessWideState();

inline void RegisterProcessWideEntries(const ProcessWideEntry* entries, size_t count) {
    ProcessWideState().Register(entries, count);
}
inline const ProcessWideEntry* GetProcessWideEntry(ProcessWidePlace place) {
    return ProcessWideState().Entry(place);
}
inline bool IsProcessWideEntryMade(ProcessWidePlace place) {
    return ProcessWideState().IsMade(place);
}
inline bool MakeProcessWideState(const ProcessWideStart& start,
                                 ProcessWidePlace last = kLastProcessWidePlace) {
    return ProcessWideState().Make(start, last);
}
inline void MarkProcessWideEntryIncomplete(ProcessWidePlace place) {
    ProcessWideState().MarkIncomplete(place);
}
inline void DestroyProcessWideState() {
    ProcessWideState().Destroy();
}
inline void ResetProcessWideStateForTest() {
    ProcessWideState().ResetForTest();
}
