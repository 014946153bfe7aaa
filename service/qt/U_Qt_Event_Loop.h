// Qt's event loop as the HTTP layer's loop: socket notifiers and single-shot timers on the thread
// that made them, so waiting for the site is just the desktop's event loop running.
#pragma once

#include "U_Event_Loop.h"

// The loop of the calling thread. Clients made with it must live on that thread.
T_Event_Loop& Qt_Event_Loop();
