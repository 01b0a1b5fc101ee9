// Records and a recording context for the form object tests.
#pragma once

#include <kzmac/MacMemory.h>
#include <kzmac/QuickDraw.h>

#include <cstring>
#include <string>

#include "forms/definitions/RuntimeRecords.h"
#include "forms/objects/FormObjectServices.h"
#include "language/VariableTables.h"
#include "shell/processes/VKzVariables.h"
#include "shell/windows/FormRecords.h"

namespace formobjects {

// Frees a record made by the allocators (its object is the test's to delete first).
struct RecordHolder {
    explicit RecordHolder(FormRecordHandle r) : record(r) {}
    // The object pointer and the chain link are zeroed before disposal, so DisposeFormRecords is
    // handed a lone record with no object attached. Both are reached through the handle, hence the
    // early return for a null one.
    ~RecordHolder() {
        if (!record) return;
        (*record)->runtimeObject = 0;
        (*record)->next = 0;
        DisposeFormRecords(&record, false);
    }
    // A copy would dispose of the same record a second time when it went.
    RecordHolder(const RecordHolder&) = delete;
    RecordHolder& operator=(const RecordHolder&) = delete;
    FormRecordHandle record;
};

inline void SetBounds(FormRecordHandle record, int16_t top, int16_t left, int16_t bottom,
                      int16_t right) {
    (*record)->bounds = Rect{top, left, bottom, right};
}

// Writes a Pascal string: "abc" becomes 3, 'a', 'b', 'c' and then zeros to the end of the field.
// The name must fit in kFormRecordNameSize - 1 bytes, as nothing here cuts it.
inline void SetName(FormRecordHandle record, const std::string& name) {
    std::memset((*record)->name, 0, kFormRecordNameSize);
    (*record)->name[0] = uint8_t(name.size());
    std::memcpy((*record)->name + 1, name.data(), name.size());
}

inline void SetText(FormRecordHandle record, const std::string& text) {
    Handle h = NewHandle(Size(text.size()));
    if (!text.empty()) std::memcpy(*h, text.data(), text.size());
    Handle old = HandleFromRef(RecordAs<TextRecord>(record)->text);
    if (old) DisposeHandle(old);
    RecordAs<TextRecord>(record)->text = ToRef32(h);
}

inline std::string TextOf(FormRecordHandle record) {
    Handle h = HandleFromRef(RecordAs<TextRecord>(record)->text);
    if (!h) return "<none>";
    return std::string(*h, size_t(GetHandleSize(h)));
}

// A context that records what the objects ask of it: a list when lines are set.
class RecordingContexts : public IFormObjectContexts {
public:
    RecordingContexts() { SetFormObjectContexts(this); }
    // Installs null, not whatever was there before the constructor ran, so the lifetimes of two
    // such contexts should not overlap.
    ~RecordingContexts() override { SetFormObjectContexts(nullptr); }
    RecordingContexts(const RecordingContexts&) = delete;
    RecordingContexts& operator=(const RecordingContexts&) = delete;

    bool IsListContext(VFormContext*) override { return isList; }
    FormListLines GetListLines(VFormContext*) override { return lines; }
    // Only the number of calls is kept; the rectangle is ignored.
    void InvalidateRect(VFormContext*, const Rect&) override { ++invalidations; }
    void MarkLayoutChanged(VFormContext*, VFormObject*) override { ++layoutChanges; }
    bool IsDisplayDetailPass() override { return detailPass; }
    // The two answers come from separate fields, so a test can tell which coordinates the object
    // asked for.
    int16_t GetHeaderLine(VFormContext*, bool inForm) override {
        return inForm ? lines.header : headerAreaBottom;
    }
    int16_t GetDetailLine(VFormContext*, bool inForm) override {
        return inForm ? lines.detail : rowsAreaBottom;
    }

    bool isList = false;
    FormListLines lines;
    bool detailPass = false;
    int16_t headerAreaBottom = 0;
    int16_t rowsAreaBottom = 0;
    int invalidations = 0;
    int layoutChanges = 0;
};

// A recording context that maps form rectangles 7 to the right and 5 down in the window.
class OffsetContexts : public RecordingContexts {
public:
    // Works on a copy: top 10, left 20, bottom 30, right 60 becomes 15, 27, 35, 67. The unequal
    // shifts make swapped axes show up.
    Rect MapRectToWindow(VFormContext*, const Rect& rect, int32_t) override {
        Rect r = rect;
        OffsetRect(&r, 7, 5);
        return r;
    }
};

// Variable tables of the context's own: scope 1 and 2 each a table.
class OwnVariables : public IVariableContext {
public:
    OwnVariables() : fProcess(new VKzVariables), fInterprocess(new VKzVariables) {}
    ~OwnVariables() {
        fProcess->Release();
        fInterprocess->Release();
    }
    OwnVariables(const OwnVariables&) = delete;
    OwnVariables& operator=(const OwnVariables&) = delete;
    // Adds no reference to the table it returns, which the destructor releases. Any other scope
    // gets null.
    VKzVariables* OwnVariableTable(int16_t scope) override {
        if (scope == kVariableScopeProcess) return fProcess;
        if (scope == kVariableScopeInterprocess) return fInterprocess;
        return nullptr;
    }
    int16_t OwnerFiberSlot() override { return 0; }
    VKzVariables* fProcess;
    VKzVariables* fInterprocess;
};

} // namespace formobjects
