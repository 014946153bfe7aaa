/*
 * Passes a message to the one installed sink if the filter, where set, accepts it; without a sink
 * the filter isn't even asked.
 */
#include "U_Log.h"

namespace {

T_Log_Filter Filter = nullptr;
T_Log_Sink Sink = nullptr;

} // namespace

void Set_Log_Sink(T_Log_Filter filter, T_Log_Sink sink) {
    Filter = filter;
    Sink = sink;
}

bool Log_Enabled(T_Log_Category category, T_Log_Level level) {
    return Sink && (!Filter || Filter(category, level));
}

void Log(T_Log_Category category, T_Log_Level level, std::string_view message) {
    if (Log_Enabled(category, level))
        Sink(category, level, message);
}
