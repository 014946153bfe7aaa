#include "U_Msg.h"
#include "U_Tr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(Fill_Args, ReplacesEachMarkerOnceAndLeavesTheRest) {
    struct {
        const char* text;
        std::initializer_list<std::string_view> args;
        const char* filled;
    } cases[] = {
        {"New version %1.%2 of it", {"1", "14"}, "New version 1.14 of it"},
        // A translation may put the markers in another order, or use one twice.
        {"%2 before %1, %1 again", {"a", "b"}, "b before a, a again"},
        // An argument is never read as markers: a user name "%2" stays as typed.
        {"Signed in as %1, %2 notifications", {"%2", "3"}, "Signed in as %2, 3 notifications"},
        {"%3 has no argument", {"a", "b"}, "%3 has no argument"},
        {"100% sure, %0, %", {"a"}, "100% sure, %0, %"},
        {"%1%1", {"ab"}, "abab"},
        {"", {"a"}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Fill_Args(c.text, c.args), c.filled) << c.text;
}

// The layers without Qt see the translator the desktop installs, and only while it is there.
TEST(Translate, GoesThroughTheInstalledTranslator) {
    struct T_Uninstall {
        ~T_Uninstall() { Set_Translator(nullptr); }
    } uninstall;
    EXPECT_EQ(Caption_Text(cap_Login), "Login : ");
    Set_Translator([](const char* context, const char* source) {
        if (std::strcmp(context, "Caption_Text") == 0 && std::strcmp(source, "Login : ") == 0)
            return std::string("Angemeldet: ");
        return std::string(source);
    });
    EXPECT_EQ(Caption_Text(cap_Login), "Angemeldet: ");
    EXPECT_EQ(Caption_Text(cap_Logout), "Logout? ");
    Set_Translator(nullptr);
    EXPECT_EQ(Caption_Text(cap_Login), "Login : ");
}
