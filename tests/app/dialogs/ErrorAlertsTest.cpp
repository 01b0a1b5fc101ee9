// The error alerts: the explanation of every error number of the table, the entry points' texts,
// forms, guards and the numbers they leave (for the error method too), the registers each code
// notes, the alert on its real form under the user's presses and headless, the notifications, and
// the storage engine, the language and the plug-in host reaching them through their interfaces.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Notification.h>
#include <kzmac/Test.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "DialKzFixture.h"
#include "DialogPresses.h"
#include "PascalStrings.h"
#include "dialogs/DialKzEngine.h"
#include "dialogs/DialKzPressScript.h"
#include "dialogs/ErrorAlerts.h"
#include "dialogs/FormDialogs.h"
#include "language/LineExecution.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/RuntimeErrors.h"
#include "language/TokenFormat.h"
#include "maintenance/MaintenanceServices.h"
#include "pluginhost/PluginCalls.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/processes/ProcessRecords.h"
#include "storage/Records.h"
#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "storage/internal/btree/IndexPageAccess.h"

namespace {

// The expected wording is read from the string lists themselves. The buffer starts as an empty
// Pascal string, so a lookup that writes nothing gives "", which the tests check for separately.
std::string Item(int16_t list, int16_t item) {
    Str255 text = {0};
    GetIndStringCached(text, list, item);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

// The tests of the entry points compare with this result, so they prove that an alert shows the
// explanation of its number. Which text belongs to which number is checked by the two tests of the
// table and the ranges.
std::string Explanation(int16_t number) {
    Str255 text = {0};
    ErrorCodeToText(number, text);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

// One alert as the user saw it. The cases fill it by position, so the order of the members
// matters: form, message, detail, explanation, action, then the number.
struct Shown {
    std::string form, message, detail, explanation, action;
    int16_t number = 0;
};
// A global, because Record is a plain function and the observers that call it capture nothing.
// SetUp empties it, and tests with several cases empty it again before each one.
std::vector<Shown> gShown;

// What the user reads in the alert's dialog.
void Record(DialKzRecord* dialog, const std::string&) {
    // DialogPresses::Post calls this before the press is queued, so the dialog is still open and
    // its variables can be read. The number does not come from the dialog but from the alert being
    // shown.
    gShown.push_back(Shown{
        std::string(reinterpret_cast<const char*>(dialog->name + 1), dialog->name[0]),
        kzdialogtest::DialogString(dialog, "Mess0"), kzdialogtest::DialogString(dialog, "Mess1"),
        kzdialogtest::DialogString(dialog, "Mess2"), kzdialogtest::DialogString(dialog, "Mess3"),
        CurrentErrorAlert().fNumber});
}

// The registers, as the maintenance window keeps them.
class RecordedRegisters final : public IStorageDamageServices, public IMaintenanceWindowServices {
public:
    // Kept as table and record: ErrorAlertDatabase(20, -10503, 2, 9) is expected to leave {2, 9}.
    // Repeats are kept as well, so a record noted twice fails the comparison.
    void RegisterDamagedRecord(const DataFileContext*, int32_t t, int32_t n) override {
        fRecords.emplace_back(t, n);
    }
    void RegisterDamagedIndex(const DataFileContext*, int32_t index) override {
        fIndexes.push_back(index);
    }
    std::vector<std::pair<int32_t, int32_t>> fRecords;
    std::vector<int32_t> fIndexes;
};

class ErrorAlertsTest : public kztest::DialKzFixture {
protected:
    void SetUp() override {
        // The base comes first because Observe, at the end, installs the event poster and the
        // unscripted handler, which have to replace what the base set up. From then on an alert
        // without a scripted press fails the test.
        DialKzFixture::SetUp();
        gShown.clear();
        InstallDialogShellServices();
        InstallStorageAlerts();
        SetStorageDamageServices(&fRegisters);
        SetMaintenanceWindowServices(&fRegisters);
        presses.Observe(Record);
    }
    void TearDown() override {
        // The current index is global state that several tests set. Clearing it here also covers a
        // test that leaves early through a failed ASSERT.
        gIndexProcessState.fCurrentIndex = 0;
        // The service pointers are taken back before fRegisters is destroyed with the fixture
        // object, or they would dangle. The member presses also outlives TearDown and removes its
        // handlers in its own destructor.
        SetMaintenanceWindowServices(nullptr);
        SetStorageDamageServices(nullptr);
        RemoveStorageAlerts();
        RemoveDialogShellServices();
        // The headless tests turn the event source off and rely on this line to turn it on again.
        DialKzSetEventSource(true);
        DialKzFixture::TearDown();
    }
    // The user reads the next alert of the form and presses OK or Cancel.
    void Answer(const char* form, bool continued = true) {
        // This only queues the press, so it has to come before the call that shows the alert.
        // Several calls answer as many alerts, one after the other.
        presses.Press(form, {continued ? "bOK" : "bCancel"});
    }
    // Only the process's flag is raised; no method is given that could run.
    void InstallErrorMethod() { fProcess->errorMethodFlag = 1; }
    RecordedRegisters fRegisters;
    kzdialogtest::DialogPresses presses;
};

// Every row of the table: list 90 at its item, by the absolute value of the number.
TEST_F(ErrorAlertsTest, EveryListedNumberIsExplainedByItsItem) {
    // The numbers from and to are both included. The first number has the item first, and each
    // following number moves by step: in {9989, 9993, 33, -1} the number 9991 has item 33 - 2 =
    // 31. Rows of a single number have step 0.
    struct Row {
        int16_t from, to, first, step;
    };
    // Different numbers may share an item, as 44 and 46 do with item 10 and 47 and 49 with item
    // 12. Numbers between the rows are left out on purpose of this table; 9936, for one, is
    // checked in the next test as a number without an explanation.
    const Row rows[] = {
        {17, 17, 21, 0},      {27, 27, 22, 0},       {33, 33, 2, 0},         {34, 34, 3, 0},
        {36, 36, 4, 0},       {37, 37, 5, 0},        {39, 39, 6, 0},         {40, 40, 7, 0},
        {35, 35, 49, 0},      {38, 38, 50, 0},       {42, 42, 8, 0},         {43, 43, 9, 0},
        {44, 44, 10, 0},      {46, 46, 10, 0},       {45, 45, 11, 0},        {47, 47, 12, 0},
        {49, 49, 12, 0},      {48, 48, 13, 0},       {51, 51, 51, 0},        {54, 54, 52, 0},
        {108, 108, 23, 0},    {128, 128, 24, 0},     {120, 120, 53, 0},      {124, 124, 54, 0},
        {200, 200, 47, 0},    {201, 201, 48, 0},     {4100, 4100, 25, 0},    {4101, 4101, 26, 0},
        {8150, 8150, 27, 0},  {8151, 8151, 28, 0},   {9910, 9914, 94, 1},    {9915, 9921, 101, 1},
        {9922, 9922, 109, 0}, {9923, 9923, 110, 0},  {9924, 9924, 114, 0},   {9925, 9935, 83, 1},
        {9938, 9938, 59, 0},  {9948, 9948, 58, 0},   {9949, 9949, 57, 0},    {9950, 9950, 56, 0},
        {9955, 9955, 55, 0},  {9956, 9956, 46, 0},   {9958, 9958, 45, 0},    {9976, 9976, 44, 0},
        {9977, 9977, 43, 0},  {9983, 9983, 42, 0},   {9984, 9984, 41, 0},    {9985, 9985, 40, 0},
        {9987, 9987, 39, 0},  {9989, 9993, 33, -1},  {9994, 9997, 19, -1},   {9998, 9998, 14, 0},
        {9999, 9999, 15, 0},  {10500, 10504, 34, 1}, {10505, 10507, 111, 1},
    };
    for (const Row& row : rows) {
        for (int32_t n = row.from; n <= row.to; ++n) {
            SCOPED_TRACE(n);
            // For {9910, 9914, 94, 1} the number 9912 gives 94 + 1 * 2, so item 96.
            const std::string expected = Item(90, int16_t(row.first + row.step * (n - row.from)));
            // Without this check a missing item would pass, since two empty strings compare equal.
            EXPECT_FALSE(expected.empty());
            EXPECT_EQ(Explanation(int16_t(n)), expected);
            EXPECT_EQ(Explanation(int16_t(-n)), expected);
        }
    }
}

TEST_F(ErrorAlertsTest, TheRangesAndTheOtherNumbersHaveTheirTexts) {
    // The items of list 196 do not follow one formula. 9750 gives item 1 and 9758 item 9, the
    // number less 9749, but 9760 gives item 12, and 9759 between them comes from list 600. The
    // sign does not matter in these ranges, while the fallback text keeps it.
    const struct {
        int16_t number;
        std::string text;
    } cases[] = {
        {9750, Item(196, 1)},
        {-9758, Item(196, 9)},
        {9760, Item(196, 12)},
        {-9759, Item(600, 10)},
        {9850, Item(14903, 2)},
        // The template's first "%i" takes the number less 9850.
        {9851, "The plug-in reported error 1."},
        {-9869, "The plug-in reported error 19."},
        // Numbers no list explains: the prefix and the number with its sign.
        {0, Item(90, 1) + "0"},
        {-1, Item(90, 1) + "-1"},
        {9870, Item(90, 1) + "9870"},
        {9936, Item(90, 1) + "9936"},
        {-32768, Item(90, 1) + "-32768"},
        {32767, Item(90, 1) + "32767"},
    };
    // Both ends of the 16-bit range are among the cases. -32768 is the delicate one, because its
    // absolute value does not fit in 16 bits.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_FALSE(c.text.empty());
        EXPECT_EQ(Explanation(c.number), c.text);
    }
    // 44 and 46 share an item, so they must agree across signs as well.
    EXPECT_EQ(Explanation(-44), Explanation(46));
    EXPECT_EQ(Explanation(-46), Item(90, 10));
}

TEST_F(ErrorAlertsTest, EachEntryPointComposesItsTextsAndForm) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas of the cases capture nothing and call their
        // entry point with constants only.
        bool (*show)();
        Shown expected;
        // What gLastError holds after the call. The loop sets it to 7 beforehand, so a 7 here
        // means that the entry point leaves it alone.
        OSErr lastError;
    };
    const std::string noRoom = "There is no room left in the data file for the index.";
    // Two choices make up the form's name: an alert with an action text uses "ErrorRuntime" and
    // one without uses "ErrorAction", and the number 9999 of either sign adds a "1". The number in
    // the alert keeps the sign it was given, but database error 9999 is left in gLastError as
    // -9999. The language entry point leaves 10001 in place of its -108.
    const Case cases[] = {
        {"message",
         [] { return ErrorAlertMessage(1, -43); },
         {"ErrorAction", "The file could not be opened.", "", Explanation(-43), "", -43},
         7},
        {"named",
         [] { return ErrorAlertNamed(1, -43, kztest::PStr("Data.KzD")); },
         {"ErrorAction", "The file could not be opened.", "Name: Data.KzD", Explanation(-43), "",
          -43},
         7},
        {"structure",
         [] { return ErrorAlertStructure(8, -34, kztest::PStr("S.KzB")); },
         {"ErrorAction", "The data file could not be created.", "Name: S.KzB", Explanation(-34), "",
          -34},
         7},
        {"file",
         [] { return ErrorAlertFile(57, -120, kztest::PStr("Data2.KzS")); },
         {"ErrorAction", "The segment file could not be created.", "Name: Data2.KzS",
          Explanation(-120), "", -120},
         -120},
        {"operating system",
         [] { return ErrorAlertOS(59, -34); },
         {"ErrorAction", "Space in the data file could not be allocated or freed.", "",
          Explanation(-34), "", -34},
         -34},
        {"language",
         [] { return ErrorAlertLanguage(53, -108); },
         {"ErrorAction", "There is not enough memory to make the variable.", "", Explanation(-108),
          "", -108},
         10001},
        {"plug-in",
         [] { return ErrorAlertPlugin(100, -9949, kztest::PStr("Sampler")); },
         {"ErrorAction", "This plug-in may not be used.", "Sampler", Explanation(-9949), "", -9949},
         -9949},
        {"database",
         [] { return ErrorAlertDatabase(20, -10503, 3, 17); },
         {"ErrorAction", "The address of a record could not be read.", "Table: 3, record 17",
          Explanation(-10503), "", -10503},
         -10503},
        {"database without record, 9999",
         [] { return ErrorAlertDatabase(21, 9999, 2, -1); },
         {"ErrorAction1", "The address of a record could not be written.", "Table: 2",
          Explanation(9999), "", 9999},
         -9999},
        {"record",
         [] { return ErrorAlertRecord(23, -9932, 4, 8, kztest::PStr("Name")); },
         {"ErrorAction", "The record could not be saved.", "Table: 4, record 8, field Name",
          Explanation(-9932), "", -9932},
         -9932},
        {"record action",
         [] { return ErrorAlertRecordAction(20, -36, 1, 5); },
         {"ErrorRuntime", "The address of a record could not be read.", "Table: 1, record 5",
          Explanation(-36), "The record will be registered as damaged.", -36},
         -36},
        {"index",
         [] { return ErrorAlertIndex(22, -10502, 1, 6); },
         {"ErrorRuntime", "The record could not be loaded.", "Table: 1, record 6",
          Explanation(-10502), "The record will be removed from the index.", -10502},
         -10502},
        {"index page",
         [] { return ErrorAlertIndexPage(11, -9999, false); },
         {"ErrorAction1", noRoom, "Index: ", Explanation(-9999), "", -9999},
         -9999},
        {"index page with action",
         [] { return ErrorAlertIndexPage(11, -10504, true); },
         {"ErrorRuntime", noRoom, "Index: ", Explanation(-10504),
          "The index will be marked damaged.", -10504},
         -10504},
        {"runtime",
         [] { return ErrorAlertRuntime(25, kztest::PStr("Stopped.")); },
         {"ErrorAction", "Stopped.", "", Explanation(25), "", 25},
         25},
        {"runtime without a text, 9999",
         [] { return ErrorAlertRuntime(-9999, nullptr); },
         {"ErrorAction1", "", "", Explanation(-9999), "", -9999},
         -9999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gShown.clear();
        gLastError = 7;
        // The press is scripted for the expected form only, so an alert that comes up on another
        // form waits with nothing scripted and fails the test.
        Answer(c.expected.form.c_str());
        EXPECT_TRUE(c.show());
        // An ASSERT, because the lines below read gShown[0], which does not exist if nothing was
        // shown.
        ASSERT_EQ(gShown.size(), 1u);
        EXPECT_EQ(gShown[0].form, c.expected.form);
        EXPECT_EQ(gShown[0].message, c.expected.message);
        EXPECT_EQ(gShown[0].detail, c.expected.detail);
        EXPECT_EQ(gShown[0].explanation, c.expected.explanation);
        EXPECT_EQ(gShown[0].action, c.expected.action);
        EXPECT_EQ(gShown[0].number, c.expected.number);
        EXPECT_EQ(gLastError, c.lastError);
        EXPECT_EQ(fProcess->pendingAlertError, 0); // no error method
    }
    // Cancel stops.
    Answer("ErrorAction", false);
    EXPECT_FALSE(ErrorAlertOS(59, -36));
    // An alert that was never shown would return false too. That no press is left proves that this
    // one came up and took the Cancel.
    EXPECT_EQ(presses.Left("ErrorAction"), 0);
}

// The record part and the field part together are cut to 80 characters; a field name to 31.
TEST_F(ErrorAlertsTest, TheRecordAndFieldPartsAreCut) {
    // The name loses 9 of its 40 characters. The part after the table is then 9 + 6 + 8 + 31 = 54
    // characters long, which is under the limit of 80.
    const std::string field(40, 'f');
    Answer("ErrorAction");
    ErrorAlertRecord(23, -9932, 2, 123456, kztest::PStr(field.c_str()));
    ASSERT_EQ(gShown.size(), 1u);
    const std::string part = ", record 123456, field " + std::string(31, 'f');
    EXPECT_EQ(gShown[0].detail, "Table: 2" + part);
    const std::string longField = ", field " + std::string(31, 'g');
    std::string name(31, 'g');
    gShown.clear();
    Answer("ErrorAction");
    // A record number of -1 leaves the record part out, so the field follows the table directly.
    ErrorAlertRecord(23, -9932, 2, -1, kztest::PStr(name.c_str()));
    ASSERT_EQ(gShown.size(), 1u);
    EXPECT_EQ(gShown[0].detail, "Table: 2" + longField);
    // A name is cut to 80 characters.
    gShown.clear();
    Answer("ErrorAction");
    ErrorAlertNamed(1, -43, kztest::PStr(std::string(100, 'n').c_str()));
    ASSERT_EQ(gShown.size(), 1u);
    // The prefix "Name: " does not count towards the 80 characters.
    EXPECT_EQ(gShown[0].detail, "Name: " + std::string(80, 'n'));
}

// With an error method installed only the entry points that do not ask for one show; every one
// that leaves its number leaves it for the method too, whether shown or not.
TEST_F(ErrorAlertsTest, WithAnErrorMethodTheNumbersAreLeftForIt) {
    InstallErrorMethod();
    const struct {
        const char* what;
        bool (*show)();
        bool shown;
        OSErr lastError;
        // What the process keeps for the error method; 0 means nothing was left. It equals
        // gLastError in the cases not shown, except for the runtime alert, which leaves 25 in
        // gLastError and -25 for the method.
        int16_t forMethod;
    } cases[] = {
        {"message", [] { return ErrorAlertMessage(1, -43); }, true, 7, 0},
        {"named", [] { return ErrorAlertNamed(1, -43, kztest::PStr("D")); }, true, 7, 0},
        {"language", [] { return ErrorAlertLanguage(53, -108); }, true, 10001, 0},
        {"operating system", [] { return ErrorAlertOS(59, -34); }, false, -34, -34},
        {"file", [] { return ErrorAlertFile(57, -120, kztest::PStr("S")); }, false, -120, -120},
        {"plug-in", [] { return ErrorAlertPlugin(100, -9949, nullptr); }, false, -9949, -9949},
        {"database 9999", [] { return ErrorAlertDatabase(21, 9999, 2, 4); }, false, -9999, -9999},
        {"record", [] { return ErrorAlertRecord(23, -9932, 2, 4, nullptr); }, false, -9932, -9932},
        {"record action", [] { return ErrorAlertRecordAction(20, -36, 1, 5); }, false, -36, -36},
        {"index", [] { return ErrorAlertIndex(22, -10502, 1, 6); }, false, -10502, -10502},
        {"index page", [] { return ErrorAlertIndexPage(11, -10501, true); }, false, -10501, -10501},
        {"runtime", [] { return ErrorAlertRuntime(25, nullptr); }, false, 25, -25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gShown.clear();
        gLastError = 7;
        // Reset in each pass, because the case before may have left its number here and a case
        // that expects 0 would then fail.
        fProcess->pendingAlertError = 0;
        // The refused cases get no press, so an alert that came up in one of them would also be
        // reported as waiting unscripted.
        if (c.shown) Answer("ErrorAction");
        EXPECT_EQ(c.show(), c.shown);
        EXPECT_EQ(gShown.size(), c.shown ? 1u : 0u);
        EXPECT_EQ(gLastError, c.lastError);
        EXPECT_EQ(fProcess->pendingAlertError, c.forMethod);
    }
    // The index builder's index page alert shows even then.
    fProcess->kind = kProcessKindIndexBuilder;
    Answer("ErrorAction");
    // The error method's flag is still set at this point, so the true result comes from an alert
    // shown in spite of it.
    EXPECT_TRUE(ErrorAlertIndexPage(11, -10501, false));
    EXPECT_EQ(gShown.size(), 1u);
}

TEST_F(ErrorAlertsTest, DisabledAlertsShowNothingButLeaveTheNumber) {
    SetAlertsEnabled(false);
    gLastError = 7;
    EXPECT_FALSE(ErrorAlertMessage(1, -43));
    // This entry point leaves no number when it is shown either, so the 7 stays.
    EXPECT_EQ(gLastError, 7);
    EXPECT_FALSE(ErrorAlertDatabase(20, -10503, 1, 2));
    EXPECT_EQ(gLastError, -10503);
    EXPECT_FALSE(ErrorAlertOS(59, -108));
    EXPECT_EQ(gLastError, -108);
    EXPECT_FALSE(ErrorAlertLanguage(53, -108));
    // As when it is shown, the language alert leaves its fixed number and not the -108 it was
    // given.
    EXPECT_EQ(gLastError, 10001);
    EXPECT_TRUE(gShown.empty());
    // The index builder's index page alert shows even then.
    fProcess->kind = kProcessKindIndexBuilder;
    Answer("ErrorAction");
    EXPECT_TRUE(ErrorAlertIndexPage(11, -10501, false));
    EXPECT_EQ(gShown.size(), 1u);
    // The test turns the alerts on again itself; this fixture's TearDown does not touch the
    // switch.
    SetAlertsEnabled(true);
}

// Each guarded entry point shows no second alert while its first is shown; the second only
// leaves its number. An unguarded one still shows over it.
TEST_F(ErrorAlertsTest, AGuardedEntryPointShowsOneAlertAtATime) {
    const struct {
        const char* what;
        bool (*first)();
        bool (*second)();
        OSErr secondNumber;
    } cases[] = {
        {"operating system", [] { return ErrorAlertOS(59, -34); },
         [] { return ErrorAlertOS(59, -43); }, -43},
        {"plug-in", [] { return ErrorAlertPlugin(100, -9949, nullptr); },
         [] { return ErrorAlertPlugin(100, -15507, nullptr); }, -15507},
        {"runtime", [] { return ErrorAlertRuntime(25, nullptr); },
         [] { return ErrorAlertRuntime(26, nullptr); }, 26},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Static locals can be used in the observer's lambda without a capture. Their initialisers
        // run only once, so each pass assigns the values of its case.
        static bool (*second)() = nullptr;
        static OSErr number = 0;
        second = c.second;
        number = c.secondNumber;
        gShown.clear();
        presses.Observe([](DialKzRecord* dialog, const std::string& object) {
            Record(dialog, object);
            // Record has just added the alert, so a size of 1 means the first one. The return
            // keeps an unexpected second alert from asking for a third, and so on without end.
            if (gShown.size() > 1) return;
            // This runs before the first alert's OK reaches the queue, so that alert is still
            // open. No press is scripted for the second one, which has to return at once.
            EXPECT_FALSE(second());
            EXPECT_EQ(gLastError, number);
        });
        Answer("ErrorAction");
        EXPECT_TRUE(c.first());
        EXPECT_EQ(gShown.size(), 1u);
    }
    // Inside the alert's dialog its variables are not switched in: the guard is what refuses.
    presses.Observe([](DialKzRecord* dialog, const std::string& object) {
        // Observers replace each other, so Record has to be called here for the alert to be
        // listed.
        Record(dialog, object);
        EXPECT_FALSE(DialKzUsingDialogVariables());
    });
    Answer("ErrorAction");
    EXPECT_TRUE(ErrorAlertOS(59, -34));
}

// No alert from inside a dialog's variable switch, nor for an aborted process; the entry points
// still leave their numbers.
TEST_F(ErrorAlertsTest, NoAlertInsideADialogsVariablesOrForAnAbortedProcess) {
    DialKzRecord* dialog = DialKzNewDialog(true);
    ASSERT_NE(dialog, nullptr);
    DialKzSaveRecord save;
    DialKzSaveVariables(dialog, &save);
    // Makes sure that the switch took effect; otherwise the refusals below would prove nothing
    // about it.
    ASSERT_TRUE(DialKzUsingDialogVariables());
    EXPECT_FALSE(ErrorAlert(kztest::PStr("Inside."), nullptr, nullptr, -1));
    EXPECT_FALSE(ErrorAlertOS(59, -34));
    EXPECT_EQ(gLastError, -34);
    // The switch is undone before the dialog is closed, and before the check with the aborted
    // process, which would otherwise be refused for the first reason already.
    DialKzRestoreVariables(dialog, &save);
    DialKzCloseDialog(dialog, false);
    fProcess->abort = 1;
    EXPECT_FALSE(ErrorAlertDatabase(20, -10503, 1, 2));
    EXPECT_EQ(gLastError, -10503);
    // The flag is cleared again because fProcess goes on being used until the fixture is taken
    // down.
    fProcess->abort = 0;
    EXPECT_TRUE(gShown.empty());
}

// The registers each code notes, before anything is shown (also while alerts are off), and the
// no-register flag.
TEST_F(ErrorAlertsTest, TheCodesNoteTheirRecordsAndIndexes) {
    // With alerts off no case needs a press and each call returns false, so whatever the registers
    // hold was noted without a dialog.
    SetAlertsEnabled(false);
    // The 3 expected in the index cases comes from here. Those alerts are not given an index by
    // their caller.
    gIndexProcessState.fCurrentIndex = 3;
    using Records = std::vector<std::pair<int32_t, int32_t>>;
    // For the database alert -10501 and -10504 note the current index, while -10500, -10502,
    // -10503 and -39 note the record. The codes count only with their minus sign: 10503 notes
    // nothing. The last argument holds back the record but not the index, as -10504 still notes 3
    // with it. The record action and index alerts note their record even with -36 and 0.
    const struct {
        const char* what;
        bool (*show)();
        Records records;
        std::vector<int32_t> indexes;
    } cases[] = {
        {"-10504", [] { return ErrorAlertDatabase(20, -10504, 2, 9); }, {}, {3}},
        {"-10501", [] { return ErrorAlertDatabase(20, -10501, 2, 9); }, {}, {3}},
        {"-10503", [] { return ErrorAlertDatabase(20, -10503, 2, 9); }, {{2, 9}}, {}},
        {"-10502", [] { return ErrorAlertDatabase(20, -10502, 2, 9); }, {{2, 9}}, {}},
        {"-10500", [] { return ErrorAlertDatabase(20, -10500, 2, 9); }, {{2, 9}}, {}},
        {"-39", [] { return ErrorAlertDatabase(20, -39, 2, 9); }, {{2, 9}}, {}},
        {"-39 without register", [] { return ErrorAlertDatabase(20, -39, 2, 9, true); }, {}, {}},
        {"-10504 without register",
         [] { return ErrorAlertDatabase(20, -10504, 2, 9, true); },
         {},
         {3}},
        {"another number", [] { return ErrorAlertDatabase(20, -36, 2, 9); }, {}, {}},
        {"10503", [] { return ErrorAlertDatabase(20, 10503, 2, 9); }, {}, {}},
        {"record action", [] { return ErrorAlertRecordAction(20, -36, 4, 1); }, {{4, 1}}, {}},
        {"index", [] { return ErrorAlertIndex(22, 0, 4, 2); }, {{4, 2}}, {}},
        {"index page", [] { return ErrorAlertIndexPage(11, -9999, false); }, {}, {3}},
        {"os", [] { return ErrorAlertOS(59, -10503); }, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fRegisters.fRecords.clear();
        fRegisters.fIndexes.clear();
        EXPECT_FALSE(c.show());
        // Whole lists are compared, so an extra entry fails the case just as a missing one does.
        EXPECT_EQ(fRegisters.fRecords, c.records);
        EXPECT_EQ(fRegisters.fIndexes, c.indexes);
    }
    // Without a current index none is noted.
    gIndexProcessState.fCurrentIndex = 0;
    fRegisters.fIndexes.clear();
    ErrorAlertIndexPage(11, -10501, false);
    // The same call with code -10501 noted index 3 in the cases above.
    ErrorAlertDatabase(20, -10501, 2, 9);
    EXPECT_TRUE(fRegisters.fIndexes.empty());
    EXPECT_TRUE(gShown.empty());
    SetAlertsEnabled(true);
}

// The plug-in host's alternate message: message 22 is shown as 78 by the database, record and
// index entry points; the index alert then shows the table part only and no action.
TEST_F(ErrorAlertsTest, TheAlternateMessageReplacesMessage22) {
    SetAlertAlternateMessage(true);
    // A message number is also its item in list 91, so message 78 is item 78.
    const std::string alternate = Item(91, 78);
    ASSERT_FALSE(alternate.empty());
    // The presses are scripted by form. The first three alerts have no action text and use
    // "ErrorAction"; the fourth keeps its action and so comes up on "ErrorRuntime".
    Answer("ErrorAction");
    Answer("ErrorAction");
    Answer("ErrorAction");
    Answer("ErrorRuntime");
    ErrorAlertDatabase(22, -10502, 2, 5);
    ErrorAlertRecord(22, -10502, 2, 5, nullptr);
    ErrorAlertIndex(22, -10502, 2, 5);
    // Message 21 is the counter-check: it is not replaced, so its own text, the record part and
    // the action's form stay as they are without the switch.
    ErrorAlertIndex(21, -10502, 2, 5);
    ASSERT_EQ(gShown.size(), 4u);
    EXPECT_EQ(gShown[0].message, alternate);
    EXPECT_EQ(gShown[1].message, alternate);
    EXPECT_EQ(gShown[2].message, alternate);
    EXPECT_EQ(gShown[2].detail, "Table: 2");
    EXPECT_EQ(gShown[2].action, "");
    EXPECT_EQ(gShown[3].message, "The address of a record could not be written.");
    EXPECT_EQ(gShown[3].detail, "Table: 2, record 5");
    SetAlertAlternateMessage(false);
}

// "bAdd" ends the alert without continuing (the data-segment dialog needs an open database).
TEST_F(ErrorAlertsTest, TheAddButtonEndsTheAlertWithoutContinuing) {
    // The form follows from the call below: the action asked for gives "ErrorRuntime" and the
    // number -9999 adds the "1".
    presses.Press("ErrorRuntime1", {"bAdd"});
    EXPECT_FALSE(ErrorAlertIndexPage(11, -9999, true));
    ASSERT_EQ(gShown.size(), 1u);
    EXPECT_EQ(gShown[0].form, "ErrorRuntime1");
    EXPECT_EQ(presses.Left("ErrorRuntime1"), 0);
}

// While the alert is shown its memory reserve is free; it is made again afterwards. The process's
// alert mark is set meanwhile.
TEST_F(ErrorAlertsTest, TheReserveIsFreeWhileTheAlertIsShown) {
    ASSERT_NE(AlertMemoryReserve(), nullptr);
    EXPECT_EQ(GetHandleSize(AlertMemoryReserve()), kAlertMemoryReserveSize);
    presses.Observe([](DialKzRecord* dialog, const std::string& object) {
        Record(dialog, object);
        EXPECT_EQ(AlertMemoryReserve(), nullptr);
        // Read through the global because the lambda captures nothing. The check after the alert
        // reads the mark through fProcess, so both have to be the same record.
        EXPECT_EQ(gCurrentProcessRecord->errorShown, 1);
    });
    Answer("ErrorAction");
    EXPECT_TRUE(ErrorAlertMessage(1, -43));
    EXPECT_EQ(gShown.size(), 1u);
    // An ASSERT on the new handle, which need not be the one seen at the start, so no pointer to
    // the old one should be kept across an alert.
    ASSERT_NE(AlertMemoryReserve(), nullptr);
    EXPECT_EQ(fProcess->errorShown, 0);
}

// Headless the alert writes its texts on one line and answers its default.
TEST_F(ErrorAlertsTest, HeadlessAnAlertWritesItsTextsAndContinues) {
    // Headless means two things here: no handler for unscripted dialogs and no event source. Both
    // have to go, since SetUp has installed the handler through Observe.
    DialKzSetUnscriptedHandler(nullptr);
    DialKzSetEventSource(false);
    // GetCapturedStderr ends the capture, so each alert needs a capture of its own.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(ErrorAlertRecordAction(20, -36, 1, 5));
    // The line has the message, the detail, the explanation and the action in this order, with one
    // space between them, and the number in brackets at the end. Parts that are null leave no
    // extra space, as the second alert shows.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "The address of a record could not be read. Table: 1, record 5 " + Explanation(-36) +
                  " The record will be registered as damaged. (error -36)\n");
    // A name in the system's encoding (0x8E is e acute) reaches the terminal as UTF-8.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(ErrorAlert(kztest::PStr("Name: Compact\x8E.KzD"), nullptr, nullptr, -43));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Name: Compact\xC3\xA9.KzD " + Explanation(-43) + " (error -43)\n");
    EXPECT_TRUE(gShown.empty());
}

// Headless, the language's alerts are these alerts once installed.
TEST_F(ErrorAlertsTest, HeadlessTheLanguageAlertLeavesItsError) {
    DialKzSetUnscriptedHandler(nullptr);
    DialKzSetEventSource(false);
    InstallLanguageAlerts();
    // Cleared first, so that the value checked below can only come from this alert.
    gLanguageRuntimeError = 0;
    testing::internal::CaptureStderr();
    LanguageAlerts().ErrorAlertLanguage(kAlertNoMemoryForVariable, -108);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "There is not enough memory to make the variable. " + Explanation(-108) +
                  " (error -108)\n");
    // The -108 appears only in the text. The language gets the mark that an alert was shown, and
    // gLastError gets the language alert's fixed number.
    EXPECT_EQ(gLanguageRuntimeError, kErrorAlertShown);
    EXPECT_EQ(gLastError, kAlertLanguageNumber);
    // This fixture's TearDown does not remove the language alerts, so the test that installs them
    // has to.
    RemoveLanguageAlerts();
    gLanguageRuntimeError = 0;
}

// An alert shown while a method's line runs records its number as the line's error, the first
// error of the line winning; outside a method it leaves the last error only.
TEST_F(ErrorAlertsTest, WhileALineRunsTheAlertsNumberStopsIt) {
    DialKzSetUnscriptedHandler(nullptr);
    DialKzSetEventSource(false);
    // Takes the place of the real evaluator: ExecuteLine calls RunLine, which raises the alert of
    // the case as if the line itself had run into it.
    struct Alerting final : public ILineEvaluator {
        void RunLine(Handle, bool, ValueCell&, MethodContext&) override {
            // An error the line met already.
            if (before != 0) gLanguageRuntimeError = before;
            show();
        }
        std::function<void()> show;
        // An error set before the alert comes; 0 means that the line had none.
        int16_t before = 0;
    } alerting;
    // Kept to be restored at the end. The evaluator set below is a local object, and the global
    // would point at a dead one after the test.
    ILineEvaluator* const kept = LineEvaluator();
    SetLineEvaluator(&alerting);
    InstallLanguageAlerts();
    const struct {
        const char* what;
        std::function<void()> show;
        // Negative system codes become 1000 plus their absolute value, so -43 gives 1043 and -36
        // gives 1036. The plug-in's 7 stays 7 and the language alert gives its fixed number. In
        // the last case the earlier error stays and 1043 is not recorded.
        int16_t before, error;
    } cases[] = {
        {"system", [] { ErrorAlertOS(1, -43); }, 0, 1043},
        {"file", [] { ErrorAlertFile(1, -43, kztest::PStr("a")); }, 0, 1043},
        {"database", [] { ErrorAlertDatabase(20, -36, 1, 5, true); }, 0, 1036},
        {"plug-in", [] { ErrorAlertPlugin(1, 7, kztest::PStr("p")); }, 0, 7},
        {"language", [] { ErrorAlertLanguage(kAlertNoMemoryForVariable, -108); }, 0,
         kAlertLanguageNumber},
        {"the language's system alert", [] { LanguageAlerts().ErrorAlertOS(1, -39); }, 0, 1039},
        {"after a raise", [] { ErrorAlertOS(1, -43); }, kErrorNotAnArray, kErrorNotAnArray},
    };
    // A zeroed line is enough, because RunLine ignores the line it is given.
    Handle line = NewHandleClear(kLineOverhead);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gLanguageRuntimeError = 0;
        alerting.show = c.show;
        alerting.before = c.before;
        // The capture only keeps the alert's text out of the test's output; its wording is checked
        // in other tests.
        testing::internal::CaptureStderr();
        ExecuteLine(nullptr, nullptr, line, true, nullptr, 0, 0, nullptr, 0, nullptr, nullptr);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(gLanguageRuntimeError, c.error);
    }
    DisposeHandle(line);
    // The last case leaves its error behind, which would hide whether the next alert sets one.
    gLanguageRuntimeError = 0;
    testing::internal::CaptureStderr();
    // The same call as in the first case, but with no line running: there it gave 1043, here the
    // language's error stays 0.
    ErrorAlertOS(1, -43);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(gLastError, -43);
    EXPECT_EQ(gLanguageRuntimeError, 0);
    RemoveLanguageAlerts();
    SetLineEvaluator(kept);
}

TEST_F(ErrorAlertsTest, TheEngineAndThePluginHostShowTheirErrorsThroughThem) {
    // One press for each of the three alerts below; none of them has an action text or the number
    // 9999, so all use the same form.
    Answer("ErrorAction");
    Answer("ErrorAction");
    Answer("ErrorAction");
    StorageAlertServices().ErrorAlertOS(kAlertContextAllocation, -39);
    StorageAlertServices().ErrorAlertDatabase(kAlertContextRead, -10503, 4, 9);
    PluginHostAlerts().ErrorAlertPlugin(kPluginAlertList, kPluginRefusedItem, kPluginRefusedCode,
                                        kztest::PStr("Sampler"));
    ASSERT_EQ(gShown.size(), 3u);
    EXPECT_EQ(gShown[0].message, "Space in the data file could not be allocated or freed.");
    EXPECT_EQ(gShown[1].detail, "Table: 4, record 9");
    EXPECT_EQ(gShown[2].detail, "Sampler");
    // The plug-in alert came last, so its code has replaced those of the two storage alerts.
    EXPECT_EQ(gLastError, kPluginRefusedCode);
    // Takes the alerts out in the middle of the test, so that the same interface answers with its
    // default behaviour next. No press is scripted any more, so a dialog would fail the test.
    RemoveStorageAlerts();
    gShown.clear();
    // The defaults write a line or store the number.
    StorageAlertServices().ErrorAlertOS(kAlertContextAllocation, -39);
    EXPECT_TRUE(gShown.empty());
    EXPECT_EQ(gLastError, -39);
    // The memory reserve goes together with the installed alerts.
    EXPECT_EQ(AlertMemoryReserve(), nullptr);
    // Installed again so that the removal in TearDown finds the state that SetUp made.
    InstallStorageAlerts();
}

// A notification request of type 8 with mark 1 and its text, the default sound as a beep; the
// default response removes and frees it when the user answers.
TEST_F(ErrorAlertsTest, NotifyUserInstallsARequestTheUserAnswers) {
    // The count of beeps runs on, so the checks compare with its value at the start.
    const int beeps = kzplat::Beeps();
    NMRecPtr loud = NotifyUser(kztest::PStr("The check has ended."), true, nullptr);
    ASSERT_NE(loud, nullptr);
    EXPECT_EQ(loud->qType, nmType);
    EXPECT_EQ(loud->nmMark, 1);
    EXPECT_EQ(kzplat::Beeps(), beeps + 1);
    // A null text is allowed and is seen as an empty one further down.
    NMRecPtr quiet = NotifyUser(nullptr, false, nullptr);
    ASSERT_NE(quiet, nullptr);
    EXPECT_EQ(kzplat::Beeps(), beeps + 1);
    const auto& seen = kzplat::Notifications();
    // The list of what was seen must have been empty before this test. It is an ASSERT because the
    // two entries are read next.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].text, "The check has ended.");
    EXPECT_EQ(seen[0].mark, 1);
    EXPECT_TRUE(seen[0].sound);
    EXPECT_TRUE(seen[0].response);
    EXPECT_EQ(seen[1].text, "");
    EXPECT_FALSE(seen[1].sound);
    // Taking the quiet request out by hand leaves only the loud one for the answer that follows.
    EXPECT_TRUE(RemoveNotification(quiet));
    EXPECT_EQ(kzplat::InstalledNotificationCount(), 1);
    // The default response frees the loud request here, so the pointer must not be used after this
    // line.
    kzplat::AnswerNotifications();
    EXPECT_EQ(kzplat::InstalledNotificationCount(), 0);
    // A null request is refused with false and does no harm.
    EXPECT_FALSE(RemoveNotification(nullptr));
    // A response of the caller's own stays with the caller: the request stays installed.
    static int answered = 0;
    // The counter is a static local, so the lambda can count without a capture.
    NMRecPtr own = NotifyUser(kztest::PStr("Own."), false, [](NMRecPtr) { ++answered; });
    ASSERT_NE(own, nullptr);
    kzplat::AnswerNotifications();
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(kzplat::InstalledNotificationCount(), 1);
    // The caller has to remove a request with its own response; left installed, it would still be
    // counted after this test.
    EXPECT_TRUE(RemoveNotification(own));
    EXPECT_EQ(kzplat::InstalledNotificationCount(), 0);
}

} // namespace
