#include "U_API_Wrapper.h"

#include "U_Files.h"
#include "U_Ini.h"
#include "U_PW.h"
#include "U_URLs.h"

#include <climits>
#include <cstdint>
#include <sys/stat.h>

namespace {

// The one web API version this client speaks.
constexpr std::int32_t Local_API_Version = 1;

constexpr std::string_view File_Suffix = "_notifications.txt";

bool Is_Regular_File(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

// ---- The session ----------------------------------------------------------------------------

TAPI_Wrapper_DataModule::TAPI_Wrapper_DataModule(std::function<void(const std::string&)> show_info)
    : TAPI_Wrapper_DataModule(std::move(show_info), T_Http_Settings{}) {}

TAPI_Wrapper_DataModule::TAPI_Wrapper_DataModule(std::function<void(const std::string&)> show_info,
                                                 T_Http_Settings http_settings)
    : IdHTTP1(std::move(http_settings)), Show_Info_Function(std::move(show_info)) {
    DataModuleCreate();
}

TAPI_Wrapper_DataModule::~TAPI_Wrapper_DataModule() {
    DataModuleDestroy();
}

void TAPI_Wrapper_DataModule::DataModuleCreate() {
    Clear_Notifications();
    Login_Saved = false;
    Login.clear();
    Password.clear();
    Nickname.clear();
    Email.clear();
    std::string login = Ini_ReadItem(ii_Login);
    if (login.empty())
        return;
    // A user name without a password is not a sign-in, but the profile values still load.
    std::string password = Ini_ReadItem(ii_PW);
    if (!password.empty()) {
        Login = std::move(login);
        Password = std::move(password);
        Login_Saved = true;
    }
    Nickname = Ini_ReadItem(ii_Nickname);
    Email = Ini_ReadItem(ii_Email);
}

void TAPI_Wrapper_DataModule::DataModuleDestroy() {
    Clear_Notifications();
}

void TAPI_Wrapper_DataModule::Set_Login(const std::string& login, const std::string& password) {
    Login = login;
    Password = password;
    Login_Saved = false;
}

void TAPI_Wrapper_DataModule::Logout() {
    Login.clear();
    Password.clear();
    Nickname.clear();
    Email.clear();
    Login_Saved = false;
    Save_Login(); // with Login empty: erases the stored user
    Clear_Notifications();
}

std::string TAPI_Wrapper_DataModule::Get_Login() const {
    return Login;
}

std::shared_ptr<const T_Notification_Array> TAPI_Wrapper_DataModule::Get_Notifications() const {
    return Notifications;
}

void TAPI_Wrapper_DataModule::Clear_Notifications() {
    Notifications = std::make_shared<const T_Notification_Array>();
    Last_Reply_Hash = 0;
}

std::string TAPI_Wrapper_DataModule::Notifications_File_Name() const {
    // The user name is typed input: it must not lead the path out of the data folder.
    if (Login.empty() || Login == "." || Login == ".." ||
        Login.find_first_of(std::string_view("/\0", 2)) != std::string::npos ||
        Login.size() + File_Suffix.size() > NAME_MAX)
        return {};
    return Data_Folder() + Login + std::string(File_Suffix);
}

void TAPI_Wrapper_DataModule::Set_Wait_Function(std::function<void()> wait) {
    IdHTTP1.Set_Wait_Function(std::move(wait));
}

void TAPI_Wrapper_DataModule::Put_Credentials() {
    if (Login == Http_User && Password == Http_Password)
        return;
    IdHTTP1.Set_Credentials(Login, Password);
    Http_User = Login;
    Http_Password = Password;
}

// A GET whose reply the caller reads: any 2xx, and 401 except for the profile, which takes a
// refused login as a failure like any other.
T_Http_Reply TAPI_Wrapper_DataModule::Request(const std::string& url, bool profile) {
    T_Http_Reply reply;
    std::string error;
    if (!IdHTTP1.Get(url, reply, error))
        throw E_API_Failure(url + ": " + error);
    if ((reply.Status >= 200 && reply.Status <= 299) || (reply.Status == 401 && !profile))
        return reply;
    throw E_API_Failure(url + ": status " + std::to_string(reply.Status));
}

T_API_Check_Result TAPI_Wrapper_DataModule::Check_API_Version(bool& Version_OK) {
    Version_OK = false;
    T_Http_Reply reply = Request(API_Version_URL(), false);
    if (reply.Status == 401)
        return ac_Login_Rejected;
    if (reply.Status != 200)
        return ac_Failed;
    std::optional<std::int32_t> version = Parse_API_Version_Body(reply.Body);
    if (!version)
        throw E_API_Failure("the version reply is not JSON");
    if (*version == Local_API_Version)
        Version_OK = true;
    else if (Show_Info_Function)
        Show_Info_Function("Wrong API version.\r\n Local version is " +
                           std::to_string(Local_API_Version) + ", and site version is " +
                           std::to_string(*version) + ".");
    return ac_OK;
}

bool TAPI_Wrapper_DataModule::Read_Profile() {
    T_Http_Reply reply = Request(Profile_URL(), true);
    std::optional<T_Profile> profile = Parse_Profile_Body(reply.Body);
    if (!profile)
        throw E_API_Failure("the profile reply is not JSON");
    Nickname = std::move(profile->Nickname);
    Email = std::move(profile->Email);
    return true;
}

void TAPI_Wrapper_DataModule::Save_Login() {
    if (Login_Saved)
        return;
    if (Login.empty()) {
        Ini_EraseSection(is_Curr_user);
        return;
    }
    Ini_WriteItem(ii_Login, Login);
    Ini_WriteItem(ii_PW, Password);
    // Set before the profile is read, so a failing profile read is not repeated every poll.
    Login_Saved = true;
    if (Read_Profile()) {
        Ini_WriteItem(ii_Nickname, Nickname);
        Ini_WriteItem(ii_Email, Email);
    }
}

void TAPI_Wrapper_DataModule::Parse_Notifications(std::string_view body) {
    std::optional<T_Notification_Array> list = Parse_Notifications_Body(body);
    if (!list)
        throw E_API_Failure("the notifications reply is not a JSON array");
    Notifications = std::make_shared<const T_Notification_Array>(std::move(*list));
}

void TAPI_Wrapper_DataModule::Write_Notifications_File(std::string_view body) {
    std::string path = Notifications_File_Name();
    if (path.empty())
        throw E_API_Failure("the user name cannot be part of a file name");
    std::string content;
    content.reserve(body.size() + 2);
    content.append(body).append("\r\n");
    if (!Write_File_Atomically(path, content, 0600))
        throw E_API_Failure("cannot write " + path);
}

T_Refresh_Result TAPI_Wrapper_DataModule::Refresh_Notifications() {
    // A wait function or the version box may run the event loop, and a timer tick there would
    // start a second poll on the same connection and list; it does nothing instead.
    if (Polling)
        return rr_Failed;
    Polling = true;
    struct T_End_Poll {
        bool& Flag;
        ~T_End_Poll() { Flag = false; }
    } end_poll{Polling};

    if (Login.empty() || Password.empty())
        return rr_No_Login;
    Put_Credentials();
    T_Refresh_Result result = rr_Failed;
    try {
        bool version_ok = false;
        switch (Check_API_Version(version_ok)) {
        case ac_OK:
            if (!version_ok)
                return rr_API_Version_Mismatch;
            break;
        case ac_Login_Rejected:
            return rr_Login_Rejected;
        case ac_Failed:
            return rr_Failed;
        }
        T_Http_Reply reply = Request(Notifications_URL(), false);
        if (reply.Status == 401)
            return rr_Login_Rejected;
        if (reply.Status != 200)
            return rr_Failed;
        // An unchanged reply costs one hash: nothing is decoded, stored or written.
        std::uint32_t hash = FNV1a_Hash(reply.Body);
        if (hash == Last_Reply_Hash)
            return rr_No_Change;
        Parse_Notifications(reply.Body);
        Last_Reply_Hash = hash;
        Save_Login();
        result = rr_New_Data;
        Write_Notifications_File(reply.Body);
        return rr_New_Data;
    } catch (...) {
    }
    return Fall_Back(result);
}

// The stored copy stands in for the site. Without one, or when it cannot be read, the result
// stays what it was when the poll failed; the list and hash then stay as they were.
T_Refresh_Result TAPI_Wrapper_DataModule::Fall_Back(T_Refresh_Result result) {
    try {
        std::string path = Notifications_File_Name();
        if (path.empty() || !Is_Regular_File(path))
            return result;
        std::string text;
        if (!Read_Whole_File(path, text))
            return result;
        // The whole file, not only its first line: a reply with line breaks (pretty-printed
        // JSON) is still a usable copy. Without the line end the writer added, the hash is the
        // reply's own, so the same reply from the site later counts as unchanged.
        if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0)
            text.resize(text.size() - 2);
        std::optional<T_Notification_Array> list = Parse_Notifications_Body(text);
        if (!list)
            return result;
        Notifications = std::make_shared<const T_Notification_Array>(std::move(*list));
        Last_Reply_Hash = FNV1a_Hash(text);
        return rr_Offline_Copy;
    } catch (...) {
        return result;
    }
}
