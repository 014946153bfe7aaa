#include "U_Msg.h"

const std::array<TTxtRes_Record, 11> Caption_Table = {{
    {"cap_Login", "Login : "},
    {"cap_Logout", "Logout? "},
    {"cap_Confirm_Caption", "Confirm required!"},
    {"cap_Select_Work_Checkout_Folder", "Select path to work checkout folder"},
    {"cap_Select_Work_Checkout_Default_Folder", "Select path to work checkouts root folder"},
    {"cap_Select_Work_Checkout_Default_Folder_Description",
     "Select the root folder for all new projects. If leave field empty then the user Document "
     "folder will be used."},
    {"cap_Add_New_Project", "Add new project"},
    {"cap_Work_Checkout_Default_Folder", "Empty path. Documents folder will be used"},
    {"cap_Error_Drive_doesnt_exist", "Drive doesn't exist!"},
    {"cap_Update_Conflicts", "Some file are in update conflicts!"},
    {"cap_Error_Repo_Connect", "Error connect to server repository!"},
}};

std::string Caption_Text(T_Caption_Index index) {
    return Caption_Table.at(index).Text;
}
