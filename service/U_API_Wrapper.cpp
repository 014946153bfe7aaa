#include "U_API_Wrapper.h"

#include "U_Ini.h"
#include "U_Log.h"
#include "U_Notification_Store.h"
#include "U_PW.h"
#include "U_Tr.h"
#include "U_URLs.h"

#include <cstdint>

namespace {

// The one web API version this client speaks.
constexpr std::int32_t Local_API_Version = 1;

// The work on a changed reply goes in steps of this many elements or bytes, each well under a
// millisecond; between two steps the slice may give the event loop its turn.
constexpr std::size_t Elements_Per_Step = 64;
constexpr std::size_t Bytes_Per_Step = 256 * 1024;

// FNV1a_Hash of a reply, in steps between which the slice may give the loop its turn.
T_Task<std::uint32_t> Hash_In_Slices(std::string_view body, T_Slicer& slicer) {
    std::uint32_t hash = FNV1a_Hash({});
    for (;;) {
        hash = FNV1a_Hash_Continued(hash, body.substr(0, Bytes_Per_Step));
        if (body.size() <= Bytes_Per_Step)
            co_return hash;
        body.remove_prefix(Bytes_Per_Step);
        T_Slicer::T_Pause pause = slicer.Pause();
        co_await pause;
    }
}

// Parse_Notifications_Body in steps between which the slice may give the loop its turn.
T_Task<std::optional<T_Notification_Array>> Read_In_Slices(std::string_view body,
                                                           T_Slicer& slicer) {
    T_Notifications_Reading reading(body);
    while (!reading.Step(Elements_Per_Step)) {
        T_Slicer::T_Pause pause = slicer.Pause();
        co_await pause;
    }
    co_return reading.Take_Result();
}

} // namespace

// ---- The session ----------------------------------------------------------------------------

E_API_Failure::E_API_Failure(T_Failure_Reason failure)
    : std::runtime_error(failure.Detail), Reason(std::move(failure)) {}

TAPI_Wrapper_DataModule::TAPI_Wrapper_DataModule(T_Show_Info show_info)
    : TAPI_Wrapper_DataModule(std::move(show_info), T_Http_Settings{}) {}

TAPI_Wrapper_DataModule::TAPI_Wrapper_DataModule(T_Show_Info show_info,
                                                 T_Http_Settings http_settings, T_Event_Loop* loop)
    : Loop(loop), IdHTTP1(std::move(http_settings), loop),
      Show_Info_Function(std::move(show_info)) {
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
    if (Ini_ReadItem(ii_Login).empty())
        return;
    // A user name without a password is not a sign-in, but the profile values still load.
    T_Stored_Credentials stored = Store.Load();
    if (stored.Status == cl_Loaded) {
        Login = std::move(stored.Login);
        Password = std::move(stored.Password);
        Login_Saved = true;
    } else if (stored.Status == cl_Password_Needed) {
        Password_Needed_For = std::move(stored.Login);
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
    // With Login empty this only erases the stored user: nothing waits for the site.
    T_Task<> erase = Save_Login();
    erase.Result();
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
    return Notifications_File_Path(Login);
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
T_Task<T_Http_Reply> TAPI_Wrapper_DataModule::Request(std::string url, bool profile) {
    T_Http_Client::T_Fetch fetch = IdHTTP1.Fetch(url);
    T_Http_Result result = co_await fetch;
    if (!result.Ok) {
        result.Failure.Detail = url + ": " + result.Failure.Detail;
        throw E_API_Failure(std::move(result.Failure));
    }
    const long status = result.Reply.Status;
    if ((status >= 200 && status <= 299) || (status == 401 && !profile))
        co_return std::move(result.Reply);
    throw E_API_Failure(
        {T_Failure_Kind::Http_Status, status, url + ": status " + std::to_string(status)});
}

T_Task<T_API_Check_Result> TAPI_Wrapper_DataModule::Check_API_Version(bool& Version_OK) {
    Version_OK = false;
    T_Task<T_Http_Reply> request = Request(API_Version_URL(), false);
    T_Http_Reply reply = co_await request;
    if (reply.Status == 401)
        co_return ac_Login_Rejected;
    if (reply.Status != 200) {
        Failure = {T_Failure_Kind::Http_Status, reply.Status, "version reply without content"};
        co_return ac_Failed;
    }
    std::optional<std::int32_t> version = Parse_API_Version_Body(reply.Body);
    if (!version)
        throw E_API_Failure({T_Failure_Kind::Bad_Reply, 0, "the version reply is not JSON"});
    if (*version == Local_API_Version)
        Version_OK = true;
    else if (Show_Info_Function)
        Show_Info_Function(Fill_Args(
            Translate("TAPI_Wrapper_DataModule", "Wrong API version.\r\n Local version is %1, and "
                                                 "site version is %2."),
            {std::to_string(Local_API_Version), std::to_string(*version)}));
    co_return ac_OK;
}

T_Task<bool> TAPI_Wrapper_DataModule::Read_Profile() {
    T_Task<T_Http_Reply> request = Request(Profile_URL(), true);
    T_Http_Reply reply = co_await request;
    std::optional<T_Profile> profile = Parse_Profile_Body(reply.Body);
    if (!profile)
        throw E_API_Failure({T_Failure_Kind::Bad_Reply, 0, "the profile reply is not JSON"});
    Nickname = std::move(profile->Nickname);
    Email = std::move(profile->Email);
    co_return true;
}

T_Task<> TAPI_Wrapper_DataModule::Save_Login() {
    if (Login_Saved)
        co_return;
    if (Login.empty()) {
        Store.Erase();
        co_return;
    }
    // A keyring that refuses the password keeps nothing; the next start asks for it.
    Store.Save(Login, Password);
    Password_Needed_For.clear();
    // Set before the profile is read, so a failing profile read is not repeated every poll.
    Login_Saved = true;
    T_Task<bool> profile = Read_Profile();
    if (co_await profile) {
        Ini_WriteItem(ii_Nickname, Nickname);
        Ini_WriteItem(ii_Email, Email);
    }
}

T_Task<> TAPI_Wrapper_DataModule::Parse_Notifications(std::string_view body, T_Slicer& slicer) {
    T_Task<std::optional<T_Notification_Array>> read = Read_In_Slices(body, slicer);
    std::optional<T_Notification_Array> list = co_await read;
    if (!list)
        throw E_API_Failure(
            {T_Failure_Kind::Bad_Reply, 0, "the notifications reply is not a JSON array"});
    Notifications = std::make_shared<const T_Notification_Array>(std::move(*list));
}

T_Task<T_Failure_Reason> TAPI_Wrapper_DataModule::Store_Reply(std::string_view body,
                                                              T_Slicer& slicer) {
    std::string path = Notifications_File_Name();
    if (path.empty())
        co_return T_Failure_Reason{T_Failure_Kind::Unwritable, 0,
                                   "the user name cannot be part of a file name"};
    T_Task<T_Failure_Reason> write = Write_Notifications_File(std::move(path), body, slicer, Loop);
    T_Failure_Reason failure = co_await write;
    co_return failure;
}

T_Refresh_Result TAPI_Wrapper_DataModule::Refresh_Notifications() {
    // Without an event loop every wait inside the poll has ended by the time it returns.
    T_Task<T_Refresh_Result> poll = Poll();
    return poll.Done() ? poll.Result() : rr_Failed;
}

T_Task<T_Refresh_Result> TAPI_Wrapper_DataModule::Poll() {
    // A wait function or the version box may run the event loop, and a timer tick there would
    // start a second poll on the same connection and list; it does nothing instead.
    if (Polling)
        co_return rr_Failed;
    Polling = true;
    struct T_End_Poll {
        bool& Flag;
        ~T_End_Poll() { Flag = false; }
    } end_poll{Polling};

    Failure = {};
    if (Login.empty() || Password.empty())
        co_return rr_No_Login;
    Put_Credentials();
    T_Refresh_Result result = rr_Failed;
    try {
        bool version_ok = false;
        T_Task<T_API_Check_Result> check = Check_API_Version(version_ok);
        switch (co_await check) {
        case ac_OK:
            if (!version_ok)
                co_return rr_API_Version_Mismatch;
            break;
        case ac_Login_Rejected:
            co_return rr_Login_Rejected;
        case ac_Failed:
            co_return rr_Failed;
        }
        T_Task<T_Http_Reply> request = Request(Notifications_URL(), false);
        T_Http_Reply reply = co_await request;
        if (reply.Status == 401)
            co_return rr_Login_Rejected;
        if (reply.Status != 200) {
            Failure = {T_Failure_Kind::Http_Status, reply.Status,
                       "notifications reply without content"};
            co_return rr_Failed;
        }
        // An unchanged reply costs one hash: nothing is decoded, stored or written.
        T_Slicer slicer(Loop);
        T_Task<std::uint32_t> hashing = Hash_In_Slices(reply.Body, slicer);
        const std::uint32_t hash = co_await hashing;
        if (hash == Last_Reply_Hash)
            co_return rr_No_Change;
        const auto old_list = Notifications;
        const std::uint32_t old_hash = Last_Reply_Hash;
        T_Task<> parse = Parse_Notifications(reply.Body, slicer);
        co_await parse;
        Last_Reply_Hash = hash;
        try {
            T_Task<> save = Save_Login();
            co_await save;
        } catch (const E_Ini_Write& e) {
            // The site accepted the pair, but it cannot be kept: the reply is not taken, so
            // that the same reply counts as new once the configuration can be written again.
            // A stored copy must not make it look as if the site were down.
            Notifications = old_list;
            Last_Reply_Hash = old_hash;
            Failure = {T_Failure_Kind::Unwritable, 0, e.what()};
            co_return rr_Failed;
        }
        result = rr_New_Data;
        // When the file cannot be written, the reply arrived and is shown all the same; the
        // stored copy stays as it was, and the next changed reply tries again.
        T_Task<T_Failure_Reason> write = Store_Reply(reply.Body, slicer);
        File_Failure = co_await write;
        co_return rr_New_Data;
    } catch (const E_API_Failure& e) {
        Failure = e.Failure();
    } catch (const std::exception& e) {
        Failure = {T_Failure_Kind::Other, 0, e.what()};
    } catch (...) {
        Failure = {T_Failure_Kind::Other, 0, "unknown error"};
    }
    Log(T_Log_Category::Api, T_Log_Level::Debug, "poll failed: " + Failure.Detail);
    T_Task<T_Refresh_Result> fall_back = Fall_Back(result);
    const T_Refresh_Result fell_back = co_await fall_back;
    co_return fell_back;
}

bool TAPI_Wrapper_DataModule::May_Use_Stored_Copy() const {
    if (Login_Saved)
        return true;
    try {
        T_Stored_Credentials stored = Store.Load();
        return stored.Status == cl_Loaded && stored.Login == Login && stored.Password == Password;
    } catch (...) {
        return false;
    }
}

// The stored copy of the pair in use, with the hash of the reply it holds; nullopt when there
// is none it may use, or it cannot be read. The hash is the reply's own, so the same reply from
// the site later counts as unchanged.
T_Task<std::optional<TAPI_Wrapper_DataModule::T_Stored_Copy>>
TAPI_Wrapper_DataModule::Load_Copy(T_Event_Loop* loop) const {
    const std::string path = Notifications_File_Name();
    if (path.empty() || !May_Use_Stored_Copy())
        co_return std::nullopt;
    std::optional<std::string> text = Read_Notifications_File(path);
    if (!text)
        co_return std::nullopt;
    T_Slicer slicer(loop);
    T_Task<std::optional<T_Notification_Array>> read = Read_In_Slices(*text, slicer);
    std::optional<T_Notification_Array> list = co_await read;
    if (!list)
        co_return std::nullopt;
    T_Task<std::uint32_t> hashing = Hash_In_Slices(*text, slicer);
    const std::uint32_t hash = co_await hashing;
    co_return T_Stored_Copy{std::make_shared<const T_Notification_Array>(std::move(*list)), hash};
}

std::shared_ptr<const T_Notification_Array> TAPI_Wrapper_DataModule::Read_Stored_Copy() const {
    if (Password.empty())
        return {};
    try {
        // Without a loop nothing pauses: the task has ended when it is returned.
        T_Task<std::optional<T_Stored_Copy>> load = Load_Copy(nullptr);
        std::optional<T_Stored_Copy> copy = load.Result();
        return copy ? copy->List : nullptr;
    } catch (...) {
        return {};
    }
}

// The stored copy stands in for the site. Without one, or when it cannot be read, the result
// stays what it was when the poll failed; the list and hash then stay as they were. A large
// copy is read in slices.
T_Task<T_Refresh_Result> TAPI_Wrapper_DataModule::Fall_Back(T_Refresh_Result result) {
    std::optional<T_Stored_Copy> copy;
    try {
        T_Task<std::optional<T_Stored_Copy>> load = Load_Copy(Loop);
        copy = co_await load;
    } catch (...) {
        copy.reset();
    }
    if (!copy)
        co_return result;
    Notifications = std::move(copy->List);
    Last_Reply_Hash = copy->Hash;
    co_return rr_Offline_Copy;
}
