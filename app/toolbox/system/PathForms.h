// Conversions between the toolbox's colon paths, POSIX paths, FSSpecs and file
// references; taking paths apart; catalog dates as dates and times.
#pragma once

#include <kzmac/Files.h>

#include <cstdint>

class VString;
class VDate;
class VHour;

// Buffers of the conversions.
constexpr int32_t kMaxURLPathUnits = 2048;
constexpr int32_t kPosixPathBufferBytes = 4096; // PATH_MAX
constexpr int32_t kLastComponentStackUnits = 1000;
// Catalog node id of a volume's root folder.
constexpr uint32_t kRootFolderNodeID = 2;
// The first system version with POSIX paths.
constexpr int32_t kFirstPosixSystemVersion = 0x1000;

// Separator kinds of GetParentPath: ':' and '/'; any other kind is '\'.
constexpr int32_t kColonSeparator = 1;
constexpr int32_t kSlashSeparator = 2;

bool HFSPathToFSRef(const VString& path, FSRef* ref);
// path is a length-byte string of the Mac character set; isFolder may be null.
bool HFSPathToFSRefByPosix(const uint8_t* path, FSRef* ref, bool* isFolder);
bool FSRefToHFSPath(const FSRef& ref, VString& out);
bool FSRefToPosixPath(const FSRef& ref, VString& out);
bool FSSpecToFSRef(const FSSpec& spec, FSRef* ref);
bool FSSpecToHFSPath(const FSSpec& spec, VString& out);
bool FSSpecToPosixPath(const FSSpec& spec, VString& out);
// The item's full colon path (volume name first); on a system error the output is empty.
OSErr GetItemNameFromFSSpec(const FSSpec& spec, VString& out);

void GetLastPathComponent(const VString& path, VString& out, bool ignoreTrailingColon);
void GetNameFromPath(const VString& path, VString& out);
void GetParentPath(const VString& path, VString& out, int32_t separatorKind);

// isFolder may be null.
bool FSRefExists(const FSRef& ref, bool* isFolder);

// The same instant as seconds since 1904 (0 when the date does not convert, the outputs then
// untouched); date and time, when given, in the system's time zone or in GMT.
int64_t UTCDateTimeToDateAndTime(const UTCDateTime& catalogDate, VDate* date, VHour* time,
                                 bool localTime);
