// The reasons of failed exchanges in the user's words.
#pragma once

#include "U_Failure.h"

#include <QString>

// A few words: "timed out", "connection refused", "HTTP 500", ...
QString Failure_Text(const T_Failure_Reason& failure);
// What the login panel says when a sign-in brought nothing.
QString Login_Failure_Text(const T_Failure_Reason& failure);
