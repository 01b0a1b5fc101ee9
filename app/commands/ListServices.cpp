/*
 * Supplies the answers the list commands get when nothing else is installed, and the access point
 * through which they reach an installed implementation. The bodies of the base class are the
 * fallback: they answer with false, 0, an empty value or an error, or do nothing.
 * ListCommandServices hands out whatever the slot holds at that moment, so the lists must be
 * installed before a command can work on one.
 */
#include "commands/ListServices.h"

#include "toolbox/core/ServiceSlot.h"

namespace {

ServiceSlot<IListCommandServices> gListServices;

} // namespace

// A caller that checks its reference here first takes any number for no list.
bool IListCommandServices::IsLive(int32_t) {
    return false;
}
int32_t IListCommandServices::NewList(int16_t) {
    return 0;
}
void IListCommandServices::Free(int32_t, bool) {}
void IListCommandServices::MarkDirty(int32_t) {}
void IListCommandServices::UpdateRows(int32_t) {}
bool IListCommandServices::AppendItem(int32_t, ConstStr255Param, int32_t, const ListSublistGiven&) {
    return false;
}
bool IListCommandServices::InsertItem(int32_t, const ListItemAddress&, ConstStr255Param, int32_t,
                                      const ListSublistGiven&) {
    return false;
}
void IListCommandServices::ChangeItem(int32_t, const ListItemAddress&, ConstStr255Param, int32_t,
                                      const ListSublistGiven&) {}
// Nothing is written to the row, so the result must be tested before the row is read.
bool IListCommandServices::ReadRow(int32_t, int32_t, bool, ListItemRead*) {
    return false;
}
int32_t IListCommandServices::CurrentRow(int32_t) {
    return 0;
}
int32_t IListCommandServices::RowCount(int32_t) {
    return 0;
}
int32_t IListCommandServices::ItemCount(int32_t) {
    return 0;
}
int32_t IListCommandServices::CurrentReference(int32_t) {
    return 0;
}
std::vector<int32_t> IListCommandServices::SelectedRows(int32_t, bool) {
    return {};
}
void IListCommandServices::SelectRow(int32_t, int32_t, const std::vector<int32_t>*) {}
void IListCommandServices::SelectReference(int32_t, int32_t, const std::vector<int32_t>*) {}
void IListCommandServices::DeleteItem(int32_t, const ListItemAddress&, bool) {}
int32_t IListCommandServices::ParentReference(int32_t, const ListItemAddress&) {
    return 0;
}
int32_t IListCommandServices::Copy(int32_t) {
    return 0;
}
int32_t IListCommandServices::PositionOf(int32_t, int32_t) {
    return 0;
}
void IListCommandServices::Sort(int32_t, bool) {}
bool IListCommandServices::SetItemLook(int32_t, const ListItemAddress&, const ListItemLook&, bool) {
    return false;
}
// A look the caller has just made keeps its own defaults, colour -1 included.
bool IListCommandServices::GetItemLook(int32_t, const ListItemAddress&, ListItemLook*) {
    return false;
}
void IListCommandServices::SetListLook(int32_t, const ListLook&, int16_t) {}
ListLook IListCommandServices::GetListLook(int32_t) {
    return {};
}
void IListCommandServices::Clear(int32_t) {}
// Neither vector is cleared: what was in them before the call is still there.
void IListCommandServices::TopLevelItems(int32_t, std::vector<std::vector<uint8_t>>*,
                                         std::vector<int32_t>*) {}
bool IListCommandServices::AppendArrayItem(int32_t, ConstStr255Param, int32_t) {
    return false;
}
// An error and not 0, since 0 would report the resource as loaded.
OSErr IListCommandServices::LoadFromResource(int16_t, int32_t) {
    return paramErr;
}
OSErr IListCommandServices::SaveToResource(int16_t, int32_t) {
    return paramErr;
}

void SetListCommandServices(IListCommandServices* services) {
    gListServices.Install(services);
}

// A reference kept across a later install still names the earlier object, so ask again for each
// use.
IListCommandServices& ListCommandServices() {
    return gListServices.Get();
}
