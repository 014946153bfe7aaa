/*
 * Runs one table of texts through Is_Web_Address and compares each verdict with the expected one.
 * To pass, a text needs the scheme http or https in either case, two slashes and a host that is a
 * valid name or IP literal; user, port, path, query and fragment may follow. The refused cases
 * mostly break one rule each, so a failing case points at the check that changed. The function
 * gets nothing but the text, so the cases need no setup and can run in any order.
 */
#include "U_Web_Address.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Name goes into the test name unchanged, so it has to be unique and made of letters and digits.
struct T_Address_Case {
    const char* Name;
    // A std::string with its own length, because the Nul case carries a zero byte: 21 characters
    // of address plus that byte make 22, and the x behind it is cut off. As a C string it would
    // end after 21 characters and be a good address. Literals are split where a hex digit follows
    // a hex escape, since the c of "cher" would otherwise be read as part of the escape.
    std::string Text;
    // Several refused cases sit just past a limit: port 65536 where 65535 is the highest, a host
    // label of 64 characters where 63 are allowed, 256 in an IPv4 part, nine IPv6 groups instead
    // of eight.
    bool Opens;
};

class Web_Address_Test : public ::testing::TestWithParam<T_Address_Case> {};

} // namespace

TEST_P(Web_Address_Test, OnlyAbsoluteWebAddressesOpen) {
    // The text is added to the failure message because the case name alone does not show which
    // characters were judged.
    EXPECT_EQ(Is_Web_Address(GetParam().Text), GetParam().Opens) << GetParam().Text;
}

// The cases that must not open are what a site could send by mistake or on purpose: another
// scheme, a relative path, text that is not an address, a host that no name can be.
INSTANTIATE_TEST_SUITE_P(
    Addresses, Web_Address_Test,
    ::testing::Values(
        T_Address_Case{"Https", "https://site.example/a?b=c#d", true},
        T_Address_Case{"Http", "http://site.example", true},
        T_Address_Case{"SchemeInCapitals", "HTTPS://site.example/", true},
        T_Address_Case{"UserAndPort", "https://u:p@site.example:8443/x", true},
        T_Address_Case{"EmptyPort", "https://site.example:/", true},
        T_Address_Case{"Escapes", "https://site.example/a%20b?q=%C3%A9", true},
        T_Address_Case{"Utf8InPath", "https://site.example/caf\xc3\xa9", true},
        T_Address_Case{"QueryAndFragmentDelimiters", "https://site.example/?a?b#c#d", true},
        T_Address_Case{"UnderscoreAndTrailingDot", "https://a_b.site.example./", true},
        T_Address_Case{"Ipv4", "https://127.0.0.1:8000/", true},
        T_Address_Case{"Ipv6", "https://[::1]:8000/", true},
        T_Address_Case{"Ipv6WithIpv4", "https://[::ffff:1.2.3.4]/", true},
        T_Address_Case{"Ipv6WithZone", "https://[fe80::1%25eth0]/", true},
        T_Address_Case{"IpFuture", "https://[v1.x:y]/", true},
        T_Address_Case{"HostInAnotherScript",
                       "https://b\xc3\xbc"
                       "cher.example/",
                       true},
        T_Address_Case{"Empty", "", false}, T_Address_Case{"Relative", "/notifications/1/", false},
        T_Address_Case{"NoHost", "https:///x", false},
        T_Address_Case{"NoAuthority", "https:site.example", false},
        T_Address_Case{"OnlyAPort", "https://:80/", false},
        T_Address_Case{"Ftp", "ftp://site.example/", false},
        T_Address_Case{"File", "file:///etc/passwd", false},
        T_Address_Case{"Javascript", "javascript:alert(1)", false},
        T_Address_Case{"APrefixOnly", "https-evil:x", false},
        T_Address_Case{"LeadingBlank", " https://site.example/", false},
        T_Address_Case{"BlankInPath", "https://site.example/a b", false},
        T_Address_Case{"ControlCharacter", "https://site.example/\x01", false},
        T_Address_Case{"Nul", std::string("https://site.example/\0x", 22), false},
        T_Address_Case{"AlwaysEscaped", "https://site.example/<script>", false},
        T_Address_Case{"BrokenEscape", "https://site.example/%zz", false},
        T_Address_Case{"CutEscape", "https://site.example/?q=%4", false},
        T_Address_Case{"PortTooLarge", "https://site.example:65536/", false},
        T_Address_Case{"PortNotANumber", "https://site.example:8a/", false},
        T_Address_Case{"SecondAt", "https://u@evil@site.example/", false},
        T_Address_Case{"BracketInUser", "https://u[@site.example/", false},
        T_Address_Case{"HostCharacter", "https://site*.example/", false},
        T_Address_Case{"EscapedHost", "https://%73ite.example/", false},
        T_Address_Case{"EmptyLabel", "https://site..example/", false},
        T_Address_Case{"LabelStartsWithHyphen", "https://-site.example/", false},
        T_Address_Case{"LabelTooLong", "https://" + std::string(64, 'a') + ".example/", false},
        T_Address_Case{"HostNotUtf8",
                       "https://b\xfc"
                       "cher.example/",
                       false},
        T_Address_Case{"Ipv6TooManyGroups", "https://[1:2:3:4:5:6:7:8:9]/", false},
        T_Address_Case{"Ipv6TwoGaps", "https://[1::2::3]/", false},
        T_Address_Case{"Ipv6Unclosed", "https://[::1/", false},
        T_Address_Case{"Ipv6ZoneUnescaped", "https://[fe80::1%eth0]/", false},
        T_Address_Case{"Ipv4OctetTooLarge", "https://[::1.2.3.256]/", false}),
    [](const auto& test) { return std::string(test.param.Name); });
