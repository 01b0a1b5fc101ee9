/*
 * Gives each test its own folder under /tmp and the helpers to fill and inspect it. SetUp stores
 * the folder's POSIX and colon prefixes, which the other methods extend with an item name, and
 * TearDown deletes everything.
 */
#include "FileTestSupport.h"

#include <kzmac/Test.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace fs = std::filesystem;

VText Text(const std::string& ascii) {
    VText text;
    // Going through unsigned char stops sign extension: byte 0xE9 becomes 0x00E9, not 0xFFE9.
    for (char c : ascii)
        text.AppendUniChar(static_cast<UniChar>(static_cast<unsigned char>(c)));
    return text;
}

std::string Ascii(const VString& s) {
    std::string out;
    for (int32_t i = 1; i <= s.GetLength(); ++i)
        out += static_cast<char>(s.GetUniChar(i));
    return out;
}

void FileTestFolder::SetUp() {
    char templ[] = "/tmp/kzfiles-XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    fDir = templ;
    // Drops the five characters of "/tmp/", so "/tmp/kzfiles-ab12cd" becomes
    // "Disk:tmp:kzfiles-ab12cd:".
    fColon = "Disk:tmp:" + fDir.substr(5) + ":";
}

void FileTestFolder::TearDown() {
    kzplat::ResetForTest();
    std::error_code ec;
    // Tests may leave read-only items, so the owner's rights come back before the removal.
    for (auto& entry : fs::recursive_directory_iterator(fDir, ec))
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(fDir, ec);
}

VText FileTestFolder::Colon(const std::string& name) const {
    return Text(fColon + name);
}

void FileTestFolder::WriteBytes(const std::string& name, const std::string& bytes, unsigned mode) {
    // The temporary stream closes at the end of this statement, before chmod can take write
    // permission away.
    std::ofstream(Posix(name), std::ios::binary) << bytes;
    chmod(Posix(name).c_str(), mode);
}

std::string FileTestFolder::ReadBytes(const std::string& name) const {
    std::ifstream in(Posix(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool FileTestFolder::Present(const std::string& name) const {
    std::error_code ec;
    return fs::exists(Posix(name), ec);
}

std::string FileTestFolder::Listing() const {
    std::vector<std::string> names;
    for (auto& entry : fs::directory_iterator(fDir)) {
        std::string n = entry.path().filename().string();
        if (n.rfind("._", 0) != 0) names.push_back(n);
    }
    std::sort(names.begin(), names.end());
    std::string out;
    for (auto& n : names)
        out += (out.empty() ? "" : ",") + n;
    return out;
}
