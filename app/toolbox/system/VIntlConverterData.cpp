/*
 * Gives one character-set class its four conversion tables from one of two sources. Build looks
 * for a fitting table file and maps it; if that fails at any step, LoadFromResources copies the
 * class's resources instead. A mapped file is taken whole or not at all, while resources are taken
 * table by table, so some may be missing. fFromResources records the source, and the destructor
 * relies on it to choose between freeing copies and unmapping. The tables do not change after
 * construction.
 */
#include "toolbox/system/VIntlConverterData.h"

#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "toolbox/core/StoredFields.h"
#include "toolbox/system/CharsetTables.h"

namespace {

// The same value as MAP_FAILED, used to mean that there is no mapping to undo.
void* const kNotMapped = reinterpret_cast<void*>(-1);

// Every byte code, or every unit code for double-byte, has a 2-byte entry; a double-byte table
// also has its lead-byte flags between the header and the entries.
int32_t BytesToUnicodeTableSize(int16_t kind) {
    return kTableHeaderSize + (kind == kTableKindDoubleByte ? kLeadByteAreaSize + kUnitCodeCount * 2
                                                            : kByteCodeCount * 2);
}

// One entry for each unit code, 2 bytes wide for double-byte and 1 byte wide for single-byte.
int32_t UnicodeToBytesTableSize(int16_t kind) {
    return kTableHeaderSize + kUnitCodeCount * (kind == kTableKindDoubleByte ? 2 : 1);
}

// Only the name after the last slash counts, and it must be longer than the prefix. Just the
// name's A to Z are lowered, so kPreferredTablePrefix has to be written in lower case to match.
bool StartsWithPreferredPrefix(const std::string& path) {
    std::size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    constexpr std::size_t prefixLength = sizeof(kPreferredTablePrefix) - 1;
    if (name.size() <= prefixLength) return false;
    for (std::size_t i = 0; i < prefixLength; ++i) {
        char c = name[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != kPreferredTablePrefix[i]) return false;
    }
    return true;
}

// Whether the file starts with a 'UCVT' header of the class.
bool IsTableFileOfClass(const std::string& path, CharsetClass charsetClass) {
    // O_NOFOLLOW refuses a symbolic link, which the stat in FindTableFile would have followed, so
    // a link does not become a candidate.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    uint8_t header[kTableFileHeaderSize];
    ssize_t got = ::pread(fd, header, sizeof header, 0);
    ::close(fd);
    if (got != static_cast<ssize_t>(sizeof header)) return false;
    return LoadU32BE(header) == kTableFileMagic &&
           static_cast<int32_t>(LoadU32BE(header + kTableFileClassOffset)) == charsetClass;
}

} // namespace

VIntlConverterData::VIntlConverterData(CharsetClass charsetClass)
    : fClass(charsetClass), fMapAddress(kNotMapped) {
    std::string folder;
    bool found = false;
    // An exception here counts as no folder, and Build(nullptr) then goes straight to the
    // resources.
    try {
        found = GetLanguageSupportFolder(folder);
    } catch (...) {
    }
    Build(found ? folder.c_str() : nullptr);
}

VIntlConverterData::VIntlConverterData(CharsetClass charsetClass, const char* tableFolder)
    : fClass(charsetClass), fMapAddress(kNotMapped) {
    Build(tableFolder);
}

VIntlConverterData::VIntlConverterData(CharsetClass charsetClass, const uint8_t* image,
                                       uint64_t size)
    : fClass(charsetClass), fMapAddress(kNotMapped) {
    // fMapAddress stays at kNotMapped, so Unmap leaves the caller's image alone. If the image is
    // refused, LoadFromResources sets fOwnsTables back to 1.
    fOwnsTables = 0;
    if (image && AcceptMappedFile(image, size)) return;
    LoadFromResources();
}

void VIntlConverterData::Build(const char* tableFolder) {
    try {
        std::string path;
        if (tableFolder && FindTableFile(fClass, tableFolder, path) && MapTableFile(path)) return;
    } catch (...) {
        // Clears whatever was set before the exception, so the resources are loaded into an empty
        // object.
        Unmap();
    }
    LoadFromResources();
}

VIntlConverterData::~VIntlConverterData() {
    if (fFromResources) {
        // Missing tables are null here, which free accepts.
        for (const uint8_t* table : fTables)
            std::free(const_cast<uint8_t*>(table));
    } else {
        Unmap();
    }
}

// Can be called at any stage of MapTableFile, because the mapping and the descriptor are each
// tested on their own. The table pointers are cleared too, since they point into the mapping.
void VIntlConverterData::Unmap() {
    if (fMapAddress != kNotMapped) ::munmap(fMapAddress, fMapLength);
    if (fFileDescriptor != -1) ::close(fFileDescriptor);
    fMapAddress = kNotMapped;
    fMapLength = 0;
    fFileDescriptor = -1;
    fMapped = 0;
    fKind = 0;
    std::fill(std::begin(fTables), std::end(fTables), nullptr);
    std::fill(std::begin(fTableSizes), std::end(fTableSizes), 0);
    fMacLeadBytes = nullptr;
    fAnsiLeadBytes = nullptr;
}

bool VIntlConverterData::MapTableFile(const std::string& path) {
    fFileDescriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fFileDescriptor < 0) {
        fFileDescriptor = -1;
        return false;
    }
    struct stat info;
    // An empty file is refused here because mmap does not accept a length of 0.
    if (::fstat(fFileDescriptor, &info) != 0 || info.st_size <= 0) {
        Unmap();
        return false;
    }
    void* address = ::mmap(nullptr, static_cast<size_t>(info.st_size), PROT_READ, MAP_SHARED,
                           fFileDescriptor, 0);
    if (address == MAP_FAILED) {
        Unmap();
        return false;
    }
    fMapAddress = address;
    fMapLength = static_cast<uint64_t>(info.st_size);
    if (!AcceptMappedFile(static_cast<const uint8_t*>(address), fMapLength)) {
        Unmap();
        return false;
    }
    return true;
}

// Takes the tables only when the header is the class's and every table lies whole inside
// the file, so that no look-up can read past the mapping.
bool VIntlConverterData::AcceptMappedFile(const uint8_t* base, uint64_t size) {
    if (size < static_cast<uint64_t>(kTableFileHeaderSize)) return false;
    if (LoadU32BE(base) != kTableFileMagic) return false;
    if (static_cast<int32_t>(LoadU32BE(base + kTableFileClassOffset)) != fClass) return false;
    // Offsets are 32-bit in the file but added in 64 bits, so a huge one cannot wrap round to a
    // small sum and pass: 0xFFFFFFFF plus 12 stays 4294967307.
    const uint64_t uniToMac = LoadU32BE(base + kTableFileUniToMacOffset);
    if (uniToMac + kTableHeaderSize > size) return false;
    // The kind is read first, from the Unicode-to-Mac table, because the sizes of all four tables
    // follow from it.
    const int16_t kind = static_cast<int16_t>(LoadU16BE(base + uniToMac + kTableKindOffset));
    if (kind != kTableKindSingleByte && kind != kTableKindDoubleByte) return false;

    struct Placement {
        ConverterTable table;
        int32_t headerOffset;
        int32_t size;
    };
    const Placement placements[] = {
        {ConverterTable::MacToUni, kTableFileMacToUniOffset, BytesToUnicodeTableSize(kind)},
        {ConverterTable::UniToMac, kTableFileUniToMacOffset, UnicodeToBytesTableSize(kind)},
        {ConverterTable::UniToAnsi, kTableFileUniToAnsiOffset, UnicodeToBytesTableSize(kind)},
        {ConverterTable::AnsiToUni, kTableFileAnsiToUniOffset, BytesToUnicodeTableSize(kind)},
    };
    // All placements are checked before the second loop sets any field, so a refused image leaves
    // the object as it was and the resources can still be loaded.
    for (const Placement& p : placements) {
        const uint64_t offset = LoadU32BE(base + p.headerOffset);
        if (offset + static_cast<uint64_t>(p.size) > size) return false;
    }
    for (const Placement& p : placements) {
        fTables[static_cast<int32_t>(p.table)] = base + LoadU32BE(base + p.headerOffset);
        fTableSizes[static_cast<int32_t>(p.table)] = p.size;
    }
    fMapped = 1;
    fKind = kind;
    if (kind == kTableKindDoubleByte) {
        fMacLeadBytes = GetTable(ConverterTable::MacToUni) + kTableHeaderSize;
        fAnsiLeadBytes = GetTable(ConverterTable::AnsiToUni) + kTableHeaderSize;
    }
    return true;
}

int16_t VIntlConverterData::GetKind() const {
    if (fMapped) return fKind;
    // Resource tables begin with their width as a 16-bit word, which serves as the kind here;
    // without the table the answer is single-byte.
    const uint8_t* uniToMac = GetTable(ConverterTable::UniToMac);
    if (!uniToMac) return kTableKindSingleByte;
    return static_cast<int16_t>(LoadU16BE(uniToMac));
}

bool VIntlConverterData::IsLeadByte(const uint8_t* byte, bool ansi) const {
    if (!byte) return false;
    // The flag areas are set only for mapped double-byte tables, so for single-byte and resource
    // tables the answer is false.
    const uint8_t* flags = ansi ? fAnsiLeadBytes : fMacLeadBytes;
    return flags && flags[*byte] == kLeadByteFlag;
}

bool VIntlConverterData::HasAllTables() const {
    return std::all_of(std::begin(fTables), std::end(fTables),
                       [](const uint8_t* t) { return t != nullptr; });
}

// path is written only on success. Among the files of the class, the first in name order with the
// preferred prefix wins; if none has it, the first in name order does.
bool VIntlConverterData::FindTableFile(CharsetClass charsetClass, const char* folder,
                                       std::string& path) {
    if (!folder) return false;
    try {
        DIR* dir = ::opendir(folder);
        if (!dir) return false;
        std::vector<std::string> names;
        while (dirent* entry = ::readdir(dir)) {
            std::string name = entry->d_name;
            // The companions of the resource forks are never items of a folder.
            if (name == "." || name == ".." || name.rfind("._", 0) == 0) continue;
            names.push_back(std::move(name));
        }
        ::closedir(dir);
        // The catalog lists a folder's items in name order.
        std::sort(names.begin(), names.end());

        std::vector<std::string> candidates;
        for (const std::string& name : names) {
            std::string itemPath = std::string(folder) + "/" + name;
            if (itemPath.size() >= static_cast<std::size_t>(kTablePathMax)) continue;
            struct stat info;
            // Anything but a regular file is passed over before it is opened; opening a pipe, for
            // instance, could block.
            if (::stat(itemPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
            if (IsTableFileOfClass(itemPath, charsetClass)) candidates.push_back(itemPath);
        }
        if (candidates.empty()) return false;
        auto preferred =
            std::find_if(candidates.begin(), candidates.end(), StartsWithPreferredPrefix);
        path = preferred != candidates.end() ? *preferred : candidates.front();
        return true;
    } catch (...) {
        return false;
    }
}

bool IsValidBytesToUnicodeTable(const uint8_t* data, int32_t size) {
    if (!data || size < 2) return false;
    const int32_t width = LoadU16BE(data);
    if (width < 1) return false;
    if (width == 1) return size >= 2 + kByteCodeCount * 2;
    if (size < 4) return false;
    // An entry is a 2-byte field and a value padded to an even size. Width 3 gives 2 + 4 = 6
    // bytes, so 10 entries need 4 + 60 = 64 bytes.
    const int64_t entrySize = 2 + ((width + 1) & ~1);
    return 4 + LoadU16BE(data + 2) * entrySize <= size;
}

// Walks the ranges from offset 4 and demands that they ascend without overlap and that their slots
// fit. With width 1 a slot takes 2 bytes, so a range 0x20 to 0x7E has 95 slots and moves the
// offset by 4 + 190 = 194. No ranges at all is valid.
bool IsValidUnicodeToBytesTable(const uint8_t* data, int32_t size) {
    if (!data || size < 4) return false;
    const int32_t width = LoadU16BE(data);
    if (width < 1) return false;
    const int64_t slotSize = (width + 1) & ~1;
    const int32_t ranges = LoadU16BE(data + 2);
    int64_t offset = 4;
    // -1 lets the first range begin at 0.
    int32_t previousLast = -1;
    for (int32_t i = 0; i < ranges; ++i) {
        if (offset + 4 > size) return false;
        const int32_t first = LoadU16BE(data + offset);
        const int32_t last = LoadU16BE(data + offset + 2);
        if (last < first || first <= previousLast) return false;
        offset += 4 + (last - first + 1) * slotSize;
        if (offset > size) return false;
        previousLast = last;
    }
    return true;
}

void VIntlConverterData::LoadFromResources() {
    struct Source {
        ConverterTable table;
        ResType type;
        bool bytesToUnicode;
    };
    const Source sources[] = {
        {ConverterTable::MacToUni, kMacToUniResType, true},
        {ConverterTable::UniToMac, kUniToMacResType, false},
        {ConverterTable::AnsiToUni, kAnsiToUniResType, true},
        {ConverterTable::UniToAnsi, kUniToAnsiResType, false},
    };
    // Set even if no table is found, so the destructor takes the branch that frees.
    fFromResources = 1;
    fOwnsTables = 1;
    for (const Source& source : sources) {
        Handle h = GetResource(source.type, static_cast<int16_t>(fClass));
        if (!h) continue;
        const int32_t size = GetHandleSize(h);
        const auto* data = reinterpret_cast<const uint8_t*>(*h);
        const bool valid = data && (source.bytesToUnicode ? IsValidBytesToUnicodeTable(data, size)
                                                          : IsValidUnicodeToBytesTable(data, size));
        // The data is copied because the resource is released at the end of the pass. A missing or
        // invalid resource leaves its table null and the others still load.
        void* copy = valid ? std::malloc(static_cast<size_t>(size)) : nullptr;
        if (copy) {
            std::memcpy(copy, data, static_cast<size_t>(size));
            fTables[static_cast<int32_t>(source.table)] = static_cast<const uint8_t*>(copy);
            fTableSizes[static_cast<int32_t>(source.table)] = size;
        }
        ReleaseResource(h);
    }
}
