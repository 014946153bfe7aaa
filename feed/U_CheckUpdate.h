// Whether the download site publishes a newer version of the agent.
#pragma once

#include "U_Task.h"

#include <cstdint>
#include <string>
#include <string_view>

// The outcome of an update check.
enum T_Update_Check_Result : std::uint8_t {
    uc_Failed = 0,      // any failure; the message is empty
    uc_New_Version = 1, // a newer version is published; the message is set for the user
    uc_Up_To_Date = 2,  // the published version is the same or older; the message is empty
};

class T_Event_Loop;

// Loads the version file (Version_File_URL: a local file in debug mode, else a GET on the
// download site) and compares its version with the running one (U_Ver). Keeps no state between
// calls and never throws.
T_Update_Check_Result Check_Update(std::string& message);
// The same check, waiting for the download site on the event loop (none: it blocks). message
// must outlive the task.
T_Task<T_Update_Check_Result> Check_Update(T_Event_Loop* loop, std::string& message);

// The comparison alone, on the version file's bytes and a running version; same results.
T_Update_Check_Result Check_Version_File(std::string_view file, std::int32_t running_major,
                                         std::int32_t running_minor, std::string& message);

// Optional blanks, an optional sign and decimal digits that fit 32 bits; nothing else.
bool Parse_Version_Number(const std::string& text, std::int32_t& value);
