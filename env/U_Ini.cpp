#include "U_Ini.h"

#include "U_Files.h"
#include "U_Ini_Text.h"
#include "U_PW.h"
#include "U_Tr.h"

#include <SimpleIni.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

bool Ini_Is_Open = false;
std::string Ini_Path;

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

void Configure(CSimpleIniA& ini) {
    ini.SetUnicode(false);
    ini.SetMultiKey(false);
    ini.SetMultiLine(false);
    ini.SetSpaces(false);
}

// Loads the current file into ini. A missing file is an empty configuration; a file that exists
// but cannot be read gives false.
bool Load(CSimpleIniA& ini) {
    Configure(ini);
    if (!Ini_Is_Open)
        return false;
    std::string text;
    if (!Read_Whole_File(Ini_Path, text))
        return errno == ENOENT;
    return ini.LoadData(text) >= 0;
}

// Whether every key that a reads (in a section that holds keys) b reads with the same value.
bool Reads_Within(const CSimpleIniA& a, const CSimpleIniA& b) {
    CSimpleIniA::TNamesDepend sections;
    a.GetAllSections(sections);
    for (const auto& s : sections) {
        CSimpleIniA::TNamesDepend keys;
        a.GetAllKeys(s.pItem, keys);
        for (const auto& k : keys) {
            const char* va = a.GetValue(s.pItem, k.pItem, nullptr);
            const char* vb = b.GetValue(s.pItem, k.pItem, nullptr);
            if (!va || !vb || std::strcmp(va, vb) != 0)
                return false;
        }
    }
    return true;
}

// A change to the file: a key set to a value or deleted, or a section erased.
struct T_Change {
    std::string_view Section;
    std::string_view Key; // empty: erase the section
    std::string Value;
    bool Delete_Key = false;
};

// Read-modify-write of the whole file; a file that cannot be read is never replaced. The text is
// edited line by line and SimpleIni's reading of the result must be what the changes make of
// the old reading; should it not be (a construct the line rules above do not know), SimpleIni's
// own rendering is written instead, which reads right and loses only what it cannot keep.
void Modify(const std::vector<T_Change>& changes) {
    if (!Ini_Is_Open)
        Fail_Write();
    std::string text;
    if (!Read_Whole_File(Ini_Path, text)) {
        if (errno != ENOENT)
            Fail_Write();
        text.clear();
    }
    CSimpleIniA intended;
    Configure(intended);
    if (intended.LoadData(text) < 0)
        Fail_Write();
    std::string edited = text;
    for (const T_Change& c : changes) {
        const std::string section(c.Section);
        if (c.Key.empty()) {
            Ini_Text_Erase_Section(edited, c.Section);
            intended.Delete(section.c_str(), nullptr);
        } else if (c.Delete_Key) {
            Ini_Text_Delete(edited, c.Section, c.Key);
            intended.Delete(section.c_str(), std::string(c.Key).c_str());
        } else {
            Ini_Text_Set(edited, c.Section, c.Key, c.Value);
            intended.SetValue(section.c_str(), std::string(c.Key).c_str(), c.Value.c_str());
        }
    }
    CSimpleIniA check;
    Configure(check);
    if (check.LoadData(edited) < 0 || !Reads_Within(intended, check) ||
        !Reads_Within(check, intended)) {
        edited.clear();
        if (intended.Save(edited) < 0)
            Fail_Write();
    }
    if (!Write_File_Atomically(Ini_Path, edited, 0600))
        Fail_Write();
}

// A value as it is stored: on one line, without what SimpleIni would drop on reading it back
// (blanks at either end, anything from a NUL byte on).
std::string Stored_Value(std::string_view value) {
    std::string out = One_Line(value.substr(0, value.find('\0')));
    std::size_t first = out.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return out.substr(first, out.find_last_not_of(" \t") - first + 1);
}

} // namespace

// ---- Tables -------------------------------------------------------------------------------

const std::array<const char*, 3> Ini_Sections = {"Options", "Curr_user", "View"};

const std::array<T_Ini_Item, 4> Ini_Items = {{
    {is_Curr_user, "Login", ""},
    {is_Curr_user, "PW", ""},
    {is_Curr_user, "Nickname", ""},
    {is_Curr_user, "Email", ""},
}};

// The intervals' defaults are the built-in ones outside debug mode; at least 15 s, so that a
// typing slip cannot make the agent poll the site every second.
const std::array<T_Ini_Option, 8> Ini_Options = {{
    {"Refresh_Interval", 60, 15, 86400},
    {"Offline_Interval", 120, 15, 86400},
    {"Announce_Notifications", 1, 0, 1},
    {"Announce_Products", 1, 0, 1},
    {"Announce_Online", 1, 0, 1},
    {"Announce_Offline", 1, 0, 1},
    {"Notification_Time", 3, 0, 3600},
    {"Start_Hidden", 0, 0, 1},
}};

E_Ini_Write::E_Ini_Write(const std::string& path)
    : std::runtime_error(Fill_Args(Translate("Ini", "Unable to write to %1"), {path})) {}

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
    Modify({{section, key, Stored_Value(value)}});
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
    Modify({{section, key, {}, true}});
}

std::string Ini_ReadItem(T_Ini_Item_Index index) {
    const T_Ini_Item& item = Ini_Items.at(index);
    std::string value = Ini_Read_String(Ini_Sections.at(item.Section), item.Key, item.Default);
    return index == ii_PW ? PW_Decode(value) : value;
}

void Ini_WriteItem(T_Ini_Item_Index index, std::string_view value) {
    const T_Ini_Item& item = Ini_Items.at(index);
    Ini_Write_String(Ini_Sections.at(item.Section), item.Key,
                     index == ii_PW ? PW_Encode(value) : std::string(value));
}

void Ini_EraseSection(T_Ini_Section index) {
    Modify({{Ini_Sections.at(index), {}, {}}});
}

// ---- The agent's own options ------------------------------------------------------------

std::optional<int> Ini_Read_Option_Set(T_Ini_Option_Index index) {
    const T_Ini_Option& option = Ini_Options.at(index);
    const std::string text = Ini_Read_String(Ini_Sections.at(is_Options), option.Key, "");
    const std::optional<int> value = Ini_Parse_Integer(text);
    if (!value || *value < option.Min || *value > option.Max)
        return std::nullopt;
    return value;
}

int Ini_Read_Option(T_Ini_Option_Index index) {
    return Ini_Read_Option_Set(index).value_or(Ini_Options.at(index).Default);
}

void Ini_Write_Options(const std::vector<std::pair<T_Ini_Option_Index, int>>& values) {
    std::vector<T_Change> changes;
    changes.reserve(values.size());
    for (const auto& [index, value] : values) {
        const T_Ini_Option& option = Ini_Options.at(index);
        changes.push_back({Ini_Sections.at(is_Options), option.Key,
                           std::to_string(std::clamp(value, option.Min, option.Max))});
    }
    Modify(changes);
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
    std::vector<T_Change> changes;
    if (w.Is_Placeable()) {
        changes.push_back({s, "Top", std::to_string(w.Top())});
        changes.push_back({s, "Left", std::to_string(w.Left())});
    }
    changes.push_back({s, "Width", std::to_string(w.Width())});
    changes.push_back({s, "Height", std::to_string(w.Height())});
    changes.push_back({s, "Maximized", w.Is_Maximized() ? "1" : "0"});
    Modify(changes);
}
