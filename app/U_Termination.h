// The signals by which a session ends its programs, delivered on the event loop.
#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM (the end of a session without session management: every Wayland session, a stop by
// systemd or a logout manager), SIGHUP (the terminal that started the program went away) and
// SIGINT (Ctrl-C there) end a program on the spot unless it handles them; the agent would then
// lose its window's placement. Once installed, each of them raises Requested on the event loop
// instead. It does so once: the signal's default action is back as soon as it has arrived, so a
// second one ends a program that cannot end by itself. A signal that the program was started
// with ignored (nohup) stays ignored.
class T_Termination_Watch : public QObject {
    Q_OBJECT
public:
    explicit T_Termination_Watch(QObject* parent = nullptr);
    // Gives the signals back what they did before.
    ~T_Termination_Watch() override;
    T_Termination_Watch(const T_Termination_Watch&) = delete;
    T_Termination_Watch& operator=(const T_Termination_Watch&) = delete;

    // False when the signals could not be taken over; they then keep what they did.
    // One watch at a time per process.
    bool Install();

signals:
    void Requested(int signal_number);

private:
    void Read_Signals();

    QSocketNotifier* Notifier = nullptr;
    bool Installed = false;
};
