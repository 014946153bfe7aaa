// Where the agent connects, and the pages it opens in the browser.
#pragma once

#include <string>

// False until the main window sets it from the command line; fixed afterwards.
extern bool Debug_Mode;

// The development server when Debug_Mode is true, else the production site. No trailing slash.
std::string Base_URL();
std::string API_Version_URL();
std::string Profile_URL();
std::string Notifications_URL();
std::string Feed_URL();
// In debug mode a local file next to the program, else an address on the download site.
std::string Version_File_URL();

// The production site, also in debug mode.
std::string Main_Site_URL();
// The download site's root page, ending with "/".
std::string Download_Site_URL();
std::string Docs_Page_URL();

void Open_Main_Site();
void Open_Download_Site();
void Open_New_Version_Page();
void Open_Docs_Page();

// The page opener used by the Open_ operations. The desktop shell installs Shell_Open; this
// layer does not reach the desktop by itself. Unset, the operations do nothing.
using T_Open_Function = void (*)(const std::string& address);
void Set_Page_Opener(T_Open_Function opener);

// Test seam: replaces the fixed addresses. The site and development addresses are scheme and
// host (and port) without a trailing slash; empty arguments keep the current value.
struct T_Site_Addresses {
    std::string Site;
    std::string Development;
    std::string Download;
    std::string Docs;
};
void Set_Site_Addresses(const T_Site_Addresses& addresses);
T_Site_Addresses Built_In_Site_Addresses();
