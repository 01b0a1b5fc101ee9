// Helpers of the character-set tests: temporary folders, hand-written table images, table
// resources and a language source standing in for the international root.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "toolbox/system/VIntlMgr.h"

namespace kzcharset {

using kztest::TempFolder;

// The bytes of a fixture written as "size N" and "offset bytes…" lines (hexadecimal).
std::vector<uint8_t> LoadHexFixture(const std::string& name);
// A file of the generated tables.
std::vector<uint8_t> GeneratedTable(const std::string& name);

struct ResourceSpec {
    ResType type;
    int16_t id;
    std::vector<uint8_t> data;
};
// Puts the resources into a new resource file of the folder and makes it current.
bool InstallResources(const TempFolder& folder, const std::vector<ResourceSpec>& resources);
// The generated class-0 tables, case tables of language 0 and four empty 'uset' tables.
std::vector<ResourceSpec> ApplicationTables();

// Answers the ids as they are and hands out one converter.
class FakeLanguageSource : public IIntlLanguageSource {
public:
    explicit FakeLanguageSource(VIntlConverterData* converter) : fConverter(converter) {}
    int32_t ResolveLanguage(int32_t languageId) override;
    // Japanese has its two-byte script; the others take the system's.
    bool LanguageScript(int32_t languageId, int32_t* script) override;
    int32_t MacLanguageForLanguage(int32_t) override { return 0; }
    VIntlConverterData* GetConverter(int32_t charsetClass) override;

    int32_t fRequestedClass = -100;

private:
    VIntlConverterData* fConverter;
};

std::vector<UniChar> Units(std::initializer_list<UniChar> units);

} // namespace kzcharset

#include <gtest/gtest.h>

namespace kzcharset {

// Installs the application's tables as resources and builds managers over given converters.
class CharsetTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A converter over an image the test keeps; released at the end of the test.
    VIntlConverterData* ConverterFromImage(int32_t charsetClass, const std::vector<uint8_t>& image);
    VIntlConverterData* ConverterFromResources(int32_t charsetClass);
    // An initialised manager of the language over the converter; released at the end.
    VIntlMgr* Manager(VIntlConverterData* converter, int32_t languageId = 1033);

    TempFolder fFolder;
    std::vector<IRefCountable*> fOwned;
    std::vector<std::vector<uint8_t>> fImages;
    // The process's default manager before the test, put back by TearDown.
    VIntlMgr* fPreviousDefault = nullptr;
};

} // namespace kzcharset
