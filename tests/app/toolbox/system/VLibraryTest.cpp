#include <gtest/gtest.h>
#include <kzmac/Files.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "TempFolder.h"
#include "toolbox/core/VByteString.h"
#include "toolbox/system/VFile.h"
#include "toolbox/system/VFolder.h"
#include "toolbox/system/VLibrary.h"

namespace {

namespace fs = std::filesystem;

const fs::path kExecutable = KZ_TEST_CODE_EXECUTABLE;
// TestCode.bundle/Contents/MacOS/TestCode
const fs::path kBundle = kExecutable.parent_path().parent_path().parent_path();

using AnswerFn = int (*)(int);

FSSpec SpecOf(const fs::path& path) {
    FSSpec spec{};
    FSRef ref;
    EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const uint8_t*>(path.c_str()), &ref, nullptr), noErr)
        << path;
    EXPECT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr), noErr);
    return spec;
}

std::string NameOf(const FSSpec& spec) {
    return std::string(reinterpret_cast<const char*>(spec.name + 1), spec.name[0]);
}

std::string NameOf(const VFile* file) {
    FSSpec spec{};
    file->GetFSSpec(&spec);
    return NameOf(spec);
}

void SetHasBundle(const FSSpec& spec) {
    FInfo info{};
    ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
    info.fdFlags |= kHasBundle;
    ASSERT_EQ(FSpSetFInfo(&spec, &info), noErr);
}

class LibraryTest : public ::testing::Test {
protected:
    kztest::TempFolder fTemp{"kzlibrary"};
    fs::path dir = fTemp.Path();
};

TEST_F(LibraryTest, BundleFolderLoadsAsBundleAndFindsItsFunctionByName) {
    auto* library = new VLibrary(SpecOf(kBundle));
    ASSERT_NE(library, nullptr);
    EXPECT_TRUE(library->IsLoaded());
    EXPECT_EQ(library->GetKind(), kLibraryBundle);
    ASSERT_NE(library->GetFile(), nullptr);
    EXPECT_EQ(NameOf(library->GetFile()), "TestCode.bundle");

    auto answer = reinterpret_cast<AnswerFn>(library->GetSymbolByCString("KzTestAnswer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(20), 41);
    uint8_t buffer[33] = {0};
    VMacStrInMem name(buffer, 31);
    ASSERT_TRUE(name.FromMacCString("KzTestAnswer"));
    EXPECT_EQ(library->GetSymbol(name), reinterpret_cast<void*>(answer));

    const char* const absent[] = {"kzTestCounter", "NoSuchFunction", "malloc", ""};
    for (const char* n : absent)
        EXPECT_EQ(library->GetSymbolByCString(n), nullptr) << n;

    // The code stays in the process after the library lets the bundle go.
    library->Unload();
    EXPECT_FALSE(library->IsLoaded());
    EXPECT_EQ(library->GetSymbolByCString("KzTestAnswer"), nullptr);
    EXPECT_EQ(answer(1), 3);
    delete library;
}

TEST_F(LibraryTest, LoadsFromFolderAndFileObjects) {
    FSRef ref;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const uint8_t*>(kBundle.c_str()), &ref, nullptr),
              noErr);
    VFolder folder(ref);
    VLibrary bundle(folder);
    EXPECT_EQ(bundle.GetKind(), kLibraryBundle);
    EXPECT_NE(bundle.GetSymbolByCString("KzTestAnswer"), nullptr);

    fs::copy_file(kExecutable, dir / "Object.ppc");
    VFile file(SpecOf(dir / "Object.ppc"), 0, 0);
    VLibrary fragment(file);
    EXPECT_EQ(fragment.GetKind(), kLibraryFragment);
    EXPECT_NE(fragment.GetSymbolByCString("KzTestAnswer"), nullptr);
    EXPECT_EQ(NameOf(fragment.GetFile()), "Object.ppc");
}

TEST_F(LibraryTest, PlainFilesLoadAsFragmentsWithOrWithoutTheBundleFlag) {
    struct {
        const char* name;
        bool hasBundle;
        bool code;
        VLibraryKind kind;
    } const cases[] = {
        {"Plain.ppc", false, true, kLibraryFragment},
        {"Flagged.ppc", true, true, kLibraryFragment},
        {"Text.ppc", false, false, kLibraryNothing},
        {"FlaggedText.ppc", true, false, kLibraryNothing},
    };
    for (const auto& c : cases) {
        const fs::path path = dir / c.name;
        if (c.code)
            fs::copy_file(kExecutable, path);
        else
            std::ofstream(path) << "no code here";
        const FSSpec spec = SpecOf(path);
        if (c.hasBundle) SetHasBundle(spec);

        VLibrary library(spec);
        EXPECT_EQ(library.GetKind(), c.kind) << c.name;
        EXPECT_EQ(library.IsLoaded(), c.code) << c.name;
        ASSERT_NE(library.GetFile(), nullptr);
        EXPECT_EQ(NameOf(library.GetFile()), c.name);
        auto answer = reinterpret_cast<AnswerFn>(library.GetSymbolByCString("KzTestAnswer"));
        EXPECT_EQ(answer != nullptr, c.code) << c.name;
        if (answer) {
            EXPECT_EQ(answer(5), 11);
        }
        EXPECT_EQ(library.GetSymbolByCString("kzTestCounter"), nullptr) << c.name;
        EXPECT_EQ(library.GetSymbolByCString("malloc"), nullptr) << c.name;
    }
}

TEST_F(LibraryTest, WhatCannotBeLoadedLeavesNothingLoaded) {
    fs::create_directories(dir / "Empty.bundle");
    fs::create_directories(dir / "NoCode.bundle/Contents/MacOS");
    std::ofstream(dir / "NoCode.bundle/Contents/Info.plist")
        << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleExecutable</key>"
           "<string>Missing</string></dict></plist>";
    std::ofstream(dir / "Gone.bundle") << "";
    const FSSpec gone = SpecOf(dir / "Gone.bundle");
    fs::remove(dir / "Gone.bundle");

    const FSSpec specs[] = {SpecOf(dir / "Empty.bundle"), SpecOf(dir / "NoCode.bundle"), gone};
    for (const FSSpec& spec : specs) {
        VLibrary library(spec);
        EXPECT_EQ(library.GetKind(), kLibraryNothing) << NameOf(spec);
        EXPECT_FALSE(library.IsLoaded());
        EXPECT_EQ(library.GetLastError(), 0);
        EXPECT_EQ(library.GetSymbolByCString("KzTestAnswer"), nullptr);
        // The file is kept for a named FSSpec, loaded or not.
        ASSERT_NE(library.GetFile(), nullptr);
        if (NameOf(spec) != "Gone.bundle") { // a missing file resolves to no name
            EXPECT_EQ(NameOf(library.GetFile()), NameOf(spec));
        }
    }

    // No name, no file.
    VLibrary unnamed(FSSpec{});
    EXPECT_FALSE(unnamed.IsLoaded());
    EXPECT_EQ(unnamed.GetFile(), nullptr);
}

TEST_F(LibraryTest, UnloadingTwiceIsHarmlessAndReloadingWorks) {
    fs::copy_file(kExecutable, dir / "Twice.ppc");
    VLibrary library(SpecOf(dir / "Twice.ppc"));
    ASSERT_EQ(library.GetKind(), kLibraryFragment);
    for (int round = 0; round < 2; ++round) {
        library.Unload();
        EXPECT_EQ(library.GetLastError(), 0);
        EXPECT_EQ(library.GetKind(), kLibraryNothing);
        EXPECT_EQ(library.GetFile(), nullptr);
        EXPECT_EQ(library.GetSymbolByCString("KzTestAnswer"), nullptr);
    }
    library.Load(SpecOf(kBundle));
    EXPECT_EQ(library.GetKind(), kLibraryBundle);
    library.Load(SpecOf(dir / "Twice.ppc"));
    EXPECT_EQ(library.GetKind(), kLibraryFragment);
    EXPECT_NE(library.GetSymbolByCString("KzTestAnswer"), nullptr);
}

TEST_F(LibraryTest, BadNamesFindNothing) {
    fs::copy_file(kExecutable, dir / "Names.ppc");
    const FSSpec specs[] = {SpecOf(kBundle), SpecOf(dir / "Names.ppc")};
    // Clipped to 255 characters, a longer name could match some other export.
    const std::string tooLong = "KzTestAnswer" + std::string(300, 'x');
    for (const FSSpec& spec : specs) {
        VLibrary library(spec);
        ASSERT_TRUE(library.IsLoaded()) << NameOf(spec);
        EXPECT_EQ(library.GetSymbolByCString(nullptr), nullptr);
        EXPECT_EQ(library.GetSymbolByCString(tooLong.c_str()), nullptr);
        EXPECT_EQ(library.GetSymbolByCString(std::string(255, 'y').c_str()), nullptr);
    }
}

} // namespace
