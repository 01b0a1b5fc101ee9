// Apple Event descriptors: typed data in a handle, and lists of them.
#pragma once

#include <kzmac/MacTypes.h>

extern "C" {

typedef FourCharCode DescType;
typedef FourCharCode AEKeyword;
typedef Handle AEDataStorage;

struct AEDesc {
    DescType descriptorType;
    AEDataStorage dataHandle;
};
typedef AEDesc AEDescList;
typedef AEDesc* AEDescPtr;
typedef AEDesc AEAddressDesc;
typedef AEDesc AppleEvent;
typedef FourCharCode AEEventClass;
typedef FourCharCode AEEventID;
typedef int16_t AEReturnID;
typedef int32_t AETransactionID;

enum : DescType {
    typeNull = 0x6E756C6C,     // 'null'
    typeWildCard = 0x2A2A2A2A, // '****'
    typeAEList = 0x6C697374,   // 'list'
    typeFSRef = 0x66737266,    // 'fsrf'
    typeFSS = 0x66737320,      // 'fss '
};
enum : DescType {
    typeAppleEvent = 0x61657674,          // 'aevt'
    typeProcessSerialNumber = 0x70736E20, // 'psn '
};

enum : AEKeyword {
    keyDirectObject = 0x2D2D2D2D, // '----'
};

enum : AEReturnID {
    kAutoGenerateReturnID = -1,
};
enum : AETransactionID {
    kAnyTransactionID = 0,
};

enum : OSErr {
    errAECoercionFail = -1700,
    errAEDescNotFound = -1701,
    errAEWrongDataType = -1703,
    errAENotAEDesc = -1704,
    errAEIllegalIndex = -1719,
};

OSErr AECreateDesc(DescType typeCode, const void* dataPtr, Size dataSize, AEDesc* result);
OSErr AEDisposeDesc(AEDesc* theAEDesc);
Size AEGetDescDataSize(const AEDesc* theAEDesc);
OSErr AEGetDescData(const AEDesc* theAEDesc, void* dataPtr, Size maximumSize);
OSErr AECountItems(const AEDescList* theAEDescList, long* theCount);
// Items keep their type: desiredType must be it or typeWildCard. index is 1-based.
OSErr AEGetNthPtr(const AEDescList* theAEDescList, long index, DescType desiredType,
                  AEKeyword* theAEKeyword, DescType* typeCode, void* dataPtr, Size maximumSize,
                  Size* actualSize);

// Lists only: factoring and records are refused with paramErr.
OSErr AECreateList(const void* factoringPtr, Size factoredSize, Boolean isRecord,
                   AEDescList* resultList);
// index 0 or one past the last item appends; an existing index replaces that item.
OSErr AEPutPtr(AEDescList* theAEDescList, long index, DescType typeCode, const void* dataPtr,
               Size dataSize);
// The target is copied; returnID kAutoGenerateReturnID takes the next free one.
OSErr AECreateAppleEvent(AEEventClass theAEEventClass, AEEventID theAEEventID,
                         const AEAddressDesc* target, AEReturnID returnID,
                         AETransactionID transactionID, AppleEvent* result);
// A parameter of the same keyword is replaced; the descriptor's data is copied.
OSErr AEPutParamDesc(AppleEvent* theAppleEvent, AEKeyword theAEKeyword, const AEDesc* theAEDesc);
// desiredType must be the parameter's type or typeWildCard; result is a new copy.
OSErr AEGetParamDesc(const AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType desiredType,
                     AEDesc* result);

} // extern "C"
