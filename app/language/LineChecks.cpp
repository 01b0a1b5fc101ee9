#include "language/LineChecks.h"

#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDPorts.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "language/LineTokens.h"
#include "language/TokenFormat.h"
#include "language/TokenText.h"
#include "language/Tokenizer.h"
#include "shell/globals/MemoryHelpers.h"
#include "shell/windows/FormulaTextFont.h"
#include "storage/Tables.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"

namespace {

int16_t NoMethod(int16_t, Handle* lines, int16_t* count) {
    *lines = nullptr;
    *count = 0;
    return kLineCorrupt;
}
void NoRelease(int16_t) {}

const MethodResourceLoader kNoLoader = {NoMethod, NoRelease};
MethodResourceLoader gLoader = kNoLoader;

bool IsSubtable(Handle list, int32_t field) {
    return GetFieldType(list, field) == FieldType::kSubtable && SubtableDescriptor(list, field);
}

int16_t CheckField(const StructureNames* s, Handle defaultFields, const uint8_t* token) {
    const int16_t field = LoadS16BE(token + kTokenFieldAt);
    const int16_t table = LoadS16BE(token + kTokenTableAt);
    const int16_t n = LoadS16BE(token + kTokenPathLengthAt);
    if (table < 0 || field < 0) return kLineBadField;
    if (n < 0 || n > kMaxFieldPath) return kLineBadField;
    if (field == 0) return kLineWellFormed;
    Handle list = nullptr;
    if (table != 0) {
        if (table > StructureTableCount(s)) return kLineBadField;
        list = StructureTableDescriptor(s, table);
        if (field > DescriptorFieldCount(list)) return kLineBadField;
    } else if (defaultFields) {
        list = defaultFields;
        if (field > DescriptorFieldCount(list)) return kLineBadField;
    }
    if (n == 0 || !list) return kLineWellFormed;
    int16_t f = field;
    for (int32_t i = 0; i < n; ++i) {
        if (!IsSubtable(list, f)) return kLineBadField;
        list = SubtableDescriptor(list, f);
        f = LoadS16BE(token + kTokenPathAt + 2 * i);
        if (f < 1 || f > DescriptorFieldCount(list)) return kLineBadField;
    }
    return kLineWellFormed;
}

} // namespace

void DetokenizeLineToText(const StructureNames* s, Handle defaultFields, Handle line, Handle* text,
                          int32_t position, int32_t* start, int32_t* length) {
    *start = -1;
    *length = -1;
    *text = NewHandleChecked(kDetokenizedTextStep);
    if (!*text) return;
    int32_t used = 0;
    int32_t read = 0;
    for (;;) {
        MethodToken token;
        CopyLineTokenHeader(line, &token, &read);
        uint8_t piece[256];
        TokenToText(s, defaultFields, token, piece, sizeof piece, nullptr, nullptr);
        if (position != -1 && read >= position) {
            *start = used;
            *length = piece[0];
            position = -1;
        }
        const int32_t needed = used + piece[0];
        if (needed > int32_t(GetHandleSize(*text)) &&
            SetHandleSizeChecked(*text, needed + kDetokenizedTextStep) != noErr)
            break; // what the block holds is kept
        std::memcpy(**text + used, piece + 1, piece[0]);
        used = needed;
        if (TokenKindOf(token) == kTokenEndOfLine) break;
    }
    SetHandleSizeChecked(*text, used);
}

void DetokenizeLineIntoTextEdit(const StructureNames* s, Handle defaultFields, Handle line,
                                TEHandle* record, int32_t position, bool create) {
    if (!record) return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    GrafPtr port = saved;
    if (!port)
        if (WindowRef front = FrontWindow()) port = reinterpret_cast<GrafPtr>(GetWindowPort(front));
    if (!port) return;
    SetPort(port);
    const CGrafPtr cport = reinterpret_cast<CGrafPtr>(port);
    const int16_t font = GetPortTextFont(cport), size = GetPortTextSize(cport);
    const Style face = GetPortTextFace(cport);
    UseFormulaTextFont();
    RgnHandle clip = NewRgn();
    if (clip) GetClip(clip);
    const Rect none{0, 0, 0, 0};
    ClipRect(&none);
    if (create) {
        const Rect bounds{10, 5, 50, 50};
        *record = TENew(&bounds, &bounds);
    }
    Handle text = nullptr;
    int32_t start = -1, length = -1;
    DetokenizeLineToText(s, defaultFields, line, &text, position, &start, &length);
    if (*record && text && GetHandleSize(text) > 0) {
        HLock(text);
        TESetText(*text, GetHandleSize(text), *record);
        HUnlock(text);
    }
    if (*record && start >= 0) TESetSelect(start, start + length, *record);
    if (text) DisposeHandle(text);
    if (clip) {
        SetClip(clip);
        DisposeRgn(clip);
    }
    TextFont(font);
    TextSize(size);
    TextFace(face);
    if (saved) SetPort(saved);
}

int16_t CheckTokenizedLine(const StructureNames* s, Handle defaultFields, Handle line) {
    if (!line || !*line || GetHandleSize(line) < kLineHeaderSize) return kLineCorrupt;
    const int32_t used = LoadS16BE(*line + kLineUsedCount);
    if (used == kCompiledLineMark) return kLineWellFormed;
    if (used < 0 || used > int32_t(GetHandleSize(line)) - kLineHeaderSize) return kLineCorrupt;
    const uint8_t* tokens = reinterpret_cast<const uint8_t*>(*line) + kLineHeaderSize;
    const int16_t commands = CommandNameCount();
    int32_t position = 0;
    while (position < used) {
        const uint8_t* token = tokens + position;
        const int32_t available = used - position;
        const uint8_t kind = token[kTokenKindAt];
        if (kind > kLastTokenKind) return kLineBadKind;
        if (kind == kTokenEndOfLine || kind == kTokenReserved) return kLineWellFormed;
        if (available < 2) return kLineCorrupt;
        if (kind == kTokenOperator && available >= 4 && token[kTokenOperatorAt] > kLastOperatorCode)
            return kLineBadOperator;
        if (kind == kTokenConstant && available >= 4 &&
            !IsValidConstantType(token[kTokenConstantTypeAt]))
            return kLineBadConstant;
        if (kind == kTokenField && available >= kTokenPathAt) {
            const int16_t n = LoadS16BE(token + kTokenPathLengthAt);
            if (n < 0 || n > kMaxFieldPath) return kLineBadField;
        }
        const int32_t size = StoredTokenSize(token, available);
        if (size <= 0) return kLineCorrupt;
        if (kind == kTokenCommand && LoadS16BE(token + kTokenNumberAt) > commands)
            return kLineBadCommand;
        if (kind == kTokenParameter && LoadS16BE(token + kTokenNumberAt) < -1)
            return kLineBadParameter;
        if (kind == kTokenField) {
            if (const int16_t code = CheckField(s, defaultFields, token)) return code;
        }
        position += size;
    }
    return kLineWellFormed;
}

void SetMethodResourceLoader(const MethodResourceLoader* loader) {
    gLoader = loader ? *loader : kNoLoader;
    if (!gLoader.load) gLoader.load = NoMethod;
    if (!gLoader.release) gLoader.release = NoRelease;
}

int16_t LoadMethodLines(int16_t id, Handle* lines, int16_t* count) {
    *lines = nullptr;
    *count = 0;
    return gLoader.load(id, lines, count);
}

void ReleaseMethodResource(int16_t id) {
    gLoader.release(id);
}

int16_t CheckMethodResource(const StructureNames* s, Handle defaultFields, int16_t id) {
    Handle lines = nullptr;
    int16_t stored = 0;
    const int16_t loaded = gLoader.load(id, &lines, &stored);
    if (loaded != 0) {
        if (lines) {
            int32_t none = 0;
            DisposeHandleList(&lines, &none);
        }
        gLoader.release(id);
        return loaded;
    }
    int32_t count = std::abs(int32_t(stored));
    const int32_t held = lines && *lines ? int32_t(GetHandleSize(lines) / 4) : 0;
    int16_t result = kLineWellFormed;
    for (int32_t i = 0; i < count && result == kLineWellFormed; ++i) {
        Handle line = i < held ? FromRef32As<char*>(LoadU32Native(*lines + 4 * i)) : nullptr;
        result = line ? CheckTokenizedLine(s, defaultFields, line) : kMethodLineMissing;
    }
    count = std::min(count, held);
    if (lines) DisposeHandleList(&lines, &count);
    gLoader.release(id);
    return result;
}
