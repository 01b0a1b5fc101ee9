// Preference resources and the file-name and volume utilities of the database files.
//
// Small settings live as resources, addressed by type and 16-bit id; the sign of the id chooses
// the file: ids below 0 are the open structure's (its pseudo resource file), ids 0 and above
// the application's preferences file. Values are stored big-endian.
//
// The preferences file: a resource file named by item 1 of the application's string list 2, of
// file type 'pref' and the application's creator, in the application data folder (folder kind
// 5). It is located once per run and made with an empty resource map when it does not exist; it
// is writable by its owner only, and, when the shell's shared-permissions setting is on, by the
// owner's group too, never by others. It is open only between BeginPrefsResFile and
// EndPrefsResFile or for one read or write; nested pairs keep it open (one process at a time
// uses it, and finishes a pair before yielding).
#pragma once

#include <kzmac/Files.h>
#include <kzmac/MacTypes.h>

#include <cstdint>
#include <cstdlib>

constexpr int16_t kPrefsFileNameList = 2;
constexpr int16_t kPrefsFileNameItem = 1;
constexpr OSType kPrefsFileType = 0x70726566; // 'pref'

// Results of the readers.
constexpr int16_t kPrefRead = 0;
// The preferences file cannot be opened, or no structure is open.
constexpr int16_t kPrefNoFile = -1;
constexpr int16_t kPrefMissing = -2;
// The resource is shorter than the bytes asked for.
constexpr int16_t kPrefTooShort = -3;

// Free bytes beyond 31 bits are answered as this.
constexpr int32_t kMaxVolumeFreeBytes = 0x7FFFFFFE;

// Finds the preferences file and remembers it; true once it is known. With create, a file that
// is not there is made (with the application data folder when there is none yet); without it,
// nothing is made. While it cannot be found, every call tries again.
bool LocatePrefsFile(bool create);
// The first call opens the preferences file's resource map with the permission and makes it
// current (false when it cannot be opened); nested calls only count. A reading permission
// (fsRdPerm) neither makes the file nor opens it for writing: it is false while there is none.
[[nodiscard]] bool BeginPrefsResFile(SignedByte permission);
// The last of the nested calls makes the resource file current again that was current before
// the first, and closes the preferences file.
void EndPrefsResFile();
// The reference of the preferences file while a BeginPrefsResFile holds it open, else -1.
int16_t PrefsResFileRef();

// Copies the first n bytes of the resource into buffer: kPrefRead, kPrefNoFile, kPrefMissing or
// kPrefTooShort; on any other answer than kPrefRead the buffer is left as it was. A structure's
// resource is made purgeable again afterwards. The preferences file is read without being made:
// one not made yet in its folder reads as an empty one (what the files below it in the chain
// hold); kPrefNoFile when there is no application data folder.
[[nodiscard]] int16_t ReadPrefValue(ResType type, int16_t id, void* buffer, int32_t n,
                                    bool fromStructure);
// The whole resource in a new handle the caller owns (null on failure): kPrefRead, kPrefNoFile
// or kPrefMissing.
[[nodiscard]] int16_t ReadPrefHandle(ResType type, int16_t id, Handle* out, bool fromStructure);
// Writes n bytes as the resource: an existing one is resized and overwritten, a missing one
// added; the file is updated. A preference the file holds already with these bytes is not
// written again (the file is not even opened for writing). kPrefNoFile when the file cannot be
// opened (nothing changes), else the resource manager's, memory manager's or pseudo resource error,
// 0 when all is well. In the preferences file a resource counts as existing only when it is that
// file's own.
[[nodiscard]] OSErr WritePrefValue(ResType type, int16_t id, const void* data, int32_t n,
                                   bool toStructure);

// Negative ids read the structure, the others the preferences file; any failure gives dflt.
int32_t GetPrefLong(ResType type, int16_t id, int32_t dflt);
int16_t GetPrefShort(ResType type, int16_t id, int16_t dflt);
uint8_t GetPrefByte(ResType type, int16_t id, uint8_t dflt);
[[nodiscard]] OSErr SetPrefLong(ResType type, int16_t id, int32_t value);
[[nodiscard]] OSErr SetPrefShort(ResType type, int16_t id, int16_t value);
[[nodiscard]] OSErr SetPrefByte(ResType type, int16_t id, uint8_t value);
// A length-byte string: its length first, then the whole; on failure the string is empty and
// the error is answered.
int16_t GetPrefPString(ResType type, int16_t id, Str255 out);
[[nodiscard]] OSErr SetPrefPString(ResType type, int16_t id, ConstStr255Param text);

// The free space of a volume, clamped to 0x7FFFFFFE; the file system's error.
[[nodiscard]] OSErr GetVolumeFreeBytes(int16_t volume, int32_t* bytes);
// Shuts the toolbox layer down (every process-wide object, in reverse order) and ends the
// application at once with exitStatus. Its callers are the start-up's failure exits, so the
// status is a failure unless the caller says otherwise.
[[noreturn]] void ShutdownAndExit(int exitStatus = EXIT_FAILURE);

// Forgets the preferences file and closes it when it is open (the process-wide reset).
void ResetPreferenceResources();
// Whether the preferences file is forgotten and closed, as that reset leaves it.
bool ArePreferenceResourcesAtStart();
// ForgetPrefsFileLocation is PrefsFileLocation.h's.
