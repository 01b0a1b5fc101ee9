// The maintenance window: a modeless dialog on the form "FDOtherOps" that offers every
// maintenance operation as a button, shows the sizes and usage of the structure and the data
// file with its segments, the dates of the last checks and repairs, and a report page with what
// the last operation wrote.
//
// Pages: the list "vTab" (on every page but the report's) names pages 1 to 4 with the texts of
// 'STR#' 8012 items 29 to 32 and the icons 8012 to 8015; choosing a row turns to its page. Page
// 5 shows the report of the last data operation ("vReport") and "bBack" returns to the page the
// report was brought up from.
//
// The dialog owns its page list and its report while it lives; the context's report pointer
// names the report, and the report-active flag is set as long as the report exists, so that the
// maintenance engine writes its closing texts into it rather than into alerts. Destroying the
// window clears the flag and the loop's window pointer (the loop then ends the database cycle).
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "maintenance/DataCheck.h"
#include "maintenance/StructureCheck.h"
#include "maintenancewindow/ATableSelectDial.h"
#include "maintenancewindow/MaintenanceContext.h"
#include "ui/VDialKz.h"

struct HListRecord;

// The form and its pages.
constexpr char kMaintenanceWindowForm[] = "FDOtherOps";
constexpr int16_t kMaintenanceReportPage = 5;
constexpr int16_t kMaintenancePageCount = 4;
// The page list: at most 31 bytes a text, pictures = reference + 8011.
constexpr int16_t kMaintenancePageTextLength = 31;
constexpr int32_t kMaintenancePagePictureBase = 8011;
// 'STR#' 8012 items the window reads.
constexpr int16_t kMaintenanceWindowTexts = 8012;
constexpr int16_t kWindowCheckHeading = 9;
constexpr int16_t kWindowRepairHeading = 11;
constexpr int16_t kWindowChosenTablesHeading = 14;
constexpr int16_t kWindowChosenIndexesHeading = 15;
constexpr int16_t kWindowEverythingHeading = 16;
constexpr int16_t kWindowByCompactionHeading = 17;
constexpr int16_t kWindowFirstPageText = 29;
constexpr int16_t kWindowSegmentFull = 34;
constexpr int16_t kWindowDataCompactAdvised = 35;
constexpr int16_t kWindowDataCompactNotNeeded = 36;
constexpr int16_t kWindowStructureCompactAdvised = 37;
constexpr int16_t kWindowStructureCompactNotNeeded = 38;
constexpr int16_t kWindowOperationStopped = 39;
// At this usage (percent) or more a file needs no compaction.
constexpr int32_t kCompactionAdvisedBelow = 75;
// Elements the segment arrays are emptied of before they are filled again.
constexpr int32_t kSegmentArrayRoom = 1000;
// A volume's free bytes whose high word is negative are shown as this.
constexpr int64_t kLargestShownFreeBytes = 0x7FFFFFFE;
// The window type of the dialog: a document window without size box, with a close box.
constexpr int16_t kMaintenanceWindowType = 5;

class AMaintainDial : public VDialKz {
public:
    // The dialog on "FDOtherOps" with its own variables, its report (page 5) and its page list.
    AMaintainDial(VFrame* owner, MaintenanceContext& context);
    ~AMaintainDial() override;

    bool CanOpen() override;
    bool Opened() override;
    void ObjectHit(const VString& name, int16_t page) override;

    MaintenanceContext& Context() { return fContext; }
    MaintenanceReport* Report() { return fReport; }
    HListRecord* PageList() { return fPages; }

    // Brings the report page up with the report's text.
    void ShowReport();

private:
    // The three data operations ("bCheckT"/"bRepairT", "bCheckAll"/"bRepairAll",
    // "bCheckX"/"bRepairX").
    void RunDataOperation(int32_t area, bool repair);
    void RunCompaction(bool structure);
    void RunStructureOperation(bool repair);
    void RunRepairByCompaction();
    // After a check that found damage in the areas of the mask: the details and the repairs.
    void OfferRepairs(int32_t mask, bool repair);
    void TurnToChosenPage();

    MaintenanceContext& fContext;
    MaintenanceReport* fReport = nullptr;
    HListRecord* fPages = nullptr;
};

// What the window shows, each on the window given.
void ShowOperationHistory(AMaintainDial& window);
void ShowDataFileUsage(AMaintainDial& window);
void ShowStructureUsage(AMaintainDial& window);
// segment: 0-based; nothing for a segment the data file does not have.
void ShowSegmentDetails(AMaintainDial& window, int32_t segment);

// The path (zero-terminated bytes) as it fits width pixels in the current port's font: the path
// itself when it fits; else its first folder (or the volume and the first folder) kept, "..."
// and the rest from a later colon, the first candidate that fits; the whole path (cut to 255
// characters) when none does. result: a length-byte string.
void ShortenPathToWidth(const char* path, int16_t width, Str255 result);

// The percentage of used in total as the window shows it: both taken in KB when total exceeds
// 1024 bytes; 0 when total is 0.
int32_t StructureUsagePercent(int32_t used, int32_t total);

// The requests the window hands the engine. Chosen tables: every selected entry's whole table;
// records checked when one was chosen, all of them when every table was. Chosen indexes: the
// selected index numbers (1-based, in index order). Everything: every record and index.
DataCheckRequest ChosenTablesRequest(const TableSelectEntry* entries, int32_t count, bool repair,
                                     Handle report);
DataCheckRequest ChosenIndexesRequest(const uint8_t* selected, int32_t count, bool repair,
                                      Handle report);
DataCheckRequest EverythingRequest(bool repair, Handle report);
// The structure check (mode 1) or repair (mode 2) with every option byte cleared.
StructureCheckRequest WindowStructureRequest(bool repair);
// For each area of the mask (records 2, indexes 4), the repair choice the damages dialog
// preselects for its level: 1 registered, 2 all, 3 compaction (0 stays nothing).
void SetChoicesForCheckedAreas(MaintenanceContext& context, int32_t mask);
