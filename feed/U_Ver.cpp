#include "U_Ver.h"

#include "Build_Config.h"

std::int32_t Prog_Ver_Major = 0;
std::int32_t Prog_Ver_Minor = 0;
std::string Prog_Ver_Text;

void Read_Prog_Version() {
    // There is no version resource in the program file on this platform; the build fixes the
    // numbers from the same project version that names the release.
    Prog_Ver_Major = FENNATROPE_VERSION_MAJOR;
    Prog_Ver_Minor = FENNATROPE_VERSION_MINOR;
    Prog_Ver_Text = std::to_string(Prog_Ver_Major) + "." + std::to_string(Prog_Ver_Minor);
}
