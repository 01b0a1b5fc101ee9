// One statement id's state: its ODBC handle, its connection's id and the binds of its columns,
// parameters and pointer attributes, which live until replaced, unbound or the statement is
// dropped.
#pragma once

#include "BindBase.h"

#include <map>
#include <memory>

class Statement {
public:
    Statement(SQLHSTMT handle, int32_t connectionId);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    SQLHSTMT GetHandle() const { return fHandle; }
    int32_t GetConnectionId() const { return fConnectionId; }
    SQLULEN GetRowArraySize() const { return fRowArraySize; }
    void SetRowArraySize(SQLULEN size) { fRowArraySize = size < 1 ? 1 : size; }

    using BindMap = std::map<int32_t, std::unique_ptr<BindBase>>;
    enum class EMap { kColumns, kParameters, kAttributes };
    BindMap& Map(EMap which);

    // Puts the bind under the key, freeing a bind already there.
    BindBase* _AddBindToMap(EMap which, int32_t key, std::unique_ptr<BindBase> bind);
    void Unbind(EMap which, int32_t key);
    // Every bind of the map host to buffer, or buffer to host; stops at the first failure.
    bool _UpdateBuffer(EMap which, bool force);
    bool _UpdateVariable(EMap which);
    void CleanBindVars();
    void CleanParamsOut();
    // The bind whose buffer is at that address (columns first, then parameters), or null.
    BindBase* LookupVarPointer(const void* buffer);
    void DropBindVar();  // column binds, except a bind of column 0
    void DropParam();    // parameter binds
    void DropStmtBind(); // pointer-attribute binds
    // The implementation parameter descriptor, asked once and cached; null when there is none.
    SQLHDESC GetDescHandle();

private:
    SQLHDESC fDescriptor = SQL_NULL_HDESC;
    BindMap fColumns;
    BindMap fParameters;
    BindMap fAttributes;
    int32_t fConnectionId = 0;
    SQLHSTMT fHandle = SQL_NULL_HSTMT;
    SQLULEN fRowArraySize = 1;
};
