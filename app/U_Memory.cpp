#include "U_Memory.h"

#include "U_Logging.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <malloc.h>

namespace {

// The frees of one tick come in several passes; one trim after the last of them is enough.
constexpr int Trim_Delay_Ms = 1000;

} // namespace

void Tune_Allocator() {
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    // Small blocks freed go back to the heap at once, joined with their free neighbours, instead
    // of waiting in the fast bins: a list of a hundred thousand records leaves some hundred
    // thousand of them, and joining them all at the next trim held the event loop for tens of
    // milliseconds. The per-thread cache still serves the quick reuse of a few blocks.
    mallopt(M_MXFAST, 0);
}

void Return_Freed_Memory_Later() {
    static QPointer<QTimer> timer;
    if (!timer) {
        if (!QCoreApplication::instance())
            return;
        timer = new QTimer(QCoreApplication::instance());
        timer->setSingleShot(true);
        timer->setInterval(Trim_Delay_Ms);
        QObject::connect(timer, &QTimer::timeout, [] {
            QElapsedTimer clock;
            clock.start();
            const bool returned = malloc_trim(0) != 0;
            qCDebug(Log_App) << "freed heap pages" << (returned ? "returned" : "none to return")
                             << "in" << clock.nsecsElapsed() / 1000 << "us";
        });
    }
    timer->start();
}
