// The desktop keyring: the signed-in user's password kept by the session's Secret Service
// (gnome-keyring, KWallet and others) instead of cfg.ini. Plain C++ on libsecret; no Qt.
//
// Every call waits at most its time-out, whatever the service or the bus does: a slow or
// stopped service gives kr_Timed_Out, never a hang. The wait runs a private GLib main context,
// so nothing else of the program (Qt's event loop included) runs meanwhile.
//
// Nothing here unlocks a keyring or shows a prompt: a locked keyring is reported as kr_Locked
// and the caller asks the user for the password instead. Passwords are never logged.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

enum T_Keyring_Result : std::uint8_t {
    kr_OK = 0,         // done; for a look-up: the password was found
    kr_Not_Found = 1,  // the keyring holds no password for that user
    kr_Locked = 2,     // the password (or the keyring it would go to) is locked
    kr_No_Service = 3, // no session bus, or no Secret Service on it
    kr_Timed_Out = 4,  // the bus or the service did not answer in time
    kr_Failed = 5      // any other refusal (no default keyring, a D-Bus error, a bad user name)
};

// Items carry the schema "org.fennatrope.Agent" and one attribute, "user".
inline constexpr const char* Keyring_Schema_Name = "org.fennatrope.Agent";

// Long enough for a service that D-Bus has to start first; short enough to keep the window
// responsive when the service hangs.
inline constexpr std::chrono::milliseconds Keyring_Default_Timeout{3000};

// kr_OK when a Secret Service owns its bus name or can be started by the bus, else
// kr_No_Service (or kr_Timed_Out).
T_Keyring_Result Keyring_Available(std::chrono::milliseconds timeout = Keyring_Default_Timeout);

// Stores (or replaces) the password of user in the default keyring. kr_Locked when that keyring
// is locked, kr_Failed when the service has no default keyring: creating one would prompt.
T_Keyring_Result Keyring_Store(std::string_view user, std::string_view password,
                               std::chrono::milliseconds timeout = Keyring_Default_Timeout);

// On kr_OK, password holds the stored bytes; otherwise it is left empty.
T_Keyring_Result Keyring_Lookup(std::string_view user, std::string& password,
                                std::chrono::milliseconds timeout = Keyring_Default_Timeout);

// Removes every item of user. kr_Not_Found when there was none; kr_Locked when an item could
// not be removed because its keyring is locked (the unlocked ones are removed all the same).
T_Keyring_Result Keyring_Erase(std::string_view user,
                               std::chrono::milliseconds timeout = Keyring_Default_Timeout);

// A short English phrase for logs: "locked", "no Secret Service", ...; the desktop shows it
// through Translate with the context "Keyring".
const char* Keyring_Result_Text(T_Keyring_Result result);
