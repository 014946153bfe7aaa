// The agent's window, offscreen, signed in the way a person does it.
//
//   secret_probe SITE_URL [--verbose]
//
// Reads the user name and the password as two lines from its standard input (never from its
// command line), types them into the login panel and presses Enter. Once the sign-in is stored
// and the first notifications are on disk it prints "signed-in"; it ends when its input ends.
// Its folders come from the environment, as the agent's do; --verbose turns on the agent's
// diagnostics as the agent's own option does.

#include "U_API_Wrapper.h"
#include "U_Files.h"
#include "U_Ini.h"
#include "U_Logging.h"
#include "U_Main.h"
#include "U_Msg_Box.h"
#include "U_URLs.h"

#include <QApplication>
#include <QLineEdit>
#include <QSocketNotifier>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <iostream>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    const bool verbose = argc == 3 && std::string(argv[2]) == "--verbose";
    if (argc != 2 && !verbose) {
        std::fprintf(stderr, "usage: secret_probe SITE_URL [--verbose]\n");
        return 2;
    }
    Install_Logging(verbose);
    std::string user, password;
    if (!std::getline(std::cin, user) || !std::getline(std::cin, password)) {
        std::fprintf(stderr, "secret_probe: no user name and password on the input\n");
        return 2;
    }
    Init_Folders();
    Ini_Open();
    int status;
    {
        QApplication app(argc, argv);
        app.setQuitOnLastWindowClosed(false);
        Set_Application_Title("Fennatrope agent");
        Set_Site_Addresses({argv[1], argv[1], argv[1], ""});
        auto* form = new TFennatropeAgentMain_Form({});
        form->show();

        // Key by key, each carrying its character, as a keyboard with any layout sends them.
        auto type = [](QWidget* field, const std::string& text) {
            for (char32_t c : QString::fromStdString(text).toUcs4())
                QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString::fromUcs4(&c, 1),
                                    Qt::NoModifier);
        };
        auto* user_field = form->findChild<QLineEdit*>(QStringLiteral("Username_E"));
        auto* password_field = form->findChild<QLineEdit*>(QStringLiteral("Password_E"));
        type(user_field, user);
        type(password_field, password);
        password.assign(password.size(), '\0');
        QTest::keyClick(password_field, Qt::Key_Return);

        QTimer check;
        QObject::connect(&check, &QTimer::timeout, [&] {
            const std::string file = form->Test_Access().API_Module.Notifications_File_Name();
            if (Ini_ReadItem(ii_Login) == user && !file.empty() && File_Exists(file)) {
                check.stop();
                std::printf("signed-in\n");
                std::fflush(stdout);
            }
        });
        check.start(50);
        QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(&input, &QSocketNotifier::activated, [&] {
            char buf[256];
            if (::read(STDIN_FILENO, buf, sizeof buf) <= 0) {
                input.setEnabled(false);
                // exit, not quit: quit asks the windows first, and the agent's window only hides.
                app.exit(0);
            }
        });
        status = app.exec();
        Ini_Close();
        delete form;
    }
    return status;
}
