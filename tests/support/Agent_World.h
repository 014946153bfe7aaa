// What a main-window test stands on: folders in a temporary folder with the configuration open,
// the test site on loopback with the user anna, three notifications and four products, and the
// agent's addresses pointing at it; the connection mode as at start. Header-only, for the
// widget tests; Start in init(), Stop in cleanup().
#pragma once

#include "Temp_Folder.h"
#include "Test_Site.h"
#include "U_Ini.h"
#include "U_Online_Mode.h"
#include "U_URLs.h"
#include "U_Ver.h"

#include <memory>
#include <string>

class T_Agent_World {
public:
    static constexpr const char* User = "anna";
    static constexpr const char* Password = "pw-anna";

    std::unique_ptr<T_Temp_Folder> Temp;
    std::unique_ptr<T_Test_Site> Site;

    // False when the site cannot listen.
    bool Start() {
        Temp = std::make_unique<T_Temp_Folder>();
        Init_Folders(*Temp / "prog/", Data());
        Ini_Open();
        Site = std::make_unique<T_Test_Site>();
        if (Site->Start() == 0)
            return false;
        Site->Add_User(User, Password);
        Site->Set_Notifications(User, Make_Notifications_Json(3));
        Site->Set_Feed(Make_Feed_Xml(4));
        Set_Site_Addresses({Site->Base_URL(), Site->Base_URL(), Site->Base_URL(), ""});
        Online_Mode = T_Online_Mode{};
        Debug_Mode = false;
        Prog_Ver_Major = 1;
        Prog_Ver_Minor = 3;
        Prog_Ver_Text = "1.3";
        return true;
    }
    void Stop() {
        Ini_Close();
        Site.reset();
        Temp.reset();
        Set_Site_Addresses(Built_In_Site_Addresses());
    }

    // The data folder, ending with "/".
    std::string Data() const { return *Temp / "data/"; }
    // anna as the stored user: the next main window signs in by itself.
    static void Store_User() {
        Ini_WriteItem(ii_Login, User);
        Ini_WriteItem(ii_PW, Password);
    }
};
