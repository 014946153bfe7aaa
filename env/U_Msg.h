// The program's fixed caption texts, addressed by index.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct TTxtRes_Record {
    const char* Name;
    const char* Text;
};

enum T_Caption_Index : std::uint8_t {
    cap_Login = 0,
    cap_Logout = 1,
    cap_Confirm_Caption = 2,
    // Rows 3 to 10 belong to the table the design gives, though nothing in the agent shows them:
    // kept, so that every row keeps its index and name, and their translations stay with them.
    cap_Select_Work_Checkout_Folder = 3,
    cap_Select_Work_Checkout_Default_Folder = 4,
    cap_Select_Work_Checkout_Default_Folder_Description = 5,
    cap_Add_New_Project = 6,
    cap_Work_Checkout_Default_Folder = 7,
    cap_Error_Drive_doesnt_exist = 8,
    cap_Update_Conflicts = 9,
    cap_Error_Repo_Connect = 10,
};

extern const std::array<TTxtRes_Record, 11> Caption_Table;

// The Text of a row in the user's language; the table itself holds the English source texts.
std::string Caption_Text(T_Caption_Index index);
