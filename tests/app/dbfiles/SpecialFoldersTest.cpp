/*
 * Checks which folder is answered for a folder kind, whether it is made on request, and with what
 * permissions. The fixture tests build an application bundle in a temporary folder, put a copy of
 * the probe program in it, run that copy as a child process and compare the text it prints.
 * Arguments and environment variables carry the question to the probe, so that the open files, the
 * home folder and the local domain can be the test's own. The remaining tests call the functions
 * in the test process itself; the one that installs open database files takes them out at its end.
 */
#include <gtest/gtest.h>
#include <kzmac/Files.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Bytes.h"
#include "PascalStrings.h"
#include "TempFolder.h"
#include "dbfiles/SpecialFolders.h"
#include "toolbox/system/VFolder.h"
#include "toolbox/system/VIntlManagerRoot.h"
#include <kzmac/Script.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr ResType kSTRList = 0x53545223; // 'STR#'
constexpr char kProbeName[] = "probe";

// The folder's path as POSIX text, or an empty string when it has no FSRef or no path can be made,
// so that a comparison with a real path fails.
std::string PosixPathOf(VFolder& folder) {
    uint8_t bytes[kExtensionsFolderPathMax] = {0};
    FSRef ref;
    if (!folder.GetSystem().GetFSRef(&ref) || FSRefMakePath(&ref, bytes, sizeof bytes) != noErr)
        return {};
    return reinterpret_cast<const char*>(bytes);
}

// A 'STR#' list: a big-endian count, then length-byte strings.
std::vector<uint8_t> StringList(const std::vector<std::string>& items) {
    // The items "a" and "b" give 00 02 01 61 01 62. An item's length must fit its one byte, so it
    // has at most 255 characters.
    std::vector<uint8_t> bytes = {static_cast<uint8_t>(items.size() >> 8),
                                  static_cast<uint8_t>(items.size())};
    for (const std::string& item : items) {
        bytes.push_back(static_cast<uint8_t>(item.size()));
        bytes.insert(bytes.end(), item.begin(), item.end());
    }
    return bytes;
}

// An application bundle in a fresh temporary folder, its executable a copy of the probe.
class AppLayout : public ::testing::Test {
protected:
    void SetUp() override {
        // Links in the temporary path are resolved here, because the tests compare the probe's
        // answers as text with paths built from fRoot.
        fRoot = fs::canonical(fTemp.Path());
        fContents = fRoot / "Kz.app" / "Contents";
        fs::create_directories(fContents / "MacOS");
        fs::create_directories(fContents / "Resources");
        // The probe is copied, not run where it was built, so that its application folder is this
        // layout's MacOS. The copy keeps the file's permissions and so can be run.
        fs::copy_file(KZ_FOLDER_PROBE, fContents / "MacOS" / kProbeName);
    }
    void TearDown() override { kzplat::ResetForTest(); }

    // The application's resource file; items replace its folder names.
    void WriteResources(const std::optional<std::vector<std::string>>& items) {
        const fs::path path = fContents / "Resources" / (std::string(kProbeName) + ".rsrc");
        fs::copy_file(KZ_APP_RESOURCES, path, fs::copy_options::overwrite_existing);
        fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
        // Without items the copied file keeps the list it came with.
        if (!items) return;
        const short ref = kzplat::OpenResFileAtPath(path.c_str(), fsRdWrPerm);
        ASSERT_GE(ref, 0);
        Handle old = Get1Resource(kSTRList, kFolderNamesListId);
        ASSERT_NE(old, nullptr);
        // RemoveResource takes the resource out of the file's map but leaves its memory, so the
        // handle is disposed of separately, and after the removal.
        RemoveResource(old);
        ASSERT_EQ(ResError(), noErr);
        DisposeHandle(old);
        const std::vector<uint8_t> bytes = StringList(*items);
        Handle h = NewHandle(static_cast<Size>(bytes.size()));
        ASSERT_NE(h, nullptr);
        std::memcpy(*h, bytes.data(), bytes.size());
        const uint8_t noName[1] = {0};
        // From here the handle belongs to the resource file, so it is not disposed of in this
        // method.
        AddResource(h, kSTRList, kFolderNamesListId, noName);
        ASSERT_EQ(ResError(), noErr);
        // The new list must be on disk before the probe, a separate process, opens the file.
        UpdateResFile(ref);
        ASSERT_EQ(ResError(), noErr);
        CloseResFile(ref);
    }

    // What the probe printed, run from the layout with the given arguments.
    std::string RunProbe(const std::vector<std::string>& args) {
        const std::string exe = (fContents / "MacOS" / kProbeName).string();
        // The output lies beside the bundle, which makes it one of the two entries FolderOfKind
        // expects in the root.
        const std::string out = (fRoot / "out.txt").string();
        // argv will hold pointers into these strings, so the vector must be complete before the
        // first pointer is taken: growing it could move them.
        std::vector<std::string> words = {exe};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        // The layout's own resource file, never the one the environment names; fEnv replaces
        // the variables it names.
        std::vector<char*> envp;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            const std::string name = entry.substr(0, entry.find('='));
            // For HOME=/x the name is HOME; the entry is dropped when fEnv has its own HOME=, so
            // the child does not get two values for one name.
            bool replaced = name == "KZ_APP_RSRC";
            for (const std::string& own : fEnv)
                replaced = replaced || own.substr(0, own.find('=')) == name;
            if (!replaced) envp.push_back(*e);
        }
        for (std::string& own : fEnv)
            envp.push_back(own.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The file is truncated at each run, so a run that prints nothing cannot pass with the
        // text of the run before.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = 0;
        const int spawned =
            posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        // posix_spawn answers an error number, and then there is no child to wait for. This text
        // and the one below match no expected answer, so a failed run fails the comparison in the
        // calling test.
        if (spawned != 0) return "spawn failed";
        int status = 0;
        // The output is read after the child has ended, when it is complete. Death by a signal
        // counts as failure, like an exit code other than 0.
        if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return "probe failed";
        std::ifstream in(out);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string Kind(int32_t kind, bool create) {
        return RunProbe({"kind", std::to_string(kind), create ? "1" : "0"});
    }

    kztest::TempFolder fTemp{"kz-dbfolders"};
    fs::path fRoot;
    fs::path fContents;
    std::vector<std::string> fEnv;
};

struct FolderCase {
    const char* what;
    std::optional<std::vector<std::string>> names; // the list 10135; none: no resource file
    const char* existing;                          // a folder made beforehand, or null
    int32_t kind;
    bool create;
    const char* expected; // inside Contents; null: none
};

// The extensions folder, kind 6, takes its name from the fifth item of the list. An empty or
// missing item falls back to Kz Extensions, while a name with a colon or the name .. gives no
// folder even when creating.
const FolderCase kFolderCases[] = {
    {"application folder", std::nullopt, nullptr, 0, false, "MacOS"},
    {"application folder, create", std::nullopt, nullptr, 0, true, "MacOS"},
    {"missing extensions", std::nullopt, nullptr, 6, false, nullptr},
    {"extensions made", std::nullopt, nullptr, 6, true, "Kz Extensions"},
    {"extensions present", std::nullopt, "Kz Extensions", 6, false, "Kz Extensions"},
    {"named by the list", std::vector<std::string>{"", "", "", "", "Add-ons"}, nullptr, 6, true,
     "Add-ons"},
    {"named, present", std::vector<std::string>{"a", "b", "c", "d", "Add-ons"}, "Add-ons", 6, false,
     "Add-ons"},
    {"empty item", std::vector<std::string>{"a", "b", "c", "d", ""}, nullptr, 6, true,
     "Kz Extensions"},
    {"missing item", std::vector<std::string>{"a", "b"}, "Kz Extensions", 6, false,
     "Kz Extensions"},
    {"name with a folder part", std::vector<std::string>{"", "", "", "", "a:b"}, nullptr, 6, true,
     nullptr},
    {"parent name", std::vector<std::string>{"", "", "", "", ".."}, nullptr, 6, true, nullptr},
    {"extensions is a file", std::nullopt, nullptr, 6, true, nullptr},
};

TEST_F(AppLayout, FolderOfKind) {
    for (const FolderCase& c : kFolderCases) {
        SCOPED_TRACE(c.what);
        // The cases share one bundle, so what an earlier case made is removed first; otherwise a
        // case that must make its folder would find it ready.
        for (const char* name : {"Kz Extensions", "Add-ons", "a:b"})
            fs::remove_all(fContents / name);
        WriteResources(c.names);
        if (c.existing) fs::create_directory(fContents / c.existing);
        // This case puts a plain file where the folder should be; even with creating, the answer
        // must be none.
        if (std::strcmp(c.what, "extensions is a file") == 0)
            std::ofstream(fContents / "Kz Extensions") << "not a folder";

        const std::string got = Kind(c.kind, c.create);
        if (!c.expected) {
            EXPECT_EQ(got, "none");
            continue;
        }
        const fs::path want = fContents / c.expected;
        EXPECT_EQ(got, want.string());
        EXPECT_TRUE(fs::is_directory(want));
    }
    // Nothing was made outside the bundle.
    EXPECT_EQ(std::distance(fs::directory_iterator(fRoot), fs::directory_iterator()), 2);
}

TEST_F(AppLayout, ExtensionsFolderPath) {
    // The name is fixed: the list does not change it, and the folder need not exist.
    WriteResources(std::vector<std::string>{"", "", "", "", "Add-ons"});
    const std::string want = (fContents / "Kz Extensions").string() + "/";
    EXPECT_EQ(RunProbe({"path", std::to_string(kExtensionsFolderPathMax)}), "0 " + want);
    EXPECT_EQ(RunProbe({"path", "8000"}), "0 " + want);
    // The refusal depends on the size of the buffer, not on the length of this path. The probe
    // prints the error code, a blank and the path: -50 is paramErr, and the path comes back empty.
    EXPECT_EQ(RunProbe({"path", std::to_string(kExtensionsFolderPathMax - 1)}), "-50 ");
}

TEST(SpecialFolders, UnknownKindsGiveNone) {
    for (int32_t kind : {-1, 4, 7, 8, 11, 12, 14, 16, 17, 28, 1000})
        for (bool create : {false, true}) {
            VFolder* folder = GetFolderOfKind(kind, create);
            EXPECT_EQ(folder, nullptr) << kind;
            // The caller owns the folder it is given; deleting null does nothing.
            delete folder;
        }
}

TEST(SpecialFolders, ApplicationFolderHoldsThisProgram) {
    std::unique_ptr<VFolder> folder(GetFolderOfKind(kFolderKindApplication, false));
    ASSERT_NE(folder, nullptr);
    const fs::path exe = fs::canonical("/proc/self/exe");
    EXPECT_EQ(PosixPathOf(*folder), exe.parent_path().string());
}

TEST(SpecialFolders, SmallOrMissingBufferIsRefused) {
    for (size_t size : {size_t{0}, size_t{1}, size_t{260}, kExtensionsFolderPathMax - 1}) {
        // One extra byte behind the size given serves as a guard: buffer[size] must still be x.
        // With size 0 the guard is the first byte, so not even a terminator may be written.
        std::vector<char> buffer(size + 1, 'x');
        EXPECT_EQ(GetExtensionsFolderPath(buffer.data(), size), paramErr) << size;
        if (size > 0) {
            EXPECT_EQ(buffer[0], '\0') << size;
        }
        EXPECT_EQ(buffer[size], 'x') << size;
    }
    EXPECT_EQ(GetExtensionsFolderPath(nullptr, kExtensionsFolderPathMax), paramErr);
}

TEST(SpecialFolders, ApplicationResourcesNameTheExtensionsFolder) {
    ASSERT_GE(kzplat::OpenResFileAtPath(KZ_APP_RESOURCES, fsRdPerm), 0);
    Str255 name = {0};
    GetIndString(name, kFolderNamesListId, kExtensionsFolderNameItem);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(name + 1), name[0]), "Kz Extensions");
    kzplat::ResetForTest();
}

} // namespace

namespace {

// The layout with an open structure (db/Base.4DB) and data file (data/Base.4DD), and the two
// domains inside the temporary folder (home for the user's, local for the local one). Every
// folder the probe makes must be writable by its owner only.
class DatabaseLayout : public AppLayout {
protected:
    void SetUp() override {
        AppLayout::SetUp();
        for (const char* folder : {"db", "data", "home", "local"}) {
            fs::create_directories(fRoot / folder);
            // Set explicitly, so that the process's file-mode mask does not decide whether
            // FoldersWritableByOthers reports these folders.
            fs::permissions(fRoot / folder, fs::perms(0755));
        }
        std::ofstream(fRoot / "db" / "Base.4DB") << "structure";
        std::ofstream(fRoot / "data" / "Base.4DD") << "data";
        // HOME and the local domain point into the layout, so the probe neither finds nor makes
        // folders in the real ones.
        fEnv = {"KZ_PROBE_STRUCTURE=" + (fRoot / "db" / "Base.4DB").string(),
                "KZ_PROBE_DATA=" + (fRoot / "data" / "Base.4DD").string(),
                "HOME=" + (fRoot / "home").string(),
                "KZ_LOCAL_DOMAIN=" + (fRoot / "local").string()};
        WriteResources(std::nullopt);
    }

    // Runs the probe with no file-mode mask, so that a folder made with write permission for
    // the group or others shows it.
    std::string KindUnmasked(int32_t kind, bool create) {
        // The child inherits the mask. Under the common mask 022 a folder made with 0777 would
        // come out as 0755 and hide the mistake; with mask 0 it stays 0777.
        const mode_t old = ::umask(0);
        std::string got = Kind(kind, create);
        ::umask(old);
        return got;
    }

    void MakeFolder(const std::string& relative, unsigned mode = 0755) {
        fs::create_directories(fRoot / relative);
        // The mode goes to the last folder of the path; its parents keep what create_directories
        // gave them.
        fs::permissions(fRoot / relative, fs::perms(mode));
    }

    // Every folder below the root that group or others may write.
    std::vector<std::string> FoldersWritableByOthers() {
        std::vector<std::string> found;
        // The root itself is not among the entries. Links are left out because status() describes
        // their target.
        for (const auto& entry : fs::recursive_directory_iterator(fRoot))
            if (entry.is_directory() && !entry.is_symlink() &&
                (entry.status().permissions() &
                 (fs::perms::group_write | fs::perms::others_write)) != fs::perms::none)
                found.push_back(entry.path().string());
        return found;
    }
};

struct KindCase {
    const char* name;
    int32_t kind;
    bool create;
    std::vector<std::string> existing;   // folders made beforehand, relative to the root
    std::optional<std::string> expected; // relative to the root ("" the root); none: none
};

const std::string kAppSupportUser = "home/.local/share/Kz";
const std::string kAppSupportLocal = "local/Application Support/Kz";

// Some rows start without the parent folder as well: kind 20 finds no db/Plugins and must make
// both it and Cache. Kind 23 has a row with Plugins present but Cache missing, which gives none
// when not creating. The rows for kind 5 show its order of choice: the user domain if its folder
// holds Preferences, else the local one.
std::vector<KindCase> KindCases() {
    return {
        {"AboveTheApplication", 1, false, {}, ""},
        {"DataFileFolder", 2, false, {}, "data"},
        {"StructureFolder", 3, false, {}, "db"},
        {"Kind4", 4, true, {}, std::nullopt},
        {"Kind28", 28, true, {}, std::nullopt},
        {"WindowsPluginsMissing", 9, false, {}, std::nullopt},
        {"WindowsPluginsMade", 9, true, {}, "db/WinKZX"},
        {"MacPluginsMade", 10, true, {}, "db/MacKZX"},
        {"ComponentsMissing", 13, false, {"Kz.app/Contents/Kz Extensions"}, std::nullopt},
        {"ComponentsMade", 13, true, {}, "Kz.app/Contents/Kz Extensions/Components"},
        {"StructurePlugins", 18, true, {}, "db/Plugins"},
        {"StructurePluginsToo", 19, false, {"db/Plugins"}, "db/Plugins"},
        {"StructurePluginCache", 20, true, {}, "db/Plugins/Cache"},
        {"ApplicationPlugins", 21, true, {}, "Kz.app/Contents/Plugins"},
        {"ApplicationPluginsToo",
         22,
         false,
         {"Kz.app/Contents/Plugins"},
         "Kz.app/Contents/Plugins"},
        {"ApplicationPluginCacheMade", 23, true, {}, "Kz.app/Contents/Plugins/Cache"},
        {"ApplicationPluginCacheMissing", 23, false, {"Kz.app/Contents/Plugins"}, std::nullopt},
        {"Extras", 24, true, {}, "db/Extras"},
        {"ExtrasCache", 25, true, {}, "db/Extras/Cache"},
        {"ApplicationPreferences", 26, true, {}, "Kz.app/Contents/Preferences"},
        {"AppDataInTheUserDomain", 5, false, {kAppSupportUser + "/Preferences"}, kAppSupportUser},
        {"AppDataUserLacksPreferences",
         5,
         false,
         {kAppSupportUser, kAppSupportLocal + "/Preferences"},
         kAppSupportLocal},
        {"AppDataMadeInTheLocalDomain", 5, true, {}, kAppSupportLocal},
        {"Favorites", 15, true, {kAppSupportUser + "/Preferences"}, kAppSupportUser + "/Favorites"},
        {"DataPreferences",
         27,
         false,
         {kAppSupportUser + "/Preferences"},
         kAppSupportUser + "/Preferences"},
    };
}

class FolderKinds : public DatabaseLayout, public ::testing::WithParamInterface<KindCase> {};

TEST_P(FolderKinds, FindOrMakeTheirFolder) {
    const KindCase& c = GetParam();
    for (const std::string& folder : c.existing)
        MakeFolder(folder);
    const std::string got = KindUnmasked(c.kind, c.create);
    if (!c.expected) {
        EXPECT_EQ(got, "none");
    } else {
        // Appending an empty path to fRoot would add a slash at the end and differ as text from
        // the answer.
        const fs::path want = c.expected->empty() ? fRoot : fRoot / *c.expected;
        EXPECT_EQ(got, want.string());
        EXPECT_TRUE(fs::is_directory(want));
    }
    EXPECT_EQ(FoldersWritableByOthers(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Kinds, FolderKinds, ::testing::ValuesIn(KindCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DatabaseLayout, WithoutAnOpenStructureItsKindsGiveNone) {
    // The empty values also override whatever the test's own environment holds for these two
    // names.
    fEnv = {"HOME=" + (fRoot / "home").string(), "KZ_LOCAL_DOMAIN=" + (fRoot / "local").string(),
            "KZ_PROBE_STRUCTURE=", "KZ_PROBE_DATA="};
    // Kind 2 hangs on the data file, the others on the structure; without them even creating has
    // no place to put a folder.
    for (int32_t kind : {2, 3, 9, 10, 18, 19, 20, 24, 25})
        EXPECT_EQ(Kind(kind, true), "none") << kind;
}

TEST_F(DatabaseLayout, AppDataFolderThatOnlyOthersMayWriteIsNotUsable) {
    // The user domain's folder has its Preferences, but its owner (this process) may not
    // write it, though group and others may: the local domain's is taken.
    MakeFolder(kAppSupportUser + "/Preferences");
    // 0577 is r-x for the owner and rwx for group and others. It is set after Preferences was made
    // inside, which the owner could not do afterwards.
    MakeFolder(kAppSupportUser, 0577);
    MakeFolder(kAppSupportLocal + "/Preferences");
    EXPECT_EQ(Kind(5, false), (fRoot / kAppSupportLocal).string());
    // The owner needs the write permission back for the temporary folder to be emptied.
    fs::permissions(fRoot / kAppSupportUser, fs::perms(0755));
}

TEST_F(DatabaseLayout, AppDataFolderMadeWritableForItsOwnerOnly) {
    // Neither domain's folder is usable; the local one exists without write permission. Asked
    // for without creating, it is answered as it is; asked for with creating, it is given write
    // permission for its owner alone.
    MakeFolder(kAppSupportLocal, 0555);
    EXPECT_EQ(KindUnmasked(5, false), (fRoot / kAppSupportLocal).string());
    EXPECT_EQ(fs::status(fRoot / kAppSupportLocal).permissions(), fs::perms(0555));
    EXPECT_EQ(KindUnmasked(5, true), (fRoot / kAppSupportLocal).string());
    // 0555 becomes 0755: just the owner's write bit, 0200, is added.
    EXPECT_EQ(fs::status(fRoot / kAppSupportLocal).permissions(), fs::perms(0755));
    EXPECT_EQ(FoldersWritableByOthers(), std::vector<std::string>{});
}

TEST_F(DatabaseLayout, AppDataFolderThatCannotBeMadeFallsToTheUserDomain) {
    // The local folder is missing and its parent may not be written: without creating there is
    // none; with creating the user domain's is made.
    MakeFolder("local/Application Support", 0555);
    EXPECT_EQ(KindUnmasked(5, false), "none");
    // The question without creating must leave no trace in the user domain either.
    EXPECT_FALSE(fs::exists(fRoot / kAppSupportUser));
    EXPECT_EQ(KindUnmasked(5, true), (fRoot / kAppSupportUser).string());
    EXPECT_FALSE(fs::exists(fRoot / kAppSupportLocal));
    fs::permissions(fRoot / "local/Application Support", fs::perms(0755));
    EXPECT_EQ(FoldersWritableByOthers(), std::vector<std::string>{});
}

TEST_F(DatabaseLayout, AnAliasStandsForTheAppDataFolder) {
    MakeFolder("elsewhere/Kz/Preferences");
    MakeFolder("home/.local/share");
    // The link is called Kz_alias, and there is no Kz beside it; the answer is the folder the link
    // leads to, not the link's own path.
    fs::create_directory_symlink(fRoot / "elsewhere/Kz", fRoot / "home/.local/share/Kz_alias");
    EXPECT_EQ(Kind(5, false), (fRoot / "elsewhere/Kz").string());
}

TEST_F(DatabaseLayout, SwapTemplatesComeFromTheExtensionsFolder) {
    MakeFolder("Kz.app/Contents/Kz Extensions");
    // -43 is fnfErr: the template file is not in the folder yet.
    EXPECT_EQ(RunProbe({"swap"}), "-43 0");
    fs::copy_file(std::string(KZ_APP_BUNDLE) + "/Contents/Kz Extensions/ByteSwap.txt",
                  fContents / "Kz Extensions" / "ByteSwap.txt");
    EXPECT_EQ(RunProbe({"swap"}), "0 1");
}

// --- in the test process ---

class OpenStructure final : public IOpenDatabaseFiles {
public:
    // Plays the part of the program's open files: with fOpen false it refuses and leaves the spec
    // untouched.
    bool GetStructureFileSpec(FSSpec* spec) override {
        if (!fOpen) return false;
        *spec = fSpec;
        return true;
    }
    bool GetDataFileSpec(FSSpec*) override { return false; }
    FSSpec fSpec{};
    bool fOpen = false;
};

TEST(SpecialFolders, PathDefaultDirIsTheStructuresFolderForPlainNames) {
    kztest::TempFolder folder("kz-defaultdir");
    ASSERT_TRUE(kztest::WriteFileText(folder.Path("Base.4DB"), "structure"));
    OpenStructure structure;
    FSRef ref;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const uint8_t*>(folder.Path("Base.4DB").c_str()), &ref,
                            nullptr),
              noErr);
    ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &structure.fSpec, nullptr),
              noErr);
    structure.fOpen = true;
    // The installed object is a local of this test, so it must be taken out again before the test
    // returns, as the last line does.
    SetOpenDatabaseFiles(&structure);
    struct Case {
        const char* name;
        bool structureFolder;
    };
    // A leading colon, or no colon at all, means a place relative to the structure's folder. In
    // Disk:tmp:Data and Sub:Data the text before the first colon stands for a volume, so volume
    // and directory are answered as 0.
    for (const Case& c :
         {Case{"Data", true}, Case{"", true}, Case{":Data", true}, Case{":Sub:Data", true},
          Case{"Disk:tmp:Data", false}, Case{"Sub:Data", false}}) {
        SCOPED_TRACE(c.name);
        const kztest::PStr name(c.name);
        // Starting at 99 makes an output that was left unwritten show up, where a 0 would pass.
        int16_t volume = 99;
        int32_t directory = 99;
        GetPathDefaultDir(name, &volume, &directory);
        // The conditional gives a temporary value, so EXPECT_EQ does not bind a reference to a
        // field of the packed FSSpec.
        EXPECT_EQ(volume, c.structureFolder ? structure.fSpec.vRefNum : 0);
        EXPECT_EQ(directory, c.structureFolder ? structure.fSpec.parID : 0);
    }
    // A colon that is the second byte of a two-byte character is no folder part.
    const uint8_t twoByte[] = {3, 'D', 0x81, ':'};
    int16_t volume = 0;
    int32_t directory = 0;
    GetPathDefaultDir(twoByte, &volume, &directory);
    EXPECT_EQ(volume, 0);
    // Until here 0x81 and the colon are two characters, and a colon that is not in front means a
    // full path. In the Japanese script 0x81 is a lead byte that takes the colon with it, which
    // leaves a plain name.
    kzplat::SetTwoByteScript(true);
    KeyScript(smJapanese);
    GetPathDefaultDir(twoByte, &volume, &directory);
    const int16_t structureVolume = structure.fSpec.vRefNum;
    const int32_t structureFolder = structure.fSpec.parID; // FSSpec is packed: copy it out
    EXPECT_EQ(volume, structureVolume);
    EXPECT_EQ(directory, structureFolder);
    kzplat::SetTwoByteScript(false);
    structure.fOpen = false;
    GetPathDefaultDir(kztest::PStr("Data"), &volume, &directory);
    EXPECT_EQ(volume, 0);
    EXPECT_EQ(directory, 0);
    SetOpenDatabaseFiles(nullptr);
}

TEST(SpecialFolders, AppDataFolderIsUsableAsksForThisProcessesWrite) {
    kztest::TempFolder folder("kz-usable");
    ASSERT_TRUE(kzplat::OpenResFileAtPath(KZ_APP_RESOURCES, fsRdPerm) >= 0);
    // Folder names are converted by the language services, which the test's process-wide
    // objects make as the toolbox start-up does.
    const std::string kz = folder.Path("Kz");
    fs::create_directories(kz + "/Preferences");
    FSRef ref;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const uint8_t*>(kz.c_str()), &ref, nullptr), noErr);
    VFolder object(ref);
    EXPECT_TRUE(AppDataFolderIsUsable(&object));
    // The owner, this process, loses the write permission; that group and others have it does not
    // count.
    fs::permissions(kz, fs::perms(0577));
    EXPECT_FALSE(AppDataFolderIsUsable(&object));
    // Given back first, because removing Preferences needs it; what is then missing is Preferences
    // alone.
    fs::permissions(kz, fs::perms(0755));
    fs::remove(kz + "/Preferences");
    EXPECT_FALSE(AppDataFolderIsUsable(&object));
    EXPECT_FALSE(AppDataFolderIsUsable(nullptr));
}

TEST(SpecialFolders, FileSpecInFolderNamesAnItemOfTheFolderPresentOrNot) {
    kztest::TempFolder folder("kz-spec-in");
    const std::string inner = folder.Path("inner");
    fs::create_directories(inner);
    std::ofstream(inner + "/present") << "x";
    FSRef ref;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const uint8_t*>(inner.c_str()), &ref, nullptr), noErr);
    VFolder object(ref);
    FSSpec folderSpec;
    object.GetFSSpec(&folderSpec);
    struct Case {
        const char* name;
        OSErr answer;
    };
    // The spec gets the item's name and the folder's volume even with fnfErr, so it can describe
    // an item that is not there.
    for (const Case& c : {Case{"present", noErr}, Case{"absent", fnfErr}}) {
        FSSpec spec{};
        EXPECT_EQ(FileSpecInFolder(object, kztest::PStr(c.name), &spec), c.answer) << c.name;
        EXPECT_EQ(kztest::PascalText(spec.name), c.name);
        EXPECT_EQ(spec.vRefNum, folderSpec.vRefNum) << c.name;
    }
    // A folder that has gone holds no item.
    fs::remove_all(inner);
    FSSpec spec{};
    EXPECT_NE(FileSpecInFolder(object, kztest::PStr("present"), &spec), noErr);
}

} // namespace
