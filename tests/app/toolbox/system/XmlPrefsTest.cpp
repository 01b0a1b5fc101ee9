/*
 * Exercises preferences kept as an XML tree and addressed by paths such as "/X/Y/Z", from single
 * values and lists of records to whole files. The tests write by path or parse a short document,
 * then read back by path, look at the DOM or compare the serialised bytes. Two shortcuts that work
 * on plain text without parser or serialiser are held to the answers of the full route. The file
 * tests work in a temporary folder, and the last of them lets the steps of a save fail one after
 * another.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <unistd.h>

#include "Bytes.h"
#include "CharsetTestSupport.h"
#include "FailEachStep.h"
#include "TempFolder.h"
#include "ToolboxText.h"
#include "toolbox/core/VArrayList.h"
#include "toolbox/core/VMemoryMgr.h"
#include "toolbox/core/VStringServices.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/IntlStringServices.h"
#include "toolbox/system/VFile.h"
#include "toolbox/system/VIntlMgr.h"
#include "toolbox/system/VXmlPrefs.h"
#include "toolbox/system/VXmlPrefsFile.h"

namespace {

using kztest::Ascii;
using kztest::Text;

namespace fs = std::filesystem;

constexpr OSType kTextKind = 0x54455854; // 'TEXT'

// An element that is missing and one that is empty both come back as "". Callers that need the
// difference pass found.
std::string ReadText(VXmlPrefs& prefs, const char* path, bool* found = nullptr) {
    VText text;
    const bool ok = prefs.GetText(path, text);
    if (found) *found = ok;
    return Ascii(text);
}

// The length is taken from the handle, as the text is a block of bytes and need not end in a zero.
// No serialised text gives an empty string.
std::string Serialized(VXmlPrefs& prefs) {
    Handle h = prefs.GetSerializedText();
    if (!h) return {};
    return std::string(*h, static_cast<size_t>(gMemoryMgr->GetHandleSize(h)));
}

// The length is passed along, so a document holding a zero byte reaches the parser whole, unlike
// with ParseCString.
bool ParseString(VXmlPrefs& prefs, const std::string& text) {
    return prefs.Parse(text.data(), static_cast<int32_t>(text.size()));
}

// A name and a port, stored as <Name> and <Port> children.
class Server : public VXmlComplexNode {
public:
    Server() : VXmlComplexNode("Server", 2) {}
    Server(const std::string& name, const std::string& port) : Server() {
        fName = Text(name);
        fPort = Text(port);
    }
    // Gives a new empty record and not a copy of the values. Reading a list needs just that: one
    // blank object per element found, which then belongs to the list's owner.
    VXmlComplexNode* Clone() const override { return new Server; }
    void GetFieldName(int32_t field, VString& name) const override {
        name.FromString(Text(field == 1 ? "Name" : "Port"));
    }
    void GetFieldValue(int32_t field, VString& value) const override {
        value.FromString(field == 1 ? fName : fPort);
    }
    void SetFieldValue(int32_t field, const VString& value) override {
        (field == 1 ? fName : fPort).FromString(value);
    }
    std::string Name() const { return Ascii(fName); }
    std::string Port() const { return Ascii(fPort); }

private:
    VText fName;
    VText fPort;
};

// The list holds bare pointers and does not delete the records itself. This wrapper does so, also
// when a test returns early at a failed ASSERT.
class OwnedList {
public:
    ~OwnedList() { Release(); }
    void Release() {
        for (int32_t i = 1; i <= list.GetCount(); ++i)
            delete list.GetItem(i);
        // Drops the pointers after the records are deleted. The destructor calls Release again and
        // must find an empty list, or it would delete them twice.
        list.DeleteAll(true);
    }
    VArrayListOf<VXmlComplexNode*> list;
};

// Paths arrive as Mac text: the string services of a Western manager convert them.
class XmlPrefs : public kzcharset::CharsetTest {
protected:
    void SetUp() override {
        CharsetTest::SetUp();
        gDefaultIntlMgr = Manager(ConverterFromResources(0), 1033);
        SetStringServices(&fServices);
    }
    // The globals are cleared while fServices and the base fixture's objects still exist, so
    // neither pointer outlives what it points to.
    void TearDown() override {
        SetStringServices(nullptr);
        gDefaultIntlMgr = nullptr;
        CharsetTest::TearDown();
    }
    VIntlStringServices fServices{nullptr};
};

// Empty parts between, before or after slashes are skipped, so "A//B" gives A and B. An index such
// as "[2]" stays part of its component and is not taken apart at this level.
TEST(XmlNodePath, SplitsComponents) {
    struct Case {
        const char* path;
        std::vector<std::string> components;
    } cases[] = {
        {"/KeyboardMapping/Version", {"KeyboardMapping", "Version"}},
        {"A/B[2]/C", {"A", "B[2]", "C"}},
        {"/A", {"A"}},
        {"/", {}},
        {"", {}},
        {"A//B", {"A", "B"}},
    };
    for (const Case& c : cases) {
        VXmlNodePath path(Text(std::string(c.path)));
        VText component;
        std::vector<std::string> got;
        while (path.NextComponent(component))
            got.push_back(Ascii(component));
        EXPECT_EQ(got, c.components) << c.path;
        // The count is one more than the number of components: 4 for "A/B[2]/C", and 1 for the
        // empty path and for "/".
        EXPECT_EQ(path.GetComponentCount(), static_cast<int32_t>(c.components.size()) + 1);
    }
}

TEST_F(XmlPrefs, WritesAndReadsBackByPath) {
    VXmlPrefs prefs;
    // An empty path names no element, so there is nothing to write to.
    EXPECT_FALSE(prefs.SetText("", Text("x")));
    // Writing creates what is missing on the way: the document, the root X, then Y and Z.
    ASSERT_TRUE(prefs.SetText("/X/Y/Z", Text("hello")));
    ASSERT_NE(prefs.GetDocument(), nullptr);
    EXPECT_EQ(ReadText(prefs, "/X/Y/Z"), "hello");
    ASSERT_TRUE(prefs.SetLong("/X/Count", -42));
    // Starts at 7 so that a read which changes nothing would be noticed.
    int32_t value = 7;
    EXPECT_TRUE(prefs.GetLong("/X/Count", value));
    EXPECT_EQ(value, -42);
    EXPECT_FALSE(prefs.GetLong("/X/Missing", value));
    // A failed read sets the value to 0 and does not leave the -42 from before, so a caller with
    // another default has to look at the result.
    EXPECT_EQ(value, 0);
    // An empty text replaces the old one.
    ASSERT_TRUE(prefs.SetText("/X/Y/Z", Text("")));
    bool found = false;
    EXPECT_EQ(ReadText(prefs, "/X/Y/Z", &found), "");
    // The element is still there, only without text, and counts as found.
    EXPECT_TRUE(found);
    // A document has one root: another root name neither reads nor writes.
    EXPECT_FALSE(prefs.SetText("/Other/A", Text("a")));
    ReadText(prefs, "/Other/Y/Z", &found);
    EXPECT_FALSE(found);
}

TEST_F(XmlPrefs, ReadsFailWithoutDocumentOrElement) {
    VXmlPrefs prefs;
    bool found = true;
    ReadText(prefs, "/A", &found);
    EXPECT_FALSE(found);
    // No text, whether a null pointer or a length of 0, is not an error: parsing succeeds and
    // leaves no document. The "<A/>" on the next line is not looked at, because the length
    // decides.
    EXPECT_TRUE(prefs.ParseCString(nullptr));
    EXPECT_TRUE(prefs.Parse("<A/>", 0));
    EXPECT_EQ(prefs.GetDocument(), nullptr);

    ASSERT_TRUE(prefs.ParseCString("<Other><Version>3</Version></Other>"));
    EXPECT_EQ(ReadText(prefs, "/KeyboardMapping/Version", &found), "");
    EXPECT_FALSE(found);
    EXPECT_EQ(ReadText(prefs, "/Other/Version", &found), "3");
    EXPECT_TRUE(found);
    EXPECT_EQ(ReadText(prefs, "/Other/Version[2]", &found), "");
    EXPECT_FALSE(found);
    // An index counts from 1 and must be a number that fits: 0, letters and 99999999999, which is
    // beyond 32 bits, are refused. Writing refuses them as well and does not take them for
    // elements to be created.
    for (const char* bad :
         {"/Other/Version[0]", "/Other/Version[x]", "/Other/Version[99999999999]"}) {
        ReadText(prefs, bad, &found);
        EXPECT_FALSE(found) << bad;
        EXPECT_FALSE(prefs.SetText(bad, Text("v"))) << bad;
    }
}

TEST_F(XmlPrefs, IndexedComponentAppendsUpToTheIndex) {
    VXmlPrefs prefs;
    ASSERT_TRUE(prefs.ParseCString("<R><Item>one</Item><Other/></R>"));
    // One Item exists and the third is wanted, so two are appended behind Other, and the text goes
    // into the last.
    ASSERT_TRUE(prefs.SetText("/R/Item[3]", Text("three")));
    EXPECT_EQ(ReadText(prefs, "/R/Item[1]"), "one");
    bool found = false;
    // The element filled in between has no text but is found.
    EXPECT_EQ(ReadText(prefs, "/R/Item[2]", &found), "");
    EXPECT_TRUE(found);
    EXPECT_EQ(ReadText(prefs, "/R/Item[3]"), "three");
    // Item, Other, Item, Item. The elements that were there keep their places.
    EXPECT_EQ(prefs.GetDocument()->getDocumentElement()->getChildElementCount(), 4u);
}

TEST_F(XmlPrefs, TextReplacesFirstChildAndCommentGoesFirst) {
    VXmlPrefs prefs;
    ASSERT_TRUE(
        prefs.ParseCString("<R><A><!--old--><B>b</B></A><C><!--one-->text<!--two--></C></R>"));
    // The first child of A is the comment "old", and the new text takes its place. B behind it
    // stays, as the read of "/R/A/B" shows.
    ASSERT_TRUE(prefs.SetText("/R/A", Text("new")));
    EXPECT_EQ(ReadText(prefs, "/R/A"), "new");
    EXPECT_EQ(ReadText(prefs, "/R/A/B"), "b");

    prefs.SetComment("/R/C", Text("note"));
    xercesc::DOMNode* c = prefs.GetDocument()->getDocumentElement()->getLastChild();
    // C held a comment, a text and another comment. Both old comments are gone, the new one stands
    // in front and the text is kept.
    ASSERT_EQ(c->getChildNodes()->getLength(), 2u);
    EXPECT_EQ(c->getFirstChild()->getNodeType(), xercesc::DOMNode::COMMENT_NODE);
    EXPECT_EQ(std::u16string(c->getFirstChild()->getNodeValue()), u"note");
    EXPECT_EQ(std::u16string(c->getLastChild()->getNodeValue()), u"text");

    // D does not exist yet and is created for the comment. An empty comment still makes a comment
    // node.
    prefs.SetComment("/R/D", Text(""));
    xercesc::DOMNode* d = prefs.GetDocument()->getDocumentElement()->getLastChild();
    ASSERT_NE(d->getFirstChild(), nullptr);
    EXPECT_EQ(d->getFirstChild()->getNodeType(), xercesc::DOMNode::COMMENT_NODE);
}

// A plain name in the path is compared with the local name, so "/R/A" finds p:R and p:A. A name
// with a prefix needs the same prefix: "q:R" does not find p:R.
TEST_F(XmlPrefs, NamesMatchLocallyOrQualified) {
    VXmlPrefs prefs;
    ASSERT_TRUE(prefs.ParseCString("<p:R xmlns:p=\"urn:kz\"><p:A>x</p:A><a>lower</a></p:R>"));
    EXPECT_EQ(ReadText(prefs, "/R/A"), "x");
    EXPECT_EQ(ReadText(prefs, "/p:R/p:A"), "x");
    bool found = true;
    ReadText(prefs, "/q:R/A", &found);
    EXPECT_FALSE(found);
    // Names compare case-sensitively and take no wildcard.
    EXPECT_EQ(ReadText(prefs, "/R/a"), "lower");
    ReadText(prefs, "/R/A@", &found);
    EXPECT_FALSE(found);
}

TEST_F(XmlPrefs, RecordsAndListsRoundTrip) {
    VXmlPrefs prefs;
    OwnedList written;
    for (auto [n, p] :
         {std::pair{"alpha", "1"}, {"beta", "2"}, {"gamma", "3"}, {"delta", "4"}, {"eps", "5"}})
        written.list.AddTail(new Server(n, p));
    // The records are written as children named by their own element name, in list order, so
    // Server[4] is the fourth one, "delta".
    ASSERT_TRUE(prefs.SetElementList("/Prefs/Servers", written.list));
    EXPECT_EQ(ReadText(prefs, "/Prefs/Servers/Server[4]/Name"), "delta");

    Server one;
    EXPECT_TRUE(prefs.GetRecord("/Prefs/Servers/Server[2]", one));
    EXPECT_EQ(one.Name(), "beta");
    EXPECT_EQ(one.Port(), "2");
    EXPECT_FALSE(prefs.GetRecord("/Prefs/Servers/Server[6]", one));

    // A shorter list replaces the longer one completely.
    written.Release();
    written.list.AddTail(new Server("x", "10"));
    written.list.AddTail(new Server("y", "20"));
    ASSERT_TRUE(prefs.SetElementList("/Prefs/Servers", written.list));
    OwnedList read;
    Server prototype;
    ASSERT_TRUE(prefs.GetElementList("/Prefs/Servers", "Server", prototype, read.list));
    // Two, not five: the old children were removed before the new ones were written. Had they
    // stayed, the read would have gone on to Server[5].
    ASSERT_EQ(read.list.GetCount(), 2);
    // The cast holds because the records in the list are clones of the prototype, which is a
    // Server.
    EXPECT_EQ(static_cast<Server*>(read.list.GetItem(1))->Name(), "x");
    EXPECT_EQ(static_cast<Server*>(read.list.GetItem(2))->Port(), "20");

    OwnedList none;
    EXPECT_FALSE(prefs.GetElementList("/Prefs/Missing", "Server", prototype, none.list));
    EXPECT_EQ(none.list.GetCount(), 0);
}

// An element of another name in front does not hide the first Server. A first Server with a child
// that is no field of the record gives no record at all, and then the call answers false and the
// list stays empty.
TEST_F(XmlPrefs, ListWithMissingFirstElementReadsNothing) {
    VXmlPrefs prefs;
    ASSERT_TRUE(prefs.ParseCString("<P><L><Other/><Server><Name>n</Name></Server></L></P>"));
    OwnedList read;
    Server prototype;
    EXPECT_TRUE(prefs.GetElementList("/P/L", "Server", prototype, read.list));
    // Parsing again on the same object replaces the document that was there.
    ASSERT_TRUE(prefs.ParseCString("<P><L><Server><Bad/></Server></L></P>"));
    OwnedList empty;
    EXPECT_FALSE(prefs.GetElementList("/P/L", "Server", prototype, empty.list));
    EXPECT_EQ(empty.list.GetCount(), 0);
}

// A list reads the records that the indexed paths name, one by one, up to the first missing
// one, whatever stands between them.
TEST_F(XmlPrefs, AListReadsWhatTheIndexedPathsName) {
    // The expected count is the number of records before the first one that cannot be read. In the
    // first case it is 3 although a comment, another element and text stand between the records,
    // one has no port and one has its fields in the other order.
    struct Case {
        const char* document;
        const char* path;
        const char* element;
        int count;
    } cases[] = {
        {"<P><L><Server><Name>a</Name></Server><!--c--><Other/>text"
         "<Server><Port>2</Port><Name>b</Name></Server><Server><Name>c</Name></Server></L></P>",
         "/P/L", "Server", 3},
        // A record without a field of the record ends the list.
        {"<P><L><Server><Name>a</Name></Server><Server><Bad/></Server>"
         "<Server><Name>c</Name></Server></L></P>",
         "/P/L", "Server", 1},
        // Names compare case-sensitively; a qualified name takes the prefix, a plain one the
        // local name.
        {"<P><L><server><Name>x</Name></server><Server><Name>a</Name></Server></L></P>", "/P/L",
         "Server", 1},
        {"<P xmlns:q=\"urn:q\"><L><q:Server><q:Name>a</q:Name></q:Server>"
         "<Server><Name>b</Name></Server></L></P>",
         "/P/L", "Server", 2},
        {"<P xmlns:q=\"urn:q\"><L><q:Server><Name>a</Name></q:Server>"
         "<Server><Name>b</Name></Server></L></P>",
         "/P/L", "q:Server", 1},
        // The path's own forms: a trailing slash, a deeper path, a missing one.
        {"<P><L><Server><Name>a</Name></Server><Server><Name>b</Name></Server></L></P>", "/P/L/",
         "Server", 2},
        {"<P><L><M><Server><Name>a</Name></Server></M></L></P>", "/P/L/M", "Server", 1},
        {"<P><L><Server><Name>a</Name></Server></L></P>", "/P/N", "Server", 0},
        {"<P><L><Server><Name>a</Name></Server></L></P>", "/Q/L", "Server", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document + std::string(" ") + c.path + " " + c.element);
        VXmlPrefs prefs;
        ASSERT_TRUE(prefs.ParseCString(c.document));
        OwnedList read;
        Server prototype;
        // The call answers true exactly when at least one record was read.
        EXPECT_EQ(prefs.GetElementList(Text(c.path), Text(c.element), prototype, read.list),
                  c.count > 0);
        ASSERT_EQ(read.list.GetCount(), c.count);
        // A trailing slash in the path is kept and no second one is added, so "/P/L" and "/P/L/"
        // lead to the same indexed paths.
        std::string base = c.path;
        if (base.back() != '/') base += "/";
        for (int i = 1; i <= c.count; ++i) {
            Server one;
            ASSERT_TRUE(
                prefs.GetRecord(Text(base + c.element + "[" + std::to_string(i) + "]"), one));
            const auto* listed = static_cast<Server*>(read.list.GetItem(i));
            EXPECT_EQ(listed->Name(), one.Name()) << i;
            EXPECT_EQ(listed->Port(), one.Port()) << i;
        }
        // The record after the last one must fail by its own path too. For the list that ends at
        // <Bad/> this is Server[2]: the element exists, but reading it as a record fails.
        Server after;
        EXPECT_FALSE(prefs.GetRecord(
            Text(base + c.element + "[" + std::to_string(c.count + 1) + "]"), after));
    }
}

TEST_F(XmlPrefs, MalformedDocumentGivesMessageWithLineAndColumn) {
    struct Case {
        const char* text;
        int line;
    } cases[] = {
        {"<A>\n<B></C>\n</A>", 2},
        {"<A>\n\n  <B x=1/></A>", 3},
        {"<A>", 1},
    };
    for (const Case& c : cases) {
        VXmlPrefs prefs;
        EXPECT_FALSE(prefs.ParseCString(c.text)) << c.text;
        ASSERT_NE(prefs.GetLastError(), nullptr) << c.text;
        const std::string message = Ascii(*prefs.GetLastError());
        const std::string where = " [line: " + std::to_string(c.line) + ", column: ";
        const size_t at = message.find(where);
        ASSERT_NE(at, std::string::npos) << message;
        // The position is appended to the parser's own text, so something must stand in front of
        // it.
        EXPECT_GT(at, 0u) << message;
        EXPECT_EQ(message.back(), ']') << message;
        const std::string column = message.substr(at + where.size());
        // atoi stops at the closing bracket, which leaves the column number. Columns count from 1,
        // and a missing number would give 0.
        EXPECT_GT(std::atoi(column.c_str()), 0) << message;
    }
    VXmlPrefs prefs;
    EXPECT_FALSE(prefs.ParseCString("<A>"));
    EXPECT_TRUE(prefs.ParseCString("<A/>"));
    // The message of the failed parse is kept when a later parse succeeds. Whether a parse worked
    // is told by its result, not by the presence of a message.
    EXPECT_NE(prefs.GetLastError(), nullptr);
}

class XmlPrefsFiles : public XmlPrefs {
protected:
    std::string Write(const char* name, const std::string& bytes) {
        EXPECT_TRUE(kztest::WriteFileText(fTemp.Path(name), bytes));
        return fTemp.Path(name);
    }
    // The same file as Write makes, but as a colon-separated path, the form that VFile takes.
    VText Colon(const std::string& name) const { return Text(fTemp.Colon(name)); }
    std::string ReadBytes(const char* name) const { return kztest::ReadFileText(fTemp.Path(name)); }
    kztest::TempFolder fTemp{"kzxmlprefs"};
    // Initialised from fTemp and therefore declared after it.
    fs::path fDir = fTemp.Path();
};

TEST_F(XmlPrefsFiles, ExternalEntitiesAndDtdsReadNoFile) {
    const std::string secret = Write("secret.txt", "SECRET");
    const std::string dtd = Write("ext.dtd", "<!ENTITY leak SYSTEM \"file://" + secret + "\">");
    // Three ways to name a file from inside a document: an entity with a file address, one with a
    // bare path, and an entity declared in an external DTD that in turn names the file.
    const std::string docs[] = {
        "<!DOCTYPE R [<!ENTITY x SYSTEM \"file://" + secret + "\">]><R><A>&x;</A></R>",
        "<!DOCTYPE R [<!ENTITY x SYSTEM \"" + secret + "\">]><R><A>&x;</A></R>",
        "<!DOCTYPE R SYSTEM \"file://" + dtd + "\"><R><A>&leak;</A></R>",
    };
    for (const std::string& doc : docs) {
        VXmlPrefs prefs;
        // The result is left open on purpose: what counts is that a document exists and that the
        // file's text is nowhere in it.
        ParseString(prefs, doc);
        EXPECT_EQ(ReadText(prefs, "/R/A").find("SECRET"), std::string::npos) << doc;
        // Entity references stay in the tree: what they expand to must not hold the file.
        ASSERT_NE(prefs.GetDocument(), nullptr) << doc;
        // getTextContent also goes through the children of entity references, which a read by path
        // could pass over.
        const std::u16string content = prefs.GetDocument()->getDocumentElement()->getTextContent();
        EXPECT_EQ(content.find(u"SECRET"), std::u16string::npos) << doc;
        // Checked once more in the written form, since serialising could expand what the tree
        // keeps as a reference.
        prefs.Serialize(false, nullptr);
        EXPECT_EQ(Serialized(prefs).find("SECRET"), std::string::npos) << doc;
    }
}

TEST_F(XmlPrefs, SerialisesWithByteOrderMarkCrLfAndIndentation) {
    VXmlPrefs prefs;
    ASSERT_TRUE(prefs.SetText("/KeyboardMapping/Version", Text("1")));
    ASSERT_TRUE(prefs.SetText("/KeyboardMapping/Dialect/Name", Text(u"Fran\u00e7ais")));
    prefs.SetComment("/KeyboardMapping/Dialect", Text(" d "));
    prefs.Serialize(true, nullptr);
    // The serialiser sets the root's children apart by an empty line.
    const std::string golden = "\xEF\xBB\xBF"
                               "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\r\n"
                               "<KeyboardMapping>\r\n"
                               "\r\n"
                               "  <Version>1</Version>\r\n"
                               "\r\n"
                               "  <Dialect>\r\n"
                               "    <!-- d -->\r\n"
                               "    <Name>Fran\xC3\xA7"
                               "ais</Name>\r\n"
                               "  </Dialect>\r\n"
                               "\r\n"
                               "</KeyboardMapping>\r\n";
    EXPECT_EQ(Serialized(prefs), golden);

    VXmlPrefs back;
    ASSERT_TRUE(ParseString(back, golden));
    VText name;
    ASSERT_TRUE(back.GetText("/KeyboardMapping/Dialect/Name", name));
    // Eight characters from nine bytes: the accented letter takes two bytes in UTF-8 and is one
    // character here, the fifth counted from 1.
    EXPECT_EQ(name.GetLength(), 8);
    EXPECT_EQ(name.GetUniChar(5), 0x00E7);
    EXPECT_EQ(ReadText(back, "/KeyboardMapping/Version"), "1");

    // One element alone, without pretty print: the byte-order mark starts documents only.
    xercesc::DOMNode* version = prefs.GetDocument()->getDocumentElement()->getFirstChild();
    prefs.Serialize(false, version);
    EXPECT_EQ(Serialized(prefs), "<Version>1</Version>");
}

TEST_F(XmlPrefs, SerialisesInTheDeclaredEncoding) {
    VXmlPrefs prefs;
    ASSERT_TRUE(ParseString(prefs, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><R>\xE9</R>"));
    VText text;
    ASSERT_TRUE(prefs.GetText("/R", text));
    EXPECT_EQ(text.GetUniChar(1), 0x00E9);
    prefs.Serialize(false, nullptr);
    // The encoding of the parsed declaration is kept for writing. The letter goes out as the
    // single byte E9 again, where UTF-8 would need two, and no byte-order mark is put in front.
    EXPECT_EQ(Serialized(prefs),
              "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"no\" ?><R>\xE9</R>");
}

// A document read straight from its bytes answers as the parsed document does, or leaves it
// to the parser; the form the documents are written in is always read straight.
TEST_F(XmlPrefs, PlainReadingAnswersAsTheParsedDocument) {
    const std::string bom = "\xEF\xBB\xBF";
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>";
    // The straight reading has three answers: found, not there, and unsure. A plain case must give
    // one of the first two; in the others the document or the path holds something that is left to
    // the parser.
    struct Case {
        std::string document;
        const char* path;
        bool plain; // read straight, without the parser
    };
    // Being plain does not mean being found: "/P/D/W" and "/Q/D/S" are known to be absent without
    // the parser. Left to it are entities, attributes, comments, CDATA, prefixes, line ends with
    // CR inside a value, bytes beyond ASCII, other encodings, anything after the root, indexed
    // paths and documents that are not well formed.
    const Case cases[] = {
        {bom + declaration +
             "\r\n<P>\r\n\r\n  <D>\r\n    <S>Disk:a:b.KzB</S>\r\n  </D>\r\n</P>\r\n",
         "/P/D/S", true},
        {bom + declaration + "\r\n<P>\r\n  <D>\r\n    <S>Disk:a</S>\r\n  </D>\r\n</P>\r\n",
         "/P/D/W", true},
        {declaration + "<P><D><S>x</S></D></P>", "/Q/D/S", true},
        {"<P><D>\n  <S>x</S></D></P>", "/P/D", true},
        {"<P><D><C>1</C></D><D><S>2</S></D></P>", "/P/D/S", true},
        {"<P><X><A>no</A></X><A>yes</A><A>later</A></P>", "/P/A", true},
        {"<P><A/><A>second</A></P>", "/P/A", true},
        {"<P><A></A></P>", "/P/A", true},
        {"<P ><A>a > b 'c' \"d\"</A ></P>\n", "/P/A", true},
        {"<p><A>case</A></p>", "/P/A", true},
        {"", "/P/A", true},
        {"<P><A>a &amp; b</A></P>", "/P/A", false},
        {"<P><A>x</P></A>", "/P/A", false},
        {"<P><A>x</A>", "/P/A", false},
        {"<P><A k=\"v\">x</A></P>", "/P/A", false},
        {"<P><!-- c --><A>x</A></P>", "/P/A", false},
        {"<P><A>x</A></P><P/>", "/P/A", false},
        {"<P><A>x</A></P>tail", "/P/A", false},
        {"<a:P xmlns:a=\"u\"><A>x</A></a:P>", "/P/A", false},
        {"<P><A>one\r\ntwo</A></P>", "/P/A", false},
        {"<P><A>\xC3\xA9</A></P>", "/P/A", false},
        {"<P><A><![CDATA[x]]></A></P>", "/P/A", false},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><P><A>x</A></P>", "/P/A", false},
        {" <?xml version=\"1.0\"?><P><A>x</A></P>", "/P/A", false},
        {"<P><A>x</A></P>", "/P/A[1]", false},
        {"<P><A>x</A></P>", "/P//A", false},
        {std::string("<P><A>x\0y</A></P>", 18), "/P/A", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document + " " + c.path);
        VXmlPrefs parsed;
        // The full route runs first and sets the answer that the straight reading has to match.
        const bool ok = ParseString(parsed, c.document);
        bool found = false;
        const std::string text = ok ? ReadText(parsed, c.path, &found) : std::string();
        VText plainText;
        const PlainTextAnswer answer = VXmlPrefs::FindPlainText(
            c.document.data(), static_cast<int32_t>(c.document.size()), c.path, plainText);
        EXPECT_EQ(answer != PlainTextAnswer::kUnsure, c.plain);
        // An unsure answer makes no claim, so there is nothing to compare. Some of these documents
        // are refused by the parser as well.
        if (answer == PlainTextAnswer::kUnsure) continue;
        // A straight answer is permitted only for documents the parser accepts. One given for a
        // malformed document would hide its error from the caller.
        ASSERT_TRUE(ok);
        EXPECT_EQ(answer == PlainTextAnswer::kFound, found);
        EXPECT_EQ(Ascii(plainText), text);
    }
}

// A new document of one value is written as the serialiser writes it, or left to it.
TEST_F(XmlPrefs, PlainSerialisingWritesWhatTheSerialiserWrites) {
    struct Case {
        const char* path;
        const char* value;
        bool plain;
    };
    // The shortcut covers a path of exactly three plain components and a non-empty value of
    // printable ASCII. Two or four components, an index or a prefix are refused, and so are values
    // with characters such as & < > or the double quote, whose escaping is left to the serialiser.
    const Case cases[] = {
        {"/PreferencesKz/PreferencesDatabase/StructurePath", "Disk:tmp:a b:Sample.KzB", true},
        {"/P/D/W", "x", true},
        {"P/D/W", "~!@#$%^*()_+={}|;:,./?`-", true},
        {"/P/D/W", "", false},
        {"/P/D/W", "a&b", false},
        {"/P/D/W", "a<b", false},
        {"/P/D/W", "a]]>b", false},
        {"/P/D/W", "a\"b", false},
        {"/P/D/W", "a\tb", false},
        {"/P/D", "x", false},
        {"/P/D/W/X", "x", false},
        {"/P/D/W[2]", "x", false},
        {"/p:P/D/W", "x", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.value);
        VXmlPrefs built;
        std::string plain;
        EXPECT_EQ(VXmlPrefs::PlainSerialized(c.path, Text(c.value), plain), c.plain);
        if (!c.plain) continue;
        ASSERT_TRUE(built.SetText(c.path, Text(c.value)));
        // Compared with the pretty-printed form, the one with line breaks and indentation, byte
        // for byte.
        built.Serialize(true, nullptr);
        EXPECT_EQ(plain, Serialized(built));
    }
    std::string plain;
    VText accented;
    // The Mac byte 8E is an accented e. It is outside ASCII, so this value goes to the serialiser.
    accented.FromMacCString("\x8E");
    EXPECT_FALSE(VXmlPrefs::PlainSerialized("/P/D/W", accented, plain));
}

TEST_F(XmlPrefs, AttachesDocuments) {
    VXmlPrefs source;
    ASSERT_TRUE(source.SetText("/A/B", Text("b")));
    VXmlPrefs prefs;
    // Attaching no document is accepted and is not an error.
    EXPECT_TRUE(prefs.AttachDocument(nullptr));
    // A deep clone is a separate document with its contents, so source keeps its own and the two
    // objects do not share one.
    auto* doc = static_cast<xercesc::DOMDocument*>(source.GetDocument()->cloneNode(true));
    ASSERT_TRUE(prefs.AttachDocument(doc));
    EXPECT_EQ(ReadText(prefs, "/A/B"), "b");
}

TEST_F(XmlPrefsFiles, SavesAndLoadsBack) {
    VFile file(Colon("Prefs.xml"), kTextKind, 0, 0);
    VXmlPrefsFile prefs(&file, nullptr);
    ASSERT_TRUE(prefs.SetText(Text("/Settings/Name"), Text("kz")));
    ASSERT_TRUE(prefs.SetLong(Text("/Settings/Size"), 12));
    // Save answers with an error code, so 0 is success, unlike Load and the setters, which answer
    // true.
    ASSERT_EQ(prefs.Save(), 0);
    // A saved document: the UTF-8 byte-order mark, the declaration, one element per line
    // indented two spaces a level, the root's children set apart by empty lines, CR LF ends.
    const std::vector<std::string> lines = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>",
        "<Settings>",
        "",
        "  <Name>kz</Name>",
        "",
        "  <Size>12</Size>",
        "",
        "</Settings>",
    };
    // The mark stands once at the start of the file, in front of the declaration, and is not part
    // of a line.
    std::string expected = "\xEF\xBB\xBF";
    for (const std::string& line : lines)
        expected += line + "\r\n";
    EXPECT_EQ(ReadBytes("Prefs.xml"), expected);

    // A new file object and a new preferences object, so the values can come only from the disk.
    VFile again(Colon("Prefs.xml"), kTextKind, 0, 0);
    VXmlPrefsFile loaded(&again, nullptr);
    ASSERT_TRUE(loaded.Load());
    EXPECT_EQ(ReadText(loaded, "/Settings/Name"), "kz");
    int32_t size = 0;
    EXPECT_TRUE(loaded.GetLong(Text("/Settings/Size"), size));
    EXPECT_EQ(size, 12);
}

TEST_F(XmlPrefsFiles, LoadsWhatTheFileHolds) {
    // A missing file is not an error: the load succeeds without a document, as at a first start.
    // Text behind a zero byte is not parsed, or "<broken" would make the load fail. After
    // malformed XML a document is still there although the load failed, so the result has to be
    // looked at and not the document.
    struct Case {
        const char* name;
        std::string bytes; // empty: no file
        bool loads;
        bool hasDocument;
    } cases[] = {
        {"missing.xml", "", true, false},
        {"zero.xml", std::string("<R><A>x</A></R>\0<broken", 24), true, true},
        {"bad.xml", "<R>\n<A></B></R>", false, true},
    };
    for (const Case& c : cases) {
        if (!c.bytes.empty()) Write(c.name, c.bytes);
        VFile file(Colon(c.name), kTextKind, 0, 0);
        VXmlPrefsFile prefs(&file, nullptr);
        EXPECT_EQ(prefs.Load(), c.loads) << c.name;
        EXPECT_EQ(prefs.GetDocument() != nullptr, c.hasDocument) << c.name;
    }
    Write("zero.xml", std::string("<R><A>x</A></R>\0<broken", 24));
    VFile file(Colon("zero.xml"), kTextKind, 0, 0);
    VXmlPrefsFile prefs(&file, nullptr);
    ASSERT_TRUE(prefs.Load());
    EXPECT_EQ(ReadText(prefs, "/R/A"), "x");

    Write("bad.xml", "<R>\n<A></B></R>");
    VFile badFile(Colon("bad.xml"), kTextKind, 0, 0);
    VXmlPrefsFile bad(&badFile, nullptr);
    EXPECT_FALSE(bad.Load());
    ASSERT_NE(bad.GetLastError(), nullptr);
    EXPECT_NE(Ascii(*bad.GetLastError()).find(" [line: 2, column: "), std::string::npos);

    // Without a file object there is nothing to load from, which is a failure and not the same as
    // a file that does not exist.
    VXmlPrefsFile none(nullptr, nullptr);
    EXPECT_FALSE(none.Load());
}

TEST_F(XmlPrefsFiles, NamespaceGoesOnACreatedRoot) {
    VFile file(Colon("ns.xml"), kTextKind, 0, 0);
    // The second argument is the namespace. It is written on the root when SetText has to create
    // the document.
    VXmlPrefsFile prefs(&file, "urn:kz:prefs");
    ASSERT_TRUE(prefs.SetText(Text("/P/A"), Text("a")));
    ASSERT_EQ(prefs.Save(), 0);
    EXPECT_NE(ReadBytes("ns.xml").find("<P xmlns=\"urn:kz:prefs\">"), std::string::npos);
}

TEST_F(XmlPrefsFiles, SaveWritesOnlyTheCurrentDocument) {
    VFile file(Colon("p.xml"), kTextKind, 0, 0);
    VXmlPrefsFile prefs(&file, nullptr);
    ASSERT_TRUE(prefs.SetText(Text("/P/A"), Text("old")));
    ASSERT_EQ(prefs.Save(), 0);
    // After Clear there is no document, and saving that empties the file. The old contents are not
    // left standing.
    prefs.Clear();
    ASSERT_EQ(prefs.Save(), 0);
    EXPECT_EQ(ReadBytes("p.xml"), "");

    // The folder in the path does not exist, so the file cannot be created and Save must report
    // it.
    VFile lost(Colon("no-such-folder:p.xml"), kTextKind, 0, 0);
    VXmlPrefsFile nowhere(&lost, nullptr);
    ASSERT_TRUE(nowhere.SetText(Text("/P/A"), Text("a")));
    EXPECT_NE(nowhere.Save(), 0);
}

// Loading, changing and saving with every allocation and then every file operation failing in
// turn: the file is the old one or the complete new one, nothing else is left in the folder,
// and every run gives back what it took.
TEST_F(XmlPrefsFiles, ASaveThatFailsAtAnyStepKeepsTheOldFile) {
    const std::string path = (fDir / "Prefs.xml").string();
    const std::string old = "<Settings><Name>old</Name><Size>1</Size></Settings>";
    for (bool existing : {true, false}) {
        for (kzplat::StepKind kind :
             {kzplat::StepKind::Allocation, kzplat::StepKind::FileOperation}) {
            SCOPED_TRACE(existing ? "over an existing file" : "a first save");
            // No value stands for "no file", so a first save that fails must leave the folder
            // without one.
            const std::optional<kztest::Bytes> before =
                existing ? std::optional<kztest::Bytes>(kztest::BytesOf(old)) : std::nullopt;
            std::optional<kztest::Bytes> after;
            kztest::FailEachStepSpec spec;
            spec.kind = kind;
            // Puts the folder back to its starting state, as a run that failed midway may have
            // left something behind.
            spec.prepare = [&] {
                for (const auto& entry : fs::directory_iterator(fDir))
                    fs::remove(entry.path());
                if (before) {
                    ASSERT_TRUE(kztest::WriteFileBytes(path, *before));
                }
            };
            // Builds all its objects anew and lets them go at the end, so whatever a failing step
            // interrupts is cleaned up within the same run. It counts as succeeded when the whole
            // chain did, from Load to Save.
            spec.operation = [&] {
                VFile file(Colon("Prefs.xml"), kTextKind, 0, 0);
                VXmlPrefsFile prefs(&file, nullptr);
                return prefs.Load() && prefs.SetText(Text("/Settings/Name"), Text("new")) &&
                       prefs.SetLong(Text("/Settings/Size"), 22) && prefs.Save() == 0;
            };
            spec.verify = [&](const kztest::StepRun& run) {
                // Step 0 is the run in which nothing fails. It supplies the complete new file that
                // the other runs are compared with, so it has to come first.
                if (run.failingStep == 0) after = kztest::ReadIfPresent(path);
                ASSERT_TRUE(after.has_value());
                EXPECT_TRUE(kztest::FileIsOldOrNew(path, before, after));
                // A run that reports success must have the new file in place: a failed step may
                // not be swallowed and leave the old contents.
                if (run.succeeded) {
                    EXPECT_EQ(kztest::ReadIfPresent(path), after);
                }
                for (const auto& entry : fs::directory_iterator(fDir)) {
                    const std::string name = entry.path().filename().string();
                    // Besides the file itself, the "._" companion that carries a file's Mac
                    // attributes may be there. Another name would be a temporary file left by the
                    // save.
                    EXPECT_TRUE(name == "Prefs.xml" || name == "._Prefs.xml") << name << " is left";
                }
            };
            EXPECT_GT(kztest::FailEachStep(spec), 0);
            // Makes sure that the file used for comparison really holds the change. Otherwise the
            // old and the new could be the same, and the checks above would show nothing.
            EXPECT_NE(kztest::StringOf(*after).find("<Name>new</Name>"), std::string::npos);
        }
    }
}

} // namespace
