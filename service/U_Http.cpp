#include "U_Http.h"

#include "U_Event_Loop.h"
#include "U_Log.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

namespace {

void Global_Init() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The user's proxy settings apply, but loopback never goes through a proxy: the development
// server gets the credentials, and they must not travel through anyone else.
std::string No_Proxy_List() {
    std::string list;
    for (const char* name : {"no_proxy", "NO_PROXY"})
        if (const char* value = std::getenv(name); value && *value) {
            list = value;
            break;
        }
    if (list == "*")
        return list;
    if (!list.empty())
        list += ',';
    return list + "localhost,127.0.0.0/8,::1";
}

struct T_Body_Sink {
    CURL* Easy = nullptr;
    std::string* Body = nullptr;
    T_Http_Validators* Validators = nullptr;
    std::size_t Limit = 0;
    bool Too_Large = false;
    bool Reserved = false;

    // The slow rule: the window that began with the body's first byte, and what it has brought.
    std::chrono::seconds Slow_Window{0};
    curl_off_t Slow_Min_Bytes = 0;
    std::chrono::steady_clock::time_point Window_Start;
    curl_off_t Window_Start_Bytes = 0;
    bool Too_Slow = false;
};

// Called every second at least while a transfer runs (curl's low-speed check keeps a timer).
int Check_Pace(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t) {
    auto* sink = static_cast<T_Body_Sink*>(user);
    if (received == 0 || sink->Slow_Window.count() <= 0)
        return 0;
    const auto now = std::chrono::steady_clock::now();
    if (sink->Window_Start == std::chrono::steady_clock::time_point{}) {
        sink->Window_Start = now;
        sink->Window_Start_Bytes = received;
        return 0;
    }
    // A redirect's next request counts from zero again.
    if (received < sink->Window_Start_Bytes)
        sink->Window_Start_Bytes = 0;
    if (now - sink->Window_Start < sink->Slow_Window)
        return 0;
    if (received - sink->Window_Start_Bytes < sink->Slow_Min_Bytes) {
        sink->Too_Slow = true;
        return 1; // makes curl abort the transfer
    }
    sink->Window_Start = now;
    sink->Window_Start_Bytes = received;
    return 0;
}

bool Is_Header(std::string_view line, std::string_view name) {
    return line.size() > name.size() && line[name.size()] == ':' &&
           std::equal(name.begin(), name.end(), line.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

// The value of a header line, without the blanks around it; empty when it holds a control
// character, which must never be echoed into a request of ours.
std::string Header_Value(std::string_view line, std::size_t name_size) {
    std::string_view value = line.substr(name_size + 1);
    while (!value.empty() && (value.back() == '\n' || value.back() == '\r' || value.back() == ' ' ||
                              value.back() == '\t'))
        value.remove_suffix(1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
    for (unsigned char c : value)
        if (c < 0x20 || c == 0x7f)
            return {};
    return std::string(value);
}

// Takes the validators of the final reply: every status line (a redirect's, a 100 Continue's)
// starts afresh.
std::size_t Read_Header(char* data, std::size_t size, std::size_t count, void* user) {
    auto* sink = static_cast<T_Body_Sink*>(user);
    const std::size_t n = size * count;
    if (!sink->Validators)
        return n;
    const std::string_view line(data, n);
    constexpr std::string_view etag = "ETag", last_modified = "Last-Modified";
    if (line.starts_with("HTTP/"))
        *sink->Validators = {};
    else if (Is_Header(line, etag))
        sink->Validators->ETag = Header_Value(line, etag.size());
    else if (Is_Header(line, last_modified))
        sink->Validators->Last_Modified = Header_Value(line, last_modified.size());
    return n;
}

std::size_t Write_Body(char* data, std::size_t size, std::size_t count, void* user) {
    auto* sink = static_cast<T_Body_Sink*>(user);
    std::size_t n = size * count;
    if (sink->Body->size() + n > sink->Limit) {
        sink->Too_Large = true;
        return 0; // makes curl abort the transfer with a write error
    }
    if (!sink->Reserved) {
        // A large reply is received in one block instead of a series of growing copies.
        sink->Reserved = true;
        curl_off_t length = -1;
        if (curl_easy_getinfo(sink->Easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) ==
                CURLE_OK &&
            length > 0)
            sink->Body->reserve(std::min(static_cast<std::size_t>(length), sink->Limit));
    }
    sink->Body->append(data, n);
    return n;
}

T_Failure_Kind Failure_Kind(CURLcode code) {
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        return T_Failure_Kind::Timed_Out;
    case CURLE_COULDNT_CONNECT:
        return T_Failure_Kind::Refused;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return T_Failure_Kind::Not_Resolved;
    case CURLE_PEER_FAILED_VERIFICATION:
        return T_Failure_Kind::Certificate;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_USE_SSL_FAILED:
        return T_Failure_Kind::Tls;
    case CURLE_FILESIZE_EXCEEDED:
        return T_Failure_Kind::Too_Large;
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
        return T_Failure_Kind::Broken;
    default:
        return T_Failure_Kind::Other;
    }
}

} // namespace

struct T_Http_Client::T_Impl {
    T_Http_Settings Settings;
    T_Event_Loop* Loop = nullptr;
    // Made by Prepare, at the first request.
    CURL* Easy = nullptr;
    CURLM* Multi = nullptr;
    curl_slist* Headers = nullptr;
    // The headers of a conditional request: Headers' and the validators.
    curl_slist* Conditional_Headers = nullptr;
    // Credentials given before the handle existed.
    std::optional<std::pair<std::string, std::string>> Pending_Credentials;
    std::function<void()> Wait;
    bool Busy = false;
    char Error_Buffer[CURL_ERROR_SIZE] = {};

    // The exchange in flight.
    std::string Url;
    T_Body_Sink Sink;
    T_Http_Result Result;
    std::chrono::steady_clock::time_point Started;

    // Event loop mode: what curl asked to be watched, and its one timer.
    std::map<int, std::unique_ptr<T_Event_Loop::T_Socket_Watch>> Watches;
    std::unique_ptr<T_Event_Loop::T_Timer> Timer;
    std::function<void(T_Http_Result)> Done;

    bool Prepare();
    void Apply_Credentials(const std::string& user, const std::string& password);
    std::optional<T_Http_Result> Begin(const std::string& url, const T_Http_Validators& validators);
    std::optional<T_Http_Result> Start(const std::string& url, const T_Http_Validators& validators,
                                       std::function<void(T_Http_Result)>& done);
    T_Http_Result Finish(bool done, CURLcode result, const char* multi_error);

    void Socket_Ready(int fd, unsigned ready);
    void Timer_Fired();
    void Take_Finished();
    void Remove_Transfer();

    static int On_Socket(CURL*, curl_socket_t fd, int what, void* self, void*);
    static int On_Timer(CURLM*, long timeout_ms, void* self);
};

T_Http_Client::T_Http_Client(T_Http_Settings settings, T_Event_Loop* loop)
    : Impl(std::make_unique<T_Impl>()) {
    Impl->Settings = std::move(settings);
    Impl->Loop = loop;
}

// libcurl's global set-up starts the TLS library; that and the handles wait for the first
// request, which comes after the window has shown.
bool T_Http_Client::T_Impl::Prepare() {
    if (Easy)
        return true;
    Global_Init();
    const T_Http_Settings& s = Settings;
    // The multi handle owns the connection cache; the easy handle owns the cookies. Both live
    // as long as this client, so connections and cookies are reused between requests.
    Multi = curl_multi_init();
    CURL* e = curl_easy_init();
    if (!Multi || !e) {
        curl_easy_cleanup(e);
        if (Multi)
            curl_multi_cleanup(std::exchange(Multi, nullptr));
        return false;
    }
    Easy = e;
    Sink.Easy = e;

    Headers = curl_slist_append(Headers, ("Accept: " + s.Accept).c_str());
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, Headers);
    curl_easy_setopt(e, CURLOPT_USERAGENT, s.User_Agent.c_str());
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(e, CURLOPT_COOKIEFILE, ""); // in-memory cookie engine
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, s.Follow_Redirects ? 1L : 0L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, s.Max_Redirects);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, s.Connect_Timeout_Ms);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, s.Total_Timeout_Ms);
    // The idle rule. It also keeps a timer running while the transfer waits, which calls
    // Check_Pace at least once a second.
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, s.Idle_Timeout_S);
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, Check_Pace);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, &Sink);
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(s.Max_Body));
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_NOPROXY, No_Proxy_List().c_str());
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, Write_Body);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &Sink);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, Read_Header);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &Sink);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, Error_Buffer);
    curl_easy_setopt(e, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
    if (Pending_Credentials) {
        Apply_Credentials(Pending_Credentials->first, Pending_Credentials->second);
        Pending_Credentials.reset();
    }

    if (Loop) {
        curl_multi_setopt(Multi, CURLMOPT_SOCKETFUNCTION, &T_Impl::On_Socket);
        curl_multi_setopt(Multi, CURLMOPT_SOCKETDATA, this);
        curl_multi_setopt(Multi, CURLMOPT_TIMERFUNCTION, &T_Impl::On_Timer);
        curl_multi_setopt(Multi, CURLMOPT_TIMERDATA, this);
        Timer = Loop->Make_Timer([this] { Timer_Fired(); });
    }
    return true;
}

T_Http_Client::~T_Http_Client() {
    Cancel();
    // The multi handle closes the cached connections; its socket callbacks still arrive.
    if (Impl->Multi)
        curl_multi_cleanup(Impl->Multi);
    curl_easy_cleanup(Impl->Easy);
    curl_slist_free_all(Impl->Headers);
    curl_slist_free_all(Impl->Conditional_Headers);
    Impl->Watches.clear();
}

void T_Http_Client::Set_Credentials(const std::string& user, const std::string& password) {
    if (Impl->Easy)
        Impl->Apply_Credentials(user, password);
    else
        Impl->Pending_Credentials.emplace(user, password);
}

void T_Http_Client::T_Impl::Apply_Credentials(const std::string& user,
                                              const std::string& password) {
    if (user.empty()) {
        curl_easy_setopt(Easy, CURLOPT_USERNAME, nullptr);
        curl_easy_setopt(Easy, CURLOPT_PASSWORD, nullptr);
        return;
    }
    curl_easy_setopt(Easy, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
    curl_easy_setopt(Easy, CURLOPT_USERNAME, user.c_str());
    curl_easy_setopt(Easy, CURLOPT_PASSWORD, password.c_str());
}

void T_Http_Client::Set_Wait_Function(std::function<void()> wait) {
    Impl->Wait = std::move(wait);
}

bool T_Http_Client::Busy() const {
    return Impl->Busy;
}

// Sets the transfer up; the result of an exchange that cannot begin, nullopt once it can.
std::optional<T_Http_Result> T_Http_Client::T_Impl::Begin(const std::string& url,
                                                          const T_Http_Validators& validators) {
    if (!Prepare())
        return T_Http_Result{
            false, {}, {T_Failure_Kind::Other, 0, "the HTTP library could not be set up"}};
    Busy = true;
    Url = url;
    Result = {};
    Error_Buffer[0] = '\0';
    Sink.Body = &Result.Reply.Body;
    Sink.Validators = &Result.Reply.Validators;
    Sink.Limit = Settings.Max_Body;
    Sink.Too_Large = false;
    Sink.Reserved = false;
    Sink.Slow_Window = std::chrono::seconds(Settings.Slow_Window_S);
    Sink.Slow_Min_Bytes = static_cast<curl_off_t>(Settings.Slow_Min_Bytes);
    Sink.Window_Start = {};
    Sink.Window_Start_Bytes = 0;
    Sink.Too_Slow = false;
    Started = std::chrono::steady_clock::now();
    curl_slist_free_all(Conditional_Headers);
    Conditional_Headers = nullptr;
    if (!validators.Empty()) {
        curl_slist* list = curl_slist_append(nullptr, ("Accept: " + Settings.Accept).c_str());
        if (list && !validators.ETag.empty())
            list = curl_slist_append(list, ("If-None-Match: " + validators.ETag).c_str());
        if (list && !validators.Last_Modified.empty())
            list =
                curl_slist_append(list, ("If-Modified-Since: " + validators.Last_Modified).c_str());
        Conditional_Headers = list;
    }
    curl_easy_setopt(Easy, CURLOPT_HTTPHEADER, Conditional_Headers ? Conditional_Headers : Headers);
    curl_easy_setopt(Easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(Easy, CURLOPT_HTTPGET, 1L);
    Log(T_Log_Category::Http, T_Log_Level::Debug,
        (Conditional_Headers ? "GET (conditional) " : "GET ") + url);
    return std::nullopt;
}

// Turns the transfer's end into a result; the transfer is no longer in the multi handle.
T_Http_Result T_Http_Client::T_Impl::Finish(bool done, CURLcode result, const char* multi_error) {
    Busy = false;
    Sink.Body = nullptr;
    Sink.Validators = nullptr;
    T_Http_Result out = std::move(Result);
    Result = {};
    if (multi_error || !done) {
        out.Failure = {T_Failure_Kind::Other, 0,
                       multi_error ? multi_error : "the transfer did not finish"};
    } else if (result != CURLE_OK) {
        if (Sink.Too_Large || result == CURLE_FILESIZE_EXCEEDED)
            out.Failure = {T_Failure_Kind::Too_Large, 0, "the reply is larger than the limit"};
        else if (Sink.Too_Slow)
            out.Failure = {T_Failure_Kind::Timed_Out, 0,
                           "the reply came too slowly: less than " +
                               std::to_string(Settings.Slow_Min_Bytes) + " bytes in " +
                               std::to_string(Settings.Slow_Window_S) + " s"};
        else
            out.Failure = {Failure_Kind(result), 0,
                           Error_Buffer[0] ? Error_Buffer : curl_easy_strerror(result)};
    } else {
        out.Ok = true;
        curl_easy_getinfo(Easy, CURLINFO_RESPONSE_CODE, &out.Reply.Status);
    }
    if (!out.Ok)
        out.Reply = {};
    if (Log_Enabled(T_Log_Category::Http, T_Log_Level::Debug)) {
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - Started)
                      .count();
        Log(T_Log_Category::Http, T_Log_Level::Debug,
            Url +
                (out.Ok ? ": status " + std::to_string(out.Reply.Status) + ", " +
                              std::to_string(out.Reply.Body.size()) + " bytes"
                        : ": failed: " + out.Failure.Detail) +
                ", " + std::to_string(ms) + " ms");
    }
    return out;
}

// ---- Blocking ------------------------------------------------------------------------------

T_Http_Result T_Http_Client::Get(const std::string& url, const T_Http_Validators& validators) {
    // The wait function may dispatch events that ask for another request on this client; one
    // handle carries one transfer at a time.
    if (Impl->Busy)
        return {false, {}, {T_Failure_Kind::Other, 0, "another request is still waiting"}};
    if (Impl->Loop)
        return {false, {}, {T_Failure_Kind::Other, 0, "a blocking request on an event loop"}};
    if (std::optional<T_Http_Result> refused = Impl->Begin(url, validators))
        return std::move(*refused);
    curl_multi_add_handle(Impl->Multi, Impl->Easy);
    int running = 1;
    CURLMcode mc = CURLM_OK;
    while (mc == CURLM_OK) {
        mc = curl_multi_perform(Impl->Multi, &running);
        if (mc != CURLM_OK || running == 0)
            break;
        // Short polls while a wait function keeps the desktop alive; otherwise sleep until
        // the socket or curl's own time-outs need attention.
        mc = curl_multi_poll(Impl->Multi, nullptr, 0, Impl->Wait ? 20 : 1000, nullptr);
        if (Impl->Wait)
            Impl->Wait();
    }
    CURLcode result = CURLE_OK;
    bool done = false;
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(Impl->Multi, &left)) {
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == Impl->Easy) {
            result = msg->data.result;
            done = true;
        }
    }
    curl_multi_remove_handle(Impl->Multi, Impl->Easy);
    return Impl->Finish(done, result, mc != CURLM_OK ? curl_multi_strerror(mc) : nullptr);
}

bool T_Http_Client::Get(const std::string& url, T_Http_Reply& reply, std::string& error) {
    T_Http_Result result = Get(url);
    reply = std::move(result.Reply);
    error = std::move(result.Failure.Detail);
    return result.Ok;
}

// ---- On an event loop ------------------------------------------------------------------------

void T_Http_Client::Start(const std::string& url, std::function<void(T_Http_Result)> done) {
    if (std::optional<T_Http_Result> refused = Impl->Start(url, {}, done))
        done(std::move(*refused));
}

// The result of an exchange that cannot start; nullopt once it runs, done to be called later.
std::optional<T_Http_Result>
T_Http_Client::T_Impl::Start(const std::string& url, const T_Http_Validators& validators,
                             std::function<void(T_Http_Result)>& done) {
    if (Busy || !Loop)
        return T_Http_Result{false,
                             {},
                             {T_Failure_Kind::Other, 0,
                              Busy ? "another request is still waiting" : "no event loop"}};
    if (std::optional<T_Http_Result> refused = Begin(url, validators))
        return refused;
    // Adding the transfer asks for the timer at once; the loop starts it from there.
    if (CURLMcode mc = curl_multi_add_handle(Multi, Easy); mc != CURLM_OK)
        return Finish(false, CURLE_OK, curl_multi_strerror(mc));
    Done = std::move(done);
    return std::nullopt;
}

void T_Http_Client::Cancel() {
    if (!Impl->Busy)
        return;
    Log(T_Log_Category::Http, T_Log_Level::Debug, Impl->Url + ": abandoned");
    Impl->Done = nullptr;
    Impl->Remove_Transfer();
    Impl->Finish(false, CURLE_OK, "abandoned");
}

void T_Http_Client::T_Impl::Remove_Transfer() {
    curl_multi_remove_handle(Multi, Easy);
    if (Timer)
        Timer->Stop();
}

int T_Http_Client::T_Impl::On_Socket(CURL*, curl_socket_t fd, int what, void* self, void*) {
    auto* impl = static_cast<T_Impl*>(self);
    if (what == CURL_POLL_REMOVE) {
        impl->Watches.erase(fd);
        return 0;
    }
    unsigned events = (what & CURL_POLL_IN ? T_Event_Loop::ev_Read : 0u) |
                      (what & CURL_POLL_OUT ? T_Event_Loop::ev_Write : 0u);
    auto& watch = impl->Watches[fd];
    if (!watch)
        watch = impl->Loop->Watch_Socket(
            fd, [impl](int ready_fd, unsigned ready) { impl->Socket_Ready(ready_fd, ready); });
    watch->Set_Events(events);
    return 0;
}

int T_Http_Client::T_Impl::On_Timer(CURLM*, long timeout_ms, void* self) {
    auto* impl = static_cast<T_Impl*>(self);
    if (timeout_ms < 0)
        impl->Timer->Stop();
    else
        impl->Timer->Start(timeout_ms);
    return 0;
}

void T_Http_Client::T_Impl::Socket_Ready(int fd, unsigned ready) {
    int flags = (ready & T_Event_Loop::ev_Read ? CURL_CSELECT_IN : 0) |
                (ready & T_Event_Loop::ev_Write ? CURL_CSELECT_OUT : 0);
    int running = 0;
    curl_multi_socket_action(Multi, fd, flags, &running);
    Take_Finished();
}

void T_Http_Client::T_Impl::Timer_Fired() {
    int running = 0;
    curl_multi_socket_action(Multi, CURL_SOCKET_TIMEOUT, 0, &running);
    Take_Finished();
}

void T_Http_Client::T_Impl::Take_Finished() {
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(Multi, &left)) {
        if (msg->msg != CURLMSG_DONE || msg->easy_handle != Easy || !Busy)
            continue;
        CURLcode result = msg->data.result;
        Remove_Transfer();
        T_Http_Result out = Finish(true, result, nullptr);
        // Last: done may start the next exchange on this client, or end its owner.
        if (auto done = std::exchange(Done, nullptr))
            done(std::move(out));
        return;
    }
}

// ---- The awaitable -----------------------------------------------------------------------------

T_Http_Client::T_Fetch T_Http_Client::Fetch(std::string url, T_Http_Validators validators) {
    return T_Fetch(*this, std::move(url), std::move(validators));
}

bool T_Http_Client::T_Fetch::await_ready() {
    if (Client.Impl->Loop)
        return false;
    Result = Client.Get(Url, Validators);
    return true;
}

bool T_Http_Client::T_Fetch::await_suspend(std::coroutine_handle<> caller) {
    std::function<void(T_Http_Result)> done = [this, caller](T_Http_Result result) {
        Pending = false;
        Result = std::move(result);
        caller.resume();
    };
    if (std::optional<T_Http_Result> refused = Client.Impl->Start(Url, Validators, done)) {
        // The caller goes on at once, with the failure.
        Result = std::move(*refused);
        return false;
    }
    Pending = true;
    return true;
}
