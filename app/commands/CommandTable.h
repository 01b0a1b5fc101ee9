// The table of the built-in commands: which numbers are commands of the language, which theme of
// commands each belongs to (the subsystem that implements it), and the implementation that runs
// for it. Numbers 0 to 971 are the commands; 2049 to 2062, 2064 and 2065 are internal
// operations that the runtime reaches through the same entry. Every other number is no command.
//
// Rules that hold (CheckCommandTable verifies the first two):
//  1. Each number is registered at most once, in ascending order of the ranges.
//  2. Commands lie in 1 to kLastCommandNumber, internal operations in kFirstInternalOperation
//     to kLastInternalOperation.
//  3. A slot without an implementation runs nothing: its theme's code fills it.
#pragma once

#include <cstdint>

#include "commands/CommandCall.h"

constexpr int16_t kLastCommandNumber = 971;
// Numbers from here on are internal operations (or nothing).
constexpr int16_t kInternalOperationBase = 2048;
constexpr int16_t kFirstInternalOperation = 2049;
constexpr int16_t kLastInternalOperation = 2065;
// The number of the language's commands, and of the internal operations.
constexpr int32_t kCommandCount = 424;
constexpr int32_t kInternalOperationCount = 16;

// The themes of the commands: each names the code that implements a group of numbers.
enum class CommandTheme : uint8_t {
    kNone,                 // not a command
    kInsideDispatcher,     // Commands handled by the dispatcher itself
    kArrayDeclarations,    // Array declarations
    kArrayElements,        // Array elements
    kArrayCopySort,        // Array copy and sort
    kVariablesPointers,    // Variables and pointers
    kDeclarations,         // Variable declarations
    kArraySearchSort,      // Array search and multi-array sort
    kMethodHooks,          // Method hooks
    kTableFieldInfo,       // Table, field and pointer information
    kRelationsExecution,   // Relation settings and execution-state queries
    kFieldStatistics,      // Field statistics
    kNumbers,              // Numbers
    kTexts,                // Texts
    kCaseConversion,       // Case conversion
    kDates,                // Dates
    kPrinters,             // Printers and page sizes
    kAlertDialogs,         // Alert, confirm and request dialogs
    kMessageOutput,        // Message output and process windows
    kFormObjectProperties, // Form object properties
    kFormObjectGeometry,   // Form object geometry and best size
    kTextSelection,        // Text selection, pages and drag information
    kEnvironment,          // Environment queries and settings
    kVolumesFolders,       // Volumes and folders
    kDocumentProperties,   // Document properties, size and position
    kDocumentMoving,       // Moving, copying and showing documents
    kHierarchicalLists,    // Hierarchical lists
    kListBoxes,            // List boxes
    kRunningForm,          // The running form and its objects
    kUsersGroupsPlugins,   // Users, groups and plug-ins
    kDocuments,            // Documents
    kClipboard,            // Clipboard
    kRecordsSetsForms,     // Records, sets and forms
    kProcessesSerialPorts, // Process calls, serial ports and commands without effect
    kWindowReferences,     // Window references and queries
    kWindowGeometry,       // Window geometry
    kPopUpMenus,           // Pop-up menus and menu item texts
    kScreens,              // Screens
    kKeyboardMouseEvents,  // Keyboard, mouse, posted events and timer
    kFonts,                // Fonts and Mac/Windows text conversion
    kResourceFiles,        // Resource files
    kResourcesPictures,    // Resources and pictures
    kFoldersPaths,         // Folders and paths
    kPictureLibrarySystem, // Picture library and system information
    kCompressedBlobs,      // Compressed BLOBs
    kBlobBytes,            // BLOB bytes
    kBlobRecords,          // BLOB records of variables and lists
    kDocumentsBlobs,       // Documents and BLOBs
    kPictureDocuments,     // Picture compression and picture documents
    kSound,                // Sound
    kInternalOperations,   // operations of the runtime, not of the language
    kCount
};

// The theme a number belongs to; kNone for a number that is not registered.
CommandTheme CommandOwner(int32_t number);
// The implementation of a registered number; null while its slot is empty and for a number
// that is not registered.
CommandProc CommandImplementation(int32_t number);
// Whether the number is a registered internal operation.
bool IsInternalOperation(int32_t number);
// Puts an implementation into the slot of a registered number (null empties it) and answers the
// one it replaces; a number that is not registered keeps no implementation (null answered).
// The table's own implementations are in place from the start: this serves callers that stand
// in for a slot for a while (tests of the dispatcher).
CommandProc ReplaceCommandImplementation(int32_t number, CommandProc implementation);
// Every implementation back to the table's own (the tests' reset), and whether each is.
void ResetCommandImplementations();
bool AreCommandImplementationsAtStart();

// Verifies the numbered rules of the table; 0 when they hold, else the number of the first rule
// broken, and *where the number or range at which it was found.
int32_t CheckCommandTable(int32_t* where);
