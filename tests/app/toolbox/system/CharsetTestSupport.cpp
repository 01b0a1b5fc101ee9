/*
 * Builds the surroundings the character-set tests run in. Table bytes are read from disk, written
 * as resources into a file in a temporary folder, and used by converters that managers are then
 * initialised with. The fixture's SetUp installs the tables before a test body asks for a
 * converter. Converters and managers go into one ownership list, which TearDown releases from the
 * newest to the oldest.
 */
#include "CharsetTestSupport.h"

#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/Script.h>
#include <kzmac/Test.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Bytes.h"
#include "toolbox/system/CharsetTables.h"
#include "toolbox/system/VIntlConverterData.h"

namespace kzcharset {

// Numbers are hexadecimal: "size 10" makes 16 zero bytes, and "4 AA BB" then sets bytes 4 and 5.
// The size line must come first, since it replaces the contents and a write past the end throws. A
// file that cannot be opened gives an empty vector.
std::vector<uint8_t> LoadHexFixture(const std::string& name) {
    std::ifstream in(std::string(KZ_FIXTURES_DIR) + "/charsets/" + name);
    std::vector<uint8_t> bytes;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string first;
        fields >> first;
        if (first == "size") {
            std::string size;
            fields >> size;
            bytes.assign(std::stoul(size, nullptr, 16), 0);
            continue;
        }
        std::size_t offset = std::stoul(first, nullptr, 16);
        std::string byte;
        while (fields >> byte)
            bytes.at(offset++) = static_cast<uint8_t>(std::stoul(byte, nullptr, 16));
    }
    return bytes;
}

std::vector<uint8_t> GeneratedTable(const std::string& name) {
    return kztest::ReadFileBytes(std::string(KZ_CHARSET_TABLES_DIR) + "/" + name);
}

bool InstallResources(const TempFolder& folder, const std::vector<ResourceSpec>& resources) {
    const std::string path = folder.Path() + "/tables.rsrc";
    if (kzplat::CreateResFileAtPath(path.c_str()) != noErr) return false;
    if (kzplat::OpenResFileAtPath(path.c_str(), fsRdWrPerm) < 0) return false;
    static const unsigned char kNoName[1] = {0};
    for (const ResourceSpec& spec : resources) {
        Handle h = NewHandle(static_cast<Size>(spec.data.size()));
        if (!h) return false;
        // Empty data skips the copy but still adds a resource of length zero.
        if (!spec.data.empty())
            BlockMoveData(spec.data.data(), *h, static_cast<Size>(spec.data.size()));
        // On success the handle belongs to the open resource file, so it is not disposed of here.
        AddResource(h, spec.type, spec.id, kNoName);
        if (ResError() != noErr) return false;
    }
    return true;
}

std::vector<ResourceSpec> ApplicationTables() {
    std::vector<ResourceSpec> tables = {
        {kMacToUniResType, 0, GeneratedTable("macu-0.bin")},
        {kUniToMacResType, 0, GeneratedTable("umac-0.bin")},
        {kAnsiToUniResType, 0, GeneratedTable("winu-0.bin")},
        {kUniToAnsiResType, 0, GeneratedTable("uwin-0.bin")},
        {kLowerNoAccentResType, 0, GeneratedTable("lwrn.bin")},
        {kLowerAccentResType, 0, GeneratedTable("lwra.bin")},
        {kUpperNoAccentResType, 0, GeneratedTable("uprn.bin")},
        {kUpperAccentResType, 0, GeneratedTable("upra.bin")},
    };
    for (int16_t set = 0; set < kUnicodeSetCount; ++set)
        tables.push_back({kUnicodeSetResType, set, {0, 0}});
    return tables;
}

int32_t FakeLanguageSource::ResolveLanguage(int32_t languageId) {
    return languageId <= 0 ? kLanguageUSEnglish : languageId;
}

// On false the script is left untouched, so the caller must not read it.
bool FakeLanguageSource::LanguageScript(int32_t languageId, int32_t* script) {
    if (languageId != 1041) return false;
    *script = smJapanese;
    return true;
}

VIntlConverterData* FakeLanguageSource::GetConverter(int32_t charsetClass) {
    fRequestedClass = charsetClass;
    // The caller gets a reference of its own, separate from the one the fixture releases in
    // TearDown.
    if (fConverter) fConverter->Retain();
    return fConverter;
}

std::vector<UniChar> Units(std::initializer_list<UniChar> units) {
    return std::vector<UniChar>(units);
}

} // namespace kzcharset

namespace kzcharset {

void CharsetTest::SetUp() {
    // A default manager the process already has (the international root's) is kept aside and
    // given back at the end: the root holds a reference through it and releases it on disposal.
    fPreviousDefault = gDefaultIntlMgr;
    ASSERT_FALSE(fFolder.Path().empty());
    ASSERT_TRUE(InstallResources(fFolder, ApplicationTables()));
}

void CharsetTest::TearDown() {
    // Restored before the releases, so the global does not point at a manager that is already
    // gone.
    gDefaultIntlMgr = fPreviousDefault;
    fPreviousDefault = nullptr;
    // A manager is created after its converter, so going backwards releases the manager first.
    for (auto it = fOwned.rbegin(); it != fOwned.rend(); ++it)
        (*it)->Release();
    fOwned.clear();
}

VIntlConverterData* CharsetTest::ConverterFromImage(int32_t charsetClass,
                                                    const std::vector<uint8_t>& image) {
    // The converter is given a pointer into this copy. When the outer vector grows, the inner
    // vectors are moved and keep their buffers, so earlier pointers stay valid as long as no
    // stored image is changed.
    fImages.push_back(image);
    auto* data = new VIntlConverterData(charsetClass, fImages.back().data(), fImages.back().size());
    fOwned.push_back(data);
    return data;
}

VIntlConverterData* CharsetTest::ConverterFromResources(int32_t charsetClass) {
    // The cast selects the constructor that takes a character pointer rather than an image and its
    // size.
    auto* data = new VIntlConverterData(charsetClass, static_cast<const char*>(nullptr));
    fOwned.push_back(data);
    return data;
}

VIntlMgr* CharsetTest::Manager(VIntlConverterData* converter, int32_t languageId) {
    auto* mgr = new VIntlMgr;
    fOwned.push_back(mgr);
    // The source lives only until this method returns, so the manager must not use it after Init.
    FakeLanguageSource source(converter);
    EXPECT_EQ(0, mgr->Init(languageId, source));
    return mgr;
}

} // namespace kzcharset
