// The keyring without a usable session bus: none named, one named that is not there, and one
// that takes the connection and never answers. Each test runs in a process of its own, so the
// bus address it sets is the one GLib sees.

#include "U_Keyring.h"

#include "Keyring_Print.h"
#include "Temp_Folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

void Expect_Every_Call(T_Keyring_Result expected, std::chrono::milliseconds timeout) {
    std::string password = "stale";
    EXPECT_EQ(Keyring_Available(timeout), expected);
    EXPECT_EQ(Keyring_Lookup("anna", password, timeout), expected);
    EXPECT_EQ(password, "");
    EXPECT_EQ(Keyring_Store("anna", "secret", timeout), expected);
    EXPECT_EQ(Keyring_Erase("anna", timeout), expected);
}

} // namespace

TEST(Keyring_Bus, NoBusNamedMeansNoService) {
    T_Temp_Folder runtime; // holds no "bus" socket
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    ::setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
    Expect_Every_Call(kr_No_Service, Keyring_Default_Timeout);
}

TEST(Keyring_Bus, ABusThatIsNotThereMeansNoService) {
    T_Temp_Folder temp;
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + temp / "no-bus").c_str(), 1);
    Expect_Every_Call(kr_No_Service, Keyring_Default_Timeout);
}

// The kernel completes the connection from the listen queue; nobody ever answers the
// handshake, as with a bus daemon that hangs.
TEST(Keyring_Bus, ASilentBusCostsOnlyTheTimeOut) {
    T_Temp_Folder temp;
    const std::string path = temp / "silent-bus";
    int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof(address.sun_path));
    path.copy(address.sun_path, path.size());
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(listener, 16), 0);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + path).c_str(), 1);
    Expect_Every_Call(kr_Timed_Out, 300ms);
    ::close(listener);
}

TEST(Keyring_Bus, UserNamesTheBusCannotCarryAreRefusedBeforeAnyCall) {
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    std::string password;
    for (std::string user : {std::string(), std::string("bad\xff"), std::string("nul\0in", 6)}) {
        EXPECT_EQ(Keyring_Store(user, "secret"), kr_Failed);
        EXPECT_EQ(Keyring_Lookup(user, password), kr_Failed);
        EXPECT_EQ(Keyring_Erase(user), kr_Failed);
    }
}
