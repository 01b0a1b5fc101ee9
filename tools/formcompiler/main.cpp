// kz-form-compiler -o OUTPUT SOURCE            a form's text into its form definition stream
// kz-form-compiler --decompile [-o OUTPUT] STREAM   a stream back into its text (stdout without -o)
//
// Nothing is written unless the whole input was read without error: the output is written to a
// temporary file beside it and renamed into place. An output that already holds the same bytes
// is left untouched, so that the build's later steps see no change.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "FormText.h"
#include "toolbox/core/ProcessWideState.h"
#include "toolbox/core/ToolboxCoreState.h"

namespace {

constexpr const char* kUsage = "usage: kz-form-compiler -o OUTPUT SOURCE\n"
                               "       kz-form-compiler --decompile [-o OUTPUT] STREAM\n";

bool ReadFile(const std::string& path, std::string* out) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    out->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

bool WriteAtomically(const std::string& path, const void* data, size_t size) {
    std::string old;
    if (ReadFile(path, &old) && old.size() == size && std::memcmp(old.data(), data, size) == 0)
        return true;
    const std::string tmp = path + ".tmp" + std::to_string(::getpid());
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(data, 1, size, f) == size;
    ok = std::fclose(f) == 0 && ok;
    if (ok && std::rename(tmp.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) std::remove(tmp.c_str());
    return ok;
}

int Run(bool decompile, const std::string& input, const std::string& output) {
    std::string source;
    if (!ReadFile(input, &source)) {
        std::fprintf(stderr, "kz-form-compiler: %s: cannot be read\n", input.c_str());
        return 1;
    }
    std::string error;
    if (decompile) {
        std::string text;
        if (!kzformtext::DecompileFormStream(std::vector<uint8_t>(source.begin(), source.end()),
                                             &text, &error)) {
            std::fprintf(stderr, "kz-form-compiler: %s: %s\n", input.c_str(), error.c_str());
            return 1;
        }
        if (output.empty()) {
            std::fwrite(text.data(), 1, text.size(), stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
        if (!WriteAtomically(output, text.data(), text.size())) {
            std::fprintf(stderr, "kz-form-compiler: %s: cannot write\n", output.c_str());
            return 1;
        }
        return 0;
    }
    std::vector<uint8_t> stream;
    if (!kzformtext::CompileFormText(source, input, &stream, &error)) {
        std::fprintf(stderr, "kz-form-compiler: %s\n", error.c_str());
        return 1;
    }
    if (!WriteAtomically(output, stream.data(), stream.size())) {
        std::fprintf(stderr, "kz-form-compiler: %s: cannot write\n", output.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    bool decompile = false;
    std::string output, input;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc) {
            output = argv[++i];
        } else if (std::strcmp(argv[i], "--decompile") == 0) {
            decompile = true;
        } else if (argv[i][0] == '-' || !input.empty()) {
            std::fprintf(stderr, "%s", kUsage);
            return 2;
        } else {
            input = argv[i];
        }
    }
    if (input.empty() || (!decompile && output.empty())) {
        std::fprintf(stderr, "%s", kUsage);
        return 2;
    }
    // The memory manager serves the layout objects and the stream's handle.
    RegisterToolboxCoreState();
    MakeProcessWideState(ProcessWideStart{});
    const int result = Run(decompile, input, output);
    DestroyProcessWideState();
    return result;
}
