/*
 * Turns start at login on and off by writing or deleting one desktop entry in the autostart
 * folder, and reads the setting back from that same file. Nothing is cached in memory, so a change
 * made to the file from outside shows at the next query.
 */
#include "U_Autostart.h"

#include "U_Files.h"
#include "U_Ini.h"

#include <cerrno>
#include <cstdio>

namespace {

const char* const Entry_Name = "fennatrope-agent.desktop";

} // namespace

std::string Autostart_File() {
    std::string base = Special_Folder();
    if (base.empty())
        return {};
    return base + "/autostart/" + Entry_Name;
}

bool Autostart_Enabled() {
    std::string text;
    if (!Read_Whole_File(Autostart_File(), text))
        return false;
    // An entry can exist and still be switched off by a Hidden=true line; the leading line break
    // ties the match to the start of a line.
    return text.find("\nHidden=true") == std::string::npos;
}

// Quoting runs first because the second pass must double the backslashes it adds: /a$b%c becomes
// "/a\\$b%%c", quotes included. The arguments are appended unescaped, so they must need no
// quoting.
std::string Desktop_Exec_Line(const std::string& program, const std::string& arguments) {
    // Inside double quotes: '"', '`', '$' and '\' take a backslash; then the value itself
    // escapes every backslash once more, and a field code's '%' is doubled.
    std::string quoted = "\"";
    for (char c : program) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    std::string exec;
    for (char c : quoted) {
        if (c == '\\')
            exec += "\\\\";
        else if (c == '%')
            exec += "%%";
        else
            exec += c;
    }
    return arguments.empty() ? exec : exec + " " + arguments;
}

bool Set_Autostart(bool enabled, const std::string& program, bool debug) {
    const std::string path = Autostart_File();
    // A line break would end the Exec value early and start a key of its own.
    if (path.empty() || program.find_first_of("\r\n") != std::string::npos)
        return false;
    // An entry that is already gone counts as success, so switching off twice returns true.
    if (!enabled)
        return std::remove(path.c_str()) == 0 || errno == ENOENT;
    // The path has a slash here, since Autostart_File returns either nothing or a path containing
    // /autostart/.
    const std::string folder = path.substr(0, path.rfind('/'));
    if (!Create_Folders(folder, 0700))
        return false;
    const std::string entry = "[Desktop Entry]\n"
                              "Type=Application\n"
                              "Name=Fennatrope agent\n"
                              "Comment=Notifications and products of the Fennatrope site\n"
                              "Exec=" +
                              Desktop_Exec_Line(program, debug ? "Debug --hidden" : "--hidden") +
                              "\n"
                              "Icon=fennatrope-agent\n"
                              "Terminal=false\n"
                              "X-GNOME-Autostart-enabled=true\n";
    return Write_File_Atomically(path, entry, 0644);
}
