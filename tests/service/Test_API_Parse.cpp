#include "U_API_Wrapper.h"
#include "U_Json_Text.h"

#include <gtest/gtest.h>

namespace {

// Table cases print as their names in test output.
template <class T>
requires requires(const T& c) {
    c.Name;
}
void PrintTo(const T& c, std::ostream* os) {
    *os << c.Name;
}

using T_Record = T_Notification_Record;

// A record as the site's full element gives it.
T_Record Full(std::int32_t id, std::string msg) {
    return {"/webapi/notifications/" + std::to_string(id) + "/",
            id,
            "2026-12-01 10:00",
            "anna",
            std::move(msg),
            "https://site.example/n/" + std::to_string(id) + "/"};
}

T_Record Id_Only(std::int32_t id) {
    T_Record r;
    r.Id = id;
    return r;
}

std::string Full_Json(std::int32_t id, const std::string& msg_json) {
    return R"({"id": )" + std::to_string(id) + R"(, "url": "/webapi/notifications/)" +
           std::to_string(id) +
           R"(/", "created_at": "2026-12-01 10:00", "sender_user": {"id": 3, "username": "anna"}, )"
           R"("msg_txt": )" +
           msg_json + R"(, "absolute_url": "https://site.example/n/)" + std::to_string(id) +
           R"(/", "is_read": false})";
}

struct T_Body_Case {
    const char* Name;
    std::string Body;
    std::optional<T_Notification_Array> Expected;
};

class Notifications_Body_Test : public ::testing::TestWithParam<T_Body_Case> {};

const T_Notification_Array None_Listed{};

} // namespace

TEST_P(Notifications_Body_Test, ReadsAsTheTableSays) {
    const auto& c = GetParam();
    std::optional<T_Notification_Array> got = Parse_Notifications_Body(c.Body);
    ASSERT_EQ(got.has_value(), c.Expected.has_value());
    if (got) {
        EXPECT_EQ(*got, *c.Expected);
    }
}

// A caller on the event loop reads a large reply a few elements at a time; any step size must
// come to the whole reading's list, the lone surrogate rewrite and the deep members included.
TEST_P(Notifications_Body_Test, ReadsTheSameOneElementAtATime) {
    const auto& c = GetParam();
    T_Notifications_Reading reading(c.Body);
    int steps = 0;
    while (!reading.Step(1))
        ASSERT_LT(++steps, 100) << "a step read nothing";
    EXPECT_TRUE(reading.Step(1)) << "an ended reading started again";
    std::optional<T_Notification_Array> got = reading.Take_Result();
    ASSERT_EQ(got.has_value(), c.Expected.has_value());
    if (got) {
        EXPECT_EQ(*got, *c.Expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, Notifications_Body_Test,
    ::testing::Values(
        T_Body_Case{"EmptyArray", "[]", None_Listed},
        T_Body_Case{"TwoInOrder",
                    "[" + Full_Json(2, R"("b")") + ", " + Full_Json(1, R"("a")") + "]",
                    T_Notification_Array{Full(2, "b"), Full(1, "a")}},
        // Members missing, of another type, or "sender_user" without "username": 0 or empty,
        // and the element is still listed.
        T_Body_Case{"AllMissing", "[{}]", T_Notification_Array{T_Record{}}},
        T_Body_Case{"NoSenderUser", R"([{"id": 5, "msg_txt": "hi"}])",
                    T_Notification_Array{T_Record{"", 5, "", "", "hi", ""}}},
        T_Body_Case{"SenderUserWithoutUsername", R"([{"sender_user": {"id": 9}}])",
                    T_Notification_Array{T_Record{}}},
        T_Body_Case{"SenderUserNotAnObject", R"([{"sender_user": "anna"}])",
                    T_Notification_Array{T_Record{}}},
        T_Body_Case{"OtherTypes",
                    R"([{"id": "7", "url": 1, "created_at": null, "sender_user": {"username": 4},)"
                    R"( "msg_txt": ["x"], "absolute_url": {"a": "b"}}])",
                    T_Notification_Array{T_Record{}}},
        T_Body_Case{"ElementsNotObjects", R"([1, "x", null, []])", T_Notification_Array(4)},
        // Ids: 32-bit range only; a fraction is cut toward zero.
        T_Body_Case{"Ids",
                    R"([{"id": -5}, {"id": 2147483647}, {"id": 2147483648}, {"id": 3.9},)"
                    R"( {"id": -2147483648}, {"id": 1e300}])",
                    T_Notification_Array{Id_Only(-5), Id_Only(2147483647), T_Record{}, Id_Only(3),
                                         Id_Only(INT32_MIN), T_Record{}}},
        T_Body_Case{"FirstOfTwoEqualNamesCounts",
                    R"([{"id": 1, "id": 2, "msg_txt": "a", "msg_txt": "b"}])",
                    T_Notification_Array{T_Record{"", 1, "", "", "a", ""}}},
        T_Body_Case{"FirstSenderUserCounts",
                    R"([{"sender_user": "x", "sender_user": {"username": "bob"}},)"
                    R"( {"sender_user": {"username": "a", "username": "b"}}])",
                    T_Notification_Array{T_Record{}, T_Record{"", 0, "", "a", "", ""}}},
        // Members of nested objects and arrays are not the element's own.
        T_Body_Case{
            "NestedNamesAreNotMembers",
            R"([{"extra": {"id": 5, "msg_txt": "no", "sender_user": {"username": "z"}},)"
            R"( "list": [{"id": 6}], "id": 1, "sender_user": {"x": {"username": "y"}}},)"
            R"( [{"id": 3}], {"msg_txt": "last"}])",
            T_Notification_Array{Id_Only(1), T_Record{}, T_Record{"", 0, "", "", "last", ""}}},
        // Well-formed UTF-8, raw or escaped, is kept; Url keeps even ill-formed bytes.
        T_Body_Case{"NonAscii",
                    "[{\"msg_txt\": \"Zo\xc3\xab \\u00e9 \\ud83d\\ude00 \xe6\x97\xa5\", "
                    "\"url\": \"/n/\xff/\", \"sender_user\": {\"username\": \"J\xc3\xbcrgen\"}}]",
                    T_Notification_Array{
                        T_Record{"/n/\xff/", 0, "", "J\xc3\xbcrgen",
                                 "Zo\xc3\xab \xc3\xa9 \xf0\x9f\x98\x80 \xe6\x97\xa5", ""}}},
        T_Body_Case{"EscapedNulKept", R"([{"msg_txt": "a\u0000b"}])",
                    T_Notification_Array{T_Record{"", 0, "", "", std::string("a\0b", 3), ""}}},
        // Ill-formed UTF-8 in a decoded member gives an empty string; the element stays.
        T_Body_Case{"IllFormedMsg", "[{\"id\": 1, \"msg_txt\": \"caf\xe9\"}]",
                    T_Notification_Array{Id_Only(1)}},
        T_Body_Case{"OverlongSlash", "[{\"msg_txt\": \"\xc0\xaf\"}]",
                    T_Notification_Array{T_Record{}}},
        T_Body_Case{"EncodedSurrogate", "[{\"msg_txt\": \"\xed\xa0\x80\"}]",
                    T_Notification_Array{T_Record{}}},
        T_Body_Case{"LoneLowSurrogateEscape", R"([{"msg_txt": "\udc00"}])",
                    T_Notification_Array{T_Record{}}},
        // Every unpaired or misordered surrogate escape reads as the lone low one does: the
        // member is not UTF-8, the element and the rest of the reply stay.
        T_Body_Case{"LoneHighSurrogateEscapes",
                    R"([{"id": 1, "msg_txt": "\ud83d"}, {"id": 2, "created_at": "a\ud83db"},)"
                    R"( {"id": 3, "absolute_url": "\ud83d\u0041"},)"
                    R"( {"id": 4, "sender_user": {"username": "\ud83d\n"}},)"
                    R"( {"id": 5, "msg_txt": "\udc00\ud83d"}, {"id": 6, "msg_txt": "ok"}])",
                    T_Notification_Array{Id_Only(1), Id_Only(2), Id_Only(3), Id_Only(4), Id_Only(5),
                                         T_Record{"", 6, "", "", "ok", ""}}},
        // Only the unpaired one of two high halves is touched; its pair still decodes.
        T_Body_Case{"HighSurrogateBeforeAPair",
                    R"([{"url": "\ud83d\ud83d\ude00", "msg_txt": "\ud83d\ude00"}])",
                    T_Notification_Array{T_Record{"\xed\xa0\xbd\xf0\x9f\x98\x80", 0, "", "",
                                                  "\xf0\x9f\x98\x80", ""}}},
        // Url keeps the bytes: the three of the code unit, as for a lone low surrogate.
        T_Body_Case{
            "LoneSurrogatesInUrl", R"([{"url": "/n/\uD800/\udc00/"}])",
            T_Notification_Array{T_Record{"/n/\xed\xa0\x80/\xed\xb0\x80/", 0, "", "", "", ""}}},
        // A lone half in a member's name makes a name that matches nothing.
        T_Body_Case{"LoneSurrogateInAName", R"([{"msg_txt\ud83d": "x", "id": 7}])",
                    T_Notification_Array{Id_Only(7)}},
        // An escaped backslash followed by "ud83d" is text, not an escape; an escaped quote
        // does not end the string.
        T_Body_Case{"EscapedBackslashBeforeU",
                    R"([{"msg_txt": "\\ud83d \"\\"}, {"id": 1, "msg_txt": "\"\\\ud83d"}])",
                    T_Notification_Array{T_Record{"", 0, "", "", "\\ud83d \"\\", ""}, Id_Only(1)}},
        // The fallback mends nothing else: a reply broken in another way still fails.
        T_Body_Case{"LoneSurrogateAndTruncated", R"([{"msg_txt": "\ud83d"}, {"id":)", std::nullopt},
        T_Body_Case{"HighSurrogateWithBadHex", R"([{"msg_txt": "\ud83d\uZZZZ"}])", std::nullopt},
        T_Body_Case{"TruncatedSequence", "[{\"sender_user\": {\"username\": \"ab\xe6\x97\"}}]",
                    T_Notification_Array{T_Record{}}},
        T_Body_Case{"PastU10FFFF", "[{\"created_at\": \"\xf4\x90\x80\x80\"}]",
                    T_Notification_Array{T_Record{}}},
        // Text after the first complete value is ignored.
        T_Body_Case{"TrailingText", "[{\"id\": 4}] <html>trailer</html>\r\n[]",
                    T_Notification_Array{Id_Only(4)}},
        T_Body_Case{"LineBreaksInside", "[\r\n  {\"id\": 4}\r\n]\r\n",
                    T_Notification_Array{Id_Only(4)}},
        // Not a JSON array at the top: no list.
        T_Body_Case{"Object", R"({"detail": "x"})", std::nullopt},
        T_Body_Case{"String", R"("[]")", std::nullopt}, T_Body_Case{"Empty", "", std::nullopt},
        T_Body_Case{"Blank", " \r\n", std::nullopt},
        T_Body_Case{"Html", "<html><body>Maintenance</body></html>", std::nullopt},
        T_Body_Case{"Truncated", R"([{"id": 1}, {"id":)", std::nullopt},
        T_Body_Case{"LeadingGarbage", "x[]", std::nullopt},
        T_Body_Case{"NulBeforeValue", std::string("\0[]", 3), std::nullopt},
        T_Body_Case{"RawControlInString", "[{\"msg_txt\": \"a\nb\"}]", std::nullopt}),
    [](const auto& test) { return std::string(test.param.Name); });

TEST(Notifications_Body, DeepNestingNeitherOverflowsTheStackNorFails) {
    const std::size_t depth = 1000000;
    std::string closed = std::string(depth, '[') + std::string(depth, ']');
    auto list = Parse_Notifications_Body(closed);
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(list->size(), 1u);
    EXPECT_EQ((*list)[0], T_Record{});

    std::string open = "[{\"msg_txt\": " + std::string(depth, '[');
    EXPECT_FALSE(Parse_Notifications_Body(open).has_value());
}

TEST(Notifications_Body, DeepMemberLeavesTheRestOfTheListIntact) {
    // Nested past the depth the fast parse takes on, a member sends the whole reply through the
    // second parse; nothing read before or after the deep member may be lost or doubled.
    for (std::size_t depth : {200u, 255u, 256u, 257u, 5000u}) {
        std::string deep = std::string(depth, '[') + std::string(depth, ']');
        std::string body = "[" + Full_Json(1, R"("first")") + R"(, {"id": 2, "extra": )" + deep +
                           R"(, "msg_txt": "after"}, )" + Full_Json(3, R"("last")") + "]";
        auto list = Parse_Notifications_Body(body);
        ASSERT_TRUE(list.has_value()) << depth;
        T_Record second = Id_Only(2);
        second.Msg_Txt = "after";
        EXPECT_EQ(*list, (T_Notification_Array{Full(1, "first"), second, Full(3, "last")}))
            << depth;
    }
}

TEST(Notifications_Body, DeepMemberReadInStepsKeepsTheRecordsAround) {
    // The deep element is read twice; the records before it and after it, stepped one at a
    // time, are neither lost nor doubled.
    std::string deep = std::string(300, '[') + std::string(300, ']');
    std::string body = "[" + Full_Json(1, R"("first")") + R"(, {"id": 2, "x": )" + deep + "}, " +
                       deep + ", " + Full_Json(3, R"("last")") + "]";
    T_Notifications_Reading reading(body);
    std::size_t steps = 0;
    while (!reading.Step(1))
        ++steps;
    auto list = reading.Take_Result();
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(*list,
              (T_Notification_Array{Full(1, "first"), Id_Only(2), T_Record{}, Full(3, "last")}));
    EXPECT_EQ(steps, 3u);
}

TEST(Notifications_Body, ByteForByteFromAPointerAndLength) {
    // The body is read by its length, not up to a NUL; the NUL after the value ends nothing early.
    std::string body = std::string("[{\"id\": 8}]\0[{\"id\": 9}]", 22);
    auto list = Parse_Notifications_Body(std::string_view(body).substr(0, 11));
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ((*list)[0].Id, 8);
    // A view that ends inside the value is not JSON, whatever follows in memory.
    EXPECT_FALSE(Parse_Notifications_Body(std::string_view(body).substr(0, 10)).has_value());
}

// ---- Version and profile replies ----------------------------------------------------------

namespace {

struct T_Version_Case {
    const char* Name;
    std::string Body;
    std::optional<std::int32_t> Expected;
};

class Version_Body_Test : public ::testing::TestWithParam<T_Version_Case> {};

} // namespace

TEST_P(Version_Body_Test, ReadsApiVersion) {
    EXPECT_EQ(Parse_API_Version_Body(GetParam().Body), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, Version_Body_Test,
    ::testing::Values(T_Version_Case{"One", R"({"api_version": 1})", 1},
                      T_Version_Case{"Two", R"({"api_version": 2})", 2},
                      T_Version_Case{"Missing", R"({"version": 1})", 0},
                      T_Version_Case{"AString", R"({"api_version": "1"})", 0},
                      T_Version_Case{"AnArray", R"([1])", 0},
                      T_Version_Case{"Nested", R"({"a": {"api_version": 1}})", 0},
                      T_Version_Case{"LoneSurrogateElsewhere",
                                     R"({"note": "\ud83d", "api_version": 1})", 1},
                      T_Version_Case{"NotJson", "<html>", std::nullopt},
                      T_Version_Case{"Empty", "", std::nullopt}),
    [](const auto& test) { return std::string(test.param.Name); });

TEST(Profile_Body, NicknameDecodedEmailAsRead) {
    auto p =
        Parse_Profile_Body("{\"nickname\": \"Zo\xc3\xab\", \"email\": \"j\xe9r\xf4me@x.example\"}");
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->Nickname, "Zo\xc3\xab");
    EXPECT_EQ(p->Email, "j\xe9r\xf4me@x.example");

    p = Parse_Profile_Body("{\"nickname\": \"\xff\xfe\", \"email\": 5}");
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->Nickname, "");
    EXPECT_EQ(p->Email, "");

    // A lone high surrogate: the nickname is not UTF-8, the e-mail keeps the bytes.
    p = Parse_Profile_Body(R"({"nickname": "Zo\ud83d", "email": "a\udbffb@x.example"})");
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->Nickname, "");
    EXPECT_EQ(p->Email, "a\xed\xaf\xbf"
                        "b@x.example");

    EXPECT_FALSE(Parse_Profile_Body("Server Error").has_value());
}

TEST(UTF8, WellFormedBoundaries) {
    struct {
        std::string Text;
        bool Ok;
    } cases[] = {
        {"", true},
        {"plain ascii text, longer than eight bytes", true},
        {"\x7f", true},
        {"\xc2\x80", true},
        {"\xdf\xbf", true},
        {"\xe0\xa0\x80", true},
        {"\xed\x9f\xbf", true}, // U+D7FF
        {"\xee\x80\x80", true}, // U+E000
        {"\xef\xbf\xbf", true}, // U+FFFF
        {"\xf0\x90\x80\x80", true},
        {"\xf4\x8f\xbf\xbf", true}, // U+10FFFF
        {"\x80", false},
        {"\xc1\xbf", false},         // overlong
        {"\xe0\x9f\xbf", false},     // overlong
        {"\xed\xa0\x80", false},     // surrogate
        {"\xf0\x8f\xbf\xbf", false}, // overlong
        {"\xf4\x90\x80\x80", false}, // past U+10FFFF
        {"\xf5\x80\x80\x80", false},
        {"\xc3", false},
        {"abcdefgh\xc3", false},
        {"\xe6\x97", false},
        {"\xc3\x28", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Is_Well_Formed_UTF8(c.Text), c.Ok) << ::testing::PrintToString(c.Text);
}
