#include "U_Credential_Store.h"

#include "U_Ini.h"

namespace {

constexpr const char* Keyring_Key = "Keyring";

const char* Options_Section() {
    return Ini_Sections.at(is_Options);
}

void Drop_Stored_Password() {
    const T_Ini_Item& pw = Ini_Items.at(ii_PW);
    Ini_Delete_Key(Ini_Sections.at(pw.Section), pw.Key);
}

// The key exists once the user has turned the keyring on, whatever its value now: only then
// can the keyring hold one of the agent's passwords.
bool Keyring_Ever_Used() {
    return !Ini_Read_String(Options_Section(), Keyring_Key, "").empty();
}

} // namespace

T_Credential_Store::T_Credential_Store(std::chrono::milliseconds keyring_timeout)
    : Timeout(keyring_timeout) {}

bool T_Credential_Store::Keyring_Enabled() const {
    return Ini_Read_Bool(Options_Section(), Keyring_Key, false);
}

T_Stored_Credentials T_Credential_Store::Load() const {
    T_Stored_Credentials c;
    c.Login = Ini_ReadItem(ii_Login);
    if (c.Login.empty())
        return c;
    std::string in_file = Ini_ReadItem(ii_PW);
    if (Keyring_Enabled()) {
        c.Keyring = Keyring_Lookup(c.Login, c.Password, Timeout);
        if (c.Keyring == kr_OK && !c.Password.empty()) {
            c.Status = cl_Loaded;
            return c;
        }
        c.Password.clear();
        if (in_file.empty()) {
            c.Status = cl_Password_Needed;
            return c;
        }
    }
    if (!in_file.empty()) {
        c.Status = cl_Loaded;
        c.Password = std::move(in_file);
    }
    return c;
}

T_Keyring_Result T_Credential_Store::Save(std::string_view login, std::string_view password) const {
    if (!Keyring_Enabled()) {
        Ini_WriteItem(ii_Login, login);
        Ini_WriteItem(ii_PW, password);
        return kr_OK;
    }
    std::string previous = Ini_ReadItem(ii_Login);
    if (!previous.empty() && previous != login)
        Keyring_Erase(previous, Timeout);
    T_Keyring_Result stored = Keyring_Store(login, password, Timeout);
    // The user name is kept even when the keyring refused the password, so that the next start
    // can ask for the password of that user. A PW of before is never the new pair's.
    Ini_WriteItem(ii_Login, login);
    Drop_Stored_Password();
    return stored;
}

T_Keyring_Result T_Credential_Store::Erase() const {
    std::string login = Ini_ReadItem(ii_Login);
    T_Keyring_Result erased = kr_Not_Found;
    if (!login.empty() && Keyring_Ever_Used())
        erased = Keyring_Erase(login, Timeout);
    Ini_EraseSection(is_Curr_user);
    return erased;
}

T_Keyring_Switch T_Credential_Store::Set_Keyring_Enabled(bool enabled) const {
    if (Keyring_Enabled() == enabled)
        return {true, kr_OK};
    const std::string login = Ini_ReadItem(ii_Login);
    const std::string in_file = Ini_ReadItem(ii_PW);

    if (enabled) {
        // The order keeps the password somewhere at every step: a stop between two of them
        // leaves it in both places, never in neither.
        const bool move = !login.empty() && !in_file.empty();
        T_Keyring_Result r =
            move ? Keyring_Store(login, in_file, Timeout) : Keyring_Available(Timeout);
        if (r != kr_OK)
            return {false, r};
        Ini_Write_Bool(Options_Section(), Keyring_Key, true);
        if (move)
            Drop_Stored_Password();
        return {true, kr_OK};
    }

    if (login.empty()) {
        Ini_Write_Bool(Options_Section(), Keyring_Key, false);
        return {true, kr_OK};
    }
    std::string password;
    T_Keyring_Result found = Keyring_Lookup(login, password, Timeout);
    if (found == kr_OK && !password.empty()) {
        Ini_WriteItem(ii_PW, password);
        Ini_Write_Bool(Options_Section(), Keyring_Key, false);
        T_Keyring_Result erased = Keyring_Erase(login, Timeout);
        return {true, erased == kr_Not_Found ? kr_OK : erased};
    }
    // The keyring cannot give the password back. Turning off then only goes ahead when nothing
    // is lost: the keyring has none, or cfg.ini still holds one.
    if (found != kr_OK && found != kr_Not_Found && in_file.empty())
        return {false, found};
    Ini_Write_Bool(Options_Section(), Keyring_Key, false);
    return {true, found == kr_Not_Found ? kr_OK : found};
}
