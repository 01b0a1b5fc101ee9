// The handlers that the callback dispatcher's table names, by family. Each reads and answers
// fields of the caller's block; the dispatcher has cleared fError before.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "KzPluginTypes.h"

typedef struct OpaqueWindowPtr* WindowRef;
// How a variable crosses: as the older generation's kinds, or through the newer block, where texts
// and text arrays are kinds 33 and 34 (Unistrings the host makes, and takes back as characters).
enum class VariableForm { kOlder, kNewer };

struct ValueCell;

using SelectorHandler = void (*)(EngineBlock& block);

// Named semaphores (602 to 605).
void SemaphoreTestAndSetOp(EngineBlock& block);
void SemaphoreClearOp(EngineBlock& block);
void SemaphoreStateOp(EngineBlock& block);
void SemaphoreTestAndSetWithArgOp(EngineBlock& block);

// Processes, plug-in windows and the file digest (85, 94, 158, 414, 66 to 68, 419, 422, 606).
// 158 starts a process for a plug-in function that can be called as it is ('MACH' in
// fParam1); 85's process calls nothing. One launch at a time: the launch state is held until
// the new process has taken its entry.
void NewProcessOp(EngineBlock& block);
void NewCodeResourceProcessOp(EngineBlock& block);
void PluginProcessBody();
void CodeResourceProcessBody();
void ProcessInfoOp(EngineBlock& block);
void IsProcessDyingOp(EngineBlock& block);
void SetPluginWindowTitleOp(EngineBlock& block);
void OpenPluginWindowOp(EngineBlock& block);
void ClosePluginWindowOp(EngineBlock& block);
void IsWindowFocusableOp(EngineBlock& block);
void IsWindowModalOp(EngineBlock& block);
// fParam1 is a file object of the host, used only when it is a live one.
void FileChecksumOp(EngineBlock& block);
void ResetPluginLaunchState();
bool PluginLaunchStateAtStart();
// The external area routine of an external window's name, and whether its plug-in's 'WNVS'
// resource asks for the window to be made hidden.
int16_t ResolveWindowAreaRoutine(ConstStr255Param name, bool* hidden);

// A handle a plug-in passes, when it is a live handle of the memory manager; a null, stale or
// forged one counts as none and is never followed.
Handle LiveHandleOf(PA_Handle h);
// An address a plug-in passes, when it is the start of a live fixed block of the memory manager
// that holds at least size bytes; stack, stale and forged addresses count as none.
void* LiveBlockOf(const void* address, Size size);

// Handles, settings words and compression (433, 434, 441, 445, 446).
void SmallBlockServiceOp(EngineBlock& block);
void HandleServiceOp(EngineBlock& block);
void CompressionServiceOp(EngineBlock& block);
void GetSettingsWordOp(EngineBlock& block);
void SetSettingsWordOp(EngineBlock& block);

// Resources of the pseudo resource files (310 to 326, 392, 417), with the file of fTable
// current.
void CreateResourceOp(EngineBlock& block);
void RemoveResourceOp(EngineBlock& block);
void GetResourceOp(EngineBlock& block);
void GetIndexedResourceOp(EngineBlock& block);
void ReleaseResourceOp(EngineBlock& block);
void CountResourcesOp(EngineBlock& block);
void ResourceNameOp(EngineBlock& block);
void SetResourceNameOp(EngineBlock& block);
void CountResourceKindsOp(EngineBlock& block);
void IndexedResourceKindOp(EngineBlock& block);
void LockResourceOp(EngineBlock& block);
void SetResourceLoadingOp(EngineBlock& block);
void ResourceIdListOp(EngineBlock& block);
void ResourceNameListOp(EngineBlock& block);
void ResourceKindListOp(EngineBlock& block);
void UniqueResourceIdOp(EngineBlock& block);
// Opening (342) and creating (346) a resource file by the path at fHandle: the pseudo file in
// fTable, the classic one beside it in fField (-1 none).
void OpenResFileOp(EngineBlock& block);
void CreateResFileOp(EngineBlock& block);
void ResourceTimeStampOp(EngineBlock& block);
// The environment's resource files (343, 347, 348, 384) and handles of their resources (315,
// 316).
void UseResFileOp(EngineBlock& block);
void CloseResFileOp(EngineBlock& block);
void UpdateResFileOp(EngineBlock& block);
void StructureResFileOp(EngineBlock& block);
void DetachResourceOp(EngineBlock& block);
void WriteResourceOp(EngineBlock& block);

// Copies a length-byte string into a field of `size` bytes (its length byte included), cut to
// what the field holds.
void CopyPString(uint8_t* to, size_t size, const uint8_t* from);

// The scheduler slot of process `number` when it names a live process of the table, else 0;
// and the number of the process whose fiber a slot runs (0 when none). Numbers come from
// plug-ins: anything else counts as no process.
int16_t LiveProcessSlot(int64_t number);
int16_t ProcessNumberOfSlot(int16_t slot);
// The window in fHandle when it is a live window of the system, else null.
WindowRef LiveWindowOf(const EngineBlock& block);

// Host information and utilities (56, 115, 305, 510).
void HostInfoOp(EngineBlock& block);
void PreferencesLocationOp(EngineBlock& block);
void ShowTipOp(EngineBlock& block);
// Runs built-in command fParam1 (1 to 4) on the field fTable/fField; its number in fReal.
void RunAggregateCommandOp(EngineBlock& block);
// Runs a built-in command for a plug-in with its own number and result cell (which the caller
// presets); the running command's are put back after it.
void RunBuiltinCommandFor(int16_t command, void* const* parameters, int16_t count,
                          ValueCell* result);

// The plug-in list (64, 169), the users and groups (112, 145), the thermometer (121), the
// table check (146), the tool bar (178, 179), methods by name and id (117, 508, 509).
void FindPackageOp(EngineBlock& block);
void PackageInfoOp(EngineBlock& block);
void UsersArrayOp(EngineBlock& block);
void GroupsArrayOp(EngineBlock& block);
void SetThermometerRectOp(EngineBlock& block);
void CheckTableOrAllOp(EngineBlock& block);
void ToolBarInfoOp(EngineBlock& block);
void ShowHideToolBarOp(EngineBlock& block);
void MethodIdOp(EngineBlock& block);
void MethodIdByNameOp(EngineBlock& block);
void MethodNameByIdOp(EngineBlock& block);
// What 508 and 509 answer, for both generations' blocks: the 'CCKz' id of the project method
// of a length-byte name (0 when none), and the name of the method of an id (empty when none).
int32_t MethodIdOfName(const uint8_t* name);
void MethodNameOfId(int16_t id, uint8_t* name);
// The number 117 answers and 118 runs: that of the project method named (at most 31 characters
// compared) among those the current module may use, 0 when none; and the name of a number
// (empty when none). The newer block's 508 and 509 take these numbers for ids.
int16_t MethodNumberOfName(const uint8_t* name);
void MethodNameOfNumber(int32_t number, uint8_t* name);
// Methods and tokens (30, 31, 82, 83, 84, 116, 118, 162, 442): lines of text, token handles
// and project methods by number run for plug-ins, text and tokens converted, the method list.
void ExecuteTextLineOp(EngineBlock& block);
void EvaluateTextLineOp(EngineBlock& block);
void TokenizeTextOp(EngineBlock& block);
void ExecuteTokensOp(EngineBlock& block);
void EvaluateTokensOp(EngineBlock& block);
void DetokenizeToTextEditOp(EngineBlock& block);
void ExecuteMethodByIdOp(EngineBlock& block);
// The same through the newer block: kinds 33 and 34 cross as VariableForm says.
void ExecuteMethodByIdOp(EngineBlock& block, VariableForm form);
void ByteSwapTokensOp(EngineBlock& block);
void MethodNamesOp(EngineBlock& block);
// Area navigation (306) and redraws (511, 512) through the form runtime; the printing port
// (550).
void GotoAreaOp(EngineBlock& block);
// The current page of the running process's form in fParam1 (80); 0 without a form.
void CurrentPageOp(EngineBlock& block);
void RedrawNamedObjectsOp(EngineBlock& block);
void RedrawFieldObjectsOp(EngineBlock& block);
void PrintingPortOp(EngineBlock& block);
// The print session plug-ins open (556, 558) and close (557): a process closes only a session
// it opened itself.
void OpenPrinterSessionOp(EngineBlock& block);
void ClosePrinterSessionOp(EngineBlock& block);
void ResetPrintSessionHolders();
bool PrintSessionHoldersAtStart();

// Processes, events and windows (23, 57, 86, 90, 92, 97, 136, 149, 161, 165, 300, 362, 380,
// 418, 420, 421, 560, 567).
void CurrentPluginResourceOp(EngineBlock& block);
void SetMessagesStatusOp(EngineBlock& block);
void KillProcessOp(EngineBlock& block);
void WindowProcessOp(EngineBlock& block);
void SetWindowProcessOp(EngineBlock& block);
void BringProcessToFrontOp(EngineBlock& block);
void QuitOp(EngineBlock& block);
void BackupStatusOp(EngineBlock& block);
void CurrentPortOp(EngineBlock& block);
void PostEventOp(EngineBlock& block);
void TrackControlOp(EngineBlock& block);
void TakeProcessEventOp(EngineBlock& block);
void CloseWindowOp(EngineBlock& block);
void SetWindowFocusableOp(EngineBlock& block);
void FrontModalWindowOp(EngineBlock& block);
void SelectWindowOp(EngineBlock& block);
void PostProcessMessageOp(EngineBlock& block);
void EventCallProcessOp(EngineBlock& block);

// The database, selections and the language (114, 156, 157, 301, 355, 356, 400, 403, 410,
// 411, 412, 413, 506, 507, 523, 537).
void MarkDataChangedOp(EngineBlock& block);
void DoublesToExtendedOp(EngineBlock& block);
void ExtendedToDoublesOp(EngineBlock& block);
void VirtualStructureDefinedOp(EngineBlock& block);
void UseNamedSelectionOp(EngineBlock& block);
void ClearNamedSelectionOp(EngineBlock& block);
void CurrentUserIdOp(EngineBlock& block);
void CurrentUserNameOp(EngineBlock& block);
void ClearVariableOp(EngineBlock& block);
void StructurePathOp(EngineBlock& block);
void RelateOneSelectionOp(EngineBlock& block);
void RelateManySelectionOp(EngineBlock& block);
void CommandIdOp(EngineBlock& block);
void CommandNameOp(EngineBlock& block);
// What 506 and 507 answer, for both generations' blocks: the built-in command number of a
// length-byte name, and the name of a command number (empty for 0 or less, and past 32767).
int32_t CommandNumberOfName(const uint8_t* name);
void CommandNameOfNumber(int32_t number, uint8_t* name);
void CurrentTableOp(EngineBlock& block);
void TableNotBeingDeletedOp(EngineBlock& block);

// Variables by name and by pointer (19, 20, 125, 126, 514, 585, 586). A positive selector's
// real variable carries a 10-byte extended real, on the way in and out. Through the newer block
// (kNewer) the Unistrings a plug-in hands over are taken as characters of the kind the variable
// has, and freed.
void GetVariableByNameOp(EngineBlock& block);
void GetVariableByNameOp(EngineBlock& block, VariableForm form);
void SetVariableByNameOp(EngineBlock& block);
void SetVariableByNameOp(EngineBlock& block, VariableForm form);
void GetInterprocessVariableOp(EngineBlock& block);
void GetInterprocessVariableOp(EngineBlock& block, VariableForm form);
void SetInterprocessVariableOp(EngineBlock& block);
void SetInterprocessVariableOp(EngineBlock& block, VariableForm form);
void DeclareVariableOp(EngineBlock& block);
void GetPointerValueOp(EngineBlock& block);
void GetPointerValueOp(EngineBlock& block, VariableForm form);
void SetPointerValueOp(EngineBlock& block);
void SetPointerValueOp(EngineBlock& block, VariableForm form);
// What the variable pointer at fParam1 designates, nothing copied: its kind in fParam2, the
// declared length of a string (81 for a string field) in fParam3 and an array's element count in
// fParam4 (0 otherwise). fError -50, the kind undefined, for no pointer or one of another class.
void PointerVariablePropertiesOp(EngineBlock& block);
// Requests to the forms (65, 135): the running form's variables redrawn; one process's, or
// with fParam1 -1 every process's, brought up to date.
void RequestVariablesRedraw(EngineBlock& block);
void RequestProcessVariablesUpdate(EngineBlock& block);
// Strings and texts between the Mac set, ANSI and UTF-16 (424).
void ConvertStringsOp(EngineBlock& block);
// UTF-16 units to Mac bytes (at most room, never a split character), and back (at most
// maxUnits), through the default manager; each answers what it wrote, 0 when it cannot convert.
int32_t UnicodeToMac(const UniChar* units, int32_t count, uint8_t* dest, int32_t room);
int32_t MacToUnicode(const uint8_t* bytes, int32_t count, UniChar* dest, int32_t maxUnits);

// Values, formats and the environment (47, 61, 357, 551, 565, 566), and the
// folder and application paths of the path commands (427, 335).
void FormatValueOp(EngineBlock& block);
// Two Mac-set texts compared by the database's sort order (60): fParam1 and fParam2 the texts,
// fParam3 and fParam4 their lengths, the first negated to count case and diacritics (the sort
// mode; else the language mode). The comparison code (0 equal, 1 first greater, 2 first
// smaller) in fParam1; fError -50, fParam1 unchanged, for a missing text or a length past 32767.
void CompareTextsOp(EngineBlock& block);
void EvaluateTextOp(EngineBlock& block);
void NextWindowKindOp(EngineBlock& block);
void HostFolderOp(EngineBlock& block);
void HostFolderPathOp(EngineBlock& block);
void ApplicationPathOp(EngineBlock& block);
void SpellerBindingOp(EngineBlock& block);
void SameVariableNameOp(EngineBlock& block);
// The environment and the user interface (153, 264, 307, 505): the feature query, opening a
// URL, the Edit menu's states, the language's short texts.
void FeatureQueryOp(EngineBlock& block);
void OpenURLOp(EngineBlock& block);
void UpdateEditMenuOp(EngineBlock& block);
void LanguageTextOp(EngineBlock& block);
// The preferences resource file opened and made current, or one opening ended (334); the value
// cell of a live variable made an array of a kind and size (438); the current printer's name
// read and set (563, 564).
void PrefsResFileOp(EngineBlock& block);
void ResizeValueCellOp(EngineBlock& block);
void CurrentPrinterNameOp(EngineBlock& block);
void SetCurrentPrinterOp(EngineBlock& block);

// Engine services answered in a few lines (processes, scheduling, host constants).
void AnswerOneOp(EngineBlock& block);
void AnswerZeroOp(EngineBlock& block);
void AnswerNullHandleOp(EngineBlock& block);
void NotAvailableOp(EngineBlock& block);
void NotAvailableWithLimitOp(EngineBlock& block);
void NotAvailableClearParam3Op(EngineBlock& block);
void CurrentProcessNumberOp(EngineBlock& block);
// fHandle = the event message the running process is handling (null when none).
void CurrentEventMessageOp(EngineBlock& block);
void CountProcessesOp(EngineBlock& block);
void YieldIfSliceUsedOp(EngineBlock& block);
void YieldNowOp(EngineBlock& block);
void FreezeProcessOp(EngineBlock& block);
void UnfreezeProcessOp(EngineBlock& block);
void SleepProcessOp(EngineBlock& block);
void UnsetGlobalOp(EngineBlock& block);
void WebServerInfoOp(EngineBlock& block);
void CheckFreeStackOp(EngineBlock& block);
void CenturyInfoOp(EngineBlock& block);
void BeginSystemModalOp(EngineBlock& block);
void EndSystemModalOp(EngineBlock& block);
// The pop-up list's own event loop begins (143) and ends (144): hooks with nothing to do here.
void BeginPopupTrackingOp(EngineBlock& block);
void EndPopupTrackingOp(EngineBlock& block);
void PlatformInterfaceOp(EngineBlock& block);

// Host-wide settings of plug-ins: the grow-zone procedure's cell (69, only for native code),
// the help tips' switch (256, 257), and a new pointer block to a field or a named variable (513).
void GrowZoneCellOp(EngineBlock& block);
void TipsEnabledOp(EngineBlock& block);
void SetTipsEnabledOp(EngineBlock& block);
void MakePointerOp(EngineBlock& block);

// The text of a help-tip request: fName when fLongint is 'TIPS', else fString (at most 81
// characters).
void TipTextOf(const EngineBlock& block, unsigned char text[256]);

// Structure editing, selection-to-array and array sort selectors (349 to 351, 504, 518, 553):
// a table (349) or a relation (351) added to the pseudo resource file of fTable, fields made by
// editing the definitions (350, a no-op), a range of the current selection loaded into arrays
// (504, the request block at fHandle), the arrays named by the lines after the block sorted
// together (518), with the variables of the dialog in fParam1 current (553).
void CreateTableOp(EngineBlock& block);
void CreateFieldOp(EngineBlock& block);
void SetRelationOp(EngineBlock& block);
void SelectionToArraysOp(EngineBlock& block);
void SortArraysOp(EngineBlock& block);
void SortDialogArraysOp(EngineBlock& block);

// Printing selectors (130, 581 to 584), over the print services the drawing installs
// (PluginPrintServices.h): the print record's system objects, its settings flattened and
// restored, the print destination, a flattened record's byte order swapped.
void PrintObjectsOp(EngineBlock& block);
void FlattenPrintSettingsOp(EngineBlock& block);
void RestorePrintSettingsOp(EngineBlock& block);
void SetPrintDestinationOp(EngineBlock& block);
void SwapFlattenedPrintSettingsOp(EngineBlock& block);

// Table and field list selectors served in the host (302, 303, 382, 383, 353, 354): real and
// virtual numbers translated, a field's relation (the table in fTable, or with fTable 0 a
// descriptor the host handed out in fHandle), the current selection copied or moved under the
// name in fName.
void TrueTableNumberOp(EngineBlock& block);
void TrueFieldNumberOp(EngineBlock& block);
void VirtualTableNumberOp(EngineBlock& block);
void VirtualFieldNumberOp(EngineBlock& block);
void FieldRelationOp(EngineBlock& block);
void NamedSelectionOp(EngineBlock& block);
// The item of a table and field list in a dialog variable selected by table and field (263) and
// read (238), in real or virtual numbering (fParam4 911).
void SetTableFieldListCurrentOp(EngineBlock& block);
// A dialog's hierarchical list of the tables and their fields, sorted or in the structure's
// order, stored in the dialog variable (235).
void NewTableFieldListOp(EngineBlock& block);
// The last drop on a dialog's form: the names and elements dropped on and dragged, the point and
// the source's dialog (237).
void DialogDragInfoOp(EngineBlock& block);
void GetTableFieldListCurrentOp(EngineBlock& block);
// Records, fields and sets of the running process (1 to 8, 15 to 18, 28, 29, 36, 40 to 44, 51,
// 73 to 76, 96, 559). One handler per family with a variant number; the table enters each
// selector through a one-line wrapper of its variant.
enum RecordVariant : int16_t {
    kRecordCreate = 0,
    kRecordSave = 1,
    kRecordFirst = 2,
    kRecordNext = 3,
    kRecordPrevious = 4,
    kRecordGotoSelected = 5,
    kRecordSelectionSize = 6,
    kRecordDeleteSelection = 7,
    kRecordBeforeSelection = 8,
    kRecordEndSelection = 9,
    kRecordLocked = 11,
    kRecordReadWrite = 12,
    kRecordLoad = 13,
    kRecordRelateOne = 14,
    kRecordRelateMany = 15,
    kRecordSelectedNumber = 16,
    kRecordNumber = 17,
    kRecordAddToSet = 18,
    kRecordGoto = 19,
};
enum NamedSetVariant : int16_t {
    kSetCreate = 1,
    kSetUse = 2,
    kSetCreateEmpty = 3,
    kSetDelete = 4,
};
void RecordSelectionOp(EngineBlock& block, int16_t variant);
template <int16_t kVariant> void RecordSelectionVariantOp(EngineBlock& block) {
    RecordSelectionOp(block, kVariant);
}
// 17 reads (set false) and 18 writes field fField of table fTable's current record.
void FieldValueOp(EngineBlock& block, bool set);
template <bool kSet> void FieldValueVariantOp(EngineBlock& block) {
    FieldValueOp(block, kSet);
}
// 36 counts the subrecords of subtable field fField; 559 reads field fParam1 of subrecord
// fParam2 (readField true).
void SubrecordOp(EngineBlock& block, bool readField);
template <bool kReadField> void SubrecordVariantOp(EngineBlock& block) {
    SubrecordOp(block, kReadField);
}
void NamedSetOp(EngineBlock& block, int16_t variant);
template <int16_t kVariant> void NamedSetVariantOp(EngineBlock& block) {
    NamedSetOp(block, kVariant);
}
// 26 packs table fTable's current record into a new handle in fHandle; 27 (set true) unpacks
// the image in fHandle into it.
void PackedRecordOp(EngineBlock& block, bool set);
template <bool kSet> void PackedRecordVariantOp(EngineBlock& block) {
    PackedRecordOp(block, kSet);
}
// A field's value of a record buffer placed in the block by the field's type: alpha fString,
// real fReal, text, picture and BLOB fText (a copy in a new handle), date fDate, boolean and
// integer fShort, long integer and time fLongint, 64-bit integer the last 8 bytes of fName.
void PlaceFieldValue(EngineBlock& block, Handle descriptor, Handle buffer, int32_t field);

// Tables and fields of the open structure, by real or virtual numbers (9 to 12, 131).
struct DataFileContext;
// A table descriptor a plug-in passes in fHandle: only one of the open structure's tables or
// subtables, which the host handed out (12, 238); anything else is none.
Handle HandedOutDescriptor(const DataFileContext* db, PA_Handle h);
void CountTablesOp(EngineBlock& block);
void CountFieldsOp(EngineBlock& block);
void TableInfoOp(EngineBlock& block);
void FieldInfoOp(EngineBlock& block);
void FieldListOp(EngineBlock& block);
// The table and field that the names in fName ("[Table]Field") name, real or virtual by fParam4
// (0 and 0 when not found); fString receives the field part (50).
void TableFieldNumbersOp(EngineBlock& block);
// Pop-up menus at the point fParam1 (horizontal), fParam2 (vertical): of the fields of table
// fTable (48), or of the tables with a submenu of fields each (49); the choice in fTable and
// fField (0 when none) and the field's name in fString.
void FieldPopupOp(EngineBlock& block);
void TableAndFieldPopupOp(EngineBlock& block);
// A copy of the bytes of a large value (a cache or heap handle) in a new handle of the
// plug-in's; null for none or without memory.
PA_Handle CopyForPlugin(Handle h);
// The bytes of a record image in the plug-in's handle: at most limit bytes, read only inside the
// live handle, put in host order. False for no live handle or an image whose order cannot be
// converted.
bool ReadRecordImage(PA_Handle given, int32_t limit, std::vector<uint8_t>* image);
// Fields of a log record image in fHandle, its table and size from the log tag at fParam1 (150,
// 151, 128).
void LogFieldKindOp(EngineBlock& block);
void LogFieldOp(EngineBlock& block);
void LogFieldOfTableOp(EngineBlock& block);
// A query of table fTable from the fNbSearchLines lines that follow the block (14), and a sort
// of its selection by those lines (13).
void QueryOp(EngineBlock& block);
void OrderByOp(EngineBlock& block);
// The address of the running process's export (24) or import (25) filter setting in fHandle.
void ExportFilterOp(EngineBlock& block);
void ImportFilterOp(EngineBlock& block);
