#include "U_Ini.h"

#include "U_Files.h"

#include <climits>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace {

std::string Program_Folder_Value;
std::string Data_Folder_Value;

std::string Executable_Folder() {
    std::string buf(PATH_MAX, '\0');
    ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    if (n <= 0)
        return {};
    buf.resize(static_cast<std::size_t>(n));
    auto slash = buf.rfind('/');
    return slash == std::string::npos ? std::string{} : buf.substr(0, slash + 1);
}

std::string Absolute_Env(const char* name) {
    const char* v = std::getenv(name);
    // A relative value names no fixed place, so it counts as unset.
    return v && v[0] == '/' ? std::string(v) : std::string{};
}

std::string Home_Folder() {
    std::string home = Absolute_Env("HOME");
    if (!home.empty())
        return home;
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::string buf(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
    passwd pw{};
    passwd* result = nullptr;
    if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &result) == 0 && result &&
        result->pw_dir && result->pw_dir[0] == '/')
        return result->pw_dir;
    return {};
}

std::string Without_Trailing_Slashes(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

// ---- Folders ------------------------------------------------------------------------------

const std::string& Program_Folder() {
    return Program_Folder_Value;
}
const std::string& Data_Folder() {
    return Data_Folder_Value;
}

std::string Special_Folder() {
    std::string config = Absolute_Env("XDG_CONFIG_HOME");
    if (config.empty()) {
        std::string home = Home_Folder();
        if (home.empty())
            return {};
        config = Without_Trailing_Slashes(home) + "/.config";
    }
    return Without_Trailing_Slashes(config);
}

void Init_Folders() {
    Init_Folders(Executable_Folder(), Special_Folder() + "/Fennatrope/");
}

void Init_Folders(const std::string& program_folder, const std::string& data_folder) {
    Program_Folder_Value = program_folder;
    Data_Folder_Value = data_folder;
    if (!Folder_Exists(Data_Folder_Value))
        Create_Folders(Without_Trailing_Slashes(Data_Folder_Value), 0700);
}
