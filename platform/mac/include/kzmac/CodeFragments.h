// Code Fragment Manager: connections to code fragments on disk and their exported symbols.
#pragma once

#include <kzmac/Files.h>

extern "C" {

typedef struct OpaqueCFragConnectionID* CFragConnectionID;
typedef uint32_t CFragLoadOptions;
typedef uint8_t CFragSymbolClass;

enum : CFragLoadOptions {
    kReferenceCFrag = 0x0001,
    kFindCFrag = 0x0002,
    kPrivateCFragCopy = 0x0005,
};

enum : CFragSymbolClass {
    kCodeCFragSymbol = 0,
    kDataCFragSymbol = 1,
    kTVectorCFragSymbol = 2,
    kTOCCFragSymbol = 3,
    kGlueCFragSymbol = 4,
};

enum : OSErr {
    cfragConnectionIDErr = -2801,
    cfragNoSymbolErr = -2802,
    cfragNoLibraryErr = -2804,
    cfragFragmentFormatErr = -2806,
};

// offset 0 with length 0 is the whole file. The main address is the fragment's "__cfmMain".
OSErr GetDiskFragment(const FSSpec* fileSpec, uint32_t offset, uint32_t length,
                      ConstStr63Param fragName, CFragLoadOptions options, CFragConnectionID* connID,
                      Ptr* mainAddr, Str255 errMessage);
OSErr FindSymbol(CFragConnectionID connID, ConstStr255Param symName, Ptr* symAddr,
                 CFragSymbolClass* symClass);
OSErr CloseConnection(CFragConnectionID* connID);

} // extern "C"
