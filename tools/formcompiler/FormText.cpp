#include "FormText.h"

#include <iconv.h>
#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <type_traits>

#include "forms/definitions/DrawingObjects.h"
#include "forms/definitions/EditableObjects.h"
#include "forms/definitions/FormStream.h"
#include "forms/definitions/GroupObjects.h"
#include "forms/definitions/TextObjects.h"

namespace kzformtext {

namespace {

// --- the records and their fields ---

enum class Kind {
    kNumber,  // an integer of the field's width, within min..max
    kColor,   // a form colour: 0xRRGGBB, or -1 and -2 for the automatic colours
    kRect,    // top,left,bottom,right
    kPattern, // 8 bytes as 16 hex digits
    kMask,    // two 32-bit words
    kName31,  // a length-byte string of at most 31 characters
    kName255, // a length-byte string of at most 255 characters
    kText,    // a handle of characters
};

// One row of a record's field list, used by SetValue to parse and by FormatValue to print. The
// position of a row in its list is the place of the field in the printed line.
struct FieldDef {
    const char* name;
    Kind kind;
    // The field's storage in the record's object (a LayoutObject or the FormProperties).
    std::function<void*(void*)> at;
    int32_t width = 0; // kNumber: 1, 2 or 4 bytes
    int64_t min = 0;
    int64_t max = 0;
};

// The pointer passed in must have been made from a LayoutObject*. It is cast back to that type
// first and then down to C, since a void* may only be turned back into the type it came from. The
// object must really be a C, which nothing checks here.
template <class C, class M> std::function<void*(void*)> MemberOf(M C::*member) {
    return [member](void* o) -> void* {
        return &(static_cast<C*>(static_cast<LayoutObject*>(o))->*member);
    };
}
// As MemberOf, but the pointer passed in must come from a FormProperties*.
template <class M> std::function<void*(void*)> PropertyOf(M FormProperties::*member) {
    return [member](void* o) -> void* { return &(static_cast<FormProperties*>(o)->*member); };
}

// V gives both the width and the default limits: int16_t means 2 bytes and -32768 to 32767. It
// must have the size of the member, because the value is later read and written through an untyped
// pointer of that width and the compiler cannot compare the two.
template <class V>
FieldDef Number(const char* name, std::function<void*(void*)> at,
                int64_t min = std::numeric_limits<V>::min(),
                int64_t max = std::numeric_limits<V>::max()) {
    return {name, Kind::kNumber, std::move(at), int32_t(sizeof(V)), min, max};
}
// These kinds carry no limits of their own; SetValue has the limits of each kind.
FieldDef Typed(const char* name, Kind kind, std::function<void*(void*)> at) {
    return {name, kind, std::move(at)};
}

using Fields = std::vector<FieldDef>;

// The fields of the "form" record, in the order in which they are printed.
Fields FormFields() {
    return {
        Typed("formObjectName", Kind::kName31, PropertyOf(&FormProperties::formObjectName)),
        Number<int16_t>("minimumWidth", PropertyOf(&FormProperties::minimumWidth)),
        Number<int16_t>("maximumWidth", PropertyOf(&FormProperties::maximumWidth)),
        Number<int16_t>("minimumHeight", PropertyOf(&FormProperties::minimumHeight)),
        Number<int16_t>("maximumHeight", PropertyOf(&FormProperties::maximumHeight)),
        Number<int16_t>("horizontalSize", PropertyOf(&FormProperties::horizontalSize)),
        Number<int16_t>("verticalSize", PropertyOf(&FormProperties::verticalSize)),
        Number<uint8_t>("automaticSize", PropertyOf(&FormProperties::automaticSize), 0, 1),
        Number<uint8_t>("sizeOption", PropertyOf(&FormProperties::sizeOption), 0, 1),
        Number<uint8_t>("fixedWidth", PropertyOf(&FormProperties::fixedWidth), 0, 1),
        Number<uint8_t>("fixedHeight", PropertyOf(&FormProperties::fixedHeight), 0, 1),
        Typed("sizeReferenceName", Kind::kName31, PropertyOf(&FormProperties::sizeReferenceName)),
        Number<uint8_t>("customEntryOrder", PropertyOf(&FormProperties::customEntryOrder), 0, 1),
        Typed("eventMask", Kind::kMask, PropertyOf(&FormProperties::eventMask)),
        // Readers keep only the low 16 bits of the look.
        Number<int32_t>("look", PropertyOf(&FormProperties::look), -32768, 32767),
        Number<int32_t>("formStamp", PropertyOf(&FormProperties::formStamp)),
        Number<int16_t>("inheritedTable", PropertyOf(&FormProperties::inheritedTable)),
        Typed("inheritedFormName", Kind::kName31, PropertyOf(&FormProperties::inheritedFormName)),
        Number<uint8_t>("currentLayer", PropertyOf(&FormProperties::currentLayer), 0,
                        kFormLayerCount - 1),
        Number<uint8_t>("optionByte", PropertyOf(&FormProperties::optionByte)),
    };
}

// What every object has.
Fields CommonFields() {
    return {
        Typed("bounds", Kind::kRect, MemberOf(&LayoutObject::bounds)),
        Typed("name", Kind::kName31, MemberOf(&LayoutObject::name)),
        Typed("foreColor", Kind::kColor, MemberOf(&LayoutObject::foreColor)),
        Typed("backColor", Kind::kColor, MemberOf(&LayoutObject::backColor)),
        Number<int16_t>("themeLook", MemberOf(&LayoutObject::themeLook), kLookFirst, kLookLast),
        Number<int16_t>("themeVariant", MemberOf(&LayoutObject::themeVariant), 0, 32767),
        Number<uint8_t>("optionByte", MemberOf(&LayoutObject::optionByte)),
        Number<uint8_t>("layer", MemberOf(&LayoutObject::layer), 0, kLayerCount - 1),
        Number<uint8_t>("rowDisplayMode", MemberOf(&LayoutObject::rowDisplayMode)),
        Number<uint8_t>("hidden", MemberOf(&LayoutObject::hidden), 0, 1),
    };
}

// The drawing fields follow the common ones, so a printed line starts with what every object has.
Fields DrawingFields() {
    Fields f = CommonFields();
    Fields more = {
        Typed("fillPattern", Kind::kPattern, MemberOf(&DrawingObject::fillPattern)),
        Typed("framePattern", Kind::kPattern, MemberOf(&DrawingObject::framePattern)),
        Number<int16_t>("penWidth", MemberOf(&DrawingObject::penWidth)),
        Number<int16_t>("penHeight", MemberOf(&DrawingObject::penHeight)),
        Number<uint8_t>("hasFrame", MemberOf(&DrawingObject::hasFrame), 0, 1),
        Number<uint8_t>("filled", MemberOf(&DrawingObject::filled), 0, 1),
        Number<uint8_t>("fineLine", MemberOf(&DrawingObject::fineLine), 0, 1),
    };
    f.insert(f.end(), more.begin(), more.end());
    return f;
}

Fields MatrixFields() {
    Fields f = DrawingFields();
    f.push_back(Number<int16_t>("rowCount", MemberOf(&MatrixObject::rowCount)));
    f.push_back(Number<int16_t>("columnCount", MemberOf(&MatrixObject::columnCount)));
    return f;
}

// MemberOf casts to TextObject here, so only records whose objects derive from it may use this
// list; "text" and "groupBox" do.
Fields TextFields() {
    Fields f = CommonFields();
    Fields more = {
        Typed("text", Kind::kText, MemberOf(&TextObject::text)),
        Number<int16_t>("fontNumber", MemberOf(&TextObject::fontNumber)),
        Number<int16_t>("fontSize", MemberOf(&TextObject::fontSize)),
        Number<int16_t>("face", MemberOf(&TextObject::face)),
        Number<int16_t>("justification", MemberOf(&TextObject::justification)),
        Number<uint8_t>("opaque", MemberOf(&TextObject::opaque), 0, 1),
        Typed("backgroundPattern", Kind::kPattern, MemberOf(&TextObject::backgroundPattern)),
    };
    f.insert(f.end(), more.begin(), more.end());
    return f;
}

// For the records whose objects derive from EditableObject: the "field" and "variable" lists are
// built on this one.
Fields EditableFields() {
    Fields f = CommonFields();
    Fields more = {
        Number<int16_t>("fontNumber", MemberOf(&EditableObject::fontNumber)),
        Number<int16_t>("fontSize", MemberOf(&EditableObject::fontSize)),
        Number<int16_t>("face", MemberOf(&EditableObject::face)),
        Number<int16_t>("justification", MemberOf(&EditableObject::justification)),
        Typed("formatText", Kind::kName255, MemberOf(&EditableObject::formatText)),
        Number<int16_t>("methodId", MemberOf(&EditableObject::methodId)),
        Number<int16_t>("helpTipA", MemberOf(&EditableObject::helpTipA)),
        Number<uint8_t>("entryByte", MemberOf(&EditableObject::entryByte)),
        Number<uint8_t>("focusable", MemberOf(&EditableObject::focusable), 0, 1),
        Number<uint8_t>("keyboardFocusable", MemberOf(&EditableObject::keyboardFocusable), 0, 1),
        Number<uint8_t>("draggable", MemberOf(&EditableObject::draggable), 0, 1),
        Number<uint8_t>("droppable", MemberOf(&EditableObject::droppable), 0, 1),
        Number<uint8_t>("verticalScrollBar", MemberOf(&EditableObject::verticalScrollBar), 0, 1),
        Number<uint8_t>("horizontalScrollBar", MemberOf(&EditableObject::horizontalScrollBar), 0,
                        1),
        Number<uint8_t>("transparent", MemberOf(&EditableObject::transparent), 0, 1),
        Typed("eventMask", Kind::kMask, MemberOf(&EditableObject::eventMask)),
    };
    f.insert(f.end(), more.begin(), more.end());
    return f;
}

Fields FieldFields() {
    Fields f = EditableFields();
    f.push_back(Number<int16_t>("tableNumber", MemberOf(&FieldObject::tableNumber), 0, 32767));
    f.push_back(Number<int16_t>("fieldNumber", MemberOf(&FieldObject::fieldNumber), 0, 32767));
    return f;
}

Fields VariableFields() {
    Fields f = EditableFields();
    // A field keeps an entry option of 0 only for text fields of a table, which the compiler
    // does not know.
    f.push_back(Number<uint8_t>("entryOption", MemberOf(&EditableObject::entryOption), 0, 1));
    f.push_back(Typed("variableName", Kind::kName31, MemberOf(&VarObject::variableName)));
    f.push_back(Number<uint8_t>("interprocess", MemberOf(&VarObject::interprocess), 0, 1));
    f.push_back(Number<int32_t>("displayKind", MemberOf(&VarObject::displayKind), 0, 30));
    f.push_back(Number<int32_t>("displayOption", MemberOf(&VarObject::displayOption)));
    return f;
}

// Constructs the object in storage that is already zeroed. Returns null when there is no storage,
// which the callers report as out of memory.
template <class T> LayoutObject* Make() {
    void* place = NewZeroedLayoutObject(sizeof(T));
    return place ? new (place) T(nullptr) : nullptr;
}

// An object as the compiler makes it before its fields are set: what the stream readers set on
// a new object, and the form's default font.
template <class T> LayoutObject* MakeWithFont() {
    LayoutObject* o = Make<T>();
    if (!o) return nullptr;
    // Decided at compile time, so that one template also serves the drawing objects, which have no
    // font members to set.
    if constexpr (std::is_base_of_v<TextObject, T> || std::is_base_of_v<EditableObject, T>) {
        auto* t = static_cast<T*>(o);
        t->fontNumber = kDefaultFormFont;
        t->fontSize = kDefaultFormFontSize;
        t->styleSheet = kNoStyleSheet;
    }
    if constexpr (std::is_same_v<T, MatrixObject>) {
        static_cast<MatrixObject*>(o)->rowCount = 2;
        static_cast<MatrixObject*>(o)->columnCount = 2;
    }
    return o;
}

struct RecordDef {
    const char* name;
    int32_t runtimeType;
    LayoutObject* (*make)();
    Fields fields;
};

const std::vector<RecordDef>& ObjectRecords() {
    // Built once and kept for the life of the process, so the pointers that the two lookups below
    // return stay valid.
    static const std::vector<RecordDef> records = {
        {"rect", 2, MakeWithFont<RectObject>, DrawingFields()},
        {"roundRect", 3, MakeWithFont<RoundRectObject>, DrawingFields()},
        {"oval", 4, MakeWithFont<OvalObject>, DrawingFields()},
        {"line", 6, MakeWithFont<LineObject>, DrawingFields()},
        {"matrix", 19, MakeWithFont<MatrixObject>, MatrixFields()},
        {"text", 5, MakeWithFont<TextObject>, TextFields()},
        {"groupBox", 20, MakeWithFont<GroupBoxObj>, TextFields()},
        {"field", 1, MakeWithFont<FieldObject>, FieldFields()},
        {"variable", 9, MakeWithFont<VarObject>, VariableFields()},
    };
    return records;
}

const RecordDef* ObjectRecordNamed(const std::string& name) {
    for (const RecordDef& r : ObjectRecords())
        if (name == r.name) return &r;
    return nullptr;
}

const RecordDef* ObjectRecordOfType(int32_t type) {
    for (const RecordDef& r : ObjectRecords())
        if (r.runtimeType == type) return &r;
    return nullptr;
}

// The compiler's form before its fields are set: fixed sizes, no layer names (the stream then
// does not depend on the texts of the resources at hand), unbounded maxima.
FormProperties DefaultProperties() {
    FormProperties p;
    for (Str31& layerName : p.layerNames)
        layerName[0] = 0;
    p.maximumWidth = kUnboundedSize;
    p.maximumHeight = kUnboundedSize;
    p.fixedWidth = p.fixedHeight = 1;
    return p;
}

// --- Mac Roman ---

class Converter {
public:
    // iconv_open takes the target set first. A failed open is kept and shows in Ok, and each
    // Convert then returns false.
    Converter(const char* to, const char* from) : fCd(iconv_open(to, from)) {}
    ~Converter() {
        if (Ok()) iconv_close(fCd);
    }
    // A copy would close the same descriptor a second time.
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool Ok() const { return fCd != reinterpret_cast<iconv_t>(-1); }
    // Appends the converted text to *out, which is left as it was when the conversion fails.
    bool Convert(const std::string& in, std::string* out) {
        if (!Ok()) return false;
        // Returns the descriptor to its initial state, because the converters are kept between
        // calls and an earlier failure may have stopped in mid-text.
        iconv(fCd, nullptr, nullptr, nullptr, nullptr);
        std::string source = in;
        // Four bytes for each input byte is ample both ways: a Mac Roman character takes at most
        // three bytes in UTF-8, and the other direction does not grow the text.
        std::string buffer(in.size() * 4 + 4, '\0');
        char* src = source.data();
        size_t srcLeft = source.size();
        char* dst = buffer.data();
        size_t dstLeft = buffer.size();
        if (iconv(fCd, &src, &srcLeft, &dst, &dstLeft) == size_t(-1) || srcLeft != 0) return false;
        out->append(buffer.data(), buffer.size() - dstLeft);
        return true;
    }

private:
    iconv_t fCd;
};

// --- formatting values ---

std::string Hex8(uint32_t v, int digits) {
    char b[16];
    std::snprintf(b, sizeof b, "0x%0*X", digits, v);
    return b;
}

// The reverse of the quoted part of Tokenize. It goes byte by byte, since each Mac Roman byte is a
// whole character: 0x8E is written as its UTF-8 letter, 0x01 as \x01.
std::string Quoted(const std::string& macRoman) {
    static Converter toUtf8("UTF-8", "MACINTOSH");
    std::string out = "\"";
    for (unsigned char c : macRoman) {
        switch (c) {
        case '"':
            out += "\\\"";
            // Goes on with the next character of the loop, past the general case after the switch.
            continue;
        case '\\':
            out += "\\\\";
            continue;
        case '\r':
            out += "\\r";
            continue;
        case '\n':
            out += "\\n";
            continue;
        case '\t':
            out += "\\t";
            continue;
        default:
            break;
        }
        std::string utf8;
        // Control characters, 0x7F and bytes without a conversion become \xHH escapes. A line
        // break inside a text would otherwise end its record.
        if (c >= 0x20 && c != 0x7F && toUtf8.Convert(std::string(1, char(c)), &utf8)) {
            out += utf8;
        } else {
            char b[8];
            std::snprintf(b, sizeof b, "\\x%02X", c);
            out += b;
        }
    }
    return out + "\"";
}

// One-byte fields are read unsigned and two-byte ones signed; for four bytes the field's minimum
// decides. A displayKind (minimum 0) that holds -1 therefore prints as 4294967295, and its limit
// of 30 refuses that when the text is compiled again.
int64_t LoadNumber(const void* at, int32_t width, int64_t min) {
    if (width == 1) return *static_cast<const uint8_t*>(at);
    if (width == 2) return *static_cast<const int16_t*>(at);
    if (min < 0) return *static_cast<const int32_t*>(at);
    return *static_cast<const uint32_t*>(at);
}

// Prints a value in the form SetValue reads. RecordLine also compares these strings to find the
// fields that differ from their defaults, so two values that print alike count as equal.
std::string FormatValue(const FieldDef& f, void* object) {
    const void* at = f.at(object);
    switch (f.kind) {
    case Kind::kNumber:
        return std::to_string(LoadNumber(at, f.width, f.min));
    case Kind::kColor: {
        const int32_t v = FormColorValue(*static_cast<const FormColor*>(at));
        // A colour from 0 to 0xFFFFFF prints as six hex digits, anything else in decimal, such as
        // -1.
        return v >= 0 && v <= 0xFFFFFF ? Hex8(uint32_t(v), 6) : std::to_string(v);
    }
    case Kind::kRect: {
        const Rect& r = *static_cast<const Rect*>(at);
        return std::to_string(r.top) + "," + std::to_string(r.left) + "," +
               std::to_string(r.bottom) + "," + std::to_string(r.right);
    }
    case Kind::kPattern: {
        const uint8_t* p = static_cast<const uint8_t*>(at);
        std::string out;
        for (int i = 0; i < 8; ++i) {
            char b[4];
            std::snprintf(b, sizeof b, "%02X", p[i]);
            out += b;
        }
        return out;
    }
    case Kind::kMask: {
        const FormEventMask& m = *static_cast<const FormEventMask*>(at);
        return Hex8(m.words[0], 8) + "," + Hex8(m.words[1], 8);
    }
    case Kind::kName31:
    case Kind::kName255: {
        const uint8_t* s = static_cast<const uint8_t*>(at);
        // The first byte is the length and the characters follow it, with no terminator.
        return Quoted(std::string(reinterpret_cast<const char*>(s + 1), s[0]));
    }
    case Kind::kText: {
        Handle h = *static_cast<const Handle*>(at);
        // No handle and an empty one print alike, so a text object without a handle does not
        // differ from one with an empty text.
        if (!h) return Quoted("");
        return Quoted(std::string(*h, size_t(GetHandleSize(h))));
    }
    }
    return {};
}

// --- parsing ---

struct Token {
    // One name=value pair of a line. A quoted value holds Mac Roman bytes with its escapes
    // resolved, an unquoted one the characters as typed; quoted keeps 12 apart from "12".
    std::string name;
    std::string value;
    bool quoted = false;
};

class LineError {
public:
    std::string cause;
};

// Accepts an optional minus and then decimal digits, or 0x and hex digits, over the whole text:
// "-0x10" gives -16. A plus sign, a space or an empty text fails, and *out is then left unset.
bool ParseInteger(const std::string& text, int64_t* out) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    int base = 10;
    // A digit or more is looked for after the prefix by the next test, so "0" is a decimal zero
    // and "0x" alone is refused.
    if (text.size() > i + 1 && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= text.size()) return false;
    int64_t v = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        v = v * base + digit;
        // Stops long before 64 bits could overflow, while each 32-bit value, signed or unsigned,
        // still passes to the caller's own limits.
        if (v > (int64_t(1) << 33)) return false;
    }
    *out = negative ? -v : v;
    return true;
}

// Splits "a,b,c" into exactly count integers within min..max.
bool ParseList(const std::string& field, const std::string& text, size_t count, int64_t min,
               int64_t max, int64_t* out, std::string* cause) {
    // Empty parts are kept: "1,,2" gives three, and the empty one is then refused as a bad number.
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        parts.push_back(text.substr(start, comma == std::string::npos ? comma : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    // Too few numbers are called a truncated record and too many a bad number, so the message
    // tells a cut line from a wrong one.
    if (parts.size() < count) {
        *cause = "truncated record: field \"" + field + "\" needs " + std::to_string(count) +
                 " numbers, it has " + std::to_string(parts.size());
        return false;
    }
    if (parts.size() > count) {
        *cause = "bad number \"" + text + "\" for field \"" + field +
                 "\": " + std::to_string(count) + " numbers expected";
        return false;
    }
    // On failure out may already hold the first numbers; SetValue passes a scratch array and
    // stores nothing until the whole list has passed.
    for (size_t i = 0; i < count; ++i) {
        if (!ParseInteger(parts[i], &out[i])) {
            *cause = "bad number \"" + parts[i] + "\" for field \"" + field + "\"";
            return false;
        }
        // Checked in 64 bits, before SetValue narrows the number to the width of the field.
        if (out[i] < min || out[i] > max) {
            *cause = "bad number " + parts[i] + " for field \"" + field + "\": it lies outside " +
                     std::to_string(min) + ".." + std::to_string(max);
            return false;
        }
    }
    return true;
}

bool ParsePattern(const std::string& field, const std::string& text, uint8_t* out,
                  std::string* cause) {
    auto nibble = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    // A short value made only of hex digits is reported as cut off; a short one with other
    // characters gets the message below.
    if (text.size() < 16 &&
        std::all_of(text.begin(), text.end(), [&](char c) { return nibble(c) >= 0; })) {
        *cause = "truncated record: field \"" + field + "\" needs 16 hex digits, it has " +
                 std::to_string(text.size());
        return false;
    }
    if (text.size() != 16) {
        *cause = "bad number \"" + text + "\" for field \"" + field + "\": 16 hex digits expected";
        return false;
    }
    // The bytes go straight into the object, so a bad digit leaves the pattern half changed. That
    // does no harm, as the whole compilation fails with it.
    for (int i = 0; i < 8; ++i) {
        const int hi = nibble(text[size_t(2 * i)]), lo = nibble(text[size_t(2 * i + 1)]);
        if (hi < 0 || lo < 0) {
            *cause = "bad number \"" + text + "\" for field \"" + field + "\": not hex digits";
            return false;
        }
        // The first digit is the high half: "5A" gives 5 << 4 | 10, which is 0x5A.
        out[i] = uint8_t(hi << 4 | lo);
    }
    return true;
}

// Parses one token into the field's storage, the reverse of FormatValue. Returns false with the
// cause set when the value does not fit the kind; the caller adds the file and line.
bool SetValue(const FieldDef& f, void* object, const Token& t, std::string* cause) {
    const bool wantsText =
        f.kind == Kind::kName31 || f.kind == Kind::kName255 || f.kind == Kind::kText;
    // Quotes are required for texts and refused for everything else, so formObjectName=12 is an
    // error and not the text "12".
    if (wantsText != t.quoted) {
        *cause = "field \"" + std::string(f.name) + "\" takes " +
                 (wantsText ? "a quoted text" : "a number, not a quoted text");
        return false;
    }
    void* at = f.at(object);
    // Room for the longest list, the four numbers of a rectangle.
    int64_t v[4];
    switch (f.kind) {
    case Kind::kNumber:
        if (!ParseList(f.name, t.value, 1, f.min, f.max, v, cause)) return false;
        // The limits have been checked, so the casts lose nothing. Four-byte values pass through
        // uint32_t, which keeps the 32 bits of negative numbers and of those above 2147483647.
        if (f.width == 1)
            *static_cast<uint8_t*>(at) = uint8_t(v[0]);
        else if (f.width == 2)
            *static_cast<int16_t*>(at) = int16_t(v[0]);
        else
            *static_cast<int32_t*>(at) = int32_t(uint32_t(v[0]));
        return true;
    case Kind::kColor:
        // One range covers both forms: the colours from 0 to 0xFFFFFF and the automatic -1 and -2.
        if (!ParseList(f.name, t.value, 1, -2, 0xFFFFFF, v, cause)) return false;
        *static_cast<FormColor*>(at) = MakeFormColor(int32_t(v[0]));
        return true;
    case Kind::kRect: {
        if (!ParseList(f.name, t.value, 4, -32768, 32767, v, cause)) return false;
        Rect& r = *static_cast<Rect*>(at);
        r.top = int16_t(v[0]);
        r.left = int16_t(v[1]);
        r.bottom = int16_t(v[2]);
        r.right = int16_t(v[3]);
        return true;
    }
    case Kind::kPattern:
        return ParsePattern(f.name, t.value, static_cast<uint8_t*>(at), cause);
    case Kind::kMask: {
        if (!ParseList(f.name, t.value, 2, 0, 0xFFFFFFFFll, v, cause)) return false;
        FormEventMask& m = *static_cast<FormEventMask*>(at);
        m.words[0] = uint32_t(v[0]);
        m.words[1] = uint32_t(v[1]);
        return true;
    }
    case Kind::kName31:
    case Kind::kName255: {
        const size_t limit = f.kind == Kind::kName31 ? 31 : 255;
        // The length is counted after the conversion to Mac Roman, so an accented letter is one
        // character even where UTF-8 takes two bytes. The test must come before the copy, as a
        // name's storage holds the length byte and no more than the limit.
        if (t.value.size() > limit) {
            *cause = "the text of field \"" + std::string(f.name) + "\" has " +
                     std::to_string(t.value.size()) + " characters, at most " +
                     std::to_string(limit) + " fit";
            return false;
        }
        uint8_t* s = static_cast<uint8_t*>(at);
        s[0] = uint8_t(t.value.size());
        std::memcpy(s + 1, t.value.data(), t.value.size());
        return true;
    }
    case Kind::kText: {
        if (t.value.size() > 32000) {
            *cause = "the text of field \"" + std::string(f.name) + "\" is longer than 32000";
            return false;
        }
        Handle& h = *static_cast<Handle*>(at);
        // The object may already own a text, which would leak if the new handle simply replaced
        // it.
        if (h) DisposeHandle(h);
        // Exactly as long as the text, with no terminator; an empty text gets a handle of size 0.
        h = NewHandle(Size(t.value.size()));
        if (!h) {
            *cause = "out of memory";
            return false;
        }
        if (!t.value.empty()) std::memcpy(*h, t.value.data(), t.value.size());
        return true;
    }
    }
    return false;
}

// Splits a line into its record name and fields; texts are converted to Mac Roman.
bool Tokenize(const std::string& line, std::string* record, std::vector<Token>* fields,
              std::string* cause) {
    // Kept from call to call, so the converter is opened once and not for each line.
    static Converter toMacRoman("MACINTOSH", "UTF-8");
    size_t i = 0;
    auto skipSpace = [&] {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
    };
    // A # ends a word even without a space before it, so a comment may follow an unquoted value
    // directly. Inside quotes it is an ordinary character.
    auto isWordEnd = [&](char c) { return c == ' ' || c == '\t' || c == '#'; };
    skipSpace();
    // Appended to *record, which the caller must pass empty. A blank line or one with only a
    // comment leaves it empty and still succeeds.
    while (i < line.size() && !isWordEnd(line[i]))
        *record += line[i++];
    for (;;) {
        skipSpace();
        if (i >= line.size() || line[i] == '#') return true;
        Token t;
        // No space is allowed around the equals sign: "layer =1" ends the name at the space and is
        // reported as a field without a value.
        while (i < line.size() && !isWordEnd(line[i]) && line[i] != '=')
            t.name += line[i++];
        if (i >= line.size() || line[i] != '=') {
            *cause = "truncated record: field \"" + t.name + "\" has no value";
            return false;
        }
        ++i;
        if (i < line.size() && line[i] == '"') {
            t.quoted = true;
            ++i;
            std::string run;
            // Plain characters are collected and converted together, because one UTF-8 character
            // may span several bytes. The run is flushed before each escape and at the closing
            // quote, which keeps the text in order.
            auto flush = [&] {
                if (run.empty()) return true;
                const bool ok = toMacRoman.Convert(run, &t.value);
                run.clear();
                return ok;
            };
            bool closed = false;
            while (i < line.size()) {
                const char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c != '\\') {
                    run += c;
                    continue;
                }
                // A backslash at the very end of the line leaves closed false and is reported as a
                // missing quote.
                if (i >= line.size()) break;
                const char e = line[i++];
                char byte = 0;
                switch (e) {
                case '"':
                    byte = '"';
                    break;
                case '\\':
                    byte = '\\';
                    break;
                case 'r':
                    byte = '\r';
                    break;
                case 'n':
                    byte = '\n';
                    break;
                case 't':
                    byte = '\t';
                    break;
                case 'x': {
                    int64_t v = 0;
                    // Exactly two hex digits belong to the escape: \x8E gives the byte 0x8E, and a
                    // digit after them is ordinary text.
                    if (i + 2 > line.size() || !ParseInteger("0x" + line.substr(i, 2), &v)) {
                        *cause = "bad escape in the text of field \"" + t.name + "\"";
                        return false;
                    }
                    i += 2;
                    byte = char(v);
                    break;
                }
                default:
                    *cause = std::string("unknown escape \\") + e + " in the text of field \"" +
                             t.name + "\"";
                    return false;
                }
                if (!flush()) {
                    *cause = "the text of field \"" + t.name + "\" has a character Mac Roman lacks";
                    return false;
                }
                // The byte of an escape is already Mac Roman and goes past the converter. That is
                // how Quoted can return bytes that have no readable form.
                t.value += byte;
            }
            if (!closed) {
                *cause =
                    "truncated record: the text of field \"" + t.name + "\" has no closing quote";
                return false;
            }
            if (!flush()) {
                *cause = "the text of field \"" + t.name + "\" has a character Mac Roman lacks";
                return false;
            }
            // Without this, name="a"layer=1 would run two fields together.
            if (i < line.size() && !isWordEnd(line[i])) {
                *cause = "field \"" + t.name + "\": a space must follow the closing quote";
                return false;
            }
        } else {
            // Taken as typed, without conversion; SetValue then accepts only numbers and hex
            // digits from it.
            while (i < line.size() && !isWordEnd(line[i]))
                t.value += line[i++];
            if (t.value.empty()) {
                *cause = "truncated record: field \"" + t.name + "\" has no value";
                return false;
            }
        }
        fields->push_back(std::move(t));
    }
}

// Applies the tokens in the order of the line; fields that are not named keep their defaults. On
// failure the fields before the bad one are already set, so the caller must give up the object.
bool SetFields(const Fields& defs, const char* record, void* object,
               const std::vector<Token>& tokens, std::string* cause) {
    std::set<std::string> seen;
    for (const Token& t : tokens) {
        const FieldDef* def = nullptr;
        for (const FieldDef& d : defs)
            if (t.name == d.name) def = &d;
        if (!def) {
            *cause = "unknown field \"" + t.name + "\" in record \"" + record + "\"";
            return false;
        }
        // A repeated field is refused, as otherwise the later value would silently win.
        if (!seen.insert(t.name).second) {
            *cause = "field \"" + t.name + "\" given twice";
            return false;
        }
        if (!SetValue(*def, object, t, cause)) return false;
    }
    return true;
}

// What the readers would change on the way back, refused rather than lost.
bool CheckForm(const FormProperties& p, std::string* cause) {
    // The defaults pass: sizeOption is not given and both fixed sizes are 1. A line with only
    // fixedWidth=0 is refused until automaticSize=1 joins it.
    if (!p.automaticSize && (p.sizeOption || !p.fixedWidth || !p.fixedHeight)) {
        *cause = "sizeOption, and fixedWidth or fixedHeight 0, need automaticSize=1";
        return false;
    }
    return true;
}

// Items are separated by semicolons, so "a;b" has two and an empty format counts as one.
int32_t CountFormatItemsOf(const uint8_t* format) {
    int32_t items = 1;
    for (int i = 1; i <= format[0]; ++i)
        if (format[i] == ';') ++items;
    return items;
}

// Checks fields against each other. It runs after the whole line has been applied, so the order of
// the fields does not matter.
bool CheckObject(LayoutObject* o, std::string* cause) {
    // This test and the one for variables guard the casts below them.
    if (o->IsEditable()) {
        auto* e = static_cast<EditableObject*>(o);
        if (e->transparent && (e->verticalScrollBar || e->horizontalScrollBar)) {
            *cause = "transparent cannot go with a scroll bar";
            return false;
        }
    }
    if (o->IsVariable()) {
        auto* v = static_cast<VarObject*>(o);
        if (v->displayKind == kObsoleteDisplayKind) {
            *cause = "display kind 15 is obsolete (it reads as 0)";
            return false;
        }
        // Twelve items mean eleven semicolons in formatText; an empty format, which counts as one
        // item, is refused for these kinds.
        if (v->displayKind >= 18 && v->displayKind <= 20 &&
            CountFormatItemsOf(v->formatText) != 12) {
            *cause = "display kinds 18 to 20 need a formatText of 12 items";
            return false;
        }
    }
    return true;
}

// Objects of the pages being compiled; deleted with it.
struct PageList {
    std::vector<DesignPage> pages;
    ~PageList() {
        for (DesignPage& p : pages)
            for (LayoutObject* o = p.first; o;) {
                // The next object is read before this one is deleted, as the link lies inside it.
                LayoutObject* n = o->next;
                delete o;
                o = n;
            }
    }
    // Takes ownership and links the object at the end of the last page. There must be a page
    // already, which CompileFormText checks before it makes an object.
    void Append(LayoutObject* o) {
        DesignPage& p = pages.back();
        o->previous = p.last;
        if (p.last)
            p.last->next = o;
        else
            p.first = o;
        p.last = o;
    }
};

// --- decompiling ---

// Keeps the pages the reader finds; refuses what the text cannot hold.
class TextSink : public FormReadSink {
public:
    // The value lists belong to the sink once they are added; the objects on the pages are deleted
    // by the PageList member.
    ~TextSink() {
        for (Handle h : fLists)
            DisposeHandle(h);
    }
    // lastPage is an index and not a count: 2 makes the three pages 0, 1 and 2.
    int32_t BeginPages(int16_t lastPage) override {
        if (lastPage < 0) return kObjectNotMade;
        // A second page count would drop the pages read so far, and their objects with them.
        if (!list.pages.empty()) return kIffMalformed;
        list.pages.assign(size_t(lastPage) + 1, DesignPage{});
        fCurrent = 0;
        return 0;
    }
    int32_t EndPage() override {
        // May step past the last page; AddObject then refuses further objects.
        ++fCurrent;
        return 0;
    }
    int32_t AddObject(LayoutObject* object, GroupObject* group) override {
        // A member of a group hangs on its group and does not enter the page's own chain.
        if (group) {
            object->parentGroup = group;
            AppendMember(group, object);
            return 0;
        }
        if (fCurrent >= list.pages.size()) {
            // The sink owns the object from the call on, so one that has no page to go to is
            // deleted here.
            delete object;
            return kObjectNotMade;
        }
        DesignPage& p = list.pages[fCurrent];
        object->previous = p.last;
        if (p.last)
            p.last->next = object;
        else
            p.first = object;
        p.last = object;
        return 0;
    }
    int32_t AddValueList(Handle h) override {
        fLists.push_back(h);
        return 0;
    }
    bool KeepsObjects() const override { return true; }
    bool ReadsObjectSets() const override { return false; }

    bool HasValueLists() const { return !fLists.empty(); }

    PageList list;

private:
    size_t fCurrent = 0;
    std::vector<Handle> fLists;
};

// Prints a record with only the fields whose text differs from the defaults, in the order of the
// list. Both pointers must be of the type the field list expects: a LayoutObject* for objects, a
// FormProperties* for the form.
std::string RecordLine(const char* record, const Fields& fields, void* object, void* defaults) {
    std::string line = record;
    for (const FieldDef& f : fields) {
        const std::string value = FormatValue(f, object);
        if (value == FormatValue(f, defaults)) continue;
        line += " ";
        line += f.name;
        line += "=";
        line += value;
    }
    return line + "\n";
}

} // namespace

// The two structural records first, then the object records in the order of their table.
std::vector<std::string> FormTextRecordNames() {
    std::vector<std::string> names = {"form", "page"};
    for (const RecordDef& r : ObjectRecords())
        names.push_back(r.name);
    return names;
}

// Compiles the text line by line into a form stream. *out is filled only on success; on failure
// *error names the file, the line where there is one, and the cause. The form record must come
// first, then a page, then the objects of that page.
bool CompileFormText(const std::string& text, const std::string& file, std::vector<uint8_t>* out,
                     std::string* error) {
    out->clear();
    FormProperties properties = DefaultProperties();
    bool haveForm = false;
    PageList pages;
    int32_t lineNumber = 0;
    std::string cause;
    auto fail = [&](int32_t line) {
        *error = file + ":" + std::to_string(line) + ": " + cause;
        return false;
    };
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        // The last line may lack its line feed; at then moves past the end and the loop stops.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        ++lineNumber;
        // Lets texts with CR LF line ends compile as well.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string record;
        std::vector<Token> tokens;
        if (!Tokenize(line, &record, &tokens, &cause)) return fail(lineNumber);
        // Blank lines and comments make no record but have been counted, so the line numbers match
        // those of an editor.
        if (record.empty()) continue;
        if (record == "form") {
            if (haveForm) {
                cause = "a second form record";
                return fail(lineNumber);
            }
            haveForm = true;
            if (!SetFields(FormFields(), "form", &properties, tokens, &cause) ||
                !CheckForm(properties, &cause))
                return fail(lineNumber);
            continue;
        }
        if (!haveForm) {
            cause = "the form record must come first";
            return fail(lineNumber);
        }
        if (record == "page") {
            if (!tokens.empty()) {
                cause = "unknown field \"" + tokens[0].name + "\" in record \"page\"";
                return fail(lineNumber);
            }
            // Page indexes are 16-bit values for the reader, whose BeginPages takes an int16_t.
            if (pages.pages.size() >= 32767) {
                cause = "too many pages";
                return fail(lineNumber);
            }
            pages.pages.push_back(DesignPage{});
            continue;
        }
        const RecordDef* def = ObjectRecordNamed(record);
        if (!def) {
            cause = "unknown record \"" + record + "\"";
            return fail(lineNumber);
        }
        if (pages.pages.empty()) {
            cause = "record \"" + record + "\" before the first page";
            return fail(lineNumber);
        }
        LayoutObject* object = def->make();
        if (!object) {
            cause = "out of memory";
            return fail(lineNumber);
        }
        // Linked in before its fields are set, so that the page list deletes it when a field or
        // check fails.
        pages.Append(object);
        if (!SetFields(def->fields, def->name, object, tokens, &cause) ||
            !CheckObject(object, &cause))
            return fail(lineNumber);
    }
    if (!haveForm) {
        cause = "no form record";
        return fail(lineNumber > 0 ? lineNumber : 1);
    }
    if (pages.pages.empty()) {
        cause = "no page record";
        return fail(lineNumber);
    }
    DesignPages table;
    // The index of the last page and not the number of pages, as BeginPages gets it: one page
    // gives 0.
    table.count = int32_t(pages.pages.size()) - 1;
    // Only borrowed: the page list still owns the pages and deletes their objects after the stream
    // is written.
    table.pages = pages.pages.data();
    const int32_t counters[kNameCounterCount] = {};
    Handle h = NewHandle(0);
    if (!h || !WriteFormDefinition(h, table, properties, counters)) {
        if (h) DisposeHandle(h);
        *error = file + ": the form could not be written";
        return false;
    }
    // Copied out before the handle is disposed of, as the bytes live in it.
    out->assign(*h, *h + GetHandleSize(h));
    DisposeHandle(h);
    return true;
}

// Turns a stream into text, or refuses it with a reason when the text could not hold all that the
// stream says. *out stays empty on failure.
bool DecompileFormStream(const std::vector<uint8_t>& stream, std::string* out, std::string* error) {
    out->clear();
    Handle h = NewHandle(Size(stream.size()));
    if (!h) {
        *error = "out of memory";
        return false;
    }
    if (!stream.empty()) std::memcpy(*h, stream.data(), stream.size());
    TextSink sink;
    FormReadState state;
    state.sink = &sink;
    state.runtime = false;
    const int32_t result = ReadFormDefinition(h, &state);
    // The reader has finished with the bytes; from here on only the sink and the state are used.
    DisposeHandle(h);
    // A stream that reads well but announces no page is refused here too, with error 0 in the
    // message, since the text needs at least one page.
    if (result != 0 || sink.list.pages.empty()) {
        *error = "the stream cannot be read (error " + std::to_string(result) + ")";
        return false;
    }
    if (sink.HasValueLists()) {
        *error = "the stream holds value lists, which the text has no field for";
        return false;
    }
    FormProperties defaults = DefaultProperties();
    std::string text = RecordLine("form", FormFields(), &state.properties, &defaults);
    for (size_t p = 0; p < sink.list.pages.size(); ++p) {
        text += "page\n";
        for (LayoutObject* o = sink.list.pages[p].first; o; o = o->next) {
            const RecordDef* def = ObjectRecordOfType(o->GetRuntimeType());
            // Refused and not skipped, because the text would otherwise lose the object without a
            // word. Pages count from 0 in this message.
            if (!def) {
                *error = "page " + std::to_string(p) + " holds an object of type " +
                         std::to_string(o->GetRuntimeType()) + ", which the text has no record for";
                return false;
            }
            if (o->themes.Count() > 0 ||
                (o->IsEditable() && static_cast<EditableObject*>(o)->extendedProperties)) {
                *error = "object \"" +
                         std::string(reinterpret_cast<const char*>(o->name + 1), o->name[0]) +
                         "\" has themes or extended properties, which the text has no field for";
                return false;
            }
            // A new object of the same record supplies the defaults to compare with; it is made
            // exactly as the compiler will make it from the printed line.
            std::unique_ptr<LayoutObject> fresh(def->make());
            if (!fresh) {
                *error = "out of memory";
                return false;
            }
            text += RecordLine(def->name, def->fields, o, fresh.get());
        }
    }
    // Values outside what the text allows (a display kind past 30, a colour of no kind) cannot
    // be written: the text must compile again.
    std::vector<uint8_t> again;
    std::string cause;
    // Only the fact that the text compiles is used; the new bytes are not compared with the
    // stream. A displayKind of 31, for example, prints without trouble and is caught here by its
    // limit of 30.
    if (!CompileFormText(text, "the text", &again, &cause)) {
        *error = "the stream holds what the text cannot: " + cause;
        return false;
    }
    *out = std::move(text);
    return true;
}

} // namespace kzformtext
