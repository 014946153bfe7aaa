// The single-instance lock and the activation message, on a real runtime folder.

#include "U_Single_Instance.h"

#include "U_Files.h"

#include "Temp_Folder.h"

#include <QSignalSpy>
#include <QtTest>

#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Writes one line to the listener's socket, as any local program could.
bool Send_Raw(const std::string& socket_path, const QByteArray& line) {
    // Zeroed so that the bytes after the path are defined.
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The extra byte copies the closing zero. The path including it has to fit into sun_path.
    std::memcpy(addr.sun_path, socket_path.c_str(), socket_path.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Each step runs only if the one before succeeded, and a partly sent line counts as a failure.
    // MSG_NOSIGNAL turns a closed peer into an error, where SIGPIPE would end the test program.
    bool sent = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
                ::send(fd, line.data(), line.size(), MSG_NOSIGNAL) == line.size();
    // Closing also marks the end of the data, which is all that ends a line sent without "\n".
    if (fd >= 0)
        ::close(fd);
    return sent;
}

} // namespace

// Checks the lock that lets one copy run and the local socket through which a second copy wakes
// it. Both copies are played by objects in one process, each test in a temporary folder of its
// own: a lock is acquired, a listener opens the lock's socket path, and a message sent there comes
// out as a signal once the event loop runs. Other tests cover the token's way through the
// environment and the choice of a private folder for the lock.
class Test_Single_Instance : public QObject {
    Q_OBJECT

private slots:
    void onlyOneHolderAtATime() {
        T_Temp_Folder temp;
        // Both locks live in one process, so the lock has to exclude a second holder there too and
        // not just between processes.
        T_Instance_Lock first(temp.Path()), second(temp.Path());
        QVERIFY(first.Acquire());
        QVERIFY(!second.Acquire());
        // The file name is pinned because two copies exclude each other only if both use the same
        // one.
        QCOMPARE(QString::fromStdString(first.Lock_Path()),
                 QString::fromStdString(temp / "FennatropeAgent54781023h4e9x756Mutex"));
        first.Release();
        // The object that was refused before can try again; a failed attempt must not leave it
        // unusable.
        QVERIFY(second.Acquire());
    }

    void aDeadHolderLeavesNoStaleLock() {
        T_Temp_Folder temp;
        // A real process is needed: SIGKILL ends it without running a destructor, so nothing but
        // the system can free the lock.
        pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // The child leaves by _exit or by the signal, so it never runs on into the rest of the
            // test program.
            T_Instance_Lock lock(temp.Path());
            if (!lock.Acquire())
                ::_exit(1);
            ::kill(::getpid(), SIGKILL); // dies holding it
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // True only if the child got as far as killing itself, which it does with the lock held. A
        // failed Acquire exits with 1 and is caught here.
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
        // The mask 077 picks the rights of group and others: 0600 leaves 0, 0755 would leave 055.
        QCOMPARE(st.st_mode & 077, 0u);
        // Sender and listener share this thread, and the listener reads only once wait() runs the
        // event loop, so sending must succeed without waiting for a reply.
        QVERIFY(Send_Activation(lock.Socket_Path()));
        QVERIFY(activated.wait(5000));
        QCOMPARE(activated.count(), 1);
    }

    // The second copy's xdg-activation token travels with the message; what is not a token
    // never reaches the first copy.
    void activationCarriesTheSecondCopysToken_data() {
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("received");
        QTest::newRow("none") << QString() << QString();
        QTest::newRow("uuid") << "0d4e1c7a-5b7e-4f1a-9a57-3c0f0f3d2b11"
                              << "0d4e1c7a-5b7e-4f1a-9a57-3c0f0f3d2b11";
        // The spaces disqualify the whole token; it is not cut at the first one.
        QTest::newRow("gnome_style")
            << "gnome-shell/Fennatrope agent/2519-4-host_TIME1234" << QString();
        QTest::newRow("slashes_and_colons") << "kwin/12:34/_TIME5"
                                            << "kwin/12:34/_TIME5";
        // 255 characters are the longest token accepted. The 256 of the next row are dropped and
        // not shortened.
        QTest::newRow("longest") << QString(255, QLatin1Char('t'))
                                 << QString(255, QLatin1Char('t'));
        QTest::newRow("too_long") << QString(256, QLatin1Char('t')) << QString();
        QTest::newRow("not_ascii") << QString::fromUtf8("t\u00f6ken") << QString();
        QTest::newRow("control") << QString::fromLatin1("tok\tken") << QString();
    }

    void activationCarriesTheSecondCopysToken() {
        QFETCH(QString, sent);
        QFETCH(QString, received);
        T_Temp_Folder temp;
        T_Instance_Lock lock(temp.Path());
        QVERIFY(lock.Acquire());
        T_Activation_Listener listener;
        QSignalSpy activated(&listener, &T_Activation_Listener::Activated);
        QVERIFY(listener.Listen(lock.Socket_Path()));
        // Sending succeeds for the refused tokens as well: the first copy is still activated, only
        // with an empty token.
        QVERIFY(Send_Activation(lock.Socket_Path(), sent.toStdString()));
        QVERIFY(activated.wait(5000));
        QCOMPARE(activated.count(), 1);
        // The first front() is the first signal, the second its first argument.
        QCOMPARE(activated.front().front().toString(), received);
    }

    // Lines as other peers may write them: an older second copy, a stranger, garbage.
    void listenerReadsOnlyActivationMessages_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("activates");
        QTest::addColumn<QString>("token");
        QTest::newRow("without_token") << QByteArray("1035 0 0\n") << true << QString();
        QTest::newRow("without_line_end") << QByteArray("1035 0 0 abc") << true << "abc";
        // The token ends at the next space, and what follows is ignored.
        QTest::newRow("token_then_more") << QByteArray("1035 0 0 abc def\n") << true << "abc";
        // The limit holds on the receiving side too: 300 characters still activate, but without a
        // token.
        QTest::newRow("overlong_token") << "1035 0 0 " + QByteArray(300, 'a') + "\n"
                                        << true << QString();
        // Only the first number differs from the accepted lines, so this shows that it is checked.
        QTest::newRow("other_message") << QByteArray("1036 0 0 abc\n") << false << QString();
        QTest::newRow("garbage") << QByteArray("\x01\x02\n") << false << QString();
    }

    void listenerReadsOnlyActivationMessages() {
        QFETCH(QByteArray, line);
        QFETCH(bool, activates);
        QFETCH(QString, token);
        T_Temp_Folder temp;
        T_Instance_Lock lock(temp.Path());
        QVERIFY(lock.Acquire());
        T_Activation_Listener listener;
        QSignalSpy activated(&listener, &T_Activation_Listener::Activated);
        QVERIFY(listener.Listen(lock.Socket_Path()));
        QVERIFY(Send_Raw(lock.Socket_Path(), line));
        // A valid message after it shows the listener has read the line before.
        QVERIFY(Send_Activation(lock.Socket_Path(), "next"));
        // The line under test adds one signal if it is valid, and "next" always adds one: 2 or 1.
        QTRY_COMPARE_WITH_TIMEOUT(activated.count(), activates ? 2 : 1, 5000);
        if (activates)
            QCOMPARE(activated.front().front().toString(), token);
        // Also catches a refused line that activated after all: the count could be 1 for a moment
        // because of it, but the token would not be "next".
        QCOMPARE(activated.back().front().toString(), QString("next"));
    }

    // The token must neither be lost before Qt asks for it nor outlive the request: a program
    // the agent starts later (the browser) would inherit it.
    void tokenIsInTheEnvironmentOnlyWhileActivating() {
        qputenv("XDG_ACTIVATION_TOKEN", "from-the-launcher");
        QCOMPARE(QString::fromStdString(Take_Activation_Token()), QString("from-the-launcher"));
        QVERIFY(!qEnvironmentVariableIsSet("XDG_ACTIVATION_TOKEN"));
        qputenv("XDG_ACTIVATION_TOKEN", "not a token");
        // A value that is no token is returned as empty, yet still removed from the environment.
        QCOMPARE(QString::fromStdString(Take_Activation_Token()), QString());
        QVERIFY(!qEnvironmentVariableIsSet("XDG_ACTIVATION_TOKEN"));

        // A starting value that no callback sets, so that a callback that never ran is noticed.
        QString seen = "not run";
        Run_With_Activation_Token("abc",
                                  [&] { seen = qEnvironmentVariable("XDG_ACTIVATION_TOKEN"); });
        QCOMPARE(seen, QString("abc"));
        QVERIFY(!qEnvironmentVariableIsSet("XDG_ACTIVATION_TOKEN"));
        qputenv("XDG_ACTIVATION_TOKEN", "stale");
        // With an empty token the variable has to be absent during the call, otherwise the stale
        // value would be taken for this request's.
        Run_With_Activation_Token({}, [&] {
            seen = qEnvironmentVariableIsSet("XDG_ACTIVATION_TOKEN") ? "set" : "unset";
        });
        QCOMPARE(seen, QString("unset"));
        QVERIFY(!qEnvironmentVariableIsSet("XDG_ACTIVATION_TOKEN"));
    }

    void aSocketLeftByACrashIsReplaced() {
        T_Temp_Folder temp;
        T_Instance_Lock lock(temp.Path());
        QVERIFY(lock.Acquire());
        {
            // The inner block ends this listener before the path is occupied by the file below.
            T_Activation_Listener crashed;
            QVERIFY(crashed.Listen(lock.Socket_Path()));
        }
        // A plain file where the socket belongs, as an unclean end may leave behind.
        QFile stale(QString::fromStdString(lock.Socket_Path()));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();
        T_Activation_Listener listener;
        QSignalSpy activated(&listener, &T_Activation_Listener::Activated);
        // Listen has to clear the path first, because binding a socket to an existing file name
        // fails.
        QVERIFY(listener.Listen(lock.Socket_Path()));
        QVERIFY(Send_Activation(lock.Socket_Path()));
        QVERIFY(activated.wait(5000));
    }

    void runtimeFolderMustBePrivate() {
        T_Temp_Folder temp;
        std::string open_folder = temp / "open";
        // mkdir's mode is reduced by the umask; the chmod after it makes the folder 0755 in any
        // case.
        QCOMPARE(::mkdir(open_folder.c_str(), 0755), 0);
        ::chmod(open_folder.c_str(), 0755);
        const char* saved = std::getenv("XDG_RUNTIME_DIR");
        // Copied because setenv may invalidate what getenv returned. The old pointers serve below
        // only to tell an unset variable from an empty one.
        std::string saved_value = saved ? saved : "";
        const char* saved_cache = std::getenv("XDG_CACHE_HOME");
        std::string saved_cache_value = saved_cache ? saved_cache : "";
        ::setenv("XDG_RUNTIME_DIR", open_folder.c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (temp / "cache").c_str(), 1);
        std::string why;
        std::string chosen = Lock_Folder(why);
        // The runtime folder is open to others, so the choice falls on the agent's folder in the
        // cache, which is created on the way.
        QCOMPARE(chosen, temp / "cache/fennatrope-agent");
        // Falling back is no problem to report, so the reason stays empty.
        QCOMPARE(why, std::string());
        struct stat st {};
        QCOMPARE(::stat(chosen.c_str(), &st), 0);
        QCOMPARE(st.st_mode & 077, 0u);
        QCOMPARE(st.st_uid, ::getuid());
        // A folder of the agent's that someone opened is closed again.
        ::chmod(chosen.c_str(), 0755);
        // The agent's own folder is repaired and kept, unlike the open runtime folder, which was
        // passed over.
        QCOMPARE(Lock_Folder(why), chosen);
        QCOMPARE(::stat(chosen.c_str(), &st), 0);
        QCOMPARE(st.st_mode & 077, 0u);
        ::setenv("XDG_RUNTIME_DIR", (temp / "").c_str(), 1);
        ::chmod(temp.Path().c_str(), 0700);
        // Once the runtime folder is private it is used directly, without a subfolder.
        QCOMPARE(Lock_Folder(why), temp.Path());
        if (saved)
            ::setenv("XDG_RUNTIME_DIR", saved_value.c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
        if (saved_cache)
            ::setenv("XDG_CACHE_HOME", saved_cache_value.c_str(), 1);
        else
            ::unsetenv("XDG_CACHE_HOME");
    }

    // A long home folder makes the socket's path beside the lock too long to bind; each copy
    // reaches it by a short path of its own, and the socket goes with the first copy.
    void aLongFolderStillWakesTheFirstCopy() {
        T_Temp_Folder temp;
        // The part below the temporary folder alone has 124 characters, 100 for the "h" and 24 for
        // the rest, more than the 108 bytes sun_path has on Linux.
        const std::string folder = temp / (std::string(100, 'h') + "/.cache/fennatrope-agent");
        QVERIFY(Create_Folders(folder));
        T_Instance_Lock first(folder), second(folder);
        // 7 is the length of ".socket". At this size the path no longer fits together with its
        // closing zero, so the test really covers the long case.
        QVERIFY(first.Lock_Path().size() + 7 >= sizeof sockaddr_un::sun_path);
        QVERIFY(first.Acquire());
        QVERIFY(!second.Acquire());
        // No problem is reported, so the refusal means that another copy holds the lock and not
        // that the long path failed.
        QCOMPARE(second.Problem(), std::string());
        {
            T_Activation_Listener listener;
            QSignalSpy activated(&listener, &T_Activation_Listener::Activated);
            QVERIFY(listener.Listen(first.Socket_Path()));
            // Ordinary file calls are not bound by the socket address limit, so the socket can be
            // looked up by its long path.
            QVERIFY(File_Exists(first.Lock_Path() + ".socket"));
            // Sent through the second lock's own path, which has to lead to the socket the first
            // one opened.
            QVERIFY(Send_Activation(second.Socket_Path(), "token"));
            QVERIFY(activated.wait(5000));
            QCOMPARE(activated.front().front().toString(), QString("token"));
        }
        // The listener went with the block above and has to take its socket file along.
        QVERIFY(!File_Exists(first.Lock_Path() + ".socket"));
    }
};

QTEST_MAIN(Test_Single_Instance)
#include "Test_Single_Instance.moc"
