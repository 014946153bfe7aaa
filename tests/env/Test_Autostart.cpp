#include "U_Autostart.h"
#include "U_Files.h"

#include "Temp_Folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <sys/stat.h>

namespace {

// The user's configuration folder points into a temporary one for the test.
class Autostart_Test : public ::testing::Test {
protected:
    T_Temp_Folder Temp;
    std::optional<std::string> Old;
    void SetUp() override {
        if (const char* old = std::getenv("XDG_CONFIG_HOME"))
            Old = old;
        ::setenv("XDG_CONFIG_HOME", (Temp / "config").c_str(), 1);
    }
    void TearDown() override {
        if (Old)
            ::setenv("XDG_CONFIG_HOME", Old->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
    }
};

} // namespace

TEST(Desktop_Exec_Line, QuotesThePathAsDesktopEntriesWant) {
    struct T_Case {
        std::string Program;
        std::string Exec;
    } cases[] = {
        {"/usr/bin/fennatrope-agent", R"("/usr/bin/fennatrope-agent" --hidden)"},
        {"/opt/My Apps/agent", R"("/opt/My Apps/agent" --hidden)"},
        // '"', '`', '$' and '\' take a backslash inside the quotes, and the value's own escape
        // doubles every backslash; a '%' is doubled so that it is no field code.
        {R"(/x/a"b`c$d\e)", R"("/x/a\\"b\\`c\\$d\\\\e" --hidden)"},
        {"/x/100%", R"("/x/100%%" --hidden)"},
    };
    for (const T_Case& c : cases)
        EXPECT_EQ(Desktop_Exec_Line(c.Program, "--hidden"), c.Exec) << c.Program;
}

TEST_F(Autostart_Test, WritesAValidEntryAndRemovesIt) {
    const std::string entry = Temp / "config/autostart/fennatrope-agent.desktop";
    EXPECT_EQ(Autostart_File(), entry);
    EXPECT_FALSE(Autostart_Enabled());
    ASSERT_TRUE(Set_Autostart(true, "/opt/Fennatrope agent/fennatrope-agent"));
    EXPECT_TRUE(Autostart_Enabled());
    std::string text;
    ASSERT_TRUE(Read_Whole_File(entry, text));
    EXPECT_NE(text.find("\nExec=\"/opt/Fennatrope agent/fennatrope-agent\" --hidden\n"),
              std::string::npos);
    struct stat st {};
    ASSERT_EQ(::stat(entry.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    const std::string validate = "desktop-file-validate '" + entry + "'";
    EXPECT_EQ(std::system(validate.c_str()), 0);

    ASSERT_TRUE(Set_Autostart(false, {}));
    EXPECT_FALSE(Autostart_Enabled());
    EXPECT_FALSE(File_Exists(entry));
    // Removing what is not there is no failure.
    EXPECT_TRUE(Set_Autostart(false, {}));
}

TEST_F(Autostart_Test, APathThatWouldBreakTheEntryIsRefused) {
    EXPECT_FALSE(Set_Autostart(true, "/x/evil\nExec=rm -rf ~"));
    EXPECT_FALSE(Autostart_Enabled());
}

// An entry written by a copy in debug mode must start the next one in debug mode too, not the
// production agent: "Debug" counts only as the first argument.
TEST_F(Autostart_Test, DebugModeStartsInDebugMode) {
    ASSERT_TRUE(Set_Autostart(true, "/opt/fennatrope-agent", true));
    std::string text;
    ASSERT_TRUE(Read_Whole_File(Autostart_File(), text));
    EXPECT_NE(text.find("\nExec=\"/opt/fennatrope-agent\" Debug --hidden\n"), std::string::npos)
        << text;
    const std::string validate = "desktop-file-validate '" + Autostart_File() + "'";
    EXPECT_EQ(std::system(validate.c_str()), 0);
}
