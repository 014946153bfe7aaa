// The site's web API session: stored credentials, the API version check, the profile, and the
// notification poll, which keeps its last reply in the per-user file (U_Notification_Store.h).
#pragma once

#include "U_API_Parse.h"
#include "U_Credential_Store.h"
#include "U_Http.h"
#include "U_Refresh_Result.h"
#include "U_Slicer.h"
#include "U_Task.h"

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
// does not accept, or a reply that cannot be read. The poll catches it.
class E_API_Failure : public std::runtime_error {
public:
    explicit E_API_Failure(T_Failure_Reason failure);
    const T_Failure_Reason& Failure() const { return Reason; }

private:
    T_Failure_Reason Reason;
};

class TAPI_Wrapper_DataModule {
public:
    using T_Show_Info = std::function<void(const std::string&)>;

    // Loads the stored user from the open configuration. show_info shows the version-mismatch
    // text and returns once the user has closed it; without one nothing is shown.
    explicit TAPI_Wrapper_DataModule(T_Show_Info show_info = {});
    // The same with other HTTP settings (shorter time-outs for tests), and an event loop to wait
    // for the site on. Without a loop every request blocks.
    TAPI_Wrapper_DataModule(T_Show_Info show_info, T_Http_Settings http_settings,
                            T_Event_Loop* loop = nullptr);
    ~TAPI_Wrapper_DataModule();
    TAPI_Wrapper_DataModule(const TAPI_Wrapper_DataModule&) = delete;
    TAPI_Wrapper_DataModule& operator=(const TAPI_Wrapper_DataModule&) = delete;

    // Takes a new pair; nothing is sent or stored until a refresh brings a changed reply.
    void Set_Login(const std::string& login, const std::string& password);
    // Forgets the user and erases the stored one. Throws E_Ini_Write when the configuration
    // cannot be written; the fields are empty by then, the notification list not yet cleared.
    void Logout();
    std::string Get_Login() const;

    // One poll: version check, notifications, and the stored copy when the site fails. Poll
    // waits for the site on the event loop; Refresh_Notifications is the same poll on a module
    // without one, and returns when it has ended.
    T_Task<T_Refresh_Result> Poll();
    T_Refresh_Result Refresh_Notifications();
    // Why the last poll did not bring the site's reply, or could not keep it; empty when it did.
    const T_Failure_Reason& Last_Failure() const { return Failure; }
    // Set when the poll took a new reply but could not write the notification file; cleared by
    // the next write that succeeds.
    const T_Failure_Reason& Store_Failure() const { return File_Failure; }

    // Shares the current list. A later poll replaces the list rather than changing it, so what
    // a caller holds stays valid and unchanged.
    std::shared_ptr<const T_Notification_Array> Get_Notifications() const;
    void Clear_Notifications();
    // The stored copy of the signed-in user's list, read without a poll and without touching
    // what the poll compares with; empty when there is none. For showing while the site is slow.
    std::shared_ptr<const T_Notification_Array> Read_Stored_Copy() const;
    // Data_Folder + Login + "_notifications.txt"; empty when Login cannot be part of a file
    // name here (empty, "." or "..", holding "/" or NUL, or a file name over NAME_MAX bytes).
    std::string Notifications_File_Name() const;

    // Without an event loop: runs every few tens of milliseconds while a request waits.
    void Set_Wait_Function(std::function<void()> wait);

    // Where the password is kept (cfg.ini or the desktop keyring), and moving it.
    const T_Credential_Store& Credentials() const { return Store; }
    // The stored user name whose password the keyring could not give at start: the user has to
    // type it. Empty otherwise.
    const std::string& Login_Needing_Password() const { return Password_Needed_For; }

    std::string Get_Password() const { return Password; }
    std::string Get_Nickname() const { return Nickname; }
    std::string Get_Email() const { return Email; }
    // The pair in use is the one the configuration holds.
    bool Is_Login_Saved() const { return Login_Saved; }
    std::uint32_t Get_Last_Reply_Hash() const { return Last_Reply_Hash; }

private:
    // ---- Steps of the poll and Logout. Each throws E_API_Failure (or E_Ini_Write) on failure.
    T_Task<T_API_Check_Result> Check_API_Version(bool& Version_OK);
    T_Task<bool> Read_Profile();
    T_Task<> Save_Login();
    // Replaces Notifications with the list the body holds; leaves it as it was when the body is
    // not a JSON array. A large body is read in slices, the event loop running between them.
    T_Task<> Parse_Notifications(std::string_view body, T_Slicer& slicer);

    void DataModuleCreate();
    void DataModuleDestroy();
    void Put_Credentials();
    // A GET whose reply the caller reads (see Accept_Reply).
    T_Task<T_Http_Reply> Request(std::string url, bool profile);
    // Writes the stored copy of the reply; the reason it could not, or an empty one.
    T_Task<T_Failure_Reason> Store_Reply(std::string_view body, T_Slicer& slicer);
    T_Task<T_Refresh_Result> Fall_Back(T_Refresh_Result result);
    struct T_Stored_Copy {
        std::shared_ptr<const T_Notification_Array> List;
        std::uint32_t Hash = 0;
    };
    // With a loop, the copy is decoded and hashed in slices.
    T_Task<std::optional<T_Stored_Copy>> Load_Copy(T_Event_Loop* loop) const;
    // Whether the stored copy may stand in for the pair in use: only for the pair the
    // configuration holds, so that a typed user name alone shows nobody's notifications.
    bool May_Use_Stored_Copy() const;

    T_Event_Loop* Loop = nullptr;
    T_Http_Client IdHTTP1;
    std::shared_ptr<const T_Notification_Array> Notifications;
    std::string Login;
    std::string Password; // in memory only; the configuration holds it encoded
    bool Login_Saved = false;
    std::string Nickname;
    std::string Email;
    std::uint32_t Last_Reply_Hash = 0;

    T_Show_Info Show_Info_Function;
    // The pair last put on IdHTTP1.
    std::string Http_User;
    std::string Http_Password;
    bool Polling = false;
    T_Failure_Reason Failure;
    T_Failure_Reason File_Failure;
    T_Credential_Store Store;
    std::string Password_Needed_For;
};
