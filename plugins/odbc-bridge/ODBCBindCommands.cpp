// The commands that bind host variables to columns, parameters, attributes and descriptor fields,
// and those that move data through the binds: execute, fetch, positioned and bulk operations,
// data in pieces and the one-shot reads.
#include <KzPluginAPI.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "CommandSupport.h"
#include "Environment.h"
#include "ODBCCommands.h"
#include "ODBCUnicodeString.h"
#include "Statement.h"

namespace {

const char kBadParamTypeMessage[] = "The param type should be input/output/Input-Output";
const char kPointerAttributeMessage[] =
    "The SQLSetStmtAttr needs int or longint array to work properly with SQL_ATTR_X_X_PTR";

// SQLGetInfo's buffer is at most this long.
constexpr int32_t kInfoBufferMax = 16000;
// The octet length a descriptor record is given.
constexpr SQLLEN kDescriptorOctetLength = 256;
// SQLGetFunctions' answers for all functions: ODBC 2's 100 flags and ODBC 3's bitmap.
constexpr int32_t kODBC2FunctionCount = 100;

using EMap = Statement::EMap;

using commandsupport::ConnectionOf;
using commandsupport::DescriptorOf;
using commandsupport::Env;
using commandsupport::kBadIDMessage;
using commandsupport::kNoDescriptorMessage;
using commandsupport::StatementOf;

int32_t LongParameter(PA_PluginParameters params, int16_t index) {
    return PA_GetLongParameter(params, index);
}

// Clamps where a plain cast would wrap round to another valid-looking number: 70000 becomes 32767
// as SQLSMALLINT and 65535 as SQLUSMALLINT, and -5 becomes 0 as SQLUSMALLINT.
template <typename To> To Narrow(int64_t value) {
    return static_cast<To>(
        std::clamp<int64_t>(value, std::numeric_limits<To>::min(), std::numeric_limits<To>::max()));
}

// Separates the values whose size varies, which need a length from the bind, from those whose
// element size says it all. A text array counts as text; the numeric arrays do not.
bool IsTextOrBlob(const VariantAbstract& value) {
    return value.GetKind() == eVK_Unistring || value.GetKind() == eVK_ArrayUnistring ||
           value.GetKind() == eVK_Blob;
}

// The value's own byte length as ODBC is told it: the first length of a text or BLOB (held to
// its buffer), the element size of anything else.
SQLLEN ByteLength(BindBase& bind) {
    // Call it after UpdateBuffer, which sets the lengths: before that, the first length does not
    // yet describe the host's present text or BLOB.
    return IsTextOrBlob(bind.GetValue()) ? bind.GetLengths()[0] : bind.GetValue().GetElementSize();
}

// The 32-bit value at the start of the buffer, as ODBC takes an integer attribute.
SQLPOINTER IntegerValue(const BindBase& bind) {
    // The buffer must hold at least four bytes. The value is widened with its sign, so -1 reaches
    // ODBC as a pointer-sized -1 and not as 4294967295.
    SQLINTEGER value = 0;
    std::memcpy(&value, bind.GetBuffer(), sizeof value);
    return reinterpret_cast<SQLPOINTER>(static_cast<intptr_t>(value));
}

// The buffer length a one-shot read gives ODBC: the element slot, text or not.
SQLLEN SlotLength(BindBase& bind) {
    return std::max(bind.GetValue().GetStride(), 0);
}

// A one-shot read's bind: an output of one element for the target in parameter `index`.
std::unique_ptr<BindBase> OutputOf(PA_PluginParameters params, int16_t index, int32_t count = 1) {
    // Null means that the plug-in error is already set, so callers just skip the ODBC call. The
    // bind dies with the command, which suits only calls that write the buffer before they return
    // and keep no address of it.
    return BindBase::NewBindBase(PA_GetPointerParameter(params, index), count, nullptr,
                                 BindBase::kOutput);
}

// The bytes of the text parameter for ODBC (UTF-8) and their length.
std::unique_ptr<SQLCHAR[]> TextParameter(PA_PluginParameters params, int16_t index,
                                         SQLINTEGER* length) {
    ODBCUnicodeString text;
    if (PA_Unistring* given = PA_GetStringParameter(params, index)) text = *given;
    SQLLEN converted = 0;
    std::unique_ptr<SQLCHAR[]> bytes = text.CreateCharsBuffer(kODBCCharSetBytes, &converted);
    // ODBC gets a valid pointer to an empty, zero-terminated text of length 0 when the conversion
    // yields no buffer, so callers need no null test.
    if (!bytes) {
        bytes.reset(new SQLCHAR[1]{0});
        converted = 0;
    }
    *length = Narrow<SQLINTEGER>(converted);
    return bytes;
}

// Host to buffer for every parameter, the call, then back: outputs receive what the call left
// when it succeeded, inputs have their lengths refreshed; each loop stops at the first failure.
template <typename Call> SQLRETURN Execute(Statement& statement, Call call) {
    statement._UpdateBuffer(EMap::kParameters, false);
    const SQLRETURN status = call();
    // Data asked for at execution: the driver reads the buffers and lengths until the last piece.
    if (status == SQL_NEED_DATA) return status;
    for (auto& [number, bind] : statement.Map(EMap::kParameters)) {
        // An output takes only the first step, an input only the second, and an input-output both.
        // After a failed call no value is copied to the host, but the indicators of inputs and
        // input-outputs are still refreshed.
        if (bind->GetType() != BindBase::kInput && SQL_SUCCEEDED(status) && !bind->UpdateVar())
            break;
        if (bind->GetType() != BindBase::kOutput) bind->UpdateIndicator();
    }
    return status;
}

template <typename Call> SQLRETURN Fetch(Statement& statement, Call call) {
    statement.CleanBindVars();
    statement.CleanParamsOut();
    const SQLRETURN status = call();
    // SQL_NO_DATA does not count as success, so nothing is copied out here at the end of a result.
    // The attribute binds follow the columns because a fetch also writes the row count and the row
    // statuses through them.
    if (SQL_SUCCEEDED(status)) {
        statement._UpdateVariable(EMap::kColumns);
        statement._UpdateVariable(EMap::kAttributes);
    }
    return status;
}

// One-shot read: the call writes the buffer (and the length into the first length), the value
// goes to the host when the call succeeded.
template <typename Call> SQLRETURN ReadInto(BindBase& bind, Call call) {
    // UpdateVar runs straight after the call, so a length that ODBC returns in a variable of
    // another type must be stored in the bind's first length inside the lambda, before it returns.
    const SQLRETURN status = call();
    if (SQL_SUCCEEDED(status)) bind.UpdateVar();
    return status;
}

// The descriptor fields that are integers: ODBC takes their value in place of an address.
bool PassesValue(int32_t field) {
    // A field in the list is passed as the number itself, any other as the address of the buffer:
    // 1003 goes by value and 1004 by address. A field put on the wrong side would have the driver
    // take a number for an address or the reverse.
    return field == 2 || field == 6 || (field >= 8 && field <= 13) || field == 20 || field == 25 ||
           field == 26 || field == 32 || field == 33 || (field >= 1001 && field <= 1003) ||
           (field >= 1005 && field <= 1008) || field == 1012 || field == 1013 || field == 1099;
}

// These attributes make ODBC remember an address and use it during later calls. They therefore go
// through SetPointerAttribute, which keeps the bind in the statement, and need a width in
// PointerAttributeWidth; an attribute added here needs both to be right.
bool IsPointerAttribute(SQLINTEGER attribute) {
    switch (attribute) {
    case SQL_ATTR_PARAM_OPERATION_PTR:
    case SQL_ATTR_PARAM_STATUS_PTR:
    case SQL_ATTR_PARAMS_PROCESSED_PTR:
    case SQL_ATTR_ROW_OPERATION_PTR:
    case SQL_ATTR_ROW_STATUS_PTR:
    case SQL_ATTR_ROWS_FETCHED_PTR:
        return true;
    default:
        return false;
    }
}

// The width of the elements ODBC reads or writes through a pointer attribute: counts are
// SQLULEN, operation and status arrays SQLUSMALLINT.
int32_t PointerAttributeWidth(SQLINTEGER attribute) {
    // The host's elements seldom have this width: a status array held as longints has 4-byte
    // elements while ODBC writes 2-byte ones, so without the conversion two rows' statuses would
    // land in one host element.
    return attribute == SQL_ATTR_PARAMS_PROCESSED_PTR || attribute == SQL_ATTR_ROWS_FETCHED_PTR
               ? static_cast<int32_t>(sizeof(SQLULEN))
               : static_cast<int32_t>(sizeof(SQLUSMALLINT));
}

// Returns SQL_SUCCESS also when it gives up early. Where an error was recorded, TriggerError puts
// its code in place of that status, so the host sees 11020 for a target of the wrong kind. A
// pointer to something other than a variable is passed over without an error.
SQLRETURN SetPointerAttribute(Statement& statement, SQLINTEGER attribute, PA_Pointer pointer) {
    if (PA_GetPointerKind(pointer) != ePK_PointerToVariable) return SQL_SUCCESS;
    PA_VariableKind kind = eVK_Undefined;
    PA_GetPointerValueProperties(pointer, &kind, nullptr, nullptr);
    // The fetched-rows count is exempt from the array rule, so a plain variable can receive it.
    if (attribute != SQL_ATTR_ROWS_FETCHED_PTR && kind != eVK_ArrayInteger &&
        kind != eVK_ArrayLongint) {
        Env().SetLastError(kODBCErrorPointerAttribute, kPointerAttributeMessage);
        return SQL_SUCCESS;
    }
    // Row arrays are as long as the rowset: ODBC reads and writes one element a row.
    const bool rows =
        attribute == SQL_ATTR_ROW_STATUS_PTR || attribute == SQL_ATTR_ROW_OPERATION_PTR;
    // The count is the rowset size known now: with a rowset of 50 the status array gets 50
    // elements, with the default of one row just one. The host should therefore set
    // SQL_ATTR_ROW_ARRAY_SIZE before it binds these arrays.
    const int32_t count = rows ? Narrow<int32_t>(static_cast<int64_t>(
                                     std::min<SQLULEN>(statement.GetRowArraySize(), INT32_MAX)))
                               : 1;
    std::unique_ptr<BindBase> bind =
        BindBase::NewBindBase(pointer, count, nullptr, BindBase::kInputOutput);
    // The ODBC-width buffer has to exist before UpdateBuffer, because the conversion into it is
    // part of that copy; in the other order ODBC would not see the host's first values.
    if (!bind || !bind->UseODBCElements(PointerAttributeWidth(attribute))) return SQL_SUCCESS;
    bind->UpdateBuffer(false);
    // The statement takes ownership before ODBC learns the address, since later fetches and
    // executions write there after this command has ended. From here on bind is null and only held
    // may be used.
    BindBase* held = statement._AddBindToMap(EMap::kAttributes, attribute, std::move(bind));
    const SQLRETURN status =
        SQLSetStmtAttr(statement.GetHandle(), attribute, held->GetODBCBuffer(), 0);
    // ODBC keeps no address of a refused attribute: the bind goes with the refusal.
    if (!SQL_SUCCEEDED(status)) statement.Unbind(EMap::kAttributes, attribute);
    return status;
}

} // namespace

void ODBC_SQLSetDescField(PA_PluginParameters params) {
    // Stays SQL_SUCCESS when a lookup or a bind fails before ODBC is reached. The error recorded
    // on the way outranks it in TriggerError, so an unknown statement id gives the result 11003.
    // The other commands here work the same way and must all end in TriggerError.
    SQLRETURN status = SQL_SUCCESS;
    if (Statement* statement = StatementOf(params, 1)) {
        if (SQLHDESC descriptor = DescriptorOf(*statement)) {
            std::unique_ptr<BindBase> bind = BindBase::NewBindBase(
                PA_GetPointerParameter(params, 4), 1, nullptr, BindBase::kInput);
            if (bind) {
                // Has to come before both ways of passing the value: the address and the integer
                // are each taken from the buffer, which receives the host's value only here.
                bind->UpdateBuffer(false);
                const int32_t field = LongParameter(params, 3);
                SQLPOINTER value = bind->GetBuffer();
                if (PassesValue(field)) value = IntegerValue(*bind);
                status = SQLSetDescField(descriptor, Narrow<SQLSMALLINT>(LongParameter(params, 2)),
                                         Narrow<SQLSMALLINT>(field), value,
                                         Narrow<SQLINTEGER>(ByteLength(*bind)));
            }
        }
    }
    Env().TriggerError(params, status);
}

void ODBC_SQLFetchScroll(PA_PluginParameters params) {
    SQLRETURN status = SQL_SUCCESS;
    if (Statement* statement = StatementOf(params, 1))
        status = Fetch(*statement, [&] {
            // The call waits in the lambda until Fetch has done its cleaning. The offset keeps its
            // sign, so a negative one can move backwards or count from the end, as the orientation
            // has it.
            return SQLFetchScroll(statement->GetHandle(),
                                  Narrow<SQLSMALLINT>(LongParameter(params, 2)),
                                  LongParameter(params, 3));
        });
    Env().TriggerError(params, status);
}

void ODBC_SQLGetData(PA_PluginParameters params) {
    SQLRETURN status = SQL_SUCCESS;
    if (Statement* statement = StatementOf(params, 1)) {
        if (std::unique_ptr<BindBase> bind = OutputOf(params, 3)) {
            // The C type follows the host variable, not the column, and leaves the conversion to
            // the driver.
            const SQLSMALLINT type = VariantAbstract::MapToCType(bind->GetValue().GetKind());
            status = ReadInto(*bind, [&] {
                return SQLGetData(statement->GetHandle(),
                                  Narrow<SQLUSMALLINT>(LongParameter(params, 2)), type,
                                  bind->GetBuffer(), SlotLength(*bind), bind->GetLengths());
            });
            // Stands outside the success test in ReadInto, so the host's length parameter is set
            // after a failed call too. A length beyond 32 bits is held to the largest longint.
            PA_SetLongParameter(params, 4, Narrow<int32_t>(bind->GetLengths()[0]));
        }
    }
    Env().TriggerError(params, status);
}

void ODBC_SQLSetPos(PA_PluginParameters params) {
    SQLRETURN status = SQL_SUCCESS;
    if (Statement* statement = StatementOf(params, 1)) {
        const int32_t operation = LongParameter(params, 3);
        if (operation == SQL_UPDATE) statement->_UpdateBuffer(EMap::kColumns, false);
        status = SQLSetPos(statement->GetHandle(), Narrow<SQLUSMALLINT>(LongParameter(params, 2)),
                           Narrow<SQLUSMALLINT>(operation),
                           Narrow<SQLUSMALLINT>(LongParameter(params, 4)));
        // A refresh is the one operation here that brings new column data. The attribute binds are
        // copied after every successful operation, because an update or a delete changes the row
        // statuses as well.
        if (SQL_SUCCEEDED(status)) {
            if (operation == SQL_REFRESH) statement->_UpdateVariable(EMap::kColumns);
            statement->_UpdateVariable(EMap::kAttributes);
        }
    }
    Env().TriggerError(params, status);
}

void ODBC_SQLFetch(PA_PluginParameters params) {
    SQLRETURN status = SQL_SUCCESS;
    if (Statement* statement = StatementOf(params, 1))
        status = Fetch(*statement, [&] { return SQLFetch(statement->GetHandle()); });
    Env().TriggerError(params, status);
}

void ODBC_SQLBindCol(PA_PluginParameters params) {
    SQLRETURN status = SQL_SUCCESS;
    if (Statement* statement = StatementOf(params, 1)) {
        const int32_t column = LongParameter(params, 2);
        // The old bind goes first whatever follows, so a null target is the host's way to unbind a
        // column, and a target that cannot be bound leaves the column without its former variable.
        statement->Unbind(EMap::kColumns, column);
        PA_Pointer target = PA_GetPointerParameter(params, 3);
        if (target) {
            // Starts at 1 so that a failed query still gives one row. A rowset of 20 gives the
            // hint 20, and the clamp keeps the hint between 1 and the largest int32_t.
            SQLULEN rows = 1;
            SQLGetStmtAttr(statement->GetHandle(), SQL_ATTR_ROW_ARRAY_SIZE, &rows, SQL_IS_UINTEGER,
                           nullptr);
            const int32_t hint = static_cast<int32_t>(
                std::clamp<SQLULEN>(rows, 1, std::numeric_limits<int32_t>::max()));
            std::unique_ptr<BindBase> bind = BindBase::NewBindBase(
                target, hint, PA_GetPointerParameter(params, 4), BindBase::kOutput);
            if (bind) {
                SQLSMALLINT type = VariantAbstract::MapToCType(bind->GetValue().GetKind());
                // Column 0 is the bookmark column. A longint bound there is fetched as an unsigned
                // number; a target of another type, such as a BLOB, keeps its own C type.
                if (column == 0 && (type == SQL_C_SLONG || type == SQL_INTEGER)) type = SQL_C_ULONG;
                // ODBC stores the buffer and length addresses and writes to them at each later
                // fetch, so the bind must belong to the statement, not to this command.
                BindBase* held = statement->_AddBindToMap(EMap::kColumns, column, std::move(bind));
                status = SQLBindCol(statement->GetHandle(), Narrow<SQLUSMALLINT>(column), type,
                                    held->GetBuffer(), SlotLength(*held), held->GetLengths());
            }
        }
    }
    Env().TriggerError(params, status);
}

void ODBC_SQLExecute(PA_PluginParameters params) {
    SQLRETURN status = SQL_SUCCESS;
    if (Statement* statement = StatementOf(params, 1))
        status = Execute(*statement, [&] { return SQLExecute(statement->GetHandle()); });
    Env().TriggerError(params, status);
}

void ODBC_SQLSetStmtAttr(PA_PluginParameters params) {
    SQLRETURN status = SQL_SUCCESS;
    if (Statement* statement = StatementOf(params, 1)) {
        const SQLINTEGER attribute = LongParameter(params, 2);
        PA_Pointer pointer = PA_GetPointerParameter(params, 3);
        // Two ways to set an attribute: one that ODBC writes or reads through later needs a
        // lasting bind, while for an integer attribute the number itself is passed and the bind
        // can go when the command ends.
        if (IsPointerAttribute(attribute)) {
            status = SetPointerAttribute(*statement, attribute, pointer);
        } else if (std::unique_ptr<BindBase> bind =
                       BindBase::NewBindBase(pointer, 1, nullptr, BindBase::kInputOutput)) {
            bind->UpdateBuffer(false);
            SQLPOINTER value =
                attribute == SQL_ATTR_FETCH_BOOKMARK_PTR ? bind->GetBuffer() : IntegerValue(*bind);
            status = SQLSetStmtAttr(statement->GetHandle(), attribute, value,
                                    Narrow<SQLINTEGER>(ByteLength(*bind)));
            // Remembered only when the driver took it, because the row status and operation arrays
            // are sized from it. A value of 50 is kept as 50; 0 or -3 is kept as 1.
            if (attribute == SQL_ATTR_ROW_ARRAY_SIZE && SQL_SUCCEEDED(status)) {
                const auto rows = static_cast<SQLINTEGER>(reinterpret_cast<intptr_t>(value));
                statement->SetRowArraySize(rows < 1 ? 1 : static_cast<SQLULEN>(rows));
            }
        }
    }
    Env().TriggerError(params, status);
}

void ODBC_SQLBindParameter(PA_PluginParameters params) {
    SQLRETURN status = SQL_SUCCESS;
    Statement* statement = StatementOf(params, 1);
    const int32_t direction = LongParameter(params, 3);
    BindBase::EBindType type = BindBase::kInput;
    // Mapped case by case because the numbers differ: ODBC's 2 is input-output and its 4 is
    // output, while in EBindType 2 is output and 3 is input-output. A cast would turn an
    // input-output into an output.
    if (direction == SQL_PARAM_INPUT_OUTPUT)
        type = BindBase::kInputOutput;
    else if (direction == SQL_PARAM_OUTPUT)
        type = BindBase::kOutput;
    else if (direction != SQL_PARAM_INPUT)
        Env().SetLastError(kODBCErrorBadParamType, kBadParamTypeMessage);
    // Tested apart from the statement, since both may be wrong. The statement is looked up first
    // and the first error is kept, so the host then gets 11003 and not 11015.
    const bool directionKnown = direction == SQL_PARAM_INPUT ||
                                direction == SQL_PARAM_INPUT_OUTPUT ||
                                direction == SQL_PARAM_OUTPUT;
    if (statement && directionKnown) {
        std::unique_ptr<BindBase> bind = BindBase::NewBindBase(
            PA_GetPointerParameter(params, 7), 1, PA_GetPointerParameter(params, 8), type);
        if (bind) {
            const int32_t number = LongParameter(params, 2);
            SQLSMALLINT sqlType = Narrow<SQLSMALLINT>(LongParameter(params, 4));
            // Replaced before GetCType is asked, so the choice of the C type and the call to ODBC
            // both see SQL_CHAR.
            if (sqlType == SQL_VARCHAR) sqlType = SQL_CHAR;
            const SQLSMALLINT cType = BindBase::GetCType(sqlType, bind->GetValue());
            const SQLULEN columnSize = static_cast<SQLULEN>(std::max(LongParameter(params, 5), 0));
            SQLLEN bufferLength = SlotLength(*bind);
            // Text and binary slots take their size from the column, not from the value held now,
            // which may be longer by the time of execution. A column size of 40 gives slots of 40
            // bytes and a buffer length of 40. If the resize fails, the old buffer stays, and so
            // does the length that matches it.
            if (cType == SQL_C_CHAR || cType == SQL_C_BINARY) {
                if (type != BindBase::kOutput && bind->GetCount() == 1) bind->UpdateIndicator();
                if (bind->ResizeBuffer(Narrow<int32_t>(static_cast<int64_t>(columnSize))))
                    bufferLength = static_cast<SQLLEN>(columnSize);
            }
            // Follows the resize because ODBC keeps the buffer's address from the next call on,
            // and a buffer replaced later would leave it pointing at freed memory. The host's
            // values are not needed yet: Execute copies them just before each run.
            BindBase* held = statement->_AddBindToMap(EMap::kParameters, number, std::move(bind));
            status = SQLBindParameter(statement->GetHandle(), Narrow<SQLUSMALLINT>(number),
                                      held->GetSQLBindType(), cType, sqlType, columnSize,
                                      Narrow<SQLSMALLINT>(LongParameter(params, 6)),
                                      held->GetBuffer(), bufferLength, held->GetLengths());
        }
    }
    Env().TriggerError(params, status);
}

void ODBC_SQLParamData(PA_PluginParameters params) {
    SQLRETURN status = SQL_SUCCESS;
    if (Statement* statement = StatementOf(params, 1)) {
        SQLPOINTER value = nullptr;
        status = SQLParamData(statement->GetHandle(), &value);
        PA_Pointer out = PA_GetPointerParameter(params, 2);
        // ODBC names the parameter it wants by the buffer address that was given when it was
        // bound. That address means nothing to the host, so the bind is looked up by it and its
        // host pointer is given instead. With any status but SQL_NEED_DATA the host's variable is
        // left alone.
        if (out && status == SQL_NEED_DATA)
            if (BindBase* bind = statement->LookupVarPointer(value))
                PA_GetPointer(bind->GetValue().GetPointer(), out);
    }
    Env().TriggerError(params, status);
}

void ODBC_SQLPutData(PA_PluginParameters params) {
    SQLRETURN status = SQL_SUCCESS;
    if (Statement* statement = StatementOf(params, 1)) {
        std::unique_ptr<BindBase> bind =
            BindBase::NewBindBase(PA_GetPointerParameter(params, 2), 1, nullptr, BindBase::kInput);
        if (bind) {
            bind->UpdateBuffer(false);
            const int32_t given = LongParameter(params, 3);
            // A length of 0 stands for the value's own length. With a 10-byte buffer, 4 sends 4
            // bytes and 25 is cut to 10. Negative lengths pass the limit below unchanged, so
            // SQL_NULL_DATA (-1) still reaches ODBC with its meaning.
            SQLLEN length = given != 0 ? given : ByteLength(*bind);
            // A length past the buffer would have ODBC read beyond it.
            length = std::min<SQLLEN>(length, bind->GetBufferSize());
            status = SQLPutData(statement->GetHandle(), bind->GetBuffer(), length);
        }
    }
    Env().TriggerError(params, status);
}

void ODBC_SQLExecDirect(PA_PluginParameters params) {
    SQLRETURN status = SQL_SUCCESS;
    if (Statement* statement = StatementOf(params, 1)) {
        SQLINTEGER length = 0;
        // The SQL text belongs to this scope and so outlives the lambda that uses it. Bound
        // parameters are copied in and out just as for a prepared statement, since both commands
        // go through Execute.
        std::unique_ptr<SQLCHAR[]> text = TextParameter(params, 2, &length);
        status = Execute(*statement,
                         [&] { return SQLExecDirect(statement->GetHandle(), text.get(), length); });
    }
    Env().TriggerError(params, status);
}

void ODBC_SQLGetInfo(PA_PluginParameters params) {
    SQLRETURN status = SQL_SUCCESS;
    if (SQLHDBC connection = ConnectionOf(params, 1)) {
        if (std::unique_ptr<BindBase> bind = OutputOf(params, 3)) {
            // SQLGetInfo takes its buffer length as a 16-bit number. A slot of 40000 bytes is
            // announced as 16000, so a longer slot is only partly used but never overrun.
            const auto length =
                Narrow<SQLSMALLINT>(std::min<SQLLEN>(SlotLength(*bind), kInfoBufferMax));
            SQLSMALLINT written = 0;
            status = ReadInto(*bind, [&] {
                const SQLRETURN rc =
                    SQLGetInfo(connection, Narrow<SQLUSMALLINT>(LongParameter(params, 2)),
                               bind->GetBuffer(), length, &written);
                bind->GetLengths()[0] = written;
                return rc;
            });
        }
    }
    Env().TriggerError(params, status);
}

void ODBC_SQLGetStmtAttr(PA_PluginParameters params) {
    SQLRETURN status = SQL_SUCCESS;
    if (Statement* statement = StatementOf(params, 1)) {
        if (std::unique_ptr<BindBase> bind = OutputOf(params, 3)) {
            // Starts at 0 because a driver need not set a length for an attribute that is not
            // text; the first length then gets 0 and not a stray number.
            SQLINTEGER written = 0;
            status = ReadInto(*bind, [&] {
                const SQLRETURN rc = SQLGetStmtAttr(
                    statement->GetHandle(), LongParameter(params, 2), bind->GetBuffer(),
                    Narrow<SQLINTEGER>(SlotLength(*bind)), &written);
                bind->GetLengths()[0] = written;
                return rc;
            });
        }
    }
    Env().TriggerError(params, status);
}

void ODBC_SQLGetDescField(PA_PluginParameters params) {
    SQLRETURN status = SQL_SUCCESS;
    if (Statement* statement = StatementOf(params, 1)) {
        // The descriptor is resolved before the target, so a statement without one is reported as
        // 11005 even when the target pointer is bad as well.
        if (SQLHDESC descriptor = DescriptorOf(*statement)) {
            if (std::unique_ptr<BindBase> bind = OutputOf(params, 4)) {
                SQLINTEGER written = 0;
                status = ReadInto(*bind, [&] {
                    const SQLRETURN rc = SQLGetDescField(
                        descriptor, Narrow<SQLSMALLINT>(LongParameter(params, 2)),
                        Narrow<SQLSMALLINT>(LongParameter(params, 3)), bind->GetBuffer(),
                        Narrow<SQLINTEGER>(SlotLength(*bind)), &written);
                    bind->GetLengths()[0] = written;
                    return rc;
                });
            }
        }
    }
    Env().TriggerError(params, status);
}

void ODBC_SQLSetConnectAttr(PA_PluginParameters params) {
    SQLRETURN status = SQL_SUCCESS;
    if (SQLHDBC connection = ConnectionOf(params, 1)) {
        std::unique_ptr<BindBase> bind =
            BindBase::NewBindBase(PA_GetPointerParameter(params, 3), 1, nullptr, BindBase::kInput);
        if (bind) {
            bind->UpdateBuffer(false);
            const SQLINTEGER attribute = LongParameter(params, 2);
            // These three attributes take an address and a byte length. The others are passed as
            // the integer itself with length 0: a login timeout of 30 travels as the number 30 in
            // the pointer argument. A further text attribute must be added here, or its first four
            // bytes would be sent as a number.
            const bool text = attribute == SQL_ATTR_TRACEFILE ||
                              attribute == SQL_ATTR_TRANSLATE_LIB ||
                              attribute == SQL_ATTR_CURRENT_CATALOG;
            status = text ? SQLSetConnectAttr(connection, attribute, bind->GetBuffer(),
                                              Narrow<SQLINTEGER>(bind->GetLengths()[0]))
                          : SQLSetConnectAttr(connection, attribute, IntegerValue(*bind), 0);
        }
    }
    Env().TriggerError(params, status);
}

void ODBC_SQLGetConnectAttr(PA_PluginParameters params) {
    SQLRETURN status = SQL_SUCCESS;
    if (SQLHDBC connection = ConnectionOf(params, 1)) {
        if (std::unique_ptr<BindBase> bind = OutputOf(params, 3)) {
            SQLINTEGER written = 0;
            // The returned length is put into the bind within the lambda, because ReadInto copies
            // to the host as soon as the lambda returns.
            status = ReadInto(*bind, [&] {
                const SQLRETURN rc =
                    SQLGetConnectAttr(connection, LongParameter(params, 2), bind->GetBuffer(),
                                      Narrow<SQLINTEGER>(SlotLength(*bind)), &written);
                bind->GetLengths()[0] = written;
                return rc;
            });
        }
    }
    Env().TriggerError(params, status);
}

void ODBC_SQLBulkOperations(PA_PluginParameters params) {
    SQLRETURN status = SQL_SUCCESS;
    if (Statement* statement = StatementOf(params, 1)) {
        const int32_t operation = LongParameter(params, 2);
        // Forced because column binds are outputs, which UpdateBuffer otherwise passes over.
        // Adding rows and updating by bookmark are the operations that send column data to the
        // database; for the others the buffers need nothing from the host.
        if (operation == SQL_ADD || operation == SQL_UPDATE_BY_BOOKMARK)
            statement->_UpdateBuffer(EMap::kColumns, true);
        status = SQLBulkOperations(statement->GetHandle(), Narrow<SQLSMALLINT>(operation));
        if (operation == SQL_FETCH_BY_BOOKMARK && SQL_SUCCEEDED(status)) {
            statement->_UpdateVariable(EMap::kColumns);
            statement->_UpdateVariable(EMap::kAttributes);
        }
    }
    Env().TriggerError(params, status);
}

void ODBC_SQLGetDiagField(PA_PluginParameters params) {
    SQLRETURN status = SQL_SUCCESS;
    const int32_t type = LongParameter(params, 1);
    SQLHANDLE handle = SQL_NULL_HANDLE;
    // The handle type decides how the id in parameter 2 is read: ignored for the environment, a
    // connection id for SQL_HANDLE_DBC, and a statement id for both statement and descriptor.
    if (type == SQL_HANDLE_ENV) {
        handle = Env().GetEnvironmentHandle();
    } else if (type == SQL_HANDLE_DBC) {
        handle = Env().GetConnexionHandleByID(LongParameter(params, 2));
    } else if (type == SQL_HANDLE_STMT || type == SQL_HANDLE_DESC) {
        if (Statement* statement = Env().GetStmtByID(LongParameter(params, 2)))
            handle = type == SQL_HANDLE_STMT ? statement->GetHandle() : statement->GetDescHandle();
    }
    // One test covers an unknown handle type, an unknown id, an environment not yet made and a
    // statement without a descriptor; each gives 11003. For that reason the lookups above do not
    // set errors themselves.
    if (handle == SQL_NULL_HANDLE) {
        Env().SetLastError(kODBCErrorBadID, kBadIDMessage);
    } else if (std::unique_ptr<BindBase> bind =
                   BindBase::NewBindBase(PA_GetPointerParameter(params, 5), 1,
                                         PA_GetPointerParameter(params, 6), BindBase::kOutput)) {
        SQLSMALLINT written = 0;
        status = ReadInto(*bind, [&] {
            const SQLRETURN rc = SQLGetDiagField(
                Narrow<SQLSMALLINT>(type), handle, Narrow<SQLSMALLINT>(LongParameter(params, 3)),
                Narrow<SQLSMALLINT>(LongParameter(params, 4)), bind->GetBuffer(),
                Narrow<SQLSMALLINT>(SlotLength(*bind)), &written);
            bind->GetLengths()[0] = written;
            return rc;
        });
    }
    Env().TriggerError(params, status);
}

void ODBC_SQLColAttribute(PA_PluginParameters params) {
    SQLRETURN status = SQL_SUCCESS;
    if (Statement* statement = StatementOf(params, 1)) {
        if (std::unique_ptr<BindBase> bind = OutputOf(params, 4)) {
            SQLSMALLINT written = 0;
            // A driver may clear the numeric answer of a character field: a text keeps its
            // characters out of its way.
            SQLLEN unused = 0;
            // The kind of the host's target decides, not the field asked for: a text or BLOB
            // target receives characters only, and the numeric answer is dropped with unused.
            SQLLEN* numeric =
                IsTextOrBlob(bind->GetValue()) ? &unused : static_cast<SQLLEN*>(bind->GetBuffer());
            status = ReadInto(*bind, [&] {
                const SQLRETURN rc = SQLColAttribute(
                    statement->GetHandle(), Narrow<SQLUSMALLINT>(LongParameter(params, 2)),
                    Narrow<SQLUSMALLINT>(LongParameter(params, 3)), bind->GetBuffer(),
                    Narrow<SQLSMALLINT>(SlotLength(*bind)), &written, numeric);
                bind->GetLengths()[0] = written;
                return rc;
            });
        }
    }
    Env().TriggerError(params, status);
}

void ODBC_SQLGetFunctions(PA_PluginParameters params) {
    SQLRETURN status = SQL_SUCCESS;
    if (SQLHDBC connection = ConnectionOf(params, 1)) {
        const auto function = Narrow<SQLUSMALLINT>(LongParameter(params, 2));
        // One flag for a single function, 100 for ODBC 2's list and 250 for ODBC 3's bitmap. It is
        // only a hint for the bind; what is copied later also depends on how many elements the
        // target has.
        int32_t count = 1;
        if (function == SQL_API_ALL_FUNCTIONS)
            count = kODBC2FunctionCount;
        else if (function == SQL_API_ODBC3_ALL_FUNCTIONS)
            count = SQL_API_ODBC3_ALL_FUNCTIONS_SIZE;
        if (std::unique_ptr<BindBase> bind = OutputOf(params, 3, count)) {
            // ODBC writes as many flags as the function asks for, whatever the target holds.
            std::vector<SQLUSMALLINT> supported(SQL_API_ODBC3_ALL_FUNCTIONS_SIZE, 0);
            status = SQLGetFunctions(connection, function, supported.data());
            if (SQL_SUCCEEDED(status)) {
                // The smaller of the two counts, so that neither the answer nor the buffer is
                // overrun: a target of 10 elements asked for all ODBC 2 functions receives the
                // first 10 flags.
                const int32_t n = std::min(count, bind->GetCount());
                const PA_VariableKind kind = bind->GetValue().GetKind();
                for (int32_t i = 0; i < n; ++i) {
                    char* at = static_cast<char*>(bind->GetBuffer());
                    // Elements are placed by the target's own width: flag 3 goes to byte 6 of an
                    // integer array and to byte 12 of a longint array. A full bitmap word, 0xFFFF,
                    // reads as -1 in the first and as 65535 in the second. For other kinds no flag
                    // is written into the buffer.
                    if (kind == eVK_ArrayInteger) {
                        const auto flag = static_cast<int16_t>(supported[size_t(i)]);
                        std::memcpy(at + 2 * size_t(i), &flag, sizeof flag);
                    } else if (kind == eVK_Longint || kind == eVK_ArrayLongint) {
                        const int32_t flag = supported[size_t(i)];
                        std::memcpy(at + 4 * size_t(i), &flag, sizeof flag);
                    }
                }
                bind->UpdateVar();
            }
        }
    }
    Env().TriggerError(params, status);
}

void ODBC_SQLSetDescRec(PA_PluginParameters params) {
    SQLRETURN status = SQL_SUCCESS;
    if (Statement* statement = StatementOf(params, 1)) {
        std::unique_ptr<BindBase> bind =
            BindBase::NewBindBase(PA_GetPointerParameter(params, 8), 1,
                                  PA_GetPointerParameter(params, 9), BindBase::kInput);
        SQLHDESC descriptor = SQL_NULL_HDESC;
        if (bind)
            SQLGetStmtAttr(statement->GetHandle(), SQL_ATTR_APP_ROW_DESC, &descriptor,
                           SQL_IS_POINTER, nullptr);
        // A failed bind comes through here too, but its own error was recorded first and is kept,
        // so 11005 shows only when the descriptor is what is missing.
        if (!bind || descriptor == SQL_NULL_HDESC) {
            Env().SetLastError(kODBCErrorNoDescriptor, kNoDescriptorMessage);
        } else {
            const int32_t record = LongParameter(params, 2);
            *bind->GetOctetLengthSlot() = kDescriptorOctetLength;
            // The descriptor keeps three addresses: the buffer, the octet length and the lengths.
            // The octet length lies inside the bind object itself, and moving the owning pointer
            // into the map does not move the object, so all three hold as long as the statement
            // keeps the bind.
            BindBase* held = statement->_AddBindToMap(EMap::kParameters, record, std::move(bind));
            status = SQLSetDescRec(descriptor, Narrow<SQLSMALLINT>(record),
                                   Narrow<SQLSMALLINT>(LongParameter(params, 3)),
                                   Narrow<SQLSMALLINT>(LongParameter(params, 4)),
                                   LongParameter(params, 5),
                                   Narrow<SQLSMALLINT>(LongParameter(params, 6)),
                                   Narrow<SQLSMALLINT>(LongParameter(params, 7)), held->GetBuffer(),
                                   held->GetOctetLengthSlot(), held->GetLengths());
        }
    }
    Env().TriggerError(params, status);
}
