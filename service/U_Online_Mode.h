// The process-wide connection mode and the refresh interval that follows from it.
#pragma once

#include <cstdint>
#include <functional>

class T_Online_Mode {
public:
    using T_Notify_Event = std::function<void(T_Online_Mode& sender)>;

    // The site answered on the last refresh that set it.
    bool Online = false;
    // No Set_Online call has happened yet.
    bool First_Set = true;
    // A user is signed in: the window shows the notification list rather than the login panel.
    bool Logged_In = false;
    // Fires when Online changes, except at the first Set_Online.
    T_Notify_Event OnChange;

    void Set_Online(bool value);
    void Set_Logged_In(bool value);
};

extern T_Online_Mode Online_Mode;

// The timer interval in milliseconds, from Debug_Mode and Online_Mode.Online, unless the user
// has chosen one for the current state in cfg.ini.
std::int32_t Refresh_Interval();
// The same for the state given.
std::int32_t Refresh_Interval_For(bool online);
