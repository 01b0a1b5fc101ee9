/*
 * Holds the one slot for the maker of list box views and the defaults that apply while it is
 * empty. Callers go through FormGridViews() for each request, so a change made by SetFormGridViews
 * takes effect at the next call.
 */
#include "forms/objects/FormGridViews.h"

#include "toolbox/core/ServiceSlot.h"
#include "ui/VFrame.h"

namespace {

ServiceSlot<IFormGridViews> gViews;

} // namespace

VFrame* IFormGridViews::MakeView(VFormGrid&) {
    return nullptr;
}

void IFormGridViews::DeleteView(VFormGrid&, VFrame* view) {
    // Deleting null does nothing, so the null that the default MakeView returns may come back
    // here.
    delete view;
}

void IFormGridViews::BindSelectionVariable(VFrame*, ConstStr255Param, int32_t) {}

void IFormGridViews::SettleVariableNames(VFrame*) {}

void IFormGridViews::MakeColumnScriptRefs(VFormGrid&, VFrame*) {}

void IFormGridViews::QueueScroll(VFormGrid&, GridOperationList*&, int32_t, bool,
                                 const VFormObjectRef*) {}

bool IFormGridViews::RefreshView(VFrame*, GridOperationList*&) {
    return false;
}

// Only the grid queues operations: without it no list is ever made.
void IFormGridViews::DeleteOperations(GridOperationList*&) {}

IFormGridViews& FormGridViews() {
    return gViews.Get();
}

void SetFormGridViews(IFormGridViews* views) {
    gViews.Install(views);
}

bool IsFormGridViewsInstalled() {
    return gViews.IsInstalled();
}
