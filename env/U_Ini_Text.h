// Editing cfg.ini's text line by line. Internal to the configuration (U_Ini.cpp).
//
// SimpleIni reads the file, but its own rendering of it drops what it does not keep: lines
// without "=", a comment at the end of the file or in a section without keys, blank lines, the
// spacing. So a write changes the file's text instead: the line of the key it sets, a line added
// to the key's section, or a section added at the end; an erase takes out the section's lines.
// The lines are taken apart by the rules SimpleIni reads them with.
#pragma once

#include <string>
#include <string_view>

// Sets the key's value on the line that is read (its last one), or adds the key after the
// section's last key, or adds the section with the key at the end.
void Ini_Text_Set(std::string& text, std::string_view section, std::string_view key,
                  std::string_view value);
// Takes out every line of the key in the section.
void Ini_Text_Delete(std::string& text, std::string_view section, std::string_view key);
// Takes out every block of the section, but not the comments and blank lines right in front of
// the next section's header.
void Ini_Text_Erase_Section(std::string& text, std::string_view section);
