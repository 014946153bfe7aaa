// The agent's one HTTP layer: blocking GETs on a libcurl easy handle that lives as long as its
// owner, so the connection and the in-memory cookie store are reused between requests.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

struct T_Http_Settings {
    // Off for requests that carry credentials: a 3xx is then a final reply and the
    // credentials never travel to another address.
    bool Follow_Redirects = false;
    long Max_Redirects = 5;
    long Connect_Timeout_Ms = 5000;
    // A transfer that receives nothing for this long fails.
    long Idle_Timeout_S = 10;
    // No request lasts longer than this, however slowly the bytes trickle in.
    long Total_Timeout_Ms = 30000;
    // A larger body is a failure of the exchange.
    std::size_t Max_Body = 32u * 1024u * 1024u;
    std::string Accept = "text/html, */*";
    std::string User_Agent = "Mozilla/3.0 (compatible; Indy Library)";
};

struct T_Http_Reply {
    long Status = 0;
    std::string Body;
};

class T_Http_Client {
public:
    explicit T_Http_Client(T_Http_Settings settings = {});
    ~T_Http_Client();
    T_Http_Client(const T_Http_Client&) = delete;
    T_Http_Client& operator=(const T_Http_Client&) = delete;

    // HTTP Basic on the first attempt of every request; credentials are never offered to any
    // other scheme. An empty user name sends no credentials at all.
    void Set_Credentials(const std::string& user, const std::string& password);

    // Runs every few tens of milliseconds while a request waits (the desktop shell keeps its
    // window painted with it). Empty: the request just blocks.
    void Set_Wait_Function(std::function<void()> wait);

    // A GET of url. True with the final status and body when a reply arrived whole and within
    // the limits; false with a reason when the exchange failed (no connection, a failed look-up,
    // a broken connection, a time-out, a body over the ceiling, a refused certificate).
    bool Get(const std::string& url, T_Http_Reply& reply, std::string& error);

private:
    struct T_Impl;
    std::unique_ptr<T_Impl> Impl;
};
