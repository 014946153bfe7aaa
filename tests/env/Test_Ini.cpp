/*
 * Checks the configuration file from the choice of its folder to what is left of it when a write
 * is refused or its process is killed. Tests built on Ini_Test start in a fresh temporary data
 * folder that has no cfg.ini until something writes one. They put raw text in place with Write,
 * call the Ini_ functions and compare the values returned or the raw text from Read, so reader and
 * writer are held against the file and not just against each other. The parametrised tests run one
 * body over a table of cases. The folders and the open configuration belong to the whole process,
 * so Init_Folders comes before Ini_Open, and an opened configuration is closed before the folders
 * change again.
 */
#include "U_Files.h"
#include "U_Ini.h"
#include "U_Msg.h"
#include "U_PW.h"

#include "Plain_Window.h"
#include "Temp_Folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The result of the read is dropped, so a failed read shows up only when the caller compares the
// text.
std::string Read(const std::string& path) {
    std::string text;
    Read_Whole_File(path, text);
    return text;
}

// ASSERT_TRUE leaves only this helper when it fails, not the test that called it: the failure is
// recorded and the test runs on. It also needs a function that returns void.
void Write(const std::string& path, const std::string& text) {
    ASSERT_TRUE(Write_File_Atomically(path, text, 0600));
}

// Follows links, so for a linked file this is the mode of the target. Masking with 07777 keeps the
// setuid, setgid and sticky bits too, so a comparison with 0600 also proves that these are clear.
mode_t Mode_Of(const std::string& path) {
    // Zeroed first, so a failed stat gives mode 0, which matches none of the modes the tests
    // expect.
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// A configuration opened in a temporary data folder, closed again at the end.
class Ini_Test : public ::testing::Test {
protected:
    // Has to stay the first field: the paths below are built from it in order of declaration, and
    // it is destroyed after them.
    T_Temp_Folder Temp;
    std::string Program = Temp / "program/";
    // The slash at the end is needed, because Cfg is made by appending the bare file name.
    std::string Data = Temp / "data/Fennatrope/";
    std::string Cfg = Data + "cfg.ini";

    // Only the program folder is made by hand. The data folder is left to Init_Folders, and
    // Ini_Open must come last because it takes the file's path from the folders set before it.
    void SetUp() override {
        Create_Folders(Temp / "program");
        Init_Folders(Program, Data);
        Ini_Open();
    }
    // Closing empties the path of the configuration, so no test inherits the file of the one
    // before it.
    void TearDown() override { Ini_Close(); }
};

} // namespace

// ---- Typed indexes ------------------------------------------------------------------------

namespace {

// An index of the wrong table, or a plain number, does not compile.
template <class I>
concept Erases_Section_By = requires(I i) {
    // The concepts only ask whether the call would compile with an index of type I; nothing is
    // called.
    Ini_EraseSection(i);
};
template <class I>
concept Reads_Item_By = requires(I i) {
    Ini_ReadItem(i);
};
template <class I>
concept Writes_Item_By = requires(I i) {
    Ini_WriteItem(i, "");
};
template <class I>
concept Gives_Caption_By = requires(I i) {
    Caption_Text(i);
};

// The positive half matters as much as the negative ones: a concept that turned false for every
// type, say after a function was renamed, would satisfy the negations alone.
static_assert(Erases_Section_By<T_Ini_Section> && !Erases_Section_By<T_Ini_Item_Index> &&
              !Erases_Section_By<std::uint8_t>);
static_assert(Reads_Item_By<T_Ini_Item_Index> && !Reads_Item_By<T_Ini_Section> &&
              !Reads_Item_By<T_Caption_Index> && !Reads_Item_By<int>);
static_assert(Writes_Item_By<T_Ini_Item_Index> && !Writes_Item_By<T_Caption_Index> &&
              !Writes_Item_By<std::uint8_t>);
static_assert(Gives_Caption_By<T_Caption_Index> && !Gives_Caption_By<T_Ini_Item_Index> &&
              !Gives_Caption_By<int>);

} // namespace

TEST(Folders, DataFolderIsCreatedPrivateWhateverTheUmask) {
    T_Temp_Folder temp;
    // With a umask of 0 the system takes no permission bits away, so the 0700 below can only come
    // from the mode the code asks for. The umask holds for the whole process and is put back right
    // after the call.
    mode_t old = ::umask(0);
    Init_Folders(temp / "prog/", temp / "a/b/Fennatrope/");
    ::umask(old);
    EXPECT_TRUE(Folder_Exists(temp / "a/b/Fennatrope"));
    EXPECT_EQ(Mode_Of(temp / "a/b/Fennatrope"), 0700u);
    EXPECT_EQ(Data_Folder(), temp / "a/b/Fennatrope/");
}

TEST(Folders, SpecialFolderFollowsTheEnvironment) {
    // Copied into strings at once, because the pointer getenv returns need not survive the setenv
    // calls below.
    std::string saved_xdg = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    std::string saved_home = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("XDG_CONFIG_HOME", "/tmp/xdg-here/", 1);
    // The slash at the end of the variable is dropped from the result.
    EXPECT_EQ(Special_Folder(), "/tmp/xdg-here");
    // A relative XDG_CONFIG_HOME names no fixed place and is ignored.
    ::setenv("XDG_CONFIG_HOME", "relative/config", 1);
    ::setenv("HOME", "/tmp/home-here", 1);
    EXPECT_EQ(Special_Folder(), "/tmp/home-here/.config");
    ::unsetenv("XDG_CONFIG_HOME");
    // An unset variable leads to the same fallback as a relative one: .config below HOME.
    EXPECT_EQ(Special_Folder(), "/tmp/home-here/.config");
    ::setenv("XDG_CONFIG_HOME", saved_xdg.c_str(), 1);
    ::setenv("HOME", saved_home.c_str(), 1);
}

TEST(Folders, ConfigurationFallsBackOnTheProgramFolder) {
    T_Temp_Folder temp;
    Init_Folders(temp / "prog/", temp / "data/Fennatrope/");
    Ini_Open();
    EXPECT_EQ(Ini_FilePath(), temp / "data/Fennatrope/cfg.ini");
    Ini_Close();
    // A closed configuration has no path at all, rather than the last one used.
    EXPECT_EQ(Ini_FilePath(), "");

    // A data folder that cannot be created (its parent is a file) leaves the program folder.
    Write(temp / "blocker", "x");
    // A folder cannot be made below a regular file, whatever rights the user has, so this also
    // fails for root, where a folder without write permission would not.
    Init_Folders(temp / "prog/", temp / "blocker/Fennatrope/");
    Ini_Open();
    EXPECT_EQ(Ini_FilePath(), temp / "prog/cfg.ini");
    Ini_Close();
}

TEST_F(Ini_Test, MissingFileReadsDefaultsAndIsNotCreated) {
    // Runs over the table itself, so an item added later is covered without a change here.
    for (std::uint8_t i = 0; i < Ini_Items.size(); ++i)
        EXPECT_EQ(Ini_ReadItem(static_cast<T_Ini_Item_Index>(i)), "");
    EXPECT_EQ(Ini_Read_Integer("TFennatropeAgentMain_Form", "Top", 42), 42);
    // The default came back from a file that does not exist, and reading must not have created it.
    EXPECT_FALSE(File_Exists(Cfg));
}

TEST_F(Ini_Test, ItemsRoundTripWithThePasswordEncoded) {
    Ini_WriteItem(ii_Login, "anna");
    // The colon and the letters outside ASCII check that the encoding gives back more than plain
    // letters.
    Ini_WriteItem(ii_PW, "s3cret:pässwörd");
    Ini_WriteItem(ii_Nickname, "Anna K.");
    Ini_WriteItem(ii_Email, "anna@example.org");
    EXPECT_EQ(Ini_ReadItem(ii_Login), "anna");
    EXPECT_EQ(Ini_ReadItem(ii_PW), "s3cret:pässwörd");
    EXPECT_EQ(Ini_ReadItem(ii_Nickname), "Anna K.");
    EXPECT_EQ(Ini_ReadItem(ii_Email), "anna@example.org");

    // Reading back through Ini_ReadItem would also succeed if the password were stored as typed,
    // so the raw text is searched as well.
    std::string text = Read(Cfg);
    EXPECT_EQ(text.find("s3cret"), std::string::npos);
    EXPECT_NE(text.find("[Curr_user]"), std::string::npos);
    EXPECT_NE(text.find("Login=anna\n"), std::string::npos);
    EXPECT_NE(text.find("PW=" + PW_Encode("s3cret:pässwörd") + "\n"), std::string::npos);
    EXPECT_EQ(Mode_Of(Cfg), 0600u);
}

TEST_F(Ini_Test, EmptyPasswordLeavesAnEmptyKey) {
    Ini_WriteItem(ii_PW, "");
    // The key is written with nothing after the equals sign, so an empty password stays empty in
    // the file and reads back as empty.
    EXPECT_NE(Read(Cfg).find("PW=\n"), std::string::npos);
    EXPECT_EQ(Ini_ReadItem(ii_PW), "");
}

TEST_F(Ini_Test, NamesMatchWithoutRegardToCase) {
    Write(Cfg, "[curr_user]\nlogin=bob\nNICKNAME=Bobby\n");
    EXPECT_EQ(Ini_ReadItem(ii_Login), "bob");
    EXPECT_EQ(Ini_ReadItem(ii_Nickname), "Bobby");
    // A write finds the existing section and key rather than adding a second one.
    Ini_WriteItem(ii_Login, "carol");
    std::string text = Read(Cfg);
    EXPECT_NE(text.find("[curr_user]"), std::string::npos);
    // This is the check that proves the reuse: had the write added a second section, reading the
    // login back would still give the new value.
    EXPECT_EQ(text.find("[Curr_user]"), std::string::npos);
    EXPECT_EQ(Ini_ReadItem(ii_Login), "carol");
}

TEST_F(Ini_Test, HandWrittenEntriesSurviveWritesAndErase) {
    // Extra stands in the very section the agent writes to, while Theme and the comment stand
    // outside it. A write has to keep all three; the erase below must spare Theme.
    Write(Cfg, "; kept by hand\n[Options]\nTheme=dark\n\n[Curr_user]\nLogin=anna\nExtra=1\n");
    Ini_WriteItem(ii_Email, "a@b.c");
    std::string text = Read(Cfg);
    EXPECT_NE(text.find("; kept by hand"), std::string::npos);
    EXPECT_NE(text.find("Theme=dark"), std::string::npos);
    EXPECT_NE(text.find("Extra=1"), std::string::npos);

    Ini_EraseSection(is_Curr_user);
    text = Read(Cfg);
    EXPECT_EQ(text.find("Curr_user"), std::string::npos);
    EXPECT_EQ(text.find("Login=anna"), std::string::npos);
    EXPECT_NE(text.find("Theme=dark"), std::string::npos);
    EXPECT_EQ(Ini_ReadItem(ii_Login), "");
}

TEST_F(Ini_Test, DeletingAKeyLeavesItsNeighboursAndAFileWithoutItUntouched) {
    // The section and the key are in lower case here and in another case in the call below, so the
    // deletion has to match names without regard to case.
    Write(Cfg, "; kept by hand\n[curr_user]\nLogin=anna\npw=c2VjcmV0\nEmail=a@b.c\n");
    Ini_Delete_Key("Curr_user", "PW");
    std::string text = Read(Cfg);
    EXPECT_EQ(text.find("c2VjcmV0"), std::string::npos);
    EXPECT_NE(text.find("; kept by hand"), std::string::npos);
    EXPECT_EQ(Ini_ReadItem(ii_Login), "anna");
    EXPECT_EQ(Ini_ReadItem(ii_Email), "a@b.c");

    // Nothing to delete: the file is not replaced, so even a stray edit of the same moment
    // would stay.
    struct stat before {};
    ::stat(Cfg.c_str(), &before);
    Ini_Delete_Key("Curr_user", "PW");
    Ini_Delete_Key("No_Such_Section", "PW");
    struct stat after {};
    ::stat(Cfg.c_str(), &after);
    // Replacing a file by a rename gives the path a new inode. The same number before and after
    // shows that neither call wrote the file, which equal contents would not show.
    EXPECT_EQ(before.st_ino, after.st_ino);
}

namespace {

// What a person wrote into cfg.ini, and the file after one write of the agent: only the line of
// the key written changes, or one line (or one section) is added; every other line stays as it
// was, spacing and line breaks included.
struct T_Hand_Case {
    const char* Name;
    std::string Before;
    // A std::function, so that the table can hold plain functions and lambdas alike. Inside the
    // case this name hides the helper Write.
    std::function<void()> Write;
    std::string After;
};

// GoogleTest finds this through the namespace of its argument, so it must stay beside T_Hand_Case.
// Without it a failure would print the bytes of the case instead of its name.
void PrintTo(const T_Hand_Case& c, std::ostream* os) {
    *os << c.Name;
}

class Hand_Written : public Ini_Test, public ::testing::WithParamInterface<T_Hand_Case> {};

void Write_Nickname() {
    Ini_WriteItem(ii_Nickname, "Anna K.");
}

// Leaves maximized at the window's own default, which is why the expected text has Maximized=0
// where the file had 1.
void Save_Placement() {
    T_Plain_Window window;
    window.top = 11, window.left = 22, window.width = 640, window.height = 480;
    Ini_SavePlacement(window);
}

} // namespace

TEST_P(Hand_Written, OnlyTheWrittenKeyChanges) {
    Write(Cfg, GetParam().Before);
    GetParam().Write();
    // The whole file is compared, so a changed space, line break or comment anywhere fails the
    // case.
    EXPECT_EQ(Read(Cfg), GetParam().After);
}

// The cases fix where text goes. A new key follows the last line of its section that has an equals
// sign, so it lands before "remember me" and before closing comments. A replaced value keeps all
// up to and including the equals sign: "  NICKNAME = old   " becomes "  NICKNAME =Anna K.". A new
// section first ends an open last line, then leaves one blank line. An added line takes over the
// file's own line break.
INSTANTIATE_TEST_SUITE_P(
    Cfg, Hand_Written,
    ::testing::Values(
        T_Hand_Case{"key_without_equals_sign", "[Curr_user]\nLogin=anna\nremember me\n",
                    Write_Nickname, "[Curr_user]\nLogin=anna\nNickname=Anna K.\nremember me\n"},
        T_Hand_Case{"comment_at_the_end_of_the_file",
                    "[Curr_user]\nLogin=anna\n\n; written by hand\n", Write_Nickname,
                    "[Curr_user]\nLogin=anna\nNickname=Anna K.\n\n; written by hand\n"},
        T_Hand_Case{"comment_in_a_section_without_keys",
                    "[Options]\n# nothing here yet\n[Curr_user]\nLogin=anna\n", Write_Nickname,
                    "[Options]\n# nothing here yet\n[Curr_user]\nLogin=anna\nNickname=Anna K.\n"},
        T_Hand_Case{"value_replaced_in_place",
                    "; me\n[curr_user]\n  NICKNAME = old   \nLogin=anna\n", Write_Nickname,
                    "; me\n[curr_user]\n  NICKNAME =Anna K.\nLogin=anna\n"},
        // Of two lines of one key the last one is read, so that is the one written.
        T_Hand_Case{"key_twice", "[Curr_user]\nNickname=a\nNickname=b\n[Curr_user]\nNickname=c\n",
                    Write_Nickname,
                    "[Curr_user]\nNickname=a\nNickname=b\n[Curr_user]\nNickname=Anna K.\n"},
        T_Hand_Case{"windows_line_breaks", "[Curr_user]\r\nLogin=anna\r\n; me\r\n", Write_Nickname,
                    "[Curr_user]\r\nLogin=anna\r\nNickname=Anna K.\r\n; me\r\n"},
        T_Hand_Case{"new_section_after_a_last_line_without_a_break", "[Options]\nTheme=dark",
                    Write_Nickname, "[Options]\nTheme=dark\n\n[Curr_user]\nNickname=Anna K.\n"},
        // A "[" without "]" starts a section nobody can name: the keys after it are not the
        // section's before it, so the new key goes in front of it.
        T_Hand_Case{"broken_section_header", "[Curr_user]\nLogin=anna\n[Curr_user\nNickname=x\n",
                    Write_Nickname,
                    "[Curr_user]\nLogin=anna\nNickname=Anna K.\n[Curr_user\nNickname=x\n"},
        T_Hand_Case{"placement_in_place",
                    "[TFennatropeAgentMain_Form]\n; my screen\nMaximized=1\nTop=1\nLeft=2\n"
                    "Width=3\nHeight=4\nMonitor=2\n",
                    Save_Placement,
                    "[TFennatropeAgentMain_Form]\n; my screen\nMaximized=0\nTop=11\nLeft=22\n"
                    "Width=640\nHeight=480\nMonitor=2\n"},
        // Sign-out takes the user's section with all it holds, but the comments and blank
        // lines right in front of the next section stay with that one.
        T_Hand_Case{"erased_section",
                    "; top\n[Curr_user]\nLogin=anna\nmine=1\n; in it\n\n; for View\n[View]\n"
                    "x=1\n",
                    [] { Ini_EraseSection(is_Curr_user); },
                    "; top\n; in it\n\n; for View\n[View]\nx=1\n"},
        T_Hand_Case{"erased_last_section", "[View]\nx=1\n\n[Curr_user]\nLogin=anna\n; end\n",
                    [] { Ini_EraseSection(is_Curr_user); }, "[View]\nx=1\n\n"}),
    [](const auto& test) { return std::string(test.param.Name); });

// cfg.ini kept in a dotfile repository and linked into the data folder stays linked.
TEST_F(Ini_Test, LinkedFileStaysALink) {
    const std::string target = Temp / "dotfiles/cfg.ini";
    ASSERT_TRUE(Create_Folders(Temp / "dotfiles"));
    Write(target, "; mine\n[Curr_user]\nLogin=anna\n");
    // Works only while cfg.ini does not exist yet, since symlink refuses a name that is taken.
    ASSERT_EQ(::symlink(target.c_str(), Cfg.c_str()), 0);
    Ini_WriteItem(ii_Nickname, "Anna K.");
    Save_Placement();
    struct stat st {};
    // lstat looks at the link itself; stat would follow it and report a regular file even if the
    // link were intact.
    ASSERT_EQ(::lstat(Cfg.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(Mode_Of(target), 0600u);
    // rfind with position 0 tests for a beginning: the placement section saved above follows this
    // text, so the whole file cannot be compared here.
    EXPECT_EQ(Read(target).rfind("; mine\n[Curr_user]\nLogin=anna\nNickname=Anna K.\n", 0), 0u);
    EXPECT_EQ(Ini_ReadItem(ii_Nickname), "Anna K.");
}

TEST_F(Ini_Test, ALineBreakInAValueCannotAddKeys) {
    // Written as it stands, this value would open the placement section and set Maximized to 1 in
    // it. The default false coming back below shows that no such key arose.
    Ini_WriteItem(ii_Nickname, "evil\n[TFennatropeAgentMain_Form]\nMaximized=1");
    EXPECT_FALSE(Ini_Read_Bool("TFennatropeAgentMain_Form", "Maximized", false));
    EXPECT_EQ(Ini_ReadItem(ii_Nickname).find('\n'), std::string::npos);
}

TEST_F(Ini_Test, FileStaysPrivateUnderAnOpenUmask) {
    mode_t old = ::umask(0);
    Ini_WriteItem(ii_Login, "anna");
    ::umask(old);
    // The umask of 0 took nothing away, so the file was created with 0600 by request and not by
    // luck of the environment.
    EXPECT_EQ(Mode_Of(Cfg), 0600u);
}

TEST_F(Ini_Test, RefusedWriteRaisesTheMessageWithThePath) {
    Ini_WriteItem(ii_Login, "anna");
    // The folder is removed rather than made read-only, because root could still write into a
    // read-only one.
    std::filesystem::remove_all(Temp / "data");
    try {
        Ini_WriteItem(ii_Login, "bob");
        FAIL() << "the write should have failed";
    } catch (const E_Ini_Write& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + Cfg);
    }
    // Erasing reports a refused write in the same way, although the file that held the section is
    // already gone.
    EXPECT_THROW(Ini_EraseSection(is_Curr_user), E_Ini_Write);
}

// The whole text must be a number: a prefix without digits, such as "0x" or "$", and trailing
// characters, as in "12px", are refused. Hexadecimal may fill all 32 bits and is then read as
// signed, so $FFFFFFFF is -1, while the decimal 2147483648 is one past INT32_MAX and refused.
TEST(Ini_Parse_Integer, AcceptsDecimalAndHexadecimalOnly) {
    struct {
        const char* text;
        std::optional<int> value;
    } cases[] = {
        {"16", 16},
        {"0x10", 16},
        {"0X10", 16},
        {"$10", 16},
        {"-5", -5},
        {"+7", 7},
        {"0", 0},
        {"-2147483648", INT32_MIN},
        {"2147483647", INT32_MAX},
        {"$FFFFFFFF", -1},
        {"2147483648", std::nullopt},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"1.5", std::nullopt},
        {"0x", std::nullopt},
        {"$", std::nullopt},
        {"12px", std::nullopt},
        {"0x1G", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Ini_Parse_Integer(c.text), c.value) << '"' << c.text << '"';
}

TEST_F(Ini_Test, IntegersAndBooleansFollowTheFileFormat) {
    Write(Cfg, "[S]\nhex=0x10\nword=left\nneg=-12\nyes=1\nno=0\nbig=7\nempty=\n");
    EXPECT_EQ(Ini_Read_Integer("S", "hex", 0), 16);
    // A word or an empty value counts as unreadable and gives the caller's default, here 3 and,
    // two lines on, 9.
    EXPECT_EQ(Ini_Read_Integer("S", "word", 3), 3);
    EXPECT_EQ(Ini_Read_Integer("S", "neg", 0), -12);
    EXPECT_EQ(Ini_Read_Integer("S", "empty", 9), 9);
    EXPECT_TRUE(Ini_Read_Bool("S", "yes", false));
    EXPECT_FALSE(Ini_Read_Bool("S", "no", true));
    // Any number other than 0 is true: big is 7. The word in the next line is no number, so its
    // default decides.
    EXPECT_TRUE(Ini_Read_Bool("S", "big", false));
    EXPECT_TRUE(Ini_Read_Bool("S", "word", true));
    Ini_Write_Integer("S", "neg", -40);
    Ini_Write_Bool("S", "no", true);
    EXPECT_NE(Read(Cfg).find("neg=-40\n"), std::string::npos);
    EXPECT_NE(Read(Cfg).find("no=1\n"), std::string::npos);
}

// ---- The agent's own options ----------------------------------------------------------------

namespace {

struct T_Option_Case {
    const char* Name;
    T_Ini_Option_Index Index;
    const char* Stored; // nullptr: no such key
    // nullopt means that the option reads as unset, and the default from the table applies.
    std::optional<int> Set;
};

class Option_Test : public Ini_Test, public ::testing::WithParamInterface<T_Option_Case> {};

} // namespace

// What a hand edit can leave: a value out of range or unreadable reads as unset, and reading it
// leaves the file exactly as it was.
TEST_P(Option_Test, ReadsOnlyValuesWithinRange) {
    const T_Option_Case& c = GetParam();
    // The lower-case header and the Windows line breaks are there to be noticed if reading rewrote
    // the file in the agent's own form. Without a stored value another key takes the line.
    const std::string text = std::string("[options]\r\n; mine\r\n") +
                             (c.Stored ? Ini_Options.at(c.Index).Key + std::string("=") + c.Stored
                                       : std::string("Other=1")) +
                             "\r\n";
    Write(Cfg, text);
    EXPECT_EQ(Ini_Read_Option_Set(c.Index), c.Set);
    // Ini_Read_Option_Set tells an unset option from one set to its default; Ini_Read_Option does
    // not. For a Refresh_Interval of 14 the first gives nullopt and the second the default, 60.
    EXPECT_EQ(Ini_Read_Option(c.Index), c.Set.value_or(Ini_Options.at(c.Index).Default));
    EXPECT_EQ(Read(Cfg), text);
}

// Both ends of the range are tried from both sides: 15 and 86400 are read, 14 and 86401 are not.
// 0x1E is 16 + 14 = 30. A stored 0 is a real value where the range allows it, not a sign for
// unset.
INSTANTIATE_TEST_SUITE_P(
    Table, Option_Test,
    ::testing::Values(T_Option_Case{"missing", io_Refresh_Interval, nullptr, std::nullopt},
                      T_Option_Case{"seconds", io_Refresh_Interval, "30", 30},
                      T_Option_Case{"hexadecimal", io_Offline_Interval, "0x1E", 30},
                      T_Option_Case{"the least", io_Refresh_Interval, "15", 15},
                      T_Option_Case{"too short", io_Refresh_Interval, "14", std::nullopt},
                      T_Option_Case{"a day", io_Offline_Interval, "86400", 86400},
                      T_Option_Case{"longer", io_Offline_Interval, "86401", std::nullopt},
                      T_Option_Case{"negative", io_Refresh_Interval, "-60", std::nullopt},
                      T_Option_Case{"word", io_Refresh_Interval, "soon", std::nullopt},
                      T_Option_Case{"empty", io_Refresh_Interval, "", std::nullopt},
                      T_Option_Case{"switch off", io_Announce_Online, "0", 0},
                      T_Option_Case{"switch out of range", io_Announce_Offline, "2", std::nullopt},
                      T_Option_Case{"until dismissed", io_Notification_Time, "0", 0},
                      T_Option_Case{"start hidden", io_Start_Hidden, "1", 1}),
    [](const auto& test) {
        std::string name = test.param.Name;
        // The name becomes part of the test's name, where GoogleTest takes only letters, digits
        // and underscores.
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST_F(Ini_Test, OptionsAreWrittenTogetherOrNotAtAll) {
    Write(Cfg, "[Curr_user]\nLogin=anna\n");
    // The 9 is outside the range of a switch and does not reach the file as it is: Start_Hidden
    // ends up as 1.
    Ini_Write_Options({{io_Refresh_Interval, 30}, {io_Announce_Online, 0}, {io_Start_Hidden, 9}});
    EXPECT_EQ(Read(Cfg),
              "[Curr_user]\nLogin=anna\n\n[Options]\nRefresh_Interval=30\nAnnounce_Online=0\n"
              "Start_Hidden=1\n");
    std::filesystem::remove_all(Temp / "data");
    EXPECT_THROW(Ini_Write_Options({{io_Refresh_Interval, 45}}), E_Ini_Write);
    // Neither the refused 45 nor the 30 written before is remembered. With the file gone, reading
    // gives the default.
    EXPECT_EQ(Ini_Read_Option(io_Refresh_Interval), 60);
}

// ---- Placement ----------------------------------------------------------------------------

namespace {

// The numbers show which fields were touched: a T_Plain_Window starts at top 50, left 60, with 500
// by 350, and its minimum is 400 by 300.
struct T_Placement_Case {
    const char* name;
    const char* stored; // the section's lines
    bool sizeable;
    bool maximized, centred;
    int top, left, width, height;
};

class Placement_Test : public Ini_Test, public ::testing::WithParamInterface<T_Placement_Case> {};

} // namespace

TEST_P(Placement_Test, LoadsByTheRules) {
    const T_Placement_Case& c = GetParam();
    // With nothing stored no file is written, so the case covers a missing file and not an empty
    // section.
    if (*c.stored)
        Write(Cfg, std::string("[TFennatropeAgentMain_Form]\n") + c.stored);
    T_Plain_Window w;
    w.sizeable = c.sizeable;
    Ini_LoadPlacement(w);
    EXPECT_EQ(w.maximized, c.maximized);
    EXPECT_EQ(w.centred, c.centred);
    EXPECT_EQ(w.top, c.top);
    EXPECT_EQ(w.left, c.left);
    EXPECT_EQ(w.width, c.width);
    EXPECT_EQ(w.height, c.height);
}

// Top decides whether a position counts: 0, a word or nothing stored centres the window at 2 * 400
// = 800 by 300 and ignores the other bounds. With a usable Top, a missing Left keeps 60, a
// negative one is taken as it is, and a missing or too small size becomes the minimum. Maximized
// leaves all bounds alone, and a window that is not sizeable takes only the position.
INSTANTIATE_TEST_SUITE_P(
    Cases, Placement_Test,
    ::testing::Values(
        // First start: centred at twice the minimum width and the minimum height.
        T_Placement_Case{"nothing_stored", "", true, false, true, 50, 60, 800, 300},
        T_Placement_Case{"top_zero_centres", "Top=0\nLeft=10\nWidth=900\nHeight=700\n", true, false,
                         true, 50, 60, 800, 300},
        T_Placement_Case{"top_not_a_number", "Top=high\nLeft=10\n", true, false, true, 50, 60, 800,
                         300},
        T_Placement_Case{"maximized_ignores_bounds", "Top=5\nLeft=5\nWidth=900\nMaximized=1\n",
                         true, true, false, 50, 60, 500, 350},
        T_Placement_Case{"stored_bounds", "Top=0x10\nLeft=-20\nWidth=900\nHeight=700\n", true,
                         false, false, 16, -20, 900, 700},
        T_Placement_Case{"no_size_gives_minimum", "Top=20\n", true, false, false, 20, 60, 400, 300},
        T_Placement_Case{"below_minimum_gives_minimum", "Top=20\nLeft=1\nWidth=10\nHeight=10\n",
                         true, false, false, 20, 1, 400, 300},
        T_Placement_Case{"fixed_frame_keeps_size", "Top=20\nLeft=30\nWidth=900\nHeight=700\n",
                         false, false, false, 20, 30, 500, 350}),
    [](const ::testing::TestParamInfo<T_Placement_Case>& test) { return test.param.name; });

// A window that the window system places by itself (Wayland): only the size comes back.
namespace {

// Has no expected position, because the test asks for the untouched 50 and 60 in every case.
struct T_Unplaced_Case {
    const char* name;
    const char* stored;
    bool sizeable;
    bool maximized;
    int width, height;
};

class Unplaced_Placement_Test : public Ini_Test,
                                public ::testing::WithParamInterface<T_Unplaced_Case> {};

} // namespace

TEST_P(Unplaced_Placement_Test, RestoresTheSizeAndNeverThePosition) {
    const T_Unplaced_Case& c = GetParam();
    if (*c.stored)
        Write(Cfg, std::string("[TFennatropeAgentMain_Form]\n") + c.stored);
    // Differs from the plain window only in its answer to Is_Placeable, so a different result
    // comes from that answer alone.
    struct T_Unplaced_Window : T_Plain_Window {
        bool Is_Placeable() const override { return false; }
    } w;
    w.sizeable = c.sizeable;
    Ini_LoadPlacement(w);
    EXPECT_EQ(w.maximized, c.maximized);
    EXPECT_FALSE(w.centred) << "the window system places a new window itself";
    EXPECT_EQ(w.top, 50);
    EXPECT_EQ(w.left, 60);
    EXPECT_EQ(w.width, c.width);
    EXPECT_EQ(w.height, c.height);
}

// Top has no say here: with Top=0 or without Top the stored size still comes back, where a
// placeable window would be centred at 800 by 300. 0x384 is 768 + 128 + 4 = 900. Sizes that are
// numbers but too small, such as 10 and -5, become the minimum of 400 by 300, while unreadable
// ones count as nothing stored and give 800 by 300.
INSTANTIATE_TEST_SUITE_P(
    Cases, Unplaced_Placement_Test,
    ::testing::Values(
        T_Unplaced_Case{"nothing_stored", "", true, false, 800, 300},
        T_Unplaced_Case{"stored_bounds", "Top=120\nLeft=130\nWidth=900\nHeight=700\n", true, false,
                        900, 700},
        // Saved where no position is written: Top is missing.
        T_Unplaced_Case{"size_without_top", "Width=0x384\nHeight=700\nMaximized=0\n", true, false,
                        900, 700},
        T_Unplaced_Case{"top_zero", "Top=0\nWidth=900\nHeight=700\n", true, false, 900, 700},
        T_Unplaced_Case{"below_minimum", "Width=10\nHeight=-5\n", true, false, 400, 300},
        T_Unplaced_Case{"not_numbers", "Width=wide\nHeight=\n", true, false, 800, 300},
        T_Unplaced_Case{"maximized_ignores_bounds", "Width=900\nMaximized=1\n", true, true, 500,
                        350},
        T_Unplaced_Case{"fixed_frame_keeps_size", "Width=900\nHeight=700\n", false, false, 500,
                        350}),
    [](const ::testing::TestParamInfo<T_Unplaced_Case>& test) { return test.param.name; });

TEST_F(Ini_Test, AnUnplacedWindowKeepsTheStoredPosition) {
    // What a session that can place windows stored stays for the next such session.
    Write(Cfg, "[TFennatropeAgentMain_Form]\nTop=11\nLeft=-3\nWidth=640\nHeight=480\n"
               "Maximized=1\n");
    struct T_Unplaced_Window : T_Plain_Window {
        bool Is_Placeable() const override { return false; }
    } w;
    // The position differs from the stored 11 and -3, so it would show in the file if it were
    // written.
    w.top = 0, w.left = 0, w.width = 700, w.height = 500, w.maximized = false;
    Ini_SavePlacement(w);
    EXPECT_EQ(Read(Cfg), "[TFennatropeAgentMain_Form]\nTop=11\nLeft=-3\nWidth=700\nHeight=500\n"
                         "Maximized=0\n");
    // Only without the old file can it be seen that no Top and Left are written; otherwise the
    // stored lines would remain. The result has the form that the size_without_top case above
    // loads.
    std::remove(Cfg.c_str());
    Ini_SavePlacement(w);
    EXPECT_EQ(Read(Cfg), "[TFennatropeAgentMain_Form]\nWidth=700\nHeight=500\nMaximized=0\n");
}

TEST_F(Ini_Test, SavesAllFiveKeys) {
    T_Plain_Window w;
    // The bounds are saved for a maximized window too, and a negative Left goes into the file
    // unchanged.
    w.top = 11, w.left = -3, w.width = 640, w.height = 480, w.maximized = true;
    Ini_SavePlacement(w);
    EXPECT_EQ(Read(Cfg), "[TFennatropeAgentMain_Form]\nTop=11\nLeft=-3\nWidth=640\nHeight=480\n"
                         "Maximized=1\n");
}

// ---- Crash safety -------------------------------------------------------------------------

TEST_F(Ini_Test, AKilledWriterLeavesTheOldOrTheNewFile) {
    // Each generation writes one value that is only whole when both of its ends carry the same
    // generation number; a torn or truncated file cannot pass that check.
    auto payload = [](long gen) {
        // Generation 7 reads "gen7-", then 65536 times p, then "-end7". The long middle keeps the
        // two numbers far apart, so a write cut off between them is noticed.
        return "gen" + std::to_string(gen) + "-" + std::string(64 * 1024, 'p') + "-end" +
               std::to_string(gen);
    };
    // Written before the first fork, so that a child killed before it finishes a single write
    // still leaves a whole value to read.
    Ini_Write_String("Test", "Payload", payload(0));
    // The fixed seed gives the same delays in every run, from 1000 to 20999 microseconds; where in
    // a write the kill falls still varies.
    std::mt19937 random(12345);
    for (int round = 0; round < 40; ++round) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The loop has no end of its own. SIGKILL stops the child without running destructors,
            // so it does not tear down the fixture or the temporary folder that the parent still
            // uses.
            for (long gen = 1;; ++gen)
                Ini_Write_String("Test", "Payload", payload(gen));
        }
        ::usleep(1000 + random() % 20000);
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);

        // Read only after waitpid, when the child can no longer write, so this is what the kill
        // left. A lost file or key gives the empty default, which has no dash and fails the next
        // check.
        std::string value = Ini_Read_String("Test", "Payload", "");
        auto dash = value.find('-');
        ASSERT_NE(dash, std::string::npos) << "round " << round;
        // Skips the three letters of "gen": in "gen12-..." the dash is at 5, so 5 - 3 = 2
        // characters from index 3 give "12".
        std::string gen = value.substr(3, dash - 3);
        // The complete value is built again from the number and compared, so damage in the middle
        // is found as well as a wrong end. Any generation will do, since each child starts again
        // at 1.
        ASSERT_EQ(value, payload(std::stol(gen))) << "round " << round;
    }
}
