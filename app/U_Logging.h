// Diagnostics for bug reports: the agent's Qt logging categories, and the route by which the
// Qt-free layers below the shell (U_Log) reach them.
//
//   fennatrope.http  requests and replies (addresses, statuses, sizes, reasons)
//   fennatrope.api   the web API session: sign-in, version check, notifications
//   fennatrope.feed  the product feed and the update check
//   fennatrope.app   start, single instance, window and tray
//
// All four print warnings only, unless --verbose or the user's QT_LOGGING_RULES say otherwise.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(Log_Http)
Q_DECLARE_LOGGING_CATEGORY(Log_Api)
Q_DECLARE_LOGGING_CATEGORY(Log_Feed)
Q_DECLARE_LOGGING_CATEGORY(Log_App)

// Sets the lower layers' log sink to the categories above. verbose turns on every level of the
// four categories and stamps each message with the time and its category; rules in
// QT_LOGGING_RULES still win, so a user can narrow the output down again.
void Install_Logging(bool verbose);
