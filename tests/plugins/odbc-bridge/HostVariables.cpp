/*
 * Plays the host's side of variable access for the bridge's tests: it keeps a map from names to
 * variable records and answers the library's service calls out of it. Setters build a record with
 * its own buffers and pass it to Store, which the write service uses too, so both ways of changing
 * a variable free the old value by the same rules. Buffers for Unistrings are entered in one set
 * when made and leave it when freed, which lets leaks be counted by comparing that set with what
 * the variables hold. The object must outlive the bridge calls, because the installed answers
 * point back to it.
 */
#include "HostVariables.h"

#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstring>

#include "FixtureHost.h"
#include "HandleService.h"
#include "LibraryReset.h"
#include "LibraryState.h"

namespace kztest {

namespace {

constexpr int32_t kHandleService = 434;
constexpr int32_t kAlertService = 249;
constexpr int32_t kGetPointerValueService = 585;
constexpr int32_t kSetPointerValueService = 586;
constexpr int32_t kPointerPropertiesService = 662;
constexpr int32_t kCreateUnistringService = 612;
constexpr int32_t kSetUnistringService = 613;
constexpr int32_t kDisposeUnistringService = 614;
constexpr int32_t kGetStringVariableService = 615;
constexpr int32_t kConvertCharsetsService = 675;

// Zeroing the whole record leaves handles and pointers null, so a variable that is only partly
// filled in can still be given to Release.
PA_Variable Undefined() {
    PA_Variable variable;
    std::memset(&variable, 0, sizeof variable);
    variable.fType = eVK_Undefined;
    return variable;
}

// Booleans get 0 here because they are packed as bits; NewArray works out their size itself, and
// ElementAt can't be used to step through them.
size_t ElementSize(uint8_t kind) {
    switch (kind) {
    case eVK_ArrayInteger:
        return 2;
    case eVK_ArrayLongint:
        return 4;
    case eVK_ArrayReal:
        return 8;
    case eVK_ArrayUnistring:
        return sizeof(PA_Unistring);
    case eVK_ArrayText:
        return sizeof(PA_Text);
    default:
        return 0;
    }
}

// Arrays carry an extra element 0 in front of the counted ones, so three longints take (3 + 1) * 4
// = 16 bytes.
PA_Variable NewArray(uint8_t kind, size_t count) {
    PA_Variable variable = Undefined();
    // Booleans need count + 1 bits rounded up to bytes: 7 values give 15 / 8 = 1 byte, 8 values
    // give 16 / 8 = 2.
    const size_t bytes =
        kind == eVK_ArrayBoolean ? (count + 8) / 8 : (count + 1) * ElementSize(kind);
    // The block must start cleared: element 0 is not filled by the setters, and Release would
    // otherwise take its garbage for a text to free.
    Handle data = NewHandleClear(static_cast<Size>(bytes));
    variable.fType = kind;
    variable.uValue.fArray.fNbElements = static_cast<int32_t>(count);
    variable.uValue.fArray.fData = reinterpret_cast<PA_Handle>(data);
    return variable;
}

// Index 0 is the extra element and 1 the first counted one, so element 2 of a longint array lies 8
// bytes in. The result points into the handle's block and goes stale if that block is moved or
// resized.
char* ElementAt(const PA_Variable& array, size_t i) {
    return *array.uValue.fArray.fData + i * ElementSize(array.fType);
}

// Counts up to the terminating zero, which must be there; null counts as an empty text.
size_t UnitCount(const PA_Unichar* units) {
    size_t n = 0;
    if (units)
        while (units[n])
            ++n;
    return n;
}

// The elements of an older text array in a new elements handle; the texts are shared.
Handle CopyOfElements(const PA_Variable& array) {
    Handle data = reinterpret_cast<Handle>(array.uValue.fArray.fData);
    if (!data) return nullptr;
    // The size comes from the handle rather than the element count, so element 0 is copied along.
    const Size size = GetHandleSize(data);
    Handle copy = NewHandle(size);
    std::memcpy(*copy, *data, static_cast<size_t>(size));
    return copy;
}

// The element is copied out bytewise rather than reached through a cast pointer, which would need
// the record to be aligned. The array must have its elements handle.
PA_Text OlderElement(const PA_Variable& array, size_t i) {
    PA_Text element;
    std::memcpy(&element, ElementAt(array, i), sizeof element);
    return element;
}

// The Mac set as the conversion here knows it: the ASCII the tests use, byte for unit.
bool ServeMacConversion(UnicodeEngineBlock& b) {
    // Returns false when neither side is the Mac set, leaving the block alone for the fixture's
    // own conversion. True means the request was dealt with, even if with an error. Sizes and room
    // are counted in bytes, and no terminator is added.
    const intptr_t from = b.fBlock.fParam2;
    const intptr_t to = b.fBlock.fParam4;
    if (from != ePA_CharSetMac && to != ePA_CharSetMac) return false;
    const auto* source = static_cast<const uint8_t*>(b.fRef1);
    auto* dest = static_cast<uint8_t*>(b.fRef2);
    const intptr_t size = b.fBlock.fParam1;
    const intptr_t room = b.fBlock.fParam3;
    int32_t written = 0;
    if (from == ePA_CharSetMac && to == ePA_CharSetUTF16) {
        // Stops at the last unit that fits whole: 3 source bytes with room for 5 give 2 units, so
        // 4 bytes are reported as written.
        for (intptr_t i = 0; i < size && 2 * (i + 1) <= room; ++i, written += 2) {
            const PA_Unichar unit = source[i];
            std::memcpy(dest + 2 * i, &unit, sizeof unit);
        }
    } else if (from == ePA_CharSetUTF16 && to == ePA_CharSetMac) {
        // An odd byte at the end is dropped, so 5 source bytes give 2 characters. Units from 0x80
        // up become a question mark.
        for (intptr_t i = 0; 2 * (i + 1) <= size && i < room; ++i, ++written) {
            PA_Unichar unit;
            std::memcpy(&unit, source + 2 * i, sizeof unit);
            dest[i] = static_cast<uint8_t>(unit < 0x80 ? unit : '?');
        }
    } else {
        // The Mac set paired with itself or with a set other than UTF-16 ends here; returning true
        // keeps the caller from trying the other conversion.
        b.fBlock.fError = -50;
        return true;
    }
    b.fBlock.fLongint = written;
    b.fBlock.fError = 0;
    return true;
}

// Goes by the stored length, not the terminator, and treats a null buffer or a length of zero or
// less as empty.
std::u16string TextOf(const PA_Unistring& text) {
    if (!text.fString || text.fLength <= 0) return u"";
    return std::u16string(text.fString, text.fString + text.fLength);
}

} // namespace

HostVariables::HostVariables() {
    kzfixture::Reset();
    ResetLibraryState();
    kzpa::HandShakeWith(kzfixture::RecordingUnicodeCallback);
    // The second reset separates the handshake's traffic from the test's, and Serve has to follow
    // it so that the answers are installed on the fixture in its final state.
    kzfixture::Reset();
    Serve();
}

HostVariables::~HostVariables() {
    // Release takes the buffers it frees out of fUnistrings, so the loop after it meets only those
    // no variable held. In the other order the variables' buffers would be deleted twice.
    for (auto& [name, variable] : fVariables)
        Release(variable);
    for (PA_Unichar* units : fUnistrings)
        delete[] units;
    // The answers capture this object, so none of them may be called once it is gone.
    kzfixture::Reset();
    ResetLibraryState();
}

void HostVariables::Serve() {
    kzfixture::ServeHandles(kHandleService);
    kzfixture::Answer(kAlertService, [](EngineBlock&) {});
    kzfixture::AnswerUnicode(kPointerPropertiesService, [this](UnicodeEngineBlock& b) {
        const auto found = fVariables.find(NameOf(b.fBlock.fParam1));
        // The outputs are set before the lookup is judged, so an undeclared name is described as
        // undefined with no elements.
        b.fBlock.fParam2 = eVK_Undefined;
        b.fBlock.fParam3 = 0;
        b.fBlock.fParam4 = 0;
        if (found == fVariables.end()) return;
        b.fBlock.fParam2 = found->second.fType;
        if (found->second.fType == eVK_ArrayUnistring || PA_IsArrayKind(found->second.fType))
            b.fBlock.fParam4 = found->second.uValue.fArray.fNbElements;
    });
    // The record is copied as it stands, so a numeric array lends out the variable's own elements
    // handle, and Store can later recognise it if it comes back.
    kzfixture::Answer(kGetPointerValueService, [this](EngineBlock& b) {
        auto* out = reinterpret_cast<PA_Variable*>(b.fHandle);
        const auto found = fVariables.find(NameOf(b.fParam1));
        *out = found == fVariables.end() ? Undefined() : found->second;
        // An older text array gets a fresh elements handle that is not remembered here, so
        // disposing of it is up to the reader. Its text handles still belong to the variable.
        if (out->fType == eVK_ArrayText)
            out->uValue.fArray.fData = reinterpret_cast<PA_Handle>(CopyOfElements(*out));
    });
    kzfixture::AnswerUnicode(kConvertCharsetsService, [](UnicodeEngineBlock& b) {
        if (!ServeMacConversion(b)) kzfixture::ServeCharsetConversion(b);
    });
    kzfixture::Answer(kSetPointerValueService, [this](EngineBlock& b) {
        PA_Variable given = *reinterpret_cast<const PA_Variable*>(b.fHandle);
        // Older text arrays cross with elements of the host's own; the texts are taken over.
        if (given.fType == eVK_ArrayText) {
            // Counts texts in the new array that the old one also holds: with texts A and B given
            // and B and C held, the count goes up by one. Such a text matters because Store then
            // frees the old array's texts. Null handles are passed over, or two empty elements
            // would count as a match.
            const auto found = fVariables.find(NameOf(b.fParam1));
            if (found != fVariables.end() && found->second.fType == eVK_ArrayText)
                for (int32_t i = 0; i <= +given.uValue.fArray.fNbElements; ++i)
                    for (int32_t k = 0; k <= +found->second.uValue.fArray.fNbElements; ++k)
                        if (OlderElement(given, size_t(i)).fHandle &&
                            OlderElement(given, size_t(i)).fHandle ==
                                OlderElement(found->second, size_t(k)).fHandle)
                            ++fTextsHandedBack;
            // Copying leaves the caller its own elements handle. The copy differs from the handle
            // held before, so Store releases the old elements along with their texts.
            given.uValue.fArray.fData = reinterpret_cast<PA_Handle>(CopyOfElements(given));
        }
        Store(NameOf(b.fParam1), given);
    });
    // A null source still yields a real, registered buffer holding just the terminator, so it has
    // to be disposed of like any other.
    kzfixture::AnswerUnicode(kCreateUnistringService, [this](UnicodeEngineBlock& b) {
        const auto* units = reinterpret_cast<const PA_Unichar*>(b.fBlock.fHandle);
        b.fUnistring = MakeUnistring(units, UnitCount(units));
    });
    kzfixture::AnswerUnicode(kSetUnistringService, [this](UnicodeEngineBlock& b) {
        const auto* units = reinterpret_cast<const PA_Unichar*>(b.fBlock.fHandle);
        // A zeroed Unistring has no buffer yet; FreeUnistring ignores null, so the same path
        // serves a first and a later assignment.
        FreeUnistring(b.fUnistring.fString);
        b.fUnistring = MakeUnistring(units, UnitCount(units));
    });
    kzfixture::AnswerUnicode(kDisposeUnistringService, [this](UnicodeEngineBlock& b) {
        // Null is accepted silently. A buffer that is not registered, such as one already disposed
        // of, gives an error instead of a second delete.
        if (b.fUnistring.fString && !FreeUnistring(b.fUnistring.fString)) b.fBlock.fError = -1;
    });
    // Hands out a new copy of the variable's text, which the caller must dispose of or it counts
    // as stray. Null or a variable of another kind gives a zeroed Unistring.
    kzfixture::AnswerUnicode(kGetStringVariableService, [this](UnicodeEngineBlock& b) {
        const auto* variable = reinterpret_cast<const PA_Variable*>(b.fBlock.fHandle);
        b.fUnistring = PA_Unistring{};
        if (!variable || variable->fType != eVK_Unistring) return;
        PA_Unistring held;
        std::memcpy(&held, &variable->uValue, sizeof held);
        // The unary plus passes a plain copy of the packed field, since std::max takes its
        // arguments by reference. A negative length becomes 0.
        b.fUnistring = MakeUnistring(held.fString, static_cast<size_t>(std::max(+held.fLength, 0)));
    });
}

// The name is a length byte followed by its characters, and the length is capped at 31. A null
// pointer or a block of another class gives the empty name.
std::string HostVariables::NameOf(intptr_t pointer) {
    const auto* block = reinterpret_cast<const PointerBlock*>(pointer);
    if (!block || block->fClass != 1) return std::string();
    const uint8_t* name = block->uValue.fVariable.fName;
    return std::string(reinterpret_cast<const char*>(name + 1), std::min<size_t>(name[0], 31));
}

PointerBlock HostVariables::Pointer(const std::string& name) {
    PointerBlock block;
    std::memset(&block, 0, sizeof block);
    block.fClass = 1;
    // The same 31-byte limit as in NameOf. The setters keep the full name, so a variable with a
    // longer name would not be found through its pointer.
    const size_t length = std::min<size_t>(name.size(), 31);
    block.uValue.fVariable.fName[0] = static_cast<uint8_t>(length);
    std::memcpy(block.uValue.fVariable.fName + 1, name.data(), length);
    block.uValue.fVariable.fIndice = -1;
    return block;
}

// Allocates one unit more than count for the terminator, and accepts null units when count is 0.
// The buffer stays registered until FreeUnistring or the destructor takes it.
PA_Unistring HostVariables::MakeUnistring(const PA_Unichar* units, size_t count) {
    auto* made = new PA_Unichar[count + 1];
    if (count) std::memcpy(made, units, count * sizeof(PA_Unichar));
    made[count] = 0;
    fUnistrings.insert(made);
    return PA_Unistring{static_cast<int32_t>(count), made, 0, 0};
}

bool HostVariables::FreeUnistring(PA_Unichar* units) {
    // Erasing from the set doubles as the ownership test: a buffer is deleted just once, and null
    // or an unknown pointer answers false.
    if (!units || !fUnistrings.erase(units)) return false;
    delete[] units;
    return true;
}

// Frees what the record owns according to its kind and leaves it undefined, so releasing it again
// does nothing.
void HostVariables::Release(PA_Variable& variable) {
    if (variable.fType == eVK_Unistring) {
        PA_Unistring held;
        std::memcpy(&held, &variable.uValue, sizeof held);
        FreeUnistring(held.fString);
    } else if (variable.fType == eVK_ArrayUnistring || PA_IsArrayKind(variable.fType)) {
        Handle data = reinterpret_cast<Handle>(variable.uValue.fArray.fData);
        if (data && variable.fType == eVK_ArrayUnistring) {
            // Slots are counted from the handle's size, not fNbElements, so an array of three
            // texts has four slots looked at, element 0 included.
            const size_t slots = static_cast<size_t>(GetHandleSize(data)) / sizeof(PA_Unistring);
            for (size_t i = 0; i < slots; ++i) {
                PA_Unistring element;
                std::memcpy(&element, *data + i * sizeof element, sizeof element);
                FreeUnistring(element.fString);
            }
        }
        // The text handles are read out of the elements block, so they have to go before the block
        // itself does.
        if (data && variable.fType == eVK_ArrayText) {
            const size_t slots = static_cast<size_t>(GetHandleSize(data)) / sizeof(PA_Text);
            for (size_t i = 0; i < slots; ++i)
                if (PA_Handle text = OlderElement(variable, i).fHandle)
                    DisposeHandle(reinterpret_cast<Handle>(text));
        }
        // Numeric and Boolean arrays come straight here, as their elements own nothing.
        if (data) DisposeHandle(data);
    } else if (variable.fType == eVK_Blob && variable.uValue.fBlob.fHandle) {
        DisposeHandle(reinterpret_cast<Handle>(variable.uValue.fBlob.fHandle));
    }
    variable = Undefined();
}

// The record is stored without copying its buffers, so the variable takes them over from the
// caller.
void HostVariables::Store(const std::string& name, const PA_Variable& variable) {
    auto found = fVariables.find(name);
    if (found != fVariables.end()) {
        PA_Variable& old = found->second;
        // The host frees a variable's old value when it takes a new one: a numeric array
        // handed back with the elements handle the host lent out would be left with freed
        // elements. A text array grown in place keeps its handle, the newer host's way.
        const bool sameData = (old.fType == eVK_ArrayUnistring || PA_IsArrayKind(old.fType)) &&
                              old.fType == variable.fType &&
                              old.uValue.fArray.fData == variable.uValue.fArray.fData;
        // Text arrays of the newer kind are left out of the count, since coming back with the same
        // handle is expected of them.
        if (sameData && old.fType != eVK_ArrayUnistring) ++fLentHandlesBack;
        // The whole Unistring record is compared, buffer pointer included. If it is the very text
        // already held, releasing the old value would free the buffer being stored.
        const bool sameText = old.fType == eVK_Unistring && variable.fType == eVK_Unistring &&
                              std::memcmp(&old.uValue, &variable.uValue, sizeof(PA_Unistring)) == 0;
        if (!sameData && !sameText) Release(old);
        old = variable;
        return;
    }
    // An unknown name is created by writing to it, whether a setter or the bridge does so.
    fVariables[name] = variable;
}

void HostVariables::SetLongint(const std::string& name, int32_t value) {
    PA_Variable variable = Undefined();
    variable.fType = eVK_Longint;
    variable.uValue.fLongint = value;
    Store(name, variable);
}

void HostVariables::SetReal(const std::string& name, double value) {
    PA_Variable variable = Undefined();
    variable.fType = eVK_Real;
    variable.uValue.fReal = value;
    Store(name, variable);
}

void HostVariables::SetText(const std::string& name, const std::u16string& text) {
    PA_Variable variable = Undefined();
    variable.fType = eVK_Unistring;
    const PA_Unistring made =
        MakeUnistring(reinterpret_cast<const PA_Unichar*>(text.data()), text.size());
    // The Unistring is laid bytewise over the value field; Text, Release and the string service
    // read it back the same way.
    std::memcpy(&variable.uValue, &made, sizeof made);
    Store(name, variable);
}

void HostVariables::SetBlob(const std::string& name, const std::string& bytes) {
    PA_Variable variable = Undefined();
    variable.fType = eVK_Blob;
    Handle data = NewHandle(static_cast<Size>(bytes.size()));
    // Empty bytes still get a handle of size zero, so the blob's handle is there even with nothing
    // to copy.
    if (!bytes.empty()) std::memcpy(*data, bytes.data(), bytes.size());
    variable.uValue.fBlob.fSize = static_cast<int32_t>(bytes.size());
    variable.uValue.fBlob.fHandle = reinterpret_cast<PA_Handle>(data);
    Store(name, variable);
}

void HostVariables::SetLongintArray(const std::string& name, const std::vector<int32_t>& values) {
    PA_Variable array = NewArray(eVK_ArrayLongint, values.size());
    // Values start at element 1; element 0 keeps the zeros NewArray gave it.
    for (size_t i = 0; i < values.size(); ++i)
        std::memcpy(ElementAt(array, i + 1), &values[i], sizeof(int32_t));
    Store(name, array);
}

void HostVariables::SetIntegerArray(const std::string& name, const std::vector<int16_t>& values) {
    PA_Variable array = NewArray(eVK_ArrayInteger, values.size());
    for (size_t i = 0; i < values.size(); ++i)
        std::memcpy(ElementAt(array, i + 1), &values[i], sizeof(int16_t));
    Store(name, array);
}

void HostVariables::SetBooleanArray(const std::string& name, const std::vector<bool>& values) {
    PA_Variable array = NewArray(eVK_ArrayBoolean, values.size());
    char* bits = *array.uValue.fArray.fData;
    // Value i sits in bit i + 1, counted from the lowest bit: true, false, true set bits 1 and 3
    // and make the first byte 0x0A. The eighth value goes to bit 0 of the second byte.
    for (size_t i = 0; i < values.size(); ++i)
        if (values[i])
            bits[(i + 1) / 8] = static_cast<char>(bits[(i + 1) / 8] | 1 << ((i + 1) % 8));
    Store(name, array);
}

void HostVariables::SetTextArray(const std::string& name,
                                 const std::vector<std::u16string>& texts) {
    PA_Variable array = NewArray(eVK_ArrayUnistring, texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        // Every element gets a buffer of its own, an empty text too, while element 0 keeps a null
        // pointer.
        const PA_Unistring made =
            MakeUnistring(reinterpret_cast<const PA_Unichar*>(texts[i].data()), texts[i].size());
        std::memcpy(ElementAt(array, i + 1), &made, sizeof made);
    }
    Store(name, array);
}

void HostVariables::SetOlderTextArray(const std::string& name,
                                      const std::vector<std::string>& texts) {
    PA_Variable array = NewArray(eVK_ArrayText, texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        Handle text = NewHandle(static_cast<Size>(texts[i].size()));
        if (!texts[i].empty()) std::memcpy(*text, texts[i].data(), texts[i].size());
        // The size field is 16 bits and signed, so a text may be at most 32767 bytes long.
        const PA_Text element{static_cast<int16_t>(texts[i].size()),
                              reinterpret_cast<PA_Handle>(text)};
        std::memcpy(ElementAt(array, i + 1), &element, sizeof element);
    }
    Store(name, array);
}

// An undeclared name and a variable of another kind both read as an empty list; Kind tells them
// apart from an empty array.
std::vector<std::string> HostVariables::OlderTextArray(const std::string& name) const {
    std::vector<std::string> texts;
    const auto found = fVariables.find(name);
    if (found == fVariables.end() || found->second.fType != eVK_ArrayText) return texts;
    for (int32_t i = 1; i <= found->second.uValue.fArray.fNbElements; ++i) {
        const PA_Text element = OlderElement(found->second, static_cast<size_t>(i));
        const int16_t size = element.fSize;
        texts.push_back(element.fHandle ? std::string(*element.fHandle, static_cast<size_t>(size))
                                        : std::string());
    }
    return texts;
}

PA_VariableKind HostVariables::Kind(const std::string& name) const {
    const auto found = fVariables.find(name);
    return found == fVariables.end() ? eVK_Undefined
                                     : static_cast<PA_VariableKind>(found->second.fType);
}

// Answers 0 for a missing variable or another kind, so a test that expects 0 should check Kind as
// well.
int32_t HostVariables::Longint(const std::string& name) const {
    const auto found = fVariables.find(name);
    return found != fVariables.end() && found->second.fType == eVK_Longint
               ? +found->second.uValue.fLongint
               : 0;
}

double HostVariables::Real(const std::string& name) const {
    const auto found = fVariables.find(name);
    return found != fVariables.end() && found->second.fType == eVK_Real
               ? +found->second.uValue.fReal
               : 0.0;
}

std::u16string HostVariables::Text(const std::string& name) const {
    const auto found = fVariables.find(name);
    if (found == fVariables.end() || found->second.fType != eVK_Unistring) return u"";
    PA_Unistring held;
    std::memcpy(&held, &found->second.uValue, sizeof held);
    return TextOf(held);
}

std::vector<int32_t> HostVariables::LongintArray(const std::string& name) const {
    std::vector<int32_t> values;
    const auto found = fVariables.find(name);
    if (found == fVariables.end() || found->second.fType != eVK_ArrayLongint) return values;
    for (int32_t i = 1; i <= found->second.uValue.fArray.fNbElements; ++i) {
        int32_t value;
        std::memcpy(&value, ElementAt(found->second, static_cast<size_t>(i)), sizeof value);
        values.push_back(value);
    }
    return values;
}

std::vector<int16_t> HostVariables::IntegerArray(const std::string& name) const {
    std::vector<int16_t> values;
    const auto found = fVariables.find(name);
    if (found == fVariables.end() || found->second.fType != eVK_ArrayInteger) return values;
    for (int32_t i = 1; i <= found->second.uValue.fArray.fNbElements; ++i) {
        int16_t value;
        std::memcpy(&value, ElementAt(found->second, static_cast<size_t>(i)), sizeof value);
        values.push_back(value);
    }
    return values;
}

std::vector<std::u16string> HostVariables::TextArray(const std::string& name) const {
    std::vector<std::u16string> texts;
    const auto found = fVariables.find(name);
    if (found == fVariables.end() || found->second.fType != eVK_ArrayUnistring) return texts;
    for (int32_t i = 1; i <= found->second.uValue.fArray.fNbElements; ++i) {
        PA_Unistring element;
        std::memcpy(&element, ElementAt(found->second, static_cast<size_t>(i)), sizeof element);
        texts.push_back(TextOf(element));
    }
    return texts;
}

// Collects the buffers reachable from the variables, then counts registered ones outside that set.
// If the bridge makes two Unistrings, stores one in a variable and disposes of neither, the answer
// is 1.
size_t HostVariables::StrayUnistrings() const {
    std::set<const PA_Unichar*> held;
    for (const auto& [name, variable] : fVariables) {
        if (variable.fType == eVK_Unistring) {
            PA_Unistring text;
            std::memcpy(&text, &variable.uValue, sizeof text);
            // The plus again makes a plain copy of a packed field, as insert takes a reference. A
            // null pointer in the set does no harm, because null is never registered.
            held.insert(+text.fString);
        } else if (variable.fType == eVK_ArrayUnistring && variable.uValue.fArray.fData) {
            Handle data = reinterpret_cast<Handle>(variable.uValue.fArray.fData);
            const size_t slots = static_cast<size_t>(GetHandleSize(data)) / sizeof(PA_Unistring);
            for (size_t i = 0; i < slots; ++i) {
                PA_Unistring element;
                std::memcpy(&element, *data + i * sizeof element, sizeof element);
                held.insert(+element.fString);
            }
        }
    }
    size_t stray = 0;
    for (const PA_Unichar* units : fUnistrings)
        if (!held.count(units)) ++stray;
    return stray;
}

} // namespace kztest
