// The agent's folders and its configuration file, cfg.ini.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// ---- Folders ------------------------------------------------------------------------------

// Both end with "/" and are fixed once Init_Folders has run.
const std::string& Program_Folder();
const std::string& Data_Folder();

// Data_Folder + login + suffix, a file of that user's own; empty when login cannot be part of a
// file name here (empty, "." or "..", holding "/" or NUL, or a name over NAME_MAX bytes). The
// login is typed input: it never leads the path out of the data folder.
std::string User_File_Name(const std::string& login, std::string_view suffix);

// The user's configuration folder, without a trailing "/": $XDG_CONFIG_HOME, else
// $HOME/.config (the home folder from the password database when HOME is unset); empty when
// none of them can be determined.
std::string Special_Folder();
// The user's cache folder, found the same way: $XDG_CACHE_HOME, else $HOME/.cache.
std::string Cache_Folder();

// Sets Program_Folder from the running executable and Data_Folder from Special_Folder, then
// creates a missing Data_Folder (and its parents) readable by the user alone. Creation failures
// are not reported here: Ini_Open falls back on Program_Folder.
void Init_Folders();
// The same with the two folders given, for tests and tools (each must end with "/").
void Init_Folders(const std::string& program_folder, const std::string& data_folder);

// ---- Configuration tables ---------------------------------------------------------------

enum T_Ini_Section : std::uint8_t { is_Options = 0, is_Curr_user = 1, is_View = 2 };

struct T_Ini_Item {
    T_Ini_Section Section;
    const char* Key;
    const char* Default;
};

enum T_Ini_Item_Index : std::uint8_t { ii_Login = 0, ii_PW = 1, ii_Nickname = 2, ii_Email = 3 };

extern const std::array<const char*, 3> Ini_Sections;
extern const std::array<T_Ini_Item, 4> Ini_Items;

// Raised by a write or erase that the file system refuses: "Unable to write to <full path>".
class E_Ini_Write : public std::runtime_error {
public:
    explicit E_Ini_Write(const std::string& path);
};

// Binds the configuration to Data_Folder + "cfg.ini" when that folder exists, else to
// Program_Folder + "cfg.ini". Reads and creates nothing.
void Ini_Open();
void Ini_Close();
// The path the configuration was opened with; empty while it is not open.
std::string Ini_FilePath();

// Every read reads the file; every write or erase has replaced the file when it returns.
// Item ii_PW is stored encoded; the callers pass and receive the clear text. The indexes are
// typed, so a section index where an item belongs (or a byte) does not compile.
std::string Ini_ReadItem(T_Ini_Item_Index index);
void Ini_WriteItem(T_Ini_Item_Index index, std::string_view value);
void Ini_EraseSection(T_Ini_Section index);

// Names match without regard to letter case; a missing file, section or key gives the default.
std::string Ini_Read_String(std::string_view section, std::string_view key, std::string_view def);
int Ini_Read_Integer(std::string_view section, std::string_view key, int def);
bool Ini_Read_Bool(std::string_view section, std::string_view key, bool def);
void Ini_Write_String(std::string_view section, std::string_view key, std::string_view value);
void Ini_Write_Integer(std::string_view section, std::string_view key, int value);
void Ini_Write_Bool(std::string_view section, std::string_view key, bool value);
// Removes one key and leaves the rest of its section; the file is not rewritten when the key
// is missing.
void Ini_Delete_Key(std::string_view section, std::string_view key);

// Decimal, or hexadecimal after "0x", "0X" or "$", with an optional sign; nothing else.
std::optional<int> Ini_Parse_Integer(std::string_view text);

// ---- The agent's own options, in [Options] ----------------------------------------------

enum T_Ini_Option_Index : std::uint8_t {
    // Seconds between two refreshes while online, and while offline. Unset, the built-in
    // intervals apply, which differ in debug mode; set, the value holds in every mode.
    io_Refresh_Interval = 0,
    io_Offline_Interval = 1,
    // 0 or 1: whether "New notification!", "New data!", "Online" and "Offline" are shown.
    io_Announce_Notifications = 2,
    io_Announce_Products = 3,
    io_Announce_Online = 4,
    io_Announce_Offline = 5,
    // Seconds a desktop notification stays; 0: until the user dismisses it.
    io_Notification_Time = 6,
    // 0 or 1: start in the notification area, as --hidden does.
    io_Start_Hidden = 7,
};

struct T_Ini_Option {
    const char* Key;
    int Default;
    int Min;
    int Max;
};

extern const std::array<T_Ini_Option, 8> Ini_Options;

// The stored value when it reads as an integer within the option's range; nullopt when it is
// missing, unreadable or out of range. Reading never rewrites the file.
std::optional<int> Ini_Read_Option_Set(T_Ini_Option_Index index);
// The same, or the option's default.
int Ini_Read_Option(T_Ini_Option_Index index);
// Writes every value in one replacement of the file, so that either all of them land or none
// does; a value outside its option's range is brought within it. Raises E_Ini_Write.
void Ini_Write_Options(const std::vector<std::pair<T_Ini_Option_Index, int>>& values);

// ---- Window placement -------------------------------------------------------------------

// What the placement rules need of a window; the desktop shell adapts its main window to it.
class T_Placement_Window {
public:
    virtual ~T_Placement_Window() = default;
    virtual std::string Class_Name() const = 0;
    virtual int Top() const = 0;
    virtual int Left() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual bool Is_Maximized() const = 0;
    virtual void Set_Maximized() = 0;
    virtual void Set_Top(int top) = 0;
    virtual void Set_Left(int left) = 0;
    virtual void Set_Width(int width) = 0;
    virtual void Set_Height(int height) = 0;
    // Centre the window on the desktop when it is first shown.
    virtual void Request_Centre() = 0;
    // True only for a resizable frame.
    virtual bool Is_Sizeable() const = 0;
    virtual int Min_Width() const = 0;
    virtual int Min_Height() const = 0;
    // False where the window system alone places windows (Wayland): a position set there is
    // ignored and the one read back is made up, so neither is restored nor saved.
    virtual bool Is_Placeable() const { return true; }
};

void Ini_LoadPlacement(T_Placement_Window& window);
void Ini_SavePlacement(const T_Placement_Window& window);
