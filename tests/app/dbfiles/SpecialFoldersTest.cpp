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

#include "dbfiles/SpecialFolders.h"
#include "toolbox/system/VFolder.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr ResType kSTRList = 0x53545223; // 'STR#'
constexpr char kProbeName[] = "probe";

std::string PosixPathOf(VFolder& folder) {
    uint8_t bytes[kExtensionsFolderPathMax] = {0};
    FSRef ref;
    if (!folder.GetSystem().GetFSRef(&ref) || FSRefMakePath(&ref, bytes, sizeof bytes) != noErr)
        return {};
    return reinterpret_cast<const char*>(bytes);
}

// A 'STR#' list: a big-endian count, then length-byte strings.
std::vector<uint8_t> StringList(const std::vector<std::string>& items) {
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
        std::string pattern = (fs::temp_directory_path() / "kz-dbfolders-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        fRoot = fs::canonical(pattern);
        fContents = fRoot / "Kz.app" / "Contents";
        fs::create_directories(fContents / "MacOS");
        fs::create_directories(fContents / "Resources");
        fs::copy_file(KZ_FOLDER_PROBE, fContents / "MacOS" / kProbeName);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(fRoot, ignored);
        kzplat::ResetForTest();
    }

    // The application's resource file; items replace its folder names.
    void WriteResources(const std::optional<std::vector<std::string>>& items) {
        const fs::path path = fContents / "Resources" / (std::string(kProbeName) + ".rsrc");
        fs::copy_file(KZ_APP_RESOURCES, path, fs::copy_options::overwrite_existing);
        fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
        if (!items) return;
        const short ref = kzplat::OpenResFileAtPath(path.c_str(), fsRdWrPerm);
        ASSERT_GE(ref, 0);
        Handle old = Get1Resource(kSTRList, kFolderNamesListId);
        ASSERT_NE(old, nullptr);
        RemoveResource(old);
        ASSERT_EQ(ResError(), noErr);
        DisposeHandle(old);
        const std::vector<uint8_t> bytes = StringList(*items);
        Handle h = NewHandle(static_cast<Size>(bytes.size()));
        ASSERT_NE(h, nullptr);
        std::memcpy(*h, bytes.data(), bytes.size());
        const uint8_t noName[1] = {0};
        AddResource(h, kSTRList, kFolderNamesListId, noName);
        ASSERT_EQ(ResError(), noErr);
        UpdateResFile(ref);
        ASSERT_EQ(ResError(), noErr);
        CloseResFile(ref);
    }

    // What the probe printed, run from the layout with the given arguments.
    std::string RunProbe(const std::vector<std::string>& args) {
        const std::string exe = (fContents / "MacOS" / kProbeName).string();
        const std::string out = (fRoot / "out.txt").string();
        std::vector<std::string> words = {exe};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        // The layout's own resource file, never the one the environment names.
        std::vector<char*> envp;
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "KZ_APP_RSRC=", 12) != 0) envp.push_back(*e);
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = 0;
        const int spawned =
            posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) return "spawn failed";
        int status = 0;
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

    fs::path fRoot;
    fs::path fContents;
};

struct FolderCase {
    const char* what;
    std::optional<std::vector<std::string>> names; // the list 10135; none: no resource file
    const char* existing;                          // a folder made beforehand, or null
    int32_t kind;
    bool create;
    const char* expected; // inside Contents; null: none
};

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
        for (const char* name : {"Kz Extensions", "Add-ons", "a:b"})
            fs::remove_all(fContents / name);
        WriteResources(c.names);
        if (c.existing) fs::create_directory(fContents / c.existing);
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
    EXPECT_EQ(RunProbe({"path", std::to_string(kExtensionsFolderPathMax - 1)}), "-50 ");
}

TEST(SpecialFolders, UnknownKindsGiveNone) {
    for (int32_t kind : {-1, 1, 2, 3, 4, 5, 7, 13, 23, 27, 28, 1000})
        for (bool create : {false, true}) {
            VFolder* folder = GetFolderOfKind(kind, create);
            EXPECT_EQ(folder, nullptr) << kind;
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
