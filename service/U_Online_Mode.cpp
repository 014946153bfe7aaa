#include "U_Online_Mode.h"

#include "U_Ini.h"
#include "U_URLs.h"

T_Online_Mode Online_Mode;

void T_Online_Mode::Set_Online(bool value) {
    if (value != Online) {
        Online = value;
        if (OnChange && !First_Set)
            OnChange(*this);
    }
    First_Set = false;
}

void T_Online_Mode::Set_Logged_In(bool value) {
    if (value != Logged_In)
        Logged_In = value;
}

std::int32_t Refresh_Interval() {
    return Refresh_Interval_For(Online_Mode.Online);
}

std::int32_t Refresh_Interval_For(bool online) {
    // Read anew each time, so that a hand edit of cfg.ini counts from the next tick on. A chosen
    // interval holds in debug mode too.
    if (const auto chosen = Ini_Read_Option_Set(online ? io_Refresh_Interval : io_Offline_Interval))
        return *chosen * 1000;
    if (Debug_Mode)
        return online ? 500000 : 1500000;
    return online ? 60000 : 120000;
}
