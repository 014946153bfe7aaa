// The Preferences dialog: the refresh intervals, which news is announced and for how long, and
// how the agent starts. OK writes what was changed to cfg.ini in one go and the agent follows at
// once; Cancel changes nothing.
#pragma once

#include <QDialog>

class QAction;
class QCheckBox;
class QSpinBox;

class T_Preferences_Dialog : public QDialog {
    Q_OBJECT

public:
    // Start at login and the keyring are the File menu's toggles: the dialog shows their state
    // and triggers them when OK finds them changed, so each keeps its own way of telling a
    // failure.
    T_Preferences_Dialog(QAction* autostart, QAction* keyring, QWidget* parent = nullptr);

    // OK: the changes are written; the dialog stays open, all it shows kept, when cfg.ini
    // cannot be written.
    void accept() override;

signals:
    // The options in cfg.ini have changed.
    void Applied();

private:
    QSpinBox* Refresh_Interval_E = nullptr;
    QSpinBox* Offline_Interval_E = nullptr;
    QCheckBox* Announce_Notifications_C = nullptr;
    QCheckBox* Announce_Products_C = nullptr;
    QCheckBox* Announce_Online_C = nullptr;
    QCheckBox* Announce_Offline_C = nullptr;
    QSpinBox* Notification_Time_E = nullptr;
    QCheckBox* Autostart_C = nullptr;
    QCheckBox* Keyring_C = nullptr;
    QCheckBox* Start_Hidden_C = nullptr;

    // What the dialog showed when it opened: only what differs from it is written.
    struct T_Shown {
        int Refresh_Interval = 0;
        int Offline_Interval = 0;
        bool Announce_Notifications = true;
        bool Announce_Products = true;
        bool Announce_Online = true;
        bool Announce_Offline = true;
        int Notification_Time = 0;
        bool Autostart = false;
        bool Keyring = false;
        bool Start_Hidden = false;
    };

    void Load();

    QAction* Autostart;
    QAction* Keyring;
    T_Shown Shown;
};
