// The keyring against a real Secret Service: gnome-keyring's daemon on the virtual desktop's
// session bus, unlocked, locked, stopped dead and absent.

#include "U_Files.h"
#include "U_Keyring.h"

#include "Keyring_Daemon.h"
#include "Keyring_Print.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace std::chrono_literals;

// Used just to add the daemon's log to the message of a failed assertion; no check depends on the
// text.
std::string Read(const std::string& path) {
    std::string text;
    Read_Whole_File(path, text);
    return text;
}

class Keyring_Test : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the monitor goes first and the daemon after it.
    T_Keyring_Daemon Daemon;
    T_Bus_Monitor Monitor;

    void SetUp() override {
        if (!T_Keyring_Daemon::Bus())
            GTEST_SKIP() << "needs a session bus: run inside the virtual desktop";
        // A fatal assertion in SetUp keeps the test body from running, so no test meets a
        // half-started daemon. The monitor starts second, once the daemon is up.
        ASSERT_TRUE(Daemon.Start()) << Read(Daemon.Log_Path());
        ASSERT_TRUE(Monitor.Start());
    }

    // Whatever a test did, nothing asked the user for anything.
    void TearDown() override {
        // GoogleTest calls TearDown even when SetUp skipped the test. Without this check the count
        // below would fail for a monitor that was never started.
        if (!T_Keyring_Daemon::Bus())
            return;
        std::vector<std::string> calls = Monitor.Calls();
        // An empty list of prompting calls proves something only if the monitor was listening; a
        // recorded GetId call shows that it was.
        EXPECT_GT(std::count(calls.begin(), calls.end(), "org.freedesktop.DBus.GetId"), 0)
            << "the monitor saw nothing";
        EXPECT_EQ(Prompting_Calls(calls), std::vector<std::string>{});
    }
};

} // namespace

TEST_F(Keyring_Test, PasswordsRoundTripByteForByte) {
    std::string password;
    EXPECT_EQ(Keyring_Available(), kr_OK);
    // A running service without an item gives kr_Not_Found, which callers can tell from
    // kr_No_Service.
    EXPECT_EQ(Keyring_Lookup("anna", password), kr_Not_Found);

    // Every byte must come back: non-ASCII, spaces, a NUL and bytes that are not UTF-8.
    const std::string cases[] = {
        "demo",
        "Geheim-P\xc3\xa4sswort 9f3k",
        " leading and \"quoted\" ",
        std::string("nul\0inside\xff\xfe", 12),
        std::string(4000, 'x') + "end",
    };
    // All cases share one user, so from the second on each Store also replaces an older password.
    // The length 12 in the fourth case counts 3 letters, the NUL, 6 letters and 2 bytes; without
    // it the string would end at the NUL.
    for (const std::string& p : cases) {
        // The cut to 20 bytes keeps the 4003-byte case from flooding the message.
        ASSERT_EQ(Keyring_Store("anna", p), kr_OK) << p.substr(0, 20);
        EXPECT_EQ(Keyring_Lookup("anna", password), kr_OK);
        EXPECT_EQ(password, p);
    }
}

TEST_F(Keyring_Test, StoringAgainReplacesTheOneItemOfTheUser) {
    ASSERT_EQ(Keyring_Store("anna", "first"), kr_OK);
    ASSERT_EQ(Keyring_Store("anna", "second"), kr_OK);
    std::string password;
    EXPECT_EQ(Keyring_Lookup("anna", password), kr_OK);
    EXPECT_EQ(password, "second");
    // The lookup alone could return the newer of two items; the count rules out a leftover
    // "first".
    EXPECT_EQ(T_Keyring_Daemon::Count_Items("user", "anna"), 1);
    // Other programs (a keyring manager, secret-tool) find the item by the agent's schema.
    EXPECT_EQ(T_Keyring_Daemon::Count_Items("xdg:schema", Keyring_Schema_Name), 1);
}

TEST_F(Keyring_Test, UsersAreKeptApartAndErasedOneByOne) {
    ASSERT_EQ(Keyring_Store("anna", "anna's"), kr_OK);
    ASSERT_EQ(Keyring_Store("bob", "bob's"), kr_OK);
    EXPECT_EQ(Keyring_Erase("anna"), kr_OK);
    EXPECT_EQ(Keyring_Erase("anna"), kr_Not_Found);

    // Starts non-empty so that the check for "" shows the failed lookup clearing it.
    std::string password = "stale";
    EXPECT_EQ(Keyring_Lookup("anna", password), kr_Not_Found);
    EXPECT_EQ(password, "");
    EXPECT_EQ(Keyring_Lookup("bob", password), kr_OK);
    EXPECT_EQ(password, "bob's");
}

// The monitor of the fixture shows that nothing tried to unlock.
TEST_F(Keyring_Test, ALockedKeyringIsReportedAndLeftLocked) {
    ASSERT_EQ(Keyring_Store("anna", "secret"), kr_OK);
    ASSERT_TRUE(Daemon.Lock());

    std::string password;
    // Availability is about the service, not the lock, so it stays kr_OK here.
    EXPECT_EQ(Keyring_Available(), kr_OK);
    EXPECT_EQ(Keyring_Lookup("anna", password), kr_Locked);
    EXPECT_EQ(password, "");
    // Both kinds of store must be refused: replacing anna's item and creating one for bob.
    EXPECT_EQ(Keyring_Store("anna", "other"), kr_Locked);
    EXPECT_EQ(Keyring_Store("bob", "other"), kr_Locked);
    EXPECT_EQ(Keyring_Erase("anna"), kr_Locked);

    // Nothing was added or removed behind the lock.
    EXPECT_EQ(T_Keyring_Daemon::Count_Items("user", "anna"), 1);
    EXPECT_EQ(T_Keyring_Daemon::Count_Items("user", "bob"), 0);
    EXPECT_EQ(Keyring_Lookup("anna", password), kr_Locked);
}

TEST_F(Keyring_Test, AStoppedServiceCostsOnlyTheTimeOut) {
    ASSERT_EQ(Keyring_Store("anna", "secret"), kr_OK);
    // The item was stored while the daemon still answered, so there is something to find after the
    // thaw.
    Daemon.Freeze();
    std::string password;
    EXPECT_EQ(Keyring_Lookup("anna", password, 300ms), kr_Timed_Out);
    EXPECT_EQ(password, "");
    EXPECT_EQ(Keyring_Store("anna", "other", 300ms), kr_Timed_Out);
    EXPECT_EQ(Keyring_Erase("anna", 300ms), kr_Timed_Out);

    // The abandoned calls leave nothing behind that spoils the next one.
    Daemon.Thaw();
    // Neither the timed-out Store of "other" nor the timed-out Erase may take effect late: the
    // item still exists and still holds "secret".
    EXPECT_EQ(Keyring_Lookup("anna", password), kr_OK);
    EXPECT_EQ(password, "secret");
}

TEST(Keyring_Absent, EveryCallSaysThereIsNoService) {
    if (!T_Keyring_Daemon::Bus())
        GTEST_SKIP() << "needs a session bus: run inside the virtual desktop";
    // A precondition: with a service already on this bus the calls below would reach it and
    // kr_No_Service could not be expected.
    ASSERT_FALSE(T_Keyring_Daemon::Service_Owned());
    std::string password;
    EXPECT_EQ(Keyring_Available(), kr_No_Service);
    EXPECT_EQ(Keyring_Lookup("anna", password), kr_No_Service);
    EXPECT_EQ(Keyring_Store("anna", "secret"), kr_No_Service);
    EXPECT_EQ(Keyring_Erase("anna"), kr_No_Service);
}

TEST(Keyring_Absent, AServiceThatWentAwayIsNoLongerThere) {
    if (!T_Keyring_Daemon::Bus())
        GTEST_SKIP() << "needs a session bus: run inside the virtual desktop";
    {
        // The inner block ends the daemon's life before the lookup. The successful Store has made
        // the keyring code talk to a live service first, so anything it kept from that must not
        // hide the loss.
        T_Keyring_Daemon daemon;
        ASSERT_TRUE(daemon.Start()) << Read(daemon.Log_Path());
        ASSERT_EQ(Keyring_Store("anna", "secret"), kr_OK);
    }
    std::string password;
    EXPECT_EQ(Keyring_Lookup("anna", password), kr_No_Service);
}
