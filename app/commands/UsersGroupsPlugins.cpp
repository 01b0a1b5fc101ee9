/*
 * Carries out the language commands that edit, read, list and delete users and groups, check and
 * change passwords, and tie a plug-in to a group. An edit passes a check of rights and target,
 * changes the security manager's in-memory tables, then saves them, with a rollback if either step
 * fails. The sign of an id tells which of two lists holds the record, and groups are numbered
 * beyond kGroupIdBase to keep them apart from users. User and group edits and reads stand aside
 * while a password module is active; the plug-in commands do not test for one.
 */
#include "commands/UsersGroupsPlugins.h"

#include <kzmac/Events.h>
#include <kzmac/MacMemory.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>
#include <vector>

#include "access/PasswordTables.h"
#include "access/VSecurityManager.h"
#include "access/VSecurityToken.h"
#include "commands/ArrayDeclarations.h"
#include "dbfiles/PseudoResFile.h"
#include "dbfiles/PseudoResRegistry.h"
#include "dbfiles/PseudoResources.h"
#include "language/CompiledMode.h"
#include "language/LanguageArrays.h"
#include "language/ParameterAccess.h"
#include "language/PluginTables.h"
#include "language/QueryVariables.h"
#include "language/RuntimeErrors.h"
#include "language/TokenFormat.h"
#include "language/ValueCells.h"
#include "language/VariableRefs.h"
#include "language/VariableTables.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/processes/CurrentProcessRecord.h"
#include "shell/processes/ProcessTable.h"
#include "shell/processes/ProcessYields.h"
#include "shell/processes/Scheduler.h"
#include "storage/Tables.h"
#include "toolbox/core/StoredFields.h"
#include "toolbox/core/ValueCell.h"

namespace {

using K = ValueKind;

constexpr int16_t kAlertChangeFailed = 106;
constexpr int16_t kAlertReadUserFailed = 107;
constexpr int16_t kAlertReadGroupFailed = 108;
// Given as an id, these two ask for a new record in the first or second list. They cannot be
// mistaken for existing users: the first list counts up from 1 and the second starts at -11.
constexpr int16_t kNewInFirstList = -1;
constexpr int16_t kNewInSecondList = -2;
constexpr int16_t kNameMax = 31;
constexpr int16_t kCheckedPasswordMax = 80;
// The same code also answers for a missing group, a name already taken and absent tables.
constexpr OSErr kErrNoRecord = kErrNoSuchUser;

// The pointer holds until the block moves, so fetch it again after a SetHandleSize on the record.
uint8_t* RecordBytes(Handle record) {
    return reinterpret_cast<uint8_t*>(*record);
}

// Null covers two cases, no security manager or a password module in charge. Callers turn it into
// a missing record or empty lists.
PasswordTables* OurTables() {
    if (!gSecurityManager || ActivePasswordModule()) return nullptr;
    return gSecurityManager->GetTables();
}

bool ModuleInUse() {
    return ActivePasswordModule() != nullptr;
}

int16_t IdParam(const CommandCall* call, int16_t n) {
    return static_cast<int16_t>(ArrayCommandLong(call, n));
}

// Parameter n as text (up to 80 characters), cut to `maximum` without splitting a character.
void TextParam(const CommandCall* call, int16_t n, uint8_t* out, int16_t maximum) {
    // Starting from the empty string means a parameter that is absent or has no value reads as
    // empty. The conversion comes before the cut, so `out` needs room for 80 characters and the
    // length byte even when `maximum` is 31.
    out[0] = 0;
    if (const ValueCell* cell = ArrayCommandValue(call, n)) ValueToString80(*cell, out);
    TruncatePStringSafely(out, maximum);
}

// A result cell that is already a long stays one; a cell of another kind becomes a real. Without a
// result cell nothing is stored.
void StoreLongResult(CommandCall* call, int32_t value) {
    ValueCell* result = call->result;
    if (!result) return;
    if (result->fType == K::kLongint) {
        result->uValue.fLongint = value;
        return;
    }
    result->fType = K::kReal;
    result->uValue.fReal = value;
}

// A deleted user can still be found by its number, so finding a record is not enough: the deleted
// mark has to be tested too.
bool IsLiveUser(const PasswordTables& tables, int16_t id) {
    Handle record = GetUserRecordById(tables, id);
    return record && !UserRecordIsDeleted(record);
}

// The base itself is no group: the first groups are kGroupIdBase + 1 and -(kGroupIdBase + 1). What
// lies between the two bases is left to users.
bool IsGroupId(int32_t id) {
    return id > kGroupIdBase || id < -kGroupIdBase;
}

// The ids of a real, integer or long array parameter; false for any other parameter.
bool ReadIdArray(const CommandCall* call, int16_t n, std::vector<int32_t>* ids) {
    VariableRef ref;
    if (!ArrayCommandVariable(call, n, &ref)) return false;
    ValueCell cell{};
    GetVariableThroughRef(ref, &cell);
    // The test is kept in a flag instead of returning early, because the value read through the
    // reference has to be released for the other kinds as well.
    const bool numeric = cell.fType == K::kArrayReal || cell.fType == K::kArrayInteger ||
                         cell.fType == K::kArrayLongint;
    if (numeric) {
        // Language arrays count from 1, so the loop runs up to and including the size.
        const int32_t count = GetArraySize(cell);
        for (int32_t i = 1; i <= count; ++i)
            ids->push_back(GetNumberArrayElement(cell, i));
    }
    ReleaseRefValue(ref, &cell);
    return numeric;
}

CommandParameters ParametersOf(CommandCall* call) {
    CommandParameters p;
    p.result = call->result;
    p.parameters = call->parameters;
    p.count = call->parameterCount;
    return p;
}

// Parameter n's variable becomes a number array of the ids (emptied when there are none).
void StoreIdArray(CommandCall* call, int16_t n, const std::vector<int32_t>& ids) {
    ValueCell cell{};
    // A nonzero answer means the array could not be made, and the ids are dropped without an
    // error. ArrayKindAccepted exists to catch a wrong kind before a command gets this far.
    if (ResizeNumberArrayParam(ParametersOf(call), n, static_cast<int32_t>(ids.size()), &cell))
        return;
    for (size_t i = 0; i < ids.size(); ++i)
        SetNumberArrayElement(cell, static_cast<int32_t>(i + 1), ids[i]);
}

// Under compiled code an array parameter of the wrong kind (text: a text or fixed-string array;
// else a real, integer or long array) raises 61; answers whether the command goes on.
bool ArrayKindAccepted(const CommandCall* call, int16_t n, bool text) {
    VariableRef ref;
    // Interpreted code, and a parameter that is not a variable, pass without a check.
    if (!IsCompiledMode() || !ArrayCommandVariable(call, n, &ref)) return true;
    ValueCell cell{};
    GetVariableThroughRef(ref, &cell);
    // The kind is noted before the release, after which the cell must not be read.
    const K kind = cell.fType;
    ReleaseRefValue(ref, &cell);
    const bool accepted =
        text ? kind == K::kArrayText || kind == K::kArrayString
             : kind == K::kArrayReal || kind == K::kArrayInteger || kind == K::kArrayLongint;
    if (!accepted) RaiseRuntimeErrorAtLine(kErrorArrayTypeMismatch);
    return accepted;
}

// The variable of parameter n receives the text, long or date.
void SetTextParam(const CommandCall* call, int16_t n, const uint8_t* text) {
    VariableRef ref;
    if (ArrayCommandVariable(call, n, &ref)) SetTextThroughRef(ref, text);
}

void SetLongParam(const CommandCall* call, int16_t n, int32_t value) {
    VariableRef ref;
    if (ArrayCommandVariable(call, n, &ref)) SetLongThroughRef(ref, value);
}

void SetDateParam(const CommandCall* call, int16_t n, int16_t day, int16_t month, int16_t year) {
    VariableRef ref;
    if (ArrayCommandVariable(call, n, &ref)) SetDateThroughRef(ref, day, month, year);
}

// --- group member lists ---

int16_t MemberCount(Handle group) {
    return LoadS16BE(RecordBytes(group) + kGroupCountOffset);
}

// `i` counts from 0 and is not checked here, so keep it below MemberCount. Members are signed
// 16-bit big-endian numbers, which lets user and group ids share one list.
int16_t MemberAt(Handle group, int16_t i) {
    return LoadS16BE(RecordBytes(group) + kGroupMembersOffset + 2 * i);
}

bool HasMember(Handle group, int16_t id) {
    for (int16_t i = 0; i < MemberCount(group); ++i)
        if (MemberAt(group, i) == id) return true;
    return false;
}

// Closes the gap the id leaves. With members 5, 7, 9, 12 and id 7, i is 1 and 2 * (4 - 1 - 1) = 4
// bytes move down, leaving 5, 9, 12 and a count of 3. The record shrinks last, since the final
// member has to be moved before its two bytes are cut off. An id that is not there changes
// nothing.
void RemoveFirstMember(Handle group, int16_t id) {
    const int16_t count = MemberCount(group);
    for (int16_t i = 0; i < count; ++i) {
        if (MemberAt(group, i) != id) continue;
        uint8_t* members = RecordBytes(group) + kGroupMembersOffset;
        std::memmove(members + 2 * i, members + 2 * (i + 1), size_t(2) * (count - i - 1));
        Store16BE(RecordBytes(group) + kGroupCountOffset, static_cast<uint16_t>(count - 1));
        SetHandleSize(group, kGroupHeaderSize + 2 * (count - 1));
        return;
    }
}

// The record grows before anything is written and the count goes in last, so a failed growth
// leaves the list as it was. RecordBytes is called after the resize because growing may move the
// block. Duplicates are not looked for; a caller that minds them asks HasMember first.
bool AppendMember(Handle group, int16_t id) {
    const int16_t count = MemberCount(group);
    const Size size = kGroupHeaderSize + 2 * (count + 1);
    SetHandleSize(group, size);
    if (MemError() != noErr || GetHandleSize(group) != size) return false;
    Store16BE(RecordBytes(group) + kGroupMembersOffset + 2 * count, static_cast<uint16_t>(id));
    Store16BE(RecordBytes(group) + kGroupCountOffset, static_cast<uint16_t>(count + 1));
    return true;
}

// Visits the first list, then the second, and hands over the signed id with the record: number 3
// is kGroupIdBase + 3 in the first list and -(kGroupIdBase + 3) in the second. Numbers without a
// record are skipped. The count is read once per list, so a visitor may change a record but must
// not add or remove groups.
template <typename Visit> void ForEachGroup(const PasswordTables& tables, Visit visit) {
    for (int list = 0; list < 2; ++list) {
        const int16_t count = tables.groupCounts[list];
        for (int16_t k = 1; k <= count; ++k) {
            const int32_t id = list == 0 ? kGroupIdBase + k : -(kGroupIdBase + k);
            if (Handle group = GetGroupRecordById(tables, id)) visit(id, group);
        }
    }
}

// --- who may change what ---

struct Caller {
    // -1 stands for an unknown caller. It has the same value as kNewInFirstList, so comparisons
    // with a target id must rule out new ids first.
    int16_t id = -1;
    bool designer = false;
    bool designerOrAdmin = false;
};

Caller CurrentCaller() {
    Caller c;
    if (!gSecurityManager) return c;
    c.id = gSecurityManager->GetCurrentUserId();
    c.designer = gSecurityManager->CurrentUserIsDesigner();
    c.designerOrAdmin = gSecurityManager->CurrentUserIsDesignerOrAdmin();
    return c;
}

bool IsNewId(int16_t id) {
    return id == kNewInFirstList || id == kNewInSecondList;
}

// --- editing a user ---

struct UserEdit {
    int16_t target = 0;
    Str255 name = {0};
    Str255 method = {0};
    Str255 password = {0};
    // Set when `*` stands in the password's place; the record's password bytes are then left
    // alone.
    bool keepPassword = false;
    int16_t count = 0;
    int16_t day = 0, month = 0, year = 0;
    // Tells an array that was given from one that was not. An empty array takes the user out of
    // the groups, while no array leaves the memberships as they are.
    bool hasGroups = false;
    std::vector<int32_t> groups;
    // Without this flag an edit that omits the long would overwrite the stored one with 0.
    bool hasExtra = false;
    int32_t extra = 0;
    // A self-edit by a user without the rights over others: name, method and password only.
    bool selfOnly = false;
};

UserEdit ReadUserEdit(const CommandCall* call) {
    UserEdit e;
    e.target = IdParam(call, 1);
    TextParam(call, 2, e.name, kNameMax);
    TextParam(call, 3, e.method, kNameMax);
    uint8_t code = 0;
    // The operator is tested before the parameter is read as text, so that `*` is not taken for a
    // password.
    e.keepPassword = ArrayCommandOperator(call, 4, &code) && code == kOperatorStar;
    if (!e.keepPassword) TextParam(call, 4, e.password, kPasswordMax);
    e.count = static_cast<int16_t>(ArrayCommandLong(call, 5));
    // A value that is not a date leaves day, month and year at 0.
    if (const ValueCell* date = ArrayCommandValue(call, 6); date && date->fType == K::kDate) {
        e.day = date->uValue.fDate.fDay;
        e.month = date->uValue.fDate.fMonth;
        e.year = date->uValue.fDate.fYear;
    }
    e.hasGroups = call->parameterCount >= 7 && ReadIdArray(call, 7, &e.groups);
    if (call->parameterCount >= 8) {
        VariableRef ref;
        // The long counts when it comes in a variable, the same form in which ReadUserCommand
        // hands it back.
        if (ArrayCommandVariable(call, 8, &ref)) {
            ValueCell cell{};
            GetVariableThroughRef(ref, &cell);
            e.extra = ValueToLong(cell);
            ReleaseRefValue(ref, &cell);
            e.hasExtra = true;
        }
    }
    return e;
}

// The designer's record is open to the designer alone, other records to the designer or the
// administrator. Anyone else may edit their own record if no group array was given, and selfOnly
// then limits what FillUserRecord writes. New ids are excluded before the comparison with the
// caller, because an unknown caller's -1 would otherwise match kNewInFirstList.
OSErr CheckUserEditRight(UserEdit& e) {
    const Caller caller = CurrentCaller();
    const bool overOthers = e.target == kDesignerId ? caller.designer : caller.designerOrAdmin;
    if (overOthers) return noErr;
    // The memberships, the count, the date and the long are the managers' to change.
    if (!IsNewId(e.target) && e.target == caller.id && !e.hasGroups) {
        e.selfOnly = true;
        return noErr;
    }
    return kErrUserChangeRefused;
}

// An existing user must be live, and its own id goes into the name test so that keeping its
// present name is no clash. A new user passes 0 there. A missing user and a taken name give the
// same error.
OSErr CheckUserEditTarget(const PasswordTables& tables, const UserEdit& e) {
    if (IsNewId(e.target))
        return IsUserNameUnique(tables, nullptr, e.name, 0) ? OSErr{noErr} : kErrNoRecord;
    if (!IsLiveUser(tables, e.target)) return kErrNoRecord;
    return IsUserNameUnique(tables, nullptr, e.name, e.target) ? OSErr{noErr} : kErrNoRecord;
}

// A new record in the list the id chooses; *id receives the new user's id.
OSErr AddUserRecord(PasswordTables& tables, int16_t target, Handle* out, int16_t* id) {
    const int list = target == kNewInSecondList ? 1 : 0;
    // Keeps the new id within 16 bits. The largest list that still accepts a user has 32755
    // records; the new one is number 32756, and in the second list its id is -(10 + 32756) =
    // -32766.
    if (tables.userCounts[list] >= INT16_MAX - 11) return kErrNoRecord;
    Handle record = NewHandleClear(kUserRecordSize);
    if (!record) return memFullErr;
    std::memset(RecordBytes(record) + kUserReservedOffset, 0xFF,
                kUserCounterOffset - kUserReservedOffset);
    // On success the record belongs to the tables; on failure it is still ours and has to be
    // disposed of here.
    if (!AppendPasswordRecord(tables, false, list, record)) {
        DisposeHandle(record);
        return memFullErr;
    }
    // Read after the append, so the count is the new record's own number. The third record gets id
    // 3 in the first list and -13 in the second.
    const int16_t count = tables.userCounts[list];
    *id = list == 0 ? count : static_cast<int16_t>(-(10 + count));
    *out = record;
    return noErr;
}

// Copies the length byte and the characters without padding. The field's size is not checked here,
// so the text must already be cut to fit, as ReadUserEdit does with kNameMax and kPasswordMax.
void PutString(Handle record, int32_t offset, const uint8_t* text) {
    std::memcpy(RecordBytes(record) + offset, text, size_t(text[0]) + 1);
}

void FillUserRecord(Handle record, const UserEdit& e) {
    PutString(record, kUserNameOffset, e.name);
    PutString(record, kUserSecondNameOffset, e.method);
    if (!e.keepPassword) {
        Str255 scrambled;
        ScramblePassword(scrambled, e.password);
        PutString(record, kUserPasswordOffset, scrambled);
        std::memset(scrambled, 0, sizeof scrambled);
    }
    // What follows belongs to the managers, so a self-edit has to leave before these writes;
    // otherwise the zeros or values it passed would replace the stored ones.
    if (e.selfOnly) return;
    uint8_t* bytes = RecordBytes(record);
    Store16BE(bytes + kUserCounterOffset, static_cast<uint16_t>(e.count));
    Store16BE(bytes + kUserDateOffset, static_cast<uint16_t>(e.day));
    Store16BE(bytes + kUserDateOffset + 2, static_cast<uint16_t>(e.month));
    Store16BE(bytes + kUserDateOffset + 4, static_cast<uint16_t>(e.year));
    if (e.hasExtra) Store32BE(bytes + kUserExtraOffset, static_cast<uint32_t>(e.extra));
}

// Takes the user out of the groups, then adds it to the listed ones. Ids that name no group are
// passed over, and the HasMember test makes a repeated id count once. Running out of memory leaves
// the memberships half rebuilt, which EditAndSave undoes by putting the tables back.
OSErr RebuildMemberships(PasswordTables& tables, int16_t user, const std::vector<int32_t>& ids) {
    ForEachGroup(tables, [&](int32_t, Handle group) { RemoveFirstMember(group, user); });
    for (int32_t id : ids) {
        Handle group = GetGroupRecordById(tables, id);
        if (group && !HasMember(group, user) && !AppendMember(group, user)) return memFullErr;
    }
    return noErr;
}

// Runs an edit of the tables and saves them. An edit that fails, or whose tables cannot be
// written, puts the tables back as they were, in memory and in the structure's resources, so
// that no later save writes half an edit. Once the tables are written, they stay, whatever
// the table definitions' save then answers.
template <typename Edit> OSErr EditAndSave(PasswordTables& tables, Edit edit) {
    // The copy has to be complete before the edit starts, since it is what a failure goes back to.
    // If it cannot be made, the edit does not run.
    PasswordTables kept;
    if (!CopyPasswordTables(tables, kept)) return memFullErr;
    OSErr err = edit();
    const bool reachedSave = err == noErr;
    if (reachedSave) err = SavePasswordChanges(tables);
    if (err != noErr) {
        std::swap(tables, kept); // the edited tables are the ones freed below
        // A save that failed may have written part of the edit, so the old tables are written over
        // it. When the edit itself failed, nothing had been written and restoring memory is
        // enough.
        if (reachedSave) (void)SavePasswordTables(tables, true);
    }
    // Frees the copy after a success and the edited tables after a rollback. Record handles
    // obtained during a failed edit must not be used past this point.
    DisposePasswordTables(kept);
    return err != noErr ? err : SaveTableDefinitions();
}

OSErr EditUser(const UserEdit& e, int16_t* id) {
    PasswordTables* tables = OurTables();
    if (!tables) return kErrNoRecord;
    // Checked before the tables are copied, so a refused target needs no rollback.
    if (OSErr err = CheckUserEditTarget(*tables, e); err != noErr) return err;
    *id = e.target;
    return EditAndSave(*tables, [&]() -> OSErr {
        Handle record = nullptr;
        if (IsNewId(e.target)) {
            if (OSErr err = AddUserRecord(*tables, e.target, &record, id); err != noErr) return err;
        } else {
            // Cannot be null here: CheckUserEditTarget has already found this user live.
            record = GetUserRecordById(*tables, e.target);
        }
        FillUserRecord(record, e);
        // The memberships use *id rather than the target, because for a new user the target is
        // still -1 or -2 and AddUserRecord has just set the real id.
        return e.hasGroups && !e.selfOnly ? RebuildMemberships(*tables, *id, e.groups)
                                          : OSErr{noErr};
    });
}

// The result 0 marks failure; neither users nor groups are given that id.
void ReportChangeError(CommandCall* call, OSErr err) {
    LanguageAlerts().ErrorAlertOS(kAlertChangeFailed, err);
    StoreLongResult(call, 0);
}

// --- editing a group ---

OSErr CheckGroupEdit(const PasswordTables& tables, int16_t target) {
    const Caller caller = CurrentCaller();
    if (IsNewId(target)) return caller.designerOrAdmin ? OSErr{noErr} : kErrUserChangeRefused;
    Handle group = GetGroupRecordById(tables, target);
    if (!group) return kErrNoRecord;
    // The group's extra field holds its owner, who may edit the group without being a manager.
    // Creating a group gives no such exception. The test against -1 keeps an unknown caller from
    // matching a group whose stored owner is -1.
    const int16_t owner = LoadS16BE(RecordBytes(group) + kGroupExtraOffset);
    return caller.designerOrAdmin || (caller.id != -1 && caller.id == owner)
               ? OSErr{noErr}
               : kErrUserChangeRefused;
}

OSErr AddGroupRecord(PasswordTables& tables, int16_t target, int32_t* id) {
    const int list = target == kNewInSecondList ? 1 : 0;
    // Keeps kGroupIdBase plus the new number within INT16_MAX, so that a group's id also fits the
    // 16-bit entries of a member list.
    if (tables.groupCounts[list] >= INT16_MAX - kGroupIdBase) return kErrNoRecord;
    Handle group = NewHandleClear(kGroupHeaderSize);
    if (!group) return memFullErr;
    // The creator owns the group at first; EditGroup replaces this when its third parameter names
    // a live user.
    Store16BE(RecordBytes(group) + kGroupExtraOffset, static_cast<uint16_t>(CurrentCaller().id));
    if (!AppendPasswordRecord(tables, true, list, group)) {
        DisposeHandle(group);
        return memFullErr;
    }
    const int32_t count = tables.groupCounts[list];
    *id = list == 0 ? kGroupIdBase + count : -(kGroupIdBase + count);
    return noErr;
}

OSErr RebuildMembers(const PasswordTables& tables, Handle group, const std::vector<int32_t>& ids) {
    SetHandleSize(group, kGroupHeaderSize);
    // AppendMember sizes the record and places the id by the stored count, so the count has to be
    // 0 before the first id goes in.
    Store16BE(RecordBytes(group) + kGroupCountOffset, 0);
    for (int32_t id : ids) {
        // The group test sees the full long. An id that reaches the user lookup therefore lies
        // within plus or minus kGroupIdBase and loses nothing in the cast to 16 bits. Ids that
        // name neither a group nor a user are left out.
        const bool known = IsGroupId(id)
                               ? GetGroupRecordById(tables, id) != nullptr
                               : GetUserRecordById(tables, static_cast<int16_t>(id)) != nullptr;
        if (known && !AppendMember(group, static_cast<int16_t>(id))) return memFullErr;
    }
    return noErr;
}

OSErr EditGroup(const CommandCall* call, int32_t* id) {
    PasswordTables* tables = OurTables();
    if (!tables) return kErrNoRecord;
    const int16_t target = IdParam(call, 1);
    if (OSErr err = CheckGroupEdit(*tables, target); err != noErr) return err;
    *id = target;
    return EditAndSave(*tables, [&]() -> OSErr {
        if (IsNewId(target))
            if (OSErr err = AddGroupRecord(*tables, target, id); err != noErr) return err;
        // Looked up by *id, which AddGroupRecord has set by now for a new group and which equals
        // the target for an existing one.
        Handle group = GetGroupRecordById(*tables, *id);
        Str255 name;
        TextParam(call, 2, name, kNameMax);
        PutString(group, kGroupNameOffset, name);
        const int16_t owner = IdParam(call, 3);
        // An id that is no live user leaves the present owner in place.
        if (IsLiveUser(*tables, owner))
            Store16BE(RecordBytes(group) + kGroupExtraOffset, static_cast<uint16_t>(owner));
        std::vector<int32_t> members;
        // A missing or non-numeric array leaves the members alone, while an empty numeric array
        // clears them.
        if (call->parameterCount >= 4 && ReadIdArray(call, 4, &members))
            return RebuildMembers(*tables, group, members);
        return OSErr{noErr};
    });
}

} // namespace

void EditUserCommand(CommandCall* call) {
    if (ModuleInUse()) return;
    UserEdit edit = ReadUserEdit(call);
    int16_t id = 0;
    // Has to run before EditUser, because it also sets selfOnly, which decides which fields are
    // written.
    OSErr err = CheckUserEditRight(edit);
    if (err == noErr) err = EditUser(edit, &id);
    // Done ahead of the error return, so the typed password is cleared whether the edit succeeded
    // or not.
    std::memset(edit.password, 0, sizeof edit.password);
    if (err != noErr) return ReportChangeError(call, err);
    StoreLongResult(call, id);
}

void EditGroupCommand(CommandCall* call) {
    if (ModuleInUse()) return;
    int32_t id = 0;
    if (OSErr err = EditGroup(call, &id); err != noErr) return ReportChangeError(call, err);
    StoreLongResult(call, id);
}

void DeleteUserCommand(CommandCall* call) {
    if (ModuleInUse() || !gSecurityManager) return;
    const int16_t id = IdParam(call, 1);
    // The refusal stands unless the condition below lets the call through: the designer and the
    // administrator cannot be deleted, and the caller must be one of the two.
    OSErr err = kErrUserChangeRefused;
    if (id != kDesignerId && id != kAdministratorId && CurrentCaller().designerOrAdmin)
        err = gSecurityManager->DeleteUser(id);
    if (err != noErr) LanguageAlerts().ErrorAlertOS(kAlertChangeFailed, err);
}

void ReadUserCommand(CommandCall* call) {
    if (ModuleInUse()) return;
    const PasswordTables* tables = OurTables();
    const int16_t id = IdParam(call, 1);
    const uint8_t empty[1] = {0};
    std::vector<int32_t> groups;
    Handle record = tables && IsLiveUser(*tables, id) ? GetUserRecordById(*tables, id) : nullptr;
    if (!record) {
        // An unknown or deleted user blanks parameters 2 to 7 ahead of the alert, so the method
        // does not carry on with values left from an earlier read. Parameter 8 keeps what it had.
        SetTextParam(call, 2, empty);
        SetTextParam(call, 3, empty);
        SetTextParam(call, 4, empty);
        SetLongParam(call, 5, 0);
        SetDateParam(call, 6, 0, 0, 0);
        if (call->parameterCount >= 7) StoreIdArray(call, 7, groups);
        LanguageAlerts().ErrorAlertOS(kAlertReadUserFailed, kErrNoRecord);
        return;
    }
    const uint8_t* bytes = RecordBytes(record);
    Str255 text;
    std::memcpy(text, bytes + kUserNameOffset,
                size_t(std::min<uint8_t>(bytes[kUserNameOffset], kNameMax)) + 1);
    SetTextParam(call, 2, text);
    std::memcpy(text, bytes + kUserSecondNameOffset,
                size_t(std::min<uint8_t>(bytes[kUserSecondNameOffset], kNameMax)) + 1);
    SetTextParam(call, 3, text);
    // The password comes back empty; the record holds it in scrambled form.
    SetTextParam(call, 4, empty);
    SetLongParam(call, 5, LoadS16BE(bytes + kUserCounterOffset));
    SetDateParam(call, 6, LoadS16BE(bytes + kUserDateOffset),
                 LoadS16BE(bytes + kUserDateOffset + 2), LoadS16BE(bytes + kUserDateOffset + 4));
    if (call->parameterCount >= 8) SetLongParam(call, 8, LoadS32BE(bytes + kUserExtraOffset));
    if (call->parameterCount >= 7) {
        // Memberships are stored with the groups, so the user's list is found by searching them.
        // This gives direct memberships; a group that contains one of these groups is not
        // followed.
        ForEachGroup(*tables, [&](int32_t group, Handle h) {
            if (HasMember(h, id)) groups.push_back(group);
        });
        StoreIdArray(call, 7, groups);
    }
}

void ReadGroupCommand(CommandCall* call) {
    if (ModuleInUse()) return;
    const PasswordTables* tables = OurTables();
    const int32_t id = IdParam(call, 1);
    Handle group = tables ? GetGroupRecordById(*tables, id) : nullptr;
    std::vector<int32_t> members;
    if (!group) {
        const uint8_t empty[1] = {0};
        SetTextParam(call, 2, empty);
        SetLongParam(call, 3, 0);
        if (call->parameterCount >= 4) StoreIdArray(call, 4, members);
        LanguageAlerts().ErrorAlertOS(kAlertReadGroupFailed, kErrNoRecord);
        return;
    }
    Str255 name;
    GetGroupRecordName(group, name);
    SetTextParam(call, 2, name);
    SetLongParam(call, 3, LoadS16BE(RecordBytes(group) + kGroupExtraOffset));
    if (call->parameterCount < 4) return;
    for (int16_t i = 0; i < MemberCount(group); ++i) {
        const int16_t member = MemberAt(group, i);
        // A member group is passed on by the form of its id alone, while a user must still exist,
        // so the array may be shorter than the stored list. The security manager is not null here,
        // since the group came from the tables it owns.
        if (IsGroupId(member) || gSecurityManager->UserExists(member)) members.push_back(member);
    }
    StoreIdArray(call, 4, members);
}

void ListUsersOrGroupsCommand(CommandCall* call) {
    // Both arrays are checked before either is touched, so a wrong second parameter does not leave
    // the first one emptied.
    if (!ArrayKindAccepted(call, 1, true) || !ArrayKindAccepted(call, 2, false)) return;
    const CommandParameters p = ParametersOf(call);
    // Has to come before the appends, which take a name but no array: they add to the one prepared
    // here. Without tables both arrays end up empty.
    ResizeTextArrayResult(p, 1, 0);
    std::vector<int32_t> ids;
    const PasswordTables* tables = OurTables();
    if (tables && call->commandNumber == kListUsersCommand) {
        for (int list = 0; list < 2; ++list)
            for (int16_t k = 1; k <= tables->userCounts[list]; ++k) {
                const int16_t id = list == 0 ? k : static_cast<int16_t>(-(10 + k));
                Str255 name;
                GetUserRecordName(GetUserRecordById(*tables, id), name);
                // The id is kept when its name went in, so the same index in both arrays refers to
                // the same user.
                if (AppendTextArrayResult(name)) ids.push_back(id);
            }
    } else if (tables) {
        ForEachGroup(*tables, [&](int32_t id, Handle group) {
            Str255 name;
            GetGroupRecordName(group, name);
            if (AppendTextArrayResult(name)) ids.push_back(id);
        });
    }
    StoreIdArray(call, 2, ids);
}

void ChangePasswordCommand(CommandCall* call) {
    if (ModuleInUse() || !gSecurityManager) return;
    Str255 password;
    TextParam(call, 1, password, kCheckedPasswordMax);
    // This token is borrowed and not released here, unlike the one GetUserToken returns below.
    VSecurityToken* token = gSecurityManager->ActingToken();
    if (token && token->ChangePassword(password)) {
        // Asks for the same user's token with the new password and gives the reference straight
        // back. A null answer is accepted and changes nothing here.
        if (VSecurityToken* again =
                gSecurityManager->GetUserToken(token->GetUserId(), password, false))
            again->Release();
    }
    std::memset(password, 0, sizeof password);
}

namespace {

// A built-in dialog shows its form in the running process (its dialog variables are active
// and not suspended): its own password checks are not throttled.
bool BuiltinDialogRunning() {
    const taskuser* process = gCurrentProcessRecord;
    return process && process->dialogFlags2[1] != 0 && process->dialogFlags2[2] == 0;
}

} // namespace

void CheckPasswordCommand(CommandCall* call) {
    bool matches = false;
    if (!ModuleInUse() && gSecurityManager) {
        Str255 password;
        TextParam(call, 2, password, kCheckedPasswordMax);
        VSecurityToken* token = gSecurityManager->GetUserToken(IdParam(call, 1), password, false);
        std::memset(password, 0, sizeof password);
        matches = token != nullptr;
        // What counts is whether a token was given, so the reference is dropped as soon as the
        // answer is noted.
        if (token) token->Release();
        // A failed check is reported with the current tick count, and the manager answers with a
        // delay. Above 0, the process is delayed and yields at once, so the method receives its
        // false only after the wait.
        if (!matches && !BuiltinDialogRunning()) {
            const uint32_t delay = gSecurityManager->NoteFailedPasswordCheck(TickCount());
            if (delay > 0) {
                SetProcessDelay(GetCurrentProcessSlot(), delay);
                YieldNow();
            }
        }
    }
    // Tested this late because the check and its delay apply even when the caller takes no result.
    // With a password module active the answer is false.
    if (!call->result) return;
    call->result->fType = K::kBoolean;
    call->result->uValue.fBoolean = matches;
}

namespace {

// The number of the plug-in whose id this is in the plug-in table, 0 for none.
int16_t PluginOfId(int16_t id, PluginTableEntry* out) {
    // Plug-ins are numbered from 1, which frees 0 for no match. `out` serves as the loop's working
    // entry, so after an answer of 0 it may describe some other plug-in.
    ILanguagePluginTables& plugins = LanguagePluginTables();
    for (int16_t i = 1; i <= plugins.CountPlugins(); ++i)
        if (plugins.GetPlugin(i, out) && out->identifier == id) return i;
    return 0;
}

void PublishOK(int32_t ok) {
    StoreLongKeepingKind(kVariableScopeProcess, kOKVariableName, ok);
}

// The stored value of the group named so: its number in the first list, else minus its number
// in the second (the last match of a list); 0 for the empty name; false for no match.
bool GroupValueOfName(const PasswordTables& tables, const uint8_t* name, int32_t* value) {
    for (int list = 0; list < 2; ++list) {
        int32_t found = 0;
        for (int32_t k = 1; k <= tables.groupCounts[list]; ++k) {
            Str255 groupName;
            GetGroupRecordName(
                GetGroupRecordById(tables, list == 0 ? kGroupIdBase + k : -(kGroupIdBase + k)),
                groupName);
            // The comparison includes the length byte, so a name does not match a longer one that
            // begins with it, and it is exact to the byte. The loop goes on after a match: equal
            // names at numbers 1 and 3 give 3, or -3 in the second list.
            if (std::memcmp(groupName, name, size_t(name[0]) + 1) == 0) found = k;
        }
        if (found != 0) {
            *value = list == 0 ? found : -found;
            return true;
        }
    }
    *value = 0;
    // The empty name is a valid request whose value 0 means no group; an unknown name tells the
    // caller to store nothing.
    return name[0] == 0;
}

// The plug-in's 'grac' resource in the structure, made (4 zero bytes) when it is missing.
Handle PluginAccessResource(CPseudoResFile* structure, int16_t id, bool make) {
    Handle access = structure->Get1Resource(kPluginAccessType, id, true);
    if (access || !make) return access;
    const uint8_t zero[4] = {0, 0, 0, 0};
    if (!structure->AddResourceFromData(zero, sizeof zero, kPluginAccessType, id, 0))
        return nullptr;
    // Fetched again after the add, so a new resource reaches the caller the same way as one that
    // was already there.
    return structure->Get1Resource(kPluginAccessType, id, true);
}

int32_t StoredAccessValue(Handle access) {
    // A missing or too short resource reads as 0, the value for no group.
    if (!access || !*access || GetHandleSize(access) < 4) return 0;
    return LoadS32BE(RecordBytes(access));
}

OSErr StorePluginGroup(int16_t plugin, int16_t id, int32_t value) {
    CPseudoResFile* structure = GetPseudoStructureFile();
    if (!structure) return kErrNoRecord;
    Handle access = PluginAccessResource(structure, id, true);
    // The fallback makes sure that a failure here cannot be reported as noErr.
    if (!access) return gPseudoLastError != noErr ? gPseudoLastError : OSErr{memFullErr};
    if (GetHandleSize(access) < 4) {
        SetHandleSize(access, 4);
        if (MemError() != noErr) return MemError();
    }
    Store32BE(RecordBytes(access), static_cast<uint32_t>(value));
    const OSErr err = WriteStructureResource(access, true);
    // Done before the error test, so the resource becomes purgeable after a failed write as well.
    // The handle is not used afterwards.
    structure->MarkPurgeable(access);
    if (err != noErr) return err;
    // The running table follows once the resource is written, so a failed write leaves the
    // plug-in's value in memory unchanged.
    LanguagePluginTables().SetPluginAccessValue(plugin, value);
    return noErr;
}

} // namespace

void SetPluginGroupCommand(CommandCall* call) {
    // OK starts at 0 so that the early returns below report failure, and becomes 1 after the store
    // succeeds. An unknown plug-in or group name shows no alert; a refused caller or a failed
    // store does.
    PublishOK(0);
    PluginTableEntry entry;
    const int16_t plugin = PluginOfId(IdParam(call, 1), &entry);
    const PasswordTables* tables = gSecurityManager ? gSecurityManager->GetTables() : nullptr;
    if (plugin == 0 || !tables) return;
    if (!CurrentCaller().designerOrAdmin) {
        LanguageAlerts().ErrorAlertOS(kAlertChangeFailed, kErrUserChangeRefused);
        return;
    }
    Str255 name;
    TextParam(call, 2, name, 255);
    int32_t value = 0;
    if (!GroupValueOfName(*tables, name, &value)) return;
    if (OSErr err = StorePluginGroup(plugin, entry.identifier, value); err != noErr) {
        LanguageAlerts().ErrorAlertOS(kAlertChangeFailed, err);
        return;
    }
    PublishOK(1);
}

void PluginGroupCommand(CommandCall* call) {
    PluginTableEntry entry;
    const int16_t plugin = PluginOfId(IdParam(call, 1), &entry);
    Str255 name = {0};
    CPseudoResFile* structure = GetPseudoStructureFile();
    const PasswordTables* tables = gSecurityManager ? gSecurityManager->GetTables() : nullptr;
    if (plugin != 0 && structure && tables) {
        // Passing false for `make` keeps a read from creating the resource.
        const int32_t stored =
            StoredAccessValue(PluginAccessResource(structure, entry.identifier, false));
        // Turns the stored number back into a group id: 3 gives kGroupIdBase + 3, and -3 gives
        // -(kGroupIdBase + 3). The sum is made in 64 bits so that an extreme stored value cannot
        // wrap, and the range test then drops what a 32-bit id cannot hold.
        const int64_t group = stored > 0   ? int64_t{kGroupIdBase} + stored
                              : stored < 0 ? int64_t{stored} - kGroupIdBase
                                           : 0;
        if (group != 0 && group >= INT32_MIN && group <= INT32_MAX)
            GetGroupRecordName(GetGroupRecordById(*tables, static_cast<int32_t>(group)), name);
    }
    Handle text = NewHandle(name[0]);
    if (text && name[0] > 0) std::memcpy(*text, name + 1, name[0]);
    StoreTextInResultCell(ParametersOf(call), text);
    // The handle stays this command's to free, after the result cell has been given its text.
    if (text) DisposeHandle(text);
    // OK tells whether the plug-in was found. A known plug-in without a group gives 1 and an empty
    // name.
    PublishOK(plugin != 0 ? 1 : 0);
}

void PluginListCommand(CommandCall* call) {
    // Here the ids go to parameter 1 and the names to parameter 2, the reverse of the user and
    // group lists.
    if (!ArrayKindAccepted(call, 1, false) || !ArrayKindAccepted(call, 2, true)) return;
    ILanguagePluginTables& plugins = LanguagePluginTables();
    std::vector<int32_t> ids;
    ResizeTextArrayResult(ParametersOf(call), 2, 0);
    for (int16_t i = 1; i <= plugins.CountPlugins(); ++i) {
        PluginTableEntry entry;
        Str255 name = {0};
        // A plug-in whose entry or name cannot be read is skipped in both arrays, which keeps
        // their indexes in step.
        if (plugins.GetPlugin(i, &entry) && plugins.GetPluginName(i, name) &&
            AppendTextArrayResult(name))
            ids.push_back(entry.identifier);
    }
    StoreIdArray(call, 1, ids);
}
