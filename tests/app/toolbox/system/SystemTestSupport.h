// A temporary folder holding resource maps written by a test, one of which can stand as the
// application's resource file.
#pragma once

#include <gtest/gtest.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Bytes.h"
#include "TempFolder.h"
#include "toolbox/core/ApplicationResFile.h"
#include "toolbox/core/VByteString.h"
#include "toolbox/system/VResourceFile.h"

namespace kzsystest {

using Bytes = kztest::Bytes;

struct ResourceEntry {
    ResType type;
    int16_t id;
    Bytes data;
};

class ResourceFolder {
public:
    ResourceFolder() : fTemp("kzsys"), fFolder(fTemp.Path()) {}
    ~ResourceFolder() {
        SetApplicationResFileSource(nullptr);
        sApp = nullptr;
        fApp.reset();
        for (short ref : fOpened)
            CloseResFile(ref);
    }
    ResourceFolder(const ResourceFolder&) = delete;
    ResourceFolder& operator=(const ResourceFolder&) = delete;

    // Writes the map and opens it on top of the chain as the application's resource file.
    void UseAsApplicationFile(const std::vector<ResourceEntry>& entries) {
        const std::string path = fFolder + "/app.rsrc";
        ASSERT_EQ(kzplat::CreateResFileAtPath(path.c_str()), 0);
        short ref = kzplat::OpenResFileAtPath(path.c_str(), fsRdWrPerm);
        ASSERT_GE(ref, 0);
        fOpened.push_back(ref);
        fApp = std::make_unique<VMacResFile>(ref);
        for (const ResourceEntry& e : entries)
            ASSERT_EQ(fApp->AddResource(e.type, e.id, nullptr, e.data.data(),
                                        static_cast<int32_t>(e.data.size())),
                      e.id);
        sApp = fApp.get();
        SetApplicationResFileSource([]() -> VResourceReader* { return sApp; });
    }

private:
    static inline VResourceFile* sApp = nullptr;
    kztest::TempFolder fTemp;
    std::string fFolder;
    std::vector<short> fOpened;
    std::unique_ptr<VMacResFile> fApp;
};

} // namespace kzsystest
