/*
 * Tests which file the Process Manager reports for the current process, and which location it
 * gives for that process's bundle. Each test creates files in a temporary folder, names one
 * through SetApplicationFile and turns the reported reference back into a POSIX path to compare.
 * The named file outlasts a single call, so both tests end with ResetForTest to keep it from
 * reaching later tests.
 */
#include <gtest/gtest.h>
#include <kzmac/Files.h>
#include <kzmac/Processes.h>
#include <kzmac/Test.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "TempFolder.h"

namespace {

namespace fs = std::filesystem;

// The POSIX path of the file the Process Manager reports for the current process.
std::string ReportedApplicationFile() {
    ProcessSerialNumber psn;
    if (GetCurrentProcess(&psn) != noErr) return "error";
    FSSpec spec;
    // Zeroing gives the name a length of 0, so a name that is still empty after the call means
    // that the process has no file.
    std::memset(&spec, 0, sizeof spec);
    ProcessInfoRec info;
    std::memset(&info, 0, sizeof info);
    // The caller states the size of the record and supplies the storage for the file spec.
    info.processInfoLength = sizeof info;
    info.processAppSpec = &spec;
    if (GetProcessInformation(&psn, &info) != noErr) return "error";
    if (spec.name[0] == 0) return "";
    FSRef ref;
    uint8_t path[4096] = {0};
    if (FSpMakeFSRef(&spec, &ref) != noErr || FSRefMakePath(&ref, path, sizeof path) != noErr)
        return "error";
    return reinterpret_cast<const char*>(path);
}

TEST(ApplicationFile, ATestNamesTheFileTheCurrentProcessReportsUntilReset) {
    kztest::TempFolder folder("kz-appfile");
    const std::string pattern = folder.Path();
    // The reported paths have symbolic links resolved, so the expected ones are built on the
    // canonical folder.
    const fs::path root = fs::canonical(pattern);
    fs::create_directories(root / "App");
    const fs::path app = root / "App" / "Kz";
    // The temporary stream closes at the end of the statement, leaving a real file of one byte to
    // name.
    std::ofstream(app).put('x');

    const std::string own = ReportedApplicationFile();
    EXPECT_EQ(own, fs::canonical("/proc/self/exe").string());

    kzplat::SetApplicationFile(app.c_str());
    EXPECT_EQ(ReportedApplicationFile(), app.string());
    kzplat::SetApplicationFile(nullptr);
    EXPECT_EQ(ReportedApplicationFile(), own);

    kzplat::SetApplicationFile(app.c_str());
    kzplat::ResetForTest();
    // The general reset must undo the named file just as passing null does.
    EXPECT_EQ(ReportedApplicationFile(), own);

    // A path that names nothing gives a process without a file, never a failure.
    kzplat::SetApplicationFile((root / "missing").c_str());
    EXPECT_EQ(ReportedApplicationFile(), "");
    kzplat::ResetForTest();
}

std::string PathOf(const FSRef& ref) {
    // The buffer is zeroed and its size passed along; a path that cannot be made gives "error",
    // which equals no expected location.
    uint8_t path[4096] = {0};
    return FSRefMakePath(&ref, path, sizeof path) == noErr ? reinterpret_cast<char*>(path)
                                                           : "error";
}

// The bundle location is the bundle folder around Contents/MacOS, else the file itself.
TEST(ApplicationFile, BundleLocationIsTheBundleFolderOrTheFile) {
    kztest::TempFolder folder("kz-appfile");
    const std::string pattern = folder.Path();
    const fs::path root = fs::canonical(pattern);
    fs::create_directories(root / "Kz.app" / "Contents" / "MacOS");
    fs::create_directories(root / "MacOS");
    const struct {
        fs::path file;
        fs::path location;
    } cases[] = {
        {root / "Kz.app" / "Contents" / "MacOS" / "Kz", root / "Kz.app"},
        {root / "MacOS" / "Kz", root / "MacOS" / "Kz"}, // no Contents folder above
        {root / "Kz", root / "Kz"},
    };
    ProcessSerialNumber self;
    ASSERT_EQ(GetCurrentProcess(&self), noErr);
    for (const auto& c : cases) {
        // The file must exist before it is named, since a missing one gives an error, as checked
        // after the loop.
        std::ofstream(c.file).put('x');
        kzplat::SetApplicationFile(c.file.c_str());
        FSRef ref;
        ASSERT_EQ(GetProcessBundleLocation(&self, &ref), noErr) << c.file;
        EXPECT_EQ(PathOf(ref), c.location.string());
    }
    kzplat::SetApplicationFile((root / "missing").c_str());
    FSRef ref;
    EXPECT_NE(GetProcessBundleLocation(&self, &ref), noErr);
    // This serial number is not the current process, so the answer is procNotFound even though the
    // request is well formed.
    const ProcessSerialNumber desktop = {1, 0};
    EXPECT_EQ(GetProcessBundleLocation(&desktop, &ref), procNotFound);
    EXPECT_EQ(GetProcessBundleLocation(&self, nullptr), paramErr);
    kzplat::ResetForTest();
}

} // namespace
