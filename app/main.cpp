// The agent's entry: one copy per user session; a second start wakes the first copy's window.

#include "Build_Config.h"
#include "U_Agent_Icon.h"
#include "U_Autostart.h"
#include "U_Command_Line.h"
#include "U_Files.h"
#include "U_Ini.h"
#include "U_Logging.h"
#include "U_Main.h"
#include "U_Memory.h"
#include "U_Msg_Box.h"
#include "U_Shell.h"
#include "U_Single_Instance.h"
#include "U_Translations.h"
#include "U_URLs.h"
#include "U_Ver.h"

#include <QApplication>
#include <QDebug>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // Before anything else: --help and --version need no display, no folder and no lock.
    const T_Command_Line command_line =
        Parse_Command_Line(std::vector<std::string>(argv + (argc > 0), argv + argc));
    if (Answer_Command_Line(command_line))
        return 0;
    Install_Logging(command_line.Verbose);
    qCDebug(Log_App).nospace() << "fennatrope-agent " << FENNATROPE_VERSION_TEXT << " on Qt "
                               << qVersion() << (command_line.Debug ? ", debug mode" : "");

    Tune_Allocator();
    // Process-wide state first, in every copy: the folders (creating a missing data folder) and
    // the connection mode, which exists from static initialisation on.
    Init_Folders();

    // The desktop's permission to come to the front (Wayland): the first copy's for its window,
    // a second copy's for the first copy's. It is removed from the environment here.
    const std::string activation_token = Take_Activation_Token();
    T_Instance_Lock lock;
    if (!lock.Acquire()) {
        if (!lock.Problem().empty()) {
            // Not a second start: without the lock nothing can tell this copy from another one,
            // and ending without a word would leave the user guessing.
            std::fprintf(stderr, "fennatrope-agent: cannot take the single-instance lock: %s\n",
                         lock.Problem().c_str());
            return 1;
        }
        // Another copy runs: wake it and end, silently.
        const bool woken = Send_Activation(lock.Socket_Path(), activation_token);
        qCDebug(Log_App) << "another copy holds" << lock.Lock_Path().c_str()
                         << (woken ? "- woke it" : "- nobody answered");
        return 0;
    }
    qCDebug(Log_App) << "first copy, holding" << lock.Lock_Path().c_str() << "- listening on"
                     << lock.Socket_Path().c_str();

    // Only the first parameter is ever read; Qt's own options are taken out of argv below.
    std::vector<std::string> arguments;
    if (argc > 1)
        arguments.emplace_back(argv[1]);

    Read_Prog_Version();
    Ini_Open();
    qCDebug(Log_App) << "configuration" << Ini_FilePath().c_str();
    // Writes killed half-way leave their temporary files behind; only the lock's holder may
    // tell them from writes in progress.
    if (const std::size_t removed =
            Remove_Leftover_Temp_Files(Data_Folder(), {Ini_FilePath(), Autostart_File()}))
        qCDebug(Log_App) << "removed" << removed << "temporary files left by killed writes";
    const bool start_hidden = Hidden_At_Start(command_line);
    int status;
    {
        QApplication app(argc, argv);
        app.setQuitOnLastWindowClosed(false);
        app.setApplicationName(QStringLiteral("fennatrope-agent"));
        app.setDesktopFileName(QStringLiteral("fennatrope-agent"));
        // Before the first window: every text is translated as it is made.
        if (!Install_Translations())
            qCDebug(Log_App) << "no translation for" << QLocale::system().uiLanguages();
        Set_Application_Title("Fennatrope agent");
        Set_Page_Opener(Shell_Open);
        // Every window of the program, dialogs included, carries its icon.
        QApplication::setWindowIcon(Agent_Icon());

        // The window outlives the loop: its teardown runs after the configuration is closed.
        auto* form = new TFennatropeAgentMain_Form(arguments);
        T_Activation_Listener listener;
        QObject::connect(
            &listener, &T_Activation_Listener::Activated, form, [form](const QString& token) {
                qCDebug(Log_App).noquote()
                    << "woken by a second start" << (token.isEmpty() ? "without" : "with")
                    << "an activation token";
                Run_With_Activation_Token(token, [form] { form->WMBACT2LIFENOTIFY(); });
            });
        if (!listener.Listen(lock.Socket_Path()))
            qCWarning(Log_App) << "cannot listen on" << lock.Socket_Path().c_str()
                               << "- a second start will not show this window";
        qCDebug(Log_App) << "platform" << QGuiApplication::platformName();
        // Exit may have been chosen from the tray while the first refresh waited for the site.
        status = 0;
        if (!form->Exit_Requested()) {
            auto show_window = [form, activation_token] {
                Run_With_Activation_Token(QString::fromStdString(activation_token), [&] {
                    form->show();
                    if (!activation_token.empty())
                        form->activateWindow();
                });
            };
            // --hidden starts in the tray; without one the window is the only way in.
            if (start_hidden)
                form->Start_In_Tray(show_window);
            else
                show_window();
            status = app.exec();
        }
        qCDebug(Log_App) << "ended with status" << status;

        Ini_Close();
        lock.Release();
        delete form;
    }
    return status;
}
