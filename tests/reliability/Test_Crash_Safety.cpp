// A writer killed at any moment leaves cfg.ini and the notification file whole: the content
// before its last write or after it, never a mix, a stump or nothing.

#include "U_API_Wrapper.h"
#include "U_Files.h"
#include "U_Ini.h"
#include "U_URLs.h"

#include "Reliability_Support.h"
#include "Temp_Folder.h"
#include "Test_Site.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const std::string User = "anna";
const std::string Password = "crash pw";

// Each generation's values are whole only when both of their ends carry its number, and large
// enough that a write takes a while.
std::string Nickname_Of(long gen) {
    return "gen" + std::to_string(gen) + "-" + std::string(16 * 1024, 'n') + "-end" +
           std::to_string(gen);
}

std::string Body_Of(long gen) {
    return Make_Notifications_Json(
        {{static_cast<int>(gen), std::string(48 * 1024, 'm'), "carl", "2026-01-01 08:00",
          "https://x.example/" + std::to_string(gen) + "/"}});
}

// The generation a whole value carries; -1 for anything else.
long Generation_Of_Nickname(const std::string& value) {
    if (value.rfind("gen", 0) != 0)
        return -1;
    long gen = std::atol(value.c_str() + 3);
    return value == Nickname_Of(gen) ? gen : -1;
}

long Generation_Of_File(const std::string& text) {
    if (text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0)
        return -1;
    auto list = Parse_Notifications_Body(std::string_view(text).substr(0, text.size() - 2));
    if (!list || list->size() != 1)
        return -1;
    long gen = (*list)[0].Id;
    return text == Body_Of(gen) + "\r\n" ? gen : -1;
}

T_Http_Settings Fast_Settings() {
    T_Http_Settings s;
    s.Connect_Timeout_Ms = 2000;
    s.Idle_Timeout_S = 2;
    s.Total_Timeout_Ms = 5000;
    return s;
}

// The child: its own site with a reply that changes every poll, and the agent's own writers,
// one generation after the other until it is killed. Tells the parent through ready_fd once it
// writes.
[[noreturn]] void Write_Until_Killed(long first_gen, int ready_fd) {
    T_Test_Site site;
    if (site.Start() == 0)
        ::_exit(3);
    site.Add_User(User, Password);
    Set_Site_Addresses({site.Base_URL(), "", "", ""});
    TAPI_Wrapper_DataModule api({}, Fast_Settings()); // the stored sign-in
    if (!api.Is_Login_Saved())
        ::_exit(4);
    if (::write(ready_fd, "r", 1) != 1)
        ::_exit(5);
    ::close(ready_fd);
    for (long gen = first_gen;; ++gen) {
        site.Set_Notifications(User, Body_Of(gen));
        Ini_WriteItem(ii_Nickname, Nickname_Of(gen));
        if (api.Refresh_Notifications() != rr_New_Data)
            ::_exit(6);
    }
}

} // namespace

TEST(Crash_Safety, KilledWritersLeaveWholeFiles) {
    T_Temp_Folder temp;
    const std::string data = temp / "data/";
    Create_Folders(temp / "prog");
    Init_Folders(temp / "prog/", data);
    Ini_Open();
    const std::string file = data + User + "_notifications.txt";
    Ini_Write_String("Options", "Hand", "kept");
    Ini_WriteItem(ii_Login, User);
    Ini_WriteItem(ii_PW, Password);

    // Kills fall anywhere in the first two generations or so after the writer starts; how long
    // one takes depends on the disk's flushes.
    auto start = std::chrono::steady_clock::now();
    Ini_WriteItem(ii_Nickname, Nickname_Of(0));
    ASSERT_TRUE(Write_File_Atomically(file, Body_Of(0) + "\r\n"));
    auto one_generation = std::chrono::duration_cast<std::chrono::microseconds>(
                              std::chrono::steady_clock::now() - start)
                              .count();
    const long window_us = std::clamp(2 * one_generation + 2000, 2000L, 60000L);

    std::mt19937 random(20261201);
    const int rounds = 200;
    long cfg_gen = 0, file_gen = 0;
    int inside_a_write = 0, rounds_with_progress = 0;
    for (int round = 0; round < rounds; ++round) {
        int ready[2];
        ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            Write_Until_Killed((round + 1) * 1000000L, ready[1]);
        }
        ::close(ready[1]);
        char c = 0;
        bool started = ::read(ready[0], &c, 1) == 1;
        ::close(ready[0]);
        if (started)
            ::usleep(static_cast<useconds_t>(random() % window_us));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(started) << "round " << round << ": the writer ended early, status " << status;
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "round " << round << ": the writer ended by itself, status " << status;

        // Both files whole, never older than before the round, the hand-written key kept.
        EXPECT_EQ(Ini_Read_String("Options", "Hand", ""), "kept") << "round " << round;
        EXPECT_EQ(Ini_ReadItem(ii_Login), User) << "round " << round;
        EXPECT_EQ(Ini_ReadItem(ii_PW), Password) << "round " << round;
        long now_cfg = Generation_Of_Nickname(Ini_ReadItem(ii_Nickname));
        std::string text;
        ASSERT_TRUE(Read_Whole_File(file, text)) << "round " << round;
        long now_file = Generation_Of_File(text);
        ASSERT_GE(now_cfg, cfg_gen) << "round " << round << ": cfg.ini torn or older";
        ASSERT_GE(now_file, file_gen) << "round " << round << ": notification file torn or older";
        rounds_with_progress += now_cfg != cfg_gen || now_file != file_gen;
        cfg_gen = now_cfg;
        file_gen = now_file;

        // A kill inside a write leaves that write's temporary file; the real file is whole.
        for (const auto& e : std::filesystem::directory_iterator(data)) {
            std::string name = e.path().filename().string();
            if (name != "cfg.ini" && e.path().string() != file) {
                ++inside_a_write;
                std::filesystem::remove(e.path());
            }
        }
    }
    RecordProperty("kill_window_us", static_cast<int>(window_us));
    RecordProperty("kills_inside_a_write", inside_a_write);
    RecordProperty("rounds_with_progress", rounds_with_progress);
    std::printf("%d rounds, kills within %ld us, %d inside a write, %d rounds that wrote\n", rounds,
                window_us, inside_a_write, rounds_with_progress);
    // The kills did land among the writes, not only before them.
    EXPECT_GT(inside_a_write, 0);
    EXPECT_GT(rounds_with_progress, 0);
    Ini_Close();
}
