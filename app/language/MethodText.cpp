#include "language/MethodText.h"

#include <kzmac/MacMemory.h>
#include <kzmac/Script.h>
#include <kzmac/StoredFields.h>

#include <cstring>

#include "language/LineTokens.h"
#include "language/TokenFormat.h"
#include "language/Tokenizer.h"
#include "shell/helpers/StringHelpers.h"
#include "storage/StorageErrors.h"

namespace {

constexpr uint8_t kReturn = 13;
constexpr int32_t kMethodHeader = 10; // the rectangle and the line count

void DisposeAll(std::vector<Handle>& lines) {
    for (Handle& h : lines)
        if (h) DisposeHandle(h);
    lines.clear();
}

} // namespace

std::vector<Handle> TextToTokenizedLines(const StructureNames* names, Handle defaultFields,
                                         const uint8_t* text, int32_t length) {
    std::vector<Handle> lines;
    if (!text || length < 0) length = 0;
    int32_t start = 0;
    for (int32_t at = 0;; ++at) {
        const bool end = at >= length;
        if (!end && (text[at] != kReturn || ByteTypeAt(text, length, at) == smLastByte)) continue;
        Handle line = NewHandleClear(kLineOverhead);
        if (!line) {
            DisposeAll(lines);
            gLastError = memFullErr;
            return lines;
        }
        gLastError = noErr;
        TokenizeMethodLine(names, defaultFields, line, text ? text + start : nullptr, at - start,
                           true);
        lines.push_back(line);
        if (gLastError == memFullErr) {
            DisposeAll(lines);
            return lines;
        }
        if (end) break;
        start = at + 1;
    }
    return lines;
}

Handle BuildMethodResource(std::vector<Handle>& lines, bool disposeLines) {
    int64_t size = kMethodHeader;
    bool storable = lines.size() <= size_t(INT16_MAX);
    for (Handle line : lines) {
        if (!storable) break;
        const int32_t used =
            line && *line && GetHandleSize(line) >= kLineHeaderSize ? LineUsedCount(line) : -1;
        storable = used >= 0 && used + kStoredLineOverhead <= INT16_MAX &&
                   used + kStoredLineOverhead <= GetHandleSize(line);
        size += 2 + used + kStoredLineOverhead;
    }
    Handle method = storable && size <= INT32_MAX ? NewHandleClear(Size(size)) : nullptr;
    if (method) {
        auto* b = reinterpret_cast<uint8_t*>(*method);
        Store16BE(b, uint16_t(kNewMethodTop));
        Store16BE(b + 2, uint16_t(kNewMethodLeft));
        Store16BE(b + 4, uint16_t(kNewMethodBottom));
        Store16BE(b + 6, uint16_t(kNewMethodRight));
        Store16BE(b + 8, uint16_t(-int16_t(lines.size())));
        size_t at = kMethodHeader;
        for (Handle line : lines) {
            const int32_t stored = LineUsedCount(line) + kStoredLineOverhead;
            Store16BE(b + at, uint16_t(stored));
            std::memcpy(b + at + 2, *line, size_t(stored));
            at += 2 + size_t(stored);
        }
    }
    if (disposeLines) DisposeAll(lines);
    return method;
}
