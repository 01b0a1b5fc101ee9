// The twelve steps of the structure check, the method and form checks they share, the table
// walk and the login that may precede a check. Every count a resource states is checked
// against the resource's size before an entry is read: an entry past the end is damage.
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/StoredFields.h>

#include <algorithm>
#include <cstring>

#include "access/AccessServices.h"
#include "access/Login.h"
#include "access/PasswordModule.h"
#include "access/PasswordTables.h"
#include "access/VSecurityManager.h"
#include "access/VSecurityToken.h"
#include "dbfiles/DbFilesDialogs.h"
#include "dbfiles/OldFormObjects.h"
#include "dbfiles/PseudoResFile.h"
#include "dbfiles/PseudoResSwap.h"
#include "dbfiles/PseudoResources.h"
#include "dbfiles/ScrambleKeys.h"
#include "dbfiles/StructureOpen.h"
#include "maintenance/MaintenanceServices.h"
#include "maintenance/ResourceCopy.h"
#include "maintenance/StructureCheck.h"
#include "maintenance/StructureCheckSupport.h"
#include "storage/DataFile.h"
#include "toolbox/core/ByteCharBoundary.h"

using namespace structure_check;

namespace {

using Bytes = std::vector<uint8_t>;

const unsigned char* P(const std::string& text, unsigned char (&buffer)[256]) {
    ToPString(text, buffer, 255);
    return buffer;
}

std::string StepText(int16_t item) {
    return Text(kCheckStepTextsList, item);
}

void Title(StructureCheckContext& c, int16_t checkItem) {
    LogStructureCheckLine(c, "");
    LogStructureCheckLine(c, StepText(int16_t(checkItem + (c.repair ? 1 : 0))));
    StructureCheckProgress(0, 1, c);
}

void RootMessage(StructureCheckContext& c, ResType type, int16_t id, int16_t nameItem,
                 bool damaged) {
    unsigned char name[256];
    ReportStructureProblem(c, type, id, P(StepText(nameItem), name),
                           damaged ? kMsgDamaged : kMsgSound, 0);
    if (damaged) {
        Mark(c, type, id);
        c.structureOK = 0;
    }
}

// Copies the visited resource out of the handle with its attributes (repair); the handle is
// consumed.
void KeepSound(StructureCheckContext& c, Handle* h, const ResourceAttributes& attributes,
               ResType type, int16_t id) {
    if (Writing(c))
        CopyResourceToNewFile(h, attributes, type, id, c);
    else if (*h) {
        DisposeHandle(*h);
        *h = nullptr;
    }
}

void Drop(Handle* h) {
    if (*h) DisposeHandle(*h);
    *h = nullptr;
}

// The map lists the resource: an optional root that is absent ends its step quietly.
bool Exists(StructureCheckContext& c, ResType type, int16_t id) {
    const ResourceTableEntry* e = LookUpResourceEntry(type, id, c);
    return e && e->state == 0;
}

bool Progress(StructureCheckContext& c, int32_t current, int32_t total) {
    return StructureCheckProgress(current, total, c) == 0 && c.result == 0;
}

} // namespace

// --- the resource map ---

namespace {

int16_t MapProgress(int32_t done, int32_t total, void* context) {
    return StructureCheckProgress(done, total, *static_cast<StructureCheckContext*>(context)) != 0
               ? int16_t(1)
               : int16_t(0);
}

} // namespace

void CheckResourceMap(StructureCheckContext& c) {
    LogStructureCheckLine(c, "");
    LogStructureCheckLine(c, StepText(1));
    CPseudoResFile* file = PseudoFindResFile(c.oldFile);
    const bool blocks = file && file->CheckAllocation(MapProgress, &c);
    if (c.result != 0) return;
    if (!blocks) c.structureOK = 0;
    if (!blocks || c.verbose) {
        LogStructureCheckLine(c, StepText(2));
        LogStructureCheckLine(c, StepText(blocks ? 4 : 5));
    }
    bool duplicates = false;
    if (blocks) {
        Handle list = PseudoFindDuplicateIDs(c.oldFile, MapProgress, &c);
        if (!list && gPseudoLastError != noErr) {
            c.result = gPseudoLastError;
            return;
        }
        const Bytes b = BytesOf(list);
        if (list) DisposeHandle(list);
        duplicates = b.size() >= size_t(kPseudoResourceRecordSize);
        if (duplicates) c.structureOK = 0;
        if (duplicates || c.verbose) LogStructureCheckLine(c, StepText(3));
        if (c.verbose)
            for (size_t at = 0; at + kPseudoResourceRecordSize <= b.size();
                 at += kPseudoResourceRecordSize)
                ReportStructureProblem(c, LoadU32BE(b.data() + at), LoadS16BE(b.data() + at + 4),
                                       nullptr, kMsgDuplicate, 0);
    }
    LogStructureCheckLine(c, StepText(blocks && !duplicates ? 6 : 7));
}

// --- the password tables ---

namespace {

struct PasswordTable {
    bool missing = false;
    bool sound = false;
    Bytes plain;
    int32_t header = 6, userSize = kUserRecordSize;
    int16_t users = 0, groups = 0;
};

PasswordTable ReadPasswordTableResource(StructureCheckContext& c, int16_t id) {
    PasswordTable t;
    Handle h = VisitResource(kPAKz, id, nullptr, 0, 0, c, nullptr);
    if (!h) {
        t.missing = true;
        return t;
    }
    t.plain = BytesOf(h);
    DisposeHandle(h);
    if (t.plain.empty()) {
        t.sound = true;
        return t;
    }
    if (t.plain.size() <= size_t(kLegacyUnscrambledAbove))
        ScrambleWithKey(t.plain.data(), int32_t(t.plain.size()), GetPasswordTableKey());
    FieldReader r(t.plain.data(), t.plain.size());
    if (r.LoadU16BE(0) == kPasswordTableMark) {
        t.users = r.LoadS16BE(2);
        t.groups = r.LoadS16BE(4);
    } else {
        t.header = kOldPasswordTableHeaderSize;
        t.userSize = kOldUserRecordSize;
        t.users = r.LoadS16BE(0);
        t.groups = r.LoadS16BE(2);
    }
    return t;
}

int16_t UserId(int list, int k) {
    return int16_t(list == 0 ? k : -(10 + k));
}
int16_t GroupId(int list, int k) {
    return int16_t(list == 0 ? kGroupIdBase + k : -(kGroupIdBase + k));
}

// The group records from the end of the user records: counts that agree, members that are
// users or groups of the tables, records inside the resource that end exactly at its end.
void CheckGroupRecords(PasswordTable& t, const PasswordTable (&both)[2]) {
    if (t.users < 0 || t.groups < 0) return;
    int64_t at = int64_t(t.header) + int64_t(t.users) * t.userSize;
    const int64_t size = int64_t(t.plain.size());
    if (at > size) return;
    FieldReader r(t.plain.data(), t.plain.size());
    auto known = [&](int16_t member) {
        for (int list = 0; list < 2; ++list) {
            const PasswordTable& o = both[list];
            for (int k = 1; k <= std::max<int>(o.users, 0); ++k)
                if (member == UserId(list, k)) return true;
            for (int k = 1; k <= std::max<int>(o.groups, 0); ++k)
                if (member == GroupId(list, k)) return true;
        }
        return false;
    };
    for (int g = 0; g < t.groups; ++g) {
        if (!r.Fits(size_t(at), 38)) return;
        const int16_t n = r.LoadS16BE(size_t(at));
        if (n < 0 || r.LoadS16BE(size_t(at + 34)) != n) return;
        if (!r.Fits(size_t(at + 38), size_t(n) * 2)) return;
        for (int m = 0; m < n; ++m)
            if (!known(r.LoadS16BE(size_t(at + 38 + 2 * m)))) return;
        at += 38 + 2 * int64_t(n);
    }
    t.sound = at == size;
}

// The replacement first table: the Designer's name and password from the old first record,
// else a new password from the operator; false when the operator cancelled.
bool BuildResetTable(StructureCheckContext& c, Bytes* out) {
    *out = BytesOf(c.replacements[kReplacePasswords0]);
    if (out->size() < size_t(6 + kUserRecordSize)) return false;
    uint8_t* user = out->data() + 6;
    if (!c.designer.empty()) {
        std::memcpy(user + kUserNameOffset, c.designer.data() + kUserNameOffset, kUserNameField);
        std::memcpy(user + kUserPasswordOffset, c.designer.data() + kUserPasswordOffset,
                    kUserPasswordField);
        user[kUserNameOffset] = std::min<uint8_t>(user[kUserNameOffset], kUserNameField - 1);
        user[kUserPasswordOffset] = std::min<uint8_t>(user[kUserPasswordOffset], kPasswordMax);
    } else {
        Str255 typed = {0};
        if (!MaintenanceWindowServices().AskNewDesignerPassword(typed) || typed[0] == 0) {
            std::memset(typed, 0, sizeof typed);
            return false;
        }
        typed[0] = std::min<uint8_t>(typed[0], kPasswordMax);
        unsigned char stored[256];
        ScramblePassword(stored, typed);
        std::memcpy(user + kUserPasswordOffset, stored, size_t(stored[0]) + 1);
        std::memset(typed, 0, sizeof typed);
        std::memset(stored, 0, sizeof stored);
    }
    ScrambleWithKey(out->data(), int32_t(out->size()), GetPasswordTableKey());
    return true;
}

} // namespace

void CheckPasswordTables(StructureCheckContext& c) {
    LogStructureCheckLine(c, "");
    LogStructureCheckLine(c, StepText(8));
    PasswordTable t[2];
    t[0] = ReadPasswordTableResource(c, 0);
    Progress(c, 1, 2);
    t[1] = ReadPasswordTableResource(c, 1);
    Progress(c, 2, 2);
    // The Designer's record is taken by position whenever the resource holds one.
    if (!t[0].missing && t[0].plain.size() >= size_t(t[0].header + kUserNameOffset + 1)) {
        const size_t at = size_t(t[0].header);
        const size_t n = std::min<size_t>(size_t(kUserRecordSize), t[0].plain.size() - at);
        if (n >= size_t(kUserPasswordOffset + kUserPasswordField)) {
            c.designer.assign(size_t(kUserRecordSize), 0);
            std::memcpy(c.designer.data(), t[0].plain.data() + at, n);
        }
    }
    for (PasswordTable& table : t)
        if (!table.missing && !table.plain.empty()) CheckGroupRecords(table, t);
    for (PasswordTable& table : t)
        std::fill(table.plain.begin(), table.plain.end(), uint8_t(0));
    const bool bothSound = t[0].sound && t[1].sound;
    if (!bothSound) c.structureOK = 0;
    LogStructureCheckLine(c, StepText(bothSound ? 10 : 11));
    LogStructureCheckLine(c, "");
    if (c.result != 0) return;
    if (!bothSound && (t[0].missing || t[1].missing)) {
        c.result = kCheckMissingRoot;
        c.structureOK = 0;
        return;
    }
    c.passwordsReset = uint8_t(!bothSound && c.repair);
    if (Writing(c)) CopyPasswordTables(c);
}

void CopyPasswordTables(StructureCheckContext& c) {
    if (c.passwordsReset) {
        Bytes table;
        if (!BuildResetTable(c, &table)) {
            std::fill(table.begin(), table.end(), uint8_t(0));
            c.result = kCheckStopped;
            return;
        }
        WriteBytes(c, kPAKz, 0, table);
        std::fill(table.begin(), table.end(), uint8_t(0));
        Bytes empty = BytesOf(c.replacements[kReplacePasswords1]);
        ScrambleWithKey(empty.data(), int32_t(empty.size()), GetPasswordTableKey());
        WriteBytes(c, kPAKz, 1, empty);
    } else {
        for (int16_t id : {0, 1}) {
            Handle h = nullptr;
            CopyResourceToNewFile(&h, {}, kPAKz, id, c);
        }
    }
    LogStructureCheckLine(c, StepText(c.passwordsReset ? 16 : 17));
}

// --- the choice lists ---

void CheckChoiceLists(StructureCheckContext& c) {
    Title(c, 18);
    unsigned char name[256];
    ResourceAttributes rootAttributes;
    Handle root = VisitResource(kLEKz, 0, P(StepText(20), name), 0, 0, c, &rootAttributes);
    const Bytes b = BytesOf(root);
    const int32_t count = b.size() >= 2 ? LoadS16BE(b.data()) : -1;
    if (!root || count < 0 || int64_t(b.size()) < 6 + 34 * int64_t(count)) {
        Drop(&root);
        ReportStructureProblem(c, kLEKz, 0, name, c.repair ? kMsgChanged : kMsgDamaged, 0);
        Mark(c, kLEKz, 0);
        c.structureOK = 0;
        if (c.repair) WriteReplacement(c, kReplaceListDirectory, kLEKz, 0);
        return;
    }
    int32_t sound = 0;
    for (int32_t i = 0; i < count && c.result == 0; ++i) {
        const size_t at = 6 + 34 * size_t(i);
        const int16_t id = LoadS16BE(b.data() + at + 32);
        unsigned char entryName[256];
        P(NameAt(b, at, 32), entryName);
        const ResType type =
            PseudoGetResourceSize(kENKz, id) > 0 || FindResourceEntry(kENKz, id, c).type == kENKz
                ? kENKz
                : kList;
        ResourceAttributes attributes;
        Handle list = VisitResource(type, id, entryName, kLEKz, 0, c, &attributes);
        if (list) {
            ++sound;
            KeepSound(c, &list, attributes, type, id);
        } else if (c.repair) {
            WriteReplacement(c, kReplaceChoiceList, type, id);
        }
        if (!Progress(c, i + 1, count)) break;
    }
    if (Writing(c)) CopyResourceToNewFile(&root, rootAttributes, kLEKz, 0, c);
    Drop(&root);
    LogSummary(c, c.repair ? 23 : 22, count, sound);
    RootMessage(c, kLEKz, 0, 20, sound != count);
    LogUnreferencedCount(c, 21, UnreferencedPass(c, {kList, kENKz}));
}

// --- the menu bars ---

namespace {

// A menu's item count fits its size.
bool MenuFits(const Bytes& b) {
    if (b.size() < 24) return false;
    const int16_t items = LoadS16BE(b.data());
    return items >= 0 && int64_t(b.size() - 24) / 86 >= items;
}

void CheckMenuBar(StructureCheckContext& c, int16_t barId, int32_t* bars, int32_t* barsSound,
                  int32_t* menus, int32_t* menusSound) {
    ++*bars;
    unsigned char name[256];
    ResourceAttributes barAttributes;
    Handle bar = VisitResource(kBAKz, barId, P(StepText(27), name), kLIBA, 0, c, &barAttributes);
    const Bytes b = BytesOf(bar);
    if (!bar || b.size() < 2 || LoadS16BE(b.data()) < 0 ||
        int64_t(b.size()) < 12 + 6 * int64_t(LoadS16BE(b.data()))) {
        Drop(&bar);
        c.structureOK = 0;
        Mark(c, kBAKz, barId);
        if (c.repair) {
            WriteReplacement(c, kReplaceMenuBar, kBAKz, barId);
            ReportStructureProblem(c, kBAKz, barId, name, kMsgReplaced, 0);
        } else {
            ReportStructureProblem(c, kBAKz, barId, name, kMsgDamaged, 0);
        }
        return;
    }
    ++*barsSound;
    const int16_t count = LoadS16BE(b.data());
    int32_t sound = 0;
    for (int16_t i = 0; i < count && c.result == 0; ++i) {
        ++*menus;
        const int16_t menuId = LoadS16BE(b.data() + 12 + 6 * size_t(i));
        ResourceAttributes attributes;
        Handle menu = VisitResource(kMEN4, menuId, nullptr, kBAKz, barId, c, &attributes);
        if (menu) {
            Bytes m = BytesOf(menu);
            ResourceTableEntry& e = FindResourceEntry(kMEN4, menuId, c);
            if (m.size() >= 3) {
                unsigned char own[256];
                P(NameAt(m, 2, 64), own);
                e.name[0] = uint8_t(std::min<int>(own[0], kEntryNameMax));
                for (int k = 1; k <= e.name[0]; ++k)
                    e.name[k] = own[k] < 32 ? '?' : own[k];
            }
            const bool fits = MenuFits(m);
            if (fits) ++sound;
            if (c.passwordsReset) {
                if (!fits) {
                    c.result = kCheckDamaged;
                } else {
                    const int16_t items = LoadS16BE(m.data());
                    bool changed = false;
                    for (int16_t k = 0; k < items; ++k) {
                        uint8_t* item = m.data() + 24 + 86 * size_t(k);
                        if (LoadU16BE(item + 70) || LoadU16BE(item + 72)) {
                            LogStructureCheckLine(
                                c, Fill(StepText(13),
                                        {NameAt(m, 24 + 86 * size_t(k), 64), NameAt(m, 2, 64)}));
                            changed = true;
                        }
                        Store16BE(item + 70, 0);
                        Store16BE(item + 72, 0);
                    }
                    if (changed) {
                        Drop(&menu);
                        menu = HandleOf(m);
                    }
                }
            }
            KeepSound(c, &menu, attributes, kMEN4, menuId);
            Drop(&menu);
        } else {
            c.structureOK = 0;
            if (c.repair) {
                WriteReplacement(c, kReplaceMenu, kMEN4, menuId);
                ReportStructureProblem(c, kMEN4, menuId, nullptr, kMsgReplaced, 0);
            }
        }
    }
    *menusSound += sound;
    KeepSound(c, &bar, barAttributes, kBAKz, barId);
    Drop(&bar);
    if (sound != count) {
        ReportStructureProblem(c, kBAKz, barId, name, kMsgDamaged, 0);
        c.structureOK = 0;
    }
}

} // namespace

void CheckMenuBars(StructureCheckContext& c) {
    Title(c, 24);
    unsigned char name[256];
    ResourceAttributes rootAttributes;
    Handle root = Exists(c, kLIBA, 0)
                      ? VisitResource(kLIBA, 0, P(StepText(26), name), 0, 0, c, &rootAttributes)
                      : nullptr;
    if (!root) return;
    const Bytes b = BytesOf(root);
    const int32_t stated = b.size() >= 2 ? LoadS16BE(b.data()) : 0;
    int32_t bars = 0, barsSound = 0, menus = 0, menusSound = 0;
    bool missing = false;
    for (int32_t i = 1; i <= stated && c.result == 0; ++i) {
        // A slot past the resource's end is damage, never read.
        if (size_t(2 * i) + 2 > b.size()) {
            missing = true;
            break;
        }
        const int16_t id = LoadS16BE(b.data() + 2 * size_t(i));
        if (id == -1) continue;
        const int32_t before = barsSound;
        CheckMenuBar(c, id, &bars, &barsSound, &menus, &menusSound);
        if (barsSound == before) missing = true;
        if (!Progress(c, i, stated)) break;
    }
    if (stated < 0) missing = true;
    if (Writing(c)) CopyResourceToNewFile(&root, rootAttributes, kLIBA, 0, c);
    Drop(&root);
    LogSummary(c, c.repair ? 33 : 32, menus, menusSound);
    LogSummary(c, c.repair ? 31 : 30, bars, barsSound);
    if (c.verbose || missing) RootMessage(c, kLIBA, 0, 26, missing);
    LogUnreferencedCount(c, 28, UnreferencedPass(c, {kMEN4}));
    LogUnreferencedCount(c, 29, UnreferencedPass(c, {kBAKz}));
}

// --- the database methods and the project method list ---

void CheckDatabaseMethods(StructureCheckContext& c) {
    Title(c, 34);
    unsigned char name[256];
    ResourceAttributes rootAttributes;
    Handle root = Exists(c, kDBPR, 0)
                      ? VisitResource(kDBPR, 0, P(StepText(36), name), 0, 0, c, &rootAttributes)
                      : nullptr;
    Bytes b = BytesOf(root);
    Drop(&root);
    if (b.empty() && !c.repair) {
        LogSummary(c, 37, 0, 0);
        LogStructureCheckLine(c, "");
        return;
    }
    if (b.empty()) b.assign(20, 0xFF);
    int32_t total = 0, sound = 0;
    const int32_t slots = int32_t(b.size() / 2);
    for (int32_t i = 0; i < slots && c.result == 0; ++i) {
        const int16_t id = LoadS16BE(b.data() + 2 * size_t(i));
        if (id == -1 || id == 0) continue;
        ++total;
        unsigned char methodName[256];
        P(Text(kDatabaseMethodNamesList, int16_t(i + 2)), methodName);
        if (CheckMethod(id, methodName, kDBPR, 0, c) == 0) ++sound;
        if (!Progress(c, i + 1, slots)) break;
    }
    WriteBytes(c, kDBPR, 0, b, rootAttributes);
    LogSummary(c, c.repair ? 38 : 37, total, sound);
    RootMessage(c, kDBPR, 0, 36, sound != total);
}

void CheckProjectMethodList(StructureCheckContext& c) {
    Title(c, 39);
    unsigned char name[256];
    ResourceAttributes rootAttributes;
    Handle root = Exists(c, kTPKz, 0)
                      ? VisitResource(kTPKz, 0, P(StepText(41), name), 0, 0, c, &rootAttributes)
                      : nullptr;
    if (!root) return;
    Bytes b = BytesOf(root);
    Drop(&root);
    const int32_t records = int32_t(b.size() / 44);
    int32_t sound = 0;
    for (int32_t i = 0; i < records && c.result == 0; ++i) {
        uint8_t* r = b.data() + 44 * size_t(i);
        const std::string recordName = NameAt(b, 44 * size_t(i), 32);
        if (c.passwordsReset) {
            if (LoadU16BE(r + 38) || LoadU16BE(r + 40))
                LogStructureCheckLine(c, Fill(StepText(12), {recordName}));
            Store16BE(r + 38, 0);
            Store16BE(r + 40, 0);
        }
        unsigned char methodName[256];
        if (CheckMethod(LoadS16BE(r + 32), P(recordName, methodName), kTPKz, 0, c) == 0) ++sound;
        if (!Progress(c, i + 1, records)) break;
    }
    WriteBytes(c, kTPKz, 0, b, rootAttributes);
    LogSummary(c, c.repair ? 43 : 42, records, sound);
    RootMessage(c, kTPKz, 0, 41, sound != records);
}

// --- the picture library and the help messages ---

void CheckPictureLibrary(StructureCheckContext& c) {
    Title(c, 48);
    unsigned char name[256];
    ResourceAttributes rootAttributes;
    Handle root = Exists(c, kPICn, 128)
                      ? VisitResource(kPICn, 128, P(StepText(50), name), 0, 0, c, &rootAttributes)
                      : nullptr;
    int32_t total = 0, sound = 0;
    bool damagedCount = false;
    if (root) {
        const Bytes b = BytesOf(root);
        const int32_t count = b.size() >= 2 ? LoadS16BE(b.data()) : -1;
        for (int32_t i = 0; i < count && c.result == 0; ++i) {
            const size_t at = 2 + 34 * size_t(i);
            if (at + 34 > b.size()) {
                damagedCount = true;
                break;
            }
            ++total;
            const int16_t id = LoadS16BE(b.data() + at + 32);
            unsigned char entryName[256];
            ResourceAttributes attributes;
            Handle picture = VisitResource(kPICT, id, P(NameAt(b, at, 32), entryName), kPICn, 128,
                                           c, &attributes);
            if (picture) {
                ++sound;
                KeepSound(c, &picture, attributes, kPICT, id);
            } else if (c.repair) {
                WriteReplacement(c, kReplacePicture, kPICT, id);
                ReportStructureProblem(c, kPICT, id, entryName, kMsgReplaced, 0);
            }
            if (!Progress(c, i + 1, count)) break;
        }
        if (count < 0) damagedCount = true;
        if (Writing(c)) CopyResourceToNewFile(&root, rootAttributes, kPICn, 128, c);
        Drop(&root);
    }
    const int32_t unreferenced = UnreferencedPass(c, {kPICT});
    const bool damaged = sound != total || damagedCount;
    LogSummary(c, c.repair ? 52 : 51, total, sound);
    RootMessage(c, kPICn, 128, 50, damaged);
    LogUnreferencedCount(c, 53, unreferenced);
}

void CheckHelpMessages(StructureCheckContext& c) {
    Title(c, 54);
    unsigned char name[256];
    ResourceAttributes rootAttributes;
    Handle root = Exists(c, kLiHe, 0)
                      ? VisitResource(kLiHe, 0, P(StepText(56), name), 0, 0, c, &rootAttributes)
                      : nullptr;
    int32_t total = 0, sound = 0;
    if (root) {
        const Bytes b = BytesOf(root);
        const int32_t count = int32_t(b.size() / 18);
        for (int32_t i = 0; i < count && c.result == 0; ++i) {
            ++total;
            const size_t at = 18 * size_t(i);
            const int16_t id = LoadS16BE(b.data() + at + 16);
            unsigned char entryName[256];
            ResourceAttributes attributes;
            Handle help =
                VisitResource(kHEKz, id, P(NameAt(b, at, 16), entryName), kLiHe, 0, c, &attributes);
            if (help) {
                ++sound;
                KeepSound(c, &help, attributes, kHEKz, id);
            } else if (c.repair) {
                WriteReplacement(c, kReplaceHelp, kHEKz, id);
                ReportStructureProblem(c, kHEKz, id, entryName, kMsgReplaced, 0);
            }
            if (!Progress(c, i + 1, count)) break;
        }
        if (Writing(c)) CopyResourceToNewFile(&root, rootAttributes, kLiHe, 0, c);
        Drop(&root);
    }
    const int32_t unreferenced = UnreferencedPass(c, {kHEKz});
    LogSummary(c, c.repair ? 58 : 57, total, sound);
    RootMessage(c, kLiHe, 0, 56, sound != total);
    LogUnreferencedCount(c, 59, unreferenced);
}

// --- methods ---

namespace {

// 0 or the method check's answer for a method's bytes (the byte-order test included).
int16_t TestMethod(StructureCheckContext& c, int16_t id, Handle method) {
    if (c.swapResources) {
        // A swapped copy, thrown away: only whether the layout holds is of interest.
        Bytes copy = BytesOf(method);
        SwapResourceToNative(true, kCCKz, int32_t(copy.size()), copy.data());
        if (gSwapOverrun) return kMsgByteOrder;
    }
    return StructureCheckLanguage().CheckMethodResource(*c.db, id, method);
}

} // namespace

int16_t CheckMethod(int16_t id, const unsigned char* name, ResType referrerType, int16_t referrerId,
                    StructureCheckContext& c) {
    if (c.noMethods) return 0;
    ResourceAttributes attributes;
    Handle method = VisitResource(kCCKz, id, name, referrerType, referrerId, c, &attributes);
    if (!method) {
        c.structureOK = 0;
        if (c.repair && c.result == 0) {
            WriteReplacement(c, kReplaceMethod, kCCKz, id);
            ReportStructureProblem(c, kCCKz, id, name, kMsgReplaced, 0);
        }
        return kMethodMissing;
    }
    const int16_t answer = TestMethod(c, id, method);
    if (answer != 0) {
        ReportStructureProblem(c, kCCKz, id, name, answer, 0);
        Mark(c, kCCKz, id);
        c.structureOK = 0;
        Drop(&method);
        if (c.repair) {
            WriteReplacement(c, kReplaceMethod, kCCKz, id);
            ReportStructureProblem(c, kCCKz, id, name, kMsgReplaced, 0);
        }
        return answer;
    }
    if (c.repair) {
        if (Handle renumbered = RenumberPluginTokens(method)) {
            Drop(&method);
            method = renumbered;
            ReportStructureProblem(c, kCCKz, id, name, kMsgChanged, 0);
        }
    }
    KeepSound(c, &method, attributes, kCCKz, id);
    Drop(&method);
    return 0;
}

Handle RenumberPluginTokens(Handle method) {
    Bytes b = BytesOf(method);
    FieldReader r(b.data(), b.size());
    const int16_t count = r.LoadS16BE(8);
    if (!r.ok() || count >= 0) return nullptr;
    IStructureCheckLanguage& language = StructureCheckLanguage();
    bool changed = false;
    size_t at = 10;
    for (int32_t i = 0; i < -int32_t(count); ++i) {
        const int16_t length = r.LoadS16BE(at);
        if (!r.ok() || length < 16 || !r.Fits(at + 2, size_t(length))) return nullptr;
        uint8_t* line = b.data() + at + 2;
        std::vector<std::pair<int32_t, uint8_t>> tokens;
        language.LineTokens(line, length, &tokens);
        for (const auto& [tokenAt, kind] : tokens) {
            if (kind != 22 || !FieldFits(size_t(length), size_t(tokenAt), 8)) continue;
            uint8_t* t = line + tokenAt;
            if (t[2] == 5 && t[3] == 2 && LoadU16BE(t + 4) == 12256 && LoadS16BE(t + 6) > 205) {
                Store16BE(t + 4, 13000);
                Store16BE(t + 6, uint16_t(LoadS16BE(t + 6) - 205));
                changed = true;
            }
        }
        at += 2 + size_t(length);
    }
    return changed ? HandleOf(b) : nullptr;
}

// --- the tables, their forms and methods ---

namespace {

constexpr int32_t kTableEntriesAt = 78;
constexpr int32_t kTableEntrySize = 14;
constexpr int32_t kFieldsAt = 30;
constexpr int32_t kFieldSize = 66;
constexpr uint8_t kSubtableFieldType = 7;
constexpr int32_t kFormEntrySize = 270;

} // namespace

void CheckObjectMethod(FormCheck& f, int16_t id) {
    StructureCheckContext& c = *f.c;
    if (id == 0) return;
    ++c.objectMethods;
    if (c.noMethods) {
        ++c.objectMethodsSound;
        return;
    }
    unsigned char name[256];
    P(PText(f.name) + ".", name);
    if (CheckMethod(id, name, kFOKz, f.formId, c) == 0) ++c.objectMethodsSound;
}

namespace {

uint32_t Load32(const uint8_t* p, bool swapped) {
    return swapped ? LoadU32LE(p) : LoadU32BE(p);
}

// Walks a chunk group's contents [at, end): false when the form cannot be read.
bool WalkChunks(FormCheck& f, const Bytes& b, size_t at, size_t end, bool swapped, int depth) {
    if (depth > kFormGroupNestingLimit) return false;
    while (at < end) {
        if (!FieldFits(end, at, 8)) return false;
        const uint32_t id = Load32(b.data() + at, swapped);
        const uint32_t size = Load32(b.data() + at + 4, swapped);
        const size_t data = at + 8;
        if (!FieldFits(end, data, size)) return false;
        if (id == FourCharCodeOf("FORM") || id == FourCharCodeOf("LIST") ||
            id == FourCharCodeOf("CAT ")) {
            if (size < 4) return false;
            const uint32_t kind = Load32(b.data() + data, swapped);
            if (kind != FourCharCodeOf("LAYO") && kind != FourCharCodeOf("OBJG") &&
                kind != FourCharCodeOf("OBJS"))
                return false;
            if (!WalkChunks(f, b, data + 4, data + size, swapped, depth + 1)) return false;
        } else if (id == FourCharCodeOf("FILD") || id == FourCharCodeOf("VAR ")) {
            if (size < 16) return false;
            const uint8_t* p = b.data() + data;
            CheckObjectMethod(f, swapped ? LoadS16LE(p + 14) : LoadS16BE(p + 14));
        } else if (id == FourCharCodeOf("GDTL")) {
            std::vector<int16_t> ids;
            if (!StructureCheckForms().ListBoxMethodIds(b.data() + at, int32_t(end - at), swapped,
                                                        &ids))
                return false;
            for (int16_t m : ids)
                CheckObjectMethod(f, m);
        }
        at = data + size + (size & 1);
        if (f.c->result != 0) return true;
    }
    return at == end || at == end + 1;
}

// The word the walk hands over as an object's variable kind is where a field or an active
// object of the older format keeps its object method id.
int16_t OldFormObjectMethod(int16_t method, const unsigned char*, int32_t, void* context, void*) {
    FormCheck& f = *static_cast<FormCheck*>(context);
    if (f.c->result == 0) CheckObjectMethod(f, method);
    return 0;
}

// The walk tests the layout and visits every object method.
bool CheckOldForm(FormCheck& f, Handle form) {
    return WalkOldFormObjects(form, 0, OldFormObjectMethod, &f, nullptr);
}

} // namespace

bool CheckForm(int16_t formId, int16_t formListId, const unsigned char* name,
               StructureCheckContext& c) {
    ++c.forms;
    ResourceAttributes attributes;
    Handle form = VisitResource(kFOKz, formId, name, kTFKz, formListId, c, &attributes);
    auto replace = [&](bool report) {
        c.structureOK = 0;
        Mark(c, kFOKz, formId);
        if (report) ReportStructureProblem(c, kFOKz, formId, name, kMsgDamaged, 0);
        if (c.repair && c.result == 0) {
            WriteReplacement(c, kReplaceForm, kFOKz, formId);
            ReportStructureProblem(c, kFOKz, formId, name, kMsgReplaced, 0);
        }
        return false;
    };
    if (!form) return replace(false);
    const Bytes b = BytesOf(form);
    FormCheck f{&c, formId, name};
    bool readable = false;
    bool older = false;
    if (b.size() >= 12 && (LoadU32BE(b.data()) == FourCharCodeOf("FORM") ||
                           LoadU32LE(b.data()) == FourCharCodeOf("FORM"))) {
        readable = WalkChunks(f, b, 0, b.size(), LoadU32LE(b.data()) == FourCharCodeOf("FORM"), 0);
    } else {
        older = true;
        readable = CheckOldForm(f, form);
    }
    if (!readable) {
        Drop(&form);
        return replace(true);
    }
    ++c.formsSound;
    const bool convert = older && c.updateOldForms && Writing(c);
    KeepSound(c, &form, attributes, kFOKz, formId);
    Drop(&form);
    // Converted in the new file once copied: a conversion that fails leaves the copy as it is.
    if (convert && c.result == 0)
        StructureCheckForms().ConvertOldForm(formId, c.oldFile, c.newFile);
    return true;
}

namespace {

// Damage to a table descriptor has no replacement: a repair copies what it can and the new file
// keeps the damage.
void DamageKept(StructureCheckContext& c) {
    c.structureOK = 0;
    if (c.repair) c.damageKept = 1;
}

// A table's form list: every form and its method checked, the list's defaults in range, the
// passwords reset when asked. Whether the list was found (a missing one is replaced in a repair).
bool CheckTableFormList(int16_t formListId, int16_t descriptorId, const unsigned char* name,
                        StructureCheckContext& c) {
    bool found = false;
    unsigned char listName[256];
    P(StepText(80), listName);
    ResourceAttributes listAttributes;
    Handle list =
        VisitResource(kTFKz, formListId, listName, kFIKz, descriptorId, c, &listAttributes);
    Bytes l = BytesOf(list);
    Drop(&list);
    if (l.size() < 6) {
        c.structureOK = 0;
        ReportStructureProblem(c, kTFKz, formListId, listName, kMsgDamaged, 0);
        Mark(c, kTFKz, formListId);
        if (c.repair && c.result == 0) {
            WriteReplacement(c, kReplaceFormList, kTFKz, formListId);
            ReportStructureProblem(c, kTFKz, formListId, listName, kMsgReplaced, 0);
        }
    } else {
        found = true;
        const int16_t count = LoadS16BE(l.data());
        if (count < 0 || int64_t(l.size() - 6) / kFormEntrySize < count) {
            c.result = kCheckDamaged;
            c.structureOK = 0;
            ReportStructureProblem(c, kTFKz, formListId, listName, kMsgDamaged, 0);
        } else {
            int32_t sound = 0;
            for (int16_t i = 0; i < count && c.result == 0; ++i) {
                uint8_t* e = l.data() + 6 + size_t(kFormEntrySize) * size_t(i);
                const std::string formName = NameAt(l, 6 + size_t(kFormEntrySize) * size_t(i), 32);
                unsigned char fullName[256];
                P(PText(name) + "." + formName, fullName);
                if (c.passwordsReset) {
                    if (LoadU16BE(e + 44) || LoadU16BE(e + 46))
                        LogStructureCheckLine(c, Fill(StepText(14), {formName}));
                    Store16BE(e + 44, 0);
                    Store16BE(e + 46, 0);
                }
                StructureCheckProgress(int32_t(i), int32_t(count), c);
                if (CheckForm(LoadS16BE(e + 32), formListId, fullName, c)) ++sound;
                const int16_t formMethod = LoadS16BE(e + 40);
                if (formMethod != 0 && !c.noMethods && c.result == 0) {
                    ++c.formMethods;
                    unsigned char methodName[256];
                    P(Fill(StepText(78), {PText(fullName)}), methodName);
                    if (CheckMethod(formMethod, methodName, kTFKz, formListId, c) == 0)
                        ++c.formMethodsSound;
                }
            }
            bool badDefault = false;
            for (size_t at : {size_t(2), size_t(4)}) {
                const int16_t n = LoadS16BE(l.data() + at);
                if (n < 0 || n > count) {
                    badDefault = true;
                    if (c.repair) Store16BE(l.data() + at, 1);
                }
            }
            if (sound != count || badDefault) {
                Mark(c, kTFKz, formListId);
                c.structureOK = 0;
                ReportStructureProblem(c, kTFKz, formListId, listName, kMsgDamaged, 0);
            }
            WriteBytes(c, kTFKz, formListId, l, listAttributes);
        }
    }
    return found;
}

} // namespace

bool CheckTableTree(int16_t descriptorId, Handle descriptor, const unsigned char* name,
                    StructureCheckContext& c) {
    // A descriptor already on the path is a cycle: damage, never walked again.
    if (std::find(c.descriptorPath.begin(), c.descriptorPath.end(), descriptorId) !=
            c.descriptorPath.end() ||
        int32_t(c.descriptorPath.size()) >= kSubtableNestingLimit) {
        ReportStructureProblem(c, kFIKz, descriptorId, name, kMsgDamaged, 0);
        Mark(c, kFIKz, descriptorId);
        DamageKept(c);
        return false;
    }
    c.descriptorPath.push_back(descriptorId);
    ++c.level;
    const Bytes d = BytesOf(descriptor);
    FieldReader r(d.data(), d.size());
    const int16_t fields = r.LoadS16BE(0);
    const int16_t tableMethod = r.LoadS16BE(2);
    const int16_t formListId = r.LoadS16BE(4);
    // Subtables.
    for (int16_t i = 0; i < fields && c.result == 0; ++i) {
        const size_t at = size_t(kFieldsAt) + size_t(kFieldSize) * size_t(i);
        if (!r.Fits(at, size_t(kFieldSize))) {
            DamageKept(c);
            ReportStructureProblem(c, kFIKz, descriptorId, name, kMsgDamaged, 0);
            break;
        }
        if (d[at + 32] != kSubtableFieldType) continue;
        ++c.tables;
        const int16_t subId = LoadS16BE(d.data() + at + 48);
        unsigned char subName[256];
        P(PText(name) + "'" + NameAt(d, at, 32), subName);
        ResourceAttributes subAttributes;
        Handle sub = VisitResource(kFIKz, subId, subName, kFIKz, descriptorId, c, &subAttributes);
        if (!sub) {
            DamageKept(c);
            continue;
        }
        const bool onPath = std::find(c.descriptorPath.begin(), c.descriptorPath.end(), subId) !=
                            c.descriptorPath.end();
        if (CheckTableTree(subId, sub, subName, c) && !onPath) ++c.tablesSound;
        if (!onPath) KeepSound(c, &sub, subAttributes, kFIKz, subId);
        Drop(&sub);
    }
    // The table method.
    if (tableMethod != 0 && tableMethod != -1 && !c.noMethods && c.result == 0) {
        ++c.tableMethods;
        unsigned char methodName[256];
        P(Fill(StepText(79), {PText(name)}), methodName);
        if (CheckMethod(tableMethod, methodName, kFIKz, descriptorId, c) == 0)
            ++c.tableMethodsSound;
    }
    // The form list.
    const bool found = c.result == 0 && CheckTableFormList(formListId, descriptorId, name, c);
    --c.level;
    c.descriptorPath.pop_back();
    return found;
}

void CheckTablesFormsAndMethods(StructureCheckContext& c) {
    Title(c, 60);
    unsigned char prefsName[256], namesName[256];
    ResourceAttributes prefsAttributes, namesAttributes;
    Handle prefs = VisitResource(kPRKz, 0, P(StepText(62), prefsName), 0, 0, c, &prefsAttributes);
    Handle names = VisitResource(kWNKz, 0, P(StepText(63), namesName), 0, 0, c, &namesAttributes);
    Bytes p = BytesOf(prefs), n = BytesOf(names);
    Drop(&prefs);
    Drop(&names);
    const int32_t count = p.size() >= 2 ? LoadS16BE(p.data()) : -1;
    // Too short for its table count: as if missing.
    if (p.empty() || n.empty() || count < 0 ||
        int64_t(p.size()) < kTableEntriesAt + int64_t(kTableEntrySize) * count ||
        int64_t(n.size()) < 32 * int64_t(count)) {
        c.structureOK = 0;
        c.result = kCheckMissingRoot;
        return;
    }
    bool missing = false;
    for (int32_t t = 1; t <= count && c.result == 0; ++t) {
        if (!Progress(c, t, count)) break;
        uint8_t* entry = p.data() + kTableEntriesAt + kTableEntrySize * size_t(t - 1);
        const int16_t id = LoadS16BE(entry);
        ++c.tables;
        ResourceAttributes attributes;
        Handle d = VisitResource(kFIKz, id, nullptr, kPRKz, 0, c, &attributes);
        if (!d) {
            DamageKept(c);
            missing = true;
            continue;
        }
        const Bytes db = BytesOf(d);
        const int16_t number = db.size() >= 8 ? LoadS16BE(db.data() + 6) : 0;
        if (number < 1 || number > count) {
            LogStructureCheckLine(c, Text(kCheckMessagesList, 9));
            DamageKept(c);
            Drop(&d);
            continue;
        }
        unsigned char tableName[256];
        P("[" + NameAt(n, 32 * size_t(t - 1), 32) + "]", tableName);
        if (c.passwordsReset) {
            bool any = false;
            for (int w = 0; w < 5; ++w) {
                if (LoadU16BE(entry + 2 + 2 * w)) any = true;
                Store16BE(entry + 2 + 2 * w, 0);
            }
            if (any) LogStructureCheckLine(c, Fill(StepText(15), {PText(tableName)}));
        }
        c.level = -1;
        if (CheckTableTree(id, d, tableName, c)) ++c.tablesSound;
        c.level = 0;
        KeepSound(c, &d, attributes, kFIKz, id);
        Drop(&d);
    }
    WriteBytes(c, kPRKz, 0, p, prefsAttributes);
    WriteBytes(c, kWNKz, 0, n, namesAttributes);
    const int32_t fi = UnreferencedPass(c, {kFIKz});
    const int32_t fo = UnreferencedPass(c, {kFOKz});
    const int32_t tf = UnreferencedPass(c, {kTFKz});
    const int16_t o = c.repair ? 1 : 0;
    LogSummary(c, int16_t(65 + o), c.tables, c.tablesSound);
    LogSummary(c, int16_t(67 + o), c.tableMethods, c.tableMethodsSound);
    LogSummary(c, int16_t(69 + o), c.forms, c.formsSound);
    LogSummary(c, int16_t(71 + o), c.formMethods, c.formMethodsSound);
    LogSummary(c, int16_t(73 + o), c.objectMethods, c.objectMethodsSound);
    ReportStructureProblem(c, kWNKz, 0, namesName, kMsgSound, 0);
    RootMessage(c, kPRKz, 0, 62, missing);
    LogUnreferencedCount(c, 75, fi);
    LogUnreferencedCount(c, 76, tf);
    LogUnreferencedCount(c, 77, fo);
}

// --- the methods nothing refers to ---

void RecoverUnreferencedMethods(StructureCheckContext& c) {
    std::vector<int16_t> ids;
    for (const ResourceTableEntry& e : c.table)
        if (e.type == kCCKz && !e.visited) ids.push_back(e.id);
    LogStructureCheckLine(c, "");
    LogStructureCheckLine(c, StepText(c.keepUnreferenced ? 45 : 44));
    Bytes records;
    int32_t sound = 0;
    for (size_t j = 0; j < ids.size() && c.result == 0; ++j) {
        const int16_t id = ids[j];
        if (c.verbose) ReportStructureProblem(c, kCCKz, id, nullptr, kMsgUnreferenced, 0);
        ResourceAttributes attributes;
        Handle method = LoadOld(c, kCCKz, id, &attributes);
        if (!method) continue;
        const int16_t answer = TestMethod(c, id, method);
        if (answer != 0) {
            if (c.verbose) ReportStructureProblem(c, kCCKz, id, nullptr, answer, 0);
            Drop(&method);
        } else {
            ++sound;
            if (Writing(c) && c.keepUnreferenced) {
                unsigned char recovered[256];
                P(Text(kCheckMessagesList, 39) + std::to_string(j + 1), recovered);
                CopyResourceToNewFile(&method, attributes, kCCKz, id, c);
                ReportStructureProblem(c, kCCKz, id, recovered, kMsgRecovered, 0);
                Bytes r(44, 0);
                std::memcpy(r.data(), recovered, std::min<size_t>(recovered[0], 31) + 1);
                r[0] = std::min<uint8_t>(r[0], 31);
                Store16BE(r.data() + 32, uint16_t(id));
                records.insert(records.end(), r.begin(), r.end());
            }
            Drop(&method);
        }
        if (!Progress(c, int32_t(j + 1), int32_t(ids.size()))) break;
    }
    if (Writing(c) && !records.empty() && c.result == 0) {
        PseudoUseResFile(c.newFile);
        Handle list = PseudoGet1Resource(kTPKz, 0);
        if (!list) {
            c.result = gPseudoLastError != noErr ? gPseudoLastError : OSErr(resNotFound);
        } else {
            const Size size = GetHandleSize(list);
            SetHandleSize(list, size + Size(records.size()));
            if (MemError() != noErr) {
                c.result = memFullErr;
            } else {
                std::memcpy(*list + size, records.data(), records.size());
                PseudoChangedResource(list);
            }
        }
        PseudoUseResFile(c.oldFile);
    }
    LogSummary(c, c.keepUnreferenced ? 47 : 46, int32_t(ids.size()), sound);
}

// --- the remaining resources and the companion ---

void CopyRemainingResources(StructureCheckContext& c) {
    if (!Writing(c)) return;
    Handle list = PseudoListResources(c.oldFile);
    const Bytes b = BytesOf(list);
    if (list) DisposeHandle(list);
    const int32_t total = int32_t(b.size() / kPseudoResourceRecordSize);
    int32_t copied = 0;
    for (int32_t i = 0; i < total && c.result == 0; ++i) {
        const uint8_t* r = b.data() + size_t(i) * kPseudoResourceRecordSize;
        const ResType type = LoadU32BE(r);
        const int16_t id = LoadS16BE(r + 4);
        if (type == kRegR || type == kRegI || type == kRegS) continue;
        const bool listed = std::find(c.types.begin(), c.types.end(), type) != c.types.end();
        const bool uncopiedMethod =
            type == kCCKz && !c.copiedMethods.empty() && !c.copiedMethods[size_t(id + 32768)];
        if (listed && !uncopiedMethod) continue;
        Handle h = nullptr;
        CopyResourceToNewFile(&h, {}, type, id, c);
        if (c.result == 0) ++copied;
        if (!Progress(c, i + 1, total)) break;
    }
    LogStructureCheckLine(c, Fill(StepText(84), {std::to_string(copied)}));
}

void CopyCompanionResources(StructureCheckContext& c) {
    if (!Writing(c) || c.oldCompanion == -1 || c.newCompanion == -1) return;
    const int16_t saved = CurResFile();
    UseResFile(c.oldCompanion);
    std::vector<ResType> types;
    for (int16_t t = 1; t <= Count1Types(); ++t) {
        ResType type = 0;
        Get1IndType(&type, t);
        if (type != kRegR && type != kRegI && type != kRegS) types.push_back(type);
    }
    int32_t copied = 0;
    for (ResType type : types) {
        UseResFile(c.oldCompanion);
        const int16_t count = Count1Resources(type);
        for (int16_t index = 1; index <= count && c.result == 0; ++index) {
            const ResourceCopyOutcome copy =
                CopyIndexedResource(c.oldCompanion, c.newCompanion, type, index, true);
            if (copy.step == ResourceCopyOutcome::kNotWritten)
                ReportStructureProblem(c, type, copy.id, copy.name, kMsgNotWritten, 0);
            if (copy.step != ResourceCopyOutcome::kCopied) {
                c.result = copy.err;
                break;
            }
            ++copied;
        }
        if (c.result != 0) break;
    }
    UseResFile(saved);
    LogStructureCheckLine(c, Fill(StepText(84), {std::to_string(copied)}));
}

// --- the login ---

int16_t LoginBeforeMaintenance() {
    IAccessDialogServices& dialogs = AccessDialogServices();
    if (ActivePasswordModule()) {
        for (;;) {
            const int16_t answer = LoginThroughModule();
            if (answer != 0) return kCheckLoginCancelled;
            VSecurityManager* manager = gSecurityManager;
            if (manager && manager->CurrentUserIsDesignerOrAdmin()) return 0;
            AlertItem(kOpenRightsList, kNotDesignerOrAdminItem);
        }
    }
    Handle resource = PseudoGet1Resource(FourCharCodeOf("PAKz"), 0);
    if (!resource || !*resource) {
        AlertItem(kCheckErrorAlertsList, kPasswordTableMissingItem);
        return kCheckPasswordTableUnreadable;
    }
    Bytes plain = BytesOf(resource);
    if (plain.size() <= size_t(kLegacyUnscrambledAbove))
        ScrambleWithKey(plain.data(), int32_t(plain.size()), GetPasswordTableKey());
    FieldReader r(plain.data(), plain.size());
    const bool marked = r.LoadU16BE(0) == kPasswordTableMark;
    const int32_t header = marked ? kPasswordTableHeaderSize : kOldPasswordTableHeaderSize;
    const int16_t users = marked ? r.LoadS16BE(2) : r.LoadS16BE(0);
    // The first two user records, as far as the table holds them.
    unsigned char names[2][256] = {}, passwords[2][256] = {};
    int held = 0;
    for (int k = 0; k < 2 && k < users; ++k) {
        const size_t at = size_t(header) + size_t(kUserRecordSize) * size_t(k);
        if (!r.Fits(at, size_t(kUserPasswordOffset + kUserPasswordField))) break;
        std::memcpy(names[k], plain.data() + at + kUserNameOffset, kUserNameField);
        names[k][0] = std::min<uint8_t>(names[k][0], kUserNameField - 1);
        std::memcpy(passwords[k], plain.data() + at + kUserPasswordOffset, kUserPasswordField);
        passwords[k][0] = std::min<uint8_t>(passwords[k][0], kPasswordMax);
        ++held;
    }
    std::fill(plain.begin(), plain.end(), uint8_t(0));
    auto forget = [&] {
        std::memset(names, 0, sizeof names);
        std::memset(passwords, 0, sizeof passwords);
    };
    if (held == 0 || passwords[0][0] == 0) {
        forget();
        return 0;
    }
    void* dialog = dialogs.NewDialog();
    static const unsigned char kForm[] = "\016PassBootNoList";
    static const unsigned char kUser[] = "\010username";
    static const unsigned char kPassword[] = "\010password";
    static const unsigned char kEmpty[] = {0};
    if (!dialog || !dialogs.OpenDialog(dialog, kForm)) {
        if (dialog) dialogs.CloseDialog(dialog);
        forget();
        return kCheckLoginCancelled;
    }
    dialogs.SetString(dialog, kUser, kEmpty);
    dialogs.SetString(dialog, kPassword, kEmpty);
    int16_t answer = kCheckLoginCancelled;
    for (;;) {
        AccessDialogPass pass = {};
        dialogs.ModalDialog(dialog, &pass);
        if (pass.cancelled || !pass.validated) break;
        unsigned char typedName[256] = {0}, typedPassword[256] = {0}, stored[256] = {0};
        dialogs.GetString(dialog, kUser, typedName);
        dialogs.GetString(dialog, kPassword, typedPassword);
        typedName[0] =
            uint8_t(ClipByteTextToCharBoundary(nullptr, typedName + 1, typedName[0], 30));
        typedPassword[0] = std::min<uint8_t>(typedPassword[0], kPasswordMax);
        ScramblePassword(stored, typedPassword);
        int user = -1;
        for (int k = 0; k < held && user < 0; ++k)
            if (AccessProcessServices().CompareTextWithPattern(typedName, names[k]) == 0) user = k;
        const bool matches =
            user >= 0 && std::memcmp(stored, passwords[user], size_t(stored[0]) + 1) == 0;
        std::memset(typedPassword, 0, sizeof typedPassword);
        if (matches) {
            VSecurityManager* manager = gSecurityManager;
            if (manager) {
                VSecurityToken* token = manager->GetUserToken(int16_t(user + 1), stored, true);
                if (token) {
                    (void)manager->SetProcessToken(token, true);
                    token->Release();
                }
            }
            std::memset(stored, 0, sizeof stored);
            answer = 0;
            break;
        }
        std::memset(stored, 0, sizeof stored);
        if (user < 0) AlertItem(kOpenRightsList, kNotDesignerOrAdminItem);
        dialogs.Beep(kLoginRefusedBeep);
        dialogs.ClearValidated(dialog);
    }
    dialogs.CloseDialog(dialog);
    forget();
    return answer;
}
