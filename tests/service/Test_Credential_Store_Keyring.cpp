// The password moving between cfg.ini and a real keyring: gnome-keyring's daemon on the virtual
// desktop's session bus. cfg.ini is checked for the absence and presence of PW.

#include "U_Credential_Store.h"
#include "U_Files.h"
#include "U_Ini.h"
#include "U_PW.h"

#include "Keyring_Daemon.h"
#include "Keyring_Print.h"
#include "Temp_Folder.h"

#include <gtest/gtest.h>

namespace {

// The two escaped bytes are one UTF-8 letter, so every round trip with this password also covers
// non-ASCII text. The second escape ends at the s, which is not a hex digit.
const std::string Password = "Geheim-P\xc3\xa4sswort 9f3k";

std::string Read(const std::string& path) {
    std::string text;
    Read_Whole_File(path, text);
    return text;
}

// The leading newline ties the match to the start of a line: "Login=anna\nPW=..." counts, while a
// longer key that merely ends in PW does not.
bool Has_PW(const std::string& text) {
    return text.find("\nPW=") != std::string::npos;
}

class Credential_Keyring_Test : public ::testing::Test {
protected:
    T_Keyring_Daemon Daemon;
    T_Bus_Monitor Monitor;
    T_Temp_Folder Temp;
    // Members are initialised in the order declared: Data is built from Temp and Cfg from Data, so
    // these three must stay in this order.
    std::string Data = Temp / "data/Fennatrope/";
    std::string Cfg = Data + "cfg.ini";
    T_Credential_Store Store;

    void SetUp() override {
        if (!T_Keyring_Daemon::Bus())
            GTEST_SKIP() << "needs a session bus: run inside the virtual desktop";
        ASSERT_TRUE(Daemon.Start()) << Read(Daemon.Log_Path());
        // Listening starts before the configuration is opened and before any store call, so the
        // recorded calls cover the whole test body.
        ASSERT_TRUE(Monitor.Start());
        Create_Folders(Temp / "program");
        Init_Folders(Temp / "program/", Data);
        Ini_Open();
    }
    void TearDown() override {
        Ini_Close();
        // TearDown also runs after a skipped SetUp. Without a bus the monitor was never started,
        // so its calls are not looked at.
        if (T_Keyring_Daemon::Bus()) {
            // Holds for the locked tests too: the store has to report kr_Locked rather than have
            // the service prompt for an unlock.
            EXPECT_EQ(Prompting_Calls(Monitor.Calls()), std::vector<std::string>{});
        }
    }

    // anna signed in with the keyring on.
    void Sign_In_With_Keyring() {
        ASSERT_TRUE(Store.Set_Keyring_Enabled(true).Done);
        // Saved after the switch, so the password goes to the keyring without having been in
        // cfg.ini first.
        ASSERT_EQ(Store.Save("anna", Password), kr_OK);
    }
};

} // namespace

TEST_F(Credential_Keyring_Test, TurningOnMovesThePasswordAndTheNextStartFindsIt) {
    ASSERT_EQ(Store.Save("anna", Password), kr_OK);
    // Shows that PW was in the file, so its absence further down is the work of the switch.
    ASSERT_TRUE(Has_PW(Read(Cfg)));

    T_Keyring_Switch s = Store.Set_Keyring_Enabled(true);
    EXPECT_TRUE(s.Done);
    EXPECT_EQ(s.Keyring, kr_OK);
    std::string text = Read(Cfg);
    EXPECT_FALSE(Has_PW(text)) << text;
    EXPECT_NE(text.find("Login=anna"), std::string::npos);
    EXPECT_NE(text.find("Keyring=1"), std::string::npos);

    // The next start: the configuration opened again, a new store.
    Ini_Close();
    Ini_Open();
    // A fresh store has nothing remembered from the Save above, and cfg.ini holds no PW, so the
    // password can only come from the keyring.
    T_Stored_Credentials c = T_Credential_Store().Load();
    EXPECT_EQ(c.Status, cl_Loaded);
    EXPECT_EQ(c.Login, "anna");
    EXPECT_EQ(c.Password, Password);
    EXPECT_EQ(c.Keyring, kr_OK);
}

TEST_F(Credential_Keyring_Test, TurningOffBringsThePasswordBackEncodedAndEmptiesTheKeyring) {
    Sign_In_With_Keyring();
    T_Keyring_Switch s = Store.Set_Keyring_Enabled(false);
    EXPECT_TRUE(s.Done);
    EXPECT_EQ(s.Keyring, kr_OK);
    std::string text = Read(Cfg);
    // The newlines on both sides pin the whole line: the value is exactly the encoded password.
    EXPECT_NE(text.find("\nPW=" + PW_Encode(Password) + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Keyring=0"), std::string::npos);
    EXPECT_EQ(T_Keyring_Daemon::Count_Items("user", "anna"), 0);
    EXPECT_EQ(Store.Load().Password, Password);
}

TEST_F(Credential_Keyring_Test, SavingWithTheKeyringOnLeavesNoPasswordAndNoFormerUser) {
    Sign_In_With_Keyring();
    EXPECT_FALSE(Has_PW(Read(Cfg)));
    // There is no Erase between the two users, so Save itself has to remove anna's item when the
    // login changes.
    ASSERT_EQ(Store.Save("bob", "bob's"), kr_OK);
    EXPECT_FALSE(Has_PW(Read(Cfg)));
    EXPECT_EQ(T_Keyring_Daemon::Count_Items("user", "anna"), 0);
    T_Stored_Credentials c = Store.Load();
    EXPECT_EQ(c.Login, "bob");
    EXPECT_EQ(c.Password, "bob's");
}

TEST_F(Credential_Keyring_Test, ALockedKeyringAsksForThePasswordAndKeepsItOutOfTheFile) {
    Sign_In_With_Keyring();
    ASSERT_TRUE(Daemon.Lock());

    T_Stored_Credentials c = Store.Load();
    EXPECT_EQ(c.Status, cl_Password_Needed);
    EXPECT_EQ(c.Login, "anna");
    EXPECT_EQ(c.Password, "");
    EXPECT_EQ(c.Keyring, kr_Locked);

    // The typed password is accepted by the site; the keyring still cannot take it.
    EXPECT_EQ(Store.Save("anna", Password), kr_Locked);
    // Taken after the refused Save, as the state that the refused switch below must leave
    // untouched.
    const std::string text = Read(Cfg);
    EXPECT_FALSE(Has_PW(text)) << text;

    // Turning off would lose the password behind the lock: refused, nothing changes.
    T_Keyring_Switch s = Store.Set_Keyring_Enabled(false);
    EXPECT_FALSE(s.Done);
    EXPECT_EQ(s.Keyring, kr_Locked);
    EXPECT_EQ(Read(Cfg), text);
}

TEST_F(Credential_Keyring_Test, TurningOnWhileLockedChangesNothing) {
    ASSERT_EQ(Store.Save("anna", Password), kr_OK);
    const std::string before = Read(Cfg);
    ASSERT_TRUE(Daemon.Lock());
    T_Keyring_Switch s = Store.Set_Keyring_Enabled(true);
    EXPECT_FALSE(s.Done);
    EXPECT_EQ(s.Keyring, kr_Locked);
    EXPECT_EQ(Read(Cfg), before);
    // The keyring is still locked here, so this password comes from cfg.ini with the setting still
    // off.
    EXPECT_EQ(Store.Load().Password, Password);
}

TEST_F(Credential_Keyring_Test, EraseForgetsTheUserInBothPlaces) {
    Sign_In_With_Keyring();
    EXPECT_EQ(Store.Erase(), kr_OK);
    std::string text = Read(Cfg);
    // The section name itself is gone, so Login went along with the password.
    EXPECT_EQ(text.find("Curr_user"), std::string::npos) << text;
    EXPECT_EQ(T_Keyring_Daemon::Count_Items("user", "anna"), 0);
    // The setting is the user's choice, not the signed-in user's: it stays.
    EXPECT_TRUE(Store.Keyring_Enabled());
    EXPECT_EQ(Store.Load().Status, cl_Nobody);
}

TEST_F(Credential_Keyring_Test, WithTheKeyringOffNothingReachesIt) {
    ASSERT_EQ(Store.Save("anna", Password), kr_OK);
    EXPECT_EQ(Store.Load().Status, cl_Loaded);
    EXPECT_EQ(Store.Erase(), kr_Not_Found);
    for (const std::string& call : Monitor.Calls()) {
        EXPECT_FALSE(call.starts_with("org.freedesktop.Secret.")) << call;
        // Even asking the bus whether the service is present counts as reaching it.
        EXPECT_NE(call, "org.freedesktop.DBus.NameHasOwner");
    }
}
