// Names that an FSSpec's 63 Mac Roman characters cannot hold: every on-disk name (UTF-8
// precomposed or decomposed, CJK, a byte that is not UTF-8, up to 255 bytes) reaches the file
// system exactly through FSSpecs, their stand-ins, names derived from those, and the
// UTF-16 names of the catalog.
#include "FileFixtures.h"

#include <kzmac/PathNames.h>
#include <kzmac/StoredFields.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

using namespace kztest;

namespace {

// The names in a folder as readdir gives their bytes, without "." and "..", sorted.
std::vector<std::string> DiskNames(const std::string& folder) {
    std::vector<std::string> out;
    DIR* d = ::opendir(folder.c_str());
    if (!d) return out;
    while (const dirent* e = ::readdir(d)) {
        const std::string n = e->d_name;
        if (n != "." && n != "..") out.push_back(n);
    }
    ::closedir(d);
    std::sort(out.begin(), out.end());
    return out;
}

bool HasName(const std::string& folder, const std::string& name) {
    const std::vector<std::string> names = DiskNames(folder);
    return std::find(names.begin(), names.end(), name) != names.end();
}

void MakeFile(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    ::close(fd);
}

std::string Repeat(char c, size_t n) {
    return std::string(n, c);
}

std::string PathOfSpec(const FSSpec& spec) {
    uint8_t buf[4200] = {0};
    if (FSpMakePath(&spec, buf, sizeof buf) != noErr) return std::string();
    return reinterpret_cast<const char*>(buf);
}

std::string NameOf(const FSSpec& spec) {
    return std::string(reinterpret_cast<const char*>(spec.name + 1), spec.name[0]);
}

struct NameCase {
    const char* label;
    std::string disk;
    bool macRoman; // Mac Roman holds the name exactly (in up to 255 characters)
};

std::vector<NameCase> NameCases() {
    return {
        {"ascii 63", Repeat('a', 59) + ".KzD", true},
        {"ascii 64", Repeat('b', 60) + ".KzD", true},
        {"ascii 200", Repeat('c', 196) + ".KzD", true},
        {"ascii 253", Repeat('d', 249) + ".KzD", true},
        {"precomposed",
         "N\xC3\xB6uv\xC3\xA9"
         "au.KzD",
         true},
        {"decomposed",
         "Donne\xCC\x81"
         "es.KzD",
         false},
        {"cjk", "\xE6\x97\xA5\xE6\x9C\xAC.KzD", false},
        {"latin-1 byte", "Lat\xE9.KzD", false},
        {"slash in an HFS name", "a:b.KzD", true},
        {"a mark and digits", "x#000001.KzD", true},
    };
}

class LongNames : public FileTest, public ::testing::WithParamInterface<NameCase> {};

// An existing file: its FSSpec leads to it, to its bytes and back to its path.
TEST_P(LongNames, AnExistingFileOpensThroughItsSpecification) {
    const NameCase& c = GetParam();
    MakeFile(P(c.disk), "content");
    FSSpec spec{};
    ASSERT_EQ(FSPathMakeFSSpec(reinterpret_cast<const uint8_t*>(P(c.disk).c_str()), &spec), noErr);
    EXPECT_LE(spec.name[0], 63);
    EXPECT_EQ(PathOfSpec(spec), P(c.disk));
    int16_t ref = 0;
    ASSERT_EQ(FSpOpenDF(&spec, fsRdPerm, &ref), noErr);
    char buf[16] = {0};
    int32_t count = 7;
    EXPECT_EQ(FSRead(ref, &count, buf), noErr);
    EXPECT_EQ(std::string(buf, 7), "content");
    FSClose(ref);
    // The same through the catalog's FSSpec of the file.
    FSRef fref = Ref(P(c.disk));
    FSSpec fromCatalog{};
    ASSERT_EQ(FSGetCatalogInfo(&fref, kFSCatInfoNone, nullptr, nullptr, &fromCatalog, nullptr),
              noErr);
    EXPECT_EQ(PathOfSpec(fromCatalog), P(c.disk));
}

// A file that does not exist: made from its FSSpec, it has exactly the name given.
TEST_P(LongNames, ANewFileGetsExactlyTheNameGiven) {
    const NameCase& c = GetParam();
    FSSpec spec{};
    ASSERT_EQ(FSPathMakeFSSpec(reinterpret_cast<const uint8_t*>(P(c.disk).c_str()), &spec), fnfErr);
    ASSERT_EQ(FSpCreate(&spec, FourCharCodeOf("Kz06"), FourCharCodeOf("dat5"), 0), noErr);
    EXPECT_TRUE(HasName(dir_, c.disk));
    EXPECT_TRUE(HasName(dir_, "._" + c.disk)); // its companion beside it
    FInfo info{};
    ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
    EXPECT_EQ(info.fdType, OSType(FourCharCodeOf("dat5")));
    EXPECT_EQ(DiskNames(dir_).size(), 2u);
}

// The whole name in Mac Roman is there exactly when Mac Roman holds it; a stand-in never is.
TEST_P(LongNames, TheWholeNameIsGivenOnlyWhenMacRomanHoldsIt) {
    const NameCase& c = GetParam();
    FSSpec spec{};
    ASSERT_EQ(FSPathMakeFSSpec(reinterpret_cast<const uint8_t*>(P(c.disk).c_str()), &spec), fnfErr);
    Str255 whole = {0};
    const OSErr err = FSpGetFullName(&spec, whole);
    if (!c.macRoman) {
        EXPECT_EQ(err, bdNamErr);
        return;
    }
    ASSERT_EQ(err, noErr);
    // Back from Mac Roman, in the folder, the name leads to the same file.
    FSSpec again{};
    const FSRef folder = Ref(dir_);
    FSCatalogInfo info{};
    ASSERT_EQ(FSGetCatalogInfo(&folder, kFSCatInfoNodeID | kFSCatInfoVolume, &info, nullptr,
                               nullptr, nullptr),
              noErr);
    EXPECT_EQ(FSMakeFSSpec(info.volume, int32_t(info.nodeID), whole, &again), fnfErr);
    EXPECT_EQ(PathOfSpec(again), P(c.disk));
}

// A name derived from the FSSpec's name (its extension replaced, as the companions of a
// database are named) is the long name's stem with the new extension.
TEST_P(LongNames, AChangedExtensionKeepsTheStem) {
    const NameCase& c = GetParam();
    FSSpec spec{};
    ASSERT_EQ(FSPathMakeFSSpec(reinterpret_cast<const uint8_t*>(P(c.disk).c_str()), &spec), fnfErr);
    std::string name = NameOf(spec);
    ASSERT_EQ(name.substr(name.size() - 4), ".KzD");
    name.replace(name.size() - 3, 3, "KzR");
    Str255 companion;
    companion[0] = uint8_t(name.size());
    std::memcpy(companion + 1, name.data(), name.size());
    FSSpec derived{};
    ASSERT_EQ(FSMakeFSSpec(spec.vRefNum, spec.parID, companion, &derived), fnfErr);
    ASSERT_EQ(FSpCreate(&derived, FourCharCodeOf("Kz06"), FourCharCodeOf("dat5"), 0), noErr);
    const std::string want = c.disk.substr(0, c.disk.size() - 3) + "KzR";
    EXPECT_TRUE(HasName(dir_, want)) << c.label;
}

// The catalog's UTF-16 name of any on-disk name leads back to exactly its bytes.
TEST_P(LongNames, TheCatalogsUnicodeNameLeadsBackToTheBytes) {
    const NameCase& c = GetParam();
    MakeFile(P(c.disk), "x");
    FSRef ref = Ref(P(c.disk)), parent{};
    HFSUniStr255 name{};
    ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, &name, nullptr, &parent), noErr);
    FSRef found{};
    ASSERT_EQ(FSMakeFSRefUnicode(&parent, name.length, name.unicode, 0, &found), noErr);
    EXPECT_EQ(PathOf(found), P(c.disk));
    // Made again under that name elsewhere, the file has the same bytes.
    ASSERT_EQ(::mkdir(P("other").c_str(), 0755), 0);
    FSRef other = Ref(P("other")), made{};
    ASSERT_EQ(FSCreateFileUnicode(&other, name.length, name.unicode, 0, nullptr, &made, nullptr),
              noErr);
    EXPECT_TRUE(HasName(P("other"), c.disk)) << c.label;
}

// One name of a full path and whether it is the whole name.
struct PathPart {
    std::string name;
    bool exact;
    bool operator==(const PathPart&) const = default;
};

// The names of the path as a walk up the folders gives them, one look-up a folder: each item's
// whole name, then its folder's FSSpec, up to the volume.
std::vector<PathPart> WalkedNames(const FSSpec& spec) {
    std::vector<PathPart> out;
    FSSpec item = spec;
    for (int depth = 0; depth < 256; ++depth) {
        Str255 name = {0};
        const OSErr err = FSpGetFullName(&item, name);
        if (err != noErr && err != bdNamErr) return {};
        out.insert(out.begin(),
                   PathPart{std::string(reinterpret_cast<char*>(name + 1), name[0]), err == noErr});
        if (static_cast<uint32_t>(item.parID) == fsRtParID) return out;
        FSSpec parent{};
        if (FSMakeFSSpec(item.vRefNum, item.parID, nullptr, &parent) != noErr) return {};
        item = parent;
    }
    return {};
}

void AppendPart(ConstStr255Param name, Boolean exact, void* parts) {
    static_cast<std::vector<PathPart>*>(parts)->push_back(
        PathPart{std::string(reinterpret_cast<const char*>(name + 1), name[0]), exact != 0});
}

// The path's names from one look-up of the item are the names the walk up the folders gives,
// with the name in a folder of the path and as the item (made or not).
TEST_P(LongNames, ThePathsNamesAreTheNamesOfTheWalkUpTheFolders) {
    const NameCase& c = GetParam();
    ASSERT_EQ(::mkdir(P(c.disk).c_str(), 0755), 0);
    MakeFile(P(c.disk) + "/inner.KzD", "x");
    ASSERT_EQ(::mkdir(P("sub").c_str(), 0755), 0);
    const std::string items[] = {P(c.disk) + "/inner.KzD", P(c.disk) + "/missing.KzD",
                                 P("sub/" + c.disk)};
    for (const std::string& path : items) {
        FSSpec spec{};
        const OSErr made = FSPathMakeFSSpec(reinterpret_cast<const uint8_t*>(path.c_str()), &spec);
        ASSERT_TRUE(made == noErr || made == fnfErr) << path;
        std::vector<PathPart> parts;
        ASSERT_EQ(KzGetPathNames(&spec, AppendPart, &parts), noErr) << path;
        EXPECT_EQ(parts, WalkedNames(spec)) << path;
        ASSERT_GE(parts.size(), 3u);
        // The name under test, in its folder or as the item, is whole exactly when Mac Roman
        // holds it.
        const PathPart& named = path == items[2] ? parts.back() : parts[parts.size() - 2];
        EXPECT_EQ(named.exact, c.macRoman) << path;
    }
}

// The catalog names of a walk up the folders, the item's first: each named by FSGetCatalogInfo
// and stepped to its parent, up to the volume's root folder.
std::vector<std::u16string> CatalogWalk(FSRef ref) {
    std::vector<std::u16string> out;
    for (int depth = 0; depth < 256; ++depth) {
        FSCatalogInfo info{};
        HFSUniStr255 name{};
        FSRef parent{};
        if (FSGetCatalogInfo(&ref, kFSCatInfoNodeID, &info, &name, nullptr, &parent) != noErr)
            return {};
        out.emplace_back(reinterpret_cast<const char16_t*>(name.unicode), name.length);
        if (info.nodeID == fsRtDirID) return out;
        ref = parent;
    }
    return {};
}

void AppendCatalogName(const HFSUniStr255* name, void* names) {
    static_cast<std::vector<std::u16string>*>(names)->emplace_back(
        reinterpret_cast<const char16_t*>(name->unicode), name->length);
}

// The catalog names up from an item, from one look-up of it, are those of the walk up the
// catalog, for an item in a folder of the name, the folder itself and an item of the name.
TEST_P(LongNames, TheCatalogNamesUpAreTheNamesOfTheCatalogWalk) {
    const NameCase& c = GetParam();
    ASSERT_EQ(::mkdir(P(c.disk).c_str(), 0755), 0);
    MakeFile(P(c.disk) + "/inner.KzD", "x");
    ASSERT_EQ(::mkdir(P("sub").c_str(), 0755), 0);
    MakeFile(P("sub/" + c.disk), "x");
    for (const std::string& path : {P(c.disk) + "/inner.KzD", P(c.disk), P("sub/" + c.disk)}) {
        FSRef ref{};
        ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const uint8_t*>(path.c_str()), &ref, nullptr),
                  noErr)
            << path;
        std::vector<std::u16string> names;
        ASSERT_EQ(KzGetCatalogNamesUp(&ref, AppendCatalogName, &names), noErr) << path;
        EXPECT_EQ(names, CatalogWalk(ref)) << path;
        ASSERT_GE(names.size(), 3u);
    }
}

// The root folder of a volume is its volume's name alone; an item gone answers the look-up's
// error and names nothing.
TEST_F(FileTest, TheCatalogNamesUpOfARootAndOfAGoneItem) {
    FSRef root{};
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const uint8_t*>("/"), &root, nullptr), noErr);
    std::vector<std::u16string> names;
    ASSERT_EQ(KzGetCatalogNamesUp(&root, AppendCatalogName, &names), noErr);
    EXPECT_EQ(names, CatalogWalk(root));
    EXPECT_EQ(names.size(), 1u);
    MakeFile(P("gone.KzD"), "x");
    FSRef gone{};
    ASSERT_EQ(
        FSPathMakeRef(reinterpret_cast<const uint8_t*>(P("gone.KzD").c_str()), &gone, nullptr),
        noErr);
    ASSERT_EQ(::unlink(P("gone.KzD").c_str()), 0);
    names.clear();
    EXPECT_EQ(KzGetCatalogNamesUp(&gone, AppendCatalogName, &names), fnfErr);
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(KzGetCatalogNamesUp(&gone, nullptr, &names), paramErr);
}

// An FSSpec whose folder is gone answers the look-up's error and names nothing.
TEST_F(FileTest, ThePathsNamesOfAGoneFolderAreNone) {
    ASSERT_EQ(::mkdir(P("gone").c_str(), 0755), 0);
    FSSpec spec{};
    ASSERT_EQ(FSPathMakeFSSpec(reinterpret_cast<const uint8_t*>(P("gone/a.KzD").c_str()), &spec),
              fnfErr);
    ASSERT_EQ(::rmdir(P("gone").c_str()), 0);
    std::vector<PathPart> parts;
    EXPECT_EQ(KzGetPathNames(&spec, AppendPart, &parts), dirNFErr);
    EXPECT_TRUE(parts.empty());
    EXPECT_EQ(KzGetPathNames(&spec, nullptr, &parts), paramErr);
}

// The folder of names that are exactly their on-disk names is found in one pass; a name in
// another case, a link, a file or a missing name on the way is none (the name-by-name look-up
// decides those).
TEST_F(FileTest, TheFolderOfExactNamesIsFoundOnlyWhenEveryNameIsExact) {
    ASSERT_EQ(::mkdir(P("a").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(P("a/Bee").c_str(), 0755), 0);
    MakeFile(P("a/file"), "x");
    ASSERT_EQ(::symlink(P("a").c_str(), P("link").c_str()), 0);
    struct Case {
        std::vector<std::string> names;
        OSErr want;
    } cases[] = {
        {{}, noErr},
        {{"a"}, noErr},
        {{"a", "Bee"}, noErr},
        {{"a", "bee"}, dirNFErr},
        {{"link"}, dirNFErr},
        {{"link", "Bee"}, dirNFErr},
        {{"a", "file"}, dirNFErr},
        {{"a", "missing"}, dirNFErr},
        {{".."}, dirNFErr},
    };
    const FSRef base = Ref(dir_);
    for (const Case& c : cases) {
        std::vector<std::array<unsigned char, 256>> names(c.names.size());
        std::vector<const unsigned char*> pointers;
        for (size_t i = 0; i < c.names.size(); ++i) {
            names[i][0] = static_cast<unsigned char>(c.names[i].size());
            std::memcpy(names[i].data() + 1, c.names[i].data(), c.names[i].size());
            pointers.push_back(names[i].data());
        }
        FSRef folder{};
        std::string label;
        for (const std::string& n : c.names)
            label += "/" + n;
        ASSERT_EQ(KzFolderOfExactNames(&base, pointers.data(), uint32_t(pointers.size()), &folder),
                  c.want)
            << label;
        if (c.want == noErr) {
            EXPECT_EQ(PathOf(folder), dir_ + label) << label;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Names, LongNames, ::testing::ValuesIn(NameCases()),
                         [](const ::testing::TestParamInfo<NameCase>& info) {
                             std::string n = info.param.label;
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

// A file name of 254 or 255 bytes leaves no room for its companion's "._": it is refused before
// anything is made; an existing one opens (it has no companion).
TEST_F(FileTest, AFileNameWithoutRoomForItsCompanionIsRefused) {
    for (size_t length : {254u, 255u}) {
        const std::string name = Repeat('z', length - 4) + ".KzD";
        FSSpec spec{};
        ASSERT_EQ(FSPathMakeFSSpec(reinterpret_cast<const uint8_t*>(P(name).c_str()), &spec),
                  fnfErr);
        EXPECT_EQ(FSpCreate(&spec, FourCharCodeOf("Kz06"), FourCharCodeOf("dat5"), 0), bdNamErr)
            << length;
        EXPECT_TRUE(DiskNames(dir_).empty()) << length;
        MakeFile(P(name), "old");
        ASSERT_EQ(FSPathMakeFSSpec(reinterpret_cast<const uint8_t*>(P(name).c_str()), &spec),
                  noErr);
        int16_t ref = 0;
        EXPECT_EQ(FSpOpenDF(&spec, fsRdPerm, &ref), noErr) << length;
        FSClose(ref);
        FInfo info{};
        EXPECT_EQ(FSpGetFInfo(&spec, &info), noErr);
        EXPECT_EQ(info.fdType, OSType(0));
        ASSERT_EQ(::unlink(P(name).c_str()), 0);
    }
    // A folder needs no companion: 255 bytes is a folder's name.
    const std::string folder = Repeat('f', 255);
    FSRef parent = Ref(dir_), made{};
    std::vector<UniChar> units(folder.begin(), folder.end());
    EXPECT_EQ(FSCreateDirectoryUnicode(&parent, units.size(), units.data(), 0, nullptr, &made,
                                       nullptr, nullptr),
              noErr);
    EXPECT_TRUE(HasName(dir_, folder));
}

// A decomposed and a precomposed name side by side: each FSSpec leads to its own file.
TEST_F(FileTest, DecomposedAndPrecomposedNamesStayApart) {
    const std::string precomposed = "Donn\xC3\xA9"
                                    "es";
    const std::string decomposed = "Donne\xCC\x81"
                                   "es";
    MakeFile(P(precomposed), "pre");
    MakeFile(P(decomposed), "dec");
    for (const std::string& name : {precomposed, decomposed}) {
        FSSpec spec{};
        ASSERT_EQ(FSPathMakeFSSpec(reinterpret_cast<const uint8_t*>(P(name).c_str()), &spec),
                  noErr);
        EXPECT_EQ(PathOfSpec(spec), P(name));
    }
}

// A path near PATH_MAX: folders of 255 bytes, each reached through its FSSpec.
TEST_F(FileTest, ALongPathOfLongFolderNamesOpens) {
    std::string path = dir_;
    for (char c = 'A'; path.size() + 256 + 20 < 4096; ++c) {
        path += "/" + Repeat(c, 255);
        ASSERT_EQ(::mkdir(path.c_str(), 0755), 0) << path.size();
    }
    const std::string file = path + "/" + "\xE6\x97\xA5.KzD";
    FSSpec spec{};
    ASSERT_EQ(FSPathMakeFSSpec(reinterpret_cast<const uint8_t*>(file.c_str()), &spec), fnfErr);
    ASSERT_EQ(FSpCreate(&spec, FourCharCodeOf("Kz06"), FourCharCodeOf("dat5"), 0), noErr);
    EXPECT_TRUE(HasName(path, "\xE6\x97\xA5.KzD"));
    // The folder's own FSSpec and its parent's, one level at a time, up to the volume.
    FSSpec folder{};
    ASSERT_EQ(FSMakeFSSpec(spec.vRefNum, spec.parID, nullptr, &folder), noErr);
    EXPECT_EQ(PathOfSpec(folder), path);
    EXPECT_EQ(PathOfSpec(spec), file);
}

// A missing folder is not a place for a new file.
TEST_F(FileTest, APathInAMissingFolderHasNoSpecification) {
    FSSpec spec{};
    const std::string path = P("missing/name.KzD");
    EXPECT_EQ(FSPathMakeFSSpec(reinterpret_cast<const uint8_t*>(path.c_str()), &spec), dirNFErr);
}

} // namespace
