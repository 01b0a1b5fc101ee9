/*
 * Keeps three maps of binds for one ODBC statement handle and passes calls on to the binds in
 * them. The maps own the binds, so a pointer from _AddBindToMap or LookupVarPointer is good only
 * until that bind is replaced, unbound or dropped.
 */
#include "Statement.h"

Statement::Statement(SQLHSTMT handle, int32_t connectionId)
    : fConnectionId(connectionId), fHandle(handle) {}

// The binds go with their maps; the statement handle and its descriptors are the driver
// manager's, freed with the handle.
Statement::~Statement() = default;

Statement::BindMap& Statement::Map(EMap which) {
    switch (which) {
    case EMap::kColumns:
        return fColumns;
    case EMap::kParameters:
        return fParameters;
    default:
        return fAttributes;
    }
}

BindBase* Statement::_AddBindToMap(EMap which, int32_t key, std::unique_ptr<BindBase> bind) {
    BindMap& map = Map(which);
    // The old bind goes first: ODBC must never be left with a buffer that is freed later.
    map.erase(key);
    // A null bind therefore just removes what the key held.
    if (!bind) return nullptr;
    // Taken before the move, which leaves bind empty.
    BindBase* held = bind.get();
    map.emplace(key, std::move(bind));
    return held;
}

void Statement::Unbind(EMap which, int32_t key) {
    Map(which).erase(key);
}

// Stops at the first bind that fails; those before it have already been updated.
bool Statement::_UpdateBuffer(EMap which, bool force) {
    for (auto& [key, bind] : Map(which))
        if (!bind->UpdateBuffer(force)) return false;
    return true;
}

bool Statement::_UpdateVariable(EMap which) {
    for (auto& [key, bind] : Map(which))
        if (!bind->UpdateVar()) return false;
    return true;
}

void Statement::CleanBindVars() {
    for (auto& [key, bind] : fColumns)
        bind->Clean();
}

void Statement::CleanParamsOut() {
    for (auto& [key, bind] : fParameters)
        if (bind->GetType() == BindBase::kOutput) bind->Clean();
}

// Columns are searched before parameters, so a column wins if both use the buffer.
BindBase* Statement::LookupVarPointer(const void* buffer) {
    if (!buffer) return nullptr;
    for (BindMap* map : {&fColumns, &fParameters})
        for (auto& [key, bind] : *map)
            if (bind->GetBuffer() == buffer) return bind.get();
    return nullptr;
}

void Statement::DropBindVar() {
    // Key 0, the bookmark column in ODBC, is kept. erase gives the next iterator, so the loop
    // header does not advance.
    for (auto it = fColumns.begin(); it != fColumns.end();)
        it = it->first == 0 ? std::next(it) : fColumns.erase(it);
}

void Statement::DropParam() {
    fParameters.clear();
}

void Statement::DropStmtBind() {
    fAttributes.clear();
}

SQLHDESC Statement::GetDescHandle() {
    if (fDescriptor == SQL_NULL_HDESC && fHandle != SQL_NULL_HSTMT) {
        SQLHDESC descriptor = SQL_NULL_HDESC;
        const SQLRETURN status =
            SQLGetStmtAttr(fHandle, SQL_ATTR_IMP_PARAM_DESC, &descriptor, SQL_IS_POINTER, nullptr);
        // Only a successful answer is cached; after a failure the next call asks again.
        if (SQL_SUCCEEDED(status)) fDescriptor = descriptor;
    }
    return fDescriptor;
}
