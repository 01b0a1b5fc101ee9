// Forms of the legacy byte-coded layout: each record read into its design object, a
// hand-built form of every record type loaded by the form holder and saved as a stream that
// reloads to the same objects, data cut at every byte, names given and made unique, and saves
// that fail at any step leaving the stored form as it was.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <algorithm>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ApplicationResources.h"
#include "Bytes.h"
#include "FailEachStep.h"
#include "LayoutTestSupport.h"
#include "TempFolder.h"
#include "dbfiles/DatabasePaths.h"
#include "dbfiles/PseudoResFile.h"
#include "dbfiles/PseudoResManager.h"
#include "dbfiles/PseudoResources.h"
#include "forms/definitions/DesignReader.h"
#include "forms/definitions/DrawingObjects.h"
#include "forms/definitions/EditableObjects.h"
#include "forms/definitions/GroupObjects.h"
#include "forms/definitions/LayoutEditor.h"
#include "forms/definitions/LegacyFormRecords.h"
#include "forms/definitions/PictureObjects.h"
#include "forms/definitions/TextObjects.h"
#include "shell/globals/ShellState.h"
#include "shell/windows/FormRecords.h"

namespace {

using kztest::Bytes;
using kztest::Put16;
using kztest::Put32;

// The order is top, left, bottom, right, in big-endian words. In the records below the bounds come
// first, so they take offsets 0 to 7.
void PutBounds(Bytes& b, int16_t t, int16_t l, int16_t bo, int16_t r) {
    for (int16_t v : {t, l, bo, r})
        Put16(b, uint16_t(v));
}
// The two bytes that open an entry of a list. Type 0 closes the innermost open group, or the
// page's list when no group is open.
void Unit(Bytes& b, uint8_t type) {
    b.push_back(type);
    b.push_back(0);
}
// Goes by the length of the whole buffer and not of the string just written, so a record has to be
// built from an even offset, as it is when it has a buffer of its own.
void Pad(Bytes& b) {
    if (b.size() % 2) b.push_back(0);
}
void PutPString(Bytes& b, const std::string& s) {
    b.push_back(uint8_t(s.size()));
    b.insert(b.end(), s.begin(), s.end());
}

// A drawing record of 34 bytes: pen width and height at 8 and 10, filled at 12, fill pattern at
// 14, frame pattern at 22, colours at 30 and 32. The box is 20 high and 30 wide, so Shape(10, 60)
// spans 10,60,30,90.
Bytes Shape(int16_t top, int16_t left, uint8_t filled = 1) {
    Bytes b;
    PutBounds(b, top, left, int16_t(top + 20), int16_t(left + 30));
    Put16(b, 2);
    Put16(b, 3);
    b.push_back(filled);
    b.push_back(0);
    for (int i = 0; i < 8; ++i)
        b.push_back(0xAA);
    for (int i = 0; i < 8; ++i)
        b.push_back(0x55);
    Put16(b, 2); // red fore
    Put16(b, 0); // white back
    return b;
}

// The fixed part takes 30 bytes, with the length word at 28 and the characters from 30 on. Hello
// gives 30 + 5 + 1 pad byte = 36. Patching byte 29 changes the low byte of the length.
Bytes Text(const std::string& text, int16_t top) {
    Bytes b;
    PutBounds(b, top, 10, int16_t(top + 16), 200);
    for (int i = 0; i < 8; ++i)
        b.push_back(0);
    b.push_back(1); // bold
    b.push_back(0);
    Put16(b, 3);
    Put16(b, 12);
    Put16(b, 9);
    Put16(b, 3);
    Put16(b, 0);
    Put16(b, uint16_t(text.size()));
    b.insert(b.end(), text.begin(), text.end());
    Pad(b);
    return b;
}

// Means that the stated size is the real one. It lies outside the sizes the tests state, so a
// negative one such as -8 can still be written as given.
constexpr int32_t kSameSize = INT32_MIN;

// size is the number of bytes written and stated the number the record claims, so the two can
// disagree: Picture(4, 4000) holds 4 bytes and claims 4000. The data starts at 12; 9 bytes end at
// 21 and are padded to 22.
Bytes Picture(int32_t size, int32_t stated = kSameSize) {
    Bytes b;
    PutBounds(b, 100, 100, 150, 150);
    Put32(b, uint32_t(stated == kSameSize ? size : stated));
    for (int32_t i = 0; i < size; ++i)
        b.push_back(uint8_t(i));
    Pad(b);
    return b;
}

Bytes Subform() {
    Bytes b;
    PutBounds(b, 200, 10, 300, 300);
    Put32(b, 0x80000000u); // flags word: the first byte is used
    Put16(b, 1);           // table
    // Each name sits in a zeroed block of 16 bytes with its length first, so 15 characters is the
    // longest name that fits.
    Bytes detail(16, 0), list(16, 0);
    detail[0] = 6;
    std::memcpy(&detail[1], "Detail", 6);
    list[0] = 4;
    std::memcpy(&list[1], "List", 4);
    b.insert(b.end(), detail.begin(), detail.end());
    b.insert(b.end(), list.begin(), list.end());
    Put16(b, 0); // 46, 47 not read
    return b;
}

// Extended properties: the int16 marker, 68 bytes and the entry filter.
void PutExtras(Bytes& b, const std::string& filter) {
    Put16(b, 1);
    Bytes x(68, 0);
    x[1] = 7;    // attached list 7
    x[7] = 0xEE; // a stray scroll-bar byte
    x[10] = 1;   // minimum: an extended real 1.0
    // The 80-bit form of 1.0: sign and exponent 0x3FFF, then a significand with its top bit set.
    // Reading turns it into an 8-byte double at the same offset, 12.
    x[12] = 0x3F;
    x[13] = 0xFF;
    x[14] = 0x80;
    x[34] = 1; // enterable
    x[36] = 2;
    x[37] = 'o';
    x[38] = 'k';
    b.insert(b.end(), x.begin(), x.end());
    // In the record the filter follows the 68 bytes directly, but in the loaded block it lies at
    // 70, behind two zero bytes.
    PutPString(b, filter);
    Pad(b);
}

// The fixed part takes 28 bytes, with the field number at 14 and the table at 17. The format
// string starts at 28, then come the optional tip and the marker for extended properties. With no
// format, tip or extras the record takes 28 + 2 + 2 = 32 bytes.
Bytes Field(int16_t top, int16_t left, int16_t field, uint8_t table, bool tip, bool extras,
            const std::string& format = "") {
    Bytes b;
    PutBounds(b, top, left, int16_t(top + 18), int16_t(left + 100));
    b.push_back(2); // italic
    b.push_back(0);
    Put16(b, 4);
    Put16(b, 10);
    Put16(b, uint16_t(field));
    b.push_back(3);     // entry byte
    b.push_back(table); // table
    b.push_back(0);     // event mask choice
    b.push_back(8);     // justification
    b.push_back(7);     // entry option
    b.push_back(0);
    Put16(b, 1);
    Put16(b, 0);
    Put16(b, 0); // method id
    PutPString(b, format);
    Pad(b);
    if (tip) {
        // 0xFFFE announces the id of a help tip. Without it, the word after the format is already
        // the marker for extended properties, 1 or 0.
        Put16(b, 0xFFFE);
        Put16(b, 500);
    }
    if (extras)
        PutExtras(b, "&9");
    else
        Put16(b, 0);
    return b;
}

Bytes Variable(const std::string& name, int16_t top, uint8_t kind, int16_t size, bool tip = false) {
    Bytes b;
    PutBounds(b, top, 10, int16_t(top + 40), 120);
    // The name field has 12 bytes, a length and at most 11 characters. memcpy does not check this,
    // so a longer name would write past the block.
    Bytes n(12, 0);
    n[0] = uint8_t(name.size());
    std::memcpy(&n[1], name.data(), name.size());
    b.insert(b.end(), n.begin(), n.end());
    Put16(b, 3);
    b.push_back(0);
    b.push_back(0);
    // The sign of the size carries the interprocess mark: -12 loads as font size 12 with
    // interprocess 1, even for a name without the <> prefix.
    Put16(b, uint16_t(size));
    b.push_back(1);
    b.push_back(0xFF); // justification -1
    Put16(b, 3);
    Put16(b, 0);
    b.push_back(kind);
    b.push_back(2);
    Put16(b, 0); // method id
    b.push_back(1);
    b.push_back(0); // event mask choice
    Put16(b, 11);
    Put16(b, 12);
    // The format string starts at 42. Empty, it takes a length byte and a pad byte, so a record
    // without a tip ends at 46.
    PutPString(b, "");
    Pad(b);
    if (tip) {
        Put16(b, 0xFFFE);
        Put16(b, 77);
    }
    Put16(b, 0);
    return b;
}

void Add(Bytes& list, uint8_t type, const Bytes& record) {
    Unit(list, type);
    list.insert(list.end(), record.begin(), record.end());
}

// A form of every record type over two pages.
Bytes LegacyForm() {
    Bytes b;
    // The header takes 4 bytes: 13, 0 and the number of pages. A 2 stands for pages 1 and 2; page
    // 0 has no list in the data and loads empty.
    b.push_back(13);
    b.push_back(0);
    Put16(b, 2);
    Add(b, 2, Shape(10, 10));
    Add(b, 3, Shape(10, 60));
    Add(b, 4, Shape(40, 10));
    Add(b, 6, Shape(40, 60, 0));
    Add(b, 5, Text("Hello", 70));
    Bytes matrix = Shape(90, 10);
    // A matrix record is a drawing record followed by two words, the rows and the columns, which
    // makes 38 bytes.
    Put16(matrix, 3);
    Put16(matrix, 4);
    Add(b, 19, matrix);
    Add(b, 20, Text("Box", 120));
    Add(b, 10, Picture(9));
    Add(b, 11, Subform());
    // A group's unit is followed by its bounds alone. The three variables up to the next unit 0
    // are its members; the field after that unit is on the page again.
    Unit(b, 18);
    PutBounds(b, 320, 10, 400, 300);
    Add(b, 9, Variable("vA", 320, 6, 9));
    Add(b, 9, Variable("vB", 330, 6, 12));
    Add(b, 9, Variable("vC", 340, 6, 10));
    Unit(b, 0);
    Add(b, 1, Field(420, 10, 2, 1, true, true));
    Unit(b, 0);
    // Page 2 holds two conversions: the field's table 0 stays 0 on loading and is resolved when
    // the form is saved, and its one-character format 0x13 loads as 0x03.
    Add(b, 9, Variable("<>shared", 10, 0, -12, true));
    Add(b, 1, Field(40, 10, 1, 0, false, false, "\x13"));
    Unit(b, 0);
    return b;
}

// The length comes from p[0], so the characters need no terminator and may include control codes.
std::string Name(const uint8_t* p) {
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

// What a design object holds, as text to compare.
std::string Describe(LayoutObject* o) {
    std::ostringstream s;
    s << o->GetRuntimeType() << " " << Name(o->name) << " [" << o->bounds.top << ","
      << o->bounds.left << "," << o->bounds.bottom << "," << o->bounds.right << "] "
      << FormColorValue(o->foreColor) << "/" << FormColorValue(o->backColor);
    // Separate ifs and no else, because one object can match several types: a matrix prints its
    // drawing part and then its rows and columns, a field its editable part and then its number.
    if (auto* d = dynamic_cast<DrawingObject*>(o))
        s << " pen " << d->penWidth << "x" << d->penHeight << " f" << int(d->filled) << " h"
          << int(d->hasFrame) << " p" << int(d->fillPattern[0]) << "," << int(d->framePattern[0]);
    if (auto* m = dynamic_cast<MatrixObject*>(o)) s << " m" << m->rowCount << "x" << m->columnCount;
    if (auto* t = dynamic_cast<TextObject*>(o))
        s << " font " << t->fontNumber << "/" << t->fontSize << "/" << t->face << " j"
          << t->justification << " text " << std::string(*t->text, size_t(GetHandleSize(t->text)));
    // -1 tells a picture object that has no handle from one whose handle is empty, which would
    // print 0.
    if (auto* p = dynamic_cast<ImageObject*>(o))
        s << " picture " << (p->picture ? GetHandleSize(p->picture) : -1);
    if (auto* f = dynamic_cast<SubFormObject*>(o))
        s << " sub " << f->subformTable << " " << Name(f->detailFormName) << " "
          << Name(f->listFormName);
    if (auto* e = dynamic_cast<EditableObject*>(o)) {
        // std::hex stays in force on the stream, so std::dec has to follow the mask; otherwise
        // later numbers, such as a field number of 10, would print in hex.
        s << " font " << e->fontNumber << "/" << e->fontSize << "/" << e->face << " j"
          << e->justification << " tip " << e->helpTipA << " mask " << std::hex
          << e->eventMask.words[0] << std::dec << " format " << Name(e->formatText);
        if (e->extendedProperties) {
            // Read by offset: the attached list at 1, the enterable byte at 34, a Pascal string at
            // 36 and the entry filter at 70.
            const auto* x = reinterpret_cast<const uint8_t*>(*e->extendedProperties);
            s << " extras " << int(x[1]) << " " << int(x[34]) << " " << Name(x + 36) << " "
              << Name(x + 70);
        }
    }
    if (auto* f = dynamic_cast<FieldObject*>(o))
        s << " field " << f->tableNumber << "." << f->fieldNumber;
    if (auto* v = dynamic_cast<VarObject*>(o))
        s << " var " << Name(v->variableName) << " kind " << v->displayKind << " ip "
          << int(v->interprocess);
    return s.str();
}

std::vector<std::string> DescribePages(LayoutEditor& editor) {
    std::vector<std::string> out;
    DesignPages pages = editor.Pages();
    // count is the index of the last page, so the loop includes it, and a null page array gives no
    // lines. An empty page still prints its heading, so an object that landed on the wrong page
    // shows as a difference.
    for (int32_t p = 0; pages.pages && p <= pages.count; ++p) {
        out.push_back("page " + std::to_string(p));
        if (!pages.pages[p].first) continue;
        // With these arguments the iterator also visits the members of groups: in the expected
        // lines of the first test the three variables follow Group1.
        LayoutObjectIterator it(pages.pages[p].first, false, true, false);
        for (; it.current; it.Step())
            out.push_back(Describe(it.current));
    }
    return out;
}

void ExpectSameLines(const std::vector<std::string>& got, const std::vector<std::string>& want) {
    // A differing count does not stop the comparison. It runs to the end of the shorter list, so
    // the first line that differs is still reported and neither list is read past its end.
    EXPECT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size() && i < want.size(); ++i)
        EXPECT_EQ(got[i], want[i]) << "line " << i;
}

class LegacyFormsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Shell state and object names outlive a test object, so they are reset before each test
        // as well as after it; otherwise default names would go on counting from the test before.
        ResetShellState();
        ResetLayoutObjectNames();
        fResources = std::make_unique<kztest::ApplicationResourcesInChain>();
        CreatePseudoResManager();
        FSSpec spec;
        (void)MakeFSSpecFromPath(fFolder.Colon("Structure").c_str(), &spec, false);
        fRef = PseudoCreateResFile(&spec, 0x4B7A3036, 0x42415335);
        ASSERT_GT(fRef, 0);
        fFile = PseudoFindResFile(fRef);
        // One table of three fields: 'PRKz' 0 names 'FIKz' 500 as table 1.
        Bytes prefs(64 + 14 * 2, 0);
        prefs[1] = 1;
        // Entries of 14 bytes start at 64, so entry 1 starts at 64 + 14 = 78. Its first word,
        // 0x01F4, is 500, the id under which the descriptor is stored below.
        prefs[78] = 0x01;
        prefs[79] = 0xF4;
        Put(0x50524B7A, 0, prefs);
        Bytes table(30 + 66 * 3, 0);
        // The field count. It is what lets the list tests keep field 3 of table 1 and drop field
        // 4. The three 66-byte field records stay zero.
        table[1] = 3;
        Put(0x46494B7A, 500, table);
    }
    void TearDown() override {
        // The pseudo resources go before the application's resources, the reverse of the order in
        // SetUp.
        ResetPseudoResources();
        fResources.reset();
        ResetLayoutObjectNames();
        ResetShellState();
    }
    void Put(ResType type, int16_t id, const Bytes& data) {
        // ASSERT leaves this method and not the test that called it: a store that fails marks the
        // test as failed, but the test runs on.
        ASSERT_TRUE(fFile->AddResourceFromData(data.data(), int32_t(data.size()), type, id, 0));
    }
    Bytes Stored(int16_t id) {
        uint32_t date = 0;
        // The handle is a copy that belongs to this method, so it is disposed once its bytes are
        // taken. A resource that is not found gives empty bytes, which is why callers check the
        // size before they index.
        Handle h = fFile->ReadResourceCopy(kFormResourceType, id, &date);
        if (!h) return {};
        Bytes b(reinterpret_cast<uint8_t*>(*h), reinterpret_cast<uint8_t*>(*h) + GetHandleSize(h));
        DisposeHandle(h);
        return b;
    }

    kztest::TempFolder fFolder{"legacyforms"};
    std::unique_ptr<kztest::ApplicationResourcesInChain> fResources;
    int16_t fRef = 0;
    CPseudoResFile* fFile = nullptr;
};

// Goes from legacy data to objects, from objects to a stream and from the stream to objects again,
// comparing the text of both loads. The object names are not in the data: loading numbers them by
// type, so the variable vB becomes Variable2.
TEST_F(LegacyFormsTest, EveryRecordTypeLoadsSavesAsAStreamAndReloadsTheSame) {
    Put(kFormResourceType, 1, LegacyForm());
    std::vector<std::string> loaded, saved;
    int32_t counters[kNameCounterCount];
    {
        LayoutEditor editor(1, 0, fFile);
        editor.SetOwnerTable(1);
        ASSERT_TRUE(editor.Load());
        EXPECT_EQ(editor.LastResult(), 0);
        loaded = DescribePages(editor);
        // Copied out because the counters are reached through the editor, which ends with this
        // scope, and the reloaded form is compared with them later.
        std::memcpy(counters, editor.NameCounters(), sizeof counters);
        EXPECT_EQ(editor.Properties().eventMask.words[0], 0x1EBD3FFFu);
        EXPECT_TRUE(editor.ConversionFlag());
        ASSERT_TRUE(editor.Save());
        // Writing resolves a field's table 0 to the form's table.
        saved = DescribePages(editor);
    }
    // Colour words show up as RGB values: 2 as 14485510, 3 as 32785 and 0 as 16777215. Picture1
    // holds 10 bytes though its record states 9, since the size is rounded up to even.
    const std::vector<std::string> expected = {
        "page 0",
        "page 1",
        "2 Rectangle1 [10,10,30,40] 14485510/16777215 pen 2x3 f1 h1 p170,85",
        "3 Rounded Rectangle1 [10,60,30,90] 14485510/16777215 pen 2x3 f1 h1 p170,85",
        "4 Oval1 [40,10,60,40] 14485510/16777215 pen 2x3 f1 h1 p170,85",
        "6 Line1 [40,60,60,90] 14485510/16777215 pen 2x3 f0 h1 p170,85",
        "5 Text1 [70,10,86,200] 32785/16777215 font 3/12/1 j9 text Hello",
        "19 Matrix1 [90,10,110,40] 14485510/16777215 pen 2x3 f1 h1 p170,85 m3x4",
        "20 Group Box1 [120,10,136,200] 32785/16777215 font 3/12/1 j9 text Box",
        "10 Picture1 [100,100,150,150] 0/16777215 picture 10",
        "11 Subform1 [200,10,300,300] 0/16777215 sub 1 Detail List",
        "18 Group1 [320,10,400,300] 0/16777215",
        "9 Variable1 [320,10,360,120] 32785/16777215 font 3/9/0 j-1 tip 0 mask 9801f0 format  "
        "var vA kind 6 ip 0",
        "9 Variable2 [330,10,370,120] 32785/16777215 font 3/12/0 j-1 tip 0 mask 9801f0 format  "
        "var vB kind 6 ip 0",
        "9 Variable3 [340,10,380,120] 32785/16777215 font 3/10/0 j-1 tip 0 mask 9801f0 format  "
        "var vC kind 6 ip 0",
        "1 Field1 [420,10,438,110] 16777215/16777215 font 4/10/2 j8 tip 500 mask 9801fa format  "
        "extras 7 1 ok &9 field 1.2",
        "page 2",
        "9 Variable4 [10,10,50,120] 32785/16777215 font 3/12/0 j-1 tip 77 mask 9801f0 format  "
        "var <>shared kind 0 ip 1",
        "1 Field2 [40,10,58,110] 16777215/16777215 font 4/10/2 j8 tip 0 mask 9801fa format \x03 "
        "field 0.1",
    };
    ExpectSameLines(loaded, expected);
    const Bytes stream = Stored(1);
    ASSERT_GE(stream.size(), 12u);
    // The tag, a 4-byte size and the subtype at 8 show that the save replaced the legacy bytes by
    // a chunk stream under the same id.
    EXPECT_EQ(std::string(stream.begin(), stream.begin() + 4), "FORM");
    EXPECT_EQ(std::string(stream.begin() + 8, stream.begin() + 12), "LAYO");

    LayoutEditor again(1, 0, fFile);
    again.SetOwnerTable(1);
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(again.LastResult(), 0);
    // The comparison is with saved and not with loaded, because Field2 was loaded with table 0 and
    // written with the form's table.
    ExpectSameLines(DescribePages(again), saved);
    // AssignDefaultObjectName numbers from these counters, so lower values after a reload would
    // hand out numbers that are already in use.
    for (int32_t i = 0; i < kNameCounterCount; ++i)
        EXPECT_EQ(again.NameCounters()[i], counters[i]) << "counter " << i;
    EXPECT_EQ(counters[9], 4);
    EXPECT_EQ(counters[1], 2);
}

// The CCKz chunk behind the variable's chunk holds the bytes of a method. Loading has to store
// them in the file as a resource and put its id into the variable, so the test follows that id
// back to the bytes.
TEST_F(LegacyFormsTest, AnEmbeddedMethodBecomesANewResourceOfTheVariable) {
    const Bytes method = {0, 1, 0, 2, 0, 3, 0, 4, 0, 0};
    const char* common = "00 00 00 00 00 0A 00 0A 00 01 00 00 00 00 00 00  00 00";
    const Bytes stream = kztest::Layout(
        {kztest::Chunk("VAR ", kztest::Hex(std::string(common) +
                                           " 08 05 76 4E 61 6D 65 00 00  00 00 00 13"
                                           " 00 00 00 10 01 00 04 00 00 00 0A 0B 0C 0D"
                                           " 00 00 00 00 00 00 01 76")),
         kztest::Chunk("CCKz", method), kztest::Chunk("PAGE", kztest::Hex("00 00"))});
    Put(kFormResourceType, 9, stream);
    LayoutEditor editor(9, 0, fFile);
    editor.Load();
    EXPECT_EQ(editor.LastResult(), 0);
    DesignPages pages = editor.Pages();
    ASSERT_NE(pages.pages, nullptr);
    LayoutObject* variable = pages.pages[0].first;
    ASSERT_NE(variable, nullptr);
    ASSERT_TRUE(variable->IsVariable());
    // The cast relies on the IsVariable check just before it, which ends the test if the object is
    // of another type.
    const int16_t id = static_cast<VarObject*>(variable)->methodId;
    EXPECT_NE(id, 0);
    uint32_t date = 0;
    Handle made = fFile->ReadResourceCopy(kMethodResourceType, id, &date);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Bytes(reinterpret_cast<uint8_t*>(*made),
                    reinterpret_cast<uint8_t*>(*made) + GetHandleSize(made)),
              method);
    DisposeHandle(made);
}

TEST_F(LegacyFormsTest, DataCutAtAnyByteLoadsAsOneEmptyPage) {
    const Bytes whole = LegacyForm();
    // Runs from no data at all to one byte less than the full form. The last cut takes just the
    // second byte of the closing unit and must still count as damage.
    for (size_t n = 0; n < whole.size(); ++n) {
        Put(kFormResourceType, 2, Bytes(whole.begin(), whole.begin() + long(n)));
        LayoutEditor editor(2, 0, fFile);
        editor.Load();
        DesignPages pages = editor.Pages();
        ASSERT_NE(pages.pages, nullptr) << n;
        // As an index, 1 means that pages 0 and 1 both exist. Both must be empty although later
        // cuts leave whole records of page 1 in the data: objects read before the damage are
        // dropped and not shown as a partial form.
        EXPECT_EQ(pages.count, 1) << n;
        EXPECT_EQ(pages.pages[0].first, nullptr) << n;
        EXPECT_EQ(pages.pages[1].first, nullptr) << n;
        EXPECT_NE(editor.LastResult(), 0) << n;
    }
}

TEST_F(LegacyFormsTest, LegacyListEdgeCases) {
    struct Case {
        const char* what;
        Bytes list;
        int32_t objects; // -1: the data ran short
    };
    // Joins pairs of type and record into a list. With end false the closing unit is left out, so
    // a reader that steps over a bad length still runs out of data.
    auto list = [](std::vector<std::pair<uint8_t, Bytes>> items, bool end = true) {
        Bytes b;
        for (auto& [type, record] : items)
            Add(b, type, record);
        if (end) Unit(b, 0);
        return b;
    };
    Bytes deep;
    // Opens one group more than the limit. The closing units match, one for each group and one for
    // the list, so the data is complete and the depth alone makes it fail.
    for (int i = 0; i < kMaxLegacyGroupDepth + 1; ++i) {
        Unit(deep, 18);
        PutBounds(deep, 0, 0, 10, 10);
    }
    for (int i = 0; i < kMaxLegacyGroupDepth + 2; ++i)
        Unit(deep, 0);
    Bytes longText = Text("Hello", 0);
    longText[29] = 200; // a text length past the data
    Bytes longFormat = Field(0, 0, 1, 1, false, false, "ab");
    longFormat[28] = 250;
    Bytes longFilter = Field(0, 0, 1, 1, false, true);
    // The record takes 104 bytes and ends with the length, two characters and a pad byte, so the
    // length lies at 100.
    longFilter[longFilter.size() - 4] = 200; // the entry filter's length
    // Where a field past the table's count is dropped, the shape behind it still counts as 1
    // object, which shows that the reader steps over the whole dropped record and goes on in the
    // right place.
    const Case cases[] = {
        {"an empty list", list({}), 0},
        {"an unknown type ends the list", list({{2, Shape(0, 0)}, {7, Shape(0, 0)}}), 1},
        {"a field of the last table is kept", list({{1, Field(0, 0, 3, 1, false, false)}}), 1},
        {"a field past its table's fields is dropped",
         list({{1, Field(0, 0, 4, 1, false, false)}, {2, Shape(0, 0)}}), 1},
        {"a field of table 2 is dropped", list({{1, Field(0, 0, 1, 2, false, false)}}), 0},
        {"a text longer than the data", list({{5, longText}}, false), -1},
        {"a format longer than the data", list({{1, longFormat}}, false), -1},
        {"an entry filter longer than the data", list({{1, longFilter}}, false), -1},
        {"a picture larger than the data", list({{10, Picture(4, 4000)}}), -1},
        {"a negative picture size", list({{10, Picture(4, -8)}}), -1},
        {"groups nested too deep", deep, -1},
        {"no end unit", list({{2, Shape(0, 0)}}, false), -1},
    };
    for (const Case& c : cases) {
        ClearObjectNameCounters();
        LayoutEditor editor(0, 0, fFile);
        // The reader moves both cursor and remaining. A negative remaining is its sign that the
        // data ran short, so the cases look at that and not at a return code; the chain it answers
        // is disposed below in either case.
        const uint8_t* cursor = c.list.data();
        int32_t remaining = int32_t(c.list.size());
        LayoutObject* last = nullptr;
        LayoutObject* first = ReadLegacyDesignObjects(&cursor, &remaining, &editor, &last);
        int32_t count = 0;
        for (LayoutObject* o = first; o; o = o->next)
            ++count;
        if (c.objects < 0)
            EXPECT_LT(remaining, 0) << c.what;
        else {
            EXPECT_GE(remaining, 0) << c.what;
            EXPECT_EQ(count, c.objects) << c.what;
        }
        // Puts the chain into an array of one page, 0 being the last index, so that
        // DisposeDesignPages frees the objects together with the array. The array comes from
        // NewPtrClear and not from new because that function takes it over.
        DesignPages pages{
            0, static_cast<DesignPage*>(static_cast<void*>(NewPtrClear(sizeof(DesignPage))))};
        pages.pages[0].first = first;
        DisposeDesignPages(&pages);
    }
}

// Each reader gets the number of bytes available and answers how many its record takes. Shortage
// shows in different ways: a drawing record answers its full size, more than was offered, a bad
// length in a text, field or picture answers -1, and a short variable answers the bytes offered.
TEST_F(LegacyFormsTest, RecordReadersAnswerTheirSizes) {
    LayoutEditor editor(0, 0, fFile);
    RectObject rect(&editor);
    Bytes shape = Shape(1, 2);
    EXPECT_EQ(rect.ReadLegacyRecord(shape.data(), 33), 34);
    EXPECT_EQ(rect.bounds.top, 0); // nothing read
    EXPECT_EQ(rect.ReadLegacyRecord(shape.data(), 34), 34);
    // The filled byte does not decide this: Line1 in the first test has filled 0 and still gets a
    // frame.
    EXPECT_EQ(rect.hasFrame, 1);

    struct TextCase {
        std::string text;
        int32_t answer;
    };
    // 30 + 5 is odd, so Hello takes 36 bytes with its pad. An empty text takes the bare 30 and
    // still gets a handle, of size 0, so users of the text need no null check for it.
    for (const TextCase& c : {TextCase{"Hello", 36}, TextCase{"", 30}}) {
        TextObject text(&editor);
        Bytes b = Text(c.text, 0);
        EXPECT_EQ(text.ReadLegacyRecord(b.data(), int32_t(b.size())), c.answer) << c.text;
        ASSERT_NE(text.text, nullptr);
        EXPECT_EQ(GetHandleSize(text.text), Size(c.text.size()));
    }

    // Lengths the records carry that reach past the bytes available.
    {
        TextObject text(&editor);
        Bytes b = Text("Hello", 0);
        b[29] = 200;
        EXPECT_EQ(text.ReadLegacyRecord(b.data(), int32_t(b.size())), -1);
        FieldObject field(&editor);
        Bytes f = Field(0, 0, 1, 1, false, false, "ab");
        f[28] = 250;
        EXPECT_EQ(field.ReadLegacyRecord(f.data(), int32_t(f.size())), -1);
        FieldObject filtered(&editor);
        Bytes x = Field(0, 0, 1, 1, false, true);
        x[x.size() - 4] = 200;
        EXPECT_EQ(filtered.ReadLegacyRecord(x.data(), int32_t(x.size())), -1);
        // A subform's names stay in their 16-byte fields.
        SubFormObject sub(&editor);
        Bytes sb = Subform();
        // Lengths of 40 and 200 are cut to 15, the most that fits behind the length byte. The
        // record has a fixed size, so it still answers 48, whereas an overlong text or format is
        // an error.
        sb[14] = 40;
        sb[30] = 200;
        EXPECT_EQ(sub.ReadLegacyRecord(sb.data(), int32_t(sb.size())), 48);
        EXPECT_EQ(sub.detailFormName[0], 15);
        EXPECT_EQ(sub.listFormName[0], 15);
        EXPECT_EQ(sub.subformTable, 1);
    }

    struct PictureCase {
        int32_t size;
        int32_t answer;
    };
    // The record has 22 bytes. Size 9 is rounded up to 10, and 12 + 10 = 22 just fits; size 11
    // needs at least 23 and fails. The handle gets the rounded size.
    for (const PictureCase& c : {PictureCase{9, 22}, PictureCase{11, -1}}) {
        ImageObject picture(&editor);
        Bytes b = Picture(9, c.size);
        b.resize(22);
        EXPECT_EQ(picture.ReadLegacyRecord(b.data(), 22), c.answer) << c.size;
        if (c.answer > 0) {
            EXPECT_EQ(GetHandleSize(picture.picture), 10);
        }
    }

    GroupObject group(&editor);
    // The group's reader answers the 8 bytes of its bounds but leaves the object's own bounds
    // alone, so top stays 5. Group1 in the first test does get the stored bounds, so on a full
    // load they are set elsewhere.
    group.bounds = Rect{5, 5, 6, 6};
    Bytes g;
    PutBounds(g, 1, 2, 3, 4);
    EXPECT_EQ(group.ReadLegacyRecord(g.data(), 8), 8);
    EXPECT_EQ(group.bounds.top, 5);

    FieldObject plain(&editor), tipped(&editor), twoChars(&editor);
    Bytes a = Field(0, 0, 1, 1, false, false, "\x13");
    Bytes t = Field(0, 0, 1, 1, true, false, "\x13");
    Bytes two = Field(0, 0, 1, 1, false, false, "\x13\x13");
    EXPECT_EQ(plain.ReadLegacyRecord(a.data(), int32_t(a.size())), int32_t(a.size()));
    // A tip adds its marker and its id, 4 bytes. The format 0x13 turns into 0x03 when it is the
    // whole string; in the two-character format the same byte stays as it is, so the conversion
    // depends on the length.
    EXPECT_EQ(tipped.ReadLegacyRecord(t.data(), int32_t(t.size())), int32_t(a.size()) + 4);
    EXPECT_EQ(tipped.helpTipA, 500);
    EXPECT_EQ(plain.formatText[1], 0x03);
    EXPECT_EQ(plain.entryOption, 7);
    EXPECT_EQ(plain.eventMask.words[0], 0x009801FAu);
    twoChars.ReadLegacyRecord(two.data(), int32_t(two.size()));
    EXPECT_EQ(twoChars.formatText[1], 0x13);

    FieldObject extras(&editor);
    Bytes x = Field(0, 0, 1, 1, false, true);
    EXPECT_EQ(extras.ReadLegacyRecord(x.data(), int32_t(x.size())), int32_t(x.size()));
    ASSERT_NE(extras.extendedProperties, nullptr);
    const auto* block = reinterpret_cast<const uint8_t*>(*extras.extendedProperties);
    // The stray 0xEE from the record must be gone, and the two bytes between the fixed part and
    // the filter at 70 must be zero.
    EXPECT_EQ(block[7], 0);
    EXPECT_EQ(block[68], 0);
    EXPECT_EQ(block[69], 0);
    double minimum = 0;
    std::memcpy(&minimum, block + 12, 8);
    uint64_t bits = 0;
    // Puts the number together from the stored bytes, the highest first, so the check holds on a
    // host of either byte order: 1.0 is 3F F0 followed by six zero bytes.
    for (int i = 0; i < 8; ++i)
        bits = bits << 8 | block[12 + i];
    EXPECT_EQ(bits, 0x3FF0000000000000u); // 1.0

    VarObject variable(&editor);
    Bytes v = Variable("v", 0, 15, -12);
    // 41 is one byte less than the 42 that come before the format string. The same object is then
    // read again from the full record.
    EXPECT_EQ(variable.ReadLegacyRecord(v.data(), 41), 41); // short: the bytes available
    EXPECT_EQ(variable.ReadLegacyRecord(v.data(), int32_t(v.size())), int32_t(v.size()));
    EXPECT_EQ(variable.fontSize, 12);
    EXPECT_EQ(variable.interprocess, 1);
    // The record states kind 15, which loads as kind 0.
    EXPECT_EQ(variable.displayKind, 0);
    EXPECT_EQ(variable.eventMask.words[0], 0x009801F0u);
}

TEST_F(LegacyFormsTest, DefaultAndUniqueNames) {
    int32_t counters[kNameCounterCount] = {};
    // The slot is chosen by object type and holds the last number given out, so 4 leads to
    // Rectangle5 and 5 is stored back.
    counters[2] = 4;
    RectObject rect(nullptr);
    AssignDefaultObjectName(2, &rect, counters);
    EXPECT_EQ(Name(rect.name), "Rectangle5");
    EXPECT_EQ(counters[2], 5);
    AssignDefaultObjectName(2, &rect, counters); // named already
    EXPECT_EQ(counters[2], 5);
    RectObject listBox(nullptr);
    AssignDefaultObjectName(22, &listBox, counters); // no counter: no name
    EXPECT_EQ(listBox.name[0], 0);

    Put(kFormResourceType, 3, LegacyForm());
    LayoutEditor editor(3, 0, fFile);
    editor.SetOwnerTable(1);
    editor.Load();
    struct Case {
        std::string wanted;
        std::string given;
    };
    // The loaded form already holds Rectangle1, Field1, Field2 and Text1. Field1 becomes Field3
    // because 2 is taken too. The control character is removed before the comparison, so the
    // fourth name clashes as Text1 and becomes Text2. A name of 40 characters is cut to 31.
    const Case cases[] = {
        {"Free", "Free"},
        {"Rectangle1", "Rectangle2"},
        {"Field1", "Field3"},
        {"Te\x01xt1", "Text2"},
        {std::string(40, 'x'), std::string(31, 'x')},
    };
    for (const Case& c : cases) {
        RectObject o(&editor);
        // The initializer sets the length byte and zeroes the rest; the characters follow from
        // index 1.
        Str255 n = {uint8_t(c.wanted.size())};
        std::memcpy(n + 1, c.wanted.data(), c.wanted.size());
        MakeUniqueObjectName(n, &o, &editor);
        EXPECT_EQ(Name(o.name), c.given) << c.wanted;
    }
}

TEST_F(LegacyFormsTest, SavingSortsTheEntryOrderUnlessCustom) {
    Bytes form = {13, 0};
    Put16(form, 1);
    // Saving orders by rows and then from left to right. Fields 2 and 3 have tops 13 and 10, close
    // enough to count as one row, so field 2 at left 50 comes before field 3 at left 200 although
    // it lies lower. Field 1 at top 20 starts the next row, which gives 2, 3, 1.
    Add(form, 1, Field(20, 0, 1, 1, false, false));
    Add(form, 1, Field(13, 50, 2, 1, false, false));
    Add(form, 1, Field(10, 200, 3, 1, false, false));
    Unit(form, 0);
    struct Case {
        bool custom;
        std::vector<int16_t> fieldsAfterSave;
    };
    for (const Case& c : {Case{false, {2, 3, 1}}, Case{true, {1, 2, 3}}}) {
        // Stored again for each case, since the save of the case before replaced the legacy data
        // by a stream whose order may already be sorted.
        Put(kFormResourceType, 4, form);
        LayoutEditor editor(4, 0, fFile);
        editor.Load();
        editor.Properties().customEntryOrder = c.custom ? 1 : 0;
        ASSERT_TRUE(editor.Save());
        LayoutEditor again(4, 0, fFile);
        again.Load();
        std::vector<int16_t> order;
        for (LayoutObject* o = again.CurrentFirst(); o; o = o->next)
            order.push_back(static_cast<FieldObject*>(o)->fieldNumber);
        EXPECT_EQ(order, c.fieldsAfterSave) << c.custom;
        EXPECT_EQ(again.CurrentLast()->next, nullptr);
    }
}

TEST_F(LegacyFormsTest, LoadAndSaveEdgeCases) {
    // A save id that names no resource: a new one with a fresh id.
    Put(kFormResourceType, 6, Bytes{13, 0, 0, 1, 0, 0});
    LayoutEditor editor(6, 1234, fFile);
    editor.Load();
    EXPECT_EQ(editor.LastResult(), 0);
    ASSERT_TRUE(editor.Save());
    EXPECT_NE(editor.SaveId(), 1234);
    // The editor has moved over to the new resource: the form id no longer names the form it was
    // loaded from.
    EXPECT_EQ(editor.FormId(), editor.SaveId());
    const Bytes made = Stored(editor.SaveId());
    ASSERT_GE(made.size(), 4u);
    EXPECT_EQ(std::string(made.begin(), made.begin() + 4), "FORM");
    // A list without the page header: one page.
    Bytes single;
    // The data opens with type 2 where a header has 13, and so it is read as a list from its first
    // byte.
    Add(single, 2, Shape(1, 1));
    Unit(single, 0);
    Put(kFormResourceType, 7, single);
    LayoutEditor one(7, 0, fFile);
    one.Load();
    EXPECT_EQ(one.LastResult(), 0);
    ASSERT_NE(one.CurrentFirst(), nullptr);
    EXPECT_EQ(one.CurrentFirst()->GetRuntimeType(), 2);
    // A missing form leaves an empty editor; form id 0 reads nothing.
    LayoutEditor missing(99, 0, fFile);
    missing.Load();
    EXPECT_NE(missing.LastResult(), 0);
    // No page array exists here, unlike after damaged data, which leaves one empty page. Code that
    // walks the pages has to check the pointer first.
    EXPECT_EQ(missing.Pages().pages, nullptr);
    // Window points: zoom 1.5 takes -3 to -4 before the offsets.
    LayoutEditor zoomed(0, 0, fFile);
    zoomed.SetZoom(1.5);
    // Point takes v first. -3 * 1.5 = -4.5 becomes -4 and not -5, and 4 * 1.5 gives 6.
    Point p = FormToWindowPoint(&zoomed, Point{-3, 4});
    EXPECT_EQ(p.v, -4);
    EXPECT_EQ(p.h, 6);
    // h goes from 6 to 66, by 10 + 20 + 30, while v stays at -4.
    zoomed.SetOriginOffsets(1, 10, 20, 30);
    p = FormToWindowPoint(&zoomed, Point{-3, 4});
    EXPECT_EQ(p.h, 66);
    EXPECT_EQ(p.v, -4);
    // Other editors of this test are still alive, so the count is compared with its value at this
    // point and not with 0.
    const int32_t living = CountLayoutEditors();
    {
        LayoutEditor none(0, 0, fFile);
        EXPECT_TRUE(none.Load());
        EXPECT_EQ(CountLayoutEditors(), living + 1);
    }
    EXPECT_EQ(CountLayoutEditors(), living);
}

TEST_F(LegacyFormsTest, SaveFailingAtAnyStepLeavesTheStoredFormUnchanged) {
    const Bytes old = LegacyForm();
    Bytes complete;
    {
        // One save without failures gives the bytes that a successful counted run has to store.
        Put(kFormResourceType, 1, old);
        LayoutEditor editor(1, 0, fFile);
        editor.Load();
        ASSERT_TRUE(editor.Save());
        complete = Stored(1);
    }
    // prepare, operation and verify work on the same editor and the same lines by reference, so
    // both are declared outside the loop that builds the callbacks.
    std::unique_ptr<LayoutEditor> editor;
    std::vector<std::string> before;
    for (kzplat::StepKind kind : {kzplat::StepKind::Allocation, kzplat::StepKind::FileOperation}) {
        kztest::FailEachStepSpec spec;
        spec.kind = kind;
        // The form is stored anew and loaded outside the count; only the save is counted.
        spec.prepare = [&] {
            // The editor of the last run goes before its form is stored again. Each run needs the
            // legacy bytes back, because a save that succeeded has replaced them.
            editor.reset();
            Put(kFormResourceType, 1, old);
            editor = std::make_unique<LayoutEditor>(1, 0, fFile);
            editor->Load();
            // ASSERT leaves just this callback, so after a failed load before still holds the
            // lines of the previous run.
            ASSERT_EQ(editor->LastResult(), 0);
            before = DescribePages(*editor);
            // The file's copy in memory goes, so that a save that replaces it frees nothing
            // the count saw made.
            Handle cached = PseudoGetResourceHandle(kFormResourceType, 1);
            if (cached) {
                // Detached first, so that the handle disposed next no longer belongs to the file's
                // resource.
                PseudoDetachResource(cached);
                DisposeHandle(cached);
            }
        };
        spec.operation = [&] { return editor->Save(); };
        spec.verify = [&](const kztest::StepRun& run) {
            const Bytes stored = Stored(1);
            // The stored form is either the complete new one or the old bytes, with nothing in
            // between. After a failure the open editor must match its lines from before too, so a
            // field table that was resolved while writing and left that way would show.
            if (run.succeeded) {
                EXPECT_EQ(stored, complete);
            } else {
                EXPECT_EQ(stored, old);
                EXPECT_EQ(DescribePages(*editor), before);
            }
        };
        kztest::FailEachStep(spec);
    }
    editor.reset();
}

// Builds one list of runtime records from the bytes.
struct Built {
    FormRecordHandle first = nullptr;
    FormRecordHandle last = nullptr;
    int32_t error = 0;
    int32_t used = 0;
    std::vector<FormRecordHandle> records;
    // Frees the chain from first on. The handles in records are borrowed from it, so they are not
    // disposed one by one and must not outlive this object.
    ~Built() { DisposeFormRecordList(&first); }
};
void Build(const Bytes& list, Built* out, bool keepGroups = false) {
    LegacyReadState state;
    state.resource = kztest::NewHandleWith(list);
    state.keepGroupRecords = keepGroups;
    BuildLegacyObjects(&out->first, &out->last, false, &state);
    out->error = state.error;
    out->used = state.position;
    // The bytes go before the records are looked at, so a record that still pointed into them
    // could not pass as good.
    DisposeHandle(state.resource);
    // next holds a reference and not a handle, so it is converted at each step.
    for (FormRecordHandle r = out->first; r; r = FormRecordFromRef((*r)->next))
        out->records.push_back(r);
}

TEST_F(LegacyFormsTest, RuntimeRecordsOfLegacyLists) {
    {
        Built b;
        Build(Bytes{0, 0}, &b);
        EXPECT_EQ(b.error, 0);
        EXPECT_TRUE(b.records.empty());
    }
    {
        // A line from its bottom-left to its top-right corner.
        Bytes list;
        Bytes line = Shape(0, 0, 0);
        line[0] = 0, line[1] = 50; // top 50
        line[4] = 0, line[5] = 10; // bottom 10
        Add(list, 6, line);
        Add(list, 1, Field(0, 0, 1, 1, false, true));
        Add(list, 9, Variable("ip", 0, 2, -12));
        Unit(list, 0);
        Built b;
        Build(list, &b);
        ASSERT_EQ(b.error, 0);
        ASSERT_EQ(b.records.size(), 3u);
        const ShapeRecord* l = RecordAs<ShapeRecord>(b.records[0]);
        // The line was stored with top 50 and bottom 10. Its record gets them in order, 10 and 50,
        // and the slant that this would lose is kept here as 1.
        EXPECT_EQ(l->fillOrDirection, 1);
        EXPECT_EQ(l->common.bounds.top, 10);
        EXPECT_EQ(l->common.bounds.bottom, 50);
        const FieldRecord* f = RecordAs<FieldRecord>(b.records[1]);
        // The design object keeps the 7 that the legacy record states; the runtime record of the
        // same bytes has 255.
        EXPECT_EQ(f->entryOption, 255);
        EXPECT_EQ(f->focusable, 1);
        EXPECT_EQ(f->eventMask.words[0], 0x009801FAu);
        ASSERT_NE(f->extendedProperties, 0u);
        const ActiveObjectRecord* v = RecordAs<ActiveObjectRecord>(b.records[2]);
        EXPECT_EQ(v->fontSize, 12);
        EXPECT_EQ(v->interprocess, 1);
        // A button's focus bytes, reserved bytes and highlight cache owe nothing to its name.
        EXPECT_EQ(v->focusable, 0);
        EXPECT_EQ(v->keyboardFocusable, 1);
        EXPECT_EQ(v->highlightCheck, 0);
        EXPECT_EQ(v->reserved[0] | v->reserved[1] | v->reserved[2] | v->reserved[3], 0);
        EXPECT_EQ(v->hasScrollBar, 1);
    }
    for (bool keep : {false, true}) {
        Bytes list;
        Unit(list, 18);
        PutBounds(list, 0, 0, 100, 100);
        Add(list, 9, Variable("a", 10, 6, 9));
        Add(list, 9, Variable("b", 20, 6, 24));
        Add(list, 9, Variable("c", 30, 6, 12));
        // The first unit closes the group and the second the list; with one of them the build
        // would run out of data.
        Unit(list, 0);
        Unit(list, 0);
        Built b;
        Build(list, &b, keep);
        ASSERT_EQ(b.error, 0);
        // A kept group record stands alone in the chain and holds its members as its sub-list
        // (which disposing it disposes); otherwise the members take its place.
        ASSERT_EQ(b.records.size(), keep ? 1u : 3u) << keep;
        if (keep) {
            EXPECT_EQ((*b.records[0])->type, 18);
            std::vector<FormRecordHandle> members;
            for (FormRecordHandle r =
                     FormRecordFromRef(+RecordAs<GroupRecord>(b.records[0])->firstMember);
                 r; r = FormRecordFromRef((*r)->next))
                members.push_back(r);
            // Lets the checks below serve both cases. first still points to the group record, so
            // the destructor disposes the group and its members.
            b.records = members;
            ASSERT_EQ(b.records.size(), 3u);
        }
        const size_t at = 0;
        // The font sizes are 9, 24 and 12, so the middle member sets the line height and the other
        // two take it over. Their bounds stay 40 high, as Variable writes them.
        const ActiveObjectRecord* tallest = RecordAs<ActiveObjectRecord>(b.records[at + 1]);
        EXPECT_GT(tallest->lineHeight, 0);
        for (size_t i = at; i < at + 3; ++i) {
            const ActiveObjectRecord* r = RecordAs<ActiveObjectRecord>(b.records[i]);
            EXPECT_EQ(r->lineHeight, tallest->lineHeight) << i;
            EXPECT_EQ(r->common.bounds.bottom - r->common.bounds.top, 40) << i;
        }
        // Linked from the last kind-6 member back to the first; the head has the scroll bar.
        const ActiveObjectRecord* head = RecordAs<ActiveObjectRecord>(b.records[at + 2]);
        EXPECT_EQ(head->hasScrollBar, 1);
        EXPECT_EQ(head->groupLink, FormRecordRef(b.records[at + 1]));
        EXPECT_EQ(RecordAs<ActiveObjectRecord>(b.records[at])->hasScrollBar, 0);
    }
    {
        // The one subform layout: flags word at 8, table at 12, names at 14 and 30.
        Bytes list;
        Add(list, 11, Subform());
        Unit(list, 0);
        Built b;
        Build(list, &b);
        ASSERT_EQ(b.records.size(), 1u);
        const SubformRecord* r = RecordAs<SubformRecord>(b.records[0]);
        EXPECT_EQ(r->subformTable, 1);
        EXPECT_EQ(Name(r->detailFormName), "Detail");
        EXPECT_EQ(Name(r->listFormName), "List");
    }
}

TEST_F(LegacyFormsTest, RuntimeRecordsOfDataCutAtAnyByte) {
    Bytes whole = LegacyForm();
    whole.erase(whole.begin(), whole.begin() + 4); // from page 1's list on
    Built b;
    Build(whole, &b);
    EXPECT_EQ(b.error, 0);
    // Nine records before the group, its three members and the field after it make 13.
    EXPECT_EQ(b.records.size(), 13u); // the group replaced by its three members
    // Building stops at the unit that closes page 1, so used is less than the size of the data.
    // Cuts go up to used because the bytes of page 2 are not read, and losing them would cause no
    // error.
    for (int32_t n = 0; n < b.used; ++n) {
        Built cut;
        Build(Bytes(whole.begin(), whole.begin() + n), &cut);
        EXPECT_NE(cut.error, 0) << n;
    }
}

// Damaged legacy forms with fixed seeds: bit flips, bytes replaced by crafted sizes and cuts,
// loaded by the form holder and built into runtime records. Every load ends with pages (one
// empty page when the data is damaged), every build in a code, and each gives back what it
// took.
TEST_F(LegacyFormsTest, DamagedLegacyFormsLoadAndBuildSafely) {
    const Bytes whole = LegacyForm();
    // With a fixed seed the generator gives the same numbers each time, so the run number in a
    // message leads back to the same damage. One more call to random() would change the runs after
    // it.
    std::mt19937 random(3817);
    for (int run = 0; run < 400; ++run) {
        Bytes damaged = whole;
        const int kind = run % 3;
        if (kind == 0) {
            for (int i = 0; i < 3; ++i)
                damaged[random() % damaged.size()] ^= uint8_t(1u << (random() % 8));
        } else if (kind == 1) {
            // One less than the size leaves room for the second byte. 0x7F and a random byte make
            // a big-endian word of 32512 to 32767, so where the pair falls on a length it points
            // far past the data.
            const size_t at = random() % (damaged.size() - 1);
            damaged[at] = 0x7F;
            damaged[at + 1] = uint8_t(random());
        } else {
            // The new size is at least 0 and at most one less than the full one, so this kind
            // shortens the data in each run.
            damaged.resize(random() % damaged.size());
        }
        Put(kFormResourceType, 8, damaged);
        // Twice: what the first load keeps from then on (caches) is not taken for a leak.
        size_t blocks = 0;
        for (int pass = 0; pass < 2; ++pass) {
            // Taken anew at the start of each pass, so the check after the loop compares the end
            // of the second pass with its own start.
            blocks = kzplat::ArenaBlocksInUse();
            {
                LayoutEditor editor(8, 0, fFile);
                editor.SetOwnerTable(1);
                editor.Load();
                DesignPages pages = editor.Pages();
                ASSERT_NE(pages.pages, nullptr) << run;
                std::string problem;
                for (int32_t p = 0; p <= pages.count; ++p)
                    EXPECT_TRUE(CheckLayoutChain(pages.pages[p].first, &problem)) << run << problem;
            }
            // The file's copy of the form in memory does not go with the editor, so it is dropped
            // by hand and the second pass does not start with it.
            Handle cached = PseudoGetResourceHandle(kFormResourceType, 8);
            if (cached) {
                PseudoDetachResource(cached);
                DisposeHandle(cached);
            }
        }
        EXPECT_EQ(kzplat::ArenaBlocksInUse(), blocks) << run;
        // The list begins after the 4-byte header, so shorter data has none to build. The error
        // code is not checked, since a bit flipped in a pattern or a colour leaves a list that
        // reads well.
        if (damaged.size() > 4) {
            Built b;
            Build(Bytes(damaged.begin() + 4, damaged.end()), &b);
        }
    }
}

} // namespace
