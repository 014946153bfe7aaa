#include "U_Online_Mode.h"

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
    if (Debug_Mode)
        return Online_Mode.Online ? 500000 : 1500000;
    return Online_Mode.Online ? 60000 : 120000;
}
