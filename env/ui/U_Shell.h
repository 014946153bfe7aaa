// Opening a web address with the user's default program.
#pragma once

#include <string>

// Hands the address to the desktop's default handler and returns at once; a target that cannot
// be opened is ignored silently. No shell command line is ever built from it.
void Shell_Open(const std::string& address);
