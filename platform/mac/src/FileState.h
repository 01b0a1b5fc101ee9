// The File Manager's per-run state: the node table behind FSRefs, volumes, names, access checks
// and injected faults. Internal to the stand-in layer.
//
// Paths here are "virtual" POSIX paths: "/Volumes/<name>/…" names the volume folders (which a
// test may move elsewhere), every other path is the real one.
#pragma once

#include "../os/posix/FileSystem.h"

#include <kzmac/Files.h>

#include <string>
#include <vector>

namespace kzplat::files {

constexpr uint32_t kFSRefSignature = 0x4B7A4652; // 'KzFR'
constexpr uint32_t kFirstNodeID = 16;
constexpr const char kStartupVolumeName[] = "Disk";
constexpr const char kDefaultVolumesFolder[] = "/Volumes";
constexpr const char kResourceForkName[] = "RESOURCE_FORK";
constexpr size_t kMaxNameUnits = 255;
constexpr size_t kMaxSymlinkDepth = 8;
// New files and folders: owner write only.
constexpr uint32_t kNewFileMode = 0644;
constexpr uint32_t kNewFolderMode = 0755;

std::string ToReal(const std::string& vpath);
std::string ToVirtual(const std::string& realPath);
// Absolute, without ".", ".." or doubled slashes.
std::string NormalizePath(const std::string& path);
std::string ParentPath(const std::string& vpath);
std::string LastComponent(const std::string& vpath);
std::string JoinPath(const std::string& dir, const std::string& name);

struct Volume {
    int16_t vRefNum = 0;
    std::string name;  // on-disk form
    std::string vroot; // "/" or "/Volumes/<name>"
};
std::vector<Volume> Volumes();
Volume VolumeOf(const std::string& vpath);
bool VolumeByRefNum(int16_t vRefNum, Volume& out);
bool IsVolumeRoot(const std::string& vpath);

// The node id of an existing item (2 for a volume root), made when first seen.
uint32_t NodeIdFor(const std::string& vpath, const os::FileStat& st);
void MakeRef(const std::string& vpath, const os::FileStat& st, FSRef& out);
// lstat of the path, then its reference.
OSErr RefForPath(const std::string& vpath, FSRef* out, os::FileStat* st);
// The item a reference names, checked against the disk.
OSErr ResolveRef(const FSRef* ref, std::string& vpath, os::FileStat& st);
// The folder with this id on this volume; with st, what the disk said of it in this look-up, so
// that the caller needs no second one.
OSErr FolderById(int16_t vRefNum, uint32_t dirID, std::string& vpath, os::FileStat* st = nullptr);
uint32_t ParentIdOf(const std::string& vpath);
// The current path of a node seen before (volume roots excluded).
bool PathOfNode(uint32_t nodeID, std::string& vpath);
void NodeMoved(const std::string& from, const std::string& to);
void NodeDeleted(const std::string& vpath, const os::FileStat& st);
// The node's file was replaced by a new one at the same path (a whole-fork save): the node
// now names the new file, and references made before still resolve to it.
void NodeReplaced(const os::FileStat& old, const os::FileStat& fresh);

// Names: HFS names in UTF-16 or Mac Roman against on-disk names.
OSErr UnicodeToDiskName(const UniChar* name, size_t count, std::string& disk);
OSErr MacToDiskName(const unsigned char* pascal, std::string& disk);
void DiskNameToUnicode(const std::string& disk, HFSUniStr255& out);
// A display form in Mac Roman (unmapped characters as '?', cut to maxChars): volume names only.
void DiskNameToMac(const std::string& disk, unsigned char* pascal, size_t maxChars);

// Names in FSSpecs and parameter blocks.
//
// Those fields hold a name in Mac Roman, of up to 63 characters in an FSSpec. An on-disk
// name that Mac Roman holds exactly in that room goes into the field as itself. Any other (a
// longer name, bytes that are not UTF-8, characters Mac Roman lacks, a decomposed accent that
// would come back precomposed) is given a stand-in of at most 31 characters:
//
//   prefix   up to 16 printable ASCII characters of the name's stem ('_' for any other)
//   "#"      then 6 upper-case hexadecimal digits: the stand-in's number in this run
//   tail     the name's extension when it is a "." and up to 7 printable ASCII characters
//
// A per-run table maps the number to the prefix and the on-disk stem (the name without its
// tail). A stand-in, in whatever folder, gives back the stem followed by
// whatever follows the digits (the tail, or text that replaced or extended it: an extension
// changed to ".KzR", "_2.KzD" appended), so the names the database derives from a long name
// reach the disk exactly as the long name's bytes plus the Mac Roman of what was added. A
// stand-in is never a name of a stored format: FullMacName answers -37 for a name Mac Roman
// cannot hold, so that callers refuse to store it. A name copied into another folder's
// FSSpec (a file made in a private folder and moved into place) is the same long name
// there.
//
// The name a field gets for an on-disk name.
void SpecNameOf(const std::string& disk, unsigned char* pascal, size_t maxChars);
// The on-disk name a field's name stands for: a stand-in's long name,
// or the Mac Roman name as UTF-8 ('/' as ':'). -37 for a name no file can have (empty, "." or
// "..", a companion's "._", a NUL, more than 255 bytes).
OSErr DiskNameOfSpecName(const unsigned char* pascal, std::string& disk);
// The whole name in Mac Roman (up to 255 characters) when Mac Roman holds the on-disk name
// exactly; -37 otherwise.
OSErr FullMacName(const std::string& disk, std::string& mac);
// Whether a new file may have this name: its companion "._" and the name must fit a name.
bool FileNameHasRoomForCompanion(const std::string& disk);
// Finds the child on disk: exact first, then a case-folded NFC scan. With st, the child's own
// (not followed) status from this look-up.
OSErr FindChild(const std::string& dirVPath, const std::string& disk, std::string& foundDisk,
                os::FileStat* st = nullptr);
// Listed children of a folder, sorted, without companions.
OSErr ListChildren(const std::string& dirVPath, std::vector<std::string>& names);
bool IsInvisibleName(const std::string& disk);

// Access from the mode bits and the reported identity, the same for root.
enum Access : uint32_t { kMayRead = 4, kMayWrite = 2, kMaySearch = 1 };
bool MayAccess(const os::FileStat& st, uint32_t access);

// Injected faults for reads and writes of forks.
// An IO error when [offset, offset + count) covers the fault offset (and the fault lasts).
bool TakeIoFault(int64_t offset, uint64_t count);
// Whether a read fault is injected (reads must then go through TakeIoFault).
bool IoFaultArmed();
// The highest end a write may reach; -1 when unlimited. A write or lengthening refused for it
// calls TakeDiskFull, which counts the fault's uses.
int64_t DiskFullLimit();
void TakeDiskFull();

// Dates.
UTCDateTime UnixToUTC(int64_t unixSeconds);
int64_t UTCToUnix(const UTCDateTime& d);

void ResetFiles();
void ResetFolders();
void CloseAllForks();
void CloseAllIterators();
bool IsForkOpen(const std::string& vpath);
OSErr OpenForkOfSpec(const std::string& vpath, const os::FileStat& st, bool resource,
                     int8_t permission, int16_t* refNum);
// For the Resource Manager's maps over open forks.
bool ForkCanWrite(int16_t refNum);
// Replaces a whole data fork through a new file renamed over the old one, so that a failure
// leaves the old bytes; every fork open on that data fork then reads the new file, whose
// status goes to fresh.
OSErr ReplaceDataFork(int16_t refNum, const std::vector<uint8_t>& bytes, os::FileStat* fresh);
// Replaces a whole resource fork; the companion is written first (atomically), so a failed
// write leaves both the companion and the open fork's bytes as they were.
OSErr ReplaceResourceFork(int16_t refNum, const std::vector<uint8_t>& bytes);
// The fork copies and job claims of kzmac/FileCommits.h.
OSErr OpenForkCopy(const std::string& vpath, const os::FileStat& st, FSIORefNum* forkRefNum);
OSErr CommitForkCopy(FSIORefNum refNum);
OSErr ForkJobClaim(FSIORefNum refNum, bool claim);

} // namespace kzplat::files
