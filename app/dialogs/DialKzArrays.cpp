/*
 * Creates, fills, changes, sorts and searches the array variables of a dialog record. A change
 * reads the variable's current cell, which shares its handles, alters the array through the
 * language layer and stores the cell back, so that the objects showing it learn of the change. A
 * new array is built apart from the variable and then replaces it, the old value being freed. The
 * fills from string lists, menus, tables, fields and text share one helper for this; when an
 * append fails they stop and store the elements made so far. Kinds are tested before the elements
 * of a cell are touched.
 */
#include "dialogs/DialKzArrays.h"

#include <kzmac/MacMemory.h>
#include <kzmac/Menus.h>
#include <kzmac/QDPictures.h>
#include <kzmac/Resources.h>
#include <kzmac/StoredFields.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "access/TableRights.h"
#include "dialogs/DialKzVariables.h"
#include "drawing/pictures/PictureResources.h"
#include "language/ArrayElements.h"
#include "language/LanguageArrays.h"
#include "language/LanguageNames.h"
#include "language/MultiArraySort.h"
#include "language/ValueCells.h"
#include "shell/globals/AppState.h"
#include "shell/processes/ProcessRecords.h"
#include "storage/DataFile.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "toolbox/core/NumericUtils.h"

namespace {

using K = ValueKind;

// The 'MENU' resource: id, width, height (16 bits each), the definition id (32), a filler (16),
// the enable flags (32), the title (a length-byte string), then per item its text (a
// length-byte string) and four bytes (icon, key, mark, style), ended by a zero byte.
constexpr int32_t kMenuTitleAt = 14;
// The four bytes after an item's text are not read by the menu fill, but they have to be stepped
// over to reach the next item.
constexpr int32_t kMenuItemTail = 4;

// A handle from outside is used only when the memory manager knows it: any other is none.
Handle LiveHandle(Handle h) {
    if (!h) return nullptr;
    // The size itself is not wanted: the call is made for the error it leaves in MemError, which
    // is memWZErr for a block that is not a live handle.
    GetHandleSize(h);
    return MemError() == memWZErr ? nullptr : h;
}

ValueCell Undefined() {
    // The braces zero the whole cell, so a picture cell made from it starts without handle or
    // size.
    ValueCell cell{};
    cell.fType = K::kUndefined;
    return cell;
}

// The variable's current value, sharing its handles.
ValueCell Current(DialKzRecord* record, const char* name) {
    // The cell starts undefined, so a variable that cannot be read keeps that kind and the
    // callers' kind tests turn it away.
    ValueCell cell = Undefined();
    DialKzGetVariable(record, name, &cell);
    return cell;
}

// Stores the changed array back (its handles are the variable's own).
void StoreBack(DialKzRecord* record, const char* name, const ValueCell& cell) {
    // The last argument is false because the cell and the variable share handles: freeing the
    // previous value would free the very array being stored.
    DialKzSetVariable(record, name, &cell, false);
}

// Stores a newly made value, freeing the previous one; a value that cannot be stored is freed.
bool StoreNew(DialKzRecord* record, const char* name, ValueCell& made) {
    // Here the value has handles of its own, so true lets the previous value be freed. When the
    // store fails, ownership has not passed on and the value is freed here instead.
    if (DialKzSetVariable(record, name, &made, true)) return true;
    DisposeValue(made);
    return false;
}

bool MakeArray(DialKzRecord* record, const char* name, K kind, int16_t width) {
    // A null or empty name cannot designate a variable, so nothing is made for it.
    if (!record || !name || !*name) return false;
    ValueCell made = Undefined();
    if (!InitEmptyArrayOfKind(made, kind, width)) return false;
    return StoreNew(record, name, made);
}

// Whether the element number appends: below 0 or above the count.
bool Appends(const ValueCell& array, int32_t element) {
    // With 3 elements, -1 and 4 append and 1 to 3 do not. Number 0 does not append either and goes
    // on to the path that sets an element.
    return element < 0 || element > array.uValue.fArray.fNbElements;
}

bool IsTextKind(K kind) {
    return kind == K::kArrayText || kind == K::kArrayString;
}

bool IsNumberKind(K kind) {
    return kind == K::kArrayReal || kind == K::kArrayInteger || kind == K::kArrayLongint;
}

// Reads the array variable and, when its kind is accepted, appends (an element number below 0
// or past the count) or sets the element; the array is stored back when that succeeded.
template <class Append, class Set>
void ChangeElement(DialKzRecord* record, const char* name, int32_t element, bool (*accepts)(K),
                   Append append, Set set) {
    ValueCell array = Current(record, name);
    // A variable of another kind is left as it is, without an error to the caller.
    if (!accepts(array.fType)) return;
    // Appending can change the cell's count and handles, so the cell itself has to be stored back,
    // not only the element. A failed change stores nothing.
    if (Appends(array, element) ? append(array) : set(array)) StoreBack(record, name, array);
}

// A new text array in made, its elements appended by fill; then it replaces the variable.
template <class Fill> void FillTextArray(DialKzRecord* record, const char* name, Fill fill) {
    if (!record || !name || !*name) return;
    ValueCell made = Undefined();
    // The fill works on an array that the variable does not see yet. Whatever it appended before
    // returning early is still stored, so a fill that finds nothing leaves an empty array in place
    // of the old one.
    if (!InitEmptyTextArray(made)) return;
    fill(made);
    StoreNew(record, name, made);
}

int32_t SizeOf(Handle h) {
    // A null handle and one whose block is gone both count as size 0, which spares the callers a
    // second test.
    return h && *h ? GetHandleSize(h) : 0;
}

// The display titles' mode the lists use.
constexpr int16_t kTitleMode = 0;
constexpr int32_t kMaxElementText = 255;
constexpr char kReturn = 13;
constexpr char kTab = 9;

bool AppendText(ValueCell& made, const std::string& text) {
    uint8_t s[256];
    // Text beyond 255 characters is dropped, since the length has to fit in the first byte.
    const size_t n = std::min<size_t>(text.size(), kMaxElementText);
    s[0] = static_cast<uint8_t>(n);
    std::memcpy(s + 1, text.data(), n);
    return AppendTextArrayElement(made, s);
}

bool AppendName(ValueCell& made, const uint8_t* name) {
    uint8_t s[256];
    // Names are held to 31 characters, matching the 32-byte buffers the list fills pass in: a
    // length byte and 31 characters.
    s[0] = std::min<uint8_t>(name[0], 31);
    std::memcpy(s + 1, name + 1, s[0]);
    return AppendTextArrayElement(made, s);
}

// Whether the table holds only subtable fields (and at least one field).
bool OnlySubtables(Handle descriptor) {
    const int16_t fields = DescriptorFieldCount(descriptor);
    // A table without fields would pass the loop below unchecked and count as subtables only, so
    // it is answered first.
    if (fields == 0) return false;
    for (int16_t n = 1; n <= fields; ++n)
        if (GetFieldType(descriptor, n) != FieldType::kSubtable) return false;
    return true;
}

bool IsDesignProcess() {
    // A design process number of 0 means there is none; without that test a running process
    // numbered 0 would be taken for it.
    return gCurrentProcessRecord && AppState().designProcessNumber != 0 &&
           gCurrentProcessRecord->processNumber == AppState().designProcessNumber;
}

// The table number of a descriptor in the open structure, 0 when it is none of its tables.
int16_t TableOf(const StructureNames& s, Handle descriptor) {
    if (!descriptor) return 0;
    const int16_t count = StructureTableCount(&s);
    // Tables are compared by descriptor handle, and the numbers run from 1, which leaves 0 free to
    // mean not found.
    for (int16_t t = 1; t <= count; ++t)
        if (StructureTableDescriptor(&s, t) == descriptor) return t;
    return 0;
}

// The descriptors the titled table list shows, in its order.
std::vector<Handle> TitledTables(const DataFileContext& db, const StructureNames& s) {
    std::vector<Handle> out;
    const int32_t tables = StructureTableCount(&s);
    // No more title entries are looked at than the structure has tables.
    const int32_t entries = std::min(CountTitleEntries(db, kTitleMode), tables);
    const bool design = IsDesignProcess();
    for (int32_t i = 0; i < entries; ++i) {
        Handle descriptor = TitleEntryDescriptor(GetTitleEntry(db, kTitleMode, i));
        const int16_t table = TableOf(s, descriptor);
        // An entry whose descriptor belongs to no table of this structure is skipped, so a
        // position in the result can differ from the entry's index.
        if (table == 0) continue;
        // Outside the design process, invisible tables and those made of subtables only are left
        // out; the design process sees them too.
        if (!design && (TableIsInvisible(table) || OnlySubtables(descriptor))) continue;
        out.push_back(descriptor);
    }
    return out;
}

bool PassesFilter(const char* filter, FieldType type) {
    if (!filter) return true;
    // The filter is a C string with one character per accepted type, and null accepts every type.
    // strchr also finds the ending zero, so a type of value 0 has to be refused separately.
    return std::strchr(filter, static_cast<char>(type)) != nullptr && static_cast<char>(type) != 0;
}

// The text's lines (a return ends one; the characters below 32 after it are skipped).
std::vector<std::string> LinesOf(Handle text) {
    std::vector<std::string> lines;
    const int32_t size = SizeOf(text);
    if (size == 0) return lines;
    const char* p = *text;
    int32_t at = 0;
    while (at < size) {
        // Runs up to the next return or the end of the text; that stretch, possibly empty, is one
        // line.
        int32_t end = at;
        while (end < size && p[end] != kReturn)
            ++end;
        lines.emplace_back(p + at, static_cast<size_t>(end - at));
        at = end;
        // Skips the return and every control character after it, so blank lines disappear and tabs
        // that begin the next line are lost. A, return, return, tab, B gives the two lines A and
        // B; a return at the very start gives an empty first line.
        while (at < size && static_cast<uint8_t>(p[at]) < 32)
            ++at;
    }
    return lines;
}

// The cells of a line: split at tabs, each cut at its first character below 32.
std::vector<std::string> CellsOf(const std::string& line) {
    std::vector<std::string> cells;
    size_t at = 0;
    for (;;) {
        // An empty line gives one empty cell, and a tab at the end of a line gives an empty last
        // cell, so the number of cells is the number of tabs plus one.
        const size_t tab = line.find(kTab, at);
        std::string cell = line.substr(at, tab == std::string::npos ? std::string::npos : tab - at);
        // Only the rest of this cell is dropped after a control character; the cells behind the
        // next tab are still read.
        for (size_t i = 0; i < cell.size(); ++i) {
            if (static_cast<uint8_t>(cell[i]) < 32) {
                cell.resize(i);
                break;
            }
        }
        cells.push_back(cell);
        if (tab == std::string::npos) break;
        at = tab + 1;
    }
    return cells;
}

} // namespace

// ---- Creation ----

bool DialKzNewArrayString(DialKzRecord* record, const char* name) {
    // The width is fixed here for string arrays only; the other kinds are made with width 0.
    return MakeArray(record, name, K::kArrayString, kDialKzStringArrayWidth);
}
bool DialKzNewArrayText(DialKzRecord* record, const char* name) {
    return MakeArray(record, name, K::kArrayText, 0);
}
bool DialKzNewArrayLong(DialKzRecord* record, const char* name) {
    return MakeArray(record, name, K::kArrayLongint, 0);
}
bool DialKzNewArrayReal(DialKzRecord* record, const char* name) {
    return MakeArray(record, name, K::kArrayReal, 0);
}
bool DialKzNewArrayPicture(DialKzRecord* record, const char* name) {
    return MakeArray(record, name, K::kArrayPicture, 0);
}
bool DialKzNewArrayDate(DialKzRecord* record, const char* name) {
    return MakeArray(record, name, K::kArrayDate, 0);
}
bool DialKzNewArrayBoolean(DialKzRecord* record, const char* name) {
    return MakeArray(record, name, K::kArrayBoolean, 0);
}

// ---- Setting ----

void DialKzSetArrayString(DialKzRecord* record, const char* name, int32_t element,
                          ConstStr255Param value) {
    const uint8_t empty[1] = {0};
    // A null value is written as the empty string, so the element is still appended or cleared.
    if (!value) value = empty;
    // A string array's element keeps its length byte and width - 1 characters.
    ChangeElement(
        record, name, element, IsTextKind,
        [&](ValueCell& array) { return AppendTextArrayElement(array, value); },
        [&](ValueCell& array) { return SetTextArrayElement(array, element, value); });
}

void DialKzSetArrayText(DialKzRecord* record, const char* name, int32_t element, Handle text) {
    text = LiveHandle(text);
    // A handle whose block is gone is passed on as no text, like a null or unknown one.
    if (text && !*text) text = nullptr;
    ChangeElement(
        record, name, element, IsTextKind,
        [&](ValueCell& array) { return AppendTextArrayElementFromHandle(array, text); },
        [&](ValueCell& array) { return SetTextArrayElementFromHandle(array, element, text); });
}

void DialKzSetArrayLong(DialKzRecord* record, const char* name, int32_t element, int32_t value) {
    // The three number kinds all pass the kind test; the language layer puts the value into the
    // width of the array's own elements.
    ChangeElement(
        record, name, element, IsNumberKind,
        [&](ValueCell& array) { return AppendNumberArrayElement(array, value); },
        [&](ValueCell& array) { return SetNumberArrayElement(array, element, value); });
}

void DialKzSetArrayReal(DialKzRecord* record, const char* name, int32_t element, double value) {
    ValueCell array = Current(record, name);
    // A real value can go to any number array. A real array stores it unchanged, the integer kinds
    // need it made whole first.
    if (!IsNumberKind(array.fType)) return;
    bool done = false;
    if (array.fType == K::kArrayReal) {
        if (Appends(array, element)) {
            done = AppendRealArrayElement(array, value);
        } else if (ArrayHoldsIndex(array, element)) {
            ValueCell real = Undefined();
            real.fType = K::kReal;
            real.uValue.fReal = value;
            done = SetArrayElementAt(array, element, -1, real);
        }
    } else if (Appends(array, element)) {
        // Appending goes through RoundToLong, while setting an existing element converts below in
        // its own way.
        done = AppendNumberArrayElement(array, RoundToLong(&value));
    } else {
        // Setting cuts toward zero and stops at the 32-bit limits: 2.9 gives 2, -2.9 gives -2,
        // 1e12 gives 2147483647 and a NaN gives 0. The limits are tested before the cast because
        // converting a double out of range is undefined.
        const double t = std::isnan(value) ? 0 : std::trunc(value);
        const int32_t whole = t >= 2147483647.0    ? INT32_MAX
                              : t <= -2147483648.0 ? INT32_MIN
                                                   : static_cast<int32_t>(t);
        done = SetNumberArrayElement(array, element, whole);
    }
    if (done) StoreBack(record, name, array);
}

void DialKzSetArrayPicture(DialKzRecord* record, const char* name, int32_t element,
                           Handle picture) {
    picture = LiveHandle(picture);
    ValueCell array = Current(record, name);
    if (array.fType != K::kArrayPicture) return;
    ValueCell value = Undefined();
    value.fType = K::kPicture;
    // Without a usable picture the cell keeps its zeroed size and handle and stands for an empty
    // picture, so the element is still written.
    if (picture && *picture) {
        value.uValue.fPicture.fSize = GetHandleSize(picture);
        value.uValue.fPicture.fHandle = picture;
    }
    bool done = false;
    if (Appends(array, element)) {
        // A picture that cannot be copied leaves an entry without picture.
        done = AppendValueToArray(array, value);
        if (!done && picture) {
            value.uValue.fPicture = CellSizedHandle{};
            done = AppendValueToArray(array, value);
        }
    } else if (ArrayHoldsIndex(array, element)) {
        done = SetArrayElementAt(array, element, -1, value);
        // The second try, made only when a picture was given, stores an empty picture in the
        // element.
        if (!done && picture) {
            value.uValue.fPicture = CellSizedHandle{};
            done = SetArrayElementAt(array, element, -1, value);
        }
    }
    if (done) StoreBack(record, name, array);
}

void DialKzSetArrayDate(DialKzRecord* record, const char* name, int32_t element, int16_t day,
                        int16_t month, int16_t year) {
    ValueCell array = Current(record, name);
    if (array.fType != K::kArrayDate) return;
    ValueCell value = Undefined();
    value.fType = K::kDate;
    // The cell takes day, month, year in that order, the same as the arguments.
    value.uValue.fDate = CellDate{day, month, year};
    bool done = false;
    if (Appends(array, element))
        done = AppendValueToArray(array, value);
    else if (ArrayHoldsIndex(array, element))
        done = SetArrayElementAt(array, element, -1, value);
    if (done) StoreBack(record, name, array);
}

void DialKzSetArrayBoolean(DialKzRecord* record, const char* name, int32_t element, bool value) {
    ValueCell array = Current(record, name);
    if (array.fType != K::kArrayBoolean) return;
    bool done = false;
    if (Appends(array, element)) {
        done = AppendBooleanArrayElement(array, value);
    } else if (ArrayHoldsIndex(array, element)) {
        ValueCell cell = Undefined();
        cell.fType = K::kBoolean;
        // The cell holds the truth value as a number, so it is written as 1 or 0.
        cell.uValue.fBoolean = value ? 1 : 0;
        done = SetArrayElementAt(array, element, -1, cell);
    }
    if (done) StoreBack(record, name, array);
}

void DialKzSetArrayPictureFromResources(DialKzRecord* record, const char* name, const int16_t* ids,
                                        int32_t count) {
    ValueCell array = Current(record, name);
    if (array.fType != K::kArrayPicture || !ids) return;
    bool changed = false;
    for (int32_t i = 0; i < count; ++i) {
        Handle resource = GetResource(kPictureResourceType, ids[i]);
        ValueCell value = Undefined();
        value.fType = K::kPicture;
        // A resource that cannot be loaded still adds an empty picture, which keeps the elements
        // in step with the ids: the third id gives the third added element.
        if (resource && *resource) {
            value.uValue.fPicture.fSize = GetHandleSize(resource);
            value.uValue.fPicture.fHandle = resource;
        }
        bool done = AppendValueToArray(array, value);
        if (!done && resource) {
            value.uValue.fPicture = CellSizedHandle{};
            done = AppendValueToArray(array, value);
        }
        // The release waits until both attempts are over, because the cell points at the
        // resource's handle until then. The array read at the start is reused for all ids.
        if (resource) ReleaseResource(resource);
        changed = changed || done;
    }
    // One store after the loop covers all the pictures, and it is left out when none could be
    // added.
    if (changed) StoreBack(record, name, array);
}

void DialKzDeleteArrayElements(DialKzRecord* record, const char* name, int32_t position,
                               int32_t count) {
    ValueCell array = Current(record, name);
    // Any array kind is accepted; position and count go to the language layer as they came.
    if (!IsArrayKind(array.fType)) return;
    DeleteArrayElements(array, position, count);
    StoreBack(record, name, array);
}

void DialKzSortArray(DialKzRecord* record, const char* name, bool ascending) {
    const ValueCell array = Current(record, name);
    const auto kind = static_cast<int32_t>(array.fType);
    // A kind numbered outside 13 to 22 is left unsorted and the variable is not marked as changed.
    if (kind < 13 || kind > 22) return;
    // The elements are permuted in the variable's own handle; storing it back marks the
    // variable changed for the objects that show it.
    if (SortArray(array, ascending) == noErr) StoreBack(record, name, array);
}

// ---- Fills ----

void DialKzSetArrayFromStringList(DialKzRecord* record, const char* name, int16_t id) {
    FillTextArray(record, name, [&](ValueCell& made) {
        for (int16_t item = 1; item > 0; ++item) {
            Str255 text = {0};
            GetIndString(text, id, item);
            // GetIndString gives an empty string past the last item, which ends the list; an empty
            // string inside the list ends it as well. The loop's own test stops the count when it
            // runs past 32767.
            if (text[0] == 0 || !AppendTextArrayElement(made, text)) break;
        }
    });
}

void DialKzSetArrayFromTextList(DialKzRecord* record, const char* name, int16_t id) {
    Handle resource = GetResource(kDialKzTextListType, id);
    // A missing resource returns before the fill, so the variable keeps its old value; a resource
    // that is there but too short gives an empty array.
    if (!resource || !*resource) return;
    const int32_t size = SizeOf(resource);
    FillTextArray(record, name, [&](ValueCell& made) {
        if (size < 2) return;
        const auto* bytes = reinterpret_cast<const uint8_t*>(*resource);
        // The resource begins with its item count, two bytes, high byte first, so the items start
        // at offset 2. Both the count and the resource's size bound the loop.
        const int32_t items = LoadU16BE(bytes);
        int32_t at = 2;
        for (int32_t n = 0; n < items && at < size; ++n) {
            const auto* zero = static_cast<const uint8_t*>(
                std::memchr(bytes + at, 0, static_cast<size_t>(size - at)));
            // An item whose zero byte lies past the resource's end ends the scan.
            if (!zero) break;
            const int32_t end = static_cast<int32_t>(zero - bytes);
            // The item's bytes up to, not including, the byte before its zero byte; an empty
            // item gives the empty element.
            const int32_t length = std::clamp(end - at - 1, 0, 255);
            uint8_t text[256];
            text[0] = static_cast<uint8_t>(length);
            std::memcpy(text + 1, bytes + at, static_cast<size_t>(length));
            if (!AppendTextArrayElement(made, text)) break;
            // The next item starts after the zero byte. An item beginning at 2 with its zero at 6
            // gives length 3, the bytes 2 to 4, and the next one begins at 7.
            at = end + 1;
        }
    });
    // Released only here, since the fill reads the items straight from the resource's block.
    ReleaseResource(resource);
}

void DialKzSetArrayFromMenu(DialKzRecord* record, const char* name, int16_t id) {
    // A menu already in the menu list is read through the menu manager, so changes made to its
    // items since loading show up. Only when there is none is the resource taken apart by hand.
    if (MenuRef menu = GetMenuHandle(id)) {
        FillTextArray(record, name, [&](ValueCell& made) {
            const uint16_t items = CountMenuItems(menu);
            for (uint16_t item = 1; item <= items; ++item) {
                Str255 text = {0};
                GetMenuItemText(menu, item, text);
                if (!AppendTextArrayElement(made, text)) break;
            }
        });
        return;
    }
    Handle resource = GetResource(kDialKzMenuType, id);
    if (!resource || !*resource) return;
    const int32_t size = SizeOf(resource);
    FillTextArray(record, name, [&](ValueCell& made) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(*resource);
        if (size <= kMenuTitleAt) return;
        // The items start after the title's length byte and characters: a title of 4 characters
        // puts the first item at 14 + 1 + 4 = 19.
        int32_t at = kMenuTitleAt + 1 + bytes[kMenuTitleAt];
        while (at < size && bytes[at] != 0) {
            const int32_t length = bytes[at];
            // An item whose text would run past the end of the resource ends the fill before it is
            // copied.
            if (at + 1 + length > size) break;
            uint8_t text[256];
            text[0] = static_cast<uint8_t>(length);
            std::memcpy(text + 1, bytes + at + 1, static_cast<size_t>(length));
            if (!AppendTextArrayElement(made, text)) break;
            // Steps over the length byte, the text and the four bytes after it: an item of 5
            // characters takes 10 bytes.
            at += 1 + length + kMenuItemTail;
        }
    });
    ReleaseResource(resource);
}

void DialKzSetArrayTextFromResource(DialKzRecord* record, const char* name, ResType kind,
                                    int16_t id) {
    // A resource type other than these three leaves the variable untouched.
    switch (kind) {
    case kDialKzStringListType:
        DialKzSetArrayFromStringList(record, name, id);
        break;
    case kDialKzTextListType:
        DialKzSetArrayFromTextList(record, name, id);
        break;
    case kDialKzMenuType:
        DialKzSetArrayFromMenu(record, name, id);
        break;
    default:
        break;
    }
}

void DialKzSetArrayTextFromTableList(const DataFileContext* db, DialKzRecord* record,
                                     const char* name, bool titled) {
    FillTextArray(record, name, [&](ValueCell& made) {
        // Without a database the list is emptied rather than left as it was, because the new array
        // is stored after this return.
        if (!db) return;
        const StructureNames s = StructureNamesOf(*db, 0);
        uint8_t title[32];
        // Titles are used only when asked for and when there is at least one title entry;
        // otherwise the structure's own table names follow in table order, without the invisible
        // ones.
        if (titled && CountTitleEntries(*db, kTitleMode) > 0) {
            for (Handle descriptor : TitledTables(*db, s)) {
                GetTableTitle(*db, descriptor, title, kTitleMode);
                if (!AppendName(made, title)) return;
            }
            return;
        }
        const int16_t tables = StructureTableCount(&s);
        for (int16_t t = 1; t <= tables; ++t) {
            if (TableIsInvisible(t)) continue;
            StructureTableName(&s, t, title);
            if (!AppendName(made, title)) return;
        }
    });
}

void DialKzSetArrayTextFromFieldList(const DataFileContext* db, DialKzRecord* record,
                                     const char* name, int32_t table, bool titled,
                                     const char* typeFilter) {
    FillTextArray(record, name, [&](ValueCell& made) {
        if (!db) return;
        const StructureNames s = StructureNamesOf(*db, 0);
        const bool byTitles = titled && CountTitleEntries(*db, kTitleMode) > 0;
        Handle descriptor = nullptr;
        if (byTitles) {
            const std::vector<Handle> tables = TitledTables(*db, s);
            // With titles, the table argument is a position in the titled list and not a table
            // number. If that list shows tables 3 and 1, argument 1 means table 3. Outside the
            // list the array stays empty.
            if (table < 1 || table > static_cast<int32_t>(tables.size())) return;
            descriptor = tables[static_cast<size_t>(table - 1)];
        } else {
            descriptor = StructureTableDescriptor(&s, table);
        }
        if (!descriptor) return;
        uint8_t title[32];
        if (byTitles) {
            Handle entry = FindTableTitleEntry(*db, descriptor, kTitleMode);
            const int32_t titledFields = TitleEntryFieldCount(entry);
            // A negative count falls through to the field names of the structure. A count of 0 is
            // a valid answer and gives an empty array.
            if (titledFields >= 0) {
                for (int32_t i = 1; i <= titledFields; ++i) {
                    const int16_t field = GetTitleEntryField(entry, i, title);
                    // The type is taken from the structure's field that the title entry points to,
                    // as the title entry gives only number and title.
                    if (!PassesFilter(typeFilter, GetFieldType(descriptor, field))) continue;
                    if (!AppendName(made, title)) return;
                }
                return;
            }
        }
        const int16_t fields = DescriptorFieldCount(descriptor);
        for (int16_t n = 1; n <= fields; ++n) {
            // This path follows the structure, so hidden fields are taken out here; the type
            // filter applies as it does for titles.
            if (FieldHidden(descriptor, n)) continue;
            if (!PassesFilter(typeFilter, GetFieldType(descriptor, n))) continue;
            GetFieldName(descriptor, n, title);
            if (!AppendName(made, title)) return;
        }
    });
}

void DialKzSetArrayTextFromText(DialKzRecord* record, const char* name, Handle text, int16_t mode) {
    text = LiveHandle(text);
    FillTextArray(record, name, [&](ValueCell& made) {
        // The lines are copied into strings before the first append. A null or unknown handle
        // gives no lines, and so an empty array in each mode.
        const std::vector<std::string> lines = LinesOf(text);
        switch (mode) {
        case 0:
            for (const std::string& line : lines) {
                size_t at = 0;
                // Long lines are spread over several elements: 600 characters give 255, 255 and
                // 90. The test stands at the end so that an empty line still gives one empty
                // element.
                do {
                    if (!AppendText(made, line.substr(at, kMaxElementText))) return;
                    at += kMaxElementText;
                } while (at < line.size());
            }
            break;
        case 1:
            // Keeps the first column only; a line without a tab is taken whole, and AppendText
            // cuts it at 255 characters.
            for (const std::string& line : lines)
                if (!AppendText(made, line.substr(0, line.find(kTab)))) return;
            break;
        case 2: {
            if (lines.empty()) break;
            // Turns columns into elements: element c collects cell c of each line, each followed
            // by a tab. The first line fixes the number of columns, so extra cells further down
            // are ignored and missing ones add just their tab. The lines A, tab, B and then C give
            // the elements A, tab, C, tab and B, tab, tab.
            const size_t columns = CellsOf(lines.front()).size();
            std::vector<std::string> elements(columns);
            for (const std::string& line : lines) {
                const std::vector<std::string> cells = CellsOf(line);
                for (size_t c = 0; c < columns; ++c) {
                    std::string& e = elements[c];
                    if (c < cells.size()) e += cells[c];
                    e += kTab;
                    // Cutting after each line keeps the strings short, and cells past 255
                    // characters have no effect on the result.
                    if (e.size() > kMaxElementText) e.resize(kMaxElementText);
                }
            }
            for (const std::string& e : elements)
                if (!AppendText(made, e)) return;
            break;
        }
        case 3:
            if (lines.empty()) break;
            // Only the first line counts in this mode, each of its cells becoming an element.
            for (const std::string& cell : CellsOf(lines.front()))
                if (!AppendText(made, cell)) return;
            break;
        default:
            break;
        }
    });
}

// ---- Reads and searches ----

int32_t DialKzGetArraySize(DialKzRecord* record, const char* name) {
    const ValueCell array = Current(record, name);
    // The answer -1 tells a variable that is no usable array from an empty one, which has size 0.
    if (!IsArrayKind(array.fType) || !IsSoundArray(array)) return -1;
    return GetArraySize(array);
}

double DialKzGetArrayReal(DialKzRecord* record, const char* name, int32_t element) {
    // The current cell is handed over as it is, undefined when the variable could not be read.
    return GetRealArrayElement(Current(record, name), element);
}

int32_t DialKzGetArrayLong(DialKzRecord* record, const char* name, int32_t element) {
    return GetNumberArrayElement(Current(record, name), element);
}

bool DialKzGetArrayBoolean(DialKzRecord* record, const char* name, int32_t element) {
    return GetBooleanArrayElement(Current(record, name), element);
}

void DialKzGetArrayString(DialKzRecord* record, const char* name, int32_t element, uint8_t* out) {
    if (!out) return;
    // The output is emptied first, so a variable of another kind gives an empty string.
    out[0] = 0;
    const ValueCell array = Current(record, name);
    if (array.fType == K::kArrayText)
        GetTextArrayElement(array, element, out, kDialKzArrayStringMax);
    else if (array.fType == K::kArrayString)
        GetStringArrayElement(array, element, out, kDialKzArrayStringMax);
}

bool DialKzGetArrayText(DialKzRecord* record, const char* name, int32_t element, Handle text) {
    text = LiveHandle(text);
    if (!text) return false;
    const ValueCell array = Current(record, name);
    if (!IsTextKind(array.fType) || !ArrayHoldsIndex(array, element)) {
        // The caller's handle is emptied when the element does not exist, so that an earlier text
        // in it is not taken for the answer.
        SetHandleSize(text, 0);
        return false;
    }
    if (array.fType == K::kArrayText) return GetTextArrayElementAsHandle(array, element, text);
    // String arrays have no call here that writes to a handle, so the element passes through a
    // buffer of a length byte and 255 characters, and only the characters go on to the handle.
    uint8_t s[256] = {0};
    GetStringArrayElement(array, element, s, 255);
    SetHandleSize(text, s[0]);
    // The copy goes ahead only when the handle really has the new size; otherwise it would write
    // past the end of the block.
    if (MemError() != noErr || GetHandleSize(text) != s[0]) return false;
    if (s[0]) std::memcpy(*text, s + 1, s[0]);
    return true;
}

int32_t DialKzFindArrayLong(DialKzRecord* record, const char* name, int32_t value, int32_t start) {
    return FindLongInArray(Current(record, name), value, start);
}

int32_t DialKzFindArrayReal(DialKzRecord* record, const char* name, double value, int32_t start) {
    return FindRealInArray(Current(record, name), value, start);
}

int32_t DialKzFindArrayString(DialKzRecord* record, const char* name, ConstStr255Param value,
                              int32_t start) {
    const ValueCell array = Current(record, name);
    if (!IsTextKind(array.fType) || !value) return -1;
    ValueCell text = Undefined();
    text.fType = K::kString;
    // The size field is set to 255 for any text, while the actual length travels in the string's
    // first byte.
    text.uValue.fString.fSize = 255;
    std::memcpy(text.uValue.fString.fString, value, static_cast<size_t>(value[0]) + 1);
    // Elements are numbered from 1, so a start of 0 or below begins at the first one.
    return FindInArray(array, text, std::max(start, 1), nullptr);
}
