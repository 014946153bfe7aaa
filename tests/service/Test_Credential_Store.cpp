// Where the password is kept, with no Secret Service to be had: the keyring off (cfg.ini as it
// always was) and the keyring on while the service is missing. The bus address names nothing,
// so a keyring call that should not happen shows as kr_No_Service in a result.

#include "U_Credential_Store.h"
#include "U_Files.h"
#include "U_Ini.h"
#include "U_PW.h"

#include "Keyring_Print.h"
#include "Temp_Folder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

std::string Read(const std::string& path) {
    std::string text;
    Read_Whole_File(path, text);
    return text;
}

class Credential_Store_Test : public ::testing::Test {
protected:
    T_Temp_Folder Temp;
    std::string Data = Temp / "data/Fennatrope/";
    std::string Cfg = Data + "cfg.ini";
    T_Credential_Store Store;

    void SetUp() override {
        ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + Temp / "no-bus").c_str(), 1);
        Create_Folders(Temp / "program");
        Init_Folders(Temp / "program/", Data);
        Ini_Open();
    }
    void TearDown() override { Ini_Close(); }

    void Write(const std::string& text) { ASSERT_TRUE(Write_File_Atomically(Cfg, text, 0600)); }
};

} // namespace

TEST_F(Credential_Store_Test, KeyringOffKeepsTheFileAsItAlwaysWas) {
    EXPECT_FALSE(Store.Keyring_Enabled());
    EXPECT_EQ(Store.Save("anna", "Geheim-P\xc3\xa4sswort"), kr_OK);
    EXPECT_EQ(Read(Cfg),
              "[Curr_user]\nLogin=anna\nPW=" + PW_Encode("Geheim-P\xc3\xa4sswort") + "\n");

    T_Stored_Credentials c = Store.Load();
    EXPECT_EQ(c.Status, cl_Loaded);
    EXPECT_EQ(c.Login, "anna");
    EXPECT_EQ(c.Password, "Geheim-P\xc3\xa4sswort");
    EXPECT_EQ(c.Keyring, kr_OK);

    // A user who never turned the keyring on: erasing does not ask it either.
    EXPECT_EQ(Store.Erase(), kr_Not_Found);
    EXPECT_EQ(Read(Cfg), "");
}

TEST_F(Credential_Store_Test, KeyringOffAUserWithoutPasswordStartsSignedOut) {
    Write("[Curr_user]\nLogin=anna\nNickname=Anna\n");
    T_Stored_Credentials c = Store.Load();
    EXPECT_EQ(c.Status, cl_Nobody);
    EXPECT_EQ(c.Login, "anna");
    EXPECT_EQ(c.Password, "");
}

TEST_F(Credential_Store_Test, TheSettingIsWrittenOnlyWhenItChanges) {
    Write("; by hand\n[Curr_user]\nLogin=anna\n");
    EXPECT_TRUE(Store.Set_Keyring_Enabled(false).Done);
    EXPECT_EQ(Read(Cfg), "; by hand\n[Curr_user]\nLogin=anna\n");
}

TEST_F(Credential_Store_Test, TurningOnWithoutAServiceChangesNothing) {
    for (std::string file :
         {std::string(), "[Curr_user]\nLogin=anna\nPW=" + PW_Encode("pw") + "\n"}) {
        Write(file);
        T_Keyring_Switch s = Store.Set_Keyring_Enabled(true);
        EXPECT_FALSE(s.Done);
        EXPECT_EQ(s.Keyring, kr_No_Service);
        EXPECT_EQ(Read(Cfg), file);
        EXPECT_FALSE(Store.Keyring_Enabled());
    }
}

TEST_F(Credential_Store_Test, KeyringOnWithoutAServiceAsksAndNeverWritesThePassword) {
    Write("[Options]\nKeyring=1\n\n[Curr_user]\nLogin=anna\n");
    T_Stored_Credentials c = Store.Load();
    EXPECT_EQ(c.Status, cl_Password_Needed);
    EXPECT_EQ(c.Login, "anna");
    EXPECT_EQ(c.Password, "");
    EXPECT_EQ(c.Keyring, kr_No_Service);

    EXPECT_EQ(Store.Save("anna", "typed again"), kr_No_Service);
    std::string text = Read(Cfg);
    EXPECT_NE(text.find("Login=anna"), std::string::npos);
    EXPECT_EQ(text.find("PW"), std::string::npos);
    EXPECT_TRUE(Store.Keyring_Enabled());
}

// A switch to the keyring that stopped after storing but before dropping PW, or a PW put back
// by hand: the file's password still signs in.
TEST_F(Credential_Store_Test, KeyringOnAPasswordLeftInTheFileIsUsed) {
    Write("[Options]\nKeyring=1\n\n[Curr_user]\nLogin=anna\nPW=" + PW_Encode("left") + "\n");
    T_Stored_Credentials c = Store.Load();
    EXPECT_EQ(c.Status, cl_Loaded);
    EXPECT_EQ(c.Password, "left");
    EXPECT_EQ(c.Keyring, kr_No_Service);
}

TEST_F(Credential_Store_Test, TurningOffWithoutAServiceGoesAheadOnlyWhenNothingIsLost) {
    // The password is in the unreachable keyring alone: turning off would lose it.
    const std::string only_in_keyring = "[Options]\nKeyring=1\n\n[Curr_user]\nLogin=anna\n";
    Write(only_in_keyring);
    T_Keyring_Switch s = Store.Set_Keyring_Enabled(false);
    EXPECT_FALSE(s.Done);
    EXPECT_EQ(s.Keyring, kr_No_Service);
    EXPECT_EQ(Read(Cfg), only_in_keyring);

    // cfg.ini still holds it: off goes ahead and says the keyring may keep a copy.
    Write("[Options]\nKeyring=1\n\n[Curr_user]\nLogin=anna\nPW=" + PW_Encode("left") + "\n");
    s = Store.Set_Keyring_Enabled(false);
    EXPECT_TRUE(s.Done);
    EXPECT_EQ(s.Keyring, kr_No_Service);
    EXPECT_FALSE(Store.Keyring_Enabled());
    EXPECT_EQ(Store.Load().Password, "left");
}
