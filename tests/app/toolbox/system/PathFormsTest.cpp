/*
 * Checks the conversions between colon-separated Mac paths, POSIX paths, FSRef and FSSpec records,
 * then the splitting of path text and the conversion of catalog dates. The path tests share a
 * fixture that builds a small tree in a temporary folder and points the platform layer's volumes
 * folder into it, so "/Volumes/Data" names a folder of that tree. Most tests walk a table of cases
 * and compare results as UTF-16 units or as the POSIX path read back from a reference. Outputs are
 * often preset to a wrong value, so a call that leaves them untouched fails the test. The date
 * test runs under a fixed time zone that a guard object restores.
 */
#include <gtest/gtest.h>
#include <kzmac/Files.h>
#include <kzmac/Test.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "TempFolder.h"
#include "ToolboxText.h"
#include "toolbox/core/VDate.h"
#include "toolbox/core/VScalar.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/PathForms.h"

namespace {

using kztest::Text;

namespace fs = std::filesystem;

// Characters are numbered from 1, so the loop runs up to and including the length. An empty string
// gives an empty result.
std::u16string Units(const VString& s) {
    std::u16string out;
    for (int32_t i = 1; i <= s.GetLength(); ++i)
        out += static_cast<char16_t>(s.GetUniChar(i));
    return out;
}

// Widens byte by byte, so it is right for ASCII only. An "é" in UTF-8 would become two wrong
// units, which is why the tables append it as a separate u"" literal.
std::u16string U16(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

std::string PathOf(const FSRef& ref) {
    uint8_t buffer[4096] = {0};
    if (FSRefMakePath(&ref, buffer, sizeof buffer) != noErr) return "<none>";
    return reinterpret_cast<char*>(buffer);
}

// A startup-volume folder and a second volume "Data" (and "Ar/ch", whose on-disk name holds
// the ':'), each in a fresh temporary folder.
class PathFormsTest : public ::testing::Test {
protected:
    // The tree must exist before a test asks for any reference. In the names made here a ':' on
    // disk stands for a '/' in a colon path: "x:y" is reached as "x/y".
    void SetUp() override {
        fDir = fTemp.Path();
        // The folder's colon path after the volume name: ":tmp:kzpaths-…".
        fName = kztest::ColonPathOf(fDir).substr(4);
        // Ends with a colon, so tests append an item name directly. fName instead begins with a
        // colon, so tests put a volume name in front of it.
        fColon = fTemp.Colon();
        fVolumes = fDir + "/vols";
        // mkdir makes one level at a time, so each parent is listed before its children.
        for (const char* d :
             {"/a", "/a/dir", "/vols", "/vols/Data", "/vols/Data/sub", "/vols/Ar:ch"})
            ASSERT_EQ(mkdir((fDir + d).c_str(), 0755), 0) << d;
        for (const char* f : {"/a/f", "/x:y", "/caf\xC3\xA9", "/vols/Data/x", "/vols/Data/sub/n:m",
                              "/vols/Ar:ch/f", "/secret"})
            std::ofstream(fDir + f) << "k";
        // From here until the reset in TearDown, "/Volumes/Data/x" leads to the file vols/Data/x
        // in the temporary folder.
        kzplat::SetVolumesFolder(fVolumes.c_str());
    }
    // An empty fOldCwd means the test never changed its folder. The working directory moves back
    // out of the temporary folder before fTemp is destroyed.
    void TearDown() override {
        if (!fOldCwd.empty()) {
            ASSERT_EQ(chdir(fOldCwd.c_str()), 0);
        }
        kzplat::ResetForTest();
    }
    // Call it at most once per test: a second call would record the temporary folder as the one to
    // return to. A failed ASSERT returns from this helper only, not from the test.
    void EnterFolder(const std::string& rel) {
        fOldCwd = fs::current_path().string();
        ASSERT_EQ(chdir((fDir + rel).c_str()), 0);
    }
    // Uses EXPECT because ASSERT needs a function returning void. After a failure the test goes on
    // with the reference as the call left it.
    FSRef Ref(const std::string& vpath) {
        FSRef ref{};
        EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const uint8_t*>(vpath.c_str()), &ref, nullptr),
                  noErr)
            << vpath;
        return ref;
    }

    kztest::TempFolder fTemp{"kzpaths"};
    std::string fDir, fName, fColon, fVolumes, fOldCwd;
};

TEST_F(PathFormsTest, ColonAndPosixPathsConvertBothWays) {
    const std::string t = fDir;
    // A trailing colon is accepted on input but not given back: "a:" names the folder and returns
    // as "a". The startup volume "Disk" maps to "/", other volumes to a folder under "/Volumes".
    struct Case {
        std::u16string colon;    // the path given
        std::string posix;       // the item it names
        std::u16string colonOut; // the path the system gives back
        bool folder;
    } const cases[] = {
        {U16(fColon + "a:"), t + "/a", U16(fColon + "a"), true},
        {U16(fColon + "a:f"), t + "/a/f", U16(fColon + "a:f"), false},
        {U16(fColon + "x/y"), t + "/x:y", U16(fColon + "x/y"), false},
        {U16(fColon) + u"caf\u00E9", t + "/caf\xC3\xA9", U16(fColon) + u"caf\u00E9", false},
        {u"Data:x", "/Volumes/Data/x", u"Data:x", false},
        {u"Data:", "/Volumes/Data", u"Data", true},
        {u"Data", "/Volumes/Data", u"Data", true},
        {u"Data:sub:n/m", "/Volumes/Data/sub/n:m", u"Data:sub:n/m", false},
        {u"Ar/ch:f", "/Volumes/Ar:ch/f", u"Ar/ch:f", false},
        {u"Disk", "/", u"Disk", true},
        {u"Disk:", "/", u"Disk", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.posix);
        FSRef ref{};
        // Stops the test on failure, since each later check in the loop uses this reference.
        ASSERT_TRUE(HFSPathToFSRef(Text(c.colon), &ref));
        EXPECT_EQ(PathOf(ref), c.posix);
        VText hfs, posix;
        ASSERT_TRUE(FSRefToHFSPath(ref, hfs));
        EXPECT_EQ(Units(hfs), c.colonOut);
        ASSERT_TRUE(FSRefToPosixPath(ref, posix));
        const std::string vpath = c.posix;
        // The POSIX form is the UTF-8 path as text.
        VText expected;
        // The Create function hands over ownership, so the string is released once its text has
        // been copied into expected. Going through CFString decodes the UTF-8, which U16 can't do
        // for "é".
        CFStringRef cf = CFStringCreateWithCString(nullptr, vpath.c_str(), kCFStringEncodingUTF8);
        ASSERT_TRUE(expected.FromCFString(cf));
        CFRelease(cf);
        EXPECT_EQ(Units(posix), Units(expected));
        // Starts as the opposite of the expected answer, so the check passes only if the call
        // writes the flag.
        bool folder = !c.folder;
        EXPECT_TRUE(FSRefExists(ref, &folder));
        EXPECT_EQ(folder, c.folder);
    }
}

TEST_F(PathFormsTest, PathsThatWouldClimbOrSplitANameResolveNothing) {
    std::ofstream(fDir + "/a/x") << "k"; // "x" and a folder "a": "a/x" must not reach a/x
    // The 256-unit name is one longer than the 255 an HFS+ name can hold. The last entry passes
    // its length, 9, because a constructor without it would stop at the embedded zero and leave
    // just "a".
    const std::u16string refused[] = {
        U16(fColon + "a::secret"),   // "::" climbs in colon paths
        U16(fColon + "a:..:secret"), // ".." is not a name
        U16(fColon + ".:secret"),    // nor is "."
        U16(fColon + "a/x"),         // a '/' stays inside its name
        u"Data:..:..:..:" + U16(fName.substr(0, 0)) + u"secret",
        u".." + U16(fName) + u":secret",      // a volume named ".."
        u"Disk2" + U16(fName) + u":secret",   // a volume whose name starts like "Disk"
        U16(fColon + std::string(256, 'n')),  // a name longer than any item's
        U16(fColon + std::string(3000, 'n')), // longer than the URL path
        u"",
        U16(fColon) + std::u16string(u"a\0:secret", 9), // the name "a" and more
    };
    for (const std::u16string& path : refused) {
        // Narrows the text for the failure message and cuts it to 80 characters, so the 3000-unit
        // path doesn't flood the log.
        SCOPED_TRACE(std::string(path.begin(), path.end()).substr(0, 80));
        FSRef ref{};
        EXPECT_FALSE(HFSPathToFSRef(Text(path), &ref));
    }
}

TEST_F(PathFormsTest, PosixLookupRewritesTheColonPath) {
    // Makes "a" the current folder, against which paths with a leading colon resolve: ":dir:"
    // becomes a/dir and ":f" becomes a/f.
    EnterFolder("/a");
    const std::string t = fDir;
    struct Case {
        // One byte per character in Mac Roman, where 0x8E is "é". The expected POSIX path holds
        // the same letter as the two UTF-8 bytes C3 A9.
        std::string pascalBody; // Mac characters
        std::string posix;      // "" for refused
        bool folder;
    } const cases[] = {
        {fColon + "a:", t + "/a", true},
        {fColon + "a:f", t + "/a/f", false},
        {fColon + "x/y", t + "/x:y", false},
        {fColon + "caf\x8E", t + "/caf\xC3\xA9", false},
        {"Data:x", "/Volumes/Data/x", false},
        {"Data:sub:n/m", "/Volumes/Data/sub/n:m", false},
        {":dir:", t + "/a/dir", true}, // relative to the current folder
        {":f", t + "/a/f", false},
        {"Disk", "/", true},
        {"Disk2:tmp", "", false},
        {fColon + "a::secret", "", false},
        {fColon + "a:..:secret", "", false},
        {":..:secret", "", false},
        {"::secret", "", false},
        {":", "", false},
        {"", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pascalBody);
        // A Pascal string: byte 0 holds the length and the text follows, so at most 255 characters
        // fit.
        uint8_t pascal[256] = {static_cast<uint8_t>(c.pascalBody.size())};
        // Must come before the copy, which would otherwise run past the array if the temporary
        // folder's path were long.
        ASSERT_LT(c.pascalBody.size(), sizeof pascal);
        std::copy(c.pascalBody.begin(), c.pascalBody.end(), pascal + 1);
        FSRef ref{};
        bool folder = !c.folder;
        const bool found = HFSPathToFSRefByPosix(pascal, &ref, &folder);
        EXPECT_EQ(found, !c.posix.empty());
        // A refused path leaves no reference or folder flag worth checking.
        if (!found) continue;
        EXPECT_EQ(PathOf(ref), c.posix);
        EXPECT_EQ(folder, c.folder);
    }
}

TEST_F(PathFormsTest, SpecificationsGiveColonAndPosixPathsAlsoForMissingItems) {
    // dir.parID is the ID of the enclosing folder "a", while info.nodeID is the ID of "dir"
    // itself. Both are used below: the node ID to name items inside "dir", the parent ID to name
    // "a/f".
    FSSpec dir{};
    FSRef dirRef = Ref(fDir + "/a/dir");
    ASSERT_EQ(FSGetCatalogInfo(&dirRef, kFSCatInfoNone, nullptr, nullptr, &dir, nullptr), noErr);
    FSCatalogInfo info;
    ASSERT_EQ(FSGetCatalogInfo(&dirRef, kFSCatInfoNodeID, &info, nullptr, nullptr, nullptr), noErr);
    // Builds the record by hand, so it can name items that don't exist or names the system would
    // refuse. Names must fit the record's 63 characters.
    auto InDir = [&](const std::string& name) {
        FSSpec spec{};
        spec.vRefNum = dir.vRefNum;
        spec.parID = static_cast<int32_t>(info.nodeID);
        spec.name[0] = static_cast<uint8_t>(name.size());
        std::copy(name.begin(), name.end(), spec.name + 1);
        return spec;
    };
    const std::string t = fDir + "/a/dir/";
    struct Case {
        std::string name;
        OSErr itemErr;
        std::string colon, posix;
    } const cases[] = {
        {"new", noErr, fColon + "a:dir:new", t + "new"},
        {"n/m", noErr, fColon + "a:dir:n/m", t + "n:m"},
        {"..", bdNamErr, "", ""},
        {".", bdNamErr, "", ""},
        {"a:b", bdNamErr, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FSSpec spec = InDir(c.name);
        // Preset so that the refused cases, which expect an empty string, also show that old text
        // is cleared.
        VText colon = Text(std::string("junk")), hfs, posix;
        EXPECT_EQ(GetItemNameFromFSSpec(spec, colon), c.itemErr);
        EXPECT_EQ(Units(colon), U16(c.colon));
        EXPECT_EQ(FSSpecToHFSPath(spec, hfs), c.itemErr == noErr);
        EXPECT_EQ(Units(hfs), U16(c.colon));
        EXPECT_EQ(FSSpecToPosixPath(spec, posix), c.itemErr == noErr);
        EXPECT_EQ(Units(posix), U16(c.posix));
        FSRef ref;
        // Fails even for "new" and "n/m", whose paths were built: a path needs only the parent
        // folder and a valid name, but a reference needs an existing item.
        EXPECT_FALSE(FSSpecToFSRef(spec, &ref));
    }

    // A name longer than the record holds is refused, not read past its end.
    FSSpec longName = InDir("x");
    // The length byte now claims 200 characters, more than the 63 the name field has room for.
    longName.name[0] = 200;
    VText out;
    EXPECT_EQ(GetItemNameFromFSSpec(longName, out), bdNamErr);
    EXPECT_FALSE(FSSpecToPosixPath(longName, out));
    EXPECT_EQ(out.GetLength(), 0);

    // Existing items and a volume's root folder.
    VText name;
    FSSpec existing = InDir("x");
    // The name is a Pascal string of length 1. Its literal is split because "\x01f" would be read
    // as a single hex escape that swallows the "f".
    ASSERT_EQ(FSMakeFSSpec(dir.vRefNum, dir.parID,
                           reinterpret_cast<const uint8_t*>("\x01"
                                                            "f"),
                           &existing),
              noErr);
    EXPECT_EQ(GetItemNameFromFSSpec(existing, name), noErr);
    EXPECT_EQ(Units(name), U16(fColon + "a:f"));
    FSRef ref;
    EXPECT_TRUE(FSSpecToFSRef(existing, &ref));
    EXPECT_EQ(PathOf(ref), fDir + "/a/f");
    // The specification of a volume's root gives the bare volume name, with no trailing colon or
    // slash.
    FSSpec dataRoot{};
    FSRef dataRef = Ref("/Volumes/Data");
    ASSERT_EQ(FSGetCatalogInfo(&dataRef, kFSCatInfoNone, nullptr, nullptr, &dataRoot, nullptr),
              noErr);
    EXPECT_EQ(GetItemNameFromFSSpec(dataRoot, name), noErr);
    EXPECT_EQ(Units(name), u"Data");
    EXPECT_TRUE(FSSpecToPosixPath(dataRoot, name));
    EXPECT_EQ(Units(name), u"/Volumes/Data");
    // fsRtDirID stands for the volume's root folder, so this names an item "z" directly on "Data".
    // No such item exists, yet both paths can be formed.
    FSSpec missingOnData{};
    missingOnData.vRefNum = dataRoot.vRefNum;
    missingOnData.parID = fsRtDirID;
    missingOnData.name[0] = 1;
    missingOnData.name[1] = 'z';
    EXPECT_EQ(GetItemNameFromFSSpec(missingOnData, name), noErr);
    EXPECT_EQ(Units(name), u"Data:z");
    EXPECT_TRUE(FSSpecToPosixPath(missingOnData, name));
    EXPECT_EQ(Units(name), u"/Volumes/Data/z");
}

TEST(PathComponents, ParentAndNameOfPaths) {
    // The kind goes to GetParentPath alone; the other two calls split at colons in these cases. So
    // "/a/b/" comes back whole as name and last, and "C:\d\e" gives "\d\e". With a trailing colon,
    // as in "Vol:dir:", the name is "dir" but the last component is empty.
    struct Case {
        const char* path;
        int32_t kind;
        const char* parent;
        const char* name;
        const char* last;
    } const cases[] = {
        {"Vol:dir:file", kColonSeparator, "Vol:dir", "file", "file"},
        {"Vol:dir:", kColonSeparator, "Vol", "dir", ""},
        {"Vol", kColonSeparator, "Vol", "Vol", "Vol"},
        {"", kColonSeparator, "", "", ""},
        {":x", kColonSeparator, ":x", "x", "x"},
        {"/a/b/", kSlashSeparator, "/a", "/a/b/", "/a/b/"},
        {"/a", kSlashSeparator, "/a", "/a", "/a"},
        {"C:\\d\\e", 3, "C:\\d", "\\d\\e", "\\d\\e"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        VText parent = Text(std::string("junk")), name = parent, last = parent;
        GetParentPath(Text(std::string(c.path)), parent, c.kind);
        EXPECT_EQ(Units(parent), U16(c.parent));
        GetNameFromPath(Text(std::string(c.path)), name);
        EXPECT_EQ(Units(name), U16(c.name));
        GetLastPathComponent(Text(std::string(c.path)), last, false);
        EXPECT_EQ(Units(last), U16(c.last));
    }
    // Long paths take the allocated buffer; the output may be the input itself.
    const std::string longPath = "V:" + std::string(1500, 'd') + ":leaf:";
    VText path = Text(longPath);
    VText name;
    GetNameFromPath(path, name);
    EXPECT_EQ(Units(name), u"leaf");
    // Input and output are the same object here and in the next call, which works on this result:
    // "V:d…d:leaf:" becomes "V:d…d", then "d…d".
    GetParentPath(path, path, kColonSeparator);
    EXPECT_EQ(Units(path), U16("V:" + std::string(1500, 'd')));
    GetLastPathComponent(path, path, true);
    EXPECT_EQ(Units(path), U16(std::string(1500, 'd')));
}

TEST_F(PathFormsTest, MissingReferencesDoNotExist) {
    const std::string gone = fDir + "/gone";
    std::ofstream(gone) << "k";
    // Taken while the file still exists, so that after the deletion it is a well-formed reference
    // to a missing item.
    FSRef ref = Ref(gone);
    EXPECT_TRUE(FSRefExists(ref, nullptr));
    ASSERT_EQ(FSDeleteObject(&ref), noErr);
    bool folder = true;
    EXPECT_FALSE(FSRefExists(ref, &folder));
    // Zero-filled and never obtained from the system, unlike ref, which once named a real file.
    // Both must be reported as missing.
    FSRef forged{};
    EXPECT_FALSE(FSRefExists(forged, nullptr));
    VText out = Text(std::string("junk"));
    EXPECT_FALSE(FSRefToHFSPath(forged, out));
    EXPECT_EQ(out.GetLength(), 0);
    EXPECT_FALSE(FSRefToPosixPath(ref, out));
}

} // namespace

namespace {

// Sets TZ for one test and puts the old setting back.
class TimeZoneGuard {
public:
    // Copies the old value before setenv, which may invalidate the pointer getenv returned. tzset
    // makes the C library take up the new zone.
    explicit TimeZoneGuard(const char* zone) {
        if (const char* old = std::getenv("TZ")) fOld = old;
        fHad = std::getenv("TZ") != nullptr;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TimeZoneGuard() {
        if (fHad)
            setenv("TZ", fOld.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::string fOld;
    // Tells an unset TZ from one set to an empty string; fOld is empty in both cases, but only the
    // first is restored with unsetenv.
    bool fHad = false;
};

// Builds a catalog date from seconds since the start of 1904. The fraction counts 65536ths of a
// second, so 0x8000 is half a second.
UTCDateTime Catalog(uint32_t seconds1904, uint16_t fraction) {
    UTCDateTime d;
    d.highSeconds = 0;
    d.lowSeconds = seconds1904;
    d.fraction = fraction;
    return d;
}

TEST(CatalogDates, GiveDateAndTimeInGMTOrTheSystemZoneAndTheSameInstant) {
    // A POSIX zone string counts hours west of Greenwich, so the minus sign means east.
    TimeZoneGuard zone("KZT-3"); // three hours east of GMT, no daylight saving
    // The second instant is 22:30:59 GMT on 7 April 2004; three hours later in the local zone it
    // is 01:30:59 on 8 April, so the date must move along with the time.
    struct Case {
        uint32_t seconds1904;
        bool local;
        DateRecord date;
        int32_t time;
    } const cases[] = {
        {3164198760u, false, {7, 4, 2004}, 16 * 3600 + 6 * 60},
        {3164198760u, true, {7, 4, 2004}, 19 * 3600 + 6 * 60},
        {3164221859u, false, {7, 4, 2004}, 22 * 3600 + 30 * 60 + 59},
        {3164221859u, true, {8, 4, 2004}, 1 * 3600 + 30 * 60 + 59},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        VDate date;
        VHour time;
        // The fraction of a second is dropped.
        EXPECT_EQ(UTCDateTimeToDateAndTime(Catalog(c.seconds1904, 0x8000), &date, &time, c.local),
                  int64_t(c.seconds1904));
        DateRecord got{};
        date.GetDate(got, kCurrentElement);
        EXPECT_EQ(got.day, c.date.day);
        EXPECT_EQ(got.month, c.date.month);
        EXPECT_EQ(got.year, c.date.year);
        EXPECT_EQ(time.GetHour(kCurrentElement), c.time);
    }
    // Either output may be null. The returned count stays the same instant even when local time is
    // asked for.
    EXPECT_EQ(UTCDateTimeToDateAndTime(Catalog(3164198760u, 0), nullptr, nullptr, true),
              int64_t(3164198760u));
    UTCDateTime high = Catalog(5, 0);
    // The high part counts units of 2^32 seconds, so 1 and 5 give 4294967301, which needs the
    // 64-bit result.
    high.highSeconds = 1;
    EXPECT_EQ(UTCDateTimeToDateAndTime(high, nullptr, nullptr, false), (int64_t(1) << 32) + 5);
}

} // namespace
