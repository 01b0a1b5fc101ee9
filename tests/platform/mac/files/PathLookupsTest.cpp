// How many times the file calls look a path up on the disk: this program stands in front of the
// C library's stat and lstat (its own definitions win over the library's) and counts the paths
// they are given while a call runs. A call that finds a folder and an item in it looks each of
// them up once; what it answers is what those look-ups said.
#include <dlfcn.h>
#include <kzmac/CFString.h>
#include <kzmac/CFURL.h>
#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "FileFixtures.h"

namespace {

// Off except while LookupsOf runs its call, so the look-ups of fixtures and path helpers around it
// stay out of the count. It is atomic because stat and lstat can be called from any thread.
std::atomic<bool> gCounting{false};
std::mutex gPathsLock;
std::map<std::string, int> gPaths;

// Leaves before taking the lock when nothing is being counted. A null path is dropped here too,
// since a std::string key can't be made from one.
void Seen(const char* path) {
    if (!gCounting.load() || !path) return;
    std::lock_guard<std::mutex> hold(gPathsLock);
    ++gPaths[path];
}

template <typename F> F Next(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

int stat(const char* path, struct stat* out) noexcept {
    static auto real = Next<int (*)(const char*, struct stat*)>("stat");
    // Counted before the real call and whatever it answers, so a look-up of a path that doesn't
    // exist counts as well.
    Seen(path);
    return real(path, out);
}

int lstat(const char* path, struct stat* out) noexcept {
    static auto real = Next<int (*)(const char*, struct stat*)>("lstat");
    Seen(path);
    return real(path, out);
}

} // extern "C"

namespace {

using kztest::FileTest;

// The paths looked up while the call ran, with how many times each was.
std::map<std::string, int> LookupsOf(const std::function<void()>& call) {
    {
        // This lock must end with its block: Seen takes the same mutex during the call, and
        // holding it here would deadlock.
        std::lock_guard<std::mutex> hold(gPathsLock);
        gPaths.clear();
    }
    gCounting = true;
    call();
    gCounting = false;
    std::lock_guard<std::mutex> hold(gPathsLock);
    return gPaths;
}

class PathLookups : public FileTest {
protected:
    void SetUp() override {
        FileTest::SetUp();
        fFolder = Ref(dir_);
        fItem = CreateFile("item");
        FSCatalogInfo info{};
        ASSERT_EQ(FSGetCatalogInfo(&fItem, kFSCatInfoNodeID | kFSCatInfoVolume, &info, nullptr,
                                   &fSpec, nullptr),
                  noErr);
        // Reuses info, so nodeID now holds the folder's ID, no longer the item's.
        ASSERT_EQ(FSGetCatalogInfo(&fFolder, kFSCatInfoNodeID, &info, nullptr, nullptr, nullptr),
                  noErr);
        fFolderId = int32_t(info.nodeID);
    }

    FSRef fFolder{};
    FSRef fItem{};
    FSSpec fSpec{};
    int32_t fFolderId = 0;
};

TEST_F(PathLookups, TheSpecOfAnItemLooksUpItsFolderAndItOnce) {
    FSSpec made{};
    // A Pascal string: the first byte is the length, 4, and no null ends it.
    const unsigned char name[] = {4, 'i', 't', 'e', 'm'};
    const auto seen =
        LookupsOf([&] { EXPECT_EQ(FSMakeFSSpec(fSpec.vRefNum, fFolderId, name, &made), noErr); });
    EXPECT_EQ(seen, (std::map<std::string, int>{{dir_, 1}, {P("item"), 1}}));
    EXPECT_EQ(+made.vRefNum, +fSpec.vRefNum);
    EXPECT_EQ(+made.parID, +fSpec.parID);
    // Compares the length byte and the name, 4 + 1 = 5 bytes here; what lies behind them in the
    // field is not compared.
    EXPECT_EQ(0, std::memcmp(made.name, fSpec.name, fSpec.name[0] + 1u));
}

TEST_F(PathLookups, CallsOnAnItemsSpecLookUpEachPathOnce) {
    struct Case {
        const char* what;
        std::function<OSErr(const FSSpec&)> call;
    };
    const Case cases[] = {
        {"FSpMakeFSRef",
         [](const FSSpec& s) {
             FSRef ref{};
             return FSpMakeFSRef(&s, &ref);
         }},
        {"FSpOpenDF",
         [](const FSSpec& s) {
             int16_t refNum = 0;
             const OSErr err = FSpOpenDF(&s, fsRdPerm, &refNum);
             if (err == noErr) FSClose(refNum);
             return err;
         }},
    };
    for (const Case& c : cases) {
        // Starts as something other than noErr, so the check below can't pass on a value the call
        // never set.
        OSErr err = 1;
        const auto seen = LookupsOf([&] { err = c.call(fSpec); });
        EXPECT_EQ(err, noErr) << c.what;
        for (const auto& [path, times] : seen)
            EXPECT_EQ(times, 1) << c.what << " looked up " << path << " " << times << " times";
        // Without this check a call that looked up nothing would pass, as the loop above would
        // have no entries to test.
        EXPECT_EQ(seen.count(P("item")), 1u) << c.what;
    }
}

TEST_F(PathLookups, AnItemsSpecFoundInAnotherCaseIsLookedUpAsFound) {
    FSSpec upper = fSpec;
    const unsigned char name[] = {4, 'I', 'T', 'E', 'M'};
    // Copies five bytes, the length and four letters; volume and parent stay those of the real
    // item.
    std::memcpy(upper.name, name, sizeof name);
    FSRef ref{};
    const auto seen = LookupsOf([&] { EXPECT_EQ(FSpMakeFSRef(&upper, &ref), noErr); });
    // count only tells that the path was looked up at least once, while the next line demands
    // exactly one look-up of the name as it is on the disk.
    EXPECT_EQ(seen.count(P("ITEM")), 1u);
    EXPECT_EQ(seen.at(P("item")), 1);
    EXPECT_EQ(PathOf(ref), P("item"));
}

TEST_F(PathLookups, ReferenceCallsLookUpTheItemAndItsFolderOnce) {
    FSCatalogInfo info{};
    FSSpec spec{};
    FSRef parent{}, child{};
    auto seen = LookupsOf([&] {
        EXPECT_EQ(FSGetCatalogInfo(&fItem, kFSCatInfoNodeID | kFSCatInfoParentDirID, &info, nullptr,
                                   &spec, &parent),
                  noErr);
    });
    // Comparing the whole map also fails on a look-up of any third path.
    EXPECT_EQ(seen, (std::map<std::string, int>{{dir_, 1}, {P("item"), 1}}));
    EXPECT_EQ(int32_t(info.parentDirID), fFolderId);
    EXPECT_EQ(+spec.parID, fFolderId);
    EXPECT_EQ(PathOf(parent), dir_);

    const std::vector<UniChar> name = kztest::U("item");
    seen = LookupsOf([&] {
        EXPECT_EQ(FSMakeFSRefUnicode(&fFolder, UniCharCount(name.size()), name.data(), 0, &child),
                  noErr);
    });
    EXPECT_EQ(seen, (std::map<std::string, int>{{dir_, 1}, {P("item"), 1}}));
    EXPECT_EQ(PathOf(child), P("item"));
}

TEST_F(PathLookups, AURLOfAReferenceLooksTheItemUpOnce) {
    for (const FSRef& ref : {fItem, fFolder}) {
        // Taken before the counted call, so that look-ups made by PathOf itself don't show in
        // seen.
        const std::string path = PathOf(ref);
        CFURLRef url = nullptr;
        const auto seen = LookupsOf([&] { url = CFURLCreateFromFSRef(nullptr, &ref); });
        ASSERT_NE(url, nullptr);
        EXPECT_EQ(seen, (std::map<std::string, int>{{path, 1}}));
        CFStringRef text = CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle);
        char back[1024] = {0};
        ASSERT_TRUE(CFStringGetCString(text, back, sizeof back, kCFStringEncodingUTF8));
        EXPECT_EQ(std::string(back), path);
        // Both come from Create and Copy calls, so the test owns them and releases each in every
        // round.
        CFRelease(text);
        CFRelease(url);
    }
}

} // namespace
