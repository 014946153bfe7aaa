// The command line: what the parser takes and ignores, and the built program's answers to
// --help and --version with no display at all, next to a running copy that must not notice.

#include "U_Command_Line.h"
#include "U_Files.h"
#include "U_Ini.h"
#include "U_Single_Instance.h"

#include "Temp_Folder.h"

#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <filesystem>
#include <sys/stat.h>

namespace {

QStringList Split(const QString& line) {
    return line.split(' ', Qt::SkipEmptyParts);
}

std::vector<std::string> To_Std(const QStringList& list) {
    std::vector<std::string> out;
    for (const QString& s : list)
        out.push_back(s.toStdString());
    return out;
}

bool Is_Empty_Folder(const std::string& path) {
    return std::filesystem::is_empty(path);
}

} // namespace

class Test_Command_Line : public QObject {
    Q_OBJECT

    // The agent's environment: private folders of the test's, and nothing that names a display,
    // so a program that created an application object would abort.
    QProcessEnvironment Headless_Env(const T_Temp_Folder& temp) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(name);
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString(temp / "run"));
        env.insert("XDG_CONFIG_HOME", QString::fromStdString(temp / "config"));
        env.insert("HOME", QString::fromStdString(temp / "home"));
        env.insert("TMPDIR", QString::fromStdString(temp / "tmp"));
        return env;
    }

    struct T_Run {
        int Status = -1;
        QString Out, Err;
    };

    T_Run Run_Agent(const T_Temp_Folder& temp, const QStringList& arguments,
                    const QString& logging_rules = {},
                    const QProcessEnvironment* environment = nullptr) {
        QProcess agent;
        QProcessEnvironment env = environment ? *environment : Headless_Env(temp);
        env.remove("QT_LOGGING_RULES");
        if (!logging_rules.isEmpty())
            env.insert("QT_LOGGING_RULES", logging_rules);
        agent.setProcessEnvironment(env);
        agent.start(FENNATROPE_AGENT, arguments);
        T_Run run;
        if (!agent.waitForFinished(30000)) {
            agent.kill();
            agent.waitForFinished(5000);
            return run;
        }
        run.Status = agent.exitStatus() == QProcess::NormalExit ? agent.exitCode() : -1;
        run.Out = QString::fromUtf8(agent.readAllStandardOutput());
        run.Err = QString::fromUtf8(agent.readAllStandardError());
        return run;
    }

    void Make_Folders(const T_Temp_Folder& temp) {
        for (const char* name : {"run", "config", "home", "tmp"})
            QVERIFY(::mkdir((temp / name).c_str(), 0700) == 0);
    }

    // A first copy that runs offscreen and tells where it holds the lock, until the test ends it.
    struct T_First_Copy {
        QProcess Process;
        QString Err;
        explicit T_First_Copy(const QProcessEnvironment& env) {
            QProcessEnvironment offscreen = env;
            offscreen.remove("QT_LOGGING_RULES");
            offscreen.insert("QT_QPA_PLATFORM", "offscreen");
            Process.setProcessEnvironment(offscreen);
            Process.start(FENNATROPE_AGENT, {"--verbose"});
        }
        ~T_First_Copy() {
            Process.terminate();
            if (!Process.waitForFinished(30000))
                Process.kill();
            Process.waitForFinished(5000);
        }
        bool Said(const QString& text) {
            Err += QString::fromUtf8(Process.readAllStandardError());
            return Err.contains(text);
        }
    };

    static std::string Lock_Name() { return "FennatropeAgent54781023h4e9x756Mutex"; }

private slots:
    void parse_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("expected"); // letters of the switches set: h v H V d

        QTest::newRow("nothing") << ""
                                 << "";
        QTest::newRow("help") << "--help"
                              << "h";
        QTest::newRow("short help") << "-h"
                                    << "h";
        QTest::newRow("version") << "--version"
                                 << "v";
        QTest::newRow("short version") << "-v"
                                       << "v";
        QTest::newRow("hidden") << "--hidden"
                                << "H";
        QTest::newRow("verbose") << "--verbose"
                                 << "V";
        QTest::newRow("single-dash long name") << "-verbose"
                                               << "V";
        QTest::newRow("Debug first") << "Debug --verbose"
                                     << "Vd";
        QTest::newRow("Debug second") << "--hidden Debug"
                                      << "H";
        QTest::newRow("debug in lower case") << "debug"
                                             << "";
        QTest::newRow("Debug and more") << "Debug x y"
                                        << "d";
        // Qt's own options stay Qt's: "-reverse" must not read as -r -e -v (version).
        QTest::newRow("Qt options") << "-reverse -platform xcb -style fusion --hidden"
                                    << "H";
        QTest::newRow("unknown options") << "--frobnicate -x --no-such=1 --hidden"
                                         << "H";
        QTest::newRow("value where none belongs") << "--verbose=1"
                                                  << "V";
        QTest::newRow("after --") << "-- --help"
                                  << "";
    }

    void parse() {
        QFETCH(QString, line);
        QFETCH(QString, expected);
        const T_Command_Line parsed = Parse_Command_Line(To_Std(Split(line)));
        QString got;
        if (parsed.Help)
            got += 'h';
        if (parsed.Version)
            got += 'v';
        if (parsed.Hidden)
            got += 'H';
        if (parsed.Verbose)
            got += 'V';
        if (parsed.Debug)
            got += 'd';
        QCOMPARE(got, expected);
    }

    // The Start_Hidden option of cfg.ini starts hidden as --hidden does; a value the file
    // cannot mean is the default, not hidden.
    void hiddenByTheOptionOrTheFile_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("options"); // [Options] of cfg.ini; empty: no file
        QTest::addColumn<bool>("hidden");
        QTest::newRow("neither") << ""
                                 << "" << false;
        QTest::newRow("--hidden") << "--hidden"
                                  << "" << true;
        QTest::newRow("the option") << ""
                                    << "Start_Hidden=1" << true;
        QTest::newRow("the option off") << ""
                                        << "Start_Hidden=0" << false;
        QTest::newRow("off, and --hidden") << "--hidden"
                                           << "Start_Hidden=0" << true;
        QTest::newRow("unreadable") << ""
                                    << "Start_Hidden=yes" << false;
    }

    void hiddenByTheOptionOrTheFile() {
        QFETCH(QString, line);
        QFETCH(QString, options);
        QFETCH(bool, hidden);
        T_Temp_Folder temp;
        Init_Folders(temp / "program/", temp / "data/");
        QVERIFY(Create_Folders(temp / "data"));
        Ini_Open();
        if (!options.isEmpty())
            QVERIFY(Write_File_Atomically(Ini_FilePath(), "[Options]\n" + options.toStdString()));
        QCOMPARE(Hidden_At_Start(Parse_Command_Line(To_Std(Split(line)))), hidden);
        Ini_Close();
    }

    // A terminal of 80 columns and help2man both need the help's lines short.
    void helpListsEveryOptionInShortLines() {
        const QString help = QString::fromStdString(Help_Text());
        for (const char* option : {"--help", "--version", "--hidden", "--verbose"})
            QVERIFY2(help.contains(option), option);
        for (const QString& line : help.split('\n'))
            QVERIFY2(line.size() <= 79, qPrintable(line));
    }

    void answeredWithoutADisplayOrTheLock_data() {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("expected");
        QTest::newRow("--help") << "--help" << QString::fromStdString(Help_Text());
        QTest::newRow("--version") << "--version" << QString::fromStdString(Version_Text());
        QTest::newRow("after Debug") << "Debug --version" << QString::fromStdString(Version_Text());
    }

    // No copy runs: the answer comes, and nothing is left behind, neither the lock nor the
    // data folder.
    void answeredWithoutADisplayOrTheLock() {
        QFETCH(QString, option);
        QFETCH(QString, expected);
        T_Temp_Folder temp;
        Make_Folders(temp);
        const T_Run run = Run_Agent(temp, Split(option));
        QVERIFY2(run.Status == 0, qPrintable(run.Err));
        QCOMPARE(run.Out, expected);
        QCOMPARE(run.Err, QString());
        QVERIFY(expected.startsWith(option.contains("help") ? "Usage: fennatrope-agent"
                                                            : "fennatrope-agent 1."));
        for (const char* name : {"run", "config", "home", "tmp"})
            QVERIFY2(Is_Empty_Folder(temp / name), name);
    }

    // A copy runs: --help and --version leave it alone, while a start with only unknown options
    // is an ordinary second start and wakes it (which shows the listener would have noticed).
    void aRunningCopyIsNotWoken() {
        T_Temp_Folder temp;
        Make_Folders(temp);
        T_Instance_Lock lock(temp / "run");
        QVERIFY(lock.Acquire());
        T_Activation_Listener listener;
        QSignalSpy woken(&listener, &T_Activation_Listener::Activated);
        QVERIFY(listener.Listen(lock.Socket_Path()));

        for (const char* option : {"--help", "--version", "-h", "-v"}) {
            const T_Run run = Run_Agent(temp, {option});
            QVERIFY2(run.Status == 0, option);
            QVERIFY(!run.Out.isEmpty());
            QTest::qWait(300);
            QVERIFY2(woken.isEmpty(), option);
        }
        QVERIFY(Is_Empty_Folder(temp / "config"));

        const T_Run unknown = Run_Agent(temp, {"--frobnicate", "-x"});
        QVERIFY2(unknown.Status == 0, qPrintable(unknown.Err));
        QCOMPARE(unknown.Out, QString());
        QTRY_COMPARE_WITH_TIMEOUT(woken.size(), 1, 10000);
    }

    // The diagnostics of a second start, which needs no display: quiet unless --verbose or the
    // user's rules ask for them, and the user's rules have the last word.
    void diagnosticsFollowVerboseAndTheUsersRules_data() {
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("rules");
        QTest::addColumn<bool>("printed");
        QTest::newRow("quiet by default") << ""
                                          << "" << false;
        QTest::newRow("--verbose") << "--verbose"
                                   << "" << true;
        QTest::newRow("--verbose after Debug") << "Debug --verbose"
                                               << "" << true;
        QTest::newRow("rules turn them on") << ""
                                            << "fennatrope.app.debug=true" << true;
        QTest::newRow("rules turn them off") << "--verbose"
                                             << "fennatrope.*.debug=false" << false;
        QTest::newRow("Qt's own rules only") << ""
                                             << "qt.*.debug=true" << false;
    }

    void diagnosticsFollowVerboseAndTheUsersRules() {
        QFETCH(QString, options);
        QFETCH(QString, rules);
        QFETCH(bool, printed);
        T_Temp_Folder temp;
        Make_Folders(temp);
        T_Instance_Lock lock(temp / "run");
        QVERIFY(lock.Acquire());
        T_Activation_Listener listener;
        QVERIFY(listener.Listen(lock.Socket_Path()));

        const T_Run run = Run_Agent(temp, Split(options), rules);
        QCOMPARE(run.Status, 0);
        QCOMPARE(run.Out, QString());
        QCOMPARE(run.Err.contains("fennatrope.app") && run.Err.contains("another copy holds"),
                 printed);
        if (!printed)
            QCOMPARE(run.Err, QString());
    }

    // Without a runtime folder of its own the lock used to lie in the shared temporary folder,
    // where another user could make the agent's folder first; the agent then ended at once and
    // without a word. Whatever lies there now, the agent starts, holds its lock in the user's
    // cache folder and is woken by a second start, also where a long home folder makes the
    // socket's path there too long to bind.
    void startsWhereAnotherUserGotFirst_data() {
        QTest::addColumn<QString>("squat");
        QTest::newRow("shared folder open to all") << "open";
        QTest::newRow("shared folder of another user") << "foreign";
        QTest::newRow("shared folder a link") << "link";
        QTest::newRow("runtime folder open to all") << "open runtime";
        QTest::newRow("long home folder") << "long home";
    }

    void startsWhereAnotherUserGotFirst() {
        QFETCH(QString, squat);
        T_Temp_Folder temp;
        Make_Folders(temp);
        QProcessEnvironment env = Headless_Env(temp);
        env.remove("XDG_RUNTIME_DIR");
        env.remove("XDG_CACHE_HOME");
        std::string home = temp / "home";
        const std::string shared = temp / ("tmp/fennatrope-" + std::to_string(::getuid()));
        if (squat == "open") {
            QCOMPARE(::mkdir(shared.c_str(), 0777), 0);
            QCOMPARE(::chmod(shared.c_str(), 0777), 0);
        } else if (squat == "foreign") {
            QCOMPARE(::mkdir(shared.c_str(), 0700), 0);
            if (::chown(shared.c_str(), 65534, 65534) != 0)
                QSKIP("only root can give a folder to another user");
        } else if (squat == "link") {
            QCOMPARE(::mkdir((temp / "other").c_str(), 0700), 0);
            QCOMPARE(::symlink((temp / "other").c_str(), shared.c_str()), 0);
        } else if (squat == "open runtime") {
            QCOMPARE(::chmod((temp / "run").c_str(), 0755), 0);
            env.insert("XDG_RUNTIME_DIR", QString::fromStdString(temp / "run"));
        } else {
            home = temp / (std::string(60, 'h') + "/" + std::string(60, 'o'));
            QVERIFY(std::filesystem::create_directories(home));
        }
        env.insert("HOME", QString::fromStdString(home));
        const std::string lock = home + "/.cache/fennatrope-agent/" + Lock_Name();
        if (squat == "long home")
            QVERIFY(lock.size() + 7 >= 108);

        T_First_Copy first(env);
        // Said once it listens for a second start.
        QTRY_VERIFY_WITH_TIMEOUT(first.Said("fennatrope.app: platform"), 30000);
        QVERIFY2(first.Err.contains("first copy, holding " + QString::fromStdString(lock)),
                 qPrintable(first.Err));

        const T_Run second = Run_Agent(temp, {}, {}, &env);
        QCOMPARE(second.Status, 0);
        QCOMPARE(second.Err, QString());
        QTRY_VERIFY_WITH_TIMEOUT(first.Said("woken by a second start"), 30000);
    }

    // When the lock itself cannot be had, the agent must not pass for a second start: it says
    // why and fails, before it needs a display.
    void anUnusableLockIsReported_data() {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("reason");
        QTest::newRow("cache folder a file") << "file"
                                             << "Not a directory";
        QTest::newRow("agent's folder a link") << "link"
                                               << "is a symbolic link";
        QTest::newRow("agent's folder another user's") << "foreign"
                                                       << "belongs to another user";
        QTest::newRow("lock a folder") << "lock folder"
                                       << "Is a directory";
    }

    void anUnusableLockIsReported() {
        QFETCH(QString, place);
        QFETCH(QString, reason);
        T_Temp_Folder temp;
        Make_Folders(temp);
        QProcessEnvironment env = Headless_Env(temp);
        env.remove("XDG_RUNTIME_DIR");
        const std::string cache = temp / "cache", folder = cache + "/fennatrope-agent";
        env.insert("XDG_CACHE_HOME", QString::fromStdString(cache));
        if (place == "file") {
            QVERIFY(Write_File_Atomically(cache, ""));
        } else if (place == "link") {
            QVERIFY(Create_Folders(cache) && Create_Folders(temp / "other"));
            QCOMPARE(::symlink((temp / "other").c_str(), folder.c_str()), 0);
        } else if (place == "foreign") {
            QVERIFY(Create_Folders(folder));
            if (::chown(folder.c_str(), 65534, 65534) != 0)
                QSKIP("only root can give a folder to another user");
        } else {
            QVERIFY(Create_Folders(folder + "/" + Lock_Name()));
        }
        const T_Run run = Run_Agent(temp, {}, {}, &env);
        QCOMPARE(run.Status, 1);
        QCOMPARE(run.Out, QString());
        QVERIFY2(run.Err.startsWith("fennatrope-agent: cannot take the single-instance lock: "),
                 qPrintable(run.Err));
        QVERIFY2(run.Err.contains(reason), qPrintable(run.Err));
    }

    // Only the copy that holds the lock may take a temporary file for a leftover: a second
    // start leaves it, the first copy removes it.
    void leftoversGoOnlyWithTheLock() {
        T_Temp_Folder temp;
        Make_Folders(temp);
        const std::string data = temp / "config/Fennatrope";
        QVERIFY(Create_Folders(data));
        const std::string leftover = data + "/" + std::string(Temp_File_Prefix) + "a1b2c3";
        QVERIFY(Write_File_Atomically(leftover, "half a reply"));
        {
            T_Instance_Lock lock(temp / "run");
            QVERIFY(lock.Acquire());
            const T_Run second = Run_Agent(temp, {});
            QCOMPARE(second.Status, 0);
            QVERIFY(File_Exists(leftover));
        }
        T_First_Copy first(Headless_Env(temp));
        QTRY_VERIFY_WITH_TIMEOUT(first.Said("first copy, holding"), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!File_Exists(leftover), 30000);
    }
};

QTEST_GUILESS_MAIN(Test_Command_Line)
#include "Test_Command_Line.moc"
