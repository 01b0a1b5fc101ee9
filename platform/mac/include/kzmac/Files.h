// File Manager: file references, FSSpecs, forks, the catalog, iterators and volumes.
#pragma once

#include <kzmac/MacTypes.h>

extern "C" {

typedef int16_t FSVolumeRefNum;
typedef int16_t FSIORefNum;
typedef uint32_t FSCatalogInfoBitmap;
typedef uint32_t FSVolumeInfoBitmap;
typedef uint32_t FSIteratorFlags;
typedef const unsigned char* ConstStr63Param;
typedef const unsigned char* ConstStr31Param;

// File Manager result codes.
constexpr OSErr dskFulErr = -34;
constexpr OSErr nsvErr = -35;
constexpr OSErr ioErr = -36;
constexpr OSErr bdNamErr = -37;
constexpr OSErr eofErr = -39;
constexpr OSErr posErr = -40;
constexpr OSErr tmfoErr = -42;
constexpr OSErr fnfErr = -43;
constexpr OSErr wPrErr = -44;
constexpr OSErr fLckdErr = -45;
constexpr OSErr vLckdErr = -46;
constexpr OSErr fBsyErr = -47;
constexpr OSErr dupFNErr = -48;
constexpr OSErr rfNumErr = -51;
constexpr OSErr wrPermErr = -61;
constexpr OSErr permErr = -54;
constexpr OSErr dirNFErr = -120;
constexpr OSErr notAFileErr = -1302;
constexpr OSErr diffVolErr = -1303;
constexpr OSErr userCanceledErr = -128;
constexpr OSErr errFSBadFSRef = -1401;
constexpr OSErr errFSNoMoreItems = -1417;
constexpr OSErr afpAccessDenied = -5000;

// Volume and directory numbers.
enum : int16_t { kStartupVolumeRefNum = -100, kFirstOtherVolumeRefNum = -101 };
enum : uint32_t { fsRtParID = 1, fsRtDirID = 2 };

// Fork permissions.
enum : int8_t { fsCurPerm = 0, fsRdPerm = 1, fsWrPerm = 2, fsRdWrPerm = 3, fsRdWrShPerm = 4 };
// Position modes (the low two bits; higher bits are cache hints and are ignored).
enum : uint16_t { fsAtMark = 0, fsFromStart = 1, fsFromLEOF = 2, fsFromMark = 3 };
// Cache hints that may be added to a position mode.
enum : uint16_t { pleaseCacheMask = 0x0004, noCacheMask = 0x0020 };

#pragma pack(push, 2)
struct UTCDateTime {
    uint16_t highSeconds;
    uint32_t lowSeconds; // with highSeconds: seconds since 1904-01-01 GMT
    uint16_t fraction;
};
struct FSSpec {
    int16_t vRefNum;
    int32_t parID;
    Str63 name;
};
#pragma pack(pop)
static_assert(sizeof(UTCDateTime) == 8, "UTCDateTime size");
static_assert(sizeof(FSSpec) == 70, "FSSpec size");
typedef FSSpec* FSSpecPtr;

// Opaque to callers; 80 bytes.
struct FSRef {
    uint8_t hidden[80];
};
static_assert(sizeof(FSRef) == 80, "FSRef size");
typedef FSRef* FSRefPtr;

struct HFSUniStr255 {
    uint16_t length;
    UniChar unicode[255];
};
static_assert(sizeof(HFSUniStr255) == 512, "HFSUniStr255 size");

struct FInfo {
    OSType fdType;
    OSType fdCreator;
    uint16_t fdFlags;
    Point fdLocation;
    int16_t fdFldr;
};
struct FXInfo {
    int16_t fdIconID;
    int16_t fdReserved[3];
    int8_t fdScript;
    int8_t fdXFlags;
    int16_t fdComment;
    int32_t fdPutAway;
};
static_assert(sizeof(FInfo) == 16 && sizeof(FXInfo) == 16, "Finder info is 32 bytes");
struct DInfo {
    Rect frRect;
    uint16_t frFlags;
    Point frLocation;
    int16_t frView;
};
struct DXInfo {
    Point frScroll;
    int32_t frOpenChain;
    int8_t frScript;
    int8_t frXFlags;
    int16_t frComment;
    int32_t frPutAway;
};
static_assert(sizeof(DInfo) == 16 && sizeof(DXInfo) == 16, "folder Finder info is 32 bytes");

// Finder flags.
enum : uint16_t {
    kIsStationery = 0x0800,
    kHasBundle = 0x2000,
    kIsInvisible = 0x4000,
    kIsAlias = 0x8000,
};
// Node flags.
enum : uint16_t { kFSNodeLockedMask = 0x0001, kFSNodeIsDirectoryMask = 0x0010 };

enum : FSCatalogInfoBitmap {
    kFSCatInfoNone = 0,
    kFSCatInfoTextEncoding = 0x00000001,
    kFSCatInfoNodeFlags = 0x00000002,
    kFSCatInfoVolume = 0x00000004,
    kFSCatInfoParentDirID = 0x00000008,
    kFSCatInfoNodeID = 0x00000010,
    kFSCatInfoCreateDate = 0x00000020,
    kFSCatInfoContentMod = 0x00000040,
    kFSCatInfoAttrMod = 0x00000080,
    kFSCatInfoAccessDate = 0x00000100,
    kFSCatInfoBackupDate = 0x00000200,
    kFSCatInfoPermissions = 0x00000400,
    kFSCatInfoFinderInfo = 0x00000800,
    kFSCatInfoFinderXInfo = 0x00001000,
    kFSCatInfoValence = 0x00002000,
    kFSCatInfoDataSizes = 0x00004000,
    kFSCatInfoRsrcSizes = 0x00008000,
    kFSCatInfoSharingFlags = 0x00010000,
    kFSCatInfoUserPrivs = 0x00020000,
    kFSCatInfoGettableInfo = 0x0003FFFF,
    kFSCatInfoSettableInfo = 0x00001FE3,
};

// The permission block of the catalog (FSCatalogInfo::permissions).
struct FSPermissionInfo {
    uint32_t userID;
    uint32_t groupID;
    uint8_t reserved1;
    uint8_t userAccess;
    uint16_t mode;
    uint32_t reserved2;
};
static_assert(sizeof(FSPermissionInfo) == 16, "permission block size");

struct FSCatalogInfo {
    uint16_t nodeFlags;
    FSVolumeRefNum volume;
    uint32_t parentDirID;
    uint32_t nodeID;
    uint8_t sharingFlags;
    uint8_t userPrivileges;
    uint8_t reserved1;
    uint8_t reserved2;
    UTCDateTime createDate;
    UTCDateTime contentModDate;
    UTCDateTime attributeModDate;
    UTCDateTime accessDate;
    UTCDateTime backupDate;
    uint32_t permissions[4]; // an FSPermissionInfo
    uint8_t finderInfo[16];  // FInfo or DInfo, host order
    uint8_t extFinderInfo[16];
    uint64_t dataLogicalSize;
    uint64_t dataPhysicalSize;
    uint64_t rsrcLogicalSize;
    uint64_t rsrcPhysicalSize;
    uint32_t valence;
    TextEncoding textEncodingHint;
};
typedef FSCatalogInfo* FSCatalogInfoPtr;

// Catalog iterators.
typedef struct OpaqueFSIterator* FSIterator;
enum : FSIteratorFlags { kFSIterateFlat = 0, kFSIterateSubtree = 1, kFSIterateDelete = 2 };

// Volumes.
struct FSVolumeInfo {
    UTCDateTime createDate;
    UTCDateTime modifyDate;
    UTCDateTime backupDate;
    UTCDateTime checkedDate;
    uint32_t fileCount;
    uint32_t folderCount;
    uint64_t totalBytes;
    uint64_t freeBytes;
    uint32_t blockSize;
    uint32_t totalBlocks;
    uint32_t freeBlocks;
    uint32_t nextAllocation;
    uint32_t rsrcClumpSize;
    uint32_t dataClumpSize;
    uint32_t nextCatalogID;
    uint8_t finderInfo[32];
    uint16_t flags;
    uint16_t filesystemID;
    uint16_t signature;
    uint16_t driveNumber;
    int16_t driverRefNum;
};
enum : FSVolumeInfoBitmap { kFSVolInfoNone = 0, kFSVolInfoGettableInfo = 0xFFFF };

// Classic parameter blocks. They are never stored; pointer fields are pointer-sized.
struct HFileInfo {
    void* qLink;
    int16_t qType;
    int16_t ioTrap;
    Ptr ioCmdAddr;
    void* ioCompletion;
    OSErr ioResult;
    StringPtr ioNamePtr;
    int16_t ioVRefNum;
    int16_t ioFRefNum;
    int8_t ioFVersNum;
    int8_t filler1;
    int16_t ioFDirIndex;
    int8_t ioFlAttrib;
    int8_t ioACUser;
    FInfo ioFlFndrInfo;
    int32_t ioDirID;
    uint16_t ioFlStBlk;
    int32_t ioFlLgLen;
    int32_t ioFlPyLen;
    uint16_t ioFlRStBlk;
    int32_t ioFlRLgLen;
    int32_t ioFlRPyLen;
    uint32_t ioFlCrDat;
    uint32_t ioFlMdDat;
    uint32_t ioFlBkDat;
    FXInfo ioFlXFndrInfo;
    int32_t ioFlParID;
    int32_t ioFlClpSiz;
};
struct DirInfo {
    void* qLink;
    int16_t qType;
    int16_t ioTrap;
    Ptr ioCmdAddr;
    void* ioCompletion;
    OSErr ioResult;
    StringPtr ioNamePtr;
    int16_t ioVRefNum;
    int16_t ioFRefNum;
    int8_t ioFVersNum;
    int8_t filler1;
    int16_t ioFDirIndex;
    int8_t ioFlAttrib;
    int8_t ioACUser;
    DInfo ioDrUsrWds;
    int32_t ioDrDirID;
    uint16_t ioDrNmFls;
    int16_t filler3[9];
    uint32_t ioDrCrDat;
    uint32_t ioDrMdDat;
    uint32_t ioDrBkDat;
    DXInfo ioDrFndrInfo;
    int32_t ioDrParID;
};
union CInfoPBRec {
    HFileInfo hFileInfo;
    DirInfo dirInfo;
};
typedef CInfoPBRec* CInfoPBPtr;
// ioFlAttrib bits.
enum : uint8_t { kioFlAttribLockedMask = 0x01, kioFlAttribDirMask = 0x10 };

struct HVolumeParam {
    void* qLink;
    int16_t qType;
    int16_t ioTrap;
    Ptr ioCmdAddr;
    void* ioCompletion;
    OSErr ioResult;
    StringPtr ioNamePtr;
    int16_t ioVRefNum;
    int16_t filler2;
    int16_t ioVolIndex;
    uint32_t ioVCrDate;
    uint32_t ioVLsMod;
    int16_t ioVAtrb;
    uint16_t ioVNmFls;
    uint16_t ioVBitMap;
    uint16_t ioAllocPtr;
    uint16_t ioVNmAlBlks;
    uint32_t ioVAlBlkSiz;
    uint32_t ioVClpSiz;
    uint16_t ioAlBlSt;
    uint32_t ioVNxtCNID;
    uint16_t ioVFrBlk;
    uint16_t ioVSigWord;
    int16_t ioVDrvInfo;
    int16_t ioVDRefNum;
    int16_t ioVFSID;
    uint32_t ioVBkUp;
    int16_t ioVSeqNum;
    uint32_t ioVWrCnt;
    uint32_t ioVFilCnt;
    uint32_t ioVDirCnt;
    int32_t ioVFndrInfo[8];
};
union ParamBlockRec;
typedef ParamBlockRec* ParmBlkPtr;
// Called when an asynchronous call has finished, with its parameter block (ioResult set).
typedef void (*IOCompletionProcPtr)(ParmBlkPtr paramBlock);
typedef IOCompletionProcPtr IOCompletionUPP;

struct VolumeParam {
    void* qLink;
    int16_t qType;
    int16_t ioTrap;
    Ptr ioCmdAddr;
    IOCompletionUPP ioCompletion;
    OSErr ioResult; // 1 while an asynchronous call runs
    StringPtr ioNamePtr;
    int16_t ioVRefNum;
    int16_t filler2;
    int16_t ioVolIndex;
    uint32_t ioVCrDate;
    uint32_t ioVLsBkUp;
    uint16_t ioVAtrb;
    uint16_t ioVNmFls;
    uint16_t ioVDirSt;
    int16_t ioVBlLn;
    uint16_t ioVNmAlBlks;
    uint32_t ioVAlBlkSiz;
    uint32_t ioVClpSiz;
    uint16_t ioAlBlSt;
    uint32_t ioVNxtFNum;
    uint16_t ioVFrBlk;
};
union ParamBlockRec {
    VolumeParam volumeParam;
};

union HParamBlockRec {
    HVolumeParam volumeParam;
};
typedef HParamBlockRec* HParmBlkPtr;

// Forks.
OSErr FSGetDataForkName(HFSUniStr255* dataForkName);
OSErr FSGetResourceForkName(HFSUniStr255* resourceForkName);
OSErr FSOpenFork(const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName,
                 int8_t permissions, FSIORefNum* forkRefNum);
OSErr FSReadFork(FSIORefNum forkRefNum, uint16_t positionMode, int64_t positionOffset,
                 ByteCount requestCount, void* buffer, ByteCount* actualCount);
OSErr FSWriteFork(FSIORefNum forkRefNum, uint16_t positionMode, int64_t positionOffset,
                  ByteCount requestCount, const void* buffer, ByteCount* actualCount);
OSErr FSGetForkPosition(FSIORefNum forkRefNum, int64_t* position);
OSErr FSSetForkPosition(FSIORefNum forkRefNum, uint16_t positionMode, int64_t positionOffset);
OSErr FSGetForkSize(FSIORefNum forkRefNum, int64_t* forkSize);
OSErr FSSetForkSize(FSIORefNum forkRefNum, uint16_t positionMode, int64_t positionOffset);
OSErr FSFlushFork(FSIORefNum forkRefNum);
OSErr FSCloseFork(FSIORefNum forkRefNum);

// Items.
OSErr FSPathMakeRef(const uint8_t* path, FSRef* ref, Boolean* isDirectory);
OSStatus FSRefMakePath(const FSRef* ref, uint8_t* path, uint32_t maxPathSize);
OSErr FSMakeFSRefUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                         TextEncoding textEncodingHint, FSRef* newRef);
OSErr FSCreateFileUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                          FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo,
                          FSRef* newRef, FSSpec* newSpec);
OSErr FSCreateDirectoryUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                               FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo,
                               FSRef* newRef, FSSpec* newSpec, uint32_t* newDirID);
OSErr FSDeleteObject(const FSRef* ref);
OSErr FSRenameUnicode(const FSRef* ref, UniCharCount nameLength, const UniChar* name,
                      TextEncoding textEncodingHint, FSRef* newRef);
OSErr FSMoveObject(const FSRef* ref, const FSRef* destDirectory, FSRef* newRef);
OSErr FSGetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* catalogInfo,
                       HFSUniStr255* outName, FSSpec* fsSpec, FSRef* parentRef);
OSErr FSSetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo,
                       const FSCatalogInfo* catalogInfo);
OSErr FSpMakeFSRef(const FSSpec* source, FSRef* newRef);
OSErr FSMakeFSSpec(int16_t vRefNum, int32_t dirID, ConstStr255Param fileName, FSSpec* spec);

// Names longer than an FSSpec holds. An FSSpec's name field holds up to 63 Mac
// Roman characters; an item whose on-disk name does not fit exactly (longer, not Mac Roman, not
// UTF-8) gets a stand-in name of this run that leads to exactly that name, as the classic File
// Manager gave long names a "#" and a number. Stand-ins never go into stored formats: the calls
// below give the whole name or the path's bytes.
//
// The FSSpec of a POSIX path given as its bytes (any bytes; the last name up to
// 255 bytes): noErr when the item exists, fnfErr with the FSSpec filled when only
// its folder does (-120 when that folder is missing).
OSErr FSPathMakeFSSpec(const uint8_t* path, FSSpec* spec);
// The POSIX path, as bytes, of the item an FSSpec names (it need not exist; its folder
// must).
OSErr FSpMakePath(const FSSpec* spec, uint8_t* path, uint32_t maxPathSize);
// The whole name in Mac Roman (up to 255 characters) of the item an FSSpec names (it need
// not exist): -37 when Mac Roman cannot hold the on-disk name exactly (name then holds the
// FSSpec's own name).
OSErr FSpGetFullName(const FSSpec* spec, Str255 name);

// Catalog iteration.
OSErr FSOpenIterator(const FSRef* container, FSIteratorFlags iteratorFlags, FSIterator* iterator);
OSErr FSCloseIterator(FSIterator iterator);
OSErr FSGetCatalogInfoBulk(FSIterator iterator, ItemCount maximumObjects, ItemCount* actualObjects,
                           Boolean* containerChanged, FSCatalogInfoBitmap whichInfo,
                           FSCatalogInfo* catalogInfos, FSRef* refs, FSSpec* specs,
                           HFSUniStr255* names);

// Volumes.
OSErr FSGetVolumeInfo(FSVolumeRefNum volume, ItemCount volumeIndex, FSVolumeRefNum* actualVolume,
                      FSVolumeInfoBitmap whichInfo, FSVolumeInfo* info, HFSUniStr255* volumeName,
                      FSRef* rootDirectory);
OSErr PBHGetVInfoSync(HParmBlkPtr paramBlock);
OSErr FlushVol(ConstStr63Param volName, int16_t vRefNum);
IOCompletionUPP NewIOCompletionUPP(IOCompletionProcPtr userRoutine);
void DisposeIOCompletionUPP(IOCompletionUPP userUPP);
// Flushes the volume ioVRefNum (0: the startup volume) to disk. The asynchronous form writes
// everything out before it returns; only its completion waits: ioResult stays 1 until the next
// event poll (WaitNextEvent, GetNextEvent, EventAvail), which sets it (noErr, or nsvErr for an
// unknown volume) and then calls ioCompletion (which may dispose of the block). It answers
// noErr once queued, paramErr for a null block.
OSErr PBFlushVolAsync(ParmBlkPtr paramBlock);
OSErr PBFlushVolSync(ParmBlkPtr paramBlock);

// Classic calls.
OSErr PBGetCatInfoSync(CInfoPBPtr paramBlock);
OSErr FSpGetFInfo(const FSSpec* spec, FInfo* fndrInfo);
OSErr FSpSetFInfo(const FSSpec* spec, const FInfo* fndrInfo);
OSErr FSpCreate(const FSSpec* spec, OSType creator, OSType fileType, ScriptCode scriptTag);
OSErr FSpDelete(const FSSpec* spec);
OSErr FSpRename(const FSSpec* spec, ConstStr255Param newName);
OSErr FSpOpenDF(const FSSpec* spec, int8_t permission, int16_t* refNum);
OSErr FSpOpenRF(const FSSpec* spec, int8_t permission, int16_t* refNum);
OSErr FSRead(int16_t refNum, int32_t* count, void* buffPtr);
OSErr FSWrite(int16_t refNum, int32_t* count, const void* buffPtr);
OSErr FSClose(int16_t refNum);
OSErr GetEOF(int16_t refNum, int32_t* logEOF);
OSErr SetEOF(int16_t refNum, int32_t logEOF);
OSErr GetFPos(int16_t refNum, int32_t* filePos);
OSErr SetFPos(int16_t refNum, int16_t posMode, int32_t posOff);

} // extern "C"
