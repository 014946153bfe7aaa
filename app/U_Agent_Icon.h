// The agent's own icon, used by the tray and the windows, and the tray's variants of it.
#pragma once

#include <QIcon>
#include <QString>

// Built once per process; the later calls return the same icon. Needs a QGuiApplication.
QIcon Agent_Icon();

// The badge's text for a count of unseen notifications: empty for none, the count up to 99 and
// "99+" beyond, so that the badge stays legible at tray sizes.
QString Badge_Text(int unseen_count);

// The program icon showing the agent's state: grey while the site cannot be reached, with a badge
// in the lower right corner while there are unseen notifications. Online and with none unseen it
// is Agent_Icon itself. Needs a QGuiApplication.
QIcon Status_Icon(bool online, int unseen_count);
