// The outcome of a refresh: the notification poll gives every code, the product feed reader
// only rr_Failed, rr_New_Data and rr_No_Change.
#pragma once

#include <cstdint>

enum T_Refresh_Result : std::uint8_t {
    rr_Failed = 0,
    rr_API_Version_Mismatch = 1,
    rr_No_Login = 2,
    rr_Login_Rejected = 3,
    rr_New_Data = 4,
    rr_No_Change = 5,
    rr_Offline_Copy = 6
};
