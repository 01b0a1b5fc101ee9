/*
 * Reads and writes settings in an XML document addressed by paths such as a/b[2]/c. The document
 * comes from parsed text, from a tree handed over by the caller, or from the first write when
 * there is none. Walk resolves a path to an element and, for the writers, adds the missing ones;
 * texts, numbers, comments, records and lists of records build on it. Serialize turns the tree
 * back into bytes. FindPlainText and PlainSerialized are shortcuts that work without a tree and
 * decline whatever falls outside a narrow form of XML.
 */
#include "toolbox/system/VXmlPrefs.h"

#include <xercesc/framework/MemBufFormatTarget.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/Wrapper4InputSource.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "toolbox/core/VMemoryMgr.h"
#include "toolbox/system/XmlParsing.h"

using namespace xercesc;

namespace {

constexpr char kBufferId[] = "kz-xml-prefs";
// Features asked of the DOM registry: LS for parsing and serializing, Core for creating an empty
// document.
const XMLCh kImplementationLS[] = u"LS";
const XMLCh kImplementationCore[] = u"Core";
const XMLCh kNewLine[] = u"\r\n";
const XMLCh kDefaultEncoding[] = u"UTF-8";

// Copies a string into UTF-16 units for the DOM calls. A string in another character set is first
// converted through a VText; that copy has to be Unicode, or the recursion would not end.
std::u16string Units(const VString& s) {
    std::u16string out;
    if (s.GetCharSet() == kCharSetUnicode) {
        const int32_t n = s.GetLength();
        out.reserve(static_cast<size_t>(n > 0 ? n : 0));
        for (int32_t i = 1; i <= n; ++i)
            out += static_cast<char16_t>(s.GetUniChar(i));
        return out;
    }
    VText text(s);
    return Units(text);
}

// The output is cleared before the null test, so a node without a value gives an empty string and
// not the caller's old text.
void SetUnits(VString& out, const XMLCh* units) {
    out.Clear(kCurrentElement);
    if (!units) return;
    const auto n = static_cast<int32_t>(XMLString::stringLen(units));
    if (n > 0) out.SetFromUniBlock(reinterpret_cast<const UniChar*>(units), 0, n, nullptr);
}

// A name with a colon is compared with the node's full name, prefix included; one without is
// compared with the local name. Elements made by createElement have no local name, so the full
// name stands in for it.
bool NamesMatch(const DOMNode* node, const VString& name, bool qualified) {
    const XMLCh* nodeName = qualified ? nullptr : node->getLocalName();
    if (!nodeName) nodeName = node->getNodeName();
    VText text;
    SetUnits(text, nodeName);
    return text.CompareLiteral(name, true) == 0;
}

bool HasColon(const VString& name) {
    return name.FindUniChar(':', 1, false) > 0;
}

// Compares unit by unit, with no folding of any kind. It decides whether a cached matcher may be
// used again, where a near match would give answers for the wrong name.
bool SameUnits(const VString& a, const VString& b) {
    const int32_t n = a.GetLength();
    if (b.GetLength() != n || a.GetCharSet() != b.GetCharSet()) return false;
    for (int32_t i = 1; i <= n; ++i)
        if (a.GetUniChar(i) != b.GetUniChar(i)) return false;
    return true;
}

// NamesMatch against one name, answered once for each different node name: a list of records
// asks the same few questions of every record.
class NameMatcher {
public:
    explicit NameMatcher(const VString& name) : fName(name), fQualified(HasColon(name)) {}
    // The answers are searched in order, which suits the few different names found among siblings.
    // The key is a copy of the node's name, so an answer does not depend on the node living on.
    bool Matches(const DOMNode* node) {
        const XMLCh* nodeName = fQualified ? nullptr : node->getLocalName();
        if (!nodeName) nodeName = node->getNodeName();
        const std::u16string key = nodeName ? std::u16string(nodeName) : std::u16string();
        for (const auto& [seen, answer] : fAnswers)
            if (seen == key) return answer;
        const bool answer = NamesMatch(node, fName, fQualified);
        fAnswers.emplace_back(key, answer);
        return answer;
    }
    const VString& Name() const { return fName; }

private:
    VText fName;
    bool fQualified;
    std::vector<std::pair<std::u16string, bool>> fAnswers;
};

// The n-th child element of parent that matcher takes (n from 1), or null.
DOMElement* FindChild(DOMElement* parent, NameMatcher& matcher, int32_t n) {
    int32_t seen = 0;
    for (DOMNode* child = parent->getFirstChild(); child; child = child->getNextSibling()) {
        if (child->getNodeType() != DOMNode::ELEMENT_NODE) continue;
        // The counter moves only when the name matches, because the match is tested first. Asking
        // for 2 among a, b, a therefore gives the third element.
        if (matcher.Matches(child) && ++seen == n) return static_cast<DOMElement*>(child);
    }
    return nullptr;
}

// Reads the record's fields from the children of element; false when none was found. The
// matchers of the fields' names are kept in matchers from one record to the next.
bool ReadRecordFields(DOMElement* element, VXmlComplexNode& record,
                      std::vector<NameMatcher>& matchers) {
    bool any = false;
    try {
        VText name;
        VText value;
        for (int32_t i = 1; i <= record.GetFieldCount(); ++i) {
            record.GetFieldName(i, name);
            // Slot i - 1 belongs to field i. Fields are visited in order from 1, so the vector
            // lacks at most the one slot that is added here.
            if (matchers.size() < size_t(i)) matchers.emplace_back(name);
            // The matchers outlive the record, and another record may name its i-th field
            // differently. The slot is then rebuilt, which also drops the answers collected for
            // the old name.
            if (!SameUnits(matchers[size_t(i - 1)].Name(), name))
                matchers[size_t(i - 1)] = NameMatcher(name);
            DOMElement* field = FindChild(element, matchers[size_t(i - 1)], 1);
            const DOMNode* first = field ? field->getFirstChild() : nullptr;
            // An absent or childless field leaves the record's own value as it was and does not
            // count as found. A record whose fields are all like that makes the result false.
            if (!first) continue;
            SetUnits(value, first->getNodeValue());
            record.SetFieldValue(i, value);
            any = true;
        }
    } catch (...) {
    }
    return any;
}

// The n-th child element of parent named name (n from 1), or null.
DOMElement* FindChild(DOMElement* parent, const VString& name, int32_t n) {
    const bool qualified = HasColon(name);
    int32_t seen = 0;
    for (DOMNode* child = parent->getFirstChild(); child; child = child->getNextSibling()) {
        if (child->getNodeType() != DOMNode::ELEMENT_NODE) continue;
        if (NamesMatch(child, name, qualified) && ++seen == n)
            return static_cast<DOMElement*>(child);
    }
    return nullptr;
}

// Counts by the same rule as FindChild. Walk depends on that: when FindChild finds no n-th
// element, this count is below n.
int32_t CountChildren(DOMElement* parent, const VString& name) {
    const bool qualified = HasColon(name);
    int32_t seen = 0;
    for (DOMNode* child = parent->getFirstChild(); child; child = child->getNextSibling())
        if (child->getNodeType() == DOMNode::ELEMENT_NODE && NamesMatch(child, name, qualified))
            ++seen;
    return seen;
}

// Splits "name[n]" into its name and index; without an index n is 1. False for an index
// that is not a number from 1 to the maximum.
bool SplitIndex(const VString& component, VText& name, int32_t& n) {
    name.FromString(component);
    n = 1;
    const int32_t bracket = component.FindUniChar('[', 1, false);
    if (bracket <= 0) return true;
    name.KeepSubString(1, bracket - 1);
    int64_t value = 0;
    int32_t digits = 0;
    for (int32_t i = bracket + 1; i <= component.GetLength(); ++i) {
        const UniChar c = component.GetUniChar(i);
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
        // Tested after each digit, so a long run of digits is refused long before the 64-bit value
        // could overflow.
        if (value > kXmlMaxElementIndex) return false;
        ++digits;
    }
    if (digits == 0 || value < 1) return false;
    n = static_cast<int32_t>(value);
    return true;
}

// Replaces the element's first child by node, or appends node to a childless element.
void PutFirstChild(DOMElement* element, DOMNode* node) {
    if (DOMNode* first = element->getFirstChild()) {
        element->replaceChild(node, first);
        first->release();
    } else {
        element->appendChild(node);
    }
}

void SetElementText(DOMDocument* document, DOMElement* element, const VString& text) {
    const std::u16string units = Units(text);
    PutFirstChild(element, document->createTextNode(units.c_str()));
}

// Turns the C string paths and names of the public overloads into strings. Null gives an empty
// string, which Walk refuses as a path.
VText MacText(const char* bytes) {
    VText text;
    if (bytes) text.FromMacCString(bytes);
    return text;
}

} // namespace

bool DOMXPathLightErrorHandler::handleError(const DOMError& error) {
    // Returning true lets the parser go on, so a warning neither marks the parse as failed nor
    // replaces the message.
    if (error.getSeverity() == DOMError::DOM_SEVERITY_WARNING) return true;
    fError = true;
    std::u16string text = error.getMessage() ? error.getMessage() : u"";
    const DOMLocator* where = error.getLocation();
    const auto line = where ? where->getLineNumber() : 0;
    const auto column = where ? where->getColumnNumber() : 0;
    // Appended to the parser's own words, for example " [line: 3, column: 7]". Without a location
    // both numbers are 0. The text is plain ASCII, so widening it char by char is enough.
    const std::string place =
        " [line: " + std::to_string(line) + ", column: " + std::to_string(column) + "]";
    text.append(place.begin(), place.end());
    // Each error replaces the message of the one before, so the last reported error is the one
    // kept.
    fMessage.Clear(kCurrentElement);
    fMessage.SetFromUniBlock(reinterpret_cast<const UniChar*>(text.data()), 0,
                             static_cast<int32_t>(text.size()), nullptr);
    return false;
}

VXmlNodePath::VXmlNodePath(const VString& path) : fPath(path) {}

// Takes the next name off the front of the stored path, using the path up. From /a/b the calls
// give a, then b, then false. The count goes up on each call, the failing one included.
bool VXmlNodePath::NextComponent(VString& component) {
    ++fCount;
    if (fPath.GetLength() > 0 && fPath.GetUniChar(1) == '/') fPath.Delete(1, 1);
    const int32_t length = fPath.GetLength();
    if (length <= 0) return false;
    const int32_t slash = fPath.FindUniChar('/', 1, false);
    component.FromString(fPath);
    if (slash <= 0) {
        fPath.Clear(kCurrentElement);
    } else {
        component.KeepSubString(1, slash - 1);
        // Removes the name together with the slash after it, so the rest begins with the next
        // name.
        fPath.Delete(1, slash);
    }
    return true;
}

VXmlComplexNode::VXmlComplexNode(const char* elementName, int32_t fieldCount)
    : fElementName(MacText(elementName)), fFieldCount(fieldCount) {}

namespace {

// XML declarations that a plain document may open with, after an optional byte-order mark.
constexpr const char* kPlainDeclarations[] = {
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>",
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>",
    "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>",
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
    "<?xml version=\"1.0\" ?>",
    "<?xml version=\"1.0\"?>",
};

bool IsSpace(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool IsNameStart(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool IsNameChar(unsigned char c) {
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

// Characters a plain text may hold: printable ASCII and white space, without the reference
// sign and without ']' (so that no "]]>" needs looking for).
bool IsPlainTextChar(unsigned char c) {
    return (c >= 0x20 && c <= 0x7E && c != '&' && c != ']') || c == '\t' || c == '\n' || c == '\r';
}

// The path's components, as Walk takes them; false for a path it does not take plainly.
bool PlainComponents(const char* path, std::vector<std::string>& out) {
    if (!path) return false;
    const char* p = path;
    if (*p == '/') ++p;
    while (*p) {
        const char* slash = std::strchr(p, '/');
        const size_t n = slash ? size_t(slash - p) : std::strlen(p);
        if (n == 0) return false;
        std::string component(p, n);
        for (const unsigned char c : component)
            if (!IsNameChar(c)) return false;
        out.push_back(std::move(component));
        p += n;
        if (*p == '/') ++p;
    }
    return !out.empty();
}

} // namespace

// Writes the whole document for a single value three levels deep without building a tree: path
// a/b/c with text 5 gives root a, then b, then c holding 5. On false the output is untouched. That
// happens for another depth, an empty text, or a character that is not printable ASCII or is
// refused below as markup.
bool VXmlPrefs::PlainSerialized(const char* path, const VString& text, std::string& out) {
    std::vector<std::string> c;
    if (!PlainComponents(path, c) || c.size() != 3) return false;
    // PlainComponents also lets a name begin with a digit, a dot or a hyphen, which an XML element
    // name may not. The index 0 is valid because it never delivers an empty component.
    for (const std::string& name : c)
        if (!IsNameStart(static_cast<unsigned char>(name[0]))) return false;
    const int32_t n = text.GetLength();
    if (n <= 0) return false;
    std::string value;
    for (int32_t i = 1; i <= n; ++i) {
        const UniChar u = text.GetUniChar(i);
        if (u < 0x20 || u > 0x7E || u == '&' || u == '<' || u == '>' || u == '"' || u == '\'' ||
            u == ']')
            return false;
        value += static_cast<char>(u);
    }
    // The declaration is one of those FindPlainText knows, so that method can read the result
    // back. The line ends are the ones Serialize uses.
    out = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\r\n<" + c[0] +
          ">\r\n\r\n  <" + c[1] + ">\r\n    <" + c[2] + ">" + value + "</" + c[2] + ">\r\n  </" +
          c[1] + ">\r\n\r\n</" + c[0] + ">\r\n";
    return true;
}

// Scans the bytes once, keeping the open elements on a stack, and gives the text GetText would
// find at the path. Unsure means the bytes or the path need the real parser, and it is the answer
// to anything not fully understood. Missing is given only for empty input or after the whole
// document was read without finding the element.
PlainTextAnswer VXmlPrefs::FindPlainText(const char* text, int32_t length, const char* path,
                                         VString& out) {
    out.Clear(kCurrentElement);
    std::vector<std::string> components;
    if (!PlainComponents(path, components)) return PlainTextAnswer::kUnsure;
    if (!text || length <= 0) return PlainTextAnswer::kMissing;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* const end = p + length;
    if (end - p >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) p += 3;
    // Other declarations may name another encoding or version, so they are not interpreted here.
    // Each listed one ends with its closing mark and none is the beginning of another, so the
    // order of the list does not matter.
    if (end - p >= 5 && std::memcmp(p, "<?xml", 5) == 0) {
        bool known = false;
        for (const char* declaration : kPlainDeclarations) {
            const size_t n = std::strlen(declaration);
            if (size_t(end - p) >= n && std::memcmp(p, declaration, n) == 0) {
                p += n;
                known = true;
                break;
            }
        }
        if (!known) return PlainTextAnswer::kUnsure;
    }

    std::vector<std::string> open;
    // Elements of the path found so far: the first child of the last one found that matches
    // the next component is the only one that can continue it.
    size_t matched = 0;
    // Indexed by depth from 1; slot 0 stays unused. Marks are never taken back. For path a/b/c,
    // when the first b has no c, a c below a second b is passed over, because Walk too goes down
    // only into the first b.
    std::vector<bool> claimed(components.size() + 1, false);
    bool rootSeen = false;
    bool found = false;
    const unsigned char* valueStart = nullptr;
    const unsigned char* valueEnd = nullptr;
    // Goes through the same string comparison as NamesMatch, so that the scan and the tree agree
    // on which names are equal.
    const auto matches = [](const std::string& name, const std::string& component) {
        VText a;
        VText b;
        a.FromMacCString(name.c_str());
        b.FromMacCString(component.c_str());
        return a.CompareLiteral(b, true) == 0;
    };
    while (p < end) {
        if (*p != '<') {
            while (p < end && *p != '<') {
                // Outside the root only white space may stand. Inside it, a reference or a
                // non-ASCII byte would need decoding, so the scan gives up.
                if (open.empty() ? !IsSpace(*p) : !IsPlainTextChar(*p))
                    return PlainTextAnswer::kUnsure;
                ++p;
            }
            continue;
        }
        ++p;
        const bool closing = p < end && *p == '/';
        if (closing) ++p;
        // Comments, CDATA sections, document types and processing instructions all have a
        // character here that cannot start a name, so they end the scan without a case of their
        // own.
        if (p >= end || !IsNameStart(*p)) return PlainTextAnswer::kUnsure;
        const unsigned char* nameStart = p;
        while (p < end && IsNameChar(*p))
            ++p;
        std::string name(reinterpret_cast<const char*>(nameStart), size_t(p - nameStart));
        // Names beginning with xml in either case are reserved by the XML standard. Setting the
        // bit 0x20 folds an ASCII capital to its small letter.
        if (name.size() >= 3 && (name[0] | 0x20) == 'x' && (name[1] | 0x20) == 'm' &&
            (name[2] | 0x20) == 'l')
            return PlainTextAnswer::kUnsure;
        while (p < end && IsSpace(*p))
            ++p;
        bool empty = false;
        if (!closing && p < end && *p == '/') {
            empty = true;
            ++p;
        }
        // After the name and white space only the end of the tag is accepted. An attribute, or a
        // colon within the name, therefore stops the scan here.
        if (p >= end || *p != '>') return PlainTextAnswer::kUnsure;
        ++p;
        if (closing) {
            if (open.empty() || open.back() != name) return PlainTextAnswer::kUnsure;
            // The matched count never exceeds the number of open elements. When the two are equal,
            // the element being closed is itself on the path, so the count steps back with it;
            // this has to happen before the stack shrinks.
            if (matched == open.size()) --matched;
            open.pop_back();
            continue;
        }
        if (open.empty()) {
            if (rootSeen) return PlainTextAnswer::kUnsure;
            rootSeen = true;
        }
        const size_t depth = open.size() + 1;
        // The element continues the path only if its parent is the last one matched, the path
        // reaches this deep, and no earlier element took this level. The name is compared last, as
        // the costly part.
        if (matched == depth - 1 && depth <= components.size() && !claimed[depth] &&
            matches(name, components[depth - 1])) {
            claimed[depth] = true;
            matched = depth;
            if (depth == components.size()) {
                // The scan goes on to the end of the document even now, because broken markup
                // further on would make the parser refuse the whole text.
                found = true;
                // The element's first child: a text up to the next tag, or none.
                const unsigned char* q = p;
                while (!empty && q < end && *q != '<')
                    ++q;
                // When a tag follows directly, start and end are equal and the value is empty, yet
                // the element counts as found. GetText answers the same way.
                valueStart = p;
                valueEnd = empty ? p : q;
            }
        }
        if (empty) {
            // An empty element is never put on the stack, so no closing tag will step the count
            // back later.
            if (matched == depth) --matched;
        } else {
            open.push_back(std::move(name));
        }
    }
    // A document without a root, or with elements still open at the end, is not well formed. That
    // judgement is left to the parser.
    if (!rootSeen || !open.empty()) return PlainTextAnswer::kUnsure;
    if (!found) return PlainTextAnswer::kMissing;
    std::u16string units;
    for (const unsigned char* q = valueStart; q < valueEnd; ++q) {
        // Line ends are normalised by the parser: let it.
        if (*q == '\r') return PlainTextAnswer::kUnsure;
        units += static_cast<char16_t>(*q);
    }
    if (!units.empty())
        out.SetFromUniBlock(reinterpret_cast<const UniChar*>(units.data()), 0,
                            static_cast<int32_t>(units.size()), nullptr);
    return PlainTextAnswer::kFound;
}

// The parser's library is set up by the first call that parses, walks or builds a document:
// an object that only finds it has no document costs nothing.
VXmlPrefs::VXmlPrefs() = default;

VXmlPrefs::~VXmlPrefs() {
    Clear();
    DisposeSerialized();
    delete fNamespace;
    delete fLastError;
}

// The address is used only when Walk creates a new document, for its root element. It has to be
// set before the first write, and it does not change a document already present. Null removes it.
void VXmlPrefs::SetNamespace(const char* uri) {
    delete fNamespace;
    fNamespace = nullptr;
    if (!uri) return;
    fNamespace = new VText;
    if (fNamespace) fNamespace->FromMacCString(uri);
}

void VXmlPrefs::DisposeSerialized() {
    if (fSerialized && gMemoryMgr) gMemoryMgr->DisposeHandle(fSerialized);
    fSerialized = nullptr;
}

// Drops the document and its parser; the serialized bytes and the last error message stay. The
// handler is detached from the builder before it is deleted, so the builder never holds a dead
// pointer.
void VXmlPrefs::Clear() {
    try {
        if (fBuilder) {
            fBuilder->getDomConfig()->setParameter(XMLUni::fgDOMErrorHandler,
                                                   static_cast<const void*>(nullptr));
            fBuilder->release();
        } else if (fDocument) {
            // Only a document without a builder is released directly. One that was parsed belongs
            // to its builder and goes with it, so releasing both would free it twice.
            fDocument->release();
        }
    } catch (...) {
    }
    // Stands outside the try block, so the pointers are reset even when a release throws.
    delete fErrorHandler;
    fErrorHandler = nullptr;
    fBuilder = nullptr;
    fDocument = nullptr;
}

bool VXmlPrefs::ParseCString(const char* text) {
    return Parse(text, text ? static_cast<int32_t>(std::strlen(text)) : 0);
}

// Replaces the current document in any case, even when the new text fails. Null or empty text is a
// success that leaves no document, so a true result does not promise that there is one. A later
// write can then create one.
bool VXmlPrefs::Parse(const char* text, int32_t length) {
    Clear();
    if (!text || length <= 0) return true;
    if (!EnsureXmlParser()) return false;
    try {
        DOMImplementation* impl =
            DOMImplementationRegistry::getDOMImplementation(kImplementationLS);
        if (!impl) return false;
        fBuilder = impl->createLSParser(DOMImplementationLS::MODE_SYNCHRONOUS, nullptr);
        fErrorHandler = new (std::nothrow) DOMXPathLightErrorHandler;
        if (!fBuilder || !fErrorHandler) {
            Clear();
            return false;
        }
        DOMConfiguration* config = fBuilder->getDomConfig();
        ConfigureClosedParser(config);
        config->setParameter(XMLUni::fgXercesValidationErrorAsFatal, true);
        config->setParameter(XMLUni::fgXercesContinueAfterFatalError, false);
        config->setParameter(XMLUni::fgDOMErrorHandler,
                             static_cast<DOMErrorHandler*>(fErrorHandler));

        // Neither source takes ownership: the bytes stay the caller's and the first source lives
        // on the stack. The parse is synchronous, so the bytes are needed only during this call.
        MemBufInputSource source(reinterpret_cast<const XMLByte*>(text),
                                 static_cast<XMLSize_t>(length), kBufferId, false);
        Wrapper4InputSource input(&source, false);
        SecurityManager limits;
        config->setParameter(XMLUni::fgXercesSecurityManager, &limits);
        // An exception from the parse is held here so that the next step always runs: the limits
        // object is local, and the configuration, which lives on in the builder, must not keep its
        // address.
        try {
            fDocument = fBuilder->parse(&input);
        } catch (...) {
        }
        config->setParameter(XMLUni::fgXercesSecurityManager, static_cast<const void*>(nullptr));
    } catch (...) {
        // An exception after a reported error falls through, so that the message with its position
        // is still stored. Without a report there is nothing to store.
        if (!fErrorHandler || !fErrorHandler->HasError()) return false;
    }
    if (fErrorHandler && fErrorHandler->HasError()) {
        auto* message = new VText(fErrorHandler->GetMessage());
        if (message) {
            // The message is replaced only by a newer error. A later successful parse leaves it in
            // place, so it does not tell whether the last parse failed.
            delete fLastError;
            fLastError = message;
        }
        return false;
    }
    if (!fDocument) return false;
    const DOMElement* root = fDocument->getDocumentElement();
    return root && root->getNodeType() == DOMNode::ELEMENT_NODE;
}

// Takes the document over: Clear releases it later, as there is no builder. That holds for a false
// result too, when it has no root element. Null just empties the object and succeeds.
bool VXmlPrefs::AttachDocument(DOMDocument* document) {
    Clear();
    fDocument = document;
    if (!document) return true;
    try {
        const DOMElement* root = document->getDocumentElement();
        return root && root->getNodeType() == DOMNode::ELEMENT_NODE;
    } catch (...) {
        return false;
    }
}

// Leaves the bytes in fSerialized. Without a document, or when writing fails, the bytes of an
// earlier call stay there, so their presence does not prove that this call succeeded.
void VXmlPrefs::Serialize(bool prettyPrint, DOMNode* node) {
    if (!fDocument || !EnsureXmlParser()) return;
    // Declared before the try block and null at first, so that the cleanup at the end works
    // however far the setup came.
    DOMLSSerializer* writer = nullptr;
    DOMLSOutput* output = nullptr;
    MemBufFormatTarget* target = nullptr;
    try {
        DOMImplementation* impl =
            DOMImplementationRegistry::getDOMImplementation(kImplementationLS);
        if (!impl) return;
        writer = impl->createLSSerializer();
        output = impl->createLSOutput();
        target = new MemBufFormatTarget(kXmlSerializeCapacity);
        DOMConfiguration* config = writer->getDomConfig();
        // Setting a parameter the serializer does not support throws and would end the whole
        // write, so each one is asked about first.
        if (config->canSetParameter(XMLUni::fgDOMWRTFormatPrettyPrint, prettyPrint))
            config->setParameter(XMLUni::fgDOMWRTFormatPrettyPrint, prettyPrint);
        if (config->canSetParameter(XMLUni::fgDOMWRTBOM, true))
            config->setParameter(XMLUni::fgDOMWRTBOM, true);
        writer->setNewLine(kNewLine);
        const XMLCh* encoding = fDocument->getXmlEncoding();
        output->setEncoding(encoding && *encoding ? encoding : kDefaultEncoding);
        output->setByteStream(target);
        DOMNode* what = node;
        // Null and the root element both mean the whole document, so that what stands outside the
        // root is written as well.
        if (!what || what == fDocument->getDocumentElement()) what = fDocument;
        if (writer->write(what, output)) {
            Handle copy = gMemoryMgr->NewHandleFromData(target->getRawBuffer(),
                                                        static_cast<int32_t>(target->getLen()));
            if (copy) {
                // The old bytes go only once the new copy exists, so a failed allocation keeps
                // them.
                DisposeSerialized();
                fSerialized = copy;
            }
        }
    } catch (...) {
    }
    delete target;
    if (output) output->release();
    if (writer) writer->release();
}

// Goes down from the root, one component at a time. With create, a missing document and missing
// elements are added; without it, the tree is not changed. Null means an empty path, another root
// name, a bad index, an element not found or a failure in the library.
DOMElement* VXmlPrefs::Walk(const VString& path, bool create) {
    if (!fDocument && !create) return nullptr;
    if (!EnsureXmlParser()) return nullptr;
    try {
        VXmlNodePath components(path);
        VText component;
        if (!components.NextComponent(component)) return nullptr;
        DOMElement* current = nullptr;
        if (fDocument) {
            // The first component must name the root. It is compared as it stands, so an index is
            // not understood there. An existing document with another root is never replaced, even
            // when creating.
            DOMElement* root = fDocument->getDocumentElement();
            if (!root || root->getNodeType() != DOMNode::ELEMENT_NODE ||
                !NamesMatch(root, component, HasColon(component)))
                return nullptr;
            current = root;
        } else {
            if (!create) return nullptr;
            DOMImplementation* impl =
                DOMImplementationRegistry::getDOMImplementation(kImplementationCore);
            if (!impl) return nullptr;
            const std::u16string qname = Units(component);
            const std::u16string uri = fNamespace ? Units(*fNamespace) : std::u16string();
            DOMDocument* document =
                impl->createDocument(fNamespace ? uri.c_str() : nullptr, qname.c_str(), nullptr);
            if (!document) return nullptr;
            // No document exists at this point, but a failed parse may have left its builder and
            // handler. They have to go, or a later Clear would release the builder and not the new
            // document.
            Clear();
            fDocument = document;
            current = document->getDocumentElement();
        }
        VText name;
        int32_t n = 1;
        while (current && components.NextComponent(component)) {
            if (!SplitIndex(component, name, n)) return nullptr;
            DOMElement* child = FindChild(current, name, n);
            if (!child && create) {
                const std::u16string units = Units(name);
                // Fills up the gap so that the index holds: for item[3] with one item present, two
                // are added and the walk goes on in the last. The new elements are put after all
                // other children.
                for (int32_t have = CountChildren(current, name); have < n; ++have)
                    child = static_cast<DOMElement*>(
                        current->appendChild(fDocument->createElement(units.c_str())));
            }
            current = child;
        }
        return current;
    } catch (...) {
        return nullptr;
    }
}

bool VXmlPrefs::GetText(const char* path, VString& text) {
    return GetText(MacText(path), text);
}

// The result tells whether the element exists, not whether it has text. An element that is empty
// or whose first child is not text gives true with an empty string.
bool VXmlPrefs::GetText(const VString& path, VString& text) {
    text.Clear(kCurrentElement);
    DOMElement* element = Walk(path, false);
    if (!element) return false;
    try {
        const DOMNode* first = element->getFirstChild();
        if (first && first->getNodeType() == DOMNode::TEXT_NODE)
            SetUnits(text, first->getNodeValue());
    } catch (...) {
    }
    return true;
}

bool VXmlPrefs::GetLong(const char* path, int32_t& value) {
    return GetLong(MacText(path), value);
}

// The value is set to 0 first, so a missing element gives 0 with a false result. The result tells
// a stored 0 from an absent one.
bool VXmlPrefs::GetLong(const VString& path, int32_t& value) {
    value = 0;
    VText text;
    if (!GetText(path, text)) return false;
    value = text.GetLong(kCurrentElement);
    return true;
}

bool VXmlPrefs::SetText(const char* path, const VString& text) {
    return SetText(MacText(path), text);
}

// Adds the elements the path lacks, and the document too when there is none. It returns false when
// the path cannot be reached, for instance below another root.
bool VXmlPrefs::SetText(const VString& path, const VString& text) {
    DOMElement* element = Walk(path, true);
    if (!element) return false;
    try {
        SetElementText(fDocument, element, text);
    } catch (...) {
    }
    return true;
}

bool VXmlPrefs::SetLong(const char* path, int32_t value) {
    return SetLong(MacText(path), value);
}

bool VXmlPrefs::SetLong(const VString& path, int32_t value) {
    VText text;
    text.SetLongText(value, kNumberFormatDecimal);
    return SetText(path, text);
}

void VXmlPrefs::SetComment(const char* path, const VString& text) {
    SetComment(MacText(path), text);
}

// Creates the element if needed and puts the comment before its other children. Comments directly
// below it are removed first, so repeated calls do not pile them up; comments deeper down stay.
void VXmlPrefs::SetComment(const VString& path, const VString& text) {
    DOMElement* element = Walk(path, true);
    if (!element) return;
    try {
        for (DOMNode* child = element->getFirstChild(); child;) {
            // The sibling is fetched before the removal, because a released node can no longer be
            // asked for it.
            DOMNode* next = child->getNextSibling();
            if (child->getNodeType() == DOMNode::COMMENT_NODE)
                element->removeChild(child)->release();
            child = next;
        }
        const std::u16string units = Units(text);
        DOMComment* comment = fDocument->createComment(units.c_str());
        if (DOMNode* first = element->getFirstChild())
            element->insertBefore(comment, first);
        else
            element->appendChild(comment);
    } catch (...) {
    }
}

bool VXmlPrefs::GetRecord(const char* path, VXmlComplexNode& record) {
    return GetRecord(MacText(path), record);
}

// False means either that the element is missing or that none of its fields had content. Fields
// not found keep the values the record came with.
bool VXmlPrefs::GetRecord(const VString& path, VXmlComplexNode& record) {
    DOMElement* element = Walk(path, false);
    if (!element) return false;
    std::vector<NameMatcher> matchers;
    return ReadRecordFields(element, record, matchers);
}

bool VXmlPrefs::SetRecord(const char* path, const VXmlComplexNode& record) {
    return SetRecord(MacText(path), record);
}

// Writes each field into the first child element of that name, adding it when missing. Other
// children of the element are left alone, so data the record does not know survives.
bool VXmlPrefs::SetRecord(const VString& path, const VXmlComplexNode& record) {
    DOMElement* element = Walk(path, true);
    if (!element) return false;
    try {
        VText name;
        VText value;
        for (int32_t i = 1; i <= record.GetFieldCount(); ++i) {
            record.GetFieldName(i, name);
            DOMElement* field = FindChild(element, name, 1);
            if (!field) {
                const std::u16string units = Units(name);
                field = static_cast<DOMElement*>(
                    element->appendChild(fDocument->createElement(units.c_str())));
            }
            record.GetFieldValue(i, value);
            SetElementText(fDocument, field, value);
        }
    } catch (...) {
    }
    return true;
}

namespace {

// Builds the form that SplitIndex takes apart: base a/item with index 3 gives a/item[3].
VText IndexedPath(const VText& base, int32_t index) {
    VText path(base);
    path.AppendUniChar('[');
    path.AppendLong(index, kNumberFormatDecimal);
    path.AppendUniChar(']');
    return path;
}

VText ChildPath(const VString& path, const VString& name) {
    VText base(path);
    base.AppendUniChar('/');
    base.AppendString(name);
    return base;
}

} // namespace

bool VXmlPrefs::GetElementList(const char* path, const char* elementName,
                               const VXmlComplexNode& prototype, VListOf<VXmlComplexNode*>& list) {
    return GetElementList(MacText(path), MacText(elementName), prototype, list);
}

// Adds a clone of the prototype for each element read, after whatever the list already holds, and
// the list gets the clones. Reading ends at the first element that is missing or yields no field,
// so later elements are not reached.
bool VXmlPrefs::GetElementList(const VString& path, const VString& elementName,
                               const VXmlComplexNode& prototype, VListOf<VXmlComplexNode*>& list) {
    const VText base = ChildPath(path, elementName);
    // The records are elementName[1], elementName[2]… below path, read until one is missing.
    // A plain name below a path of its own is read in one walk over path's children, as the
    // walk of each indexed path would find them.
    const int32_t pathLength = path.GetLength();
    // Going through indexed paths starts from the root for each record and counts the siblings
    // again, so the work grows with the square of the list's length. A slash or bracket in the
    // name needs the path rules, so it takes that slower way.
    const bool plain = pathLength > 0 && path.GetUniChar(pathLength) != '/' &&
                       elementName.GetLength() > 0 && elementName.FindUniChar('/', 1, false) <= 0 &&
                       elementName.FindUniChar('[', 1, false) <= 0;
    DOMElement* parent = plain ? Walk(path, false) : nullptr;
    NameMatcher elements(elementName);
    // Shared by all the records of the direct walk, so that field names met in one record are not
    // compared anew in the next.
    std::vector<NameMatcher> fields;
    DOMNode* next = nullptr;
    try {
        next = parent ? parent->getFirstChild() : nullptr;
    } catch (...) {
        parent = nullptr;
    }
    // The next record's element in the walk, or null.
    auto nextElement = [&]() -> DOMElement* {
        try {
            for (; next; next = next->getNextSibling())
                if (next->getNodeType() == DOMNode::ELEMENT_NODE && elements.Matches(next)) {
                    DOMElement* found = static_cast<DOMElement*>(next);
                    // Steps past the found element before returning it, so that the next call goes
                    // on behind it.
                    next = next->getNextSibling();
                    return found;
                }
        } catch (...) {
        }
        next = nullptr;
        return nullptr;
    };
    int32_t read = 0;
    // The bound is the highest index SplitIndex accepts, so both ways of reading end at the same
    // record.
    for (int32_t i = 1; i <= kXmlMaxElementIndex; ++i) {
        if (plain && !parent) break;
        DOMElement* element = plain ? nextElement() : nullptr;
        if (plain && !element) break;
        VXmlComplexNode* record = prototype.Clone();
        if (!record) break;
        if (plain ? !ReadRecordFields(element, *record, fields)
                  : !GetRecord(IndexedPath(base, i), *record)) {
            // The clone made for the failed read was never put in the list, so it has to be
            // deleted here.
            delete record;
            break;
        }
        // A list that cannot grow does not take the record: it stays ours to delete.
        const int32_t before = list.GetCount();
        list.AddTail(record);
        if (list.GetCount() != before + 1) {
            delete record;
            break;
        }
        ++read;
    }
    // When nothing was read, DeleteAll is called on the whole list, items from before this call
    // included.
    if (read == 0) {
        list.DeleteAll(true);
        return false;
    }
    return true;
}

bool VXmlPrefs::SetElementList(const char* path, VListOf<VXmlComplexNode*>& list) {
    return SetElementList(MacText(path), list);
}

bool VXmlPrefs::SetElementList(const VString& path, VListOf<VXmlComplexNode*>& list) {
    const int32_t count = list.GetCount();
    const VXmlComplexNode* first = count > 0 ? list.GetFirst() : nullptr;
    if (!first) return true;
    // The first record's element name serves for the whole list; the names of the others are not
    // looked at.
    const VText name(first->GetElementName());
    const VText base = ChildPath(path, name);
    // Record i goes to element i, which is created when missing and otherwise updated in place. A
    // null item is skipped without shifting the numbers of those after it.
    for (int32_t i = 1; i <= count; ++i)
        if (const VXmlComplexNode* record = list.GetItem(i))
            SetRecord(IndexedPath(base, i), *record);
    // A shortened list must read back short: the surplus elements go.
    if (DOMElement* parent = Walk(path, false)) {
        try {
            // Each removal moves the following siblings up by one, so the same index is asked
            // again until nothing is there. With 2 records and 5 stored elements, index 3 is
            // removed three times.
            while (DOMElement* extra = FindChild(parent, name, count + 1))
                parent->removeChild(extra)->release();
        } catch (...) {
        }
    }
    return true;
}
