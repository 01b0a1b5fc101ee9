#include <gtest/gtest.h>
#include <kzmac/Folders.h>
#include <kzmac/Test.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "CharsetTestSupport.h"
#include "TempFolder.h"
#include "ToolboxText.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/IntlStringServices.h"
#include "toolbox/system/VFileFilter.h"
#include "toolbox/system/VFileIterator.h"
#include "toolbox/system/VFolder.h"

namespace {

using kztest::Ascii;
using kztest::Text;

namespace fs = std::filesystem;

// A fresh temporary folder, named both ways: the startup volume "Disk" is "/".
class FolderTest : public ::testing::Test {
protected:
    void TearDown() override {
        kzplat::SetDomainRoot(kUserDomain, nullptr);
        kzplat::SetDomainRoot(kLocalDomain, nullptr);
    }
    void MakeFile(const std::string& name) { std::ofstream(fDir + "/" + name) << "x"; }

    kztest::TempFolder fTemp{"kzfolders"};
    std::string fDir = fTemp.Path();
    std::string fColon = fTemp.Colon();
};

TEST_F(FolderTest, PathTextAlwaysEndsWithAColon) {
    const std::string cases[][2] = {{"Vol:dir", "Vol:dir:"}, {"Vol:dir:", "Vol:dir:"}, {"", ":"}};
    for (const auto& c : cases) {
        VFolder folder(Text(c[0]));
        EXPECT_EQ(Ascii(folder.GetPathText()), c[1]);
    }
    EXPECT_EQ(Ascii(VFolder().GetPathText()), ":");
}

TEST_F(FolderTest, PathNamingAFileIsTheOtherKindAndCreateRefusesAnExistingFolder) {
    MakeFile("plain");
    VFolder file(Text(fColon + "plain"));
    EXPECT_FALSE(file.Exists());
    EXPECT_EQ(file.GetState(), kPathOtherKind);
    EXPECT_TRUE(file.IsOtherKind());

    VFolder here(Text(fColon));
    EXPECT_TRUE(here.Exists());
    EXPECT_EQ(here.Create(false), kErrAlreadyExists);

    VFolder fresh(Text(fColon + "fresh"));
    EXPECT_FALSE(fresh.Exists());
    EXPECT_EQ(fresh.Create(false), 0);
    EXPECT_TRUE(fs::is_directory(fDir + "/fresh"));
    EXPECT_TRUE(fresh.Exists());
}

// A folder's name comes from the catalog and its full path from the system each time, not
// from the path text it was made with.
TEST_F(FolderTest, NameAndFullPathComeFromTheSystem) {
    fs::create_directories(fDir + "/sub");
    char* previous = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(fDir.c_str()), 0);
    VFolder relative(Text(":sub"));
    EXPECT_EQ(Ascii(relative.GetPathText()), ":sub:");
    VText path, name;
    EXPECT_TRUE(relative.GetFullPath(path));
    EXPECT_EQ(Ascii(path), fColon + "sub:");
    EXPECT_EQ(relative.GetName(name), 0);
    EXPECT_EQ(Ascii(name), "sub");
    ASSERT_EQ(chdir(previous), 0);
    free(previous);

    // Missing without a parent: no name (208) and no path.
    VFolder nowhere(Text(fColon + "none:deeper"));
    name = Text("x");
    EXPECT_EQ(nowhere.GetName(name), kErrNotFound);
    path = Text("x");
    EXPECT_FALSE(nowhere.GetFullPath(path));
    EXPECT_EQ(Ascii(path), "");
    VText posix = Text("x");
    EXPECT_FALSE(nowhere.GetPosixPath(posix));
    EXPECT_EQ(Ascii(posix), "");
    // An FSSpec in a folder that does not exist names nothing, not the startup volume.
    FSSpec lost{};
    lost.parID = 0x7FFFFFF0;
    lost.name[0] = 1;
    lost.name[1] = 'x';
    VFile fromSpec(lost, 0x54455854, 0);
    EXPECT_EQ(Ascii(fromSpec.GetPathText()), "");
    EXPECT_FALSE(fromSpec.Exists());
    // A file's name and full path are its path text's.
    VFile file(Text("Vol:dir:notes.txt"), 0x54455854, 0, 0);
    EXPECT_EQ(file.GetName(name), 0);
    EXPECT_EQ(Ascii(name), "notes.txt");
    EXPECT_TRUE(file.GetFullPath(path));
    EXPECT_EQ(Ascii(path), "Vol:dir:notes.txt");
}

// Missing items with a known parent are named by the parent's path and their Mac name.
class FolderNamesTest : public kzcharset::CharsetTest {
protected:
    void SetUp() override {
        CharsetTest::SetUp();
        gDefaultIntlMgr = Manager(ConverterFromResources(0), 1033);
        SetStringServices(&fServices);
    }
    void TearDown() override {
        SetStringServices(nullptr);
        CharsetTest::TearDown();
    }
    VIntlStringServices fServices{nullptr};
    kztest::TempFolder fDir{"kzfolders"};
};

TEST_F(FolderNamesTest, AMissingItemIsNamedWhereItWouldBe) {
    VFolder missing(Text(fDir.Colon("later")));
    VText path, name;
    EXPECT_TRUE(missing.GetFullPath(path));
    EXPECT_EQ(Ascii(path), fDir.Colon("later:"));
    EXPECT_EQ(missing.GetName(name), 0);
    EXPECT_EQ(Ascii(name), "later");
    VText posix;
    EXPECT_TRUE(missing.GetPosixPath(posix));
    EXPECT_EQ(Ascii(posix), fDir.Path("later"));

    // Without string services the name has no Mac form; the parent is not named instead.
    SetStringServices(nullptr);
    EXPECT_FALSE(missing.GetFullPath(path));
    EXPECT_FALSE(missing.GetPosixPath(posix));
    EXPECT_EQ(Ascii(posix), "");
}

TEST_F(FolderTest, SpecialFoldersByKind) {
    kzplat::SetDomainRoot(kUserDomain, (fDir + "/user").c_str());
    kzplat::SetDomainRoot(kLocalDomain, (fDir + "/local").c_str());
    fs::create_directories(fDir + "/user");
    fs::create_directories(fDir + "/local");

    // The documents folder is not created when missing.
    VFolder missingDocs(kDocumentsFolderKind);
    EXPECT_EQ(missingDocs.GetPathText().GetLength(), 0);
    fs::create_directories(fDir + "/user/Documents");
    VFolder docs(kDocumentsFolderKind);
    EXPECT_TRUE(docs.Exists());
    EXPECT_EQ(Ascii(docs.GetPathText()), fColon + "user:Documents:");

    // The extensions folder is created when missing.
    VFolder extensions(kExtensionsFolderKind);
    EXPECT_TRUE(extensions.Exists());
    EXPECT_TRUE(fs::is_directory(fDir + "/local/empz"));

    // Any other kind looks nothing up and stays unresolved without an error.
    VFolder other(2);
    EXPECT_FALSE(other.Exists());
    EXPECT_EQ(other.GetState(), kPathMissing);
}

TEST_F(FolderTest, CreateFolderPathMakesEveryMissingFolder) {
    VFolder* made = CreateFolderPath(Text(fColon + "a:b"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Ascii(made->GetPathText()), fColon + "a:b:");
    EXPECT_TRUE(made->Exists());
    EXPECT_TRUE(fs::is_directory(fDir + "/a/b"));
    delete made;

    // A file on the way stops the walk and nothing is created below it.
    MakeFile("f");
    EXPECT_EQ(CreateFolderPath(Text(fColon + "f:g")), nullptr);
    EXPECT_FALSE(fs::exists(fDir + "/f/g"));
}

TEST_F(FolderTest, NamesNeverLeaveTheirFolder) {
    fs::create_directories(fDir + "/inner");
    VFolder parent(Text(fColon + "inner"));
    ASSERT_TRUE(parent.Exists());
    const std::string refused[] = {".", "..", "a:b", ""};
    for (const std::string& name : refused) {
        VFolder* sub = CreateSubFolderObject(parent, Text(name));
        ASSERT_NE(sub, nullptr);
        EXPECT_NE(sub->Create(false), 0) << name;
        delete sub;
    }
    // A '/' is a character of the name: the folder is made inside the parent.
    VFolder* slash = CreateSubFolderObject(parent, Text("x/.."));
    ASSERT_NE(slash, nullptr);
    EXPECT_EQ(slash->Create(false), 0);
    delete slash;
    std::set<std::string> inner, outer;
    for (const auto& e : fs::directory_iterator(fDir + "/inner"))
        inner.insert(e.path().filename().string());
    for (const auto& e : fs::directory_iterator(fDir))
        outer.insert(e.path().filename().string());
    EXPECT_EQ(inner, (std::set<std::string>{"x:.."}));
    EXPECT_EQ(outer, (std::set<std::string>{"inner"}));
    // CreateFolderPath refuses climbing names too.
    EXPECT_EQ(CreateFolderPath(Text(fColon + "inner:..:escaped")), nullptr);
    EXPECT_FALSE(fs::exists(fDir + "/escaped"));
}

TEST_F(FolderTest, MakeWritableAddsOwnerWriteOnly) {
    fs::create_directories(fDir + "/ro");
    ASSERT_EQ(::chmod((fDir + "/ro").c_str(), 0555), 0);
    VFolder folder(Text(fColon + "ro"));
    EXPECT_EQ(folder.MakeWritable(), 0);
    struct stat st;
    ASSERT_EQ(::stat((fDir + "/ro").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    EXPECT_TRUE(folder.IsWritable());
}

// Names of the items an iterator answers, in order, each disposed of.
std::vector<std::string> Walk(VFileIterator& it) {
    std::vector<std::string> names;
    for (VPath* item = it.Next(); item; item = it.Next()) {
        VText name;
        item->GetName(name);
        names.push_back(Ascii(name) + (item->IsFolder() ? "/" : ""));
        delete item;
    }
    return names;
}

std::set<std::string> AsSet(const std::vector<std::string>& v) {
    return {v.begin(), v.end()};
}

TEST_F(FolderTest, IteratorOptionsAndFilters) {
    MakeFile("one");
    MakeFile("two");
    MakeFile(".hidden");
    fs::create_directories(fDir + "/sub");
    fs::create_symlink(fDir + "/sub", fDir + "/link");
    fs::create_symlink(fDir + "/gone", fDir + "/dangling");
    fs::create_symlink(fDir + "/.hidden", fDir + "/tohidden");
    VFolder folder(Text(fColon));

    struct Case {
        int32_t options;
        std::set<std::string> names;
    };
    const Case cases[] = {
        {kIterateFiles, {"one", "two", "link", "dangling", "tohidden"}},
        {kIterateFolders, {"sub/"}},
        {kIterateFiles | kIterateInvisible,
         {"one", "two", ".hidden", "link", "dangling", "tohidden"}},
        // Resolved aliases answer their targets; a dangling one stays itself; the target's
        // invisibility counts.
        {kIterateFiles | kIterateFolders | kIterateResolveAliases,
         {"one", "two", "sub/", "dangling"}},
        {kIterateFiles | kIterateInvisible | kIterateResolveAliases,
         {"one", "two", ".hidden", "dangling", ".hidden"}},
    };
    for (const Case& c : cases) {
        VFileIterator it(folder, c.options, 0);
        std::vector<std::string> names = Walk(it);
        EXPECT_EQ(AsSet(names), c.names) << c.options;
        EXPECT_TRUE(it.IsAtEnd());
        EXPECT_EQ(it.GetPosition(), static_cast<int32_t>(names.size()));
        EXPECT_EQ(it.Next(), nullptr);
    }

    VFileIterator any(folder, kIterateFiles, 0);
    any.SetFilter(new VFileFilter("", kAnyFileKind, 0));
    EXPECT_EQ(Walk(any).size(), 5u);
    // Without a type table a file's kind is its file type, 0 for these files.
    VFileIterator typed(folder, kIterateFiles, 0x54455854);
    EXPECT_TRUE(Walk(typed).empty());
    EXPECT_EQ(typed.GetPosition(), 0);
}

TEST_F(FolderTest, SkippedDanglingAliasDoesNotEndTheWalk) {
    // Every item after the dangling alias is still listed, whatever the catalog's order.
    for (int i = 0; i < 6; ++i)
        MakeFile("f" + std::to_string(i));
    fs::create_symlink(fDir + "/gone", fDir + "/.dangling");
    VFolder folder(Text(fColon));
    VFileIterator it(folder, kIterateFiles | kIterateResolveAliases, 0);
    std::vector<std::string> names = Walk(it);
    EXPECT_EQ(names.size(), 6u);
}

TEST_F(FolderTest, NextFirstBehavesAsFirstAndUnresolvedFolderGivesNothing) {
    MakeFile("a");
    MakeFile("b");
    VFolder folder(Text(fColon));
    VFileIterator it(folder, kIterateFiles, 0);
    VPath* first = it.Next();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(it.GetPosition(), 1);
    delete first;
    VPath* again = it.First();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(it.GetPosition(), 1);
    delete again;

    VFolder missing(Text(fColon + "nowhere"));
    VFileIterator none(missing, kIterateFiles, 0);
    EXPECT_EQ(none.First(), nullptr);
    EXPECT_EQ(none.Next(), nullptr);
}

} // namespace
