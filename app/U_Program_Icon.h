// The agent's own icon, used by the tray and the windows.
#pragma once

#include <QIcon>

// Built once per process; the later calls return the same icon. Needs a QGuiApplication.
QIcon Program_Icon();
