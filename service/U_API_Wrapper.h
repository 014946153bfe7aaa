// The site's web API session: stored credentials, the API version check, the profile, and the
// notification poll with its per-user store.
#pragma once

#include "U_API_Parse.h"
#include "U_Http.h"
#include "U_Refresh_Result.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

enum T_API_Check_Result : std::uint8_t { ac_OK = 0, ac_Login_Rejected = 1, ac_Failed = 2 };

// ---- The session ----------------------------------------------------------------------------

// What ends an operation of the session early: a failed exchange, a final status the request
// does not accept, or a reply that cannot be read. Refresh_Notifications catches it.
class E_API_Failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TAPI_Wrapper_DataModule {
public:
    // Loads the stored user from the open configuration. show_info shows the version-mismatch
    // text and returns once the user has closed it; without one nothing is shown.
    explicit TAPI_Wrapper_DataModule(std::function<void(const std::string&)> show_info = {});
    // The same with other HTTP settings (shorter time-outs for tests).
    TAPI_Wrapper_DataModule(std::function<void(const std::string&)> show_info,
                            T_Http_Settings http_settings);
    ~TAPI_Wrapper_DataModule();
    TAPI_Wrapper_DataModule(const TAPI_Wrapper_DataModule&) = delete;
    TAPI_Wrapper_DataModule& operator=(const TAPI_Wrapper_DataModule&) = delete;

    // Takes a new pair; nothing is sent or stored until a refresh brings a changed reply.
    void Set_Login(const std::string& login, const std::string& password);
    // Forgets the user and erases the stored one. Throws E_Ini_Write when the configuration
    // cannot be written; the fields are empty by then, the notification list not yet cleared.
    void Logout();
    std::string Get_Login() const;

    // One poll: version check, notifications, and the stored copy when the site fails.
    T_Refresh_Result Refresh_Notifications();
    // Shares the current list. A later poll replaces the list rather than changing it, so what
    // a caller holds stays valid and unchanged.
    std::shared_ptr<const T_Notification_Array> Get_Notifications() const;
    void Clear_Notifications();
    // Data_Folder + Login + "_notifications.txt"; empty when Login cannot be part of a file
    // name here (empty, "." or "..", holding "/" or NUL, or a file name over NAME_MAX bytes).
    std::string Notifications_File_Name() const;

    // Runs every few tens of milliseconds while a request waits.
    void Set_Wait_Function(std::function<void()> wait);

    // ---- Used by the poll and Logout. Each throws E_API_Failure (or E_Ini_Write) on failure.
    T_API_Check_Result Check_API_Version(bool& Version_OK);
    bool Read_Profile();
    void Save_Login();
    // Replaces Notifications with the list the body holds; leaves it as it was when the body is
    // not a JSON array.
    void Parse_Notifications(std::string_view body);

    // ---- Fields
    T_Http_Client IdHTTP1;
    std::shared_ptr<const T_Notification_Array> Notifications;
    std::string Login;
    std::string Password; // in memory only; the configuration holds it encoded
    bool Login_Saved = false;
    std::string Nickname;
    std::string Email;
    std::uint32_t Last_Reply_Hash = 0;

private:
    void DataModuleCreate();
    void DataModuleDestroy();
    void Put_Credentials();
    T_Http_Reply Request(const std::string& url, bool profile);
    void Write_Notifications_File(std::string_view body);
    T_Refresh_Result Fall_Back(T_Refresh_Result result);

    std::function<void(const std::string&)> Show_Info_Function;
    // The pair last put on IdHTTP1.
    std::string Http_User;
    std::string Http_Password;
    bool Polling = false;
};
