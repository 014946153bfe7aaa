/*
 * Works out where the program and its user's data live and keeps both paths in two strings shared
 * by the whole process. Init_Folders fills them and has to run before Data_Folder, Program_Folder
 * or User_File_Name give anything useful, as both start empty. Special_Folder and Cache_Folder
 * read the environment anew on each call instead. Both stored paths are expected to end in a
 * slash, since callers append file names directly.
 */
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
    // readlink writes no terminating NUL, so its count alone marks the end of the path.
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
    // sysconf gives -1 when there is no fixed limit; 16384 bytes then serve.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::string buf(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
    passwd pw{};
    passwd* result = nullptr;
    if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &result) == 0 && result &&
        result->pw_dir && result->pw_dir[0] == '/')
        return result->pw_dir;
    // pw_dir points into buf, so the return above has to copy it into a string before buf goes.
    return {};
}

// A base folder of the XDG rules: the variable's value, else the folder below the home folder.
std::string User_Folder(const char* variable, const char* below_home) {
    std::string folder = Absolute_Env(variable);
    if (folder.empty()) {
        std::string home = Home_Folder();
        if (home.empty())
            return {};
        // With HOME=/home/ann/ and "/.config" this gives /home/ann/.config, without a doubled
        // slash.
        folder = Without_Trailing_Slashes(home) + below_home;
    }
    return Without_Trailing_Slashes(folder);
}

} // namespace

std::string Without_Trailing_Slashes(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// ---- Folders ------------------------------------------------------------------------------

const std::string& Program_Folder() {
    return Program_Folder_Value;
}
const std::string& Data_Folder() {
    return Data_Folder_Value;
}

std::string User_File_Name(const std::string& login, std::string_view suffix) {
    // The login becomes part of a file name, so one that would name another folder is refused with
    // an empty result. The view's explicit length of 2 keeps the NUL in the search set. NAME_MAX
    // is 255 on Linux: a login of 252 bytes with a 4-byte suffix makes 256 and is refused.
    if (login.empty() || login == "." || login == ".." ||
        login.find_first_of(std::string_view("/\0", 2)) != std::string::npos ||
        login.size() + suffix.size() > NAME_MAX)
        return {};
    return Data_Folder_Value + login + std::string(suffix);
}

std::string Special_Folder() {
    return User_Folder("XDG_CONFIG_HOME", "/.config");
}

std::string Cache_Folder() {
    return User_Folder("XDG_CACHE_HOME", "/.cache");
}

void Init_Folders() {
    Init_Folders(Executable_Folder(), Special_Folder() + "/Fennatrope/");
}

void Init_Folders(const std::string& program_folder, const std::string& data_folder) {
    Program_Folder_Value = program_folder;
    Data_Folder_Value = data_folder;
    // A failure here is not reported; Ini_Open checks the folder again and falls back to the
    // program's folder.
    if (!Folder_Exists(Data_Folder_Value))
        Create_Folders(Without_Trailing_Slashes(Data_Folder_Value), 0700);
}
