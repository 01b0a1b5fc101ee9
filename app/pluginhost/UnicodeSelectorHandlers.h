// The handlers of the services only the newer generation sends, by family; ServeUnicodeSelector
// (DispatchExternCall.h) runs them. Each reads and answers fields of the caller's block, whose
// error word has been cleared. References coming back (Unistrings, pictures, pasteboards, drag
// contexts) are looked up in the host's registries (NewerHostObjects.h) before use; one the
// host did not make answers -1 and changes nothing.
#pragma once

#include <cstdint>

#include "KzPluginTypes.h"

// The service numbers, as magnitudes.
constexpr int32_t kCompareUnicodeService = 611;
constexpr int32_t kCreateUnistringService = 612;
constexpr int32_t kSetUnistringService = 613;
constexpr int32_t kDisposeUnistringService = 614;
constexpr int32_t kGetStringVariableService = 615;
constexpr int32_t kGetKeyService = 616;
constexpr int32_t kCreatePictureService = 617;
constexpr int32_t kScreenPictureService = 618;
constexpr int32_t kPrintingPictureService = 619;
constexpr int32_t kDisposePictureService = 620;
constexpr int32_t kPasteboardHasDataService = 621;
constexpr int32_t kPasteboardDataService = 622;
constexpr int32_t kPasteboardDataSizeService = 623;
constexpr int32_t kSetPasteboardDataService = 624;
constexpr int32_t kDragPasteboardService = 631;
constexpr int32_t kDragVariableService = 635;
constexpr int32_t kExecuteCommandService = 636;
constexpr int32_t kLocaliseStringService = 637;
constexpr int32_t kCommandNumberService = 506;
constexpr int32_t kCommandNameService = 507;
constexpr int32_t kMethodIdService = 508;
constexpr int32_t kMethodNameService = 509;

// 637's sources: fParam1 'PLUG' looks in the plug-in's own resources first; fParam2 'STR#'
// takes the string list fParam3 and its item fParam4, 0 the 'STR ' resource named in fUName.
constexpr intptr_t kLocaliseFromPlugin = 0x504C5547; // 'PLUG'
constexpr intptr_t kLocaliseStringList = 0x53545223; // 'STR#'
constexpr uint32_t kNamedStringType = 0x53545220;    // 'STR '

// Longest name in fUName and fUString, in code units; a zero unit follows.
constexpr int32_t kUnicodeNameUnitsMax = 255;

// Unicode strings, comparisons, keys, commands, methods and localised strings
// (UnicodeSelectors.cpp).
void CompareUnicodeOp(UnicodeEngineBlock& block);
void CreateUnistringOp(UnicodeEngineBlock& block);
void SetUnistringOp(UnicodeEngineBlock& block);
void DisposeUnistringOp(UnicodeEngineBlock& block);
void GetStringVariableOp(UnicodeEngineBlock& block);
void GetKeyOp(UnicodeEngineBlock& block);
void UnicodeCommandNumberOp(UnicodeEngineBlock& block);
void UnicodeCommandNameOp(UnicodeEngineBlock& block);
void UnicodeMethodIdOp(UnicodeEngineBlock& block);
void UnicodeMethodNameOp(UnicodeEngineBlock& block);
void LocaliseStringOp(UnicodeEngineBlock& block);

// Pictures, pasteboards, drag contexts and commands run for plug-ins
// (UnicodeExchangeSelectors.cpp).
void CreatePictureOp(UnicodeEngineBlock& block);
void NativePictureOp(UnicodeEngineBlock& block);
void DisposePictureOp(UnicodeEngineBlock& block);
void PasteboardHasDataOp(UnicodeEngineBlock& block);
void PasteboardDataOp(UnicodeEngineBlock& block);
void PasteboardDataSizeOp(UnicodeEngineBlock& block);
void SetPasteboardDataOp(UnicodeEngineBlock& block);
void DragPasteboardOp(UnicodeEngineBlock& block);
void DragVariableOp(UnicodeEngineBlock& block);
void ExecuteCommandOp(UnicodeEngineBlock& block);

// Runs the older handler of an older selector (olderHandler: on the older block inside the
// newer one, names converted), carrying the texts, pictures, dialog strings and result
// variables that the newer block passes its own way (UnicodeCarriedSelectors.cpp).
void CarryToOlderHandler(int32_t selector, UnicodeEngineBlock& block,
                         void (*olderHandler)(int32_t, UnicodeEngineBlock&));
