// The running program's own version.
#pragma once

#include <cstdint>
#include <string>

// 0, 0 and "" until Read_Prog_Version has run; fixed afterwards.
extern std::int32_t Prog_Ver_Major;
extern std::int32_t Prog_Ver_Minor;
// "major.minor" in decimal, for example "1.12".
extern std::string Prog_Ver_Text;

// Takes the version from the build: the first two numbers of the project version.
void Read_Prog_Version();
