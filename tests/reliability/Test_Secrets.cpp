// After a sign-in the clear password is nowhere but in the agent's memory: not in cfg.ini, not
// in the notification files, not on its command line or in its environment, not in anything
// it printed, also with every diagnostic on. Neither is the site's session cookie.

#include "U_Files.h"
#include "U_PW.h"

#include "Temp_Folder.h"
#include "Test_Site.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

const std::string User = "anna";
const std::string Password = "Geheim-P\xc3\xa4sswort 9f3k";

// The test site's session cookie.
const std::string Cookie_Name = "sessionid";

// The places a leak would show the password in: as typed, and as the header that carries it.
const std::vector<std::string> Secret_Forms = {Password, Base64_Encode(User + ":" + Password)};

std::string Read(const std::string& path) {
    std::string text;
    Read_Whole_File(path, text);
    return text;
}

// NULs between the parts of /proc/<pid>/cmdline and environ would hide nothing; they stay.
bool Holds_Secret(const std::string& text) {
    for (const std::string& s : Secret_Forms)
        if (text.find(s) != std::string::npos)
            return true;
    return false;
}

struct T_Probe_Setup {
    // Added to the probe's command line after the site's address.
    std::vector<std::string> Options;
    // QT_LOGGING_RULES for the probe; empty: none at all.
    std::string Logging_Rules;
};

// Signs in through the probe against a test site that sets a session cookie, and checks that
// the password is nowhere the probe left or showed it. printed: the probe's standard output and
// standard error, for the caller's own checks.
void Sign_In_And_Search(const T_Probe_Setup& setup, std::string& printed) {
    T_Temp_Folder temp;
    T_Test_Site site;
    ASSERT_NE(site.Start(), 0);
    site.Add_User(User, Password);
    site.Set_Notifications(User, Make_Notifications_Json(3, 4));
    site.Set_Feed(Make_Feed_Xml(3));
    const std::string config = temp / "config";
    const std::string data = config + "/Fennatrope/";
    const std::string out_path = temp / "probe.out", err_path = temp / "probe.err";

    // The probe's environment: this one, with its own folders, offscreen, and the logging rules
    // of the setup.
    std::vector<std::string> env_strings = {"XDG_CONFIG_HOME=" + config, "HOME=" + temp / "home",
                                            "QT_QPA_PLATFORM=offscreen"};
    if (!setup.Logging_Rules.empty())
        env_strings.push_back("QT_LOGGING_RULES=" + setup.Logging_Rules);
    for (char** e = environ; *e; ++e) {
        std::string_view v(*e);
        if (!v.starts_with("XDG_CONFIG_HOME=") && !v.starts_with("HOME=") &&
            !v.starts_with("QT_QPA_PLATFORM=") && !v.starts_with("QT_LOGGING_RULES="))
            env_strings.emplace_back(v);
    }
    std::vector<char*> envp;
    for (std::string& s : env_strings)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string program = FENNATROPE_SECRET_PROBE, site_url = site.Base_URL();
    std::vector<std::string> arguments = {program, site_url};
    arguments.insert(arguments.end(), setup.Options.begin(), setup.Options.end());
    std::vector<char*> argv;
    for (std::string& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int input[2];
    ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_path.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_path.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ASSERT_EQ(spawned, 0) << program;

    // Typed in, as a person would: the probe reads the pair from its input.
    const std::string typed = User + "\n" + Password + "\n";
    ASSERT_EQ(::write(input[1], typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));

    // Waits until the probe has printed text or has ended, at most the given time; a probe
    // still running then is killed. True when it printed the text.
    int status = 0;
    bool ended = false;
    auto wait_for = [&](const std::string& text, std::chrono::seconds limit) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            if (!text.empty() && Read(out_path).find(text) != std::string::npos)
                return true;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                ended = true;
                return false;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    };
    if (!wait_for("signed-in", std::chrono::seconds(120))) {
        ::close(input[1]);
        FAIL() << "the probe did not sign in (status " << status << ")\n--- output:\n"
               << Read(out_path) << "\n--- errors:\n"
               << Read(err_path);
    }

    // While it runs: its command line and its environment, as any other program sees them.
    const std::string proc = "/proc/" + std::to_string(pid);
    EXPECT_FALSE(Holds_Secret(Read(proc + "/cmdline")));
    EXPECT_FALSE(Holds_Secret(Read(proc + "/environ")));

    // The end of its input ends it.
    ::close(input[1]);
    wait_for("", std::chrono::seconds(60));
    ASSERT_TRUE(ended) << "the probe did not end with its input";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "status " << status << "\n--- errors:\n"
        << Read(err_path);

    // The sign-in really happened with this password, and was stored.
    bool sent = false;
    for (const auto& r : site.Requests())
        sent |= r.Authorization == "Basic " + Base64_Encode(User + ":" + Password);
    EXPECT_TRUE(sent);
    const std::string cfg = Read(data + "cfg.ini");
    EXPECT_NE(cfg.find("Login=" + User + "\n"), std::string::npos) << cfg;
    EXPECT_NE(cfg.find("PW=" + PW_Encode(Password) + "\n"), std::string::npos) << cfg;
    EXPECT_TRUE(File_Exists(data + User + "_notifications.txt"));

    // Everything it printed and every file it left.
    EXPECT_FALSE(Holds_Secret(Read(out_path))) << Read(out_path);
    EXPECT_FALSE(Holds_Secret(Read(err_path))) << Read(err_path);
    int files = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(temp.Path())) {
        if (!e.is_regular_file() || e.path() == out_path || e.path() == err_path)
            continue;
        ++files;
        EXPECT_FALSE(Holds_Secret(Read(e.path().string()))) << e.path();
        // The session cookie lives in memory only.
        EXPECT_EQ(Read(e.path().string()).find(Cookie_Name), std::string::npos) << e.path();
    }
    EXPECT_GE(files, 2);

    // The site's session cookie was taken and sent back, so a leak of it could show.
    bool cookie_returned = false;
    for (const auto& r : site.Requests())
        cookie_returned |= r.Cookie.starts_with(Cookie_Name + "=");
    EXPECT_TRUE(cookie_returned);
    printed = Read(out_path) + Read(err_path);
    EXPECT_EQ(printed.find(Cookie_Name), std::string::npos) << printed;
}

} // namespace

TEST(Secrets, ThePasswordIsNowhereAfterASignIn) {
    // Every debug message of Qt let through, so that a leak in one of them would show.
    std::string printed;
    Sign_In_And_Search({{}, "*.debug=true"}, printed);
}

// What a user sends along with a bug report: the agent's own diagnostics, turned on by
// --verbose, with no rules of the user's.
TEST(Secrets, VerboseOutputHoldsNoCredentialOrCookie) {
    std::string printed;
    Sign_In_And_Search({{"--verbose"}, ""}, printed);
    if (HasFatalFailure())
        return;
    // The diagnostics were on: without them this test would show nothing.
    EXPECT_NE(printed.find("fennatrope.app: "), std::string::npos) << printed;
    for (const char* header : {"Authorization:", "Cookie:"})
        EXPECT_EQ(printed.find(header), std::string::npos) << header << "\n" << printed;
}
