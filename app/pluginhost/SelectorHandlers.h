// The handlers that the callback dispatcher's table names, by family. Each reads and answers
// fields of the caller's block; the dispatcher has cleared fError before.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstddef>
#include <cstdint>

#include "KzPluginTypes.h"

typedef struct OpaqueWindowPtr* WindowRef;

using SelectorHandler = void (*)(EngineBlock& block);

// Named semaphores (602 to 605).
void SemaphoreTestAndSetOp(EngineBlock& block);
void SemaphoreClearOp(EngineBlock& block);
void SemaphoreStateOp(EngineBlock& block);
void SemaphoreTestAndSetWithArgOp(EngineBlock& block);

// A handle a plug-in passes, when it is a live handle of the memory manager; a null, stale or
// forged one counts as none and is never followed.
Handle LiveHandleOf(PA_Handle h);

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
// Methods and tokens (30, 31, 82, 83, 84, 116, 118, 162, 442): lines of text, token handles
// and project methods by number run for plug-ins, text and tokens converted, the method list.
void ExecuteTextLineOp(EngineBlock& block);
void EvaluateTextLineOp(EngineBlock& block);
void TokenizeTextOp(EngineBlock& block);
void ExecuteTokensOp(EngineBlock& block);
void EvaluateTokensOp(EngineBlock& block);
void DetokenizeToTextEditOp(EngineBlock& block);
void ExecuteMethodByIdOp(EngineBlock& block);
void ByteSwapTokensOp(EngineBlock& block);
void MethodNamesOp(EngineBlock& block);
// Area navigation (306) and redraws (511, 512) through the form runtime; the printing port
// (550).
void GotoAreaOp(EngineBlock& block);
void RedrawNamedObjectsOp(EngineBlock& block);
void RedrawFieldObjectsOp(EngineBlock& block);
void PrintingPortOp(EngineBlock& block);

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
void CurrentTableOp(EngineBlock& block);
void TableNotBeingDeletedOp(EngineBlock& block);

// Values, formats and the environment, least forms (47, 61, 357, 551, 565, 566), and the
// folder and application paths of the path commands (427, 335).
void FormatValueOp(EngineBlock& block);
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

// The text of a help-tip request: fName when fLongint is 'TIPS', else fString (at most 81
// characters).
void TipTextOf(const EngineBlock& block, unsigned char text[256]);
