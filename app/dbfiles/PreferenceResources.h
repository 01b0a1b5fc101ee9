// The preference resources, least form: reading the first bytes of a resource of the open
// structure or of the application's preferences file. The preferences file is a resource file
// named by text 2/1, in the application data folder (SpecialFolders.h, kind 5). The preference
// resource calls in full (their nesting, the writers, the file's creation) replace this in
// place.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

constexpr int16_t kPrefsFileNameList = 2;
constexpr int16_t kPrefsFileNameItem = 1;

// Results of the readers.
constexpr int16_t kPrefRead = 0;
// The preferences file cannot be opened, or no structure is open.
constexpr int16_t kPrefNoFile = -1;
constexpr int16_t kPrefMissing = -2;
// The resource is shorter than the bytes asked for.
constexpr int16_t kPrefTooShort = -3;

// Copies the first size bytes of resource (type, id) of the structure (fromStructure) or of the
// preferences file into buffer; on any result but kPrefRead the buffer is left as it was. The
// preferences file is opened for the read alone, and the current resource file is kept.
int16_t ReadPrefValue(ResType type, int16_t id, void* buffer, int32_t size, bool fromStructure);

// A preference byte: a negative id reads the structure's resource, any other the preferences
// file's; any failure gives dflt.
uint8_t GetPrefByte(ResType type, int16_t id, uint8_t dflt);

// The free space of a volume in *bytes, at most 0x7FFFFFFE when it does not fit 31 bits; the
// file system's error (*bytes is then 0).
constexpr int32_t kVolumeFreeBytesLimit = 0x7FFFFFFE;
OSErr GetVolumeFreeBytes(int16_t volume, int32_t* bytes);
