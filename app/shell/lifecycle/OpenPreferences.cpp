#include "shell/lifecycle/OpenPreferences.h"

#include <kzmac/MacFP.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>

#include <cctype>
#include <cstring>
#include <set>
#include <string>

#include "access/AccessProcessState.h"
#include "dbfiles/PreferenceResources.h"
#include "dbfiles/PseudoResources.h"
#include "shell/globals/AppGlobals.h"
#include "shell/globals/ShellServices.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/ProcessTableStates.h"
#include "shell/processes/VKzVariables.h"
#include "shell/windows/MessageAlerts.h"
#include "toolbox/core/StoredFields.h"

namespace {

constexpr int32_t kMaxConstantName = 31;
constexpr int32_t kAllowedNameBytes = 33;

std::string Trimmed(const std::string& text) {
    size_t first = 0, last = text.size();
    while (first < last && text[first] == ' ')
        ++first;
    while (last > first && text[last - 1] == ' ')
        --last;
    return text.substr(first, last - first);
}

bool ParseLong(const std::string& text, int32_t* out) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    if (i == text.size()) return false;
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
        value = value * 10 + (text[i] - '0');
        if (value > int64_t{INT32_MAX} + (negative ? 1 : 0)) return false;
    }
    *out = static_cast<int32_t>(negative ? -value : value);
    return true;
}

bool ParseReal(std::string text, double* out) {
    const size_t mark = text.find_first_of(".,");
    if (mark != std::string::npos) text[mark] = '.'; // the decimal conversions read a point
    decimal d{};
    int16_t index = 0;
    int16_t valid = 0;
    str2dec(text.c_str(), &index, &d, &valid);
    if (index == 0) return false;
    *out = dec2num(&d);
    return true;
}

// One "name:type:value" entry into the table; false when it does not fit.
bool StoreConstantEntry(const std::string& entry) {
    const size_t colon = entry.find(':');
    if (colon == std::string::npos) return true;
    const std::string name = Trimmed(entry.substr(0, colon));
    const std::string rest = entry.substr(colon + 1);
    const size_t second = rest.find(':');
    if (name.empty() || second == std::string::npos || second == 0) return true;
    const char type = static_cast<char>(std::tolower(static_cast<unsigned char>(rest[0])));
    const std::string value = rest.substr(second + 1);
    if (name.size() > size_t(kMaxConstantName)) return false;
    ValueCell cell{};
    switch (type) {
    case 'i':
    case 'l': {
        int32_t number = 0; // the cell's fields are packed: never written through a pointer
        if (!ParseLong(Trimmed(value), &number)) return false;
        cell.fType = ValueKind::kLongint;
        cell.uValue.fLongint = number;
        break;
    }
    case 'r': {
        double real = 0;
        if (!ParseReal(Trimmed(value), &real)) return false;
        cell.fType = ValueKind::kReal;
        cell.uValue.fReal = real;
        break;
    }
    case 's':
        cell.fType = ValueKind::kString;
        cell.uValue.fString.fSize = 255;
        cell.uValue.fString.fString[0] = static_cast<uint8_t>(value.size());
        std::memcpy(cell.uValue.fString.fString + 1, value.data(), value.size());
        break;
    default:
        return true;
    }
    Str255 pname;
    pname[0] = static_cast<uint8_t>(name.size());
    std::memcpy(pname + 1, name.data(), name.size());
    ShellLanguage().StoreConstant(AppGlobals().constantTable, pname, cell);
    return true;
}

// The entries of a string list handle.
std::vector<std::string> StringListEntries(Handle h) {
    std::vector<std::string> out;
    if (!h || !*h) return out;
    const Size size = GetHandleSize(h);
    if (size < 2) return out;
    const auto* bytes = reinterpret_cast<const uint8_t*>(*h);
    const int16_t count = LoadS16BE(bytes);
    Size at = 2;
    for (int16_t i = 0; i < count && at < size; ++i) {
        const uint8_t length = bytes[at];
        if (at + 1 + length > size) break;
        out.emplace_back(reinterpret_cast<const char*>(bytes + at + 1), length);
        at += 1 + length;
    }
    return out;
}

} // namespace

void LoadConstantTables() {
    ReleaseConstantTable();
    AppGlobals().constantTable = new VKzVariables;
    if (!AppGlobals().constantTable) return;
    std::set<int16_t> loaded;
    bool tooLong = false;
    const int16_t count = CountResources(kConstantsType);
    for (int16_t i = 1; i <= count; ++i) {
        Handle h = GetIndResource(kConstantsType, i);
        if (!h) continue;
        int16_t id = 0;
        ResType type = 0;
        Str255 name;
        GetResInfo(h, &id, &type, name);
        if (id < kFirstAlwaysTakenConstants && !loaded.insert(id).second) continue;
        for (const std::string& entry : StringListEntries(h))
            if (!StoreConstantEntry(entry)) tooLong = true;
    }
    if (tooLong) {
        Str255 text;
        text[0] = static_cast<uint8_t>(std::strlen(kConstantTooLong));
        std::memcpy(text + 1, kConstantTooLong, text[0]);
        AlertMessage(text);
    }
}

std::vector<AllowedName*> ReadAllowedNames(ResType type, int16_t id) {
    std::vector<AllowedName*> names;
    Handle h = nullptr;
    if (ReadPrefHandle(type, id, &h, id < 0) != kPrefRead || !h) return names;
    const Size size = GetHandleSize(h);
    if (size > 0 && size % kAllowedNameRecordSize == 0) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(*h);
        for (Size at = 0; at < size; at += kAllowedNameRecordSize) {
            const uint8_t length = std::min<uint8_t>(bytes[at + 1], kAllowedNameBytes - 1);
            AllowedName* entry = nullptr;
            if (length > 0) {
                entry = new AllowedName{};
                entry->flag = bytes[at];
                std::memcpy(entry->name, bytes + at + 2, length);
            }
            names.push_back(entry);
        }
    }
    DisposeHandle(h);
    return names;
}

void FreeAllowedNames(std::vector<AllowedName*>* names) {
    if (!names) return;
    for (AllowedName* n : *names)
        delete n;
    names->clear();
}

OSErr WriteEmptyAllowedNames(ResType type, int16_t id) {
    uint8_t record[kAllowedNameRecordSize] = {};
    Store32BE(record, kEmptyAllowedNamesMark);
    return WritePrefValue(type, id, record, sizeof record, id < 0);
}

void ReadPublishedName(Str255 out) {
    if (!out) return;
    GetPrefPString(kPublishedNameType, kPublishPreferenceId, out);
    if (out[0] != 0) return;
    out[0] = static_cast<uint8_t>(std::strlen(kDefaultPublishedName));
    std::memcpy(out + 1, kDefaultPublishedName, out[0]);
    // The name is only remembered; the default is in force
    (void)SetPrefPString(kPublishedNameType, kPublishPreferenceId, out);
}

int32_t ReadPublishFlag() {
    return GetPrefLong(kPublishFlagType, kPublishPreferenceId, 1);
}

bool EnsureProcessTableStates() {
    taskuser* record = gCurrentProcessRecord;
    if (!record) return false;
    if (!record->tableStates) {
        record->tableStates = NewProcessTableStateArray();
        if (!record->tableStates) return false;
        gCurrentTableStates = record->tableStates;
    }
    return AllocProcessTableStates(0); // the tables that have a state keep it
}
