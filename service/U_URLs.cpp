/*
 * Builds the agent's addresses by joining fixed paths to one shared set of base addresses, and
 * hands page addresses to an installed function. Each call reads the bases and Debug_Mode anew, so
 * a change to either shows in the next address, not in strings already returned.
 */
#include "U_URLs.h"

#include "Build_Config.h"
#include "U_Ini.h"

bool Debug_Mode = false;

namespace {

// Filled during static initialisation, so static initialisers in other files must not count on it.
T_Site_Addresses Addresses = Built_In_Site_Addresses();
T_Open_Function Opener = nullptr;

void Open(const std::string& address) {
    if (Opener)
        Opener(address);
}

} // namespace

T_Site_Addresses Built_In_Site_Addresses() {
    return {FENNATROPE_SITE_URL, FENNATROPE_DEV_URL, FENNATROPE_DOWNLOAD_URL, FENNATROPE_DOCS_URL};
}

void Set_Site_Addresses(const T_Site_Addresses& a) {
    if (!a.Site.empty())
        Addresses.Site = a.Site;
    if (!a.Development.empty())
        Addresses.Development = a.Development;
    if (!a.Download.empty())
        Addresses.Download = a.Download;
    if (!a.Docs.empty())
        Addresses.Docs = a.Docs;
}

std::string Base_URL() {
    return Debug_Mode ? Addresses.Development : Addresses.Site;
}

// The pieces are joined as they stand: every path begins with "/" and no part is escaped.
std::string API_Version_URL() {
    return Base_URL() + "/webapi/get_api_ver/?format=json";
}
std::string Profile_URL() {
    return Base_URL() + "/webapi/get_my_profile/?format=json";
}
std::string Notifications_URL() {
    return Base_URL() + "/webapi/notifications/?format=json";
}
std::string Feed_URL() {
    return Base_URL() + "/data_extraction/latest_product/feed/";
}

// The debug result is a plain path without a scheme. Program_Folder() is joined without a
// separator, so it has to end with one.
std::string Version_File_URL() {
    return Debug_Mode ? Program_Folder() + "agentversion.xml"
                      : Addresses.Download + "/agent/agentversion.xml";
}

std::string Main_Site_URL() {
    return Addresses.Site;
}
std::string Download_Site_URL() {
    return Addresses.Download + "/";
}
std::string Docs_Page_URL() {
    return Addresses.Docs;
}

void Open_Main_Site() {
    Open(Main_Site_URL());
}
void Open_Download_Site() {
    Open(Download_Site_URL());
}
void Open_New_Version_Page() {
    Open(Download_Site_URL());
}
void Open_Docs_Page() {
    Open(Docs_Page_URL());
}

void Set_Page_Opener(T_Open_Function opener) {
    Opener = opener;
}
