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
                    const QString& logging_rules = {}) {
        QProcess agent;
        QProcessEnvironment env = Headless_Env(temp);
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
};

QTEST_GUILESS_MAIN(Test_Command_Line)
#include "Test_Command_Line.moc"
