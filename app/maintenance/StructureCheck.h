// The structure check and repair: the structure file is verified resource kind by resource kind
// in twelve steps (StructureCheckSteps.cpp); a repair builds a new structure file and companion
// into which every sound resource is copied and every damaged one replaced by a safe
// replacement.
//
// The run's whole state is one StructureCheckContext, passed down to every step. A check only
// reads the structure: nothing on disk changes but the maintenance log. A repair makes its new
// structure and companion in a private folder beside the chosen place (PrivateDataFile.h); they
// are written, flushed to disk and moved to the chosen names only when the run succeeded, so a
// failure or a stop leaves the old structure and whatever was at the chosen names as they were.
// A chosen name that is one of the open database's files is refused (-48) before anything is
// made or deleted.
//
// The engine stands below the language and the forms. The method checker, the token walk, the
// method builder and the form readers are reached through IStructureCheckLanguage and
// IStructureCheckForms, which their owners install (null puts the defaults back). Defaults: a
// method is judged by its own layout only (MethodResources' rules: every line inside the
// resource); no token is walked, so nothing is renumbered; the replacement method is an empty
// one; a list box of a form cannot be read (the form counts as damaged), and no older form is
// converted.
//
// Results of CheckStructureResources: 0 sound or repaired; kCheckRefused when a precondition
// refused the structure (dbfiles/StructureOpen.h); 3 the error limit stopped the run; -1 damage
// was found; -128 stopped or cancelled; 2 a resource the run cannot do without is missing or
// unreadable;
// -108 out of memory; 50 or 128 from the login; -48 a chosen file of the open database; another
// system or database-layer error.
#pragma once

#include <kzmac/Files.h>
#include <kzmac/MacTypes.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "maintenance/StructureCheckContext.h"

struct DatabaseOpenState;

// What the check needs of the language above it.
class IStructureCheckLanguage {
public:
    // 0 when the lines of method id (whose resource is method) are sound, else 32700-32707;
    // field references are resolved against the database's table list.
    virtual int16_t CheckMethodResource(const DatabaseOpenState& db, int16_t id, Handle method);
    // The tokens of a stored line (the line's block, size bytes), up to its end: each one's
    // offset in the block and kind. Default: none.
    virtual void LineTokens(const uint8_t* line, int32_t size,
                            std::vector<std::pair<int32_t, uint8_t>>* tokens);
    // A method resource of text's lines (CR-separated, tokenized against the database's
    // tables), or null. Default: an empty method.
    virtual Handle BuildMethodFromText(const DatabaseOpenState& db, const std::string& text);

protected:
    ~IStructureCheckLanguage() = default;
};
void SetStructureCheckLanguage(IStructureCheckLanguage* language);
IStructureCheckLanguage& StructureCheckLanguage();

// What the check needs of the form definitions above it.
class IStructureCheckForms {
public:
    // The method ids of a list box (its own, then each column's): chunks starts at its 'GDTL'
    // chunk and runs to the end of the group that holds it, so that the view's chunks after it
    // can be read too. False when the list box cannot be read. Default: false.
    virtual bool ListBoxMethodIds(const uint8_t* chunks, int32_t size, bool swapped,
                                  std::vector<int16_t>* ids);
    // Converts form id of the older format: it is loaded from the old structure file and
    // written as a chunk stream over the same 'FOKz' of the new one (both pseudo resource file
    // references). True when the new file holds the converted form; on false the new file's
    // form is as it was. Default: false, nothing converted.
    virtual bool ConvertOldForm(int16_t id, int16_t oldFile, int16_t newFile);

protected:
    ~IStructureCheckForms() = default;
};
void SetStructureCheckForms(IStructureCheckForms* forms);
IStructureCheckForms& StructureCheckForms();

// What a run leaves besides its result: the on-screen report (every line, indented) and the
// closing message (list and item; 0 when the run ended before it).
struct StructureCheckOutcome {
    std::string report;
    int16_t closingList = 0;
    int16_t closingItem = 0;
};

// The whole operation on the open database (its structure current): see the file comment.
[[nodiscard]] int16_t CheckStructureResources(DatabaseOpenState& db,
                                              const StructureCheckRequest& request,
                                              StructureCheckOutcome* outcome = nullptr);
// The run, called once by the check dialog.
void RunStructureCheck(StructureCheckContext& c);
// The step states of the dialog: the mode's table with the group flags, then the dialog's
// adjustments (no methods, the unreferenced step, a repair's copy steps).
void FillStructureCheckSteps(StructureCheckContext& c);
// The dialog's adjustments alone, again after the user switched a step: with no methods steps
// 4, 5 and 9 are off and locked; step 9 is locked off unless steps 4, 5 and 8 are all on; a
// repair copies the other resources and the companion file; keepUnreferenced follows step 9
// in a repair.
void AdjustStructureCheckSteps(StructureCheckContext& c);
// The step kind each category of the closing statistics belongs to: categories 0 to 4 are the
// tables, table methods, forms, form methods and object methods (step 8), 5 the database
// methods (4), 6 the project methods (5), 7 and 8 the menu bars and menus (3), 9 the choice
// lists (2), 10 the pictures (6), 11 the help messages (7).
int32_t StepOfCategory(int32_t category);
// The category a step's summary text (list kCheckStepTextsList) counts for, or -1.
int32_t CategoryOfSummary(int16_t item);
// The closing statistics' texts (of kCheckStepTextsList): the heading, then category i's line.
constexpr int16_t kStatsHeadingItem = 85;
constexpr int16_t kStatsCategoryFirstItem = 86;
// The closing text of a repair whose new file still holds damage it could not mend.
constexpr int16_t kRepairIncompleteItem = 46; // of kCheckMessagesList
// The dialog's texts: a step's label is item kStepLabelFirst + its id, its status item
// kStepDoneItem or kStepFailedItem (of kCheckDialogTextsList).
constexpr int16_t kStepDoneItem = 2;
constexpr int16_t kStepFailedItem = 3;
constexpr int16_t kStepLabelFirst = 6;
// Brings 'INKz' 0 up to date for a current-format structure (prefs: its 'PRKz' 0); false for an
// older format (an alert for formats from 10 on).
bool UpdateStructureTemplateResource(Handle prefs, bool unused);
// The replacement resources of a repair; a failure stores the memory error in c.result.
void MakeReplacementResources(StructureCheckContext& c);

// Shared machinery of the steps.
// The resource (type, id) from the old file, its entry found or added and given the name (at
// most 63 characters, a control character as '?'), its attributes read into *attributes:
// a copy the caller owns, or null (not in the map, missing, or the run stopped).
Handle VisitResource(ResType type, int16_t id, const unsigned char* name, ResType referrerType,
                     int16_t referrerId, StructureCheckContext& c, ResourceAttributes* attributes);
ResourceTableEntry& FindResourceEntry(ResType type, int16_t id, StructureCheckContext& c);
// The entry of (type, id), or null.
ResourceTableEntry* LookUpResourceEntry(ResType type, int16_t id, StructureCheckContext& c);
// Adds an entry to the table.
void AddResourceEntry(const ResourceTableEntry& entry, StructureCheckContext& c);
// Writes *data (consumed and cleared), or without one (type, id) of the old file with its
// attributes, as (type, id) into the new file; known attributes are restored on the copy.
void CopyResourceToNewFile(Handle* data, const ResourceAttributes& attributes, ResType type,
                           int16_t id, StructureCheckContext& c);
void ReportStructureProblem(StructureCheckContext& c, ResType type, int16_t id,
                            const unsigned char* name, int16_t message, int32_t extra);
void LogStructureCheckLine(StructureCheckContext& c, const std::string& text);
int16_t StructureCheckProgress(int32_t current, int32_t total, StructureCheckContext& c);

// Loads descriptor id's tree from the resource chain (its form list and every subtable, its
// table number 0) into *out: 0 or the first resource error (nothing loaded).
[[nodiscard]] OSErr LoadTableDescriptorTree(DatabaseOpenState& db, Handle* out, int16_t id);

// The steps.
void CheckResourceMap(StructureCheckContext& c);
void CheckPasswordTables(StructureCheckContext& c);
void CheckChoiceLists(StructureCheckContext& c);
void CheckMenuBars(StructureCheckContext& c);
void CheckDatabaseMethods(StructureCheckContext& c);
void CheckProjectMethodList(StructureCheckContext& c);
void CheckPictureLibrary(StructureCheckContext& c);
void CheckHelpMessages(StructureCheckContext& c);
void CheckTablesFormsAndMethods(StructureCheckContext& c);
void RecoverUnreferencedMethods(StructureCheckContext& c);
void CopyRemainingResources(StructureCheckContext& c);
void CopyCompanionResources(StructureCheckContext& c);

// The password tables into the new file: reset to the Designer alone (passwordsReset), or
// copied as they are.
void CopyPasswordTables(StructureCheckContext& c);

// Shared checks.
int16_t CheckMethod(int16_t id, const unsigned char* name, ResType referrerType, int16_t referrerId,
                    StructureCheckContext& c);
// One form's check in progress.
struct FormCheck {
    StructureCheckContext* c;
    int16_t formId;
    const unsigned char* name;
};
// Counts an object method of the form and checks it (referrer: the form); 0 is none.
void CheckObjectMethod(FormCheck& f, int16_t id);
bool CheckForm(int16_t formId, int16_t formListId, const unsigned char* name,
               StructureCheckContext& c);
// Checks the table or subtable whose descriptor is (id, data); answers whether its form list
// was found.
bool CheckTableTree(int16_t descriptorId, Handle descriptor, const unsigned char* name,
                    StructureCheckContext& c);
// The method's lines with every call of plug-in 12256 routine above 205 renumbered to plug-in
// 13000 (routine - 205), in a new handle; null when no token changed.
Handle RenumberPluginTokens(Handle method);
// 0 when a Designer or Administrator logged in (or none is needed), 50 when the password table
// cannot be read, 128 when the login was cancelled or refused.
int16_t LoginBeforeMaintenance();
