// The information box and the Yes/No confirmation, on Qt message boxes.
#pragma once

#include <optional>
#include <string>

// The application's title: the caption of Show_Info. The main window keeps it equal to its own
// caption.
void Set_Application_Title(const std::string& title);
std::string Application_Title();

// A modal box centred on the screen: the text, no icon, one OK button, the application title as
// caption. Returns when the user has closed it.
void Show_Info(const std::string& text);

// A modal Yes/No box with a question icon, captioned "Confirm required!". The default button is
// Yes only when yes_default is true. True exactly when the user answered Yes.
bool Confirm_YesNo(const std::string& question, bool yes_default);

// While shut (the program is ending and nothing may wait for a click): every message box still
// open closes as if dismissed (a Yes/No question answers No), and none opens: Show_Info returns
// at once and Confirm_YesNo answers No. Shut_Boxes(false) lets them open again.
void Shut_Boxes(bool shut);
bool Boxes_Shut();

// Test seam: the next box is not shown; Confirm_YesNo returns the given answer.
void Msg_Set_Next_Answer(bool yes);

struct T_Shown_Box {
    std::string Caption;
    std::string Text;
    bool Is_Confirm = false;
    bool Yes_Default = false;
};
// The last box asked for (shown or answered by the test seam), if any.
std::optional<T_Shown_Box> Msg_Last_Box();
