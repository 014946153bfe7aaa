// The polite end of a process on Linux: SIGTERM (what the end of a desktop session or a service
// manager sends), SIGINT and SIGHUP. Each is turned into an event on the Qt event loop, so the
// program ends as its Exit would, saving what it saves, instead of dying mid-step.
#pragma once

#include <QObject>

class T_Termination_Watch : public QObject {
    Q_OBJECT
public:
    // One per process; the signals are handled from construction to destruction.
    explicit T_Termination_Watch(QObject* parent = nullptr);
    ~T_Termination_Watch() override;

signals:
    void Requested(int signal_number);
};
