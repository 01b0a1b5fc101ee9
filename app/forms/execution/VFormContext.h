// Form contexts: the runtime state of one form being shown. A context knows the table whose
// records the form shows (and the process's table context of it), the loaded form with the
// runtime object of every object record, the current page, the form and table methods, the
// visible area with its scroll position and, for a root context, the window that shows it.
// Subform contexts nest: each knows its parent, and only the root owns a window.
//
// `VFormContext` is the common base; the record form (`saisierec`), list forms (`VFormListContext`)
// and subforms derive it as a virtual base and are reached through a dynamic cast.
//
// Ownership: a context owns its window object, its loaded form header (with the records and their
// runtime objects), both method line arrays, its scratch region, one reference to its table
// context and one to its scroller. Windows carry their form context as an untyped object, so every
// live context is known (FromObject) and an object that is none answers as inactive.
//
// No C++ exception leaves these functions; a form that cannot be loaded leaves formHeader null
// and every page, drawing and iteration operation then finds no objects.
#pragma once

#include <kzmac/MacTypes.h>
#include <kzmac/QuickDraw.h>

#include <cstdint>
#include <vector>

typedef struct OpaqueWindowPtr* WindowRef;

#include "forms/definitions/FormLoading.h"
#include "forms/execution/VFormWindow.h"
#include "forms/objects/MethodRunWatch.h"
#include "shell/windows/FormRecords.h"
#include "toolbox/core/VObject.h"

class saisierec;
class taskuser;
class VDBTableContext;
class VFormListContext;
struct DataFileContext;
class VFormObject;
class VFormScroller;
class VKzVariables;
struct DialKzRecord;

// The size of a table's form entry (the loader's) and of the list layout copied from it.
constexpr int32_t kFormEntryBytes = kFormEntrySize;
constexpr int32_t kListLayoutBytes = 46;
// Offsets in a form entry: the form id, the method id, the access group, the two list header
// words and the list layout.
constexpr int32_t kFormEntryFormIdAt = kFormEntryIdAt;
constexpr int32_t kFormEntryMethodIdAt = 40;
constexpr int32_t kFormEntryGroupAt = 46;
constexpr int32_t kFormEntryListHeaderAt = 218;
constexpr int32_t kFormEntryListLayoutAt = 222;
// Line steps of the scroll bars and the margin kept around a rectangle scrolled into view.
constexpr int32_t kFormScrollStep = 10;
constexpr int32_t kScrollIntoViewMargin = 10;
// The view size of a context whose view was never set.
constexpr int16_t kUnsetViewSize = 32767;

// The four list markers at the front of the list layout, in their stored order.
struct ListLayoutMarkers {
    int16_t footer = 0;
    int16_t header = 0;
    int16_t detail = 0;
    int16_t breakLine = 0;
};

class VFormContext : public VObject, public IFormWindowOwner {
public:
    // A subform context: listMode set, inside parent, on the parent's database.
    VFormContext(Handle table, VFormContext* parent);
    // A root context (parent null) on the database db, which outlives it. Without a table it
    // takes the database's first table; without a database (null) it has neither a table of
    // its own nor a table context.
    explicit VFormContext(DataFileContext* db = nullptr, Handle table = nullptr,
                          bool listMode = false);
    ~VFormContext() override;
    VFormContext(const VFormContext&) = delete;
    VFormContext& operator=(const VFormContext&) = delete;

    // The virtual operations, in their table's order.
    // This context when it is a record form context, else the parent's answer, else null.
    virtual saisierec* GetRecordContext();
    // The built-in dialog the context serves; null for none.
    virtual DialKzRecord* GetDialogRecord();
    // The context's rectangle in window coordinates (unclipped); the flags choose the bars a
    // derived context leaves out.
    virtual void GetViewRect(Rect* out, bool hBar, bool vBar);
    // The widest and tallest page less the scroll bars (ComputeContentSize).
    virtual void GetContentSize(int32_t* width, int32_t* height);
    virtual void ValidateCurrentRow();
    virtual bool AllowLeave(int32_t how);
    virtual int32_t GetHScrollStep();
    virtual int32_t GetVScrollStep();
    virtual int32_t GetViewWidth();
    virtual int32_t GetViewHeight();
    virtual void ScrollRectIntoView(const Rect& rect);
    virtual bool IsBlocked();
    // Draws the context in the window's port (current); null draws the whole visible region.
    virtual void Draw(const Rect* rect);
    // Form coordinates to window coordinates, each clamped to the 16-bit range.
    virtual void FormToWindowRect(Rect* out, const Rect& in);
    virtual void NormalizeListLayout(uint8_t* layout);
    virtual void ScrollBy(int32_t dx, int32_t dy, bool redraw);

    // Construction and loading.
    // Loads the form the reference names (a length-byte name) from the table's forms list, only
    // while none is loaded; with loadMethods also the table and form methods. Answers whether
    // the current page has objects; false with gLastError set when the form could not be built.
    bool LoadForm(const unsigned char* formRef, bool loadMethods);
    // Loads a built-in dialog's form by id with methodId as its form method; error gets the load
    // error. Answers whether a form is loaded.
    bool LoadFormById(int16_t formId, int16_t methodId, int16_t* error);
    // Makes the runtime object of every object record of every page of the form and stores it
    // in the record. False when one could not be made: the objects made so far are deleted and
    // the records' links cleared (the caller disposes the form).
    bool BuildFormObjects(FormRecordHandle formHeader);

    // Pages and objects.
    void SetCurrentPage(int32_t n);
    void SetScroller(VFormScroller* scroller);
    void RefreshObjects();
    void UpdateAllObjects();
    // The objects that show a variable are redrawn; with readAgain they first show the
    // variables' values again, as at the end of an execution cycle.
    void UpdateVariableObjects(bool readAgain);
    void OpenPluginAreas(int32_t how);
    void ClosePluginAreas(int32_t how);
    void RunObjectMethodsForEvent(int32_t event, int32_t visibilityFlags);
    VFormObject* FindObjectAt(Point point, bool clickableOnly);
    VKzVariables* GetVariablesTable(int32_t kind);
    // Copies the table's form entry whose form id is formId (kFormEntryBytes); zeros and false
    // when none matches.
    bool GetFormEntry(uint8_t* entry);
    // Draws the objects of the current page that pass the visibility flags, clipped to region.
    void DrawObjects(RgnHandle region, bool flag, int32_t visibilityFlags);

    // Size, scrolling and coordinates.
    void UpdateContentSize(bool force);
    void MarkLayoutChanged() { ++fLayoutStamp; }
    int32_t GetScrollBarWidth();
    int32_t GetScrollBarHeight();
    bool MustFitWidth();
    bool MustFitHeight();
    int32_t MaxScrollH();
    int32_t MaxScrollV();
    void ScrollHTo(int32_t pos, bool updateBar, bool redraw);
    void ScrollVTo(int32_t pos, bool updateBar, bool redraw);
    void SetViewWidth(int16_t width) { fViewWidth = width; }
    void SetViewHeight(int16_t height) { fViewHeight = height; }
    void GetOriginInWindow(Rect* out, bool clipToParent) override;
    bool UsesFormSizeSettings() const;
    // True only when the mode word is 2, the form's mode flag byte is clear and the context
    // serves no dialog (unless the dialog override is set).
    bool TestFormModeFlag();

    // Window link and redraw.
    VFormWindow* GetWindow() const;
    // Deletes the previous window object when different and links the new one back; a window
    // object taken over from another context is unlinked from it.
    void SetWindow(VFormWindow* window);
    // Drops the link to the window object without deleting it, when it is this context's (the
    // window object is going).
    void ForgetWindow(const VFormWindow* window) override;
    // The system window of GetWindow, or null.
    WindowRef GetWindowRef() const;
    bool IsInActiveWindow();
    bool IsWindowModal();
    bool RedrawFromRoot();
    void InvalidateRect(const Rect& rect);
    void InvalidateRegion(RgnHandle region);
    void EnableWindowUpdates(bool enable);

    // Fields.
    VFormContext* GetParent() const { return fParent; }
    VFormContext* GetRoot();
    // The database the form runs on; null for none.
    DataFileContext* GetDatabase() const { return fDatabase; }
    Handle GetTable() const { return fTable; }
    VDBTableContext* GetTableContext() const { return fTableContext; }
    FormRecordHandle GetFormHeader() const { return fFormHeader; }
    int16_t GetFormId() const { return fFormId; }
    Handle GetFormMethodLines() const { return fFormMethodLines; }
    int16_t GetFormMethodLineCount() const { return fFormMethodLineCount; }
    int16_t GetFormMethodId() const { return fFormMethodId; }
    Handle GetTableMethodLines() const { return fTableMethodLines; }
    int16_t GetTableMethodLineCount() const { return fTableMethodLineCount; }
    int16_t GetTableNumber() const { return fTableNumber; }
    int32_t GetCurrentPage() const { return fCurrentPage; }
    FormRecordHandle GetPageObjects() const { return fPageObjects; }
    taskuser* GetProcess() const { return fProcess; }
    bool IsListMode() const { return fListMode != 0; }
    const int16_t* GetListHeader() const { return fListHeader; }
    uint8_t* GetListLayout() { return fListLayout; }
    ListLayoutMarkers GetListMarkers() const;
    int32_t GetScrollH() const { return fScrollH; }
    int32_t GetScrollV() const { return fScrollV; }
    int16_t GetStoredViewWidth() const { return fViewWidth; }
    int16_t GetStoredViewHeight() const { return fViewHeight; }
    int16_t GetOriginH() const { return fOriginH; }
    int16_t GetOriginV() const { return fOriginV; }
    void SetOrigin(int16_t h, int16_t v) {
        fOriginH = h;
        fOriginV = v;
    }
    int32_t GetContentWidth() const { return fContentWidth; }
    int32_t GetContentHeight() const { return fContentHeight; }
    int32_t GetSizedAtStamp() const { return fSizedAtStamp; }
    int32_t GetLayoutStamp() const { return fLayoutStamp; }
    uint8_t GetHBarMode() const { return fHBarMode; }
    uint8_t GetVBarMode() const { return fVBarMode; }
    void SetBarModes(uint8_t h, uint8_t v) {
        fHBarMode = h;
        fVBarMode = v;
    }
    int32_t GetActiveOverride() const { return fActiveOverride; }
    void SetActiveOverride(int32_t value) { fActiveOverride = value; }
    VFormScroller* GetScroller() const { return fScroller; }
    const unsigned char* GetFormName() const { return fFormName; }
    RgnHandle GetExcludedRegion() const { return fExcludedRegion; }

    // The active flag the shell reads for the window carrying the context.
    bool IsActive() const { return fActive; }
    void SetActive(bool active) { fActive = active; }

    // The live context at that address, or null.
    static VFormContext* FromObject(const void* object);
    // What a caller watches across a method of the context that may close its form.
    MethodRunWatches& RunWatches() { return fRunWatches; }

protected:
    // Clears the state and takes the process, table, table context and region.
    void Init(Handle table);
    // The record context's window shows scroll bars (for a context without a scroller).
    bool RecordWindowShowsScrollBars();

    VFormContext* fParent = nullptr;
    VFormWindow* fWindow = nullptr;
    DataFileContext* fDatabase = nullptr;
    Handle fTable = nullptr;
    VDBTableContext* fTableContext = nullptr;
    FormRecordHandle fFormHeader = nullptr;
    int16_t fFormId = 0;
    Handle fFormMethodLines = nullptr;
    int16_t fFormMethodLineCount = 0;
    int16_t fFormMethodId = 0;
    Handle fTableMethodLines = nullptr;
    int16_t fTableMethodLineCount = 0;
    int16_t fTableNumber = 0;
    int32_t fCurrentPage = 0;
    FormRecordHandle fPageObjects = nullptr;
    taskuser* fProcess = nullptr;
    uint8_t fListMode = 0;
    int16_t fListHeader[2] = {0, 0};
    uint8_t fListLayout[kListLayoutBytes] = {};
    int32_t fScrollH = 0;
    int32_t fScrollV = 0;
    int16_t fViewWidth = kUnsetViewSize;
    int16_t fViewHeight = kUnsetViewSize;
    int16_t fOriginH = 0;
    int16_t fOriginV = 0;
    int32_t fContentWidth = 0;
    int32_t fContentHeight = 0;
    int32_t fSizedAtStamp = 0;
    int32_t fLayoutStamp = -1;
    uint8_t fHBarMode = 0;
    uint8_t fVBarMode = 0;
    int32_t fActiveOverride = 0;
    int32_t fRefreshDepth = 0;
    VFormScroller* fScroller = nullptr;
    unsigned char fFormName[kFormRecordNameSize] = {0};
    RgnHandle fExcludedRegion = nullptr;

private:
    bool fActive = false;
    // The calls of this context's methods that watch it (forms/objects/MethodRunWatch.h).
    MethodRunWatches fRunWatches;
};

// The mode word and the dialog override switch that TestFormModeFlag reads (process-wide,
// with the kFormContexts entry; both start clear).
struct FormModeSettings {
    int16_t modeWord = 0;
    bool dialogOverride = false;
    // The structure's data-entry transaction option: record forms run their edits inside a
    // transaction. Off until the structure's option is read at its opening.
    bool entryTransactions = false;
};
extern FormModeSettings gFormModeSettings;

// The process's current form context (per process), set by the event handler around every
// event; a context that goes while current clears it.
extern VFormContext* gCurrentFormContext;

// The context as a record form context, or null.
saisierec* AsRecordContext(VFormContext* context);
// The context as a list form context, or null.
VFormListContext* AsFormListContext(VFormContext* context);

// Every form context made and not yet destroyed; the forgetting empties the list (at a reset).
const std::vector<const VFormContext*>& LiveFormContexts();
void ForgetLiveFormContexts();
