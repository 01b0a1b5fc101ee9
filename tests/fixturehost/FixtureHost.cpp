/*
 * Plays the host to a loaded module: it opens the bundle, finds its entry point, shakes hands and
 * passes on calls, while the module's calls back are recorded and answered from a script. Answers
 * are registered first with Answer or AnswerUnicode, then Module::HandShake hands the module the
 * callbacks, and Module::Call drives it. The logs and scripts are globals shared by all modules,
 * so they persist until Reset. A charset conversion service is built in for modules of the newer
 * generation.
 */
#include "FixtureHost.h"

#include <dlfcn.h>

#include <cstring>
#include <filesystem>

namespace kzfixture {

namespace {

std::vector<Callback> gCalls;
std::vector<UnicodeCallback> gUnicodeCalls;
// Both callbacks append here, so this is the one log that shows the order of calls across the two
// generations.
std::vector<int32_t> gSelectors;
std::map<int32_t, std::function<void(EngineBlock&)>> gScript;
std::map<int32_t, std::function<void(UnicodeEngineBlock&)>> gUnicodeScript;

constexpr int32_t kCharsetConversionService = 675;
constexpr int16_t kParamError = -50;
constexpr int16_t kUnreadableSource = -108;
constexpr int32_t kUtf16 = 2;
constexpr int32_t kUtf8 = -2;

// The hand-shake as the host builds it: stamp, size, the constant 2, the callback at 12, the
// API level after it.
#pragma pack(push, 2)
struct HandShakeBlock {
    // Packing to 2 keeps the callback at offset 12, straight after three 4-byte fields. With
    // natural alignment a 64-bit build would move it to 16, and the size would no longer be 16
    // plus a pointer.
    uint32_t stamp;
    int32_t size;
    int32_t constant;
    EngineProcPtr callback;
    int32_t level;
};
static_assert(sizeof(HandShakeBlock) == 16 + sizeof(void*));

// The newer generation's: the same block, then the Unicode callback.
struct NewerHandShakeBlock {
    HandShakeBlock older;
    UnicodeEngineProcPtr unicodeCallback;
};
#pragma pack(pop)
static_assert(sizeof(NewerHandShakeBlock) == 16 + 2 * sizeof(void*));

// Code points out of UTF-16 units or UTF-8 bytes; false for a malformed sequence.
bool DecodeUtf16(const uint8_t* bytes, size_t size, std::vector<uint32_t>& out) {
    const size_t units = size / 2;
    for (size_t i = 0; i < units; ++i) {
        uint16_t u;
        std::memcpy(&u, bytes + 2 * i, 2);
        // A high surrogate is joined with the low one after it: D83D DE00 gives 0x10000 + (0x3D <<
        // 10) + 0x200 = 0x1F600. The extra increment skips the low unit already used.
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < units) {
            uint16_t low;
            std::memcpy(&low, bytes + 2 * (i + 1), 2);
            if (low >= 0xDC00 && low < 0xE000) {
                out.push_back(0x10000 + ((uint32_t(u) - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        out.push_back(u);
    }
    // An odd byte count fails, though the whole units before the last byte have already been added
    // to out.
    return size % 2 == 0;
}

bool DecodeUtf8(const uint8_t* bytes, size_t size, std::vector<uint32_t>& out) {
    for (size_t i = 0; i < size;) {
        const uint8_t b = bytes[i];
        // The lead byte gives the sequence length; 0x80 to 0xBF cannot start a character and
        // yields 0, which fails, as does a sequence running past the end.
        const size_t n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
        if (n == 0 || i + n > size) return false;
        // The mask drops the length bits of the lead byte. For C3 A9, n is 2, 0xC3 & 0x1F is 3,
        // and (3 << 6) | 0x29 gives 0xE9.
        uint32_t c = n == 1 ? b : b & (0x7F >> n);
        for (size_t k = 1; k < n; ++k)
            c = (c << 6) | (bytes[i + k] & 0x3F);
        out.push_back(c);
        i += n;
    }
    return true;
}

// One character in the destination set.
std::vector<uint8_t> Encode(uint32_t c, int32_t charset) {
    std::vector<uint8_t> bytes;
    auto unit = [&bytes](uint16_t u) {
        uint8_t two[2];
        // Units are copied in the machine's own byte order, matching how DecodeUtf16 reads them.
        std::memcpy(two, &u, 2);
        bytes.insert(bytes.end(), two, two + 2);
    };
    if (charset == kUtf16) {
        if (c >= 0x10000) {
            unit(static_cast<uint16_t>(0xD800 + ((c - 0x10000) >> 10)));
            unit(static_cast<uint16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            unit(static_cast<uint16_t>(c));
        }
    } else if (c < 0x80) {
        bytes.push_back(static_cast<uint8_t>(c));
    } else if (c < 0x800) {
        bytes.push_back(static_cast<uint8_t>(0xC0 | (c >> 6)));
        bytes.push_back(static_cast<uint8_t>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        // U+25CA takes this branch and becomes E2 97 8A.
        bytes.push_back(static_cast<uint8_t>(0xE0 | (c >> 12)));
        bytes.push_back(static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F)));
        bytes.push_back(static_cast<uint8_t>(0x80 | (c & 0x3F)));
    } else {
        bytes.push_back(static_cast<uint8_t>(0xF0 | (c >> 18)));
        bytes.push_back(static_cast<uint8_t>(0x80 | ((c >> 12) & 0x3F)));
        bytes.push_back(static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F)));
        bytes.push_back(static_cast<uint8_t>(0x80 | (c & 0x3F)));
    }
    return bytes;
}

} // namespace

void Reset() {
    gCalls.clear();
    gUnicodeCalls.clear();
    gSelectors.clear();
    gScript.clear();
    gUnicodeScript.clear();
}

// Register the positive number: the callbacks look up the selector without its sign, so a negative
// key would never be found. A second answer for the same selector replaces the first.
void AnswerUnicode(int32_t selector, std::function<void(UnicodeEngineBlock&)> answer) {
    gUnicodeScript[selector] = std::move(answer);
}

const std::vector<UnicodeCallback>& UnicodeCalls() {
    return gUnicodeCalls;
}

void Answer(int32_t selector, std::function<void(EngineBlock&)> answer) {
    gScript[selector] = std::move(answer);
}

const std::vector<Callback>& Calls() {
    return gCalls;
}

std::vector<int32_t> Selectors() {
    return gSelectors;
}

void RecordingCallback(int32_t selector, EngineBlock* block) {
    if (!block) return;
    // The block is copied before anything below changes it, so the log shows what the module sent,
    // not the answer.
    gCalls.push_back({selector, *block});
    gSelectors.push_back(selector);
    block->fNativeReal = selector < 0;
    // Cleared before the answer runs, so a scripted answer has to touch the error only when it
    // wants to report one.
    block->fError = 0;
    const auto answer = gScript.find(selector < 0 ? -selector : selector);
    if (answer == gScript.end()) {
        block->fError = eER_CallNotImplemented;
        return;
    }
    answer->second(*block);
}

void RecordingUnicodeCallback(int32_t selector, UnicodeEngineBlock* block) {
    if (!block) return;
    gUnicodeCalls.push_back({selector, *block});
    gSelectors.push_back(selector);
    block->fBlock.fNativeReal = selector < 0;
    block->fBlock.fError = 0;
    const int32_t service = selector < 0 ? -selector : selector;
    // The order of lookup matters: a Unicode answer wins, then one for the older block, then the
    // built-in conversion. A test can therefore replace the conversion by scripting its selector.
    const auto answer = gUnicodeScript.find(service);
    if (answer != gUnicodeScript.end()) {
        answer->second(*block);
        return;
    }
    const auto older = gScript.find(service);
    if (older != gScript.end()) {
        older->second(block->fBlock);
        return;
    }
    if (service == kCharsetConversionService) {
        ServeCharsetConversion(*block);
        return;
    }
    block->fBlock.fError = eER_CallNotImplemented;
}

void ServeCharsetConversion(UnicodeEngineBlock& unicode) {
    EngineBlock& block = unicode.fBlock;
    // Zeroed first so that every failing return reports no bytes written.
    block.fLongint = 0;
    const auto* source = static_cast<const uint8_t*>(unicode.fRef1);
    const intptr_t sourceSize = block.fParam1;
    auto* dest = static_cast<uint8_t*>(unicode.fRef2);
    const intptr_t destSize = block.fParam3;
    const intptr_t from = block.fParam2;
    const intptr_t to = block.fParam4;
    const auto known = [](intptr_t set) { return set == kUtf16 || set == kUtf8; };
    // A null buffer is accepted only with size zero. A null destination is then never copied to,
    // because each encoded character has at least one byte and the loop stops first.
    if (sourceSize < 0 || destSize < 0 || (!source && sourceSize) || (!dest && destSize) ||
        !known(from) || !known(to)) {
        block.fError = kParamError;
        return;
    }
    std::vector<uint32_t> characters;
    const bool decoded = from == kUtf16
                             ? DecodeUtf16(source, static_cast<size_t>(sourceSize), characters)
                             : DecodeUtf8(source, static_cast<size_t>(sourceSize), characters);
    if (!decoded) {
        block.fError = kUnreadableSource;
        return;
    }
    intptr_t written = 0;
    for (uint32_t c : characters) {
        const std::vector<uint8_t> bytes = Encode(c, static_cast<int32_t>(to));
        // Output stops at a whole character and this still counts as success. With 4 bytes of
        // room, "a" and two U+25CA in UTF-8 need 1 + 3 + 3, so 4 bytes are written and the last
        // character is left out.
        if (written + static_cast<intptr_t>(bytes.size()) > destSize) break;
        std::memcpy(dest + written, bytes.data(), bytes.size());
        written += static_cast<intptr_t>(bytes.size());
    }
    block.fLongint = static_cast<int32_t>(written);
    block.fError = 0;
}

Module::Module(const std::string& bundle) {
    const std::filesystem::path path(bundle);
    // The executable carries the bundle's name without its extension. A path ending in a slash has
    // an empty stem, so pass it without one.
    const std::string name = path.stem().string();
    const std::string executable = (path / "Contents" / "MacOS" / name).string();
    // RTLD_NOW makes an unresolved symbol fail here rather than in the middle of a later call.
    fHandle = dlopen(executable.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!fHandle) return;
    fEntry = reinterpret_cast<EntryProc>(dlsym(fHandle, "KazenPack"));
    if (!fEntry) {
        // The second name is tried only when the first is absent, so a module exporting both is
        // treated as the older generation.
        fEntry = reinterpret_cast<EntryProc>(dlsym(fHandle, "KazenPackex"));
        fNewer = fEntry != nullptr;
    }
}

Module::~Module() {
    // After this the entry point is no longer valid, nor is any pointer into the module's code or
    // static data.
    if (fHandle) dlclose(fHandle);
}

int32_t Module::HandShake(int32_t message) {
    if (!fEntry) return 0;
    intptr_t result = -1;
    if (fNewer) {
        // The size field tells the module which block it was given: 32 bytes here with 8-byte
        // pointers, 24 for the older one.
        NewerHandShakeBlock block{{0xF0030807, static_cast<int32_t>(sizeof(NewerHandShakeBlock)), 2,
                                   RecordingCallback, 0},
                                  RecordingUnicodeCallback};
        fEntry(message, &block, &fData, &result);
        // The level starts at 0 and comes back as the module left it; the entry's own result is
        // not looked at.
        return block.older.level;
    }
    HandShakeBlock block{0xF0030807, static_cast<int32_t>(sizeof(HandShakeBlock)), 2,
                         RecordingCallback, 0};
    fEntry(message, &block, &fData, &result);
    return block.level;
}

intptr_t Module::Call(int32_t routine, void** parameters, intptr_t result) {
    // fData goes by address to each entry call, so what the module stores there in the hand-shake
    // is there again here. The result passed in is returned unchanged if the module does not write
    // it or there is no entry point.
    if (fEntry) fEntry(routine, parameters, &fData, &result);
    return result;
}

} // namespace kzfixture
