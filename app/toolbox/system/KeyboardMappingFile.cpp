/*
 * Moves keyboard settings between an XML file, a handle-based record and settings objects. Reading
 * goes from the document through a list of VXmlKeyboardMapping records into a header handle and an
 * entries handle, from which the older settings object can be built. Saving goes from the live
 * settings through the same kind of records into the document, which is read back and compared
 * before it is written. Records made here stay registered in the process state until they are
 * disposed of. The forced dialect takes a separate path with its own parser and plain C file
 * calls.
 */
#include "toolbox/system/KeyboardMappingFile.h"

#include <kzmac/Files.h>
#include <kzmac/MacMemory.h>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/Wrapper4InputSource.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>

#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"
#include "toolbox/core/VArrayList.h"
#include "toolbox/core/VMemoryMgr.h"
#include "toolbox/system/AppFolders.h"
#include "toolbox/system/CharsetTables.h"
#include "toolbox/system/SystemProcessState.h"
#include "toolbox/system/VFile.h"
#include "toolbox/system/VFolder.h"
#include "toolbox/system/VIntlManagerRoot.h"
#include "toolbox/system/VKeyboardManager.h"
#include "toolbox/system/VXmlPrefsFile.h"
#include "toolbox/system/XmlParsing.h"

using namespace xercesc;

namespace {

// GetFieldValue writes these words and SetFieldValue matches the last two, so a changed word makes
// files that hold the former one read as mode none.
constexpr char kModeNone[] = "None";
constexpr char kModeByName[] = "By Name";
constexpr char kModeById[] = "By ID";
constexpr char kForcedDialectBufferId[] = "kz-forced-dialect";
const XMLCh kImplementationLS[] = u"LS";

// A failed conversion is not reported here; a caller that depends on the full text has to check
// its length, as DialectComment does.
VText MacText(const char* bytes) {
    VText text;
    text.FromMacCString(bytes);
    return text;
}

// "1033" fills four bytes, the terminator goes to bytes[4] and the result is 1033. A count outside
// 1 to 14 puts the terminator at bytes[0], so the number is 0, as it is for text that does not
// start with a number.
int32_t NumberField(const VString& value) {
    char bytes[kKeyboardMappingNumberChars + 1];
    const int32_t n = value.ToBlock(bytes, kKeyboardMappingNumberChars, kCharSetMac);
    bytes[n > 0 && n <= kKeyboardMappingNumberChars ? n : 0] = 0;
    return static_cast<int32_t>(std::atol(bytes));
}

// Maps the header handle of each record not yet disposed of to its entries handle, or to null
// while it has no entries. The map keeps the entries as a full Handle, whereas the header block
// holds only a 32-bit reference.
std::map<Handle, Handle>& LiveRecords() {
    return SystemState().keyboardMappingRecords;
}

// Looks the header up by address before touching it, so a handle that is not registered, or no
// longer registered, is ignored. The entries go first, because the map is the place they are found
// from.
void DisposeRecord(Handle header) {
    auto& records = LiveRecords();
    const auto found = records.find(header);
    if (found == records.end()) return;
    if (found->second) gMemoryMgr->DisposeHandle(found->second);
    gMemoryMgr->DisposeHandle(header);
    records.erase(found);
}

// The caller owns the returned file object and deletes it. Null means that the extensions folder
// was not found or that the object could not be made; the file itself need not exist.
VFile* NewMappingFile() {
    VFolder* folder = AppFolderServices().GetFolderOfKind(kFolderKindExtensions, false);
    if (!folder) return nullptr;
    VFile* file = new VFile(*folder, MacText(kKeyboardMappingFileName), kKeyboardMappingFileKind,
                            kKeyboardMappingFileCreator, 0);
    delete folder;
    return file;
}

// Frees the records of the list; the list itself does not own them.
void DeleteRecords(VListOf<VXmlComplexNode*>& list) {
    // List items count from 1. Emptying the list afterwards drops the pointers just freed, so a
    // second call on the same list deletes nothing.
    const int32_t count = list.GetCount();
    for (int32_t i = 1; i <= count; ++i)
        delete list.GetItem(i);
    list.DeleteAll(true);
}

// Fills the header's entries from the records; false when memory runs out.
bool FillEntries(Handle header, VListOf<VXmlComplexNode*>& list) {
    const int32_t count = list.GetCount();
    // On failure the count is already in the header while the entries are missing, so the caller
    // must dispose of the whole record, as ReadKeyboardMappingFile does.
    uint8_t* h = reinterpret_cast<uint8_t*>(*header);
    Store32Native(h + kKeyboardMappingCountOffset, count);
    Store32Native(h + kKeyboardMappingEntrySizeOffset, kKeyboardMappingEntrySize);
    if (count <= 0) return true;
    Handle entries = gMemoryMgr->NewHandleClear(count * kKeyboardMappingEntrySize, 0);
    if (!entries) return false;
    try {
        // Once registered, the entries are freed together with the header by DisposeRecord. Until
        // then they belong to this function, which is why the catch block disposes of them itself.
        LiveRecords()[header] = entries;
    } catch (const std::bad_alloc&) {
        gMemoryMgr->DisposeHandle(entries);
        return false;
    }
    // base points into the block, which therefore stays locked while the entries are written.
    HLock(entries);
    auto* base = reinterpret_cast<uint8_t*>(*entries);
    for (int32_t i = 0; i < count; ++i) {
        // Entry 0 comes from list item 1. A null item leaves its entry as zeros, since the block
        // was allocated cleared, and the later entries keep their places.
        const auto* record = static_cast<const VXmlKeyboardMapping*>(list.GetItem(i + 1));
        uint8_t* e = base + static_cast<ptrdiff_t>(i) * kKeyboardMappingEntrySize;
        if (!record) continue;
        StoreMappingName(e + kKeyboardMappingKeyboardNameOffset, record->GetKeyboardName());
        Store32Native(e + kKeyboardMappingKeyboardIdOffset, record->GetKeyboardId());
        Store32Native(e + kKeyboardMappingDialectCodeOffset, record->GetDialectCode());
        StoreMappingName(e + kKeyboardMappingDialectNameOffset, record->GetDialectName());
        Store16Native(e + kKeyboardMappingModeOffset, record->GetMappingMode());
    }
    HUnlock(entries);
    // The header is the live record's: its handle went in above.
    Store32Native(h + kKeyboardMappingEntriesOffset, static_cast<int32_t>(ToRef32(entries)));
    return true;
}

// Reads the document's mappings and numbers into the header; false when memory runs out.
bool ReadDocument(VXmlPrefsFile& prefs, Handle header) {
    VXmlKeyboardMapping prototype;
    VArrayListOf<VXmlComplexNode*> list;
    prefs.GetElementList(kKeyboardMappingListPath, kKeyboardMappingElement, prototype, list);
    const bool filled = FillEntries(header, list);
    // The entries hold their own form of the values by now, so the records are freed whether or
    // not filling worked.
    DeleteRecords(list);
    if (!filled) return false;
    uint8_t* h = reinterpret_cast<uint8_t*>(*header);
    // GetLong decides whether a field is stored at all: a number the document lacks keeps the
    // default that ReadKeyboardMappingFile put in the header, such as 1 for switching.
    int32_t value = 0;
    if (prefs.GetLong(kKeyboardMappingVersionPath, value))
        Store32Native(h + kKeyboardMappingVersionOffset, value);
    if (prefs.GetLong(kKeyboardMappingSwitchingPath, value))
        Store32Native(h + kKeyboardMappingSwitchingOffset, value);
    if (prefs.GetLong(kKeyboardMappingSyncPath, value))
        Store32Native(h + kKeyboardMappingSyncOffset, value);
    return true;
}

// The comment listing the built-in dialects; false when memory ran out on the way.
bool DialectComment(VText& comment) {
    // Each row adds one line: a dialect named "English" with code 1033 gives "English = 1033" and
    // a line end. Without a table the comment stays empty and the result is still true.
    comment.Clear(kCurrentElement);
    const DefaultKeyboardRow* table = nullptr;
    // The table's size comes in bytes.
    const int32_t rows = VIntlManagerRoot::GetDefaultKeyboardTable(&table) /
                         static_cast<int32_t>(sizeof(DefaultKeyboardRow));
    // A text made without memory comes out short, not failed.
    const VText equals = MacText(" = ");
    const VText end = MacText("\r\n");
    if (equals.GetLength() != 3 || end.GetLength() != 2) return false;
    for (int32_t i = 0; table && i < rows; ++i) {
        const char* dialect = table[i].dialectName;
        const VText name = MacText(dialect);
        // One Mac byte makes one character, so a name shorter than its C string has lost text to a
        // failed allocation.
        if (name.GetLength() != static_cast<int32_t>(std::strlen(dialect)) ||
            !comment.AppendString(name) || !comment.AppendString(equals) ||
            !comment.AppendLong(table[i].dialectCode, kNumberFormatDecimal) ||
            !comment.AppendString(end))
            return false;
    }
    return true;
}

// Compares character by character, so case counts. A null string equals an empty one, which lets a
// name that was never made match one without text.
bool SameText(const VString* a, const VString* b) {
    const int32_t n = a ? a->GetLength() : 0;
    if (n != (b ? b->GetLength() : 0)) return false;
    for (int32_t i = 1; i <= n; ++i)
        if (a->GetUniChar(i) != b->GetUniChar(i)) return false;
    return true;
}

// Whether the document holds all that the settings and the comment say. Building it runs
// through many small allocations, any of which may fail without a word on the way; a
// document that lost a value is never saved.
bool DocumentHolds(VXmlPrefsFile& prefs, const VKeyboardSettingsV2& settings,
                   const VText& comment) {
    int32_t value = 0;
    if (!prefs.GetLong(kKeyboardMappingVersionPath, value) || value != settings.fVersion ||
        !prefs.GetLong(kKeyboardMappingSwitchingPath, value) ||
        value != settings.fSwitchingEnabled || !prefs.GetLong(kKeyboardMappingSyncPath, value) ||
        value != settings.fKeyboardSync)
        return false;
    try {
        // This looks at the document in memory, before Save. The comment has to be the root's
        // first child and match to the last character; the test of data[length] catches a comment
        // that runs on past the expected text.
        const DOMDocument* document = prefs.GetDocument();
        const DOMElement* root = document ? document->getDocumentElement() : nullptr;
        const DOMNode* first = root ? root->getFirstChild() : nullptr;
        if (!first || first->getNodeType() != DOMNode::COMMENT_NODE) return false;
        const XMLCh* data = first->getNodeValue();
        const int32_t length = comment.GetLength();
        for (int32_t i = 0; i < length; ++i)
            if (!data || data[i] != comment.GetUniChar(i + 1)) return false;
        if (data && data[length] != 0) return false;
    } catch (...) {
        return false;
    }
    VXmlKeyboardMapping prototype;
    VArrayListOf<VXmlComplexNode*> back;
    prefs.GetElementList(kKeyboardMappingListPath, kKeyboardMappingElement, prototype, back);
    bool same = true;
    // BuildRecords skips null entries, so records are counted apart from entries. With entries A,
    // null, C the document holds two records, and C at i = 3 is compared with record 2.
    int32_t read = 1;
    const int32_t count = settings.fEntries.GetCount();
    for (int32_t i = 1; i <= count && same; ++i) {
        const VKeyboardInfo* entry = settings.fEntries.GetItem(i);
        if (!entry) continue;
        const auto* record = static_cast<const VXmlKeyboardMapping*>(back.GetItem(read++));
        // Modes other than by name and by identifier read back as none.
        const int16_t mode = entry->GetMappingMode();
        // A mode of 7, say, has no word in GetFieldValue, and SetFieldValue turns any unknown text
        // into none; it therefore has to be compared as 0, or such settings could never be saved.
        const int16_t stored =
            mode == kKeyboardMappingByName || mode == kKeyboardMappingById ? mode : 0;
        same = record && SameText(record->GetKeyboardName(), entry->GetKeyboardName()) &&
               SameText(record->GetDialectName(), entry->GetDialectName()) &&
               record->GetKeyboardId() == entry->GetKeyboardId() &&
               record->GetDialectCode() == entry->GetDialectCode() &&
               record->GetMappingMode() == stored;
    }
    DeleteRecords(back);
    return same;
}

// The records of the settings in entry order; false when memory runs out.
bool BuildRecords(const VKeyboardSettingsV2& settings, VListOf<VXmlComplexNode*>& list) {
    const int32_t count = settings.fEntries.GetCount();
    for (int32_t i = 1; i <= count; ++i) {
        const VKeyboardInfo* entry = settings.fEntries.GetItem(i);
        if (!entry) continue;
        // The record starts with empty names, so a name the entry lacks is written as empty text.
        auto* record = new VXmlKeyboardMapping;
        if (!record) return false;
        if (entry->GetKeyboardName()) record->SetKeyboardName(*entry->GetKeyboardName());
        if (entry->GetDialectName()) record->SetDialectName(*entry->GetDialectName());
        record->SetKeyboardId(entry->GetKeyboardId());
        record->SetDialectCode(entry->GetDialectCode());
        record->SetMappingMode(entry->GetMappingMode());
        // The list's count is the evidence that AddTail worked. A record that did not get in is
        // deleted here; those already in the list are left to the caller's DeleteRecords, also
        // after a false result.
        const int32_t before = list.GetCount();
        list.AddTail(record);
        if (list.GetCount() != before + 1) {
            delete record;
            return false;
        }
    }
    return true;
}

// A document cut short by an error is not read at all: the parser would hand over what it
// built up to the error.
class ErrorSeen : public DOMErrorHandler {
public:
    bool handleError(const DOMError& error) override {
        // Warnings let the parse go on and do not count. Anything more severe sets fSeen and asks
        // the parser to stop.
        if (error.getSeverity() == DOMError::DOM_SEVERITY_WARNING) return true;
        fSeen = true;
        return false;
    }
    bool fSeen = false;
};

// Matches the element name without regard to ASCII case, so "forcedialect" is accepted too. The
// lengths are compared first, which keeps the loop within both strings.
bool IsForceDialect(const DOMNode* node) {
    if (node->getNodeType() != DOMNode::ELEMENT_NODE) return false;
    const XMLCh* name = node->getNodeName();
    if (!name) return false;
    const std::size_t length = std::strlen(kForceDialectElement);
    if (XMLString::stringLen(name) != length) return false;
    for (std::size_t i = 0; i < length; ++i) {
        XMLCh c = name[i];
        if (c >= 'a' && c <= 'z') c = static_cast<XMLCh>(c - 'a' + 'A');
        char k = kForceDialectElement[i];
        if (k >= 'a' && k <= 'z') k = static_cast<char>(k - 'a' + 'A');
        if (c != static_cast<XMLCh>(k)) return false;
    }
    return true;
}

// Parses the bytes as a document and returns the number in the first matching child of the root
// that starts with text. Each failure on the way, an exception included, ends in kLanguageNotSet.
int32_t ForcedDialectOf(const char* bytes, std::size_t size) {
    int32_t answer = kLanguageNotSet;
    DOMLSParser* parser = nullptr;
    try {
        DOMImplementation* impl =
            DOMImplementationRegistry::getDOMImplementation(kImplementationLS);
        if (!impl) return kLanguageNotSet;
        parser = impl->createLSParser(DOMImplementationLS::MODE_SYNCHRONOUS, nullptr);
        if (!parser) return kLanguageNotSet;
        ErrorSeen errors;
        SecurityManager limits;
        DOMConfiguration* config = parser->getDomConfig();
        // The file may be replaced by any user: it must never make the reader open another
        // file or address.
        ConfigureClosedParser(config);
        // The security manager puts a limit on entity expansion during the parse.
        config->setParameter(XMLUni::fgXercesSecurityManager, &limits);
        config->setParameter(XMLUni::fgDOMErrorHandler, static_cast<DOMErrorHandler*>(&errors));
        // Neither source adopts what it is given: the bytes stay the caller's, and the buffer
        // source stays on the stack, where both must outlive the parse.
        MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes),
                                 static_cast<XMLSize_t>(size), kForcedDialectBufferId, false);
        Wrapper4InputSource input(&source, false);
        DOMDocument* document = nullptr;
        // An exception from the parse is caught here and not by the outer block, so that control
        // still reaches the lines that detach the handlers.
        try {
            document = parser->parse(&input);
        } catch (...) {
            document = nullptr;
        }
        const DOMElement* root =
            document && !errors.fSeen ? document->getDocumentElement() : nullptr;
        // The document belongs to the parser, so the answer is taken from it before the parser is
        // released.
        if (root && root->getNodeType() == DOMNode::ELEMENT_NODE) {
            for (const DOMNode* child = root->getFirstChild(); child;
                 child = child->getNextSibling()) {
                const DOMNode* text = child->getFirstChild();
                // An empty element has no text child and is passed over, and a later one can still
                // answer.
                if (!IsForceDialect(child) || !text || text->getNodeType() != DOMNode::TEXT_NODE)
                    continue;
                try {
                    // "1033" gives 1033, while text that is not a number makes parseInt throw. In
                    // both cases the search ends at this element.
                    answer = XMLString::parseInt(text->getNodeValue());
                } catch (...) {
                    answer = kLanguageNotSet;
                }
                break;
            }
        }
        // errors and limits are locals of this block and are gone when the parser is released
        // below, so the parser must not keep pointers to them.
        config->setParameter(XMLUni::fgDOMErrorHandler, static_cast<const void*>(nullptr));
        config->setParameter(XMLUni::fgXercesSecurityManager, static_cast<const void*>(nullptr));
    } catch (...) {
        answer = kLanguageNotSet;
    }
    // The parser is released in a block of its own, so an exception here does not change an answer
    // already found. It is null when it could not be created.
    try {
        if (parser) parser->release();
    } catch (...) {
    }
    return answer;
}

} // namespace

VXmlKeyboardMapping::VXmlKeyboardMapping()
    : VXmlComplexNode(kKeyboardMappingElement, kKeyboardMappingFieldCount),
      fKeyboardName(new VText), fDialectName(new VText) {}

VXmlKeyboardMapping::~VXmlKeyboardMapping() {
    delete fKeyboardName;
    delete fDialectName;
}

// Gives a blank record, not a copy of this one's values: empty names, zero numbers and mode none.
// The prototypes passed to GetElementList here are blank too. A clone that lacks either name is
// given up, since it would drop text without notice.
VXmlComplexNode* VXmlKeyboardMapping::Clone() const {
    auto* copy = new VXmlKeyboardMapping;
    if (copy && (!copy->fKeyboardName || !copy->fDialectName)) {
        delete copy;
        return nullptr;
    }
    return copy;
}

void VXmlKeyboardMapping::SetKeyboardName(const VString& name) {
    // Without a text object the name is dropped silently; on a save, DocumentHolds notices the
    // difference.
    if (fKeyboardName) fKeyboardName->FromString(name);
}

void VXmlKeyboardMapping::SetDialectName(const VString& name) {
    if (fDialectName) fDialectName->FromString(name);
}

// These are the names of the child elements in the file, so changing one changes the file format.
void VXmlKeyboardMapping::GetFieldName(int32_t field, VString& name) const {
    switch (field) {
    case kKeyboardFieldDialectCode:
        name.FromMacCString("DialectCode");
        break;
    case kKeyboardFieldDialectName:
        name.FromMacCString("DialectName");
        break;
    case kKeyboardFieldMappingMode:
        name.FromMacCString("MappingMode");
        break;
    case kKeyboardFieldKeyboardId:
        name.FromMacCString("KeyboardID");
        break;
    case kKeyboardFieldKeyboardName:
        name.FromMacCString("KeyboardName");
        break;
    default:
        break;
    }
}

void VXmlKeyboardMapping::GetFieldValue(int32_t field, VString& value) const {
    switch (field) {
    case kKeyboardFieldDialectCode:
        value.SetLongText(fDialectCode, kNumberFormatDecimal);
        break;
    case kKeyboardFieldDialectName:
        if (fDialectName) value.FromString(*fDialectName);
        break;
    case kKeyboardFieldMappingMode:
        // Mode 1 becomes "By Name", which SetFieldValue turns back into 1. A mode outside the
        // three known ones leaves the string as it came.
        if (fMappingMode == kKeyboardMappingNone)
            value.FromMacCString(kModeNone);
        else if (fMappingMode == kKeyboardMappingByName)
            value.FromMacCString(kModeByName);
        else if (fMappingMode == kKeyboardMappingById)
            value.FromMacCString(kModeById);
        break;
    case kKeyboardFieldKeyboardId:
        value.SetLongText(fKeyboardId, kNumberFormatDecimal);
        break;
    case kKeyboardFieldKeyboardName:
        if (fKeyboardName) value.FromString(*fKeyboardName);
        break;
    default:
        break;
    }
}

void VXmlKeyboardMapping::SetFieldValue(int32_t field, const VString& value) {
    switch (field) {
    case kKeyboardFieldDialectCode:
        fDialectCode = NumberField(value);
        break;
    case kKeyboardFieldDialectName:
        SetDialectName(value);
        break;
    case kKeyboardFieldMappingMode:
        if (value.Compare(MacText(kModeByName), false) == 0)
            fMappingMode = kKeyboardMappingByName;
        else if (value.Compare(MacText(kModeById), false) == 0)
            fMappingMode = kKeyboardMappingById;
        else
            fMappingMode = kKeyboardMappingNone;
        break;
    case kKeyboardFieldKeyboardId:
        fKeyboardId = NumberField(value);
        break;
    case kKeyboardFieldKeyboardName:
        SetKeyboardName(value);
        break;
    default:
        break;
    }
}

int32_t GetForcedDialect() {
    // The buffer has room for the longest folder path, the file name and its terminator, so the
    // strcat below fits.
    char path[kExtensionsFolderPathMax + sizeof kKeyboardMappingFileName];
    if (AppFolderServices().GetExtensionsFolderPath(path, kExtensionsFolderPathMax) != noErr ||
        path[0] == 0)
        return kLanguageNotSet;
    std::strcat(path, kKeyboardMappingFileName);
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return kLanguageNotSet;
    int32_t answer = kLanguageNotSet;
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    if (size > 0 && std::fseek(file, 0, SEEK_SET) == 0) {
        // Memory comes from malloc and the file is read with stdio because the memory manager need
        // not exist yet.
        char* bytes = static_cast<char*>(std::malloc(static_cast<std::size_t>(size)));
        if (bytes) {
            const std::size_t read = std::fread(bytes, 1, static_cast<std::size_t>(size), file);
            // Only a complete read is parsed, and the XML library is started only when there are
            // bytes to parse. An empty file never gets this far.
            if (read == static_cast<std::size_t>(size) && EnsureXmlParser())
                answer = ForcedDialectOf(bytes, read);
            std::free(bytes);
        }
    }
    std::fclose(file);
    return answer;
}

Handle ReadKeyboardMappingFile() {
    if (!gMemoryMgr) return nullptr;
    Handle header = gMemoryMgr->NewHandleClear(kKeyboardMappingHeaderSize, 0);
    if (!header) return nullptr;
    try {
        // The record is registered before the file is touched, so that DisposeRecord can free it
        // if reading fails later.
        LiveRecords()[header] = nullptr;
    } catch (const std::bad_alloc&) {
        gMemoryMgr->DisposeHandle(header);
        return nullptr;
    }
    uint8_t* h = reinterpret_cast<uint8_t*>(*header);
    // These defaults are what the caller gets when the file is missing or does not load. A loaded
    // document then overwrites the numbers it contains.
    Store32Native(h + kKeyboardMappingVersionOffset, kKeyboardMappingUnreadable);
    Store32Native(h + kKeyboardMappingSwitchingOffset, 1);
    Store32Native(h + kKeyboardMappingSyncOffset, kKeyboardSyncNotSet);
    Store32Native(h + kKeyboardMappingEntrySizeOffset, kKeyboardMappingEntrySize);

    VFile* file = NewMappingFile();
    if (!file || !file->Exists()) {
        delete file;
        return header;
    }
    bool ok = true;
    auto* prefs = new VXmlPrefsFile(file, nullptr);
    if (!prefs)
        ok = false;
    else if (prefs->Load())
        ok = ReadDocument(*prefs, header);
    // prefs was made on file and therefore goes first.
    delete prefs;
    delete file;
    if (!ok) {
        DisposeRecord(header);
        return nullptr;
    }
    return header;
}

void DisposeKeyboardMappingRecord(EngineBlock* block) {
    // DisposeRecord checks that the handle is a live record. fHandle itself keeps its value.
    if (!block || !block->fHandle || !gMemoryMgr) return;
    DisposeRecord(reinterpret_cast<Handle>(block->fHandle));
}

void LoadOldKeyboardSettings(EngineBlock* block) {
    if (!block) return;
    // Set to null first, so that every early return below reports failure.
    block->fHandle = nullptr;
    auto* settings = new VKeyboardSettings;
    if (!settings) return;
    Handle record = ReadKeyboardMappingFile();
    if (!record) {
        // Out of memory: no settings rather than defaults that would be written back.
        delete settings;
        return;
    }
    const auto* h = reinterpret_cast<const uint8_t*>(*record);
    // The sync number in the record is not taken over: the older settings have no field for it.
    settings->fVersion = LoadS32Native(h + kKeyboardMappingVersionOffset);
    settings->fSwitchingEnabled = LoadS32Native(h + kKeyboardMappingSwitchingOffset);
    const int32_t count = LoadS32Native(h + kKeyboardMappingCountOffset);
    // The entries come from the map as a full Handle, so the 32-bit reference in the header need
    // not be converted back.
    const auto found = LiveRecords().find(record);
    Handle entries = found != LiveRecords().end() ? found->second : nullptr;
    bool ok = true;
    if (entries && count > 0) {
        HLock(entries);
        const auto* base = reinterpret_cast<const uint8_t*>(*entries);
        for (int32_t i = 0; i < count && ok; ++i) {
            const uint8_t* e = base + static_cast<ptrdiff_t>(i) * kKeyboardMappingEntrySize;
            VText keyboardName;
            VText dialectName;
            LoadMappingName(keyboardName, e + kKeyboardMappingKeyboardNameOffset);
            LoadMappingName(dialectName, e + kKeyboardMappingDialectNameOffset);
            auto* entry = new VKeyboardInfo_old(
                keyboardName, LoadS32Native(e + kKeyboardMappingKeyboardIdOffset),
                LoadS32Native(e + kKeyboardMappingDialectCodeOffset), dialectName,
                LoadS16Native(e + kKeyboardMappingModeOffset));
            const int32_t before = settings->fEntries.GetCount();
            if (entry) settings->fEntries.AddTail(entry);
            // As in BuildRecords, an unchanged count means the entry was not added, so it is
            // deleted here and the whole load fails.
            if (!entry || settings->fEntries.GetCount() != before + 1) {
                delete entry;
                ok = false;
            }
        }
        HUnlock(entries);
    }
    // The settings now hold what they need, so the record goes on success and on failure alike.
    DisposeRecord(record);
    if (!ok) {
        delete settings;
        return;
    }
    block->fHandle = reinterpret_cast<PA_Handle>(settings);
}

void SaveKeyboardSettingsFile(EngineBlock* block) {
    if (!block) return;
    // The address comes from outside and is used only if it is that of a live settings object. Any
    // other address but null gives paramErr; null returns with fError unchanged.
    const VKeyboardSettingsV2* settings = VKeyboardSettingsV2::FromLiveAddress(block->fHandle);
    if (!settings) {
        if (block->fHandle) block->fError = paramErr;
        return;
    }
    VFile* file = NewMappingFile();
    if (!file) {
        block->fError = fnfErr;
        return;
    }
    auto* prefs = new VXmlPrefsFile(file, nullptr);
    VArrayListOf<VXmlComplexNode*> list;
    int32_t result = 0;
    if (!prefs) {
        result = gMemoryMgr->GetLastError() ? gMemoryMgr->GetLastError() : kErrMemory;
    } else if (!prefs->Load()) {
        // A file that does not read is the user's to mend, never replaced.
        result = kErrKeyboardMappingUnreadable;
    } else {
        VText comment;
        if (!BuildRecords(*settings, list) || !DialectComment(comment)) {
            result = kErrMemory;
        } else {
            prefs->SetComment(kKeyboardMappingRootPath, comment);
            prefs->SetLong(kKeyboardMappingVersionPath, settings->fVersion);
            prefs->SetLong(kKeyboardMappingSwitchingPath, settings->fSwitchingEnabled);
            prefs->SetLong(kKeyboardMappingSyncPath, settings->fKeyboardSync);
            prefs->SetElementList(kKeyboardMappingListPath, list);
            // The setters above report nothing that is looked at here, so the document is read
            // back first. If a value was lost, Save is not called and the file keeps its content.
            result = DocumentHolds(*prefs, *settings, comment) ? prefs->Save() : kErrMemory;
        }
    }
    // Runs on every path from here, including the one where BuildRecords stopped halfway and left
    // some records in the list.
    DeleteRecords(list);
    delete prefs;
    delete file;
    block->fError = static_cast<int16_t>(result);
}
