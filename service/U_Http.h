// The agent's one HTTP layer: GETs on a libcurl easy handle that lives as long as its owner, so
// the connection and the in-memory cookie store are reused between requests. The handle, and
// libcurl's and the TLS library's global set-up, are made at the first request: a client that
// is only constructed costs nothing noticeable at start.
//
// A client made with an event loop waits for the site through that loop: Fetch suspends the
// calling coroutine and the loop runs on. A client made without one blocks in each request.
#pragma once

#include "U_Failure.h"

#include <coroutine>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

class T_Event_Loop;

struct T_Http_Settings {
    // Off for requests that carry credentials: a 3xx is then a final reply and the
    // credentials never travel to another address.
    bool Follow_Redirects = false;
    long Max_Redirects = 5;
    long Connect_Timeout_Ms = 5000;
    // A transfer that receives nothing for this long fails. A site under load may think this
    // long before its first byte.
    long Idle_Timeout_S = 30;
    // Once the body has begun, every window of Slow_Window_S seconds must bring at least
    // Slow_Min_Bytes, or the transfer fails: a trickle ends long before the whole-request limit.
    long Slow_Window_S = 60;
    std::size_t Slow_Min_Bytes = 60u * 1024u;
    // No request lasts longer than this, however the bytes come: long enough for a reply at the
    // ceiling over a slow link (32 MiB at about 37 KiB/s).
    long Total_Timeout_Ms = 15L * 60L * 1000L;
    // A larger body is a failure of the exchange.
    std::size_t Max_Body = 32u * 1024u * 1024u;
    std::string Accept = "text/html, */*";
    std::string User_Agent = "Mozilla/3.0 (compatible; Indy Library)";
};

// What a reply says about the version of its resource (ETag, Last-Modified), as the site wrote
// it; sent back, it makes the next request of the same resource conditional.
struct T_Http_Validators {
    std::string ETag;
    std::string Last_Modified;

    bool Empty() const { return ETag.empty() && Last_Modified.empty(); }
};

struct T_Http_Reply {
    long Status = 0;
    std::string Body;
    // Of the final reply (after redirects). A value holding a control character is left out.
    T_Http_Validators Validators;
};

// The outcome of one exchange: a reply that arrived whole and within the limits, or why not.
struct T_Http_Result {
    bool Ok = false;
    T_Http_Reply Reply;
    T_Failure_Reason Failure;
};

class T_Http_Client {
public:
    explicit T_Http_Client(T_Http_Settings settings = {}, T_Event_Loop* loop = nullptr);
    ~T_Http_Client();
    T_Http_Client(const T_Http_Client&) = delete;
    T_Http_Client& operator=(const T_Http_Client&) = delete;

    // HTTP Basic on the first attempt of every request; credentials are never offered to any
    // other scheme. An empty user name sends no credentials at all.
    void Set_Credentials(const std::string& user, const std::string& password);

    // Without an event loop: runs every few tens of milliseconds while a request waits. Empty:
    // the request just blocks.
    void Set_Wait_Function(std::function<void()> wait);

    // A blocking GET of url (a client without an event loop). True with the final status and
    // body when a reply arrived whole and within the limits; false with a reason when the
    // exchange failed (no connection, a failed look-up, a broken connection, a time-out, a body
    // over the ceiling, a refused certificate).
    bool Get(const std::string& url, T_Http_Reply& reply, std::string& error);
    // With validators, the GET is conditional (If-None-Match, If-Modified-Since): a site that
    // still has that version may answer 304 without a body.
    T_Http_Result Get(const std::string& url, const T_Http_Validators& validators = {});

    // co_await Fetch(url) gives the T_Http_Result of a GET. With an event loop the caller is
    // suspended until the exchange ends; without one the GET blocks right there. Destroying a
    // suspended caller abandons the exchange.
    class T_Fetch;
    T_Fetch Fetch(std::string url, T_Http_Validators validators = {});

    // Starts a GET on the event loop and calls done with its outcome, unless the client is
    // destroyed or Cancel is called first. One exchange at a time: another one meanwhile fails.
    void Start(const std::string& url, std::function<void(T_Http_Result)> done);
    // Abandons the exchange in flight, if any; its done is never called.
    void Cancel();
    bool Busy() const;

private:
    struct T_Impl;
    std::unique_ptr<T_Impl> Impl;
};

class T_Http_Client::T_Fetch {
public:
    T_Fetch(T_Http_Client& client, std::string url, T_Http_Validators validators = {})
        : Client(client), Url(std::move(url)), Validators(std::move(validators)) {}
    T_Fetch(const T_Fetch&) = delete;
    T_Fetch& operator=(const T_Fetch&) = delete;
    ~T_Fetch() {
        if (Pending)
            Client.Cancel();
    }

    bool await_ready();
    bool await_suspend(std::coroutine_handle<> caller);
    T_Http_Result await_resume() { return std::move(Result); }

private:
    T_Http_Client& Client;
    std::string Url;
    T_Http_Validators Validators;
    T_Http_Result Result;
    bool Pending = false;
};
