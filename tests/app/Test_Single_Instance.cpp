// The single-instance lock and the activation message, on a real runtime folder.

#include "U_Single_Instance.h"

#include "Temp_Folder.h"

#include <QSignalSpy>
#include <QtTest>

#include <cstdlib>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

class Test_Single_Instance : public QObject {
    Q_OBJECT

private slots:
    void onlyOneHolderAtATime() {
        T_Temp_Folder temp;
        T_Instance_Lock first(temp.Path()), second(temp.Path());
        QVERIFY(first.Acquire());
        QVERIFY(!second.Acquire());
        QCOMPARE(QString::fromStdString(first.Lock_Path()),
                 QString::fromStdString(temp / "FennatropeAgent54781023h4e9x756Mutex"));
        first.Release();
        QVERIFY(second.Acquire());
    }

    void aDeadHolderLeavesNoStaleLock() {
        T_Temp_Folder temp;
        pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            T_Instance_Lock lock(temp.Path());
            if (!lock.Acquire())
                ::_exit(1);
            ::kill(::getpid(), SIGKILL); // dies holding it
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        QVERIFY(WIFSIGNALED(status));
        T_Instance_Lock lock(temp.Path());
        QVERIFY(lock.Acquire());
    }

    void activationReachesTheFirstCopy() {
        T_Temp_Folder temp;
        T_Instance_Lock lock(temp.Path());
        QVERIFY(lock.Acquire());
        // Nobody listens yet (the first copy is still starting): the second one ends quietly.
        QVERIFY(!Send_Activation(lock.Socket_Path()));

        T_Activation_Listener listener;
        QSignalSpy activated(&listener, &T_Activation_Listener::Activated);
        QVERIFY(listener.Listen(lock.Socket_Path()));
        struct stat st {};
        QCOMPARE(::stat(lock.Socket_Path().c_str(), &st), 0);
        QCOMPARE(st.st_mode & 077, 0u);
        QVERIFY(Send_Activation(lock.Socket_Path()));
        QVERIFY(activated.wait(5000));
        QCOMPARE(activated.count(), 1);
    }

    void aSocketLeftByACrashIsReplaced() {
        T_Temp_Folder temp;
        T_Instance_Lock lock(temp.Path());
        QVERIFY(lock.Acquire());
        {
            T_Activation_Listener crashed;
            QVERIFY(crashed.Listen(lock.Socket_Path()));
        }
        // A plain file where the socket belongs, as an unclean end may leave behind.
        QFile stale(QString::fromStdString(lock.Socket_Path()));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();
        T_Activation_Listener listener;
        QSignalSpy activated(&listener, &T_Activation_Listener::Activated);
        QVERIFY(listener.Listen(lock.Socket_Path()));
        QVERIFY(Send_Activation(lock.Socket_Path()));
        QVERIFY(activated.wait(5000));
    }

    void runtimeFolderMustBePrivate() {
        T_Temp_Folder temp;
        std::string open_folder = temp / "open";
        QCOMPARE(::mkdir(open_folder.c_str(), 0755), 0);
        ::chmod(open_folder.c_str(), 0755);
        const char* saved = std::getenv("XDG_RUNTIME_DIR");
        std::string saved_value = saved ? saved : "";
        ::setenv("XDG_RUNTIME_DIR", open_folder.c_str(), 1);
        std::string chosen = Runtime_Folder();
        QVERIFY(chosen != open_folder);
        QVERIFY(!chosen.empty());
        struct stat st {};
        QCOMPARE(::stat(chosen.c_str(), &st), 0);
        QCOMPARE(st.st_mode & 077, 0u);
        QCOMPARE(st.st_uid, ::getuid());
        ::setenv("XDG_RUNTIME_DIR", (temp / "").c_str(), 1);
        ::chmod(temp.Path().c_str(), 0700);
        QCOMPARE(Runtime_Folder(), temp.Path());
        if (saved)
            ::setenv("XDG_RUNTIME_DIR", saved_value.c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
    }
};

QTEST_MAIN(Test_Single_Instance)
#include "Test_Single_Instance.moc"
