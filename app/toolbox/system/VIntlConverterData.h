// The four conversion tables of one character-set class, from a mapped 'UCVT' table file of
// the language-support folder or from the application's table resources.
#pragma once

#include <cstdint>
#include <string>

#include "toolbox/core/VObject.h"
#include "toolbox/system/CharsetTables.h"

// The tables of a converter, in the order of its fields.
enum class ConverterTable : int32_t { MacToUni = 0, UniToMac = 1, UniToAnsi = 2, AnsiToUni = 3 };
constexpr int32_t kConverterTableCount = 4;

class VIntlConverterData : public VObject, public IRefCountable {
public:
    using VObject::operator new;
    using VObject::operator delete;

    // Searches the language-support folder of the installation for a table file of the class;
    // without one, takes the class's resources.
    explicit VIntlConverterData(CharsetClass charsetClass);
    // The same with the table files of the given folder.
    VIntlConverterData(CharsetClass charsetClass, const char* tableFolder);
    // The same with a table file already in memory, which the caller keeps until the
    // converter is gone.
    VIntlConverterData(CharsetClass charsetClass, const uint8_t* image, uint64_t size);
    ~VIntlConverterData() override;
    VIntlConverterData(const VIntlConverterData&) = delete;
    VIntlConverterData& operator=(const VIntlConverterData&) = delete;

    // 1 single-byte, 2 double-byte: the mapped file's kind, else the width of 'umac'.
    int16_t GetKind() const;
    bool IsLeadByte(const uint8_t* byte, bool ansi) const;

    bool IsMapped() const { return fMapped != 0; }
    bool IsFromResources() const { return fFromResources != 0; }
    int32_t GetClass() const { return fClass; }
    // The start of a table (its 12-byte header for a mapped file, the resource's data
    // otherwise), or null when the table is missing.
    const uint8_t* GetTable(ConverterTable which) const {
        return fTables[static_cast<int32_t>(which)];
    }
    // Bytes available from the start of the table.
    int32_t GetTableSize(ConverterTable which) const {
        return fTableSizes[static_cast<int32_t>(which)];
    }
    bool HasAllTables() const;

    // The path of the first fitting table file of the class in the folder (Algorithms of the
    // file search), or false.
    static bool FindTableFile(CharsetClass charsetClass, const char* folder, std::string& path);

private:
    void Build(const char* tableFolder);
    bool MapTableFile(const std::string& path);
    bool AcceptMappedFile(const uint8_t* base, uint64_t size);
    void Unmap();
    void LoadFromResources();

    uint8_t fFromResources = 0;
    uint8_t fOwnsTables = 1;
    uint8_t fMapped = 0;
    int16_t fKind = 0;
    int32_t fClass;
    const uint8_t* fTables[kConverterTableCount] = {};
    const uint8_t* fMacLeadBytes = nullptr;
    const uint8_t* fAnsiLeadBytes = nullptr;
    void* fMapAddress;
    uint64_t fMapLength = 0;
    int fFileDescriptor = -1;
    int32_t fTableSizes[kConverterTableCount] = {};
};

// The language-support folder of the installation ("Language Support" in the extensions
// folder that start-up handed down), or false when there is none.
bool GetLanguageSupportFolder(std::string& folder);
// The start-up hands down the extensions folder's POSIX path; null or empty forgets it.
void SetExtensionsFolderPath(const char* path);

// Checks of the table resources' layouts; a table that fails is not used.
bool IsValidBytesToUnicodeTable(const uint8_t* data, int32_t size);
bool IsValidUnicodeToBytesTable(const uint8_t* data, int32_t size);
