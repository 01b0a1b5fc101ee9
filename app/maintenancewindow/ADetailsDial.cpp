/*
 * Composes the text of the damage details and shows it in a modal dialog. DamageDetailsText adds
 * one section for each area in the mask, and each section reads its register into a small fixed
 * array, listing the entries when all of them fit and giving one general sentence otherwise. The
 * dialog asks for the text when it opens, so the database passed in must stay valid through the
 * modal run. The name lookups accept a null database.
 */
#include "maintenancewindow/ADetailsDial.h"

#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstring>

#include "maintenancewindow/DamageRegisters.h"
#include "maintenancewindow/DamageTexts.h"
#include "shell/helpers/StringHelpers.h"
#include "storage/DataFile.h"
#include "storage/Indexes.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "toolbox/core/DateRecord.h"
#include "toolbox/core/VUniString.h"

namespace {

constexpr char kForm[] = "FDDetails";
constexpr char kReturn = '\r';

std::string PText(const uint8_t* s) {
    return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

std::string ItemText(int16_t list, int16_t item) {
    Str255 s = {0};
    GetIndStringCached(s, list, item);
    return PText(s);
}

// Table t's name of the data file ("" when it has none).
std::string TableName(const DataFileContext* db, int32_t t) {
    // Names lie in entries of 32 bytes, and the handle must hold the whole entry of table t: table
    // 3 needs 96 bytes and its entry starts at byte 64.
    if (!db || !db->fTableNames || !*db->fTableNames || t < 1 ||
        GetHandleSize(db->fTableNames) < Size(32) * t)
        return {};
    const auto* name = reinterpret_cast<const uint8_t*>(*db->fTableNames) + 32 * (t - 1);
    // An entry has room for 31 characters after its length byte. The limit keeps a wrong length
    // from reading into the next entry.
    return std::string(reinterpret_cast<const char*>(name + 1), std::min<size_t>(name[0], 31));
}

std::string FieldName(Handle d, int32_t n) {
    uint8_t name[32] = {0};
    GetFieldName(d, n, name);
    return PText(name);
}

std::string DateLine(const RegisterTimeStamp& stamp) {
    // A stamp with any part zero is no date and gives no line at all, not even the leading text.
    if (stamp.fYear == 0 || stamp.fMonth == 0 || stamp.fDay == 0) return {};
    VStr<255> date;
    date.AppendDateText(
        DateRecord{int16_t(stamp.fDay), int16_t(stamp.fMonth), int16_t(stamp.fYear)},
        kDetailsDateFormat);
    char text[256] = {0};
    // The date stays in the Mac character set because Opened converts the whole text from that
    // set.
    date.ToCString(text, sizeof text, kCharSetMac, nullptr);
    return ItemText(kDamageTextsList, kDetailsDateText) + " " + text + kReturn;
}

// Four characters of a resource type.
std::string TypeText(ResType type) {
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i)
        text[size_t(i)] = char(uint8_t(type >> (24 - 8 * i)));
    return text;
}

void AppendStructure(std::string& text) {
    DamagedStructureObject entries[kFewStructureObjects];
    RegisterTimeStamp stamp;
    const int32_t count = ReadDamagedStructureObjects(entries, kFewStructureObjects, &stamp);
    text += DateLine(stamp);
    // The count can be larger than the array. The upper limit keeps the loop inside the entries
    // that were read, and a larger count gets the general sentence below.
    if (count >= 1 && count <= kFewStructureObjects) {
        for (int32_t i = 0; i < count; ++i) {
            const DamagedStructureObject& o = entries[i];
            text += TypeText(o.fType) + " (" + std::to_string(o.fId) + ")";
            if (o.fName[0] != 0) text += " \"" + PText(o.fName) + "\" ";
            text += kReturn;
        }
    } else {
        text += ItemText(kDamageTextsList, count == 0 ? kNothingDamagedText : kDamagedItemsText);
        text += kReturn;
    }
}

void AppendRecords(const DataFileContext* db, std::string& text) {
    // Without a database or a table list no table is counted.
    const int32_t tables = db && db->fTableList ? TableListCount(db->fTableList) : 0;
    DamagedRecordPair pairs[kFewRecords];
    RegisterTimeStamp stamp;
    const int32_t count = CollectDamagedRecords(db, tables, pairs, kFewRecords, &stamp);
    text += DateLine(stamp);
    if (count >= 1 && count <= kFewRecords) {
        for (int32_t i = 0; i < count; ++i)
            if (pairs[i].fTable > 0)
                text += "[" + TableName(db, pairs[i].fTable) + "] #" +
                        std::to_string(pairs[i].fRecord) + kReturn;
    } else {
        text += ItemText(kDamageTextsList, count == 0 ? kNothingDamagedText : kDamagedRecordsText);
        text += kReturn;
    }
}

// The index's descriptor when its number lies within the index count and its table and field
// exist.
const IndexDescriptor* NamedIndex(const DataFileContext* db, int32_t n) {
    // The number comes from a register and may no longer fit the data file, so it is checked
    // before the descriptor is fetched, and the table and field before the descriptor is used.
    if (!db || n < 1 || n > IndexDescriptorCount(db->fIndexDescriptors)) return nullptr;
    const IndexDescriptor* d = GetIndexDescriptor(db->fIndexDescriptors, n);
    if (!d) return nullptr;
    Handle table = TableDescriptorOf(*db, d->fTable);
    if (!table || d->fFirstField < 1 || d->fFirstField > DescriptorFieldCount(table))
        return nullptr;
    return d;
}

void AppendIndexes(const DataFileContext* db, std::string& text) {
    int32_t indexes[kFewIndexes];
    RegisterTimeStamp stamp;
    const int32_t count = ReadDamagedIndexes(db, indexes, kFewIndexes, &stamp);
    text += DateLine(stamp);
    if (count >= 1 && count <= kFewIndexes) {
        for (int32_t i = 0; i < count; ++i) {
            const IndexDescriptor* d = NamedIndex(db, indexes[i]);
            // An index that cannot be named gets no line, so the list can be shorter than the
            // count.
            if (!d) continue;
            Str255 name = {0};
            FormatIndexName(db, *d, name);
            text += PText(name) + kReturn;
        }
    } else {
        text += ItemText(kDamageTextsList, count == 0 ? kNothingDamagedText : kDamagedIndexesText);
        text += kReturn;
    }
}

// The length byte of out is also the writing position, so it must be valid before the first call.
// What does not fit in 255 bytes is cut: with 250 in use, a part of 10 adds 5 and later parts add
// nothing.
void AppendPart(Str255 out, const std::string& part) {
    const size_t room = 255 - size_t(out[0]);
    const size_t n = std::min(room, part.size());
    std::memcpy(out + 1 + out[0], part.data(), n);
    out[0] = uint8_t(out[0] + n);
}

} // namespace

void FormatIndexName(const DataFileContext* db, const IndexDescriptor& index, Str255 name) {
    name[0] = 0;
    AppendPart(name, ItemText(kLanguageSymbolsList, kOpeningBracketItem));
    AppendPart(name, TableName(db, index.fTable));
    AppendPart(name, ItemText(kLanguageSymbolsList, kClosingBracketItem));
    Handle d = db ? TableDescriptorOf(*db, index.fTable) : nullptr;
    // Without a descriptor the name ends after the closing bracket.
    if (!d) return;
    int32_t field = index.fFirstField;
    AppendPart(name, FieldName(d, field));
    // Down the subtable links while they lead somewhere.
    const int32_t depth = std::clamp<int32_t>(index.fDepth, 0, kIndexPathLength);
    for (int32_t level = 0; level < depth; ++level) {
        // Descriptor and field move down together: the current field leads to the subtable, and
        // the next path number is a field of that subtable. With first field 2, depth 1 and path
        // 3, the name gets field 2, the separator, then field 3 of the subtable under field 2.
        d = SubtableDescriptor(d, field);
        // A link that leads nowhere ends the name at the last level found.
        if (!d) break;
        field = index.fPath[level];
        AppendPart(name, ItemText(kLanguageSymbolsList, kSubfieldSeparatorItem));
        AppendPart(name, FieldName(d, field));
    }
}

// The sections come in a fixed order whatever the mask, each closed by an empty line; a mask with
// none of the three bits gives an empty text.
std::string DamageDetailsText(const DataFileContext* db, int32_t mask) {
    std::string text;
    if (mask & kDetailsStructure) {
        text += ItemText(kDamageTextsList, kDetailsStructureHeading) + kReturn;
        AppendStructure(text);
        text += kReturn;
    }
    if (mask & kDetailsRecords) {
        text += ItemText(kDamageTextsList, kDetailsRecordsHeading) + kReturn;
        AppendRecords(db, text);
        text += kReturn;
    }
    if (mask & kDetailsIndexes) {
        text += ItemText(kDamageTextsList, kDetailsIndexesHeading) + kReturn;
        AppendIndexes(db, text);
        text += kReturn;
    }
    return text;
}

bool ShowDamageDetails(const DataFileContext* db, int32_t mask, bool pageTwo) {
    auto* dialog = new ADetailsDial(nullptr, db, mask, pageTwo);
    // A reference of 0 means the dialog was not made; it is then not run and counts as not
    // accepted.
    const bool accepted = dialog->GetReference() != 0 && dialog->DoModal(0, 0);
    delete dialog;
    return accepted;
}

ADetailsDial::ADetailsDial(VFrame* owner, const DataFileContext* db, int32_t mask, bool pageTwo)
    : VDialKz(owner, kForm, true), fDb(db), fMask(mask), fPageTwo(pageTwo ? 1 : 0) {}

bool ADetailsDial::CanOpen() {
    // Empties the variable before the form opens; Opened then fills it.
    SetText("vDetails", VStr<1>(), 0);
    return true;
}

bool ADetailsDial::Opened() {
    if (fPageTwo) GotoPage(kDetailsRepairPage);
    VText text;
    text.FromCString(DamageDetailsText(fDb, fMask).c_str(), kCharSetMac);
    SetText("vDetails", text, 0);
    return true;
}

void ADetailsDial::ObjectHit(const VString&, int16_t) {}
