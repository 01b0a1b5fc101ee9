// A structure whose modules cannot be used is refused with its message of list 444 in the
// attention alert: from the database files through the shell's alert to the dialog on its form,
// closed by its OK button.
#include <gtest/gtest.h>
#include <kzmac/Resources.h>

#include <string>
#include <vector>

#include "ApplicationResources.h"
#include "Bytes.h"
#include "DialKzFixture.h"
#include "DialogPresses.h"
#include "PascalStrings.h"
#include "ShellTestSupport.h"
#include "TempFolder.h"
#include "dbfiles/DatabasePaths.h"
#include "dbfiles/DbFilesServices.h"
#include "dbfiles/PseudoResManager.h"
#include "dbfiles/PseudoResources.h"
#include "dbfiles/StructureModules.h"
#include "dialogs/DialKzEngine.h"
#include "dialogs/FormDialogs.h"
#include "shell/globals/ConfirmMessages.h"

namespace {

struct Shown {
    std::string form, mess0;
};
std::vector<Shown> gShown;

class ModuleRefusalTest : public kztest::DialKzFixture {
protected:
    void SetUp() override {
        DialKzFixture::SetUp();
        gShown.clear();
        InstallShellDbFilesServices();
        InstallDialogShellServices();
        // The user reads the alert and closes it.
        presses.Observe([](DialKzRecord* dialog, const std::string&) {
            gShown.push_back(
                {std::string(reinterpret_cast<const char*>(dialog->name + 1), dialog->name[0]),
                 kzdialogtest::DialogString(dialog, "mess0")});
        });
        CreatePseudoResManager();
    }
    void TearDown() override {
        DbFilesLanguage().DisposeModules();
        ResetPseudoResources();
        RemoveDialogShellServices();
        RemoveShellDbFilesServices();
        DialKzFixture::TearDown();
    }
    static std::string Item(int16_t item) {
        Str255 text;
        GetIndString(text, kModuleMessagesListId, item);
        return kztest::PascalText(text);
    }
    kztest::TempFolder fFolder{"refusal"};
    kzdialogtest::DialogPresses presses;
};

TEST_F(ModuleRefusalTest, ACraftedModuleCountIsRefusedWithTheDamagedMessage) {
    FSSpec spec;
    // The file is made next: fnfErr is expected
    (void)MakeFSSpecFromPath(fFolder.Colon("Structure").c_str(), &spec, false);
    const int16_t ref = PseudoCreateResFile(&spec, 0x4B7A3036, 0x42415335);
    ASSERT_GT(ref, 0);
    // A version-512 module whose first object list claims 2^31 entries.
    PseudoAddResource(kztest::NewHandleWith(kztest::Hex("00 0200 00000000 00000000 00000000 "
                                                        "00000000 00000000 00000000 00000000 "
                                                        "80000000")),
                      0x4D4F4434, 128);
    ASSERT_TRUE(PseudoUpdateResFile(ref));
    presses.Press("attention", {"bAccept"});
    EXPECT_EQ(kModulesDamaged, LoadStructureModules());
    ASSERT_EQ(1u, gShown.size());
    EXPECT_EQ("attention", gShown[0].form);
    EXPECT_FALSE(Item(kModuleDamagedMessageItem).empty());
    EXPECT_EQ(Item(kModuleDamagedMessageItem), gShown[0].mess0);
}

TEST_F(ModuleRefusalTest, ModulesOfTheRightVersionShowNothing) {
    FSSpec spec;
    // The file is made next: fnfErr is expected
    (void)MakeFSSpecFromPath(fFolder.Colon("Structure").c_str(), &spec, false);
    ASSERT_GT(PseudoCreateResFile(&spec, 0x4B7A3036, 0x42415335), 0);
    PseudoAddResource(kztest::NewHandleWith(kztest::Hex("00 0200")), 0x4D4F4434, 128);
    EXPECT_EQ(kModulesLoaded, LoadStructureModules());
    EXPECT_TRUE(gShown.empty());
}

} // namespace
