/*
 * Carries out the text commands, each on one CommandCall. A command first fetches its parameter
 * cells and returns with the result untouched if a required one is missing, then copies the text
 * into byte vectors, computes positions in 32 bits and stores through the helpers of TextCells or
 * a new handle. The editing commands pass the source to DuplicateValue when there is nothing to
 * change or the outcome would be too long. Replacement is the one multi-step edit: it walks the
 * source once and grows an output handle that the result then takes over.
 */
#include "commands/TextCommands.h"

#include <kzmac/MacMemory.h>
#include <kzmac/Script.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "commands/TextCells.h"
#include "language/NumberTexts.h"
#include "language/ValueCells.h"
#include "language/ValueConversions.h"
#include "shell/globals/MemoryHelpers.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/helpers/TextComparison.h"
#include "toolbox/core/NumericUtils.h"

namespace {

using K = ValueKind;
using Bytes = std::vector<uint8_t>;

// A length-byte text of the number and date conversions: 80 characters and the real's bytes
// that RealToText writes after them fit.
using NumberText = uint8_t[256];

// These are the kinds for which ParameterShort reads a number; for the others it would give 0.
bool IsNumberCell(const ValueCell& cell) {
    return cell.fType == K::kReal || cell.fType == K::kLongint || cell.fType == K::kTime ||
           cell.fType == K::kInteger64;
}

// The length-byte text into the result: an inline string has its length lowered to its
// capacity, any other result becomes a text.
void StoreStringResult(ValueCell& result, const uint8_t* text) {
    StoreTextResult(result, text + 1, text[0]);
}

// A number's text reformatted by the second parameter: an inline string is the format, a
// text gives its first 80 bytes; any other kind leaves the text as it is.
void FormatNumberText(const ValueCell* format, uint8_t* text, const double* value) {
    if (!format) return;
    if (format->fType == K::kString) {
        ApplyNumericDisplayFormat(text, format->uValue.fString.fString, value);
    } else if (format->fType == K::kText) {
        NumberText pattern;
        ValueToString80(*format, pattern);
        TruncatePStringSafely(pattern, 80);
        // The pattern was cut to 80 bytes in a local buffer, so the format cell itself is not
        // changed. The unformatted value goes along with its text; it is null for a long.
        ApplyNumericDisplayFormat(text, pattern, value);
    }
}

// The date or time format of the second parameter: a number read as 16 bits, else 1.
int16_t DateFormatOf(const ValueCell* format) {
    // Testing the kind first makes a missing or non-numeric format give 1, not the 0 that
    // ParameterShort returns for it.
    return format && IsNumberCell(*format) ? ParameterShort(*format) : 1;
}

// The edited text, the three parts one after the other, in a new handle: the result becomes a
// text of that handle and length. False, with the result as preset, when the handle cannot be
// made.
bool StoreEditedText(ValueCell& result, const Bytes& first, const Bytes& second,
                     const Bytes& third) {
    const size_t length = first.size() + second.size() + third.size();
    // The handle is made before the result is touched, which is what lets a failure leave the
    // preset cell intact.
    Handle text = NewHandleNoReserve(static_cast<Size>(length));
    if (!text) return false;
    // The block is dereferenced only after the allocation, and nothing in the loop allocates, so
    // the pointer stays valid while the parts are copied.
    uint8_t* at = reinterpret_cast<uint8_t*>(*text);
    for (const Bytes* part : {&first, &second, &third}) {
        if (!part->empty()) std::memcpy(at, part->data(), part->size());
        at += part->size();
    }
    result.fType = K::kText;
    result.uValue.fText.fHandle = text;
    result.uValue.fText.fSize = static_cast<int16_t>(length);
    return true;
}

// Copies the bytes from index from up to, but not including, index to. It checks nothing: callers
// must keep 0 <= from <= to <= size.
Bytes Slice(const Bytes& bytes, int32_t from, int32_t to) {
    return Bytes(bytes.begin() + from, bytes.begin() + to);
}

} // namespace

void ValueToTextCommand(CommandCall* call) {
    const ValueCell* value = ValueParameter(call, 1);
    if (!value || !call->result) return;
    const ValueCell* format = ValueParameter(call, 2);
    NumberText text = {0};
    switch (value->fType) {
    case K::kDate: {
        const CellDate& d = value->uValue.fDate;
        // The cell's fields are passed on in the order day, month, year.
        DateToText(DateRecord{d.fDay, d.fMonth, d.fYear}, text, DateFormatOf(format));
        break;
    }
    case K::kTime:
        TimeToText(value->uValue.fTime, text, DateFormatOf(format));
        break;
    case K::kLongint:
        NumberToPString(value->uValue.fLongint, text);
        // A long has no real behind it, so the formatter gets a null value and works from the
        // digits alone.
        FormatNumberText(format, text, nullptr);
        break;
    case K::kReal: {
        const double real = value->uValue.fReal; // the cell's payload is only 2-byte aligned
        RealToText(&real, text, 0);
        FormatNumberText(format, text, &real);
        break;
    }
    // Any other kind, a text or an 8-byte number included, leaves the result cell as it was
    // preset.
    default:
        return;
    }
    StoreStringResult(*call->result, text);
}

void TextToNumberCommand(CommandCall* call) {
    const ValueCell* value = ValueParameter(call, 1);
    if (!value || !call->result) return;
    ValueCell& result = *call->result;
    if (value->fType == K::kBoolean) {
        StoreLongResult(result, value->uValue.fBoolean ? 1 : 0);
        return;
    }
    if (!IsTextCell(*value)) return;
    NumberText text;
    ValueToString80(*value, text);
    // A long result is converted straight to an integer and never passes through a real, so the
    // test for NaN below concerns real results only.
    if (result.fType == K::kLongint) {
        result.uValue.fLongint = PStringToLong(text);
        return;
    }
    double number = 0;
    TextToReal(text, &number);
    // Text that converts to NaN counts as 0, so no NaN reaches the result.
    if (std::isnan(number)) number = 0;
    StoreNumberResult(result, number);
}

void TextPartCommand(CommandCall* call) {
    const ValueCell* source = ValueParameter(call, 1);
    const ValueCell* from = ValueParameter(call, 2);
    if (!source || !from || !call->result) return;
    const ValueCell* counted = ValueParameter(call, 3);
    ValueCell& result = *call->result;
    int32_t count = counted ? ParameterShort(*counted) : kRestOfText;
    int32_t start = std::max<int32_t>(ParameterShort(*from), 1);
    const Bytes text = TextBytesOf(*source);
    const auto length = static_cast<int32_t>(text.size());
    // A start past the end is marked with -1 and becomes an empty part below. An empty text takes
    // this path too, since start is at least 1.
    if (start > length) start = -1;
    // This must come before the test for negative counts, because the marker for the rest of the
    // text is itself negative. The full length is usually too much from here on, and the cut below
    // trims it.
    if (count == kRestOfText) count = length;
    if (start < 0 || count < 0) {
        count = 0;
        start = 1;
    } else if (start + count > length + 1) {
        // For "abcdef" from 3 without a count, count is 6 and 3 + 6 exceeds 7, so it becomes 6 - 3
        // + 1 = 4 and the part is "cdef".
        count = length - start + 1;
    }
    // A text result whose handle cannot be made is the empty text (StoreNewText).
    StoreTextResult(result, text.data() + start - 1, count);
}

void FindInTextCommand(CommandCall* call) {
    const ValueCell* sought = ValueParameter(call, 1);
    const ValueCell* searched = ValueParameter(call, 2);
    if (!sought || !searched || !call->result) return;
    const Bytes pattern = TextBytesOf(*sought);
    const Bytes text = TextBytesOf(*searched);
    int32_t position = 0;
    // An empty text sought is never searched for and gives position 0, the same as not found.
    if (!pattern.empty())
        position =
            FindTextIgnoringCase(pattern.data(), text.data(), static_cast<int32_t>(pattern.size()),
                                 static_cast<int32_t>(text.size()));
    StoreLongResult(*call->result, position);
}

void TextLengthOrCodeCommand(CommandCall* call) {
    const ValueCell* value = ValueParameter(call, 1);
    if (!value || !call->result) return;
    // Any command number other than 91 gives the length, which is read without copying the text.
    if (call->commandNumber != 91) {
        StoreLongResult(*call->result, TextLengthOf(*value));
        return;
    }
    const Bytes text = TextBytesOf(*value);
    uint32_t code = 0;
    if (!text.empty() && gTwoByteText) {
        int32_t count = 0;
        // In two-byte text the first character may take two bytes, and both then go into the code:
        // bytes 0x82 0xA0 can give 0x82A0, which is 33,440.
        GetMultiByteCharCode(text.data(), 0, static_cast<int32_t>(text.size()), &code, &count);
    } else if (!text.empty()) {
        code = text[0];
    }
    StoreLongResult(*call->result, static_cast<int32_t>(code));
}

void CharacterOfCodeCommand(CommandCall* call) {
    const ValueCell* value = ValueParameter(call, 1);
    if (!value || !call->result) return;
    uint8_t bytes[4] = {0};
    int32_t count = 1;
    if (!gTwoByteText) {
        // Only the low byte counts: 321 gives the character of code 65.
        bytes[0] = static_cast<uint8_t>(ParameterShort(*value) & 0xFF);
    } else {
        // Four bytes, most significant first, without the leading zero bytes; the last stays.
        const auto code = static_cast<uint32_t>(ParameterLong(*value));
        count = 4;
        for (int32_t i = 0; i < 4; ++i)
            bytes[i] = static_cast<uint8_t>(code >> (24 - 8 * i));
        int32_t first = 0;
        // Code 33,440 is 00 00 82 A0, so first stops at 2 and two bytes remain; code 65 leaves
        // one. Code 0 stops at 3 and gives a single zero byte, not an empty text.
        while (first < 3 && bytes[first] == 0)
            ++first;
        // The ranges overlap when first is small, hence memmove.
        std::memmove(bytes, bytes + first, static_cast<size_t>(4 - first));
        count = 4 - first;
    }
    StoreTextResult(*call->result, bytes, count);
}

void TimeToTextCommand(CommandCall* call) {
    const ValueCell* value = ValueParameter(call, 1);
    if (!value || !call->result) return;
    NumberText text = {0};
    // Here a time may come as any number, and a kind without a number is shown as time 0. The
    // format is fixed at 1, the default that command 10 uses as well.
    TimeToText(ParameterLong(*value), text, 1);
    StoreStringResult(*call->result, text);
}

void InsertInTextCommand(CommandCall* call) {
    const ValueCell* source = ValueParameter(call, 1);
    const ValueCell* insertion = ValueParameter(call, 2);
    const ValueCell* position = ValueParameter(call, 3);
    if (!source || !insertion || !position || !call->result) return;
    const Bytes text = TextBytesOf(*source);
    const Bytes inserted = TextBytesOf(*insertion);
    const auto length = static_cast<int32_t>(text.size());
    // Turns the position from 1 into an offset from 0. Position 1 or less inserts before the first
    // byte, and a position past the end appends.
    const int32_t p = std::clamp<int32_t>(ParameterShort(*position) - 1, 0, length);
    // The limit also keeps the joined length within the 16-bit size that StoreEditedText writes.
    if (length + static_cast<int32_t>(inserted.size()) > kInsertedTextMax) {
        DuplicateValue(*source, *call->result);
        return;
    }
    StoreEditedText(*call->result, Slice(text, 0, p), inserted, Slice(text, p, length));
}

void RemoveFromTextCommand(CommandCall* call) {
    const ValueCell* source = ValueParameter(call, 1);
    const ValueCell* position = ValueParameter(call, 2);
    const ValueCell* counted = ValueParameter(call, 3);
    if (!source || !position || !counted || !call->result) return;
    const Bytes text = TextBytesOf(*source);
    const auto length = static_cast<int32_t>(text.size());
    const int32_t p = std::clamp<int32_t>(ParameterShort(*position) - 1, 0, length);
    int32_t count = std::max<int32_t>(ParameterShort(*counted), 0);
    // For "abcdef", position 5 and count 9, p is 4 and 4 + 9 exceeds 6, so count becomes 2 and
    // "abcd" remains.
    if (p + count > length) count = length - p;
    // With p at the end or a count of 0 nothing is removed, and the source is duplicated as it
    // stands.
    if (p < length && count > 0)
        StoreEditedText(*call->result, Slice(text, 0, p), Slice(text, p + count, length), {});
    else
        DuplicateValue(*source, *call->result);
}

void OverwriteInTextCommand(CommandCall* call) {
    const ValueCell* source = ValueParameter(call, 1);
    const ValueCell* overwrite = ValueParameter(call, 2);
    const ValueCell* position = ValueParameter(call, 3);
    if (!source || !overwrite || !position || !call->result) return;
    ValueCell& result = *call->result;
    // The edit is made in place on the result, so the result must hold the source's text first. It
    // also stays that way when the position is below 1 or the text to write is empty.
    DuplicateValue(*source, result);
    const int32_t from = ParameterShort(*position);
    const Bytes bytes = TextBytesOf(*overwrite);
    uint8_t* copy = nullptr;
    if (result.fType == K::kString) copy = result.uValue.fString.fString + 1;
    // An empty text may have no handle, so its length is tested before the handle is dereferenced.
    // The pointer is taken after the calls that allocate, since the block might move in them.
    if (result.fType == K::kText && TextLengthOf(result) > 0)
        copy = reinterpret_cast<uint8_t*>(*result.uValue.fText.fHandle.get());
    if (!copy || from < 1) return;
    // Overwriting never lengthens the text: "XYZ" at 5 in "abcdef" has last = min(5 + 3 - 1, 6) =
    // 6 and gives "abcdXY". A position past the end makes last smaller than from, and nothing is
    // written.
    const int32_t last =
        std::min<int32_t>(from + static_cast<int32_t>(bytes.size()) - 1, TextLengthOf(result));
    for (int32_t i = from; i <= last; ++i)
        copy[i - 1] = bytes[static_cast<size_t>(i - from)];
}

void TransliterateTextCommand(CommandCall* call) {
    const ValueCell* source = ValueParameter(call, 1);
    const ValueCell* target = ValueParameter(call, 2);
    const ValueCell* mask = ValueParameter(call, 3);
    if (!source || !target || !mask || !call->result) return;
    ValueCell& result = *call->result;
    const Bytes text = TextBytesOf(*source);
    // The result is made a valid empty text first, so each early end below, an empty source or a
    // failed allocation, leaves it that way.
    result.fType = K::kText;
    result.uValue.fText.fSize = 0;
    result.uValue.fText.fHandle = nullptr;
    if (text.empty()) return;
    Handle from = NewHandleNoReserve(static_cast<Size>(text.size()));
    Handle out = NewHandleNoReserve(0);
    if (from && out) {
        std::memcpy(*from, text.data(), text.size());
        // The output handle starts at 0 bytes and is sized by the call. On an error it is emptied,
        // so no partial output shows in the result.
        if (TransliterateText(from, out, static_cast<int16_t>(ValueToLong(*target)),
                              ValueToLong(*mask), smSystemScript) != noErr)
            SetHandleSize(out, 0);
        // The cut comes before the size is stored, as a larger value would not fit the 16-bit
        // field.
        if (GetHandleSize(out) > kTextMax) SetHandleSize(out, kTextMax);
        // From here the result owns the output handle; the input handle is a working copy and is
        // disposed of on every path that made it.
        result.uValue.fText.fHandle = out;
        result.uValue.fText.fSize = static_cast<int16_t>(GetHandleSize(out));
    } else if (out) {
        DisposeHandle(out);
    }
    if (from) DisposeHandle(from);
}

namespace {

// One run of command 233 over the source: the output handle grows by each append, and the
// loop ends when an append fails, the count is spent or the output would pass 32,000 bytes.
struct Replacement {
    // The three texts are held by reference, so the vectors must outlive the run. The first four
    // members are filled by position in ReplaceInTextCommand, and their order must match.
    const Bytes& source;
    const Bytes& sought;
    const Bytes& replacement;
    int32_t remaining;
    // The struct never disposes of this handle; the caller creates it before Run and passes it to
    // the result.
    Handle output = nullptr;
    int32_t d = 0; // the read position in the source, from 0
    int32_t o = 0; // the output's length
    bool failed = false;

    int32_t L() const { return static_cast<int32_t>(source.size()); }

    void Append(const uint8_t* bytes, int32_t count) {
        if (failed || count <= 0) return;
        // The handle is resized before the copy and o moves only after it, so after a failure the
        // first o bytes are still valid output. Once failed is set, later appends do nothing.
        if (SetHandleSizeChecked(output, static_cast<Size>(o) + count) != noErr) {
            failed = true;
            return;
        }
        std::memcpy(*output + o, bytes, static_cast<size_t>(count));
        o += count;
    }
    void AppendSource(int32_t to) {
        Append(source.data() + d, to - d);
        // The read position advances even when the append failed, so d tells how much source was
        // consumed and o how much was written.
        d = to;
    }
    // The length of the source text at `at` that equals the text sought in the language's sort
    // order (in two-byte text ending only at a character's start); 0 when none does.
    int32_t MatchedLength(int32_t at) const {
        const auto soughtLength = static_cast<int16_t>(sought.size());
        // The search gives only a position, and the matching run may differ in length from the
        // text sought, so lengths are tried from 1 upwards and the shortest equal one wins.
        for (int32_t m = 1; m <= L() - at; ++m) {
            // If the next byte is the second half of a character, ending here would split that
            // character, so this length is passed over.
            if (gTwoByteText && at + m < L() &&
                ByteTypeAt(source.data(), L(), at + m) == smLastByte)
                continue;
            if (CompareTextRuns(source.data() + at, static_cast<int16_t>(m), sought.data(),
                                soughtLength) == 0)
                return m;
        }
        return 0;
    }
    // One replacement; false when the loop ends.
    bool Step() {
        const int32_t found = FindTextIgnoringCase(sought.data(), source.data() + d,
                                                   static_cast<int32_t>(sought.size()), L() - d);
        if (found <= 0) {
            AppendSource(L());
            return false;
        }
        // Copies the source before the match and leaves d on the match's first byte, where
        // MatchedLength starts; found counts from 1, relative to d.
        AppendSource(d + found - 1);
        const int32_t m = MatchedLength(d);
        // No length of the source there equals the text sought: the rest stays as it is.
        if (m == 0) {
            AppendSource(L());
            return false;
        }
        // The sum is the length if this match were replaced and the rest copied: o + replacement +
        // (L - d - sought). When it is too long, d still stands on the match, so Run copies the
        // match and the rest unchanged.
        if (static_cast<int32_t>(replacement.size()) + L() + o - d -
                static_cast<int32_t>(sought.size()) >
            kEditedTextMax)
            return false;
        Append(replacement.data(), static_cast<int32_t>(replacement.size()));
        // Moving past the match by at least one byte guarantees that the loop ends. The search
        // continues in the source, so replaced text is never searched again.
        d += m;
        --remaining;
        return !failed;
    }
    void Run() {
        while (remaining > 0 && d < L() && o <= kEditedTextMax - 1 && !failed)
            if (!Step()) break;
        // Copies what the loop left over; after a full copy in Step, d equals L() and this adds
        // nothing. Replacing "-" by "+" once in "a-b-c" writes "a", then "+", and here "b-c". The
        // limit is not tested here, so the output can pass 32,000 bytes until the caller cuts it.
        AppendSource(L());
    }
};

} // namespace

void ReplaceInTextCommand(CommandCall* call) {
    const ValueCell* source = ValueParameter(call, 1);
    const ValueCell* sought = ValueParameter(call, 2);
    const ValueCell* replacement = ValueParameter(call, 3);
    if (!source || !sought || !replacement || !call->result) return;
    const ValueCell* counted = ValueParameter(call, 4);
    // A negative count becomes 0, and the run then only copies the source.
    const int32_t count =
        counted ? std::max<int32_t>(ParameterLong(*counted), 0) : kAllReplacements;
    const Bytes text = TextBytesOf(*source);
    const Bytes pattern = TextBytesOf(*sought);
    // An empty text sought would match nowhere useful, and one longer than the source is treated
    // as absent; both skip the run.
    if (pattern.empty() || pattern.size() > text.size()) {
        DuplicateValue(*source, *call->result);
        return;
    }
    const Bytes replacing = TextBytesOf(*replacement);
    Replacement run{text, pattern, replacing, count};
    run.output = NewHandleNoReserve(0);
    if (!run.output) return;
    run.Run();
    // The handle and the stored size are cut to the same length, which also fits the 16-bit field.
    const int32_t length = std::min<int32_t>(run.o, kEditedTextMax);
    SetHandleSize(run.output, length);
    ValueCell& result = *call->result;
    result.fType = K::kText;
    result.uValue.fText.fHandle = run.output;
    result.uValue.fText.fSize = static_cast<int16_t>(length);
}
