// Scrap Manager: the process's clipboard, flavours of data keyed by type.
#pragma once

#include <kzmac/MacTypes.h>

extern "C" {

typedef struct OpaqueScrapRef* ScrapRef;
typedef FourCharCode ScrapFlavorType;
typedef uint32_t ScrapFlavorFlags;

enum : ScrapFlavorFlags {
    kScrapFlavorMaskNone = 0x00000000,
    kScrapFlavorMaskSenderOnly = 0x00000001,
    kScrapFlavorMaskTranslated = 0x00000002,
};

enum : ScrapFlavorType {
    kScrapFlavorTypePicture = 0x50494354,   // 'PICT'
    kScrapFlavorTypeText = 0x54455854,      // 'TEXT'
    kScrapFlavorTypeTextStyle = 0x7374796C, // 'styl'
    kScrapFlavorTypeUnicode = 0x75747874,   // 'utxt'
};

struct ScrapFlavorInfo {
    ScrapFlavorType flavorType;
    ScrapFlavorFlags flavorFlags;
};

enum : OSStatus {
    noScrapErr = -100,
    noTypeErr = -102,
    internalScrapErr = -4988,
    duplicateScrapFlavorErr = -4989,
    badScrapRefErr = -4990,
    illegalScrapFlavorFlagsErr = -4997,
    illegalScrapFlavorTypeErr = -4998,
    illegalScrapFlavorSizeErr = -4999,
};

// The current scrap. Clearing it makes a new one: references taken before answer badScrapRefErr.
OSStatus GetCurrentScrap(ScrapRef* scrap);
OSStatus ClearCurrentScrap(void);
OSStatus PutScrapFlavor(ScrapRef scrap, ScrapFlavorType flavorType, ScrapFlavorFlags flavorFlags,
                        Size flavorSize, const void* flavorData);
OSStatus GetScrapFlavorFlags(ScrapRef scrap, ScrapFlavorType flavorType,
                             ScrapFlavorFlags* flavorFlags);
OSStatus GetScrapFlavorSize(ScrapRef scrap, ScrapFlavorType flavorType, Size* byteCount);
// *byteCount is the room at destination on entry and the bytes copied on return.
OSStatus GetScrapFlavorData(ScrapRef scrap, ScrapFlavorType flavorType, Size* byteCount,
                            void* destination);
OSStatus GetScrapFlavorCount(ScrapRef scrap, uint32_t* infoCount);
// *infoCount is the room in info on entry and the entries written on return, in put order.
OSStatus GetScrapFlavorInfoList(ScrapRef scrap, uint32_t* infoCount, ScrapFlavorInfo info[]);

} // extern "C"
