// The program's command line: a few options for people and packagers, read before anything else
// so that --help and --version are answered without a display, a configuration folder or the
// single-instance lock. The first parameter "Debug" keeps its old meaning.
#pragma once

#include <string>
#include <vector>

struct T_Command_Line {
    bool Help = false;
    bool Version = false;
    bool Hidden = false;  // start in the tray, without showing the window
    bool Verbose = false; // the fennatrope.* logging categories' debug output
    bool Debug = false;   // the first parameter is exactly "Debug"
};

// arguments: the parameters without the program name. Options the agent does not know, and
// values where none belong, are ignored: no message, no exit.
T_Command_Line Parse_Command_Line(const std::vector<std::string>& arguments);

// The texts of --help and --version. The man page is made from the help text, so every option
// is described there.
std::string Help_Text();
std::string Version_Text();

// Prints the answer to --help or --version on standard output and returns true when the
// program should end with status 0; false when there is nothing to answer.
bool Answer_Command_Line(const T_Command_Line& line);

// --hidden, or the Start_Hidden option of the open configuration.
bool Hidden_At_Start(const T_Command_Line& line);
