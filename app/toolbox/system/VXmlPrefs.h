// Small XML preference documents addressed by '/'-separated element paths.
#pragma once

#include <xercesc/dom/DOM.hpp>

#include <cstdint>
#include <string>

#include "toolbox/core/VList.h"
#include "toolbox/core/VObject.h"
#include "toolbox/core/VUniString.h"

// Initial capacity of the memory target that a document is serialised into.
constexpr int32_t kXmlSerializeCapacity = 1023;
// Highest element index "[n]" that a path may name; keeps a stray index from appending
// elements until memory runs out.
constexpr int32_t kXmlMaxElementIndex = 32767;

// Collects the parser's message of the first error, with its line and column.
class DOMXPathLightErrorHandler : public xercesc::DOMErrorHandler {
public:
    bool handleError(const xercesc::DOMError& error) override;

    bool HasError() const { return fError; }
    const VText& GetMessage() const { return fMessage; }

private:
    bool fError = false;
    VText fMessage;
};

// Splits a path into its element names, one per call of NextComponent.
class VXmlNodePath : public VObject {
public:
    explicit VXmlNodePath(const VString& path);

    // False once the path is used up.
    bool NextComponent(VString& component);
    int32_t GetComponentCount() const { return fCount; }

private:
    VText fPath;
    int32_t fCount = 0;
};

// A record stored as an element with one child element per field, holding the field's text.
class VXmlComplexNode : public VObject {
public:
    VXmlComplexNode(const char* elementName, int32_t fieldCount);

    // A new empty record of the same class, owned by the caller; null when memory runs out.
    virtual VXmlComplexNode* Clone() const = 0;
    // Fields are numbered from 1.
    virtual void GetFieldName(int32_t field, VString& name) const = 0;
    virtual void GetFieldValue(int32_t field, VString& value) const = 0;
    virtual void SetFieldValue(int32_t field, const VString& value) = 0;

    const VText& GetElementName() const { return fElementName; }
    int32_t GetFieldCount() const { return fFieldCount; }

private:
    VText fElementName;
    int32_t fFieldCount;
};

// What FindPlainText could tell of a document without parsing it.
enum class PlainTextAnswer {
    kFound,   // the parsed document's GetText answers true with this text
    kMissing, // it answers false
    kUnsure,  // the bytes are not of the plain form: only a parse can answer
};

class VXmlPrefs : public VObject {
public:
    // The answer that Parse(text, length) followed by GetText(path) would give, read straight
    // from the bytes when they are of the plain form the documents are written in: an
    // optional byte-order mark and XML declaration, then elements without attributes,
    // prefixes, comments or instructions, and text of printable ASCII without references.
    // Anything else, a document that is not well formed among it, is kUnsure, as is a path
    // with an index or a prefix.
    // The bytes Serialize(true, nullptr) makes of a new document that holds only text at path,
    // made without the parser when the path has three plain components and the text is
    // printable ASCII without markup characters; false otherwise.
    static bool PlainSerialized(const char* path, const VString& text, std::string& out);
    static PlainTextAnswer FindPlainText(const char* text, int32_t length, const char* path,
                                         VString& out);

    VXmlPrefs();
    ~VXmlPrefs() override;
    VXmlPrefs(const VXmlPrefs&) = delete;
    VXmlPrefs& operator=(const VXmlPrefs&) = delete;

    // Null text or length 0: no document, true. False on a parse error (GetLastError tells
    // it) or when the document has no root element.
    virtual bool ParseCString(const char* text);
    virtual bool Parse(const char* text, int32_t length);
    // Takes ownership of the document.
    virtual bool AttachDocument(xercesc::DOMDocument* document);

    void Clear();
    // node null or the root: the whole document. The text goes to GetSerializedText.
    void Serialize(bool prettyPrint, xercesc::DOMNode* node);

    // Paths as Mac text or as strings. Reads answer false when an element is missing;
    // writes create what is missing.
    bool GetText(const char* path, VString& text);
    bool GetText(const VString& path, VString& text);
    bool GetLong(const char* path, int32_t& value);
    bool GetLong(const VString& path, int32_t& value);
    bool SetText(const char* path, const VString& text);
    bool SetText(const VString& path, const VString& text);
    bool SetLong(const char* path, int32_t value);
    bool SetLong(const VString& path, int32_t value);
    void SetComment(const char* path, const VString& text);
    void SetComment(const VString& path, const VString& text);
    bool GetRecord(const char* path, VXmlComplexNode& record);
    bool GetRecord(const VString& path, VXmlComplexNode& record);
    bool SetRecord(const char* path, const VXmlComplexNode& record);
    bool SetRecord(const VString& path, const VXmlComplexNode& record);
    // Appends clones of the prototype read from path/elementName[1], [2], … to the list,
    // which then owns them.
    bool GetElementList(const char* path, const char* elementName, const VXmlComplexNode& prototype,
                        VListOf<VXmlComplexNode*>& list);
    bool GetElementList(const VString& path, const VString& elementName,
                        const VXmlComplexNode& prototype, VListOf<VXmlComplexNode*>& list);
    // Writes the records in list order; elements of the same name beyond the list's count are
    // removed.
    bool SetElementList(const char* path, VListOf<VXmlComplexNode*>& list);
    bool SetElementList(const VString& path, VListOf<VXmlComplexNode*>& list);

    xercesc::DOMDocument* GetDocument() const { return fDocument; }
    // Output of the last Serialize, kept by this object; null before.
    Handle GetSerializedText() const { return fSerialized; }
    // Message of the last failed parse; null until one fails.
    const VText* GetLastError() const { return fLastError; }

protected:
    // Namespace URI of a document created here; null: none.
    void SetNamespace(const char* uri);
    xercesc::DOMElement* Walk(const VString& path, bool create);
    void DisposeSerialized();

    xercesc::DOMDocument* fDocument = nullptr;
    xercesc::DOMLSParser* fBuilder = nullptr;
    Handle fSerialized = nullptr;
    VText* fNamespace = nullptr;
    VText* fLastError = nullptr;

private:
    DOMXPathLightErrorHandler* fErrorHandler = nullptr;
};
