// Leaves a signed-in user in the agent's configuration, as a sign-in at the login panel leaves
// it, for desktop tests that have no keyboard to type with (headless Wayland has no input).
//   store_user USER      the password on standard input (one line); the configuration is the
//                        one the agent would use: $XDG_CONFIG_HOME/Fennatrope/cfg.ini
#include "U_Ini.h"

#include <cstdio>
#include <exception>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2 || !*argv[1]) {
        std::fputs("usage: store_user USER <PASSWORD_LINE\n", stderr);
        return 2;
    }
    std::string password;
    if (!std::getline(std::cin, password) || password.empty()) {
        std::fputs("store_user: no password on standard input\n", stderr);
        return 2;
    }
    try {
        Init_Folders();
        Ini_Open();
        Ini_WriteItem(ii_Login, argv[1]);
        Ini_WriteItem(ii_PW, password);
        std::printf("%s\n", Ini_FilePath().c_str());
        Ini_Close();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "store_user: %s\n", e.what());
        return 1;
    }
    return 0;
}
