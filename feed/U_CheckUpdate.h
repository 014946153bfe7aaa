// Whether the download site publishes a newer version of the agent.
#pragma once

#include "U_Task.h"

#include <cstdint>
#include <string>
#include <string_view>

class T_Event_Loop;

// Loads the version file (Version_File_URL: a local file in debug mode, else a GET on the
// download site) and compares its version with the running one (U_Ver). 0: any failure, message
// empty; 1: a newer version is published, message set for the user; 2: the published version is
// the same or older, message empty. Keeps no state between calls and never throws.
std::uint8_t Check_Update(std::string& message);
// The same check, waiting for the download site on the event loop (none: it blocks). message
// must outlive the task.
T_Task<std::uint8_t> Check_Update(T_Event_Loop* loop, std::string& message);

// The comparison alone, on the version file's bytes and a running version; same results.
std::uint8_t Check_Version_File(std::string_view file, std::int32_t running_major,
                                std::int32_t running_minor, std::string& message);

// Optional blanks, an optional sign and decimal digits that fit 32 bits; nothing else.
bool Parse_Version_Number(const std::string& text, std::int32_t& value);
