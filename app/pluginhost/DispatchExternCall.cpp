#include "pluginhost/DispatchExternCall.h"

#include <kzmac/Events.h>
#include <kzmac/MacFP.h>
#include <kzmac/MacMemory.h>

#include <array>
#include <cstring>
#include <initializer_list>

#include "pluginhost/DialogSelectorHandlers.h"
#include "pluginhost/SelectorHandlers.h"
#include "pluginhost/VDebugLogger.h"
#include "shell/globals/MemoryHelpers.h"
#include "shell/processes/CpuAccounting.h"
#include "shell/processes/ProcessRecords.h"
#include "toolbox/system/EngineCallback.h"
#include "toolbox/system/KeyboardMappingFile.h"
#include "toolbox/system/VIntlManagerRoot.h"

namespace {

// The address in fHandle as a record of the given size, when it is the start of a live fixed
// block that holds one; stack, stale and forged addresses are refused.
void* LiveRecord(const EngineBlock& block, Size recordSize) {
    return LiveBlockOf(block.fHandle, recordSize);
}

void GetConverterTables(EngineBlock& block) {
    auto* record =
        static_cast<ConverterTablesRecord*>(LiveRecord(block, sizeof(ConverterTablesRecord)));
    const bool ok =
        record && gIntlManagerRoot &&
        gIntlManagerRoot->GetConverterTables(static_cast<int32_t>(block.fParam1), record);
    block.fError = ok ? 0 : kErrNoConverterTables;
}

void ReleaseConverter(EngineBlock& block) {
    if (gIntlManagerRoot) gIntlManagerRoot->ReleaseConverter(static_cast<int32_t>(block.fParam1));
}

void GetLastKeyEvent(EngineBlock& block) {
    auto* event = static_cast<EventRecord*>(LiveRecord(block, sizeof(EventRecord)));
    if (!event || !gIntlManagerRoot) {
        block.fError = kErrBadRecordAddress;
        return;
    }
    gIntlManagerRoot->GetLastKeyEvent(event);
}

void LoadOldKeyboardSettingsOp(EngineBlock& block) {
    LoadOldKeyboardSettings(&block);
}

void SaveKeyboardSettingsOp(EngineBlock& block) {
    SaveKeyboardSettingsFile(&block);
}

void ReadKeyboardMappingOp(EngineBlock& block) {
    block.fHandle = reinterpret_cast<PA_Handle>(ReadKeyboardMappingFile());
}

void DisposeKeyboardMappingOp(EngineBlock& block) {
    DisposeKeyboardMappingRecord(&block);
}

// One entry of the table: a handler, or none with a flag saying whether the selector is a
// no-op (else it is unserved).
struct SelectorEntry {
    SelectorHandler handler = nullptr;
    bool noOp = false;
    bool blocked = false;
};

using SelectorTable = std::array<SelectorEntry, kSelectorCount>;

constexpr void Serve(SelectorTable& table, std::initializer_list<int> selectors,
                     SelectorHandler handler) {
    for (int s : selectors)
        table[s].handler = handler;
}

constexpr void MarkBlockedAndNoOps(SelectorTable& table) {
    // Selectors that a process restricted to the harmless callbacks may not run: the record,
    // field and set family (but 96), the order and query dialogs and pop-ups, variable get and
    // set, method execution, the criteria command and the messages switch.
    for (int s : {1,  2,  3,  4,  5,  6,  7,  8,  13, 14, 15, 16, 17, 18, 19, 20, 24, 25, 26,  27,
                  28, 29, 30, 31, 36, 40, 41, 42, 43, 44, 48, 49, 51, 57, 73, 74, 75, 76, 166, 559})
        table[s].blocked = true;

    for (int s : {39, 52, 53, 54, 55, 58, 59, 62, 63, 70, 71, 72, 77, 78, 79, 100, 101, 105, 154,
                  155, 168, 304, 344, 345, 402, 415, 439, 500, 501, 502, 503, 533, 534, 535, 538,
                  539, 554, 593, 597, 601,
                  // Reached only negated: given positive they take the semaphore fast path.
                  602, 603, 604})
        table[s].noOp = true;
}

constexpr void ServeValuesAndHostUtilities(SelectorTable& table) {
    // Values and the environment.
    Serve(table, {47}, FormatValueOp);
    Serve(table, {61}, EvaluateTextOp);
    Serve(table, {60}, CompareTextsOp);
    Serve(table, {19}, GetVariableByNameOp);
    Serve(table, {20}, SetVariableByNameOp);
    Serve(table, {125}, GetInterprocessVariableOp);
    Serve(table, {126}, SetInterprocessVariableOp);
    Serve(table, {514}, DeclareVariableOp);
    Serve(table, {585}, GetPointerValueOp);
    Serve(table, {586}, SetPointerValueOp);
    Serve(table, {65}, RequestVariablesRedraw);
    Serve(table, {135}, RequestProcessVariablesUpdate);
    Serve(table, {424}, ConvertStringsOp);
    Serve(table, {357}, NextWindowKindOp);
    Serve(table, {551}, HostFolderOp);
    Serve(table, {427}, HostFolderPathOp);
    Serve(table, {335}, ApplicationPathOp);
    Serve(table, {565}, SpellerBindingOp);
    Serve(table, {566}, SameVariableNameOp);
    Serve(table, {153}, FeatureQueryOp);
    Serve(table, {264}, OpenURLOp);
    Serve(table, {307}, UpdateEditMenuOp);
    Serve(table, {505}, LanguageTextOp);
    Serve(table, {334}, PrefsResFileOp);
    Serve(table, {438}, ResizeValueCellOp);
    Serve(table, {563}, CurrentPrinterNameOp);
    Serve(table, {564}, SetCurrentPrinterOp);

    // Host information and utilities.
    Serve(table, {56}, HostInfoOp);
    Serve(table, {64}, FindPackageOp);
    Serve(table, {112}, UsersArrayOp);
    Serve(table, {115}, PreferencesLocationOp);
    Serve(table, {121}, SetThermometerRectOp);
    Serve(table, {145}, GroupsArrayOp);
    Serve(table, {146}, CheckTableOrAllOp);
    Serve(table, {169}, PackageInfoOp);
    Serve(table, {178}, ToolBarInfoOp);
    Serve(table, {179}, ShowHideToolBarOp);
    Serve(table, {305}, ShowTipOp);
    Serve(table, {306}, GotoAreaOp);
    Serve(table, {80}, CurrentPageOp);
    Serve(table, {508}, MethodIdByNameOp);
    Serve(table, {509}, MethodNameByIdOp);
    Serve(table, {510}, RunAggregateCommandOp);
    Serve(table, {511}, RedrawNamedObjectsOp);
    Serve(table, {512}, RedrawFieldObjectsOp);
    Serve(table, {560}, PostProcessMessageOp);
    Serve(table, {513}, MakePointerOp);
}

constexpr void ServeResourcesAndHandles(SelectorTable& table) {
    // Resources.
    Serve(table, {310}, CreateResourceOp);
    Serve(table, {311}, RemoveResourceOp);
    Serve(table, {312}, GetResourceOp);
    Serve(table, {313}, GetIndexedResourceOp);
    Serve(table, {314}, ReleaseResourceOp);
    Serve(table, {317}, CountResourcesOp);
    Serve(table, {318}, ResourceNameOp);
    Serve(table, {319}, SetResourceNameOp);
    Serve(table, {320}, CountResourceKindsOp);
    Serve(table, {321}, IndexedResourceKindOp);
    Serve(table, {322}, LockResourceOp);
    Serve(table, {323}, SetResourceLoadingOp);
    Serve(table, {324}, ResourceIdListOp);
    Serve(table, {325}, ResourceNameListOp);
    Serve(table, {326}, ResourceKindListOp);
    Serve(table, {342}, OpenResFileOp);
    Serve(table, {346}, CreateResFileOp);
    Serve(table, {392}, UniqueResourceIdOp);
    Serve(table, {417}, ResourceTimeStampOp);
    Serve(table, {315}, DetachResourceOp);
    Serve(table, {316}, WriteResourceOp);
    Serve(table, {343}, CloseResFileOp);
    Serve(table, {347}, StructureResFileOp);
    Serve(table, {348}, UpdateResFileOp);
    Serve(table, {384}, UseResFileOp);

    // Handles, settings words and compression.
    Serve(table, {433}, SmallBlockServiceOp);
    Serve(table, {434}, HandleServiceOp);
    Serve(table, {441}, CompressionServiceOp);
    Serve(table, {445}, GetSettingsWordOp);
    Serve(table, {446}, SetSettingsWordOp);

    // Semaphores given negated, with an argument.
    Serve(table, {605}, SemaphoreTestAndSetWithArgOp);
}

constexpr void ServeEngineServices(SelectorTable& table) {
    // Engine services answered in the dispatcher.
    Serve(table, {45}, AnswerOneOp);
    Serve(table, {104, 120, 248, 432}, AnswerZeroOp);
    Serve(table, {129}, AnswerNullHandleOp);
    Serve(table, {21, 22, 127, 423, 435, 436, 519, 520, 521, 522, 526, 527, 530}, NotAvailableOp);
    Serve(table, {119, 186}, NotAvailableWithLimitOp);
    Serve(table, {437}, NotAvailableClearParam3Op);
    Serve(table, {87}, FreezeProcessOp);
    Serve(table, {88}, UnfreezeProcessOp);
    Serve(table, {89}, SleepProcessOp);
    Serve(table, {91}, CurrentProcessNumberOp);
    Serve(table, {561}, CurrentEventMessageOp);
    Serve(table, {93}, YieldIfSliceUsedOp);
    Serve(table, {95}, CountProcessesOp);
    Serve(table, {122}, YieldNowOp);
    Serve(table, {426}, UnsetGlobalOp);
    Serve(table, {174}, WebServerInfoOp);
    Serve(table, {255}, CheckFreeStackOp);
    Serve(table, {531}, CenturyInfoOp);
    Serve(table, {147}, BeginSystemModalOp);
    Serve(table, {148}, EndSystemModalOp);
    Serve(table, {143}, BeginPopupTrackingOp);
    Serve(table, {144}, EndPopupTrackingOp);
    Serve(table, {164}, PlatformInterfaceOp);
    Serve(table, {23}, CurrentPluginResourceOp);
    Serve(table, {57}, SetMessagesStatusOp);
    Serve(table, {136}, QuitOp);
    Serve(table, {69}, GrowZoneCellOp);
    Serve(table, {256}, TipsEnabledOp);
    Serve(table, {257}, SetTipsEnabledOp);
    Serve(table, {149}, BackupStatusOp);
    Serve(table, {550}, PrintingPortOp);
    Serve(table, {556, 558}, OpenPrinterSessionOp);
    Serve(table, {557}, ClosePrinterSessionOp);

    // Processes, their events and windows.
    Serve(table, {86}, KillProcessOp);
    Serve(table, {90}, WindowProcessOp);
    Serve(table, {92}, SetWindowProcessOp);
    Serve(table, {97}, BringProcessToFrontOp);
    Serve(table, {161}, CurrentPortOp);
    Serve(table, {165}, PostEventOp);
    Serve(table, {300}, TrackControlOp);
    Serve(table, {362}, TakeProcessEventOp);
    Serve(table, {380}, CloseWindowOp);
    Serve(table, {418}, SetWindowFocusableOp);
    Serve(table, {420}, FrontModalWindowOp);
    Serve(table, {421}, SelectWindowOp);
    Serve(table, {567}, EventCallProcessOp);

    // The database, selections, users and the language.
    Serve(table, {114}, MarkDataChangedOp);
    Serve(table, {117}, MethodIdOp);
    Serve(table, {156}, DoublesToExtendedOp);
    Serve(table, {157}, ExtendedToDoublesOp);
    Serve(table, {301}, VirtualStructureDefinedOp);
    Serve(table, {355}, UseNamedSelectionOp);
    Serve(table, {356}, ClearNamedSelectionOp);
    Serve(table, {400}, CurrentUserIdOp);
    Serve(table, {403}, CurrentUserNameOp);
    Serve(table, {410}, ClearVariableOp);
    Serve(table, {411}, StructurePathOp);
    Serve(table, {412}, RelateOneSelectionOp);
    Serve(table, {413}, RelateManySelectionOp);
    Serve(table, {506}, CommandIdOp);
    Serve(table, {507}, CommandNameOp);
    Serve(table, {523}, CurrentTableOp);
    Serve(table, {537}, TableNotBeingDeletedOp);
    Serve(table, {kEngineLoadOldKeyboardSettings}, LoadOldKeyboardSettingsOp);
    Serve(table, {kEngineSaveKeyboardSettings}, SaveKeyboardSettingsOp);
    Serve(table, {kEngineGetConverterTables}, GetConverterTables);
    Serve(table, {kEngineReleaseConverter}, ReleaseConverter);
    Serve(table, {kEngineReadKeyboardMapping}, ReadKeyboardMappingOp);
    Serve(table, {kEngineDisposeKeyboardMapping}, DisposeKeyboardMappingOp);
    Serve(table, {kEngineGetLastKeyEvent}, GetLastKeyEvent);
}

constexpr void ServeRecordsAndTables(SelectorTable& table) {
    // Records, fields and sets.
    Serve(table, {1}, RecordSelectionVariantOp<kRecordCreate>);
    Serve(table, {2}, RecordSelectionVariantOp<kRecordSave>);
    Serve(table, {8}, RecordSelectionVariantOp<kRecordFirst>);
    Serve(table, {3}, RecordSelectionVariantOp<kRecordNext>);
    Serve(table, {4}, RecordSelectionVariantOp<kRecordPrevious>);
    Serve(table, {5}, RecordSelectionVariantOp<kRecordGotoSelected>);
    Serve(table, {6}, RecordSelectionVariantOp<kRecordSelectionSize>);
    Serve(table, {7}, RecordSelectionVariantOp<kRecordDeleteSelection>);
    Serve(table, {15}, RecordSelectionVariantOp<kRecordBeforeSelection>);
    Serve(table, {16}, RecordSelectionVariantOp<kRecordEndSelection>);
    Serve(table, {40}, RecordSelectionVariantOp<kRecordLocked>);
    Serve(table, {41}, RecordSelectionVariantOp<kRecordReadWrite>);
    Serve(table, {42}, RecordSelectionVariantOp<kRecordLoad>);
    Serve(table, {43}, RecordSelectionVariantOp<kRecordRelateOne>);
    Serve(table, {44}, RecordSelectionVariantOp<kRecordRelateMany>);
    Serve(table, {51}, RecordSelectionVariantOp<kRecordSelectedNumber>);
    Serve(table, {73}, RecordSelectionVariantOp<kRecordNumber>);
    Serve(table, {74}, RecordSelectionVariantOp<kRecordAddToSet>);
    Serve(table, {96}, RecordSelectionVariantOp<kRecordGoto>);
    Serve(table, {17}, FieldValueVariantOp<false>);
    Serve(table, {18}, FieldValueVariantOp<true>);
    Serve(table, {36}, SubrecordVariantOp<false>);
    Serve(table, {559}, SubrecordVariantOp<true>);
    Serve(table, {26}, PackedRecordVariantOp<false>);
    Serve(table, {27}, PackedRecordVariantOp<true>);
    Serve(table, {28}, NamedSetVariantOp<kSetCreate>);
    Serve(table, {29}, NamedSetVariantOp<kSetUse>);
    Serve(table, {75}, NamedSetVariantOp<kSetCreateEmpty>);
    Serve(table, {76}, NamedSetVariantOp<kSetDelete>);

    // Tables and fields.
    Serve(table, {9}, CountTablesOp);
    Serve(table, {10}, CountFieldsOp);
    Serve(table, {11}, TableInfoOp);
    Serve(table, {12}, FieldInfoOp);
    Serve(table, {131}, FieldListOp);
    Serve(table, {50}, TableFieldNumbersOp);
    Serve(table, {48}, FieldPopupOp);
    Serve(table, {49}, TableAndFieldPopupOp);
    Serve(table, {14}, QueryOp);
    Serve(table, {13}, OrderByOp);
    Serve(table, {24}, ExportFilterOp);
    Serve(table, {25}, ImportFilterOp);
    Serve(table, {150}, LogFieldKindOp);
    Serve(table, {151}, LogFieldOp);
    Serve(table, {128}, LogFieldOfTableOp);
}

constexpr void ServeDialogs(SelectorTable& table) {
    // Dialogs on host forms, their variables, objects and arrays.
    Serve(table, {200}, dialogsel::NewDialogOp);
    Serve(table, {449}, dialogsel::NewSharedDialogOp);
    Serve(table, {202}, dialogsel::CloseDialogOp);
    Serve(table, {336}, dialogsel::CloseDialogOp);
    Serve(table, {359}, dialogsel::SaveAndCloseWindowOp);
    Serve(table, {363}, dialogsel::CloseWindowOp);
    Serve(table, {381}, dialogsel::HandleEventEndedOp);
    Serve(table, {216}, dialogsel::RestoreVariablesOp);
    Serve(table, {226}, dialogsel::BeginUpdateVariablesOp);
    Serve(table, {227}, dialogsel::EndUpdateVariablesOp);
    Serve(table, {233}, dialogsel::GotoPageOp);
    Serve(table, {234}, dialogsel::GetCurrentPageOp);
    Serve(table, {258}, dialogsel::SetUserDataOp);
    Serve(table, {259}, dialogsel::GetUserDataOp);
    Serve(table, {261}, dialogsel::DialogOfWindowOp);
    Serve(table, {262}, dialogsel::WindowOfDialogOp);
    Serve(table, {394}, dialogsel::AllowXResizeOp);
    Serve(table, {395}, dialogsel::AllowYResizeOp);
    Serve(table, {405}, dialogsel::GetLastObjectOp);
    Serve(table, {409}, dialogsel::SetTimerOp);
    Serve(table, {425}, dialogsel::CancelValidateOp);
    Serve(table, {515}, dialogsel::ActiveTextOp);
    Serve(table, {220}, dialogsel::AboutOp);
    Serve(table, {249}, dialogsel::AlertOp);
    Serve(table, {250}, dialogsel::ConfirmOp);
    Serve(table, {407}, dialogsel::RequestOp);
    Serve(table, {204}, dialogsel::SetEnableOp);
    Serve(table, {251}, dialogsel::SetEnterableOp);
    Serve(table, {232}, dialogsel::ShowHideVariableOp);
    Serve(table, {337}, dialogsel::ShowHideObjectOp);
    Serve(table, {340}, dialogsel::SetObjectTitleOp);
    Serve(table, {341}, dialogsel::UpdateObjectTitleOp);
    Serve(table, {329}, dialogsel::SetEntryFilterOp);
    Serve(table, {330}, dialogsel::SetDisplayFormatOp);
    Serve(table, {393}, dialogsel::SetVariableRectOp);
    Serve(table, {416}, dialogsel::GotoVariableOp);
    Serve(table, {428}, dialogsel::HighlightTextOp);
    Serve(table, {214}, dialogsel::NameEqualsOp);
    Serve(table, {447}, dialogsel::IsEnabledOp);
    Serve(table, {406}, dialogsel::SetObjectPairOp);
    Serve(table, {260}, dialogsel::Set3StatesCheckBoxOp);
    Serve(table, {205}, dialogsel::GetVariableOp);
    Serve(table, {206}, dialogsel::SetVariableOp);
    Serve(table, {207}, dialogsel::GetLongOp);
    Serve(table, {208}, dialogsel::SetLongOp);
    Serve(table, {209}, dialogsel::GetRealOp);
    Serve(table, {210}, dialogsel::SetRealOp);
    Serve(table, {211}, dialogsel::GetStringOp);
    Serve(table, {212}, dialogsel::SetStringOp);
    Serve(table, {230}, dialogsel::SetDateOp);
    Serve(table, {231}, dialogsel::GetDateOp);
    Serve(table, {338}, dialogsel::SetTimeOp);
    Serve(table, {339}, dialogsel::GetTimeOp);
    Serve(table, {308}, dialogsel::SetTextOp);
    Serve(table, {309}, dialogsel::GetTextOp);
    Serve(table, {213}, dialogsel::SetPictureHandleOp);
    Serve(table, {228}, dialogsel::NewArrayStringOp);
    Serve(table, {331}, dialogsel::NewArrayTextOp);
    Serve(table, {239}, dialogsel::NewArrayLongOp);
    Serve(table, {327}, dialogsel::NewArrayRealOp);
    Serve(table, {245}, dialogsel::NewArrayPictureOp);
    Serve(table, {587}, dialogsel::NewArrayDateOp);
    Serve(table, {589}, dialogsel::NewArrayBooleanOp);
    Serve(table, {229}, dialogsel::SetArrayStringOp);
    Serve(table, {332}, dialogsel::SetArrayTextOp);
    Serve(table, {240}, dialogsel::SetArrayLongOp);
    Serve(table, {328}, dialogsel::SetArrayRealOp);
    Serve(table, {246}, dialogsel::SetArrayPictureOp);
    Serve(table, {247}, dialogsel::SetArrayPictureFromResourcesOp);
    Serve(table, {588}, dialogsel::SetArrayDateOp);
    Serve(table, {590}, dialogsel::SetArrayBooleanOp);
    Serve(table, {218}, dialogsel::GetArrayStringOp);
    Serve(table, {333}, dialogsel::GetArrayTextOp);
    Serve(table, {219}, dialogsel::GetArrayLongOp);
    Serve(table, {217}, dialogsel::GetArrayRealOp);
    Serve(table, {594}, dialogsel::GetArrayBooleanOp);
    Serve(table, {242}, dialogsel::GetArraySizeOp);
    Serve(table, {243}, dialogsel::DeleteArrayElementsOp);
    Serve(table, {224}, dialogsel::SetArrayFromTableListOp);
    Serve(table, {225}, dialogsel::SetArrayFromFieldListOp);
    Serve(table, {241}, dialogsel::SetArrayFromTextOp);
    Serve(table, {236}, dialogsel::DisposeHListOp);
    Serve(table, {201}, dialogsel::OpenDialogOp);
    Serve(table, {203}, dialogsel::ModalStepOp);
    Serve(table, {385}, dialogsel::HandleEventOp);
    Serve(table, {358}, dialogsel::InstallModelessOp);
    Serve(table, {448}, dialogsel::CloseModelessOp);
    Serve(table, {215}, dialogsel::SaveVariablesOp);
    Serve(table, {221}, dialogsel::SetAreaHandlerOp);
    Serve(table, {222}, dialogsel::GetVariableRectOp);
    Serve(table, {223}, dialogsel::SetArrayFromResourceOp);
    Serve(table, {244}, dialogsel::RedrawExternalAreaOp);
    Serve(table, {252}, dialogsel::SetMinOp);
    Serve(table, {253}, dialogsel::SetMaxOp);
    Serve(table, {396}, dialogsel::GetLimitsOp);
    Serve(table, {397}, dialogsel::SetWindowSizeOp);
    Serve(table, {398}, dialogsel::FindArrayLongOp);
    Serve(table, {399}, dialogsel::FindArrayRealOp);
    Serve(table, {516}, dialogsel::FindArrayStringOp);
    Serve(table, {360}, dialogsel::DispatchEventOp);
    Serve(table, {361}, dialogsel::WaitNextEventOp);
    Serve(table, {379}, dialogsel::NewWindowOp);
}

constexpr void ServeListsStructureAndPrinting(SelectorTable& table) {
    // Table and field lists.
    Serve(table, {302}, TrueTableNumberOp);
    Serve(table, {303}, TrueFieldNumberOp);
    Serve(table, {382}, VirtualTableNumberOp);
    Serve(table, {383}, VirtualFieldNumberOp);
    Serve(table, {353}, FieldRelationOp);
    Serve(table, {354}, NamedSelectionOp);
    Serve(table, {517}, dialogsel::HListRowCountOp);
    Serve(table, {528}, dialogsel::HListCurrentRowOp);
    Serve(table, {529}, dialogsel::SetHListCurrentRowOp);
    Serve(table, {263}, SetTableFieldListCurrentOp);
    Serve(table, {238}, GetTableFieldListCurrentOp);
    Serve(table, {235}, NewTableFieldListOp);
    Serve(table, {237}, DialogDragInfoOp);

    // Structure editing, selection to arrays and array sorts.
    Serve(table, {349}, CreateTableOp);
    Serve(table, {350}, CreateFieldOp);
    Serve(table, {351}, SetRelationOp);
    Serve(table, {504}, SelectionToArraysOp);
    Serve(table, {518}, SortArraysOp);
    Serve(table, {553}, SortDialogArraysOp);

    // Printing.
    Serve(table, {130}, PrintObjectsOp);
    Serve(table, {581}, FlattenPrintSettingsOp);
    Serve(table, {582}, RestorePrintSettingsOp);
    Serve(table, {583}, SetPrintDestinationOp);
    Serve(table, {584}, SwapFlattenedPrintSettingsOp);
}

constexpr void ServeProcessesAndPluginWindows(SelectorTable& table) {
    // Processes, plug-in windows, window flags and the file digest.
    Serve(table, {158}, NewProcessOp);
    Serve(table, {85}, NewCodeResourceProcessOp);
    Serve(table, {94}, ProcessInfoOp);
    Serve(table, {414}, IsProcessDyingOp);
    Serve(table, {66}, SetPluginWindowTitleOp);
    Serve(table, {67}, OpenPluginWindowOp);
    Serve(table, {68}, ClosePluginWindowOp);
    Serve(table, {419}, IsWindowFocusableOp);
    Serve(table, {422}, IsWindowModalOp);
    Serve(table, {606}, FileChecksumOp);
}

constexpr void ServeMethodsAndTokens(SelectorTable& table) {
    // Methods and tokens.
    Serve(table, {30}, ExecuteTextLineOp);
    Serve(table, {31}, EvaluateTextLineOp);
    Serve(table, {82}, TokenizeTextOp);
    Serve(table, {83}, ExecuteTokensOp);
    Serve(table, {84}, EvaluateTokensOp);
    Serve(table, {116}, DetokenizeToTextEditOp);
    Serve(table, {118}, ExecuteMethodByIdOp);
    Serve(table, {162}, ByteSwapTokensOp);
    Serve(table, {442}, MethodNamesOp);
}

constexpr SelectorTable MakeSelectorTable() {
    SelectorTable table{};
    MarkBlockedAndNoOps(table);
    ServeValuesAndHostUtilities(table);
    ServeResourcesAndHandles(table);
    ServeEngineServices(table);
    ServeDialogs(table);
    ServeListsStructureAndPrinting(table);
    ServeRecordsAndTables(table);
    ServeProcessesAndPluginWindows(table);
    ServeMethodsAndTokens(table);
    return table;
}

constexpr SelectorTable kSelectorTable = MakeSelectorTable();

constexpr int32_t kSemaphoreTestAndSet = 602;
constexpr int32_t kSemaphoreClear = 603;
constexpr int32_t kSemaphoreState = 604;
// Selectors whose real is left as it is on entry, on exit, or both.
constexpr int32_t kRealKeptOnEntry = 154;
constexpr int32_t kRealKeptOnExit = 155;
constexpr int32_t kHostInformation = 56;

// The 10 bytes of fReal and the filler after it, as an extended real.
void RealToDouble(EngineBlock& block) {
    extended80 x80;
    std::memcpy(&x80, reinterpret_cast<const uint8_t*>(&block) + offsetof(EngineBlock, fReal),
                sizeof x80);
    const double value = x80tod(&x80);
    std::memcpy(reinterpret_cast<uint8_t*>(&block) + offsetof(EngineBlock, fReal), &value,
                sizeof value);
}

void DoubleToReal(EngineBlock& block) {
    double value;
    std::memcpy(&value, reinterpret_cast<const uint8_t*>(&block) + offsetof(EngineBlock, fReal),
                sizeof value);
    extended80 x80;
    dtox80(&value, &x80);
    std::memcpy(reinterpret_cast<uint8_t*>(&block) + offsetof(EngineBlock, fReal), &x80,
                sizeof x80);
}

static_assert(offsetof(EngineBlock, fFiller) == offsetof(EngineBlock, fReal) + 8,
              "the extended real spans fReal and the filler");

} // namespace

SelectorInfo DescribeSelector(int32_t selector) {
    // -2^31 has no positive counterpart: widen before taking the magnitude.
    const int64_t magnitude = selector < 0 ? -int64_t{selector} : int64_t{selector};
    if (magnitude >= kSelectorCount) return {SelectorKind::kUnserved, false};
    const SelectorEntry& e = kSelectorTable[static_cast<size_t>(magnitude)];
    const SelectorKind kind = e.handler ? SelectorKind::kServed
                              : e.noOp  ? SelectorKind::kNoOp
                                        : SelectorKind::kUnserved;
    return {kind, e.blocked};
}

void DispatchExternCall(int32_t selector, EngineBlock* block) {
    DispatchExternCallServedBy(selector, block, nullptr);
}

void DispatchExternCallServedBy(int32_t selector, EngineBlock* block,
                                void (*handler)(EngineBlock&)) {
    if (!block) return;
    switch (selector) {
    case kSemaphoreTestAndSet:
        SemaphoreTestAndSetOp(*block);
        return;
    case kSemaphoreClear:
        SemaphoreClearOp(*block);
        return;
    case kSemaphoreState:
        SemaphoreStateOp(*block);
        return;
    default:
        break;
    }

    LogExternCall(selector);

    const int64_t magnitude = selector < 0 ? -int64_t{selector} : int64_t{selector};
    const bool native = selector < 0;
    if (native) {
        block->fNativeReal = 1;
    } else {
        block->fNativeReal = 0;
        if (magnitude != kRealKeptOnEntry && magnitude != kHostInformation) RealToDouble(*block);
    }

    const bool reserveAllowed = gReserveAllowed;
    const int16_t lockWaits = gLockWaitCount;
    block->fError = 0;
    // The time the host spends serving a plug-in is not the plug-in's own.
    const bool pluginCodeLeft = GetCpuAccountingCategory() == kCpuCategoryPluginCode;
    if (pluginCodeLeft) LeaveCpuAccountingCategory();
    // A process restricted to the harmless callbacks gets the blocked selectors refused.
    const taskuser* const process = gCurrentProcessRecord;
    const bool blocking = process && process->restrictedCallbacks;

    if (magnitude >= kSelectorCount) {
        block->fError = eER_CallNotImplemented;
    } else {
        const SelectorEntry& e = kSelectorTable[static_cast<size_t>(magnitude)];
        if (e.blocked && blocking) {
            // Refused without a word: the caller sees success.
        } else if (handler && e.handler) {
            handler(*block);
        } else if (e.handler) {
            e.handler(*block);
        } else if (!e.noOp) {
            block->fError = eER_CallNotImplemented;
        }
    }

    if (!native && magnitude != kRealKeptOnExit && magnitude != kHostInformation)
        DoubleToReal(*block);
    if (pluginCodeLeft) SetCpuAccountingCategory(kCpuCategoryPluginCode);
    LogPluginCallEnd();
    gReserveAllowed = reserveAllowed;
    gLastError = 0;
    gLockWaitCount = lockWaits;
}
