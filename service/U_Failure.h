// Why an exchange with the site failed, kept so that the user can be told: the status line, the
// tray icon's tooltip and the login panel show it (the desktop shell words it).
#pragma once

#include <cstdint>
#include <string>

enum class T_Failure_Kind : std::uint8_t {
    None,
    Timed_Out,
    Refused,      // nothing listens there, or the host cannot be reached
    Not_Resolved, // the host name is unknown
    Certificate,  // the site's certificate was not accepted
    Tls,          // the secure connection could not be set up
    Broken,       // the connection broke off mid-reply
    Too_Large,    // the reply grew past the ceiling
    Http_Status,  // the site answered with a status the request does not accept
    Not_A_Feed,   // the product feed's reply is not an RSS document
    Bad_Reply,    // a web API reply that cannot be read
    Unwritable,   // a file of the data folder could not be written
    Other
};

struct T_Failure_Reason {
    T_Failure_Kind Kind = T_Failure_Kind::None;
    // The HTTP status for Http_Status.
    long Status = 0;
    // The lower layer's own words, for diagnostics.
    std::string Detail;

    explicit operator bool() const { return Kind != T_Failure_Kind::None; }
};
