// Paths of the database files: the names of the companion files, path texts made into file
// FSSpecs and back, the file kinds and creator of the database files, the default names
// of new data files, and the identity of two files.
//
// A database is a family of files that find each other by name:
//   structure file           chosen by the user (".KzB", ".kzc")
//   structure companion      the structure's name with the extension ".RSR"
//   data file (segment 1)    by default the structure's name with ".KzD"; kind 'dat5'
//   data segments 2 to 64    base name, number, ".KzS" (DataSegments.h); kind 'dax5'
//   data companion           the data file's name with ".KzR"; kind 'dat5'
// Every file the database makes carries the creator 'Kz06'.
//
// Paths are texts in the Mac character set whose components are separated by ":" (a full path
// begins with the volume's name; a path that begins with ":" is relative to some folder). A
// stored path that begins with "\" was written on Windows: its "\" stand for ":".
#pragma once

#include <kzmac/Files.h>
#include <kzmac/MacTypes.h>

#include <cstddef>
#include <cstdint>
#include <string>

// The creator of every file the database makes, and the kinds of the data files.
constexpr OSType kDatabaseCreator = 0x4B7A3036; // 'Kz06'
constexpr OSType kDataFileKind = 0x64617435;    // 'dat5'
constexpr OSType kSegmentFileKind = 0x64617835; // 'dax5'
// The creator and kind a file made from a bare path gets.
constexpr OSType kPlainTextKind = 0x54455854; // 'TEXT'
constexpr OSType kNoCreator = 0x20202020;     // four blanks

// The extensions of the companion files and of the data files, without their dot.
constexpr char kStructureCompanionExtension[] = "RSR";
constexpr char kDataCompanionExtension[] = "KzR";
constexpr char kDataFileExtension[] = "KzD";
// The structure endings the default data names recognise.
constexpr char kStructureExtension[] = ".KzB";
constexpr char kCompiledStructureExtension[] = ".kzc";
// Suffixes of the data file made for a compaction.
constexpr char kCompactionSuffix[] = "_2";
constexpr char kCompactionPlainSuffix[] = ".d1";
// A compaction name of this many characters or more overwrites its last two with the suffix.
constexpr int32_t kCompactionOverwriteLength = 248;

// Paths of this many characters or more take the route of full paths without the 255-byte
// limit of a length-byte string (the platform's alias of a full path).
constexpr size_t kLongPathLength = 255;

// The creator in force for every file of the database.
OSType DatabaseCreator();

// The FSSpec of a colon path (a C string). The name of out is cleared first;
// answers the system's code: 0, -37 for a text that cannot name a file, -43 when the file (or
// its folder) is not there, or another file-system error. A path of 255 characters or more is
// resolved through the folder it names, without the length-byte limit. With create set, a file
// that is missing is made (kind 'TEXT', creator four blanks, replacing nothing); the code
// answered is still the earlier one, and out names the file.
[[nodiscard]] OSErr MakeFSSpecFromPath(const char* path, FSSpec* out, bool create);
[[nodiscard]] OSErr MakeFSSpecFromPath(const std::string& path, FSSpec* out, bool create);

// The full colon path of an FSSpec, in the Mac character set (the file need not exist,
// its folder must); empty on failure. Each name is whole; a name that the Mac character set
// cannot hold is the FSSpec's stand-in for it, which leads to it in this run only.
std::string FullPathOfSpec(const FSSpec& spec);
// The same for a path that a stored format is to keep: empty also when a name in it cannot be
// held in the Mac character set.
std::string StorablePathOfSpec(const FSSpec& spec);
// The full colon path of the folder that holds spec's item, ending in ":"; empty on failure.
std::string FolderPathOfSpec(const FSSpec& spec);

// The companion of spec with the extension (given without its dot): the full path, its
// extension (a "." among its last four characters, none when a ":" comes first) replaced by
// "." and extension. The out FSSpec is always filled (the file need not exist; on a
// failure it is cleared).
void BuildCompanionFileSpec(const FSSpec& spec, const char* extension, FSSpec* out);
// The same on a path text.
std::string CompanionPath(const std::string& path, const char* extension);

// The item's name (also beyond 63 characters) as a zero-terminated Mac text in buffer (size
// bytes): a name the Mac character set cannot hold as its stand-in; empty when the folder
// cannot be read.
void GetItemNameCString(const FSSpec& spec, char* buffer, size_t size);

// The companion resource files. Both creators are DatabaseCreator; both maps lie in the data
// fork and replace any file of the name. The resource manager's code is answered and left as
// the engine's last error.
[[nodiscard]] OSErr CreateDataResourceFile(const FSSpec& dataSpec);
[[nodiscard]] OSErr CreateStructureResourceFile(const FSSpec& structureSpec, OSType kind);
// The reference of the companion's resource map (permission 1 read, 3 read and write), or,
// when it does not open, of the principal file's own map; -1 when neither opens. The data
// version leaves the code of its last attempt as the last error; the structure version the
// companion's code, replaced by that of its own map only when that map opens.
[[nodiscard]] int16_t OpenDataResourceFile(const FSSpec& dataSpec, SignedByte permission);
[[nodiscard]] int16_t OpenStructureResourceFile(const FSSpec& structureSpec, SignedByte permission);

// The name proposed for a new data file from the structure's name (length-byte strings): the
// structure's name with the extension "KzD"; for a compaction, a ".KzB" name (any case) loses
// its extension and takes "_2" and ".KzD", any other loses a final ".kzc" and takes ".d1".
void DefaultDataFileName(ConstStr255Param structureName, bool forCompaction, Str255 out);

// A stored path with Windows separators ("\" first) as a colon path; others unchanged.
std::string ColonPathFromStored(const std::string& stored);
// The file spec of a stored segment path resolved against a folder (its full path, ending
// in ":"): a path beginning with ":" or holding no ":" lies in that folder, any other is a
// full path. Codes as MakeFSSpecFromPath.
[[nodiscard]] OSErr MakeSpecRelativeToFolder(const std::string& stored,
                                             const std::string& folderPath, FSSpec* out);
// The path of spec relative to a folder (full path ending in ":"): ":" and the rest when spec
// lies in that folder or below it, else the full path. False when the path is empty, holds a
// name the Mac character set cannot hold, or is longer than 255 characters (a segment table
// holds no more).
bool RelativePathToFolder(const FSSpec& spec, const std::string& folderPath, Str255 out);

// The path a segment table keeps for the data file itself (segment 1, which is found by other
// means): its full path when the Mac character set holds it in 255 characters, else ":" and its
// name when that holds the name, else empty; never a stand-in or a path cut short.
void DataFileRecordPath(const FSSpec& spec, Str255 out);

// Whether a and b name the same file: the same volume, folder and name (the name compared
// without regard to case), or, when both exist, the same file on disk (the same volume and
// node, which stand for one device and inode).
bool SameFile(const FSSpec& a, const FSSpec& b);
// A file named by a spec with its place on disk looked up once, for comparing one file with many
// without looking each up again: found, volume and node are set when the file exists.
struct ResolvedFile {
    FSSpec spec{};
    bool found = false;
    FSVolumeRefNum volume = 0;
    uint32_t node = 0;
};
ResolvedFile ResolveFile(const FSSpec& spec);
// SameFile on files already looked up.
bool SameFile(const ResolvedFile& a, const ResolvedFile& b);
// Whether two names are the same without regard to case.
bool SameName(ConstStr255Param a, ConstStr255Param b);

// A name longer than this keeps its extension in ReplaceFileExtension.
constexpr int32_t kMaxNameForExtension = 251;
// Looks at the last four characters of the name (fewer in a shorter one), from the end; at the
// first "." the name is cut before it.
void StripFileExtension(Str255 name);
// Strips the extension; a name then longer than 251 characters stays so, any other gets "." and
// the first three characters of extension (a text of at least three characters).
void ReplaceFileExtension(Str255 name, const char* extension);

// The text of a length-byte string, and back (cut to 255 characters).
std::string TextOfPString(ConstStr255Param text);
void PStringOfText(const std::string& text, Str255 out);
