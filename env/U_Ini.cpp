#include "U_Ini.h"

#include "U_Files.h"
#include "U_PW.h"

#include <SimpleIni.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace {

std::string Program_Folder_Value;
std::string Data_Folder_Value;

bool Ini_Is_Open = false;
std::string Ini_Path;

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

// One line per value: a line break inside a value (a nickname from the site, say) would
// otherwise start a new key or section when the file is read back.
std::string One_Line(std::string_view value) {
    std::string out(value);
    std::replace_if(
        out.begin(), out.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return out;
}

std::string Key_String(std::string_view s) {
    return std::string(s);
}

[[noreturn]] void Fail_Write() {
    throw E_Ini_Write(Ini_Path);
}

// Loads the current file into ini. A missing file is an empty configuration; a file that exists
// but cannot be read gives false.
bool Load(CSimpleIniA& ini) {
    ini.SetUnicode(false);
    ini.SetMultiKey(false);
    ini.SetMultiLine(false);
    ini.SetSpaces(false);
    if (!Ini_Is_Open)
        return false;
    std::string text;
    if (!Read_Whole_File(Ini_Path, text))
        return errno == ENOENT;
    return ini.LoadData(text) >= 0;
}

void Store(CSimpleIniA& ini) {
    std::string text;
    if (ini.Save(text) < 0 || !Write_File_Atomically(Ini_Path, text, 0600))
        Fail_Write();
}

// Read-modify-write of the whole file; a file that cannot be read is never replaced, so
// entries a person added by hand survive.
template <class Change> void Modify(Change change) {
    if (!Ini_Is_Open)
        Fail_Write();
    CSimpleIniA ini;
    if (!Load(ini))
        Fail_Write();
    change(ini);
    Store(ini);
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

// ---- Tables -------------------------------------------------------------------------------

const std::array<const char*, 3> Ini_Sections = {"Options", "Curr_user", "View"};

const std::array<T_Ini_Item, 4> Ini_Items = {{
    {is_Curr_user, "Login", ""},
    {is_Curr_user, "PW", ""},
    {is_Curr_user, "Nickname", ""},
    {is_Curr_user, "Email", ""},
}};

E_Ini_Write::E_Ini_Write(const std::string& path)
    : std::runtime_error("Unable to write to " + path) {}

// ---- The open configuration -------------------------------------------------------------

void Ini_Open() {
    const std::string& data = Data_Folder();
    Ini_Path = (Folder_Exists(data) ? data : Program_Folder()) + "cfg.ini";
    Ini_Is_Open = true;
}

void Ini_Close() {
    // Every write has already reached the file; nothing is pending.
    Ini_Is_Open = false;
    Ini_Path.clear();
}

std::string Ini_FilePath() {
    return Ini_Is_Open ? Ini_Path : std::string{};
}

std::string Ini_Read_String(std::string_view section, std::string_view key, std::string_view def) {
    CSimpleIniA ini;
    if (!Load(ini))
        return std::string(def);
    const char* v = ini.GetValue(Key_String(section).c_str(), Key_String(key).c_str(), nullptr);
    return v ? std::string(v) : std::string(def);
}

std::optional<int> Ini_Parse_Integer(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    unsigned base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    } else if (text.size() > 1 && text[0] == '$') {
        base = 16;
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;
    unsigned long long value = 0;
    for (char c : text) {
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            return std::nullopt;
        value = value * base + digit;
        if (value > 0xFFFFFFFFull)
            return std::nullopt;
    }
    if (base == 10 && value > (negative ? 0x80000000ull : 0x7FFFFFFFull))
        return std::nullopt;
    // Hexadecimal covers the whole 32-bit pattern, so $FFFFFFFF is -1.
    auto bits = static_cast<std::uint32_t>(value);
    if (negative)
        bits = ~bits + 1u;
    return static_cast<int>(bits);
}

int Ini_Read_Integer(std::string_view section, std::string_view key, int def) {
    CSimpleIniA ini;
    if (!Load(ini))
        return def;
    const char* v = ini.GetValue(Key_String(section).c_str(), Key_String(key).c_str(), nullptr);
    if (!v)
        return def;
    return Ini_Parse_Integer(v).value_or(def);
}

bool Ini_Read_Bool(std::string_view section, std::string_view key, bool def) {
    return Ini_Read_Integer(section, key, def ? 1 : 0) != 0;
}

void Ini_Write_String(std::string_view section, std::string_view key, std::string_view value) {
    Modify([&](CSimpleIniA& ini) {
        ini.SetValue(Key_String(section).c_str(), Key_String(key).c_str(), One_Line(value).c_str());
    });
}

void Ini_Write_Integer(std::string_view section, std::string_view key, int value) {
    Ini_Write_String(section, key, std::to_string(value));
}

void Ini_Write_Bool(std::string_view section, std::string_view key, bool value) {
    Ini_Write_String(section, key, value ? "1" : "0");
}

void Ini_Delete_Key(std::string_view section, std::string_view key) {
    CSimpleIniA current;
    if (Load(current) &&
        !current.GetValue(Key_String(section).c_str(), Key_String(key).c_str(), nullptr))
        return;
    Modify([&](CSimpleIniA& ini) {
        ini.Delete(Key_String(section).c_str(), Key_String(key).c_str());
    });
}

std::string Ini_ReadItem(std::uint8_t index) {
    const T_Ini_Item& item = Ini_Items.at(index);
    std::string value = Ini_Read_String(Ini_Sections.at(item.Section), item.Key, item.Default);
    return index == ii_PW ? PW_Decode(value) : value;
}

void Ini_WriteItem(std::uint8_t index, std::string_view value) {
    const T_Ini_Item& item = Ini_Items.at(index);
    Ini_Write_String(Ini_Sections.at(item.Section), item.Key,
                     index == ii_PW ? PW_Encode(value) : std::string(value));
}

void Ini_EraseSection(std::uint8_t index) {
    const char* section = Ini_Sections.at(index);
    Modify([&](CSimpleIniA& ini) { ini.Delete(section, nullptr); });
}

// ---- Window placement -------------------------------------------------------------------

void Ini_LoadPlacement(T_Placement_Window& w) {
    const std::string s = w.Class_Name();
    if (Ini_Read_Bool(s, "Maximized", w.Is_Maximized())) {
        w.Set_Maximized();
        return;
    }
    if (!w.Is_Placeable()) {
        // The window system chooses the place; the size still comes back, whatever Top holds,
        // since Top is only written where windows can be placed.
        if (w.Is_Sizeable()) {
            w.Set_Width(std::max(Ini_Read_Integer(s, "Width", 2 * w.Min_Width()), w.Min_Width()));
            w.Set_Height(std::max(Ini_Read_Integer(s, "Height", w.Min_Height()), w.Min_Height()));
        }
        return;
    }
    int top = Ini_Read_Integer(s, "Top", 0);
    if (top == 0) {
        // No placement stored yet: a first start opens centred at a comfortable default size.
        w.Request_Centre();
        w.Set_Width(2 * w.Min_Width());
        w.Set_Height(w.Min_Height());
        return;
    }
    w.Set_Top(top);
    w.Set_Left(Ini_Read_Integer(s, "Left", w.Left()));
    if (w.Is_Sizeable()) {
        w.Set_Width(std::max(Ini_Read_Integer(s, "Width", w.Min_Width()), w.Min_Width()));
        w.Set_Height(std::max(Ini_Read_Integer(s, "Height", w.Min_Height()), w.Min_Height()));
    }
}

void Ini_SavePlacement(const T_Placement_Window& w) {
    const std::string s = w.Class_Name();
    // One replacement of the file for all five keys, in their documented order. A position
    // that the window system made up would overwrite the one stored where windows can be
    // placed: Top and Left then stay as they are.
    Modify([&](CSimpleIniA& ini) {
        if (w.Is_Placeable()) {
            ini.SetValue(s.c_str(), "Top", std::to_string(w.Top()).c_str());
            ini.SetValue(s.c_str(), "Left", std::to_string(w.Left()).c_str());
        }
        ini.SetValue(s.c_str(), "Width", std::to_string(w.Width()).c_str());
        ini.SetValue(s.c_str(), "Height", std::to_string(w.Height()).c_str());
        ini.SetValue(s.c_str(), "Maximized", w.Is_Maximized() ? "1" : "0");
    });
}
