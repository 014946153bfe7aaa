// Starting the agent when the user logs in: an entry in the user's autostart folder, as the XDG
// autostart rules have every desktop read it ($XDG_CONFIG_HOME/autostart/, else
// ~/.config/autostart/).
#pragma once

#include <string>

// The entry's path; empty when the configuration folder cannot be determined.
std::string Autostart_File();

// Whether the entry is there (and not one the user switched off with Hidden=true).
bool Autostart_Enabled();

// Writes the entry, starting program (an absolute path) in the tray with --hidden, and in debug
// mode when debug is set, as the copy that writes it runs; or removes it. False, with the old
// state left, when the folder or the file cannot be written.
bool Set_Autostart(bool enabled, const std::string& program, bool debug = false);

// The Exec value that runs program with the given arguments, quoted as desktop entries want.
std::string Desktop_Exec_Line(const std::string& program, const std::string& arguments);
