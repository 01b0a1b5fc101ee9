/*
 * Converts stored records between byte orders in place, driven by templates parsed from a text
 * file. Loading cuts the text into lines and tokens and builds trees of SwapNode in gTemplates,
 * which the conversion calls then walk over a record's bytes. Both directions share one walk; they
 * differ in whether a value is taken after or before its bytes are reversed, since counts and case
 * selectors are needed in host order. Those values are kept in the shared nodes, so one walk must
 * end before another starts. Without a loaded set, conversion leaves the record untouched and
 * answers noErr.
 */
#include "storage/internal/file/SwapTemplates.h"

#include <kzmac/Files.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>

#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "toolbox/core/StoredFields.h"
#include "toolbox/system/AppFolders.h"
#include "toolbox/system/ByteOrder.h"
#include "toolbox/system/VFolder.h"

// Stays set through later successful walks; of the functions here, DisposeSwapTemplates alone
// resets it.
bool gSwapOverrun = false;

namespace {

constexpr ResType kStringListType = 0x53545223; // 'STR#'
// Keyword texts are kept to this many characters.
constexpr size_t kMaxKeywordLength = 33;
constexpr int32_t kNoPosition = -1;

// A template, a group or a single item. Children are held by value, so they move when their list
// grows. For that reason linked points to top-level templates, which SwapTemplateSet holds by
// unique_ptr and which stay where they are.
struct SwapNode {
    int16_t keyword = kSwapTemplateHeader;
    std::string name;
    // Count, byte count, template number, case number, or the position of the named item.
    int32_t number = 0;
    // The last value converted, host order, during the walk in progress.
    int32_t lastValue = 0;
    // The template a repeat applies.
    SwapNode* linked = nullptr;
    std::vector<SwapNode> items;
    // Levels of lists this node's walk goes through, repeats included.
    int32_t depth = 0;
};

// all owns the nodes, while byNumber and the linked pointers borrow them, so a set is freed as a
// whole.
struct SwapTemplateSet {
    // Every top-level template in file order; a later one of the same number replaces an
    // earlier one in byNumber but stays here, so that repeats linked to it stay valid.
    std::vector<std::unique_ptr<SwapNode>> all;
    // Indexed by the template number itself, with null at 0 and in gaps: templates 1 and 300 alone
    // give 301 entries.
    std::vector<SwapNode*> byNumber;
};

// The templates loaded, and why the last load failed.
struct {
    // Null until a load succeeds, and null again as soon as another load starts.
    std::unique_ptr<SwapTemplateSet> set;
    SwapTemplateFailure failure;
} gTemplates;

// --- parsing ---

struct Token {
    // A view into the text being parsed, good while that text lives; nodes copy the names they
    // keep.
    std::string_view text;
    bool bracketed = false;
};

bool IsSeparator(char c) {
    return c == ' ' || c == '\t' || c == '[' || c == ']';
}

std::vector<Token> Tokens(std::string_view line) {
    std::vector<Token> tokens;
    size_t i = 0;
    while (i < line.size()) {
        if (IsSeparator(line[i])) {
            ++i;
            continue;
        }
        const size_t start = i;
        while (i < line.size() && !IsSeparator(line[i]))
            ++i;
        // The "[" must stand directly before the token: "[4]" gives a bracketed 4, while "[ 4]"
        // gives a plain one, which Count takes as a name.
        tokens.push_back({line.substr(start, i - start), start > 0 && line[start - 1] == '['});
    }
    return tokens;
}

// A decimal number with an optional sign and nothing else.
bool ParseDecimal(std::string_view text, int32_t* value) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    // An empty text or a sign alone is not a number.
    if (i == text.size()) return false;
    int64_t v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
        // 2147483648 passes here so that -2147483648 can still be read; the range test after the
        // sign is applied refuses the positive one. Stopping at once also keeps v from
        // overflowing, however many digits follow.
        if (v > int64_t{INT32_MAX} + 1) return false;
    }
    v = negative ? -v : v;
    if (v > INT32_MAX || v < INT32_MIN) return false;
    *value = static_cast<int32_t>(v);
    return true;
}

struct Line {
    int32_t number = 0;
    std::string_view text;
    std::vector<Token> tokens;
};

// Recursive descent by lines: Run takes the top-level elements, ParseElement reads the arguments
// of one line, and ParseItems collects the lines it encloses, calling ParseElement for them. The
// text is not copied and must outlive the parser. The read position moves forward only, so an
// object serves one Run.
class Parser {
public:
    Parser(const char* text, size_t length, std::vector<std::string> keywords)
        : fText(text, length), fKeywords(std::move(keywords)) {}

    // Fills set; false with gTemplates.failure filled.
    bool Run(SwapTemplateSet& set);

private:
    enum class Next { Line, End, Error };

    Next ReadLine(Line& line);
    int16_t KeywordOf(std::string_view token) const;
    bool Fail(const Line& line, const char* reason);
    // Parses the element begun by line into node, at a nesting level. topOf: the template
    // whose top-level list node was just appended to (its earlier items are the ones a field
    // reference may name), or null inside a switch or case group.
    bool ParseElement(const Line& line, SwapNode& node, SwapNode* topOf, int32_t level);
    // Items up to the closing keyword, which is not stored; the items of a template lie at its
    // top level.
    bool ParseItems(SwapNode& node, int16_t closing, int32_t level);
    bool Count(const Line& line, SwapNode& node);
    SwapNode* TemplateNamed(std::string_view name) const;

    std::string_view fText;
    size_t fAt = 0;
    int32_t fLineNumber = 0;
    std::vector<std::string> fKeywords;
    SwapTemplateSet* fSet = nullptr;
};

Parser::Next Parser::ReadLine(Line& line) {
    for (;;) {
        if (fAt >= fText.size()) return Next::End;
        size_t end = fAt;
        while (end < fText.size() && fText[end] != '\r' && fText[end] != '\n')
            ++end;
        // A last line without its line end is not read.
        if (end == fText.size()) return Next::End;
        // Counted before empty lines are skipped, so that the number in a failure matches the
        // file.
        line.number = ++fLineNumber;
        line.text = fText.substr(fAt, end - fAt);
        const char first = fText[end];
        fAt = end + 1;
        // The second character is taken along only if it differs from the first: CR LF is one line
        // end, while LF LF is two, the second closing an empty line.
        if (fAt < fText.size() && (fText[fAt] == '\r' || fText[fAt] == '\n') && fText[fAt] != first)
            ++fAt;
        if (line.text.size() > size_t(kMaxSwapLineLength)) {
            Fail(line, "line longer than 255 characters");
            return Next::Error;
        }
        line.tokens = Tokens(line.text);
        if (!line.tokens.empty()) return Next::Line;
    }
}

// The comparison is exact, case included. If the list gave no texts, every first token counts as
// the start of a template.
int16_t Parser::KeywordOf(std::string_view token) const {
    for (size_t k = 1; k < fKeywords.size(); ++k)
        if (!fKeywords[k].empty() && token == fKeywords[k]) return static_cast<int16_t>(k);
    return kSwapTemplateHeader;
}

// Copies the line, because its view ends with the text, and answers false so that callers can
// return the result directly.
bool Parser::Fail(const Line& line, const char* reason) {
    gTemplates.failure.fLine = line.number;
    gTemplates.failure.fText = std::string(line.text);
    gTemplates.failure.fReason = reason;
    return false;
}

// Searches from the newest, so a name used twice means the later template. A template enters all
// after it has been parsed to its end, so it cannot find itself and links cannot form a loop. The
// walk depends on this to come to an end.
SwapNode* Parser::TemplateNamed(std::string_view name) const {
    for (auto it = fSet->all.rbegin(); it != fSet->all.rend(); ++it)
        if ((*it)->name == name) return it->get();
    return nullptr;
}

// "Swap16 [3]" gives number 3; "Swap16 Total" names the item and leaves number at 1. Tokens after
// the second are not looked at.
bool Parser::Count(const Line& line, SwapNode& node) {
    node.number = 1;
    if (line.tokens.size() < 2) return true;
    const Token& t = line.tokens[1];
    if (!t.bracketed) {
        node.name = std::string(t.text);
        return true;
    }
    if (!ParseDecimal(t.text, &node.number) || node.number < 0)
        return Fail(line, "count is not a number of 0 or more");
    return true;
}

// Fills node.items and derives node.depth from the deepest child. Plain items have depth 0, so a
// list of them has depth 1; a repeat that applies a template of depth 3 makes the list around it
// 4.
bool Parser::ParseItems(SwapNode& node, int16_t closing, int32_t level) {
    const bool topLevel = node.keyword == kSwapTemplateHeader;
    node.depth = 1;
    for (;;) {
        Line line;
        const Next next = ReadLine(line);
        if (next == Next::Error) return false;
        // The end of the text ends every open element.
        if (next == Next::End) return true;
        const int16_t keyword = KeywordOf(line.tokens[0].text);
        if (keyword == closing) return true;
        // Tested before the append, so item 61 is refused.
        if (node.items.size() >= size_t(kMaxSwapListItems))
            return Fail(line, "more than 60 items in one list");
        node.items.emplace_back();
        // The reference stays good through the call below, because parsing this item appends to
        // item.items and not to node.items.
        SwapNode& item = node.items.back();
        if (!ParseElement(line, item, topLevel ? &node : nullptr, level + 1)) return false;
        if (item.depth + 1 > node.depth) node.depth = item.depth + 1;
        // level cannot show what a repeat brings in, so the depth that includes linked templates
        // is tested as well.
        if (node.depth > kMaxSwapTemplateDepth) return Fail(line, "nested too deep");
    }
}

bool Parser::ParseElement(const Line& line, SwapNode& node, SwapNode* topOf, int32_t level) {
    // Bounds the parser's own recursion on the way down, before any depth has been worked out on
    // the way back.
    if (level > kMaxSwapTemplateDepth) return Fail(line, "nested too deep");
    const int16_t keyword = KeywordOf(line.tokens[0].text);
    node.keyword = keyword;
    node.depth = 0;
    const auto arg = [&line](size_t i) -> const Token* {
        return i < line.tokens.size() ? &line.tokens[i] : nullptr;
    };
    // An unknown name leaves linked null and depth 0, and Repeat then does nothing.
    const auto link = [this, &node](const Token* name) {
        if (name) node.linked = TemplateNamed(name->text);
        if (node.linked) node.depth = node.linked->depth;
    };
    switch (keyword) {
    // A header may also stand inside another template. It then becomes an item walked in place,
    // and neither byNumber nor TemplateNamed knows it.
    case kSwapTemplateHeader: {
        node.name = std::string(line.tokens[0].text);
        const Token* n = arg(1);
        if (!n || !ParseDecimal(n->text, &node.number) || node.number < 1 ||
            node.number > kMaxSwapTemplateNumber)
            return Fail(line, "template number missing or outside 1 to 32767");
        return ParseItems(node, kSwapEndTemplate, level);
    }
    case kSwapSkipBytes:
    case kSwapSwap16:
    case kSwapSwap32:
    case kSwapSkipReal10:
        return Count(line, node);
    case kSwapSkipFixed: {
        const Token* n = arg(1);
        if (!n || !ParseDecimal(n->text, &node.number) || node.number < 0)
            return Fail(line, "byte count missing or negative");
        return true;
    }
    case kSwapRepeatByField:
    case kSwapSwitch: {
        // The position stored is an index into the list that ApplyList is walking. In a case group
        // that would be the group's own list, and the index would pick an unrelated item.
        if (!topOf) return Fail(line, "a field reference away from a template's top level");
        node.number = kNoPosition;
        if (const Token* item = arg(1)) {
            node.name = std::string(item->text);
            // The items before this one; the last match is the latest definition.
            for (size_t i = 0; i + 1 < topOf->items.size(); ++i)
                if (topOf->items[i].name == item->text) node.number = static_cast<int32_t>(i);
        }
        if (keyword == kSwapSwitch) return ParseItems(node, kSwapEndSwitch, level);
        link(arg(2));
        return true;
    }
    case kSwapRepeatCount: {
        const Token* n = arg(1);
        if (!n || !ParseDecimal(n->text, &node.number) || node.number < 0)
            return Fail(line, "repeat count missing or negative");
        link(arg(2));
        return true;
    }
    case kSwapCase: {
        const Token* n = arg(1);
        // Unlike counts, a case number may be negative, so that it can match a signed selector
        // such as -1.
        if (!n || !ParseDecimal(n->text, &node.number)) return Fail(line, "case number missing");
        return ParseItems(node, kSwapEndCase, level);
    }
    default:
        return true;
    }
}

bool Parser::Run(SwapTemplateSet& set) {
    fSet = &set;
    for (;;) {
        Line line;
        const Next next = ReadLine(line);
        if (next == Next::End) break;
        if (next == Next::Error) return false;
        auto node = std::make_unique<SwapNode>();
        // Elements outside a template are parsed in full before they are dropped, so an error in
        // one still refuses the file.
        if (!ParseElement(line, *node, nullptr, 1)) return false;
        // Items outside any template are read and dropped.
        if (node->keyword != kSwapTemplateHeader) continue;
        const size_t number = static_cast<size_t>(node->number);
        if (set.byNumber.size() <= number) set.byNumber.resize(number + 1, nullptr);
        // The pointer stays good while all grows, because growth moves the unique_ptr and not the
        // node.
        set.byNumber[number] = node.get();
        set.all.push_back(std::move(node));
    }
    return true;
}

// --- keywords ---

// The keyword texts (index k = keyword k; index 0 unused), from the application's list.
std::vector<std::string> KeywordTexts() {
    std::vector<std::string> texts;
    Handle list = GetResource(kStringListType, kSwapKeywordListId);
    if (!list || !*list || GetHandleSize(list) < 2) return texts;
    const int32_t count = LoadU16BE(*list);
    texts.resize(count > 0 ? size_t(count) : 0);
    // Item 1 of the list is passed over. With 18 items, k runs from 1 to 17 and reads items 2 to
    // 18.
    for (int32_t k = 1; k < count; ++k) {
        Str255 item;
        // The length is preset so that an item left unwritten reads as empty, which KeywordOf
        // skips.
        item[0] = 0;
        GetIndString(item, kSwapKeywordListId, static_cast<short>(k + 1));
        const size_t n = item[0] < kMaxKeywordLength ? item[0] : kMaxKeywordLength;
        texts[size_t(k)] = std::string(reinterpret_cast<const char*>(item + 1), n);
    }
    return texts;
}

// --- converting ---

struct Walk {
    uint8_t* base = nullptr;
    // 64 bits wide, since one SkipReal10 alone can add ten times a 32-bit count.
    int64_t position = 0;
    int64_t limit = 0;
    bool toNative = true;
    bool overrun = false;
};

void ApplyList(Walk& walk, std::vector<SwapNode>& items);

// Landing exactly on the limit is allowed. Past it, position keeps the value it reached and the
// overrun ends the walk.
void Skip(Walk& walk, int64_t bytes) {
    walk.position += bytes;
    if (walk.position > walk.limit) walk.overrun = true;
}

// Reverses up to node.number values in place and leaves the last one in the node, for a later
// repeat or switch to read.
template <int Width> void SwapWords(Walk& walk, SwapNode& node) {
    bool converted = false;
    for (int32_t i = 0; i < node.number; ++i) {
        if (walk.position >= walk.limit) {
            walk.overrun = true;
            break;
        }
        // A value cut by the limit is not reversed in part. With limit 6 and Width 4, the second
        // value starts at 4 and would end at 8, so position becomes 8 and the walk is over.
        if (walk.position + Width > walk.limit) {
            Skip(walk, Width);
            break;
        }
        uint8_t* p = walk.base + walk.position;
        int32_t before = 0;
        if constexpr (Width == 2) {
            before = LoadS16Native(p);
            ByteSwap16InPlace(p);
            // Toward native, the host value appears after the reversal; toward the file, the
            // record still held it before. The bytes 00 05 on a little-endian host read as 1280
            // before and 5 after.
            node.lastValue = walk.toNative ? LoadS16Native(p) : before;
        } else {
            before = LoadS32Native(p);
            ByteSwap32InPlace(p);
            node.lastValue = walk.toNative ? LoadS32Native(p) : before;
        }
        converted = true;
        walk.position += Width;
    }
    // The node outlives the walk, so a count of 0, or an overrun at the first value, must clear
    // what an earlier pass left here.
    if (!converted) node.lastValue = 0;
}

// The linked template's nodes are used again on each pass, so a count inside it is read afresh for
// each element. A zero or negative count runs no pass.
void Repeat(Walk& walk, SwapNode* linked, int32_t count) {
    if (!linked) return;
    for (int32_t r = 0; r < count && !walk.overrun; ++r) {
        const int64_t start = walk.position;
        ApplyList(walk, linked->items);
        // Without this, a large count taken from the record would spin over a template that moves
        // nothing.
        if (walk.position == start) break;
    }
}

int32_t LastValueAt(const std::vector<SwapNode>& items, int32_t position) {
    if (position < 0 || size_t(position) >= items.size()) return 0;
    return items[size_t(position)].lastValue;
}

// Recurses into groups, nested templates and repeats. Field references are positions in items, so
// a template's list has to be passed whole and from its start.
void ApplyList(Walk& walk, std::vector<SwapNode>& items) {
    for (SwapNode& node : items) {
        if (walk.overrun) return;
        switch (node.keyword) {
        case kSwapSkipBytes:
        case kSwapSkipFixed:
            Skip(walk, node.number);
            break;
        case kSwapSkipReal10:
            Skip(walk, int64_t{10} * node.number);
            break;
        case kSwapSkipString:
            // The length byte itself must lie before the limit, because it is read to work out the
            // skip. A length of 5 moves the walk 6 bytes on.
            if (walk.position >= walk.limit) {
                walk.overrun = true;
                break;
            }
            Skip(walk, 1 + int64_t{walk.base[walk.position]});
            break;
        case kSwapAlign2:
            // The address in memory decides, not the offset in the record: an odd address moves
            // one byte on.
            Skip(walk, int64_t((reinterpret_cast<uintptr_t>(walk.base) + walk.position) % 2));
            break;
        case kSwapAlign4:
            Skip(walk, int64_t((reinterpret_cast<uintptr_t>(walk.base) + walk.position) % 4));
            break;
        case kSwapSwap16:
            SwapWords<2>(walk, node);
            break;
        case kSwapSwap32:
            SwapWords<4>(walk, node);
            break;
        case kSwapRepeatByField:
            if (node.number >= 0) Repeat(walk, node.linked, LastValueAt(items, node.number));
            break;
        case kSwapRepeatCount:
            Repeat(walk, node.linked, node.number);
            break;
        case kSwapTemplateHeader:
        // A Case standing directly in a list is walked whatever its number; the number is compared
        // inside a Switch.
        case kSwapCase:
            ApplyList(walk, node.items);
            break;
        case kSwapSwitch: {
            if (node.number < 0) break;
            const int32_t value = LastValueAt(items, node.number);
            // The first group with the value is walked and later ones of the same number are not.
            // Without a match the position stays where it is.
            for (SwapNode& group : node.items)
                if (group.keyword == kSwapCase && group.number == value) {
                    ApplyList(walk, group.items);
                    break;
                }
            break;
        }
        default:
            break;
        }
    }
}

// A missing template, or enabled 0, is not an error: the answer is noErr with consumed 0 and the
// record unchanged. A caller that must tell this from a conversion can ask IsSwapTemplateDefined.
OSErr SwapRecord(int32_t templateNumber, void* record, int32_t enabled, int32_t* consumed,
                 int32_t limit, bool toNative) {
    if (consumed) *consumed = 0;
    if (templateNumber <= 0 || enabled == 0 || !record || !gTemplates.set) return noErr;
    if (size_t(templateNumber) >= gTemplates.set->byNumber.size()) return noErr;
    SwapNode* node = gTemplates.set->byNumber[size_t(templateNumber)];
    if (!node) return noErr;
    Walk walk;
    walk.base = static_cast<uint8_t*>(record);
    // A quarter of the range leaves headroom, so that the last skip can pass the limit without
    // overflowing position.
    walk.limit = limit < 0 ? INT64_MAX / 4 : limit;
    walk.toNative = toNative;
    ApplyList(walk, node->items);
    // Given on an overrun too, where it may lie past the limit.
    if (consumed) *consumed = static_cast<int32_t>(walk.position);
    // Nothing is rolled back: values converted before the overrun stay converted.
    if (walk.overrun || walk.position > walk.limit) {
        gSwapOverrun = true;
        return kErrSwapOverrun;
    }
    return noErr;
}

OSErr ReadTemplateFile(std::vector<char>& text) {
    std::unique_ptr<VFolder> folder(
        AppFolderServices().GetFolderOfKind(kFolderKindExtensions, false));
    if (!folder) return fnfErr;
    FSRef parent, ref;
    if (!folder->GetSystem().GetFSRef(&parent)) return fnfErr;
    UniChar name[sizeof kSwapTemplateFileName];
    // The terminating zero is left out, because the call below takes a counted name.
    const size_t length = sizeof kSwapTemplateFileName - 1;
    for (size_t i = 0; i < length; ++i)
        name[i] = static_cast<UniChar>(kSwapTemplateFileName[i]);
    OSErr err = FSMakeFSRefUnicode(&parent, length, name, 0, &ref);
    if (err != noErr) return err;
    FSIORefNum fork = 0;
    // A null fork name of length 0 selects the data fork.
    err = FSOpenFork(&ref, 0, nullptr, fsRdPerm, &fork);
    if (err != noErr) return err;
    int64_t size = 0;
    err = FSGetForkSize(fork, &size);
    if (err == noErr && (size < 0 || size > kMaxSwapTemplateFileSize)) err = kErrSwapTemplateFile;
    if (err == noErr) {
        // Caught here and not left to the caller, so that the open fork is still closed below.
        try {
            text.resize(static_cast<size_t>(size));
        } catch (const std::bad_alloc&) {
            err = memFullErr;
        }
    }
    if (err == noErr && size > 0) {
        ByteCount read = 0;
        err = FSReadFork(fork, fsFromStart, 0, ByteCount(size), text.data(), &read);
        // A short read must not pass as success, since the rest of text would be zero bytes.
        if (err == noErr && read != ByteCount(size)) err = ioErr;
    }
    // Runs whatever happened after the open; an earlier error takes precedence over one from
    // closing.
    const OSErr closed = FSCloseFork(fork);
    return err != noErr ? err : closed;
}

} // namespace

// The old set goes first, so a failed load leaves no templates instead of the previous ones. The
// new set is built aside and moved in once the whole text has parsed. The text may be freed after
// the call. A text without templates still loads, as an empty set.
OSErr LoadSwapTemplatesFromText(const char* text, size_t length) {
    gTemplates.set.reset();
    gTemplates.failure = SwapTemplateFailure();
    try {
        auto set = std::make_unique<SwapTemplateSet>();
        Parser parser(text ? text : "", text ? length : 0, KeywordTexts());
        if (!parser.Run(*set)) {
            std::string message = "ByteSwap.txt line " + std::to_string(gTemplates.failure.fLine) +
                                  ": " + gTemplates.failure.fReason + ": " +
                                  gTemplates.failure.fText;
            StorageFileServices().LogLine(message.c_str());
            return kErrSwapTemplateFile;
        }
        gTemplates.set = std::move(set);
    } catch (const std::bad_alloc&) {
        gTemplates.failure.fReason = "out of memory";
        return memFullErr;
    }
    return noErr;
}

OSErr LoadSwapTemplates() {
    std::vector<char> text;
    OSErr err = noErr;
    try {
        err = ReadTemplateFile(text);
    } catch (const std::bad_alloc&) {
        err = memFullErr;
    }
    // Parsing is not reached on this path, so the old set is dropped here, as a failed parse would
    // do.
    if (err != noErr) {
        gTemplates.set.reset();
        gTemplates.failure = SwapTemplateFailure();
        gTemplates.failure.fReason = "the template file cannot be read";
        std::string message =
            std::string(kSwapTemplateFileName) + ": cannot be read (" + std::to_string(err) + ")";
        StorageFileServices().LogLine(message.c_str());
        return err;
    }
    return LoadSwapTemplatesFromText(text.data(), text.size());
}

// The last failure is kept and can still be asked for afterwards.
void DisposeSwapTemplates() {
    gTemplates.set.reset();
    gSwapOverrun = false;
}

bool AreSwapTemplatesLoaded() {
    return gTemplates.set != nullptr;
}

// Gaps in the numbering and numbers above the highest one loaded both answer false.
bool IsSwapTemplateDefined(int32_t number) {
    return gTemplates.set && number > 0 && size_t(number) < gTemplates.set->byNumber.size() &&
           gTemplates.set->byNumber[size_t(number)] != nullptr;
}

const SwapTemplateFailure& LastSwapTemplateFailure() {
    return gTemplates.failure;
}

OSErr SwapRecordToNative(int32_t templateNumber, void* record, int32_t enabled, int32_t* consumed,
                         int32_t limit) {
    return SwapRecord(templateNumber, record, enabled, consumed, limit, true);
}

// The record must be in host order on entry, because counts are read before their bytes are
// reversed. A second call on the same record would take its counts from reversed bytes.
OSErr SwapRecordToFile(int32_t templateNumber, void* record, int32_t enabled, int32_t* consumed,
                       int32_t limit) {
    return SwapRecord(templateNumber, record, enabled, consumed, limit, false);
}

void SwapLong(void* p) {
    ByteSwap32InPlace(p);
}

void SwapShort(void* p) {
    ByteSwap16InPlace(p);
}

// The length is in bytes, and an odd last byte is left out: 7 gives 3 values.
void SwapShortArray(void* p, int32_t byteLength) {
    if (byteLength > 0) ByteSwap16Array(p, byteLength / 2);
}

// Bytes beyond the last whole value are left out: 10 gives 2 values.
void SwapLongArray(void* p, int32_t byteLength) {
    if (byteLength > 0) ByteSwap32Array(p, byteLength / 4);
}
