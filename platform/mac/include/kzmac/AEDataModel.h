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

enum : DescType {
    typeNull = 0x6E756C6C,     // 'null'
    typeWildCard = 0x2A2A2A2A, // '****'
    typeAEList = 0x6C697374,   // 'list'
    typeFSRef = 0x66737266,    // 'fsrf'
    typeFSS = 0x66737320,      // 'fss '
};

enum : OSErr {
    errAECoercionFail = -1700,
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

} // extern "C"
