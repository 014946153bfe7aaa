/*
 * Holds the English captions and looks up their translation at each call, so a translator
 * installed later still takes effect.
 */
#include "U_Msg.h"

#include "U_Tr.h"

// The index is the row's position, so rows must stand in the order of T_Caption_Index: two rows
// swapped would still compile and show each other's text.
const std::array<TTxtRes_Record, 11> Caption_Table = {{
    {"cap_Login", TR_NOOP("Caption_Text", "Login : ")},
    {"cap_Logout", TR_NOOP("Caption_Text", "Logout? ")},
    {"cap_Confirm_Caption", TR_NOOP("Caption_Text", "Confirm required!")},
    {"cap_Select_Work_Checkout_Folder",
     TR_NOOP("Caption_Text", "Select path to work checkout folder")},
    {"cap_Select_Work_Checkout_Default_Folder",
     TR_NOOP("Caption_Text", "Select path to work checkouts root folder")},
    {"cap_Select_Work_Checkout_Default_Folder_Description",
     TR_NOOP(
         "Caption_Text",
         "Select the root folder for all new projects. If leave field empty then the user Document "
         "folder will be used.")},
    {"cap_Add_New_Project", TR_NOOP("Caption_Text", "Add new project")},
    {"cap_Work_Checkout_Default_Folder",
     TR_NOOP("Caption_Text", "Empty path. Documents folder will be used")},
    {"cap_Error_Drive_doesnt_exist", TR_NOOP("Caption_Text", "Drive doesn't exist!")},
    {"cap_Update_Conflicts", TR_NOOP("Caption_Text", "Some file are in update conflicts!")},
    {"cap_Error_Repo_Connect", TR_NOOP("Caption_Text", "Error connect to server repository!")},
}};

// at() throws std::out_of_range for an index past 10, where [] would read beyond the table.
std::string Caption_Text(T_Caption_Index index) {
    return Translate("Caption_Text", Caption_Table.at(index).Text);
}
