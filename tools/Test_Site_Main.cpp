// fennatrope-test-site: the loopback test site as a program, for the demo and manual trials.
//
//   fennatrope-test-site [--port N] [--user NAME:PASSWORD]... [--notifications N]
//                        [--products N] [--publish MAJOR.MINOR] [--changing]
//                        [--delay-ms N] [--silent] [--error-500]
//                        [--validators both|last-modified|ignored|none]
//
// Serves on 127.0.0.1 (default port 8000) until SIGINT or SIGTERM. Without --user it has the
// demo user "demo" with the password "demo". With --changing every notifications reply and every
// feed differs from the one served before it (the footprint measurement polls with it).
// --delay-ms makes every answer wait that long; --silent answers nothing (the connection is
// accepted and the request read). While it runs, SIGUSR1 makes the site silent and SIGUSR2 makes
// it speak again, answering what it held, so a script can switch at the moment it needs.
// --error-500 answers every request with 500 and an HTML page, as a site whose server is broken.
// --validators sets what the feed's replies carry (ETag and Last-Modified by default) and
// whether a conditional request gets 304; "none" serves the feed as a site without caching.

#include "Build_Config.h"
#include "Test_Site.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <pthread.h>
#include <string>
#include <vector>

namespace {

[[noreturn]] void Usage(const char* why) {
    std::fprintf(stderr,
                 "fennatrope-test-site: %s\n"
                 "usage: fennatrope-test-site [--port N] [--user NAME:PASSWORD]... "
                 "[--notifications N] [--products N] [--publish MAJOR.MINOR] [--changing] "
                 "[--delay-ms N] [--silent] [--error-500] "
                 "[--validators both|last-modified|ignored|none]\n",
                 why);
    std::exit(2);
}

} // namespace

int main(int argc, char** argv) {
    int port = 8000, notifications = 5, products = 8;
    std::vector<std::pair<std::string, std::string>> users;
    std::string publish_major = "0", publish_minor = "0";
    bool changing = false, silent = false, error_500 = false;
    int delay_ms = 0;
    T_Site_Validators validators = T_Site_Validators::Both;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                Usage(("missing value after " + a).c_str());
            return argv[++i];
        };
        if (a == "--port") {
            port = std::atoi(value().c_str());
        } else if (a == "--user") {
            std::string v = value();
            auto colon = v.find(':');
            if (colon == std::string::npos || colon == 0)
                Usage("--user takes NAME:PASSWORD");
            users.emplace_back(v.substr(0, colon), v.substr(colon + 1));
        } else if (a == "--notifications") {
            notifications = std::atoi(value().c_str());
        } else if (a == "--products") {
            products = std::atoi(value().c_str());
        } else if (a == "--publish") {
            std::string v = value();
            auto dot = v.find('.');
            if (dot == std::string::npos)
                Usage("--publish takes MAJOR.MINOR");
            publish_major = v.substr(0, dot);
            publish_minor = v.substr(dot + 1);
        } else if (a == "--changing") {
            changing = true;
        } else if (a == "--delay-ms") {
            delay_ms = std::atoi(value().c_str());
        } else if (a == "--silent") {
            silent = true;
        } else if (a == "--error-500") {
            error_500 = true;
        } else if (a == "--validators") {
            const std::string v = value();
            if (v == "both")
                validators = T_Site_Validators::Both;
            else if (v == "last-modified")
                validators = T_Site_Validators::Last_Modified;
            else if (v == "ignored")
                validators = T_Site_Validators::Ignored;
            else if (v == "none")
                validators = T_Site_Validators::None;
            else
                Usage("--validators takes both, last-modified, ignored or none");
        } else {
            Usage(("unknown argument " + a).c_str());
        }
    }
    if (users.empty())
        users.emplace_back("demo", "demo");

    T_Test_Site site;
    for (const auto& [name, password] : users) {
        site.Add_User(name, password);
        site.Set_Notifications(name, Make_Notifications_Json(notifications));
        if (changing)
            site.Set_Notifications_Rotation(name, {Make_Notifications_Json(notifications, 1),
                                                   Make_Notifications_Json(notifications, 2)});
    }
    site.Set_Feed(Make_Feed_Xml(products));
    if (changing)
        site.Set_Feed_Rotation({Make_Feed_Xml(products, 1), Make_Feed_Xml(products, 2)});
    site.Set_Version_File(
        Make_Version_File(publish_major, publish_minor, FENNATROPE_VALIDATE_TOKEN));
    site.Set_Feed_Validators(validators);
    site.Set_Delay(delay_ms);
    site.Set_Silent(silent);
    if (error_500)
        for (T_Site_Endpoint endpoint :
             {T_Site_Endpoint::Api_Version, T_Site_Endpoint::Profile,
              T_Site_Endpoint::Notifications, T_Site_Endpoint::Feed, T_Site_Endpoint::Version_File})
            site.Set_Fault(endpoint, T_Site_Fault::Status_500);

    // Blocked before the server's threads exist, so that they inherit the mask and every signal
    // comes to sigwait below.
    sigset_t signals;
    sigemptyset(&signals);
    for (int s : {SIGINT, SIGTERM, SIGUSR1, SIGUSR2})
        sigaddset(&signals, s);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    if (site.Start(port) == 0) {
        std::fprintf(stderr, "fennatrope-test-site: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    std::printf("fennatrope-test-site: listening on %s\n", site.Base_URL().c_str());
    std::fflush(stdout);
    for (;;) {
        int s = 0;
        if (sigwait(&signals, &s) != 0 || s == SIGINT || s == SIGTERM)
            break;
        site.Set_Silent(s == SIGUSR1);
        std::printf("fennatrope-test-site: %s\n", s == SIGUSR1 ? "silent" : "speaking");
        std::fflush(stdout);
    }
    site.Stop();
    return 0;
}
