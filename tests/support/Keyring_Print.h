// Test failures name a keyring result in words rather than as an unprintable byte.
#pragma once

#include "U_Keyring.h"

#include <ostream>

inline void PrintTo(T_Keyring_Result result, std::ostream* out) {
    *out << Keyring_Result_Text(result) << " (" << static_cast<int>(result) << ")";
}
