// The polite end of a process on Linux: SIGTERM (what the end of a desktop session or a service
// manager sends: every Wayland session, which has no X11 session management), SIGINT and SIGHUP.
// Each is turned into an event on the Qt event loop, so the program ends as its Exit would,
// saving what it saves, instead of dying mid-step.
#pragma once

#include <QObject>

class QSocketNotifier;

// Each signal is taken once: its default action is back as soon as it has arrived, so a second
// one still ends a program that cannot end by itself. A signal the program was started with
// ignored (nohup) stays ignored.
class T_Termination_Watch : public QObject {
    Q_OBJECT
public:
    // One per process at a time; the signals are handled from construction to destruction. A
    // second watch while one lives handles nothing; so does one whose pipe cannot be made.
    explicit T_Termination_Watch(QObject* parent = nullptr);
    // Gives the signals back what they did before.
    ~T_Termination_Watch() override;
    T_Termination_Watch(const T_Termination_Watch&) = delete;
    T_Termination_Watch& operator=(const T_Termination_Watch&) = delete;

    bool Is_Watching() const { return Notifier != nullptr; }

signals:
    void Requested(int signal_number);

private:
    void Read_Signals();

    QSocketNotifier* Notifier = nullptr;
};
