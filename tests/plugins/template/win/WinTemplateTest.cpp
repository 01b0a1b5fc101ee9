// The Windows template "Kz Plugin.KZX" as its file shows it: a 32-bit DLL whose one export is
// KazenPackex, undecorated, a callee-pops entry of four 32-bit arguments that writes the API
// level, importing from the C run-time and KERNEL32 only.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "ProgramRun.h"

namespace {

const std::string kDll = KZ_WIN_TEMPLATE;
const std::string kObjdump = KZ_MINGW_OBJDUMP;

// objdump's output for the DLL, or a failure naming what is missing.
std::string Objdump(const std::string& option) {
    if (kObjdump.empty() || kObjdump.find("NOTFOUND") != std::string::npos) {
        ADD_FAILURE() << "i686-w64-mingw32-objdump was not found; install g++-mingw-w64-i686";
        return "";
    }
    if (::access(kDll.c_str(), R_OK) != 0) {
        ADD_FAILURE() << kDll << " was not built (i686-w64-mingw32-g++ is in g++-mingw-w64-i686)";
        return "";
    }
    kztest::ProgramRun run;
    run.program = kObjdump;
    run.args = {option, kDll};
    run.env = {"PATH=/usr/bin:/bin", "LANG=C"};
    const kztest::ProgramResult result = kztest::RunProgram(run);
    EXPECT_TRUE(result.exited && result.status == 0) << result.err;
    return result.out;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The names of the export name table: the lines after "[Ordinal/Name Pointer] Table".
std::vector<std::string> ExportedNames(const std::string& headers) {
    std::vector<std::string> names;
    bool inTable = false;
    for (const std::string& line : Lines(headers)) {
        if (line.find("[Ordinal/Name Pointer] Table") != std::string::npos) {
            inTable = true;
            continue;
        }
        if (!inTable) continue;
        const size_t close = line.find(']');
        if (line.find('[') == std::string::npos || close == std::string::npos) break;
        std::string name = line.substr(close + 1);
        name.erase(0, name.find_first_not_of(" \t"));
        names.push_back(name);
    }
    return names;
}

std::vector<std::string> ImportedDlls(const std::string& headers) {
    std::vector<std::string> dlls;
    for (const std::string& line : Lines(headers)) {
        const size_t at = line.find("DLL Name: ");
        if (at != std::string::npos) dlls.push_back(line.substr(at + 10));
    }
    return dlls;
}

bool IsCRuntime(const std::string& dll) {
    const std::string name = Lower(dll);
    return name == "msvcrt.dll" || name == "ucrtbase.dll" || name.rfind("api-ms-win-crt-", 0) == 0;
}

TEST(WinTemplate, IsA32BitDllNamedKzPluginKzx) {
    const std::string file = Objdump("-f");
    EXPECT_NE(file.find("file format pei-i386"), std::string::npos) << file;
    const std::string headers = Objdump("-p");
    EXPECT_NE(headers.find("Kz Plugin.KZX"), std::string::npos) << "the export table's module name";
}

TEST(WinTemplate, ExportsKazenPackexUndecoratedAndNothingElse) {
    const std::vector<std::string> names = ExportedNames(Objdump("-p"));
    EXPECT_EQ(names, std::vector<std::string>{"KazenPackex"});
}

TEST(WinTemplate, ImportsFromTheCRuntimeAndKernel32Only) {
    const std::vector<std::string> dlls = ImportedDlls(Objdump("-p"));
    ASSERT_FALSE(dlls.empty());
    bool kernel = false;
    for (const std::string& dll : dlls) {
        kernel = kernel || Lower(dll) == "kernel32.dll";
        EXPECT_TRUE(Lower(dll) == "kernel32.dll" || IsCRuntime(dll)) << "it imports from " << dll;
    }
    EXPECT_TRUE(kernel);
}

// The entry is __stdcall with four 32-bit arguments (it returns with "ret $0x10") and writes
// the API level 0x660 into the hand-shake block.
TEST(WinTemplate, TheEntryPopsItsFourArgumentsAndAnswersTheApiLevel) {
    const std::vector<std::string> lines = Lines(Objdump("-d"));
    auto start = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("<_KazenPackex@16>:") != std::string::npos;
    });
    ASSERT_NE(start, lines.end()) << "no code of the entry point";
    std::string body;
    for (auto it = start + 1; it != lines.end() && !it->empty(); ++it)
        body += *it + "\n";
    EXPECT_NE(body.find("$0x660,0x10("), std::string::npos) << body;
    EXPECT_NE(body.find("0x14("), std::string::npos) << "reads the callback at offset 20\n" << body;
    EXPECT_NE(body.find("ret    $0x10"), std::string::npos) << body;
}

} // namespace
