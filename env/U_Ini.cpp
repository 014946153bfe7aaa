#include "U_Ini.h"

#include "U_Files.h"
#include "U_PW.h"

#include <SimpleIni.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <unistd.h>
#include <vector>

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

// ---- Editing the file line by line ----------------------------------------------------------
//
// SimpleIni reads the file, but its own rendering of it drops what it does not keep: lines
// without "=", a comment at the end of the file or in a section without keys, blank lines, the
// spacing. So a write changes the file's text instead: the line of the key it sets, a line added
// to the key's section, or a section added at the end; an erase takes out the section's lines.
// The lines are taken apart by the rules SimpleIni reads them with.

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Section and key names match as SimpleIni matches them: ASCII letters without regard to case.
bool Same_Name(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return Lower(x) == Lower(y); });
}

bool Is_Blank(char c) {
    return c == ' ' || c == '\t';
}

// lk_Broken_Section: a "[" without "]". SimpleIni still starts a new section there, under a name
// made of the rest of the line and what follows, which no section name of ours can match.
enum T_Line_Kind : std::uint8_t { lk_Other, lk_Section, lk_Broken_Section, lk_Key };

// One entry of the file: usually one line, but a "[" alone on its line takes its name from the
// next line that is not blank, as SimpleIni reads it.
struct T_Line {
    std::size_t Begin = 0; // the first byte of the line
    std::size_t End = 0;   // where its text ends, before the line break
    std::size_t Next = 0;  // where the next line begins
    T_Line_Kind Kind = lk_Other;
    std::string_view Name;  // of the section or the key
    std::size_t Equals = 0; // of a key: where its "=" is
    bool Open = false;      // a "[" with nothing after it up to the end of the file
};

class T_Lines {
public:
    // SimpleIni stops reading at a NUL byte; what follows it is kept as it is and never edited.
    // It also skips a UTF-8 byte order mark.
    explicit T_Lines(std::string_view text)
        : Text(text.substr(0, std::min(text.size(), text.find('\0')))),
          Start(Text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0) {
        std::size_t at = Start;
        while (at < Text.size())
            at = Add_Entry(at);
    }
    std::string_view Text;
    // Where the first line begins.
    std::size_t Start;
    std::vector<T_Line> Lines;

private:
    std::size_t Line_End(std::size_t at) const {
        while (at < Text.size() && Text[at] != '\n' && Text[at] != '\r')
            ++at;
        return at;
    }
    // Past the line break at end: "\r\n", "\r" or "\n".
    std::size_t After_Break(std::size_t end) const {
        if (end >= Text.size())
            return end;
        return Text.compare(end, 2, "\r\n") == 0 ? end + 2 : end + 1;
    }
    std::size_t Skip_Blanks(std::size_t at, std::size_t end) const {
        while (at < end && Is_Blank(Text[at]))
            ++at;
        return at;
    }
    std::string_view Trimmed(std::size_t from, std::size_t to) const {
        while (to > from && Is_Blank(Text[to - 1]))
            --to;
        return Text.substr(from, to - from);
    }

    std::size_t Add_Entry(std::size_t begin) {
        T_Line line;
        line.Begin = begin;
        line.End = Line_End(begin);
        line.Next = After_Break(line.End);
        std::size_t at = Skip_Blanks(begin, line.End);
        if (at < line.End && Text[at] == '[') {
            std::size_t name = Skip_Blanks(at + 1, line.End);
            if (name == line.End) {
                // The name is on the next line with text, however many blank lines come first.
                std::size_t next = line.Next;
                while (next < Text.size()) {
                    std::size_t end = Line_End(next);
                    name = Skip_Blanks(next, end);
                    if (name < end) {
                        line.End = end;
                        line.Next = After_Break(end);
                        break;
                    }
                    next = After_Break(end);
                }
                if (next >= Text.size()) {
                    line.End = line.Next = Text.size();
                    line.Open = true;
                    name = line.End;
                }
            }
            std::size_t close = Text.substr(0, line.End).find(']', name);
            if (close != std::string_view::npos) {
                line.Kind = lk_Section;
                line.Name = Trimmed(name, close);
            } else {
                line.Kind = lk_Broken_Section;
            }
        } else if (at < line.End && Text[at] != ';' && Text[at] != '#') {
            std::size_t equals = Text.substr(0, line.End).find('=', at);
            if (equals != std::string_view::npos && equals > at) {
                line.Kind = lk_Key;
                line.Name = Trimmed(at, equals);
                line.Equals = equals;
            }
        }
        Lines.push_back(line);
        return line.Next;
    }
};

// The line break a line ends with, for a line added after it; "\n" after a last line without one.
std::string Break_After(std::string_view text, const T_Line& line) {
    return line.Next > line.End ? std::string(text.substr(line.End, line.Next - line.End)) : "\n";
}

void Set_In_Text(std::string& text, std::string_view section, std::string_view key,
                 std::string_view value) {
    T_Lines lines(text);
    // Lines before the first section header belong to the section without a name.
    bool in_section = section.empty();
    bool section_found = in_section;
    std::size_t insert_at = lines.Start; // after the last line of the section seen so far
    std::string insert_break = "";       // the break that goes in front of a line added there
    const T_Line* key_line = nullptr;    // the last line of the key: that is the one read
    for (const T_Line& line : lines.Lines) {
        if (line.Kind == lk_Section || line.Kind == lk_Broken_Section) {
            in_section = line.Kind == lk_Section && Same_Name(line.Name, section);
            if (!in_section)
                continue;
            section_found = true;
        } else if (!in_section || line.Kind != lk_Key) {
            continue;
        } else if (Same_Name(line.Name, key)) {
            key_line = &line;
        }
        insert_at = line.End;
        insert_break = Break_After(lines.Text, line);
    }
    const std::string entry = std::string(key) + "=" + std::string(value);
    if (key_line) {
        text.replace(key_line->Equals + 1, key_line->End - key_line->Equals - 1, value);
    } else if (section_found) {
        // Into the section without a name that has no line yet: a line of its own at the top.
        text.insert(insert_at, insert_break.empty() ? entry + "\n" : insert_break + entry);
    } else {
        std::size_t end = lines.Text.size();
        // A "[" left open at the end would take the new section's header for its name.
        if (!lines.Lines.empty() && lines.Lines.back().Open)
            end = lines.Lines.back().Begin;
        std::string block;
        if (end > lines.Start && text[end - 1] != '\n' && text[end - 1] != '\r')
            block += "\n";
        if (end > lines.Start)
            block += "\n";
        block += "[" + std::string(section) + "]\n" + entry + "\n";
        text.insert(end, block);
    }
}

// Takes out every line of the key in the section, with its line break.
void Delete_In_Text(std::string& text, std::string_view section, std::string_view key) {
    T_Lines lines(text);
    bool in_section = section.empty();
    std::string kept;
    std::size_t copied = 0;
    for (const T_Line& line : lines.Lines) {
        if (line.Kind == lk_Section || line.Kind == lk_Broken_Section) {
            in_section = line.Kind == lk_Section && Same_Name(line.Name, section);
            continue;
        }
        if (!in_section || line.Kind != lk_Key || !Same_Name(line.Name, key))
            continue;
        kept.append(text, copied, line.Begin - copied);
        copied = line.Next;
    }
    kept.append(text, copied, std::string::npos);
    text = std::move(kept);
}

// Takes out every block of the section: its header and the lines up to the next header, but not
// the comments and blank lines right in front of that header, which belong to what follows.
void Erase_In_Text(std::string& text, std::string_view section) {
    T_Lines lines(text);
    std::string kept;
    kept.reserve(text.size());
    std::size_t copied = 0;
    const std::size_t count = lines.Lines.size();
    for (std::size_t i = 0; i < count; ++i) {
        const T_Line& line = lines.Lines[i];
        bool implicit =
            i == 0 && section.empty() && line.Kind != lk_Section && line.Kind != lk_Broken_Section;
        if (!implicit && !(line.Kind == lk_Section && Same_Name(line.Name, section)))
            continue;
        std::size_t next = implicit ? i : i + 1;
        while (next < count && lines.Lines[next].Kind != lk_Section &&
               lines.Lines[next].Kind != lk_Broken_Section)
            ++next;
        std::size_t keep = next;
        const std::size_t floor = implicit ? i : i + 1;
        if (next < count)
            while (keep > floor && lines.Lines[keep - 1].Kind == lk_Other)
                --keep;
        std::size_t cut_to = keep < count ? lines.Lines[keep].Begin : lines.Text.size();
        kept.append(text, copied, line.Begin - copied);
        copied = cut_to;
        i = next - 1;
    }
    kept.append(text, copied, std::string::npos);
    text = std::move(kept);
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
            Erase_In_Text(edited, c.Section);
            intended.Delete(section.c_str(), nullptr);
        } else if (c.Delete_Key) {
            Delete_In_Text(edited, c.Section, c.Key);
            intended.Delete(section.c_str(), std::string(c.Key).c_str());
        } else {
            Set_In_Text(edited, c.Section, c.Key, c.Value);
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

// ---- Window placement -------------------------------------------------------------------

void Ini_LoadPlacement(T_Placement_Window& w) {
    const std::string s = w.Class_Name();
    if (Ini_Read_Bool(s, "Maximized", w.Is_Maximized())) {
        w.Set_Maximized();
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
    // One replacement of the file for all five keys, in their documented order.
    Modify({{s, "Top", std::to_string(w.Top())},
            {s, "Left", std::to_string(w.Left())},
            {s, "Width", std::to_string(w.Width())},
            {s, "Height", std::to_string(w.Height())},
            {s, "Maximized", w.Is_Maximized() ? "1" : "0"}});
}
