/*
 * Maps command numbers to their theme and implementation. Two constant lists of ranges are spread
 * into one slot per number, which makes a lookup a bounds test and an index. The dispatcher reads
 * the slots through CommandImplementation and IsInternalOperation, while
 * ReplaceCommandImplementation changes them in place until ResetCommandImplementations rebuilds
 * them from the ranges. CheckCommandTable tests the ranges themselves and does not look at the
 * slots.
 */
#include "commands/CommandTable.h"

#include <array>
#include <cstddef>
#include <iterator>

#include "commands/AlertDialogs.h"
#include "commands/ArrayCopySort.h"
#include "commands/ArrayDeclarations.h"
#include "commands/ArrayElements.h"
#include "commands/BlobCommands.h"
#include "commands/CaseConversion.h"
#include "commands/ClipboardCommands.h"
#include "commands/CompressedBlobs.h"
#include "commands/DateCommands.h"
#include "commands/DispatcherCommands.h"
#include "commands/DocumentCommands.h"
#include "commands/DocumentProperties.h"
#include "commands/FieldStatistics.h"
#include "commands/FoldersPaths.h"
#include "commands/FormObjectProperties.h"
#include "commands/HierarchicalListCommands.h"
#include "commands/InternalOperations.h"
#include "commands/MessageOutput.h"
#include "commands/MethodHooks.h"
#include "commands/NumberCommands.h"
#include "commands/RecordSetFormCommands.h"
#include "commands/RelationsExecution.h"
#include "commands/ResourceFiles.h"
#include "commands/ResourcesPictures.h"
#include "commands/RunningFormCommands.h"
#include "commands/TableFieldInfo.h"
#include "commands/TextCommands.h"
#include "commands/TextSelection.h"
#include "commands/UsersGroupsPlugins.h"
#include "commands/VariableCommands.h"
#include "commands/VolumesFolders.h"
#include "commands/WindowReferences.h"

namespace {

using T = CommandTheme;

// A run of numbers of one theme that share one implementation (none while the theme's code has
// not filled its slots; a run is split where the numbers' implementations differ).
struct CommandRange {
    // Both ends belong to the run, so a single number has first equal to last, as in {10, 10}.
    int16_t first;
    int16_t last;
    // The theme is what marks a number as assigned. It is independent of the implementation: 264
    // to 266 stand under kInsideDispatcher but run OpenDocumentCommand.
    CommandTheme theme;
    // Left null, the number still has an owner but runs nothing: 152 belongs to kEnvironment, and
    // the dispatcher finds no procedure to call for it.
    CommandProc implementation = nullptr;
};

// Rows must stay in ascending order without overlap, or CheckCommandTable reports them. Gaps are
// allowed and leave their numbers unassigned: 94 to 95 and 98 to 99 share NumberPartCommand in two
// rows because 96 and 97 have no owner. To give one number inside a run another implementation,
// split the run around it, as 265 would need 264, 265 and 266 in rows of their own. An
// implementation that serves several numbers can tell them apart by the commandNumber of its call.
constexpr CommandRange kCommandRanges[] = {
    {1, 4, T::kFieldStatistics, FieldAggregateCommand},
    {8, 9, T::kNumbers, NumberPartCommand},
    {10, 10, T::kTexts, ValueToTextCommand},
    {11, 11, T::kTexts, TextToNumberCommand},
    {12, 12, T::kTexts, TextPartCommand},
    {13, 14, T::kCaseConversion, ChangeCaseCommand},
    {15, 15, T::kTexts, FindInTextCommand},
    {16, 16, T::kTexts, TextLengthOrCodeCommand},
    {17, 22, T::kNumbers, NumberFunctionCommand},
    {23, 25, T::kDates, DatePartCommand},
    {26, 28, T::kFieldStatistics, FieldSpreadCommand},
    {29, 32, T::kRelationsExecution, ExecutionStateCommand},
    {33, 34, T::kInsideDispatcher, DispatcherCommand},
    {38, 38, T::kRunningForm, RefuseEntryCommand},
    {40, 40, T::kInsideDispatcher, DispatcherCommand},
    {41, 41, T::kAlertDialogs, AlertCommand},
    {82, 82, T::kInsideDispatcher, DispatcherCommand},
    {83, 83, T::kTableFieldInfo, RecordsInTableCommand},
    {88, 88, T::kMessageOutput, WriteMessageCommand},
    {89, 89, T::kVariablesPointers, ClearVariable},
    {90, 90, T::kTexts, CharacterOfCodeCommand},
    {91, 91, T::kTexts, TextLengthOrCodeCommand},
    {93, 93, T::kFormObjectProperties, ToggleObjectStateCommand},
    {94, 95, T::kNumbers, NumberPartCommand},
    {98, 99, T::kNumbers, NumberPartCommand},
    {100, 100, T::kInsideDispatcher, DispatcherCommand},
    {102, 102, T::kInsideDispatcher, DispatcherCommand},
    {112, 113, T::kRelationsExecution, ExecutionStateCommand},
    {114, 114, T::kDates, DatePartCommand},
    {151, 151, T::kInsideDispatcher, DispatcherCommand},
    {152, 152, T::kEnvironment},
    {153, 153, T::kMessageOutput, OpenProcessWindowCommand},
    {154, 154, T::kMessageOutput, CloseProcessWindowCommand},
    {155, 155, T::kMethodHooks, InstallMethodHookCommand},
    {156, 158, T::kInsideDispatcher, DispatcherCommand},
    {159, 159, T::kDocuments, DeleteDocumentCommand},
    {160, 160, T::kWindowGeometry},
    {161, 161, T::kMessageOutput, MoveTextCursorCommand},
    {162, 162, T::kAlertDialogs, ConfirmCommand},
    {163, 163, T::kAlertDialogs, RequestCommand},
    {164, 166, T::kFormObjectProperties, ObjectTextStyleCommand},
    {171, 171, T::kMethodHooks, InstallMethodHookCommand},
    {174, 174, T::kRunningForm, RedrawObjectsCommand},
    {175, 175, T::kInsideDispatcher, DispatcherCommand},
    {178, 179, T::kInsideDispatcher, DispatcherCommand},
    {180, 180, T::kTexts, TimeToTextCommand},
    {181, 182, T::kInsideDispatcher, DispatcherCommand},
    {186, 186, T::kUsersGroupsPlugins, ChangePasswordCommand},
    {187, 188, T::kEnvironment},
    {190, 190, T::kMethodHooks, InstallMethodHookCommand},
    {191, 191, T::kRelationsExecution, ExecutionStateCommand},
    {192, 193, T::kFormObjectProperties, EnableObjectCommand},
    {194, 194, T::kFormObjectProperties, SetObjectTitleCommand},
    {201, 201, T::kRecordsSetsForms, LastSubrecordCommand},
    {206, 206, T::kFormObjectProperties, FocusNextObjectCommand},
    {209, 209, T::kTextSelection, ReadSelectionCommand},
    {210, 210, T::kTextSelection, SetSelectionCommand},
    {213, 213, T::kWindowReferences, SetWindowTitleCommand},
    {214, 215, T::kInsideDispatcher, DispatcherCommand},
    {218, 224, T::kArrayDeclarations, DeclareArrayCommand},
    {226, 226, T::kArrayCopySort, CopyArrayCommand},
    {227, 228, T::kArrayElements, InsertOrDeleteElementsCommand},
    {229, 229, T::kArrayCopySort, SortArrayCommand},
    {230, 230, T::kArraySearchSort, FindOrCountInArray},
    {231, 231, T::kTexts, InsertInTextCommand},
    {232, 232, T::kTexts, RemoveFromTextCommand},
    {233, 233, T::kTexts, ReplaceInTextCommand},
    {234, 234, T::kTexts, OverwriteInTextCommand},
    {235, 238, T::kFormObjectProperties, ObjectPropertyCommand},
    {247, 249, T::kTextSelection, PageCommand},
    {250, 251, T::kInsideDispatcher, DispatcherCommand},
    {252, 252, T::kTableFieldInfo, TableInfoCommand},
    {253, 253, T::kTableFieldInfo, FieldInfoCommand},
    {254, 254, T::kInsideDispatcher, DispatcherCommand},
    {255, 256, T::kTableFieldInfo, TableInfoCommand},
    {257, 257, T::kTableFieldInfo, FieldInfoCommand},
    {258, 258, T::kTableFieldInfo, FieldPropertiesCommand},
    {259, 259, T::kVariablesPointers, ParameterCount},
    {264, 266, T::kInsideDispatcher, OpenDocumentCommand},
    {267, 267, T::kInsideDispatcher, CloseDocumentCommand},
    {268, 270, T::kInsideDispatcher, DispatcherCommand},
    {271, 271, T::kFormObjectProperties, ObjectTextStyleCommand},
    {273, 273, T::kRecordsSetsForms, RecordInSetCommand},
    {274, 274, T::kArrayElements, ElementCountCommand},
    {276, 276, T::kRunningForm, CurrentPageCommand},
    {278, 278, T::kRunningForm, CurrentObjectPointerCommand},
    {279, 280, T::kArrayDeclarations, DeclareArrayCommand},
    {282, 286, T::kDeclarations, DeclareVariables},
    {287, 288, T::kHierarchicalLists, HierarchicalListCommand},
    {290, 290, T::kSound},
    {293, 293, T::kDeclarations, DeclareVariables},
    {294, 294, T::kInsideDispatcher, DispatcherCommand},
    {295, 295, T::kVariablesPointers, TypeOf},
    {298, 298, T::kProcessesSerialPorts},
    {301, 301, T::kDeclarations, DeclareVariables},
    {304, 304, T::kVariablesPointers, PointerFromName},
    {305, 307, T::kDeclarations, DeclareVariables},
    {308, 308, T::kVariablesPointers, RunningObjectPointer},
    {315, 315, T::kVariablesPointers, IsNilPointer},
    {328, 328, T::kRelationsExecution, ExecutionStateCommand},
    {329, 329, T::kProcessesSerialPorts},
    {346, 347, T::kRelationsExecution, ExecutionStateCommand},
    {352, 352, T::kDeclarations, DeclareVariables},
    {354, 354, T::kDeclarations, DeclareVariables},
    {355, 355, T::kPictureDocuments},
    {356, 356, T::kResourcesPictures, PictureSizeCommand},
    {357, 359, T::kPictureDocuments},
    {360, 360, T::kTexts, TransliterateTextCommand},
    {365, 365, T::kEnvironment},
    {366, 366, T::kProcessesSerialPorts},
    {367, 367, T::kEnvironment},
    {375, 375, T::kInsideDispatcher, DispatcherCommand},
    {376, 387, T::kHierarchicalLists, HierarchicalListCommand},
    {388, 390, T::kInsideDispatcher, DispatcherCommand},
    {391, 391, T::kHierarchicalLists, HierarchicalListCommand},
    {392, 392, T::kInsideDispatcher, DispatcherCommand},
    {393, 393, T::kDates, ShiftDateCommand},
    {394, 394, T::kTableFieldInfo, ResolvePointerCommand},
    {400, 400, T::kClipboard, ClipboardDataSizeCommand},
    {401, 401, T::kClipboard, ReadClipboardDataCommand},
    {402, 402, T::kInsideDispatcher, DispatcherCommand},
    {403, 403, T::kClipboard, PutClipboardDataCommand},
    {433, 434, T::kInsideDispatcher, DispatcherCommand},
    {435, 436, T::kWindowReferences, ShowOrHideWindowCommand},
    {437, 439, T::kScreens},
    {440, 440, T::kInsideDispatcher, DispatcherCommand},
    {441, 441, T::kScreens},
    {442, 442, T::kWindowReferences, WindowListCommand},
    {443, 444, T::kWindowGeometry},
    {445, 445, T::kWindowReferences, WindowKindCommand},
    {446, 446, T::kWindowReferences, WindowProcessCommand},
    {447, 447, T::kWindowReferences, FrontWindowCommand},
    {448, 448, T::kWindowReferences, NextWindowCommand},
    {449, 449, T::kWindowReferences, WindowAtPointCommand},
    {450, 450, T::kWindowReferences, WindowTitleCommand},
    {452, 452, T::kInsideDispatcher, DispatcherCommand},
    {453, 454, T::kWindowGeometry},
    {456, 456, T::kWindowGeometry},
    {457, 457, T::kResourcesPictures, PicturePropertiesCommand},
    {458, 458, T::kInsideDispatcher, DispatcherCommand},
    {459, 459, T::kKeyboardMouseEvents},
    {460, 464, T::kFonts},
    {465, 469, T::kKeyboardMouseEvents},
    {470, 470, T::kPictureLibrarySystem},
    {471, 471, T::kVolumesFolders, ListVolumesCommand},
    {472, 472, T::kVolumesFolders, VolumeSpaceCommand},
    {473, 474, T::kVolumesFolders, ListFolderItemsCommand},
    {475, 475, T::kVolumesFolders, CreateFolderCommand},
    {476, 476, T::kVolumesFolders, PathKindCommand},
    {477, 477, T::kDocumentProperties, ReadDocumentPropertiesCommand},
    {478, 478, T::kDocumentProperties, SetDocumentPropertiesCommand},
    {479, 479, T::kDocumentProperties, DocumentSizeCommand},
    {480, 480, T::kDocumentProperties, SetDocumentSizeCommand},
    {481, 481, T::kDocumentProperties, DocumentPositionCommand},
    {482, 482, T::kDocumentProperties, SetDocumentPositionCommand},
    {483, 484, T::kPictureLibrarySystem},
    {485, 485, T::kFoldersPaths, HostFolderPathCommand},
    {486, 487, T::kFoldersPaths, PlatformFolderCommand},
    {488, 488, T::kPictureLibrarySystem},
    {489, 491, T::kFoldersPaths, DatabasePathCommand},
    {492, 492, T::kInsideDispatcher, DispatcherCommand},
    {493, 493, T::kEnvironment},
    {494, 494, T::kInsideDispatcher, DispatcherCommand},
    {496, 497, T::kResourceFiles, OpenResourceFileCommand},
    {498, 498, T::kResourceFiles, CloseResourceFileCommand},
    {499, 499, T::kResourceFiles, ResourceTypesCommand},
    {500, 500, T::kResourceFiles, ResourceListCommand},
    {501, 501, T::kResourcesPictures, DeleteResourceCommand},
    {502, 502, T::kResourcesPictures, ReadResourceCommand},
    {503, 503, T::kResourcesPictures, WriteResourceCommand},
    {504, 504, T::kResourcesPictures, ReadResourceCommand},
    {505, 505, T::kResourcesPictures, WriteResourceCommand},
    {506, 506, T::kResourcesPictures, ReadResourceCommand},
    {507, 507, T::kResourcesPictures, WriteResourceCommand},
    {508, 508, T::kResourcesPictures, ReadResourceCommand},
    {509, 509, T::kResourcesPictures, WriteResourceCommand},
    {510, 510, T::kResourcesPictures, StringListItemCommand},
    {511, 511, T::kResourcesPictures, ReadStringListCommand},
    {512, 512, T::kResourcesPictures, WriteStringListCommand},
    {513, 513, T::kResourcesPictures, ResourceInfoCommand},
    {514, 514, T::kResourcesPictures, ChangeResourceInfoCommand},
    {515, 515, T::kResourcesPictures, ResourceInfoCommand},
    {516, 516, T::kResourcesPictures, ChangeResourceInfoCommand},
    {517, 517, T::kResourcesPictures, PictureFromIconCommand},
    {521, 521, T::kClipboard, PutClipboardPictureCommand},
    {522, 522, T::kClipboard, ReadClipboardPictureCommand},
    {523, 523, T::kClipboard, PutClipboardTextCommand},
    {524, 524, T::kClipboard, ClipboardTextCommand},
    {525, 526, T::kDocumentsBlobs, DocumentBlobsCommand},
    {527, 527, T::kFoldersPaths, SegmentPathsCommand},
    {528, 529, T::kDocumentProperties, DocumentTypeOrCreatorCommand},
    {530, 531, T::kDocumentProperties, SetDocumentTypeOrCreatorCommand},
    {532, 533, T::kBlobRecords, BlobRecordsCommand},
    {534, 534, T::kCompressedBlobs, CompressBlobCommand},
    {535, 535, T::kCompressedBlobs, ExpandBlobCommand},
    {536, 536, T::kCompressedBlobs, BlobCompressionInfoCommand},
    {537, 537, T::kScreens},
    {538, 538, T::kResourcesPictures, StringListItemCommand},
    {539, 539, T::kInsideDispatcher, DispatcherCommand},
    {540, 541, T::kDocumentMoving},
    {542, 542, T::kPopUpMenus},
    {543, 547, T::kKeyboardMouseEvents},
    {548, 555, T::kBlobBytes, BlobBytesCommand},
    {556, 557, T::kBlobRecords, BlobRecordsCommand},
    {558, 560, T::kBlobBytes, BlobBytesCommand},
    {561, 561, T::kRecordsSetsForms, RemoveFromSetCommand},
    {562, 563, T::kKeyboardMouseEvents},
    {564, 565, T::kPictureLibrarySystem},
    {603, 603, T::kFormObjectProperties, ObjectPropertyCommand},
    {604, 604, T::kDeclarations, DeclareVariables},
    {605, 606, T::kBlobBytes, BlobBytesCommand},
    {607, 607, T::kTextSelection, DragSourceCommand},
    {608, 608, T::kTextSelection, DropPositionCommand},
    {609, 610, T::kUsersGroupsPlugins, ListUsersOrGroupsCommand},
    {611, 611, T::kUsersGroupsPlugins, ReadUserCommand},
    {612, 612, T::kUsersGroupsPlugins, EditUserCommand},
    {613, 613, T::kUsersGroupsPlugins, ReadGroupCommand},
    {614, 614, T::kUsersGroupsPlugins, EditGroupCommand},
    {615, 615, T::kUsersGroupsPlugins, DeleteUserCommand},
    {616, 616, T::kInsideDispatcher, DispatcherCommand},
    {621, 621, T::kInsideDispatcher, DispatcherCommand},
    {623, 623, T::kNumbers, SetRealToleranceCommand},
    {624, 626, T::kHierarchicalLists, HierarchicalListCommand},
    {627, 627, T::kTextSelection, RunningTablePointerCommand},
    {628, 628, T::kFormObjectProperties, ObjectTextStyleCommand},
    {629, 633, T::kHierarchicalLists, HierarchicalListCommand},
    {635, 635, T::kVariablesPointers, SetProcessVariables},
    {638, 638, T::kUsersGroupsPlugins, CheckPasswordCommand},
    {645, 645, T::kRunningForm, SetFormTimerCommand},
    {655, 655, T::kRunningForm, EnteredTextCommand},
    {663, 664, T::kFormObjectGeometry},
    {704, 705, T::kMethodHooks, MethodHookNameCommand},
    {706, 706, T::kFormObjectProperties, ObjectPropertyCommand},
    {707, 707, T::kFormObjectProperties, ObjectJustificationCommand},
    {708, 708, T::kRelationsExecution, PrintingAreaValueCommand},
    {712, 713, T::kInsideDispatcher, DispatcherCommand},
    {714, 714, T::kTableFieldInfo, AlwaysFalseCommand},
    {716, 716, T::kTableFieldInfo, DataFileLockedCommand},
    {717, 717, T::kFormObjectGeometry},
    {718, 718, T::kArraySearchSort, SortArraysTogether},
    {785, 785, T::kPrinters},
    {787, 789, T::kPrinters},
    {803, 804, T::kTableFieldInfo, VisibleNamesCommand},
    {807, 810, T::kRecordsSetsForms, CheckFormCommand},
    {812, 812, T::kEnvironment},
    {826, 826, T::kInsideDispatcher, DispatcherCommand},
    {827, 827, T::kWindowReferences, CurrentFormWindowCommand},
    {829, 836, T::kListBoxes},
    {837, 837, T::kTextSelection, ListBoxCellsCommand},
    {841, 842, T::kListBoxes},
    {843, 843, T::kRunningForm, ShowScrollBarsCommand},
    {844, 844, T::kTextSelection, ListBoxCellsCommand},
    {845, 845, T::kUsersGroupsPlugins, SetPluginGroupCommand},
    {846, 846, T::kUsersGroupsPlugins, PluginGroupCommand},
    {847, 847, T::kUsersGroupsPlugins, PluginListCommand},
    {870, 870, T::kRunningForm, GotoObjectCommand},
    {880, 881, T::kProcessesSerialPorts},
    {890, 890, T::kWindowGeometry},
    {891, 891, T::kRunningForm, FormSizeCommand},
    {892, 892, T::kRunningForm, FormHorizontalResizingCommand},
    {893, 893, T::kRunningForm, FormVerticalResizingCommand},
    {894, 894, T::kFormObjectProperties, ObjectDisplayFormatCommand},
    {897, 897, T::kRunningForm, ListFormRowCommand},
    {898, 898, T::kFormObjectGeometry},
    {899, 899, T::kRelationsExecution, RelationSwitchesCommand},
    {900, 900, T::kRunningForm, SpellCheckEntryCommand},
    {902, 902, T::kRecordsSetsForms, StoreSelectionAsSetCommand},
    {904, 904, T::kRunningForm, SpellCheckLanguageCommand},
    {905, 905, T::kDocuments, ChooseDocumentsCommand},
    {906, 906, T::kRunningForm, ScrollObjectsCommand},
    {907, 907, T::kArraySearchSort, FindOrCountInArray},
    {909, 909, T::kProcessesSerialPorts},
    {910, 910, T::kInsideDispatcher, DispatcherCommand},
    {911, 911, T::kArrayElements, AppendElementCommand},
    {912, 917, T::kListBoxes},
    {919, 919, T::kRelationsExecution, SetRelationOverridesCommand},
    {920, 920, T::kRelationsExecution, ReadRelationOverridesCommand},
    {922, 922, T::kDocumentMoving},
    {928, 928, T::kPictureLibrarySystem},
    {971, 971, T::kListBoxes},
};

// 2049 and 2050 read and store a field through the language's field values.
constexpr CommandRange kInternalOperationRanges[] = {
    {2049, 2049, T::kInternalOperations, ReadFieldOp},
    {2050, 2050, T::kInternalOperations, StoreFieldOp},
    {2051, 2051, T::kInternalOperations, CompareCachedTextsOp},
    {2052, 2052, T::kInternalOperations, CompareDatesOp},
    {2053, 2053, T::kInternalOperations, CompareNamesOp},
    {2054, 2054, T::kInternalOperations, CompareStringWithTextOp},
    {2055, 2055, T::kInternalOperations, CompareTextWithStringOp},
    {2056, 2056, T::kInternalOperations, RepeatTextOp},
    {2057, 2057, T::kInternalOperations, DateDifferenceOp},
    {2058, 2058, T::kInternalOperations, DateMinusDaysOp},
    {2059, 2059, T::kInternalOperations, DatePlusDaysOp},
    {2060, 2060, T::kInternalOperations, ApplyOperatorOp},
    {2061, 2061, T::kInternalOperations, RaiseErrorOp},
    {2062, 2062, T::kInternalOperations, UserInGroupOp},
    {2064, 2064, T::kInternalOperations, FieldByteOp},
    {2065, 2065, T::kInternalOperations, StoreFieldByteOp},
};

// What the table holds for one number. The default state, kNone with a null implementation, means
// that no range covers the number; a theme with a null implementation means that the number is
// assigned but runs nothing.
struct Slot {
    CommandTheme theme = T::kNone;
    CommandProc implementation = nullptr;
};

// The base itself gets a slot, so an index is simply the number minus the base. With the base 2048
// and the last operation 2065 that makes 18 slots, of which index 0 stays empty.
constexpr int32_t kInternalSlots = kLastInternalOperation - kInternalOperationBase + 1;

// The two number spaces are kept in separate arrays, so the wide gap between the last command and
// the first internal operation takes no room.
struct Slots {
    // Indexed by the command number itself, hence one element more than the last number. Element 0
    // exists but no range fills it.
    std::array<Slot, kLastCommandNumber + 1> commands{};
    // Indexed by the number minus kInternalOperationBase: 2049 is element 1 and 2065 element 17.
    std::array<Slot, kInternalSlots> internal{};
};

// The slots as the ranges give them.
constexpr Slots SlotsOfRanges() {
    // Every slot starts empty, so a number that no range names, such as 5, 6 or 7, ends up with
    // the theme kNone and no implementation.
    Slots s;
    // Each number of a run gets its own copy of the run's theme and procedure: {13, 14} fills
    // elements 13 and 14. If two ranges overlapped, the later one would silently win, and a number
    // beyond the array would be dropped; CheckRanges is what reports both. The counter has 32
    // bits, so stepping past a 16-bit last number cannot wrap.
    for (const CommandRange& r : kCommandRanges)
        for (int32_t n = r.first; n <= r.last; ++n)
            if (n >= 0 && n <= kLastCommandNumber) s.commands[n] = Slot{r.theme, r.implementation};
    // The lower test is strict, which keeps element 0 empty for the base number. No row names
    // 2063, so its element 15 stays empty too, and the dispatcher runs nothing for that number.
    for (const CommandRange& r : kInternalOperationRanges)
        for (int32_t n = r.first; n <= r.last; ++n)
            if (n > kInternalOperationBase && n <= kLastInternalOperation)
                s.internal[n - kInternalOperationBase] = Slot{r.theme, r.implementation};
    // The result initialises gSlots, whose constinit demands that all of this can be evaluated at
    // compile time. The table is therefore complete before any dynamic initialiser runs, and code
    // added here must stay usable in a constant expression.
    return s;
}

// The process's table: the ranges' slots, with the implementations replaced since.
constinit Slots gSlots = SlotsOfRanges();

// Compares member by member rather than as raw memory, so padding bytes inside a slot cannot make
// equal slots differ. Both arrays must hold at least count elements.
bool SameSlots(const Slot* a, const Slot* b, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (a[i].theme != b[i].theme || a[i].implementation != b[i].implementation) return false;
    // Reached when no element differs, and also for a count of 0.
    return true;
}

// The single place that turns a number into a slot, used by lookups and replacement alike. The
// pointer leads into gSlots itself, so writing through it changes what the next command runs.
Slot* SlotOf(int32_t number) {
    // Number 0 passes this test and gives the empty element 0, which answers like any unassigned
    // number.
    if (number >= 0 && number <= kLastCommandNumber) return &gSlots.commands[number];
    if (number > kInternalOperationBase && number <= kLastInternalOperation)
        return &gSlots.internal[number - kInternalOperationBase];
    // Negative numbers, those between the two spaces such as 1000, the base 2048 and everything
    // past the last internal operation end here. Callers have to test for null before they use the
    // slot.
    return nullptr;
}

// Rule 1 and 2 over one list of ranges within [low, high]; 0 or the rule broken.
int32_t CheckRanges(const CommandRange* ranges, size_t count, int32_t low, int32_t high,
                    int32_t* where) {
    // One below the lowest number allowed, so the first range may begin exactly at low: with low 1
    // this is 0, and a first range that starts at 1 passes the test below.
    int32_t previous = low - 1;
    for (size_t i = 0; i < count; ++i) {
        const CommandRange& r = ranges[i];
        // Refuses a reversed range and one that does not begin after the end of the range before
        // it. Neighbours may touch: after {8, 9}, a range starting at 10 is accepted, while one
        // starting at 9 gives rule 1 with 9 in *where.
        if (r.first > r.last || r.first <= previous) {
            *where = r.first;
            return 1;
        }
        // Refuses a range that leaves the permitted numbers or has no theme. Without this test a
        // range that ran past the end would merely lose its last numbers when the slots are
        // filled, and one with kNone would look unassigned to CommandOwner.
        if (r.first < low || r.last > high || r.theme == T::kNone) {
            *where = r.first;
            return 2;
        }
        // The end, not the start, is carried forward, so a number that lies inside the previous
        // run counts as an overlap.
        previous = r.last;
    }
    // *where is not written on this path; the caller's initial value stands.
    return 0;
}

} // namespace

// An unassigned number and one outside the table give the same answer, kNone: both 5 and 5000 do.
// A theme does not promise that the number runs anything; for that, ask CommandImplementation.
CommandTheme CommandOwner(int32_t number) {
    const Slot* slot = SlotOf(number);
    return slot ? slot->theme : T::kNone;
}

// Null covers three cases: a number outside the table, an unassigned one, and one whose theme has
// no procedure for it. The slot is read at each call, so a replaced implementation takes effect at
// the next lookup.
CommandProc CommandImplementation(int32_t number) {
    const Slot* slot = SlotOf(number);
    return slot ? slot->implementation : nullptr;
}

// Takes any number, in the table or not. The base 2048 fails the first test, and 2063 fails the
// second because its slot has no theme. A row added to the internal ranges must carry the theme
// kInternalOperations, since the dispatcher runs no operation for which this is false.
bool IsInternalOperation(int32_t number) {
    return number > kInternalOperationBase && CommandOwner(number) == T::kInternalOperations;
}

// Exchanges the procedure of an assigned number and answers the one it held, which the caller can
// pass back later to undo the change. A null implementation is accepted and makes the number run
// nothing.
CommandProc ReplaceCommandImplementation(int32_t number, CommandProc implementation) {
    Slot* slot = SlotOf(number);
    // A replacement cannot bring a new number into use, as the theme comes from the ranges alone.
    // The null answered here is the same as for an assigned number that had no procedure, so a
    // caller who must tell them apart asks CommandOwner first.
    if (!slot || slot->theme == T::kNone) return nullptr;
    // Read before the slot is overwritten, because the table keeps no other record of the
    // procedure.
    const CommandProc previous = slot->implementation;
    slot->implementation = implementation;
    return previous;
}

// Undoes all replacements at once, whatever their order. A procedure obtained earlier from
// ReplaceCommandImplementation should not be put back after this, or the table leaves its start
// state again.
void ResetCommandImplementations() {
    gSlots = SlotsOfRanges();
}

// Tells whether each slot equals what the ranges give. A number replaced and later restored counts
// as unchanged, since the contents are compared and no history is kept.
bool AreCommandImplementationsAtStart() {
    // The expected table is built anew for every call instead of being kept beside gSlots. It is a
    // full set of slots, close to a thousand of them, so this suits an occasional check rather
    // than each command.
    const Slots start = SlotsOfRanges();
    // Both arrays have to match, because internal operations can be replaced as well as commands.
    // One length serves both sides, as the arrays have the same type.
    return SameSlots(gSlots.commands.data(), start.commands.data(), start.commands.size()) &&
           SameSlots(gSlots.internal.data(), start.internal.data(), start.internal.size());
}

// Answers 0 when both lists keep the rules, otherwise 1 for a broken order or 2 for a number or
// theme that is not allowed, with the first number of the offending range in *where. Replacements
// made at run time do not influence the answer.
int32_t CheckCommandTable(int32_t* where) {
    int32_t at = 0;
    int32_t rule =
        CheckRanges(kCommandRanges, std::size(kCommandRanges), 1, kLastCommandNumber, &at);
    // The internal list is examined after the commands have passed, so the place reported belongs
    // to the first fault found and is not overwritten by a later one.
    if (rule == 0)
        rule = CheckRanges(kInternalOperationRanges, std::size(kInternalOperationRanges),
                           kFirstInternalOperation, kLastInternalOperation, &at);
    if (rule == 0) {
        // CheckRanges accepts every theme except kNone, so a command row that carries the internal
        // theme has to be found here. That theme is reserved for the numbers above the base.
        for (const CommandRange& r : kCommandRanges)
            if (r.theme == T::kInternalOperations) {
                at = r.first;
                rule = 2;
                // Stops at the first such row, so the lowest number is the one reported.
                break;
            }
    }
    // The pointer may be null when the caller wants just the rule. On success it receives 0, which
    // is no valid start of a range in either list.
    if (where) *where = at;
    return rule;
}
