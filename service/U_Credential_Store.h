// Where the signed-in user's password is kept: encoded in cfg.ini (item PW), as it always was,
// or in the desktop keyring once the user has turned that on ([Options] Keyring=1). The user
// name stays in cfg.ini either way. Plain C++; no Qt.
//
// With the keyring on, a password never lands in cfg.ini behind the user's back: when the
// keyring is locked, missing or silent, Save says so and Load asks for the password instead.
// A configuration write that fails raises E_Ini_Write, as every write of cfg.ini does.
#pragma once

#include "U_Keyring.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

enum T_Credential_Load : std::uint8_t {
    // No user stored; or, with the keyring off, a user without a stored password (as before
    // the keyring existed: the agent starts signed out).
    cl_Nobody = 0,
    cl_Loaded = 1,
    // Keyring on: the user is stored but the keyring cannot give the password now (locked,
    // absent, silent, or it never received it). The login panel asks for it.
    cl_Password_Needed = 2
};

struct T_Stored_Credentials {
    T_Credential_Load Status = cl_Nobody;
    // The stored user name, also when the password is missing.
    std::string Login;
    // Set with cl_Loaded only.
    std::string Password;
    // What the keyring answered when it was asked; kr_OK when it was not.
    T_Keyring_Result Keyring = kr_OK;
};

struct T_Keyring_Switch {
    // The setting is now as asked. When false, nothing changed: neither the setting nor where
    // the password is.
    bool Done = false;
    // What the keyring answered. With Done, anything but kr_OK means that a copy of the
    // password stayed in the keyring (it could not be erased).
    T_Keyring_Result Keyring = kr_OK;
};

class T_Credential_Store {
public:
    explicit T_Credential_Store(
        std::chrono::milliseconds keyring_timeout = Keyring_Default_Timeout);

    // Off unless the user turned it on: a file without the key reads as off.
    bool Keyring_Enabled() const;

    // The stored user and password, from cfg.ini or from the keyring. A password still in
    // cfg.ini while the keyring is on (a switch interrupted halfway, an edit by hand) is used
    // when the keyring has none to give.
    T_Stored_Credentials Load() const;

    // Stores a pair the site has accepted. Keyring off: items Login and PW, exactly as before.
    // Keyring on: the password goes to the keyring and item Login is written without PW; a
    // previous user's keyring item is removed. Anything but kr_OK means the password is stored
    // nowhere (the user name is), so the next start will ask for it: tell the user why.
    T_Keyring_Result Save(std::string_view login, std::string_view password) const;

    // Forgets the stored user in both places: the keyring item (when the keyring was ever
    // turned on) and the whole Curr_user section. kr_OK or kr_Not_Found: nothing is left;
    // anything else: the keyring kept its copy.
    T_Keyring_Result Erase() const;

    // Moves a stored password to the keyring (on: store it there, then drop PW) or back to
    // cfg.ini in encoded form (off: write PW, then erase the keyring item). The setting is
    // written only here, and only when it changes. Turning it on needs a Secret Service even
    // when no password is stored yet.
    T_Keyring_Switch Set_Keyring_Enabled(bool enabled) const;

private:
    std::chrono::milliseconds Timeout;
};
