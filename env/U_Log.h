// Diagnostics for bug reports, without Qt: the layers below the desktop shell report through
// here, and the shell routes the messages to Qt's logging categories (fennatrope.http, .api,
// .feed, .app). Nothing is printed until a sink is set.
//
// A message never holds a password, an Authorization header or a cookie: callers pass
// addresses, statuses, sizes and reasons only.
#pragma once

#include <cstdint>
#include <string_view>

enum class T_Log_Category : std::uint8_t { Http, Api, Feed, App };
enum class T_Log_Level : std::uint8_t { Debug, Warning };

// Whether a message of that category and level would be kept; lets a caller skip building it.
using T_Log_Filter = bool (*)(T_Log_Category, T_Log_Level);
using T_Log_Sink = void (*)(T_Log_Category, T_Log_Level, std::string_view message);

void Set_Log_Sink(T_Log_Filter filter, T_Log_Sink sink);
bool Log_Enabled(T_Log_Category category, T_Log_Level level);
void Log(T_Log_Category category, T_Log_Level level, std::string_view message);
