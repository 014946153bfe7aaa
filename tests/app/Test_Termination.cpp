// The termination signals reach the event loop once, and a second one still ends the program.

#include "U_Termination.h"

#include <QSignalSpy>
#include <QtTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

__sighandler_t Handler_Of(int signal_number) {
    struct sigaction current {};
    ::sigaction(signal_number, nullptr, &current);
    return current.sa_handler;
}

} // namespace

class Test_Termination : public QObject {
    Q_OBJECT

private slots:
    void signalReachesTheEventLoop_data() {
        QTest::addColumn<int>("signal_number");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGHUP") << SIGHUP;
        QTest::newRow("SIGINT") << SIGINT;
    }

    void signalReachesTheEventLoop() {
        QFETCH(int, signal_number);
        T_Termination_Watch watch;
        QSignalSpy requested(&watch, &T_Termination_Watch::Requested);
        QVERIFY(watch.Is_Watching());
        // Without the watch this would end the test program.
        QCOMPARE(::raise(signal_number), 0);
        QVERIFY(requested.wait(5000));
        QCOMPARE(requested.count(), 1);
        QCOMPARE(requested.front().front().toInt(), signal_number);
    }

    void secondSignalEndsTheProgram() {
        // In a child: the second SIGTERM, with the first not yet handled, must end it.
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            T_Termination_Watch watch;
            if (!watch.Is_Watching())
                ::_exit(3);
            ::raise(SIGTERM);
            ::raise(SIGTERM);
            ::_exit(0);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status));
        QCOMPARE(WTERMSIG(status), SIGTERM);
    }

    void signalsAreGivenBack() {
        // SIGHUP ignored, as nohup starts a program: it stays ignored. The others get back what
        // they had (the test library's own handlers here).
        ::signal(SIGHUP, SIG_IGN);
        const auto term = Handler_Of(SIGTERM), interrupt = Handler_Of(SIGINT);
        {
            T_Termination_Watch watch;
            QVERIFY(watch.Is_Watching());
            QVERIFY(Handler_Of(SIGHUP) == SIG_IGN);
            QVERIFY(Handler_Of(SIGTERM) != term);
            QVERIFY(Handler_Of(SIGINT) != interrupt);
            // One watch per process at a time: a second one takes nothing away from the first.
            T_Termination_Watch second;
            QVERIFY(!second.Is_Watching());
        }
        QVERIFY(Handler_Of(SIGHUP) == SIG_IGN);
        QVERIFY(Handler_Of(SIGTERM) == term);
        QVERIFY(Handler_Of(SIGINT) == interrupt);
        ::signal(SIGHUP, SIG_DFL);
        // Watching again once the first one went.
        T_Termination_Watch again;
        QVERIFY(again.Is_Watching());
    }
};

QTEST_MAIN(Test_Termination)
#include "Test_Termination.moc"
