// The damage details dialog (form "FDDetails"): what the damage registers hold, area by area
// (the damaged structure objects, the damaged records with their tables, the damaged indexes),
// each under its heading with the date of the register's last registration, in the text
// "vDetails". Page 1 shows them for information; page 2, after a check, offers their repair.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>
#include <string>

#include "ui/VDialKz.h"

// Areas of the details (combinable).
constexpr int32_t kDetailsStructure = 1;
constexpr int32_t kDetailsRecords = 2;
constexpr int32_t kDetailsIndexes = 4;
// The page that offers the repair.
constexpr int16_t kDetailsRepairPage = 2;
// The texts: 'STR#' 8012 items of the headings and the date line; 'STR#' 104 items of the
// language's brackets and subfield separator.
constexpr int16_t kDetailsDateText = 22;
constexpr int16_t kDetailsStructureHeading = 23;
constexpr int16_t kDetailsRecordsHeading = 24;
constexpr int16_t kDetailsIndexesHeading = 25;
constexpr int16_t kLanguageSymbolsList = 104;
constexpr int16_t kOpeningBracketItem = 2;
constexpr int16_t kClosingBracketItem = 3;
constexpr int16_t kSubfieldSeparatorItem = 6;
// The date format of the date lines.
constexpr int32_t kDetailsDateFormat = 7;

struct DataFileContext;
struct IndexDescriptor;

// Runs the details dialog on the areas of the mask, the records and indexes named in the data
// file's tables; true when it was accepted, false also when it could not be made.
bool ShowDamageDetails(const DataFileContext* db, int32_t mask, bool pageTwo);

// The index's name as the language writes it: "[" table "]" field, then for each subtable level
// of the field's path the separator and the subfield's name (a length-byte string).
void FormatIndexName(const DataFileContext* db, const IndexDescriptor& index, Str255 name);

// The details text of the areas of the mask, as the dialog shows it (CR-ended lines, Mac
// bytes), read from the registers of the open database and named in the data file's tables.
std::string DamageDetailsText(const DataFileContext* db, int32_t mask);

class ADetailsDial : public VDialKz {
public:
    ADetailsDial(VFrame* owner, const DataFileContext* db, int32_t mask, bool pageTwo);

    bool CanOpen() override;
    bool Opened() override;
    void ObjectHit(const VString& name, int16_t page) override;

private:
    const DataFileContext* fDb;
    int32_t fMask;
    uint8_t fPageTwo;
};
