#include "forms/execution/FormObjectContexts.h"

#include <kzmac/MacWindows.h>

#include "forms/execution/VFormContext.h"
#include "forms/objects/FormObjectServices.h"

namespace {

class ContextsForObjects final : public IFormObjectContexts {
public:
    Rect MapRectToWindow(VFormContext* context, const Rect& rect, int32_t row) override {
        VFormContext* c = VFormContext::FromObject(context);
        if (!c) return IFormObjectContexts::MapRectToWindow(context, rect, row);
        Rect out;
        c->FormToWindowRect(&out, rect);
        return out;
    }
    int32_t GetCurrentPage(VFormContext* context) override {
        VFormContext* c = VFormContext::FromObject(context);
        return c ? c->GetCurrentPage() : IFormObjectContexts::GetCurrentPage(context);
    }
    bool IsListContext(VFormContext* context) override {
        VFormContext* c = VFormContext::FromObject(context);
        return c && c->IsListMode();
    }
    FormListLines GetListLines(VFormContext* context) override {
        VFormContext* c = VFormContext::FromObject(context);
        if (!c || !c->IsListMode()) return {};
        const ListLayoutMarkers m = c->GetListMarkers();
        FormListLines lines;
        lines.header = m.header;
        lines.detail = m.detail;
        lines.breakLine = m.breakLine;
        lines.footer = m.footer;
        return lines;
    }
    Rect GetOriginInWindow(VFormContext* context, bool clip) override {
        VFormContext* c = VFormContext::FromObject(context);
        if (!c) return IFormObjectContexts::GetOriginInWindow(context, clip);
        Rect out;
        c->GetOriginInWindow(&out, clip);
        return out;
    }
    void InvalidateRect(VFormContext* context, const Rect& rect) override {
        if (VFormContext* c = VFormContext::FromObject(context)) c->InvalidateRect(rect);
    }
    void MarkLayoutChanged(VFormContext* context, VFormObject*) override {
        if (VFormContext* c = VFormContext::FromObject(context)) c->MarkLayoutChanged();
    }
    GrafPtr GetWindowPort(VFormContext* context) override {
        VFormContext* c = VFormContext::FromObject(context);
        WindowRef window = c ? c->GetWindowRef() : nullptr;
        return window ? ::GetWindowPort(window) : nullptr;
    }
    void ScrollRectIntoView(VFormContext* context, const Rect& rect, int32_t) override {
        if (VFormContext* c = VFormContext::FromObject(context)) c->ScrollRectIntoView(rect);
    }
    VFormContext* GetParentContext(VFormContext* context) override {
        VFormContext* c = VFormContext::FromObject(context);
        return c ? c->GetParent() : nullptr;
    }
};

ContextsForObjects gContextsForObjects;

} // namespace

void InstallFormObjectContexts() {
    SetFormObjectContexts(&gContextsForObjects);
}

void RemoveFormObjectContexts() {
    SetFormObjectContexts(nullptr);
}
