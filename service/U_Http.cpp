#include "U_Http.h"

#include <curl/curl.h>

#include <mutex>

namespace {

void Global_Init() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct T_Body_Sink {
    std::string* Body;
    std::size_t Limit;
    bool Too_Large = false;
};

std::size_t Write_Body(char* data, std::size_t size, std::size_t count, void* user) {
    auto* sink = static_cast<T_Body_Sink*>(user);
    std::size_t n = size * count;
    if (sink->Body->size() + n > sink->Limit) {
        sink->Too_Large = true;
        return 0; // makes curl abort the transfer with a write error
    }
    sink->Body->append(data, n);
    return n;
}

} // namespace

struct T_Http_Client::T_Impl {
    T_Http_Settings Settings;
    CURL* Easy = nullptr;
    CURLM* Multi = nullptr;
    curl_slist* Headers = nullptr;
    std::function<void()> Wait;
    bool Busy = false;
    char Error_Buffer[CURL_ERROR_SIZE] = {};
};

T_Http_Client::T_Http_Client(T_Http_Settings settings) : Impl(std::make_unique<T_Impl>()) {
    Global_Init();
    Impl->Settings = std::move(settings);
    const T_Http_Settings& s = Impl->Settings;
    // The multi handle owns the connection cache; the easy handle owns the cookies. Both live
    // as long as this client, so connections and cookies are reused between requests.
    Impl->Multi = curl_multi_init();
    CURL* e = Impl->Easy = curl_easy_init();

    Impl->Headers = curl_slist_append(Impl->Headers, ("Accept: " + s.Accept).c_str());
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, Impl->Headers);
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
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, s.Idle_Timeout_S);
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(s.Max_Body));
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, Write_Body);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, Impl->Error_Buffer);
    curl_easy_setopt(e, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
}

T_Http_Client::~T_Http_Client() {
    curl_easy_cleanup(Impl->Easy);
    curl_multi_cleanup(Impl->Multi);
    curl_slist_free_all(Impl->Headers);
}

void T_Http_Client::Set_Credentials(const std::string& user, const std::string& password) {
    CURL* e = Impl->Easy;
    if (user.empty()) {
        curl_easy_setopt(e, CURLOPT_USERNAME, nullptr);
        curl_easy_setopt(e, CURLOPT_PASSWORD, nullptr);
        return;
    }
    curl_easy_setopt(e, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
    curl_easy_setopt(e, CURLOPT_USERNAME, user.c_str());
    curl_easy_setopt(e, CURLOPT_PASSWORD, password.c_str());
}

void T_Http_Client::Set_Wait_Function(std::function<void()> wait) {
    Impl->Wait = std::move(wait);
}

bool T_Http_Client::Get(const std::string& url, T_Http_Reply& reply, std::string& error) {
    CURL* e = Impl->Easy;
    reply = {};
    error.clear();
    // The wait function may dispatch events that ask for another request on this client; one
    // handle carries one transfer at a time.
    if (Impl->Busy) {
        error = "another request is still waiting";
        return false;
    }
    Impl->Busy = true;
    struct T_Clear_Busy {
        bool& Flag;
        ~T_Clear_Busy() { Flag = false; }
    } clear_busy{Impl->Busy};
    Impl->Error_Buffer[0] = '\0';
    T_Body_Sink sink{&reply.Body, Impl->Settings.Max_Body};
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &sink);

    curl_multi_add_handle(Impl->Multi, e);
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
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == e) {
            result = msg->data.result;
            done = true;
        }
    }
    curl_multi_remove_handle(Impl->Multi, e);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, nullptr);

    if (mc != CURLM_OK || !done) {
        error = mc != CURLM_OK ? curl_multi_strerror(mc) : "the transfer did not finish";
        reply = {};
        return false;
    }
    if (result != CURLE_OK) {
        if (sink.Too_Large || result == CURLE_FILESIZE_EXCEEDED)
            error = "the reply is larger than the limit";
        else
            error = Impl->Error_Buffer[0] ? Impl->Error_Buffer : curl_easy_strerror(result);
        reply = {};
        return false;
    }
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &reply.Status);
    return true;
}
