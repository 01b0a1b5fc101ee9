// The records, handle formats and enumerations that the host and the plug-ins exchange in place.
//
// Every record is packed to 2 bytes: a 32-bit or 64-bit field may start at any even offset and
// no field is padded to 4. Multi-byte fields are in the order of the processor that host and
// plug-in share (one process). A length-byte string is a length byte and that many Mac
// characters. A PA_Handle is a handle of the host's memory manager: dereferenced twice it
// reaches the block's bytes.
//
// Fields that hold an address or a handle are pointer-sized on this build, so the records grow
// by the growth of a pointer (4 bytes on a 64-bit build) at each such field and every later
// field moves. Call-specific longs of the engine block travel in pointer-sized fields because
// some calls pass plug-in addresses there; a long put there is sign-extended. Everything else
// keeps its 32-bit width. The offsets on a 64-bit build (32-bit build in brackets where they
// differ); each record's size is asserted below:
//
//   PluginBlock (24 [12]): fParameters 0, fResult 8 [4], fData 16 [8]. fParameters points to
//     an array of pointers (parameter i of a command is element i-1); fResult to the command's
//     pointer-sized result cell; fData to the plug-in's pointer-sized data slot in the host.
//   EngineBlock (426 [402]): fTable 0, fField 2, fRecord 4, fManyToOne 8, fOneToMany 9,
//     fName 10 (256), fHandle 266, fError 274 [270], fParam1 276 [272], fParam2 284 [276],
//     fParam3 292 [280], fParam4 300 [284], fReal 308 [288], fFiller 316 [296],
//     fDate 318 [298], fLongint 324 [304], fShort 328 [308], fString 330 [310] (82),
//     fText 412 [392] (size 412, handle 414), fClearOldVariable 422 [398],
//     fNativeReal 423 [399], fNbSearchLines 424 [400].
//   ParameterBlock (476 [452]): the engine block under its older names, then one LineBlock
//     (fLines) at 426 [402]; the 10 bytes of fR hold an 80-bit extended real for positive
//     selectors.
//   PA_Date 6: fDay 0, fMonth 2, fYear 4.     PA_Text (10 [6]): fSize 0 (16-bit), fHandle 2.
//   PA_Picture, PA_Blob (12 [8]): fSize 0 (32-bit), fHandle 4.
//   PA_String 258: fSize 0, fString 2 (256).  PA_StringField 82: fString 0.
//   PA_Array (14 [10]): fNbElements 0, fData 4, fCurrent 12 [8].
//   PA_ArrayVariable (16 [12]): fType 0, fFiller 1, fArray 2.
//   PA_Rect 8: fTop 0, fLeft 2, fBottom 4, fRight 6.  PA_PictureInfo 6: fVOffset 0,
//     fHOffset 2, fMode 4.
//   PA_Variable 260 on every build: fType 0, fFiller 1, uValue 2 (258). By kind: 0 string
//     field at 2; 1 double at 2; 2 text size 2, handle 4; 4 date 2, 4, 6; 6 boolean byte at 2;
//     9 long at 2; 10 picture size 2, handle 6; 11 time at 2; 13 to 22 arrays count 2,
//     data handle 6, current element 14 [10]; 23 PointerBlock handle at 2; 24 declared length
//     2, string 4; 30 BLOB size 2, handle 6. Kinds 5 and 8 carry no value.
//   PointerBlock 42: fClass 0, fScope 1, uValue 2 (40): a variable's fName 2 (32), fIndice 34,
//     fTag 38; or a table's or field's fField 2, fTable 4, fNbSubTables 6, fSubTables 8 to 17.
//     A host whose version word is 0x0800 or lower uses 38-byte blocks (no fTag).
//   PA_Event (24 [16]): fWhat 0, fMessage 2, fWhen 10 [6], fWhereV 18 [10], fWhereH 20 [12],
//     fModifiers 22 [14].
//   PA_PluginProperties (76 [56]): fVersion 0, fFontID 2, fJustification 4, fFontSize 6,
//     fFontFace 7, fForeColor 8, fBackColor 12, fAdvancedProperties 16,
//     fAdvancedPropertiesSize 24 [20], fPageMode 28 [24], fPrintingMode 29 [25], fPage 30 [26],
//     fTable 32 [28], fUnused 34 [30], fDraggable 38 [34], fDroppable 39 [35], fLook 40 [36],
//     fMacWindow 42 [38], fMacPort 50 [42], fWinHWND 58 [46], fWinHDC 66 [50],
//     fInterProcessVariable 74 [54], one reserved byte.
//   PA_DragAndDropInfo 78: fReserved1 0 (10), fToArrayIndice 10, fReserved2 14 (8),
//     fFromArrayIndice 22, fFromProcess 26, fFromWhereV 28, fFromWhereH 30, fToWhereV 32,
//     fToWhereH 34, fReserved3 36, fVariableName 40 (32), fInterProcess 72, reserved 73,
//     fField 74, fTable 76.
//   PA_FieldBlock 66: fName 0 (32), fKind 32, reserved 33, fAlphaLength 34, fNum 36,
//     fFieldCol 38, fRelatedTable 40, fRelatedField 42, fIndexReference 44,
//     fChoiceListReference 46, fAttributes 48, fNumberOfSubfields 50, fFiller1 52 (8),
//     fAttributes2 60, fWildCharChoiceField 62, fFiller2 64. A table reference (PA_TableRef)
//     is a 16-bit field count followed by that many field blocks.
//   LineBlock 50: fOperator 0, reserved 1, fField 2, fTable 4, fComparison 6, reserved 7,
//     uValue 8 (42). A query or order-by handle is an engine block whose fNbSearchLines counts
//     the lines that follow it: line k at sizeof(EngineBlock) + 50 * k.
//   PA_LogHeader 36: fNbOperations 0, fLastFlush 4, fLastAction 8, fFirstAction 16,
//     fLogNumber 24, fFiller 28, fLastPos 32.
//   PA_LogTag 24: fTag 0, fWhen 4, fAction 8, fFiller 9, fProcess 10, fUser 12, fRecord 14,
//     fTable 18, fSize 20.
//   PA_Unistring (20 [16]): fLength 0, fString 4, fReserved1 12 [8], fReserved2 16 [12].
//   UnicodeEngineBlock (1514 [1474]): fUName 0 (512), fUString 512 (512), fUnistring 1024,
//     fReserved1 1044 [1040] (16), fPictureRef 1060 [1056], fRef1 1068 [1060],
//     fRef2 1076 [1064], fReserved2 1084 [1068], then the engine block's fields at 1088 [1072]
//     (fBlock): each field of EngineBlock 1088 [1072] bytes after its place there.
//
// Array data (the handle in PA_Array.fData): n elements occupy n + 1 slots, element 0 first.
// Element sizes: kind 13 a PA_ArrayVariable, 14 a double (8), 15 a 16-bit integer (2), 16 a
// long (4), 17 a PA_Date (6), 18 a PA_Text (each element owns its handle), 19 a picture handle
// (each element owns it; null is empty), 20 a PointerBlock (42), 21 length-byte strings in
// slots whose size the first 2 bytes of the data hold (the slots follow from offset 2), 22 one
// bit per element, least significant bit first, (n + 8) / 8 bytes.
//
// A picture handle holds the picture followed by a 6-byte PA_PictureInfo trailer: the picture
// proper is the handle's size minus 6, and a handle shorter than that holds no trailer.
#pragma once

#include <cstddef>
#include <cstdint>

typedef char** PA_Handle;
typedef int64_t PA_long64;
// References the host hands out by number; the host looks each one up before use.
typedef int32_t PA_WindowRef;
typedef int32_t PA_PluginRef;
typedef int32_t PA_DialKz;

// The API level that a plug-in built on the library reports at the hand-shake.
constexpr int32_t kPA_APILevel = 0x660;
// The tag that accompanies every code address a plug-in hands to the host: a plain address
// that the host may call.
constexpr uint32_t kPA_MachCodeTag = 0x4D414348; // 'MACH'
// The host version word from which pointer blocks are 42 bytes; at or below 0x0800 they end
// after fIndice.
constexpr int32_t kPA_ShortPointerBlockLastVersion = 0x0800;
constexpr int32_t kPA_ShortPointerBlockSize = 38;
// The size of a picture handle's trailer.
constexpr int32_t kPA_PictureInfoSize = 6;

// The host's and the library's error codes (EngineBlock.fError and the library's last error).
enum PA_ErrorCode : int32_t {
    eER_IdxPgOutOfRange = -10004,
    eER_RecOutOfRange = -10003,
    eER_InvalidRecStruct = -10002,
    eER_InvalidIdxPage = -10001,
    eER_BadRecordAddress = -10000,
    eER_NoMoreSpaceToSave = -9999,
    eER_DuplicateKeyIndex = -9998,
    eER_MaxNumberOfRecords = -9997,
    eER_StackIsFull = -9996,
    eER_CommInterruptedByUser = -9994,
    eER_NoEnoughPrivilege = -9991,
    eER_TimeOut = -9990,
    eER_InvalidStruture = -9989,
    eER_RelatedRecords = -9987,
    eER_RecordLockedDuringDel = -9986,
    eER_RecursiveIntegrity = -9985,
    eER_DuplicatedKeyInTrans = -9984,
    eER_RecordNotInSelection = -9982,
    eER_BadFileFieldTable = -9981,
    eER_StructureIsLocked = -9980,
    eER_BadUserName = -9979,
    eER_BadPassword = -9978,
    eER_BadSelection = -9977,
    eER_BackupInProgress = -9976,
    eER_CannotLoadTrIdxPage = -9975,
    eER_RecordAlreadyDeleted = -9974,
    eER_BadTRIC = -9973,
    eER_BadFileNumber = -9972,
    eER_BadFieldNumber = -9971,
    eER_FieldNotIndexed = -9970,
    eER_BadFieldType = -9969,
    eER_BadSelectedRecordNumber = -9968,
    eER_RecordNotLoaded = -9967,
    eER_IncompatibleTypes = -9966,
    eER_BadSearchDefinition = -9965,
    eER_BadSortDefinition = -9964,
    eER_BadRecordNumber = -9963,
    eER_BackupCannotLaunched = -9962,
    eER_BackupNotRunning = -9961,
    eER_BackupNotInstalled = -9960,
    eER_BackupAlreadyRunning = -9959,
    eER_ProcessNotStarted = -9958,
    eER_ListIsLocked = -9957,
    eER_QTNotInstalled = -9955,
    eER_SNoCurrentRecord = -9954,
    eER_NoLogFile = -9953,
    eER_BadDataSegmentHeader = -9952,
    eER_NotRelatedField = -9951,
    eER_BadDataSegmentNumber = -9950,
    eER_NamedSelNotExist = -9946,
    eER_UnknownGestaltSelector = -9941,
    eER_ExtInitFailed = -9940,
    eER_ExtNotFound = -9939,
    eER_NotEnoughMemory = -108,
    eER_NoErr = 0,
    // The host does not serve the selector.
    eER_CallNotImplemented = -1,
    eER_InvalidFileNumber = 4001,
    eER_InvalidRecordNumber = 4002,
    eER_InvalidFieldNumber = 4003,
    eER_NoCurrentRecord = 4004,
    // Set by the library itself: an area function called on an event it does not belong to.
    eER_BadEventCall = 4005,
    eER_InvalidOrderByRef = 4006,
    eER_InvalidQueryRef = 4007,
    eER_TooManyOrderBy = 4008,
    eER_TooManyQueries = 4009,
    eER_InvalidCreateTableRef = 4010,
    eER_TooManyFields = 4011,
    eER_NotAVariablePointer = 4012,
    eER_InvalidMethodName = 4013,
    eER_CouldNotCreateMethod = 4014,
};

// PA_Event.fWhat.
enum PA_AreaEvent : int32_t {
    eAE_Idle = 0,
    eAE_MouseDown = 1,
    eAE_MouseUp = 2,
    eAE_KeyDown = 3,
    eAE_KeyUp = 4,
    eAE_AutoKey = 5,
    eAE_Update = 6,
    eAE_InitArea = 16,
    eAE_Deinit = 17,
    eAE_Cursor = 18,
    eAE_IsFocusable = 20,
    eAE_Select = 21,
    eAE_Deselect = 22,
    eAE_Scroll = 25,
    eAE_DesignUpdate = 26,
    eAE_TestPrintSize = 27,
    eAE_GetPrintSize = 28,
    eAE_PrintBand = 29,
    eAE_UndoCommand = 30,
    eAE_CutCommand = 31,
    eAE_CopyCommand = 32,
    eAE_PasteCommand = 33,
    eAE_ClearCommand = 34,
    eAE_SelectAllCommand = 35,
    eAE_RedoCommand = 36,
    eAE_MouseWheel = 39,
    eAE_UpdateEditCommands = 43,
    eAE_LoadRecord = 69,
    eAE_SaveRecord = 70,
    eAE_PageChange = 71,
    eAE_EndExecutionCycle = 72,
    eAE_AllowDrop = 80,
    eAE_Drag = 81,
    eAE_Drop = 82,
    eAE_WebPublish = 128,
    eAE_WebPublishPicture = 129,
    eAE_WebDisposeData = 130,
    eAE_WebClick = 131,
    eAE_EditAdvancedProperties = 600,
    eAE_DisposeAdvancedProperties = 601,
    eAE_InitAdvancedProperties = 602,
    eAE_AreAdvancedPropertiesEditable = 603,
    eAE_GetMenuIcon = 604,
    eAE_DesignInit = 605,
};

// PA_Variable.fType. Kinds 13 to 22 are the array kinds.
enum PA_VariableKind : int32_t {
    eVK_StringField = 0,
    eVK_Real = 1,
    eVK_Text = 2,
    eVK_Date = 4,
    eVK_Undefined = 5,
    eVK_Boolean = 6,
    eVK_Integer = 8,
    eVK_Longint = 9,
    eVK_Picture = 10,
    eVK_Time = 11,
    eVK_ArrayOfArray = 13,
    eVK_ArrayReal = 14,
    eVK_ArrayInteger = 15,
    eVK_ArrayLongint = 16,
    eVK_ArrayDate = 17,
    eVK_ArrayText = 18,
    eVK_ArrayPicture = 19,
    eVK_ArrayPointer = 20,
    eVK_ArrayString = 21,
    eVK_ArrayBoolean = 22,
    eVK_Pointer = 23,
    eVK_String = 24,
    eVK_Blob = 30,
    // The newer generation's texts: a PA_Unistring in the value, and an array of them.
    eVK_Unistring = 33,
    eVK_ArrayUnistring = 34,
};
constexpr bool PA_IsArrayKind(int32_t kind) {
    return kind >= eVK_ArrayOfArray && kind <= eVK_ArrayBoolean;
}

// Field kinds and folder kinds share their prefix, so each is a scoped enumeration.
enum class PA_FieldKind : int32_t {
    eFK_InvalidFieldKind = -1,
    eFK_AlphaField = 0,
    eFK_RealField = 1,
    eFK_TextField = 2,
    eFK_DateField = 4,
    eFK_BooleanField = 6,
    eFK_SubfileField = 7,
    eFK_IntegerField = 8,
    eFK_LongintField = 9,
    eFK_PictureField = 10,
    eFK_TimeField = 11,
    eFK_BlobField = 30,
};
enum class PA_FolderKind : int32_t {
    eFK_ActiveKzFolder = 0,
    eFK_ExtrasFolder = 2,
    eFK_KzClientDatabaseFolder = 3,
};

enum PA_CharSet : int32_t { eCS_Macintosh = 0, eCS_Ansi = 1, eCS_Unicode = 2 };
enum PA_StringKind : int32_t { eSK_CString = 0, eSK_PString = 1 };

// Service 424 (string and text conversions), fParam1: the conversion. The text form (fParam2 0)
// copies out of the handle in fHandle with 2 and 4 and makes a new handle with 3 and 5.
enum PA_StringConversion : intptr_t {
    eSC_UnicodeToMac = 0,
    eSC_MacToUnicode = 1,
    eSC_MacToAnsi = 2,
    eSC_AnsiToMac = 3,
    eSC_Copy = 4,
    eSC_NewHandleCopy = 5,
};
// Service 424, fParam2 of the string forms: from and to length-byte or zero-terminated.
enum PA_StringFormConversion : intptr_t {
    eSF_LengthByteToLengthByte = 1,
    eSF_LengthByteToZeroTerminated = 2,
    eSF_ZeroTerminatedToLengthByte = 3,
    eSF_ZeroTerminatedToZeroTerminated = 4,
};
enum PA_PlatformInterface : int32_t {
    ePI_Automatic = -1,
    ePI_Macintosh = 0,
    ePI_Win31 = 1,
    ePI_Win95 = 2,
    ePI_MacTheme = 3,
};

// The comparison of a query line and the logical operator that joins it to the lines before it
// (one byte each in a query line). In an order-by line, 3 is ascending and 5 descending.
enum PA_QueryComparison : uint8_t {
    eQC_NoOperation = 0,
    eQC_IsEqual = 1,
    eQC_IsDifferent = 2,
    eQC_IsGreater = 3,
    eQC_IsGreaterOrEqual = 4,
    eQC_IsLess = 5,
    eQC_IsLessOrEqual = 6,
    eQC_Contains = 7,
    eQC_NotContains = 8,
};
enum PA_QueryOperator : uint8_t {
    eQO_NoOperator = 0,
    eQO_LogicalAND = 1,
    eQO_LogicalOR = 2,
    eQO_Except = 3,
};

enum PA_PointerKind : int32_t {
    ePK_InvalidPointer = -1,
    ePK_PointerToVariable = 0,
    ePK_PointerToTable = 1,
    ePK_PointerToField = 2,
};
enum PA_DragKind : int32_t {
    eDK_InvalidDrag = -1,
    eDK_DragVariable = 0,
    eDK_DragTable = 1,
    eDK_DragField = 2,
};
enum PA_WebPictureKind : int32_t { eWP_MacintoshPicture = 0, eWP_GIF = 1, eWP_JPEG = 2 };
enum PA_UserKind : int32_t { eUK_CreatedByDesigner = 0, eUK_CreatedByAdministrator = 1 };
enum PA_WindowLevel : int32_t {
    eWL_Window = 1,
    eWL_Palette = 2,
    eWL_Dialog = 5,
    eWL_OnEvent = 6,
    eWL_Toolbar = 7,
    eWL_Combo = 8,
    eWL_Tip = 9,
    eWL_SuperDialog = 10,
};

// The element slots of an array of n elements: element 0 comes first.
constexpr int32_t PA_ArraySlots(int32_t elements) {
    return elements < 0 ? 1 : elements + 1;
}
// The bytes of a boolean array of n elements (element 0 included).
constexpr int32_t PA_BooleanArrayBytes(int32_t elements) {
    return elements < 0 ? 1 : (elements + 8) / 8;
}
// The slot size of a string array made for strings of up to maxLength characters: the length
// byte and the characters, rounded up to an even size.
constexpr int32_t PA_StringSlotSize(int32_t maxLength) {
    const int32_t bytes = (maxLength < 0 ? 0 : maxLength) + 1;
    return bytes + (bytes & 1);
}
// The size of the picture proper in a picture handle of handleSize bytes: a handle of the
// trailer's size or less holds an empty picture (and a shorter one no trailer either).
constexpr int32_t PA_PictureDataSize(int32_t handleSize) {
    return handleSize > kPA_PictureInfoSize ? handleSize - kPA_PictureInfoSize : 0;
}
constexpr bool PA_PictureHasTrailer(int32_t handleSize) {
    return handleSize >= kPA_PictureInfoSize;
}
// The size of the pointer blocks that a host of the given version word exchanges.
constexpr int32_t PA_PointerBlockSize(int32_t hostVersion) {
    return (hostVersion & 0xFFFF) <= kPA_ShortPointerBlockLastVersion ? kPA_ShortPointerBlockSize
                                                                      : 42;
}

#pragma pack(push, 2)

struct PA_Date {
    int16_t fDay;
    int16_t fMonth;
    int16_t fYear;
};
static_assert(sizeof(PA_Date) == 6, "PA_Date size");

struct PA_Text {
    int16_t fSize; // characters
    PA_Handle fHandle;
};
static_assert(sizeof(PA_Text) == 2 + sizeof(void*), "PA_Text size");
typedef PA_Text TextBlock;

struct PA_Picture {
    int32_t fSize;
    PA_Handle fHandle;
};
static_assert(sizeof(PA_Picture) == 4 + sizeof(void*), "PA_Picture size");

struct PA_Blob {
    int32_t fSize;
    PA_Handle fHandle;
};
static_assert(sizeof(PA_Blob) == 4 + sizeof(void*), "PA_Blob size");

struct PA_String {
    int16_t fSize; // the declared length of the string variable
    uint8_t fString[256];
};
static_assert(sizeof(PA_String) == 258, "PA_String size");

struct PA_StringField {
    uint8_t fString[82];
};
static_assert(sizeof(PA_StringField) == 82, "PA_StringField size");

struct PA_Array {
    int32_t fNbElements;
    PA_Handle fData;
    int16_t fCurrent;
};
static_assert(sizeof(PA_Array) == 6 + sizeof(void*), "PA_Array size");

// One element of a two-dimensional array: a whole array.
struct PA_ArrayVariable {
    uint8_t fType;
    uint8_t fFiller;
    PA_Array fArray;
};
static_assert(sizeof(PA_ArrayVariable) == 8 + sizeof(void*), "PA_ArrayVariable size");

struct PA_Rect {
    int16_t fTop;
    int16_t fLeft;
    int16_t fBottom;
    int16_t fRight;
};
static_assert(sizeof(PA_Rect) == 8, "PA_Rect size");

// The trailer of a picture handle: the picture's offsets and display mode in its form object.
struct PA_PictureInfo {
    int16_t fVOffset;
    int16_t fHOffset;
    int16_t fMode;
};
static_assert(sizeof(PA_PictureInfo) == kPA_PictureInfoSize, "PA_PictureInfo size");

struct PointerToVariable {
    uint8_t fName[32]; // length-byte, at most 31 characters
    int32_t fIndice;   // array element
    int32_t fTag;      // absent from the 38-byte blocks of older hosts
};
static_assert(sizeof(PointerToVariable) == 40, "PointerToVariable size");

struct PointerToTableField {
    int16_t fField; // 0: the whole table
    int16_t fTable;
    int16_t fNbSubTables;
    int16_t fSubTables[5];
};
static_assert(sizeof(PointerToTableField) == 16, "PointerToTableField size");

// fClass 1: a variable (fScope 2: an interprocess variable); anything else a table or field.
struct PointerBlock {
    uint8_t fClass;
    uint8_t fScope;
    union {
        PointerToVariable fVariable;
        PointerToTableField fTableField;
    } uValue;
};
static_assert(sizeof(PointerBlock) == 42, "PointerBlock size");
typedef PointerBlock* PA_Pointer;

// A language value as the host hands it out and takes it back; its value member has room for
// the widest kind, so it keeps its size on every build.
struct PA_Variable {
    uint8_t fType; // PA_VariableKind
    uint8_t fFiller;
    union {
        PA_StringField fStringField;
        double fReal;
        PA_Text fText;
        PA_Date fDate;
        uint8_t fBoolean;
        int32_t fLongint;
        PA_Picture fPicture;
        int32_t fTime; // seconds
        PA_Array fArray;
        PA_Handle fPointer; // a handle of a PointerBlock
        PA_String fString;
        PA_Blob fBlob;
    } uValue;
};
static_assert(sizeof(PA_Variable) == 260, "PA_Variable size");

// The event of an area call; the plug-in's replies are written back into it.
struct PA_Event {
    int16_t fWhat; // PA_AreaEvent
    intptr_t fMessage;
    intptr_t fWhen;
    int16_t fWhereV;
    int16_t fWhereH;
    int16_t fModifiers;
};
static_assert(sizeof(PA_Event) == 8 + 2 * sizeof(void*), "PA_Event size");

// An area's properties on the init, design and advanced-properties events.
struct PA_PluginProperties {
    int16_t fVersion;
    int16_t fFontID;
    int16_t fJustification;
    uint8_t fFontSize;
    uint8_t fFontFace;
    int32_t fForeColor;
    int32_t fBackColor;
    void* fAdvancedProperties; // the plug-in's own format
    int32_t fAdvancedPropertiesSize;
    uint8_t fPageMode;
    uint8_t fPrintingMode;
    int16_t fPage;
    int16_t fTable;
    int32_t fUnused;
    uint8_t fDraggable;
    uint8_t fDroppable;
    int16_t fLook;
    void* fMacWindow;
    void* fMacPort;
    void* fWinHWND;
    void* fWinHDC;
    uint8_t fInterProcessVariable;
    uint8_t fReserved;
};
static_assert(sizeof(PA_PluginProperties) == 36 + 5 * sizeof(void*), "PA_PluginProperties size");

// What the host gives with the allow-drop and drop events. A non-empty fVariableName describes
// a variable even when fTable and fField are set.
struct PA_DragAndDropInfo {
    uint8_t fReserved1[10];
    int32_t fToArrayIndice;
    int32_t fReserved2[2];
    int32_t fFromArrayIndice;
    int16_t fFromProcess;
    int16_t fFromWhereV;
    int16_t fFromWhereH;
    int16_t fToWhereV;
    int16_t fToWhereH;
    int32_t fReserved3;
    uint8_t fVariableName[32];
    uint8_t fInterProcess;
    uint8_t fReserved4;
    int16_t fField;
    int16_t fTable;
#ifdef KZ_PLUGIN_API_NEWER
    void* fDragContext; // the newer generation's drag context, pointer-sized
#endif
};
#ifdef KZ_PLUGIN_API_NEWER
static_assert(sizeof(PA_DragAndDropInfo) == 78 + sizeof(void*), "PA_DragAndDropInfo size");
#else
static_assert(sizeof(PA_DragAndDropInfo) == 78, "PA_DragAndDropInfo size");
#endif

// Sixteen one-bit flags in one 16-bit value whose high byte is the first byte of the stored
// field entry: fIndexed is bit 15 (the stored first byte's bit 7), fInvisible bit 8 (its bit 0)
// and fAutoAssignRelatedValueInSubform bit 0. Members are declared from the least significant
// bit up; the masks below name the same bits.
struct PA_FieldAttributes {
    uint16_t fAutoAssignRelatedValueInSubform : 1;
    uint16_t fCannotDeleteIfRelatedMany : 1;
    uint16_t fLeaveRelatedManyIntact : 1;
    uint16_t fIndexingInProgress : 1;
    uint16_t fRelateToMany : 1;
    uint16_t fAutoOneToMany : 1;
    uint16_t fAutoRelateOne : 1;
    uint16_t fNeedToDelete : 1;
    uint16_t fInvisible : 1;
    uint16_t fNeedToReindex : 1;
    uint16_t fEnterable : 1;
    uint16_t fCanModify : 1;
    uint16_t fChoiceList : 1;
    uint16_t fMandatory : 1;
    uint16_t fUnique : 1;
    uint16_t fIndexed : 1;
};
static_assert(sizeof(PA_FieldAttributes) == 2, "PA_FieldAttributes size");

// The bits of PA_FieldAttributes as a 16-bit value.
enum PA_FieldAttributeMask : uint16_t {
    eFA_Indexed = 0x8000,
    eFA_Unique = 0x4000,
    eFA_Mandatory = 0x2000,
    eFA_ChoiceList = 0x1000,
    eFA_CanModify = 0x0800,
    eFA_Enterable = 0x0400,
    eFA_NeedToReindex = 0x0200,
    eFA_Invisible = 0x0100,
    eFA_NeedToDelete = 0x0080,
    eFA_AutoRelateOne = 0x0040,
    eFA_AutoOneToMany = 0x0020,
    eFA_RelateToMany = 0x0010,
    eFA_IndexingInProgress = 0x0008,
    eFA_LeaveRelatedManyIntact = 0x0004,
    eFA_CannotDeleteIfRelatedMany = 0x0002,
    eFA_AutoAssignRelatedValueInSubform = 0x0001,
};

struct PA_FieldAttributes2 {
    uint16_t fAutoWildCharSupport : 1;
    uint16_t fPromptIfRelatedOneDoesNotExist : 1;
    uint16_t fFiller : 14;
};
static_assert(sizeof(PA_FieldAttributes2) == 2, "PA_FieldAttributes2 size");

struct PA_FieldBlock {
    uint8_t fName[32]; // length-byte
    uint8_t fKind;     // PA_FieldKind
    uint8_t fReserved;
    int16_t fAlphaLength;
    int16_t fNum;
    int16_t fFieldCol; // the host's
    int16_t fRelatedTable;
    int16_t fRelatedField;
    int16_t fIndexReference;
    int16_t fChoiceListReference;
    PA_FieldAttributes fAttributes;
    int16_t fNumberOfSubfields;
    int16_t fFiller1[4];
    PA_FieldAttributes2 fAttributes2;
    int16_t fWildCharChoiceField;
    int16_t fFiller2;
};
static_assert(sizeof(PA_FieldBlock) == 66, "PA_FieldBlock size");

// The flags of a method.
struct PA_MethodFlags {
    uint16_t fInvisible : 1;
    uint16_t fKzAction : 1;
    uint16_t fSoap : 1;
    uint16_t fWsdl : 1;
    uint16_t fFiller : 12;
};
static_assert(sizeof(PA_MethodFlags) == 2, "PA_MethodFlags size");

// One line of a query or order-by handle.
struct LineBlock {
    uint8_t fOperator; // PA_QueryOperator; 0 on the first line
    uint8_t fReserved1;
    int16_t fField;
    int16_t fTable;
    uint8_t fComparison; // PA_QueryComparison
    uint8_t fReserved2;
    union {
        uint8_t fString[41]; // length-byte
        double fReal;
        PA_Date fDate;
        int32_t fLongint;
        int16_t fInteger;
        uint8_t fBoolean;
        uint8_t fBytes[42];
    } uValue;
};
static_assert(sizeof(LineBlock) == 50, "LineBlock size");

struct PA_LogHeader {
    int32_t fNbOperations;
    int32_t fLastFlush;
    PA_long64 fLastAction;
    PA_long64 fFirstAction;
    int32_t fLogNumber;
    int32_t fFiller;
    int32_t fLastPos;
};
static_assert(sizeof(PA_LogHeader) == 36, "PA_LogHeader size");

struct PA_LogTag {
    int32_t fTag;
    int32_t fWhen;
    uint8_t fAction;
    uint8_t fFiller;
    int16_t fProcess;
    int16_t fUser;
    int32_t fRecord;
    int16_t fTable;
    int32_t fSize;
};
static_assert(sizeof(PA_LogTag) == 24, "PA_LogTag size");

// What a command, area or phase call hands to the plug-in.
struct PluginBlock {
    void** fParameters; // the parameter array; the hand-shake block for the init messages
    intptr_t* fResult;  // the command's result cell
    intptr_t* fData;    // the plug-in's data slot in the host
};
static_assert(sizeof(PluginBlock) == 3 * sizeof(void*), "PluginBlock size");
typedef PluginBlock* PA_PluginParameters;

// The parameter block of every host callback. fHandle, the text's handle and the four
// call-specific longs are pointer-sized.
struct EngineBlock {
    int16_t fTable;
    int16_t fField;
    int32_t fRecord;
    uint8_t fManyToOne;
    uint8_t fOneToMany;
    uint8_t fName[256]; // length-byte
    PA_Handle fHandle;
    int16_t fError;
    intptr_t fParam1;
    intptr_t fParam2;
    intptr_t fParam3;
    intptr_t fParam4; // table and field calls: the virtual-structure switch
    double fReal;
    int16_t fFiller; // with fReal, the 10 bytes of an 80-bit real
    PA_Date fDate;
    int32_t fLongint;
    int16_t fShort;
    uint8_t fString[82];
    PA_Text fText; // also picture and BLOB handles, with the size -1
    uint8_t fClearOldVariable;
    uint8_t fNativeReal; // the host's: 1 when the selector was negative
    int16_t fNbSearchLines;
};
static_assert(sizeof(EngineBlock) == 402 + 6 * (sizeof(void*) - 4), "EngineBlock size");

// The same block under its older names, followed by one query line; for positive selectors fR
// holds an 80-bit extended real.
struct ParameterBlock {
    int16_t fFileNumber;
    int16_t fFieldNumber;
    int32_t fRecordNumber;
    uint8_t fManyToOne;
    uint8_t fOneToMany;
    uint8_t fName[256];
    PA_Handle fH;
    int16_t fError;
    intptr_t fParam1;
    intptr_t fParam2;
    intptr_t fParam3;
    intptr_t fParam4;
    uint8_t fR[10];
    PA_Date fD;
    int32_t fL;
    int16_t fI;
    uint8_t fS[82];
    TextBlock fT;
    uint8_t fClearOld;
    uint8_t fFiller2;
    int16_t fLineCount;
    LineBlock fLines;
};
static_assert(sizeof(ParameterBlock) == sizeof(EngineBlock) + sizeof(LineBlock),
              "ParameterBlock size");

#pragma pack(pop)

// The host's callback: a selector (negative when the block's real is a native double) and the
// block, which carries every answer; nothing is returned.
typedef void (*EngineProcPtr)(int32_t selector, EngineBlock* block);
typedef EngineProcPtr CallKzProcPtr;

// The newer generation: UTF-16 texts and a larger parameter block whose Unicode area comes
// before every field of EngineBlock, in its order.
typedef uint16_t PA_Unichar;

#pragma pack(push, 2)

// A Unicode string: its length in code units, its characters (the host's), then two longs that
// are carried along but never read.
struct PA_Unistring {
    int32_t fLength;
    PA_Unichar* fString;
    int32_t fReserved1;
    int32_t fReserved2;
};
static_assert(sizeof(PA_Unistring) == 12 + sizeof(void*), "PA_Unistring size");

struct UnicodeEngineBlock {
    PA_Unichar fUName[256];   // zero-terminated, at most 255 code units
    PA_Unichar fUString[256]; // zero-terminated, at most 255 code units
    PA_Unistring fUnistring;
    uint8_t fReserved1[16];
    void* fPictureRef;
    void* fRef1;
    void* fRef2;
    int32_t fReserved2;
    EngineBlock fBlock; // the older block's fields, each kUnicodeAreaSize further on
};

#pragma pack(pop)

constexpr size_t kUnicodeAreaSize = 1072 + 4 * (sizeof(void*) - 4);
static_assert(offsetof(UnicodeEngineBlock, fBlock) == kUnicodeAreaSize, "the Unicode area");
static_assert(sizeof(UnicodeEngineBlock) == kUnicodeAreaSize + sizeof(EngineBlock),
              "UnicodeEngineBlock size");

// The host's picture, pasteboard and drag-context references of the newer generation.
typedef void* PA_PictureRef;
typedef void* PA_PasteboardRef;
typedef void* PA_DragContextRef;

// The newer generation's callback: the same selectors, the larger block.
typedef void (*UnicodeEngineProcPtr)(int32_t selector, UnicodeEngineBlock* block);
