// Whether the desktop has a notification area, and of which kind, found without asking Qt: Qt
// fixes the kind of every tray icon of the process the first time anything asks it about the
// tray (an icon made, isSystemTrayAvailable, supportsMessages), so it may be asked only once a
// tray is there.
#pragma once

#include <QObject>

#include <cstdint>
#include <memory>

class QDBusPendingCallWatcher;

// False on the platforms without a desktop (the test platforms): nothing is shown anywhere.
bool Has_Desktop();

class T_Tray_Watch : public QObject {
    Q_OBJECT
public:
    // Checks at once; from then on Changed follows the desktop.
    explicit T_Tray_Watch(QObject* parent = nullptr);
    ~T_Tray_Watch() override;

    // A D-Bus tray: a StatusNotifierItem host registered with the session bus's watcher.
    bool Dbus_Tray() const { return Dbus; }
    // An XEmbed tray: a window owns the X screen's tray selection. Only on X11, where Qt can
    // dock an icon there.
    bool Xembed_Tray() const { return Xembed; }
    // False where no tray can ever come: the platforms without a desktop (offscreen), or
    // neither a session bus nor an X display.
    bool Watching() const;

signals:
    // Dbus_Tray or Xembed_Tray has changed.
    void Changed();

private:
    struct T_X11;

    void Ask_Dbus_Tray();
    void Dbus_Answer(QDBusPendingCallWatcher* call, std::uint64_t asked);
    void Set_Dbus(bool present);
    void Read_X11_Events();
    void Check_Xembed();

    bool Dbus = false;
    bool Xembed = false;
    bool Dbus_Watched = false;
    // Only the answer to the latest question counts: an older one may predate a change.
    std::uint64_t Dbus_Asked = 0;
    std::unique_ptr<T_X11> X11;
};
