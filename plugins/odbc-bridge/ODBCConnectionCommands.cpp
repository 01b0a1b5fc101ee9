// Connections, statements, diagnostics and the catalog: each handler looks its ids up, converts
// its texts to UTF-8 byte strings, makes one ODBC call and ends with the environment's error
// step. Buffers that held a connection string or a password are wiped before they go.
#include <KzPluginAPI.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "CommandSupport.h"
#include "Environment.h"
#include "ODBCCommands.h"
#include "ODBCUnicodeString.h"
#include "Statement.h"

namespace {

constexpr char kNoEnvironmentMessage[] = "Failed to retrieve environment handle";
// Lists the four option values because the caller passes p2 of ODBC_SQLFreeStmt as a plain number.
constexpr char kBadFreeOptionMessage[] =
    "The option should be one of SQL_DROP:1 SQL_CLOSE:0 SQL_UNBIND:2 SQL_RESET_PARAMS:3";

// These sizes count the terminator, so a 256-byte buffer gives back at most 255 bytes of text.
constexpr SQLSMALLINT kNameBufferSize = 256;
constexpr SQLSMALLINT kCursorNameBufferSize = 255;
constexpr SQLSMALLINT kBrowseBufferSize = 512;
constexpr SQLSMALLINT kDriversBufferSize = 512;
constexpr SQLSMALLINT kConnectionStringSize = 1024;
// SQLNativeSql takes this size as a 32-bit integer, but SQLGetDiagRec and SQLDriverConnect receive
// it cast to SQLSMALLINT. It therefore has to stay at or below 32767, or the cast would hand them
// a negative size.
constexpr SQLINTEGER kLongTextBufferSize = 32763;

using commandsupport::ConnectionOf;
using commandsupport::DescriptorOf;
using commandsupport::Env;
using commandsupport::kBadIDMessage;
using commandsupport::kNoDescriptorMessage;
using commandsupport::StatementOf;

// SQL_SUCCESS_WITH_INFO counts as success because the call did its work and only left a
// diagnostic. SQL_NO_DATA and SQL_NEED_DATA do not count, so the id bookkeeping that depends on
// this test is skipped for them.
bool Succeeded(SQLRETURN status) {
    return status == SQL_SUCCESS || status == SQL_SUCCESS_WITH_INFO;
}

// Saturates instead of wrapping, as host parameters are 32-bit while SQLLEN may be 64-bit:
// 3000000000 becomes 2147483647, and a row count of -1 stays -1.
int32_t Narrow(SQLLEN value) {
    return static_cast<int32_t>(std::clamp<SQLLEN>(value, std::numeric_limits<int32_t>::min(),
                                                   std::numeric_limits<int32_t>::max()));
}

// The unsigned overload needs only an upper limit. A column size of 4294967295 becomes 2147483647,
// where a plain cast would have given -1.
int32_t Narrow(SQLULEN value) {
    return static_cast<int32_t>(
        std::min<SQLULEN>(value, static_cast<SQLULEN>(std::numeric_limits<int32_t>::max())));
}

// Keeps just the low 16 bits of the host's 32-bit value, without a range check.
SQLSMALLINT Short(PA_PluginParameters params, int16_t index) {
    return static_cast<SQLSMALLINT>(PA_GetLongParameter(params, index));
}

// The same cut to 16 bits, read as unsigned: 65535 comes through whole, and -1 also becomes 65535.
SQLUSMALLINT UShort(PA_PluginParameters params, int16_t index) {
    return static_cast<SQLUSMALLINT>(PA_GetLongParameter(params, index));
}

// A null string parameter becomes an empty text, so the callers need no null check of their own.
ODBCUnicodeString TextParameter(PA_PluginParameters params, int16_t index) {
    const PA_Unistring* text = PA_GetStringParameter(params, index);
    return text ? ODBCUnicodeString(*text) : ODBCUnicodeString();
}

// Writes the result into the string object that the host holds for this parameter; nothing is
// returned to the caller.
void SetTextParameter(PA_PluginParameters params, int16_t index, const ODBCUnicodeString& text) {
    text.SetUnistring(PA_GetStringParameter(params, index));
}

// Bytes that ODBC wrote, held to the buffer: a truncated value reports its whole length.
ODBCUnicodeString FromBuffer(const SQLCHAR* buffer, SQLLEN returned, SQLLEN bufferSize) {
    // SQL_NTS is negative and has to be resolved before the clamp below, which would turn it into
    // length 0. strnlen stops at the end of the buffer even when no terminator is found.
    if (returned == SQL_NTS)
        returned =
            static_cast<SQLLEN>(strnlen(reinterpret_cast<const char*>(buffer), size_t(bufferSize)));
    // The last byte is left out as the terminator's place. With a 255-byte buffer, a reported
    // length of 300 gives 254 bytes, and a negative length such as SQL_NO_TOTAL gives an empty
    // text. bufferSize must be at least 1, since std::clamp needs its lower limit not to exceed
    // the upper one.
    const SQLLEN length = std::clamp<SQLLEN>(returned, 0, bufferSize - 1);
    return ODBCUnicodeString(buffer, length);
}

// A text parameter as a zero-terminated UTF-8 buffer and its byte length.
class InText {
public:
    // The conversion runs once, here, and the accessors only hand out its result. Their pointers
    // lead into this object, so it has to live until the ODBC call has returned.
    InText(PA_PluginParameters params, int16_t index) : fText(TextParameter(params, index)) {
        fBytes = fText.CreateCharsBuffer(kODBCCharSetBytes, &fLength);
    }
    // The catalog's patterns: an empty text is no restriction, a null pointer with length 0.
    SQLCHAR* Pattern() const { return fBytes ? fBytes.get() : nullptr; }
    // ODBC's catalog functions take 16-bit name lengths, so a longer text is capped: 40000 bytes
    // are announced as 32767.
    SQLSMALLINT PatternLength() const {
        return fBytes ? static_cast<SQLSMALLINT>(
                            std::min<SQLLEN>(fLength, std::numeric_limits<SQLSMALLINT>::max()))
                      : 0;
    }
    // A statement text: never null, with its byte length.
    SQLCHAR* Text() { return fBytes ? fBytes.get() : fEmpty; }
    // Statement texts have a 32-bit length in ODBC, so this limit is far higher than the one for
    // patterns.
    SQLINTEGER Length() const {
        return static_cast<SQLINTEGER>(
            std::min<SQLLEN>(fLength, std::numeric_limits<SQLINTEGER>::max()));
    }

private:
    ODBCUnicodeString fText;
    std::unique_ptr<SQLCHAR[]> fBytes;
    SQLLEN fLength = 0;
    // Gives Text() something to point at when the conversion produced no buffer. It is a member,
    // so the pointer stays valid as long as the object does.
    SQLCHAR fEmpty[1] = {0};
};

// A zero-filled buffer of a fixed size holding a converted text, wiped when it goes: it may
// hold a password or a connection string.
class FixedText {
public:
    // The nothrow allocation turns a lack of memory into a null buffer instead of an exception,
    // which must not leave a plug-in command. The caller has to ask MemoryFor before it uses
    // Get().
    FixedText(PA_PluginParameters params, int16_t index, SQLLEN size)
        : fSize(size), fBuffer(new (std::nothrow) SQLCHAR[size_t(size)]) {
        if (!fBuffer) return;
        fLength =
            TextParameter(params, index).CopyToBuffer(fBuffer.get(), fSize, kODBCCharSetBytes);
    }
    // explicit_bzero is used because a compiler may drop a plain memset on memory that is about to
    // be freed. The whole buffer is cleared, not only the converted length, and this happens
    // before fBuffer releases it.
    ~FixedText() {
        if (fBuffer) explicit_bzero(fBuffer.get(), size_t(fSize));
    }
    FixedText(const FixedText&) = delete;
    FixedText& operator=(const FixedText&) = delete;

    bool Ok() const { return fBuffer != nullptr; }
    SQLCHAR* Get() const { return fBuffer.get(); }
    // The cast loses nothing as long as the sizes passed in stay within 16 bits; the largest used
    // in these commands is 1024.
    SQLSMALLINT Length() const { return static_cast<SQLSMALLINT>(fLength); }

private:
    SQLLEN fSize;
    std::unique_ptr<SQLCHAR[]> fBuffer;
    SQLLEN fLength = 0;
};

// An output buffer of a fixed size, zero-filled, wiped when it goes.
class OutBuffer {
public:
    explicit OutBuffer(SQLLEN size)
        : fSize(size), fBuffer(new (std::nothrow) SQLCHAR[size_t(size)]) {
        // The zero fill matters beyond tidiness: if the driver writes nothing, a read up to the
        // terminator finds an empty text instead of stray bytes.
        if (fBuffer) std::memset(fBuffer.get(), 0, size_t(size));
    }
    ~OutBuffer() {
        if (fBuffer) explicit_bzero(fBuffer.get(), size_t(fSize));
    }
    OutBuffer(const OutBuffer&) = delete;
    OutBuffer& operator=(const OutBuffer&) = delete;

    bool Ok() const { return fBuffer != nullptr; }
    SQLCHAR* Get() const { return fBuffer.get(); }
    SQLLEN Size() const { return fSize; }
    // Takes the length that the driver reported, or SQL_NTS to look for the terminator. Without a
    // buffer the answer is an empty text, so a handler can set its output parameter even after a
    // failed allocation.
    ODBCUnicodeString Text(SQLLEN returned) const {
        return fBuffer ? FromBuffer(fBuffer.get(), returned, fSize) : ODBCUnicodeString();
    }

private:
    SQLLEN fSize;
    std::unique_ptr<SQLCHAR[]> fBuffer;
};

// Records the memory error as a side effect. Handlers chain these checks with && in front of the
// ODBC call, so the first missing buffer sets the error and the call is skipped.
bool MemoryFor(const OutBuffer& buffer) {
    if (buffer.Ok()) return true;
    Env().SetLastError(kODBCErrorMemory, "memory allocation failure");
    return false;
}

bool MemoryFor(const FixedText& buffer) {
    if (buffer.Ok()) return true;
    Env().SetLastError(kODBCErrorMemory, "memory allocation failure");
    return false;
}

// The handle that a diagnostics command names: 1 the environment, 2 a connection, 3 a statement,
// 4 a statement's implementation parameter descriptor; null when there is none.
SQLHANDLE DiagnosticHandle(SQLSMALLINT type, int32_t id) {
    // The id is ignored for the environment, which has just one handle. For a descriptor it is the
    // id of the statement that owns it, not an id of the descriptor itself.
    switch (type) {
    case SQL_HANDLE_ENV:
        return Env().GetEnvironmentHandle();
    case SQL_HANDLE_DBC:
        return Env().GetConnexionHandleByID(id);
    case SQL_HANDLE_STMT: {
        Statement* statement = Env().GetStmtByID(id);
        return statement ? statement->GetHandle() : SQL_NULL_HANDLE;
    }
    case SQL_HANDLE_DESC: {
        Statement* statement = Env().GetStmtByID(id);
        return statement ? statement->GetDescHandle() : SQL_NULL_HANDLE;
    }
    default:
        return SQL_NULL_HANDLE;
    }
}

// A statement command without further parameters.
void OnStatement(PA_PluginParameters params, SQLRETURN (*call)(SQLHSTMT)) {
    // Status starts as success and stays so when there is no statement, because no ODBC call was
    // made. The error step runs on both paths, and a failed lookup does not show in the status
    // passed to it. The other statement handlers follow the same pattern.
    SQLRETURN status = SQL_SUCCESS;
    if (Statement* statement = StatementOf(params, 1)) status = call(statement->GetHandle());
    Env().TriggerError(params, status);
}

// A statement command that answers one 16-bit count in p2.
void CountOnStatement(PA_PluginParameters params, SQLRETURN (*call)(SQLHSTMT, SQLSMALLINT*)) {
    SQLRETURN status = SQL_SUCCESS;
    SQLSMALLINT count = 0;
    if (Statement* statement = StatementOf(params, 1)) {
        status = call(statement->GetHandle(), &count);
        // Written whatever the call returned: count starts at 0, so a call that fails without
        // touching it answers 0. With an unknown statement p2 is left alone.
        PA_SetLongParameter(params, 2, count);
    }
    Env().TriggerError(params, status);
}

} // namespace

void ODBC_LenDataAtExec(PA_PluginParameters params) {
    // Widened to 64 bits before the subtraction, which could overflow in 32 bits.
    const int64_t length = PA_GetLongParameter(params, 1);
    // ODBC encodes a data-at-execution length as the offset, -100, minus the length: 50 gives
    // -150. For 2147483647 the result is -2147483747, below the 32-bit range, and the clamp
    // answers -2147483648.
    const int64_t value = SQL_LEN_DATA_AT_EXEC_OFFSET - length;
    PA_ReturnLong(
        params, static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                         std::numeric_limits<int32_t>::max())));
}

void ODBC_SQLSetCursorName(PA_PluginParameters params) {
    SQLRETURN status = SQL_SUCCESS;
    if (Statement* statement = StatementOf(params, 1)) {
        InText name(params, 2);
        // The text is measured in 32 bits, but this function takes a 16-bit length, hence the cap
        // at 32767.
        status = SQLSetCursorName(statement->GetHandle(), name.Text(),
                                  static_cast<SQLSMALLINT>(std::min<SQLINTEGER>(
                                      name.Length(), std::numeric_limits<SQLSMALLINT>::max())));
    }
    Env().TriggerError(params, status);
}

void ODBC_SQLGetDiagRec(PA_PluginParameters params) {
    const SQLSMALLINT type = Short(params, 1);
    const SQLHANDLE handle = DiagnosticHandle(type, PA_GetLongParameter(params, 2));
    OutBuffer message(kLongTextBufferSize);
    // Five characters of SQLSTATE and a terminator. It starts as zeros, so the state reads as an
    // empty text when no record was fetched.
    SQLCHAR state[SQL_SQLSTATE_SIZE + 1] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    SQLRETURN status = SQL_SUCCESS;
    if (handle == SQL_NULL_HANDLE || !message.Ok())
        Env().SetLastError(kODBCErrorBadID, kBadIDMessage);
    else
        status = SQLGetDiagRec(type, handle, Short(params, 3), state, &native, message.Get(),
                               static_cast<SQLSMALLINT>(kLongTextBufferSize), &length);
    // The outputs are set on every path. After a bad handle or SQL_NO_DATA they carry the starting
    // values, 0 and empty texts, so the caller does not see values left from the previous record.
    PA_SetLongParameter(params, 5, native);
    SetTextParameter(params, 4, ODBCUnicodeString(state, SQL_NTS));
    SetTextParameter(params, 6, message.Text(length));
    Env().TriggerError(params, status);
}

void ODBC_SQLGetTypeInfo(PA_PluginParameters params) {
    SQLRETURN status = SQL_SUCCESS;
    if (Statement* statement = StatementOf(params, 1))
        status = SQLGetTypeInfo(statement->GetHandle(), Short(params, 2));
    Env().TriggerError(params, status);
}

void ODBC_SQLPrepare(PA_PluginParameters params) {
    SQLRETURN status = SQL_SUCCESS;
    if (Statement* statement = StatementOf(params, 1)) {
        InText text(params, 2);
        // The text goes in with its byte length, so the driver does not depend on a terminator. An
        // empty statement still passes a valid pointer and leaves the refusal to ODBC.
        status = SQLPrepare(statement->GetHandle(), text.Text(), text.Length());
    }
    Env().TriggerError(params, status);
}

void ODBC_SQLAllocStmt(PA_PluginParameters params) {
    SQLRETURN status = SQL_SUCCESS;
    // The id is read in addition to the handle because AddStmtHandle records which connection the
    // statement belongs to. ODBC_SQLDisconnect later drops statements by that connection id.
    const int32_t connectionId = PA_GetLongParameter(params, 1);
    int32_t id = 0;
    if (SQLHDBC connection = ConnectionOf(params, 1)) {
        SQLHSTMT handle = SQL_NULL_HSTMT;
        status = SQLAllocHandle(SQL_HANDLE_STMT, connection, &handle);
        if (Succeeded(status) && handle != SQL_NULL_HSTMT)
            id = Env().AddStmtHandle(handle, connectionId);
    }
    // Set on failure too: id is still 0 then, so the caller cannot go on with an older statement
    // id in p2.
    PA_SetLongParameter(params, 2, id);
    Env().TriggerError(params, status);
}

void ODBC_SQLConnect(PA_PluginParameters params) {
    SQLRETURN status = SQL_SUCCESS;
    if (SQLHDBC connection = ConnectionOf(params, 1)) {
        // The three buffers live only in this block, so they are wiped before the error step below
        // runs. Each is 256 bytes with its terminator, which limits the source, user and password
        // alike.
        FixedText source(params, 2, kNameBufferSize);
        FixedText user(params, 3, kNameBufferSize);
        FixedText password(params, 4, kNameBufferSize);
        if (MemoryFor(source) && MemoryFor(user) && MemoryFor(password))
            status = SQLConnect(connection, source.Get(), source.Length(), user.Get(),
                                user.Length(), password.Get(), password.Length());
    }
    Env().TriggerError(params, status);
}

void ODBC_SQLCancel(PA_PluginParameters params) {
    // Passes the ODBC function itself as the callback, which works because SQLCancel takes nothing
    // but the statement handle.
    OnStatement(params, SQLCancel);
}

void ODBC_SQLCloseCursor(PA_PluginParameters params) {
    OnStatement(params, SQLCloseCursor);
}

void ODBC_SQLSetEnvAttr(PA_PluginParameters params) {
    const SQLINTEGER attribute = PA_GetLongParameter(params, 1);
    // Integer attributes travel inside the pointer argument, so the value is widened to pointer
    // size first and then cast. It is not an address, and the length argument is 0 because no
    // string is passed.
    const intptr_t value = PA_GetLongParameter(params, 2);
    PA_ReturnLong(params, SQLSetEnvAttr(Env().GetEnvironmentHandle(), attribute,
                                        reinterpret_cast<SQLPOINTER>(value), 0));
}

void ODBC_SQLFreeStmt(PA_PluginParameters params) {
    SQLRETURN status = SQL_SUCCESS;
    // The id is kept beside the statement pointer because DropStmtByID works on ids.
    const int32_t id = PA_GetLongParameter(params, 1);
    if (Statement* statement = StatementOf(params, 1)) {
        const SQLUSMALLINT option = UShort(params, 2);
        status = SQLFreeStmt(statement->GetHandle(), option);
        // The environment's and the statement's own records change only after ODBC accepted the
        // option. If SQLFreeStmt fails, both sides keep the binds and the id as they were.
        if (Succeeded(status)) {
            switch (option) {
            // Closing the cursor leaves the binds and the prepared statement in place, so there is
            // nothing to drop.
            case SQL_CLOSE:
                break;
            case SQL_DROP:
                // The statement pointer must not be used after this call, as the entry it came
                // from is being dropped.
                Env().DropStmtByID(id);
                break;
            case SQL_UNBIND:
                // Comes after the driver has released its column binds, so the driver no longer
                // refers to them when the statement lets its own go.
                statement->DropBindVar();
                break;
            case SQL_RESET_PARAMS:
                statement->DropParam();
                break;
            default:
                // Reached only if ODBC accepted an option that is none of these four. An option
                // that ODBC refuses fails the test above and is reported through status.
                Env().SetLastError(kODBCErrorBadFreeOption, kBadFreeOptionMessage);
                break;
            }
        }
    }
    Env().TriggerError(params, status);
}

void ODBC_SQLGetEnvAttr(PA_PluginParameters params) {
    SQLRETURN status = SQL_SUCCESS;
    const SQLHENV environment = Env().GetEnvironmentHandle();
    if (environment == SQL_NULL_HENV) {
        Env().SetLastError(kODBCErrorNoEnvironment, kNoEnvironmentMessage);
    } else {
        // Room for a pointer-sized answer; the environment's attributes are 32-bit.
        SQLLEN value = 0;
        status = SQLGetEnvAttr(environment, PA_GetLongParameter(params, 1), &value, sizeof value,
                               nullptr);
        SQLINTEGER attribute = 0;
        // Copies the leading bytes, where a 32-bit answer is written, so the result does not
        // depend on byte order as a cast from the wider value would.
        std::memcpy(&attribute, &value, sizeof attribute);
        PA_SetLongParameter(params, 2, attribute);
    }
    Env().TriggerError(params, status);
}

void ODBC_SQLGetCursorName(PA_PluginParameters params) {
    SQLRETURN status = SQL_SUCCESS;
    if (Statement* statement = StatementOf(params, 1)) {
        OutBuffer name(kCursorNameBufferSize);
        SQLSMALLINT length = 0;
        if (MemoryFor(name)) {
            // The size passed includes the terminator, so at most 254 bytes of the name fit; a
            // longer one arrives cut, with its full length in length.
            status = SQLGetCursorName(statement->GetHandle(), name.Get(), kCursorNameBufferSize,
                                      &length);
            SetTextParameter(params, 2, name.Text(length));
        }
    }
    Env().TriggerError(params, status);
}

void ODBC_SQLBrowseConnect(PA_PluginParameters params) {
    SQLRETURN status = SQL_SUCCESS;
    if (SQLHDBC connection = ConnectionOf(params, 1)) {
        FixedText request(params, 2, kBrowseBufferSize);
        OutBuffer result(kBrowseBufferSize);
        SQLSMALLINT length = 0;
        if (MemoryFor(request) && MemoryFor(result)) {
            status = SQLBrowseConnect(connection, request.Get(), request.Length(), result.Get(),
                                      kBrowseBufferSize, &length);
            // Set without looking at the status, because SQL_NEED_DATA is the normal answer while
            // browsing: the text then lists the attributes still wanted, and the caller needs it
            // for the next call with the same connection.
            SetTextParameter(params, 3, result.Text(length));
        }
    }
    Env().TriggerError(params, status);
}

void ODBC_SQLDisconnect(PA_PluginParameters params) {
    SQLRETURN status = SQL_SUCCESS;
    // Needed besides the handle, because the statements are dropped by connection id. If
    // SQLDisconnect fails, for instance with a transaction still open, they all keep their ids.
    // The connection's own id is not dropped here, so it can be used to connect again.
    const int32_t id = PA_GetLongParameter(params, 1);
    if (SQLHDBC connection = ConnectionOf(params, 1)) {
        status = SQLDisconnect(connection);
        // The driver manager frees the connection's statements with it: their ids must go too.
        if (Succeeded(status)) Env().DropStmtOnConn(id);
    }
    Env().TriggerError(params, status);
}

void ODBC_SQLEndTran(PA_PluginParameters params) {
    SQLRETURN status = SQL_SUCCESS;
    const SQLSMALLINT type = Short(params, 1);
    SQLHANDLE handle = SQL_NULL_HANDLE;
    // p2 is read only for a connection; for the environment its value does not matter. Any other
    // type leaves the handle null and ends as a bad id without an ODBC call.
    if (type == SQL_HANDLE_ENV)
        handle = Env().GetEnvironmentHandle();
    else if (type == SQL_HANDLE_DBC)
        handle = Env().GetConnexionHandleByID(PA_GetLongParameter(params, 2));
    if (handle == SQL_NULL_HANDLE)
        Env().SetLastError(kODBCErrorBadID, kBadIDMessage);
    else
        status = SQLEndTran(type, handle, Short(params, 3));
    Env().TriggerError(params, status);
}

void ODBC_SQLMoreResults(PA_PluginParameters params) {
    OnStatement(params, SQLMoreResults);
}

void ODBC_SQLNativeSql(PA_PluginParameters params) {
    SQLRETURN status = SQL_SUCCESS;
    if (SQLHDBC connection = ConnectionOf(params, 1)) {
        InText text(params, 2);
        OutBuffer native(kLongTextBufferSize);
        SQLINTEGER length = 0;
        if (MemoryFor(native)) {
            // The translated text may be longer than the input. What does not fit is cut at 32762
            // bytes, although length then reports the full size.
            status = SQLNativeSql(connection, text.Text(), text.Length(), native.Get(),
                                  kLongTextBufferSize, &length);
            SetTextParameter(params, 3, native.Text(length));
        }
    }
    Env().TriggerError(params, status);
}

void ODBC_SQLNumParams(PA_PluginParameters params) {
    CountOnStatement(params, SQLNumParams);
}

void ODBC_SQLNumResultCols(PA_PluginParameters params) {
    CountOnStatement(params, SQLNumResultCols);
}

void ODBC_SQLProcedureColumns(PA_PluginParameters params) {
    SQLRETURN status = SQL_SUCCESS;
    if (Statement* statement = StatementOf(params, 1)) {
        // These texts must outlive the call, since the driver receives pointers into them; that is
        // why they are named locals. An empty p2 to p5 each lifts its own restriction. The other
        // catalog commands work the same way.
        InText catalog(params, 2), schema(params, 3), procedure(params, 4), column(params, 5);
        status = SQLProcedureColumns(
            statement->GetHandle(), catalog.Pattern(), catalog.PatternLength(), schema.Pattern(),
            schema.PatternLength(), procedure.Pattern(), procedure.PatternLength(),
            column.Pattern(), column.PatternLength());
    }
    Env().TriggerError(params, status);
}

void ODBC_SQLProcedures(PA_PluginParameters params) {
    SQLRETURN status = SQL_SUCCESS;
    if (Statement* statement = StatementOf(params, 1)) {
        InText catalog(params, 2), schema(params, 3), procedure(params, 4);
        status = SQLProcedures(statement->GetHandle(), catalog.Pattern(), catalog.PatternLength(),
                               schema.Pattern(), schema.PatternLength(), procedure.Pattern(),
                               procedure.PatternLength());
    }
    Env().TriggerError(params, status);
}

void ODBC_SQLRowCount(PA_PluginParameters params) {
    SQLRETURN status = SQL_SUCCESS;
    if (Statement* statement = StatementOf(params, 1)) {
        // The driver's count is pointer-sized, so it goes through Narrow before it reaches the
        // 32-bit parameter. ODBC uses -1 for an unknown count, and that value survives.
        SQLLEN count = 0;
        status = SQLRowCount(statement->GetHandle(), &count);
        PA_SetLongParameter(params, 2, Narrow(count));
    }
    Env().TriggerError(params, status);
}

void ODBC_SQLStatistics(PA_PluginParameters params) {
    SQLRETURN status = SQL_SUCCESS;
    if (Statement* statement = StatementOf(params, 1)) {
        InText catalog(params, 2), schema(params, 3), table(params, 4);
        // p5 and p6 are numbers, not texts: the kind of index wanted, and how exact the statistics
        // have to be.
        status = SQLStatistics(statement->GetHandle(), catalog.Pattern(), catalog.PatternLength(),
                               schema.Pattern(), schema.PatternLength(), table.Pattern(),
                               table.PatternLength(), UShort(params, 5), UShort(params, 6));
    }
    Env().TriggerError(params, status);
}

void ODBC_SQLTablePrivileges(PA_PluginParameters params) {
    SQLRETURN status = SQL_SUCCESS;
    if (Statement* statement = StatementOf(params, 1)) {
        InText catalog(params, 2), schema(params, 3), table(params, 4);
        status = SQLTablePrivileges(statement->GetHandle(), catalog.Pattern(),
                                    catalog.PatternLength(), schema.Pattern(),
                                    schema.PatternLength(), table.Pattern(), table.PatternLength());
    }
    Env().TriggerError(params, status);
}

void ODBC_SQLTables(PA_PluginParameters params) {
    SQLRETURN status = SQL_SUCCESS;
    if (Statement* statement = StatementOf(params, 1)) {
        // The type in p5 is a list, as ODBC allows several table types separated by commas, such
        // as TABLE,VIEW.
        InText catalog(params, 2), schema(params, 3), table(params, 4), type(params, 5);
        status = SQLTables(statement->GetHandle(), catalog.Pattern(), catalog.PatternLength(),
                           schema.Pattern(), schema.PatternLength(), table.Pattern(),
                           table.PatternLength(), type.Pattern(), type.PatternLength());
    }
    Env().TriggerError(params, status);
}

void ODBC_SQLGetDescRec(PA_PluginParameters params) {
    SQLRETURN status = SQL_SUCCESS;
    if (Statement* statement = StatementOf(params, 1)) {
        const SQLHDESC descriptor = DescriptorOf(*statement);
        OutBuffer name(kNameBufferSize);
        // Without a descriptor or a buffer the call is skipped, and p3 to p9 keep what the caller
        // had in them.
        if (descriptor != SQL_NULL_HDESC && MemoryFor(name)) {
            SQLSMALLINT nameLength = 0, type = 0, subtype = 0, precision = 0, scale = 0,
                        nullable = 0;
            SQLLEN length = 0;
            // Two lengths come back: nameLength is the byte length of the name in this buffer,
            // while length describes the field's data. The latter is an SQLLEN and is narrowed for
            // p6.
            status =
                SQLGetDescRec(descriptor, Short(params, 2), name.Get(), kNameBufferSize,
                              &nameLength, &type, &subtype, &length, &precision, &scale, &nullable);
            SetTextParameter(params, 3, name.Text(nameLength));
            PA_SetLongParameter(params, 4, type);
            PA_SetLongParameter(params, 5, subtype);
            PA_SetLongParameter(params, 6, Narrow(length));
            PA_SetLongParameter(params, 7, precision);
            PA_SetLongParameter(params, 8, scale);
            PA_SetLongParameter(params, 9, nullable);
        }
    }
    Env().TriggerError(params, status);
}

void ODBC_SQLAllocConnect(PA_PluginParameters params) {
    SQLHDBC handle = SQL_NULL_HDBC;
    const SQLRETURN status = SQLAllocHandle(SQL_HANDLE_DBC, Env().GetEnvironmentHandle(), &handle);
    // p1 is written only when a handle was made; on failure it keeps its earlier value, so the
    // caller has to go by the error. ODBC_SQLAllocStmt differs here, as it answers 0.
    if (Succeeded(status) && handle != SQL_NULL_HDBC)
        PA_SetLongParameter(params, 1, Env().AddConnectionHandle(handle));
    Env().TriggerError(params, status);
}

void ODBC_SQLColumns(PA_PluginParameters params) {
    SQLRETURN status = SQL_SUCCESS;
    if (Statement* statement = StatementOf(params, 1)) {
        InText catalog(params, 2), schema(params, 3), table(params, 4), column(params, 5);
        status = SQLColumns(statement->GetHandle(), catalog.Pattern(), catalog.PatternLength(),
                            schema.Pattern(), schema.PatternLength(), table.Pattern(),
                            table.PatternLength(), column.Pattern(), column.PatternLength());
    }
    Env().TriggerError(params, status);
}

void ODBC_SQLPrimaryKeys(PA_PluginParameters params) {
    SQLRETURN status = SQL_SUCCESS;
    if (Statement* statement = StatementOf(params, 1)) {
        InText catalog(params, 2), schema(params, 3), table(params, 4);
        status = SQLPrimaryKeys(statement->GetHandle(), catalog.Pattern(), catalog.PatternLength(),
                                schema.Pattern(), schema.PatternLength(), table.Pattern(),
                                table.PatternLength());
    }
    Env().TriggerError(params, status);
}

void ODBC_SQLForeignKeys(PA_PluginParameters params) {
    SQLRETURN status = SQL_SUCCESS;
    if (Statement* statement = StatementOf(params, 1)) {
        // The first three texts name the table with the primary key, the next three the one with
        // the foreign key. Leaving one side empty sends null pointers for it, which asks for all
        // keys that involve the other side.
        InText pkCatalog(params, 2), pkSchema(params, 3), pkTable(params, 4);
        InText fkCatalog(params, 5), fkSchema(params, 6), fkTable(params, 7);
        status =
            SQLForeignKeys(statement->GetHandle(), pkCatalog.Pattern(), pkCatalog.PatternLength(),
                           pkSchema.Pattern(), pkSchema.PatternLength(), pkTable.Pattern(),
                           pkTable.PatternLength(), fkCatalog.Pattern(), fkCatalog.PatternLength(),
                           fkSchema.Pattern(), fkSchema.PatternLength(), fkTable.Pattern(),
                           fkTable.PatternLength());
    }
    Env().TriggerError(params, status);
}

void ODBC_SQLColumnPrivileges(PA_PluginParameters params) {
    SQLRETURN status = SQL_SUCCESS;
    if (Statement* statement = StatementOf(params, 1)) {
        InText catalog(params, 2), schema(params, 3), table(params, 4), column(params, 5);
        status =
            SQLColumnPrivileges(statement->GetHandle(), catalog.Pattern(), catalog.PatternLength(),
                                schema.Pattern(), schema.PatternLength(), table.Pattern(),
                                table.PatternLength(), column.Pattern(), column.PatternLength());
    }
    Env().TriggerError(params, status);
}

void ODBC_SQLDataSources(PA_PluginParameters params) {
    OutBuffer name(kNameBufferSize), description(kNameBufferSize);
    SQLSMALLINT nameLength = 0, descriptionLength = 0;
    SQLRETURN status = SQL_SUCCESS;
    // p1 is the fetch direction, and the position in the list is kept by the environment handle.
    // The caller therefore repeats the command until SQL_NO_DATA, and two interleaved listings
    // would disturb each other.
    if (MemoryFor(name) && MemoryFor(description))
        status = SQLDataSources(Env().GetEnvironmentHandle(), UShort(params, 1), name.Get(),
                                kNameBufferSize, &nameLength, description.Get(), kNameBufferSize,
                                &descriptionLength);
    // Both texts are set in every case. The lengths start at 0, so they are empty when the call
    // was skipped for lack of memory.
    SetTextParameter(params, 2, name.Text(nameLength));
    SetTextParameter(params, 3, description.Text(descriptionLength));
    Env().TriggerError(params, status);
}

void ODBC_SQLDescribeCol(PA_PluginParameters params) {
    SQLRETURN status = SQL_SUCCESS;
    if (Statement* statement = StatementOf(params, 1)) {
        OutBuffer name(kNameBufferSize);
        if (MemoryFor(name)) {
            SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
            SQLULEN size = 0;
            // Columns count from 1, with 0 for the bookmark column. The size is an SQLULEN, so p5
            // takes the unsigned Narrow, which caps huge column sizes at 2147483647.
            status = SQLDescribeCol(statement->GetHandle(), UShort(params, 2), name.Get(),
                                    kNameBufferSize, &nameLength, &type, &size, &digits, &nullable);
            SetTextParameter(params, 3, name.Text(nameLength));
            PA_SetLongParameter(params, 4, type);
            PA_SetLongParameter(params, 5, Narrow(size));
            PA_SetLongParameter(params, 6, digits);
            PA_SetLongParameter(params, 7, nullable);
        }
    }
    Env().TriggerError(params, status);
}

void ODBC_SQLDescribeParam(PA_PluginParameters params) {
    SQLRETURN status = SQL_SUCCESS;
    if (Statement* statement = StatementOf(params, 1)) {
        SQLSMALLINT type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        status = SQLDescribeParam(statement->GetHandle(), UShort(params, 2), &type, &size, &digits,
                                  &nullable);
        // The outputs follow the call whatever its status. They start at 0, so a driver that
        // cannot describe parameters and writes nothing leaves zeros here.
        PA_SetLongParameter(params, 3, type);
        PA_SetLongParameter(params, 4, Narrow(size));
        PA_SetLongParameter(params, 5, digits);
        PA_SetLongParameter(params, 6, nullable);
    }
    Env().TriggerError(params, status);
}

void ODBC_SQLDrivers(PA_PluginParameters params) {
    OutBuffer description(kDriversBufferSize), attributes(kDriversBufferSize);
    SQLSMALLINT descriptionLength = 0, attributesLength = 0;
    SQLRETURN status = SQL_SUCCESS;
    if (MemoryFor(description) && MemoryFor(attributes))
        status = SQLDrivers(Env().GetEnvironmentHandle(), UShort(params, 1), description.Get(),
                            kDriversBufferSize, &descriptionLength, attributes.Get(),
                            kDriversBufferSize, &attributesLength);
    // The attributes are a list of zero-terminated pairs, so they are taken by reported length: a
    // read up to the first terminator would give only the first pair.
    SetTextParameter(params, 2, description.Text(descriptionLength));
    SetTextParameter(params, 3, attributes.Text(attributesLength));
    Env().TriggerError(params, status);
}

void ODBC_SQLSpecialColumns(PA_PluginParameters params) {
    SQLRETURN status = SQL_SUCCESS;
    if (Statement* statement = StatementOf(params, 1)) {
        // The texts start at p3, because p2 holds the identifier type. The scope and the nullable
        // option follow in p6 and p7.
        InText catalog(params, 3), schema(params, 4), table(params, 5);
        status = SQLSpecialColumns(statement->GetHandle(), UShort(params, 2), catalog.Pattern(),
                                   catalog.PatternLength(), schema.Pattern(),
                                   schema.PatternLength(), table.Pattern(), table.PatternLength(),
                                   UShort(params, 6), UShort(params, 7));
    }
    Env().TriggerError(params, status);
}

void ODBC_SetErrorHandler(PA_PluginParameters params) {
    // The host takes a method name of at most 255 units, zero-terminated.
    PA_Unichar name[256] = {};
    const ODBCUnicodeString text = TextParameter(params, 1);
    // A name of 300 units is cut to 255, which leaves name[255] as the zero terminator from the
    // initialisation.
    const int32_t units = std::min<int32_t>(text.GetLength(), 255);
    // Lengths count 16-bit units, so the copy multiplies by the unit size. An empty text skips the
    // copy and leaves the name empty.
    if (units > 0) std::memcpy(name, text.GetUnichars(), size_t(units) * sizeof(PA_Unichar));
    // The method is looked up once, here, and only its id is stored. This command neither answers
    // a status nor runs the error step.
    Env().SetErrorMethod(PA_GetMethodID(name));
}

void ODBC_SQLDriverConnect(PA_PluginParameters params) {
    SQLRETURN status = SQL_SUCCESS;
    // Declared outside the block because p2 is set from it on every path. If no connection was
    // made, the zero fill makes that an empty text, which replaces the caller's request. The
    // request itself is wiped when its block ends, this buffer when the handler returns.
    OutBuffer completed(kLongTextBufferSize);
    SQLSMALLINT length = 0;
    if (SQLHDBC connection = ConnectionOf(params, 1)) {
        FixedText request(params, 2, kConnectionStringSize);
        if (MemoryFor(request) && MemoryFor(completed))
            status = SQLDriverConnect(
                connection, nullptr, request.Get(), request.Length(), completed.Get(),
                static_cast<SQLSMALLINT>(kLongTextBufferSize), &length, UShort(params, 3));
    }
    // The completed string is read up to its terminator, whatever length the driver reported.
    SetTextParameter(params, 2, completed.Text(SQL_NTS));
    Env().TriggerError(params, status);
}

void ODBC_SQLFreeConnect(PA_PluginParameters params) {
    const int32_t id = PA_GetLongParameter(params, 1);
    // The handle is looked up only to tell a known id from an unknown one; DropConnection then
    // works from the id.
    if (Env().GetConnexionHandleByID(id) == SQL_NULL_HDBC)
        Env().SetLastError(kODBCErrorBadID, kBadIDMessage);
    else
        Env().DropConnection(id);
    // No ODBC status is available at this point, so success is passed on, and an unknown id is
    // reported through SetLastError alone.
    Env().TriggerError(params, SQL_SUCCESS);
}
