/*
 * Tests T_RSS_Reader from both ends: Read_Feed fetches from a local test site, while Parse_Feed
 * and Read_Reply take the bytes directly. Get_Items then hands out the list as a shared pointer,
 * so a test can compare both its content and its identity. The rule behind most expectations is
 * that the first item's pubDate decides: the same date gives rr_No_Change and the same list,
 * another date builds a new one. A read that fails before the items are reached leaves list and
 * date alone; one that fails inside an item keeps what it had read.
 */
#include "Temp_Folder.h"
#include "Test_Site.h"
#include "U_Files.h"
#include "U_RSSReader.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

namespace {

const std::string Feed_Path = "/data_extraction/latest_product/feed/";

// An RSS document around the given item elements (and whatever else the channel should hold).
std::string Rss(const std::string& channel_content) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rss version=\"2.0\"><channel>" +
           channel_content + "</channel></rss>\n";
}

// The title is also used as part of the link and the description, and nothing is escaped, so it
// has to be plain text that fits into a URL. The date is not checked for a format.
std::string Item(const std::string& title, const std::string& date) {
    return "<item><title>" + title + "</title><link>https://fennatrope.example/p/" + title +
           "/</link><description>About " + title + "</description><pubDate>" + date +
           "</pubDate></item>";
}

// Three products, newest first, as the site lists them.
const std::string A = Item("A", "Thu, 03 Dec 2026 10:00:00 +0000");
const std::string B = Item("B", "Wed, 02 Dec 2026 10:00:00 +0000");
const std::string C = Item("C", "Tue, 01 Dec 2026 10:00:00 +0000");
// The starting feed of most tests. Its first date is A's, 3 Dec, and the later reads are judged
// against that.
const std::string Feed_ABC = Rss(A + B + C);

std::vector<std::string> Titles(const T_RSS_Array& items) {
    std::vector<std::string> titles;
    for (const auto& r : items)
        titles.push_back(r.title);
    return titles;
}

class Feed_Site : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(Site.Start(), 0); }
    std::string Feed_URL() const { return Site.Base_URL() + Feed_Path; }
    T_Test_Site Site;
};

// ---- Sequences of reads ---------------------------------------------------------------------

struct T_Read_Step {
    std::string Feed;                        // served for this read (unless a fault answers)
    // The fault is set for one request, so the next step meets a working site again.
    T_Site_Fault Fault = T_Site_Fault::None; // one request misbehaves
    T_Refresh_Result Expected;
    std::vector<std::string> Titles; // the list after the read
    // False makes no claim; it does not demand that the list object is a new one.
    bool Same_List = false;          // the very list object of the read before
};

struct T_Read_Case {
    const char* Name;
    std::vector<T_Read_Step> Steps;
};

void PrintTo(const T_Read_Case& c, std::ostream* os) {
    *os << c.Name;
}

class Read_Sequence : public Feed_Site, public ::testing::WithParamInterface<T_Read_Case> {};

// One reader lives through all the steps of a case, since its kept date and list are what the
// later steps depend on.
TEST_P(Read_Sequence, ResultsAndListFollowTheFirstItemsDate) {
    T_RSS_Reader reader(Feed_URL());
    std::shared_ptr<const T_RSS_Array> before;
    // The list handed out before any read. It allows even the first step to claim Same_List, as
    // the cases do that start with a feed without a usable date.
    reader.Get_Items(before);
    int n = 0;
    for (const T_Read_Step& step : GetParam().Steps) {
        SCOPED_TRACE("read " + std::to_string(++n));
        // The feed is set even when a fault will answer, so that a failure cannot be put down to
        // the content.
        Site.Set_Feed(step.Feed);
        if (step.Fault != T_Site_Fault::None)
            Site.Set_Fault(T_Site_Endpoint::Feed, step.Fault, 1);
        EXPECT_EQ(reader.Read_Feed(), step.Expected);
        std::shared_ptr<const T_RSS_Array> items;
        reader.Get_Items(items);
        // Fatal, because the next line dereferences the pointer. A reader without items must hand
        // out an empty list, not null.
        ASSERT_TRUE(items);
        EXPECT_EQ(Titles(*items), step.Titles);
        if (step.Same_List) {
            // Compares the pointers, not the records: a list rebuilt with equal titles would fail
            // here.
            EXPECT_EQ(items, before);
        }
        before = items;
    }
}

const std::vector<std::string> ABC = {"A", "B", "C"};
// Keeps B's date and changes only the title. Behind an unchanged first item this goes unnoticed,
// and it shows up once a new first item forces a rebuild.
const std::string B_Renamed = Item("B2", "Wed, 02 Dec 2026 10:00:00 +0000");
// Dated 4 Dec, one day after A, so placing it first changes the date the reader compares.
const std::string New_First = Item("N", "Fri, 04 Dec 2026 10:00:00 +0000");
// Without a pubDate the date counts as empty. A new reader's date is empty too, so such a feed is
// "unchanged" at the start, even though B and C follow with dates of their own.
const std::string No_Date =
    "<item><title>A</title><link>https://fennatrope.example/p/A/</link></item>";
const std::string Empty_Date = "<item><title>A</title><pubDate></pubDate></item>";
// Well-formed, so only the status can tell it from a feed.
const std::string Xml_Looking_Error = "<html><body>Server Error (500)</body></html>";
// The meta and br elements are left open, which HTML allows and XML does not, so parsing fails
// before the root can be judged.
const std::string Html_Page = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Down"
                              "</title></head><body><p>Back soon<br></body></html>";

// A feed without items has an empty first date. At the start that equals the reader's own and
// gives rr_No_Change; after A it differs, so it gives rr_New_Data with an empty list. An element
// behind the items becomes a record with an empty title. Where Feed_ABC follows a failure,
// rr_No_Change shows that A's date outlived it; after the unasked 304 no date was kept yet, so the
// same feed is new.
INSTANTIATE_TEST_SUITE_P(
    Feed, Read_Sequence,
    ::testing::Values(
        T_Read_Case{"same_feed_again",
                    {{Feed_ABC, T_Site_Fault::None, rr_New_Data, ABC},
                     {Feed_ABC, T_Site_Fault::None, rr_No_Change, ABC, true}}},
        T_Read_Case{"later_item_changed_under_the_same_first_date",
                    {{Feed_ABC, T_Site_Fault::None, rr_New_Data, ABC},
                     {Rss(A + B_Renamed + C), T_Site_Fault::None, rr_No_Change, ABC, true}}},
        T_Read_Case{"new_first_item_rebuilds_the_whole_list",
                    {{Feed_ABC, T_Site_Fault::None, rr_New_Data, ABC},
                     {Rss(New_First + A + B_Renamed + C),
                      T_Site_Fault::None,
                      rr_New_Data,
                      {"N", "A", "B2", "C"}}}},
        T_Read_Case{"no_items_at_start",
                    {{Rss("<title>Latest</title>"), T_Site_Fault::None, rr_No_Change, {}, true}}},
        T_Read_Case{"items_then_none",
                    {{Feed_ABC, T_Site_Fault::None, rr_New_Data, ABC},
                     {Rss("<title>Latest</title>"), T_Site_Fault::None, rr_New_Data, {}}}},
        T_Read_Case{"first_item_without_pubDate_at_start",
                    {{Rss(No_Date + B + C), T_Site_Fault::None, rr_No_Change, {}, true}}},
        T_Read_Case{"first_item_with_empty_pubDate_until_it_gets_one",
                    {{Rss(Empty_Date + B + C), T_Site_Fault::None, rr_No_Change, {}, true},
                     {Feed_ABC, T_Site_Fault::None, rr_New_Data, ABC}}},
        T_Read_Case{"non_item_element_after_the_items",
                    {{Rss(A + B + "<lastBuildDate>Thu, 03 Dec 2026</lastBuildDate>"),
                      T_Site_Fault::None,
                      rr_New_Data,
                      {"A", "B", ""}}}},
        // The channel is the root's first child by position, so anything in front of it
        // leaves a channel without items.
        T_Read_Case{"text_in_front_of_the_channel",
                    {{Feed_ABC, T_Site_Fault::None, rr_New_Data, ABC},
                     {"<rss>Latest<channel>" + A + B + "</channel></rss>",
                      T_Site_Fault::None,
                      rr_New_Data,
                      {}}}},
        T_Read_Case{"comment_in_front_of_the_channel",
                    {{Feed_ABC, T_Site_Fault::None, rr_New_Data, ABC},
                     {"<rss><!-- generated --><channel>" + A + B + "</channel></rss>",
                      T_Site_Fault::None,
                      rr_New_Data,
                      {}}}},
        T_Read_Case{"error_status_with_a_well_formed_body",
                    {{Feed_ABC, T_Site_Fault::None, rr_New_Data, ABC},
                     {Feed_ABC, T_Site_Fault::Status_500, rr_Failed, ABC, true},
                     {Feed_ABC, T_Site_Fault::None, rr_No_Change, ABC, true}}},
        T_Read_Case{"html_page_that_is_not_xml",
                    {{Feed_ABC, T_Site_Fault::None, rr_New_Data, ABC},
                     {Html_Page, T_Site_Fault::None, rr_Failed, ABC, true},
                     {Feed_ABC, T_Site_Fault::None, rr_No_Change, ABC, true}}},
        // Only a request that offered validators can be answered "not modified".
        T_Read_Case{"not_modified_without_asking",
                    {{Feed_ABC, T_Site_Fault::Status_304, rr_Failed, {}, true},
                     {Feed_ABC, T_Site_Fault::None, rr_New_Data, ABC}}},
        T_Read_Case{"empty_reply",
                    {{Feed_ABC, T_Site_Fault::None, rr_New_Data, ABC},
                     {Feed_ABC, T_Site_Fault::Status_204, rr_Failed, ABC, true}}},
        T_Read_Case{"connection_dropped_mid_body",
                    {{Feed_ABC, T_Site_Fault::None, rr_New_Data, ABC},
                     {Feed_ABC, T_Site_Fault::Drop, rr_Failed, ABC, true}}},
        T_Read_Case{"root_without_a_channel",
                    {{Feed_ABC, T_Site_Fault::None, rr_New_Data, ABC},
                     {"<rss version=\"2.0\"/>", T_Site_Fault::None, rr_Failed, ABC, true},
                     {Feed_ABC, T_Site_Fault::None, rr_No_Change, ABC, true}}},
        // Well-formed and served with 200: only its root tells it from a feed.
        T_Read_Case{"maintenance_page_in_place_of_the_feed",
                    {{Feed_ABC, T_Site_Fault::None, rr_New_Data, ABC},
                     {Xml_Looking_Error, T_Site_Fault::None, rr_Failed, ABC, true},
                     {Feed_ABC, T_Site_Fault::None, rr_No_Change, ABC, true}}},
        T_Read_Case{"first_pubDate_that_is_not_text",
                    {{Feed_ABC, T_Site_Fault::None, rr_New_Data, ABC},
                     {Rss("<item><title>X</title><pubDate><b>today</b></pubDate></item>" + B),
                      T_Site_Fault::None, rr_Failed, ABC, true},
                     {Feed_ABC, T_Site_Fault::None, rr_No_Change, ABC, true}}}),
    [](const auto& test) { return std::string(test.param.Name); });

// ---- What counts as a feed --------------------------------------------------------------------

// A document as it arrives, and what a reader that already holds A, B and C makes of it: a
// failed read leaves list and date alone; a read makes the first title what the document says.
struct T_Document_Case {
    const char* Name;
    std::string Bytes;
    // For rr_New_Data the document's first date must differ from A's 3 Dec; with the same date the
    // reader would answer rr_No_Change and keep the old title.
    T_Refresh_Result Expected;
    std::string First_Title; // after rr_New_Data; "" also for an empty list
};

void PrintTo(const T_Document_Case& c, std::ostream* os) {
    *os << c.Name;
}

class Feed_Bytes : public ::testing::TestWithParam<T_Document_Case> {};

// Both ways in, the copy-free one on a body the caller owns and the one on bytes it keeps.
TEST_P(Feed_Bytes, ReadOrFailWithoutTouchingTheList) {
    // The two entry points must agree on every document, so each case runs through both with the
    // same expectation.
    const T_Document_Case& c = GetParam();
    for (bool in_place : {true, false}) {
        SCOPED_TRACE(in_place ? "Read_Reply" : "Parse_Feed");
        // A new reader for each way in, so the second run does not inherit the date of the first.
        // The address is not contacted, because both calls are given their bytes.
        T_RSS_Reader reader("http://127.0.0.1:1/unused");
        // Gives the reader something to lose: only with a list and a date in place can a failed
        // read be seen to leave them alone.
        ASSERT_EQ(reader.Parse_Feed(Feed_ABC), rr_New_Data);
        std::shared_ptr<const T_RSS_Array> before, after;
        reader.Get_Items(before);
        // Read_Reply works inside the string it is given, so it gets a copy and the case's bytes
        // stay whole for the other run.
        std::string body = c.Bytes;
        EXPECT_EQ(in_place ? reader.Read_Reply(body) : reader.Parse_Feed(c.Bytes), c.Expected);
        reader.Get_Items(after);
        if (c.Expected == rr_Failed) {
            // The same object, not just equal records.
            EXPECT_EQ(after, before);
            // The stored first date is still A's.
            EXPECT_EQ(reader.Parse_Feed(Feed_ABC), rr_No_Change);
        } else {
            EXPECT_EQ(after->empty() ? "" : after->front().title, c.First_Title);
        }
    }
}

// One item, written in an encoding: its title is the text to look for.
std::string Encoded_Feed(const std::string& encoding, const std::string& title) {
    // The title's bytes go in as they are, so the caller must already have written them in the
    // named encoding. Everything around them is ASCII, which the single-byte encodings used here
    // and UTF-8 share. For UTF-16 the whole result is passed through Utf16 afterwards.
    return "<?xml version=\"1.0\" encoding=\"" + encoding +
           "\"?>\n<rss version=\"2.0\"><channel><item><title>" + title +
           "</title><pubDate>Fri, 04 Dec 2026</pubDate></item></channel></rss>";
}

// The same document in sixteen-bit units of the given byte order, ASCII text only.
std::string Utf16(const std::string& ascii, bool big_endian, bool with_mark) {
    std::string out;
    // The mark is U+FEFF in the chosen byte order: FE FF for big endian, FF FE for little endian.
    if (with_mark)
        out = big_endian ? "\xFE\xFF" : "\xFF\xFE";
    for (char c : ascii) {
        // An ASCII character fills the low byte and the high byte is zero. 'W' (0x57) becomes 00
        // 57 in big endian and 57 00 in little endian.
        out += big_endian ? '\0' : c;
        out += big_endian ? c : '\0';
    }
    return out;
}

// nbsp is not among XML's five predefined entities, so whether this item can be read depends on
// the document type in front of it.
const std::string Nbsp_Item =
    "<item><title>Caf&nbsp;1</title><pubDate>Fri, 04 Dec 2026</pubDate></item>";

// A declared entity is accepted but not replaced, so the title keeps "&nbsp;" as written, while
// &#233; and &#xE9; both become the UTF-8 bytes C3 A9. In windows-1252 the byte 0x93 is a left
// quotation mark and 0x80 the euro sign, which are control characters in ISO-8859-1, so the two
// must not be mixed up. The byte 0xE9 has no meaning in US-ASCII and fails the read. The single
// "<" added to UTF-16 leaves an odd number of bytes, half a unit.
INSTANTIATE_TEST_SUITE_P(
    Feed, Feed_Bytes,
    ::testing::Values(
        // Pages and documents that are not a feed.
        T_Document_Case{"html_root", "<html><head><title>Maintenance</title></head></html>",
                        rr_Failed, ""},
        T_Document_Case{"atom_root",
                        "<feed xmlns=\"http://www.w3.org/2005/Atom\"><entry><title>N</title>"
                        "<updated>2026-12-04</updated></entry></feed>",
                        rr_Failed, ""},
        T_Document_Case{"rss_root_in_other_letter_case",
                        "<RSS><channel>" + New_First + "</channel></RSS>", rr_Failed, ""},
        T_Document_Case{"rss_without_a_channel",
                        "<rss><title>Latest</title>" + New_First + "</rss>", rr_Failed, ""},
        // The channel is still taken by position once there is one: here the title stands in
        // for it, a channel without items.
        T_Document_Case{"channel_behind_another_element",
                        "<rss><title>Latest</title><channel>" + New_First + "</channel></rss>",
                        rr_New_Data, ""},
        // References to entities nobody declared.
        T_Document_Case{"undeclared_entity_in_an_item", Rss(Nbsp_Item), rr_Failed, ""},
        T_Document_Case{"undeclared_entity_in_a_text_never_read",
                        Rss("<title>Latest&nbsp;products</title>" + New_First), rr_Failed, ""},
        T_Document_Case{"undeclared_entity_in_an_attribute",
                        "<rss version=\"2.0&nbsp;\"><channel>" + New_First + "</channel></rss>",
                        rr_Failed, ""},
        T_Document_Case{"xhtml_page_with_nbsp",
                        "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
                        "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\n<html><body>"
                        "Back&nbsp;soon</body></html>",
                        rr_Failed, ""},
        // No XML document has two: the second would declare what the first did not.
        T_Document_Case{"second_doctype",
                        "<!DOCTYPE rss [<!ENTITY a \"a\">]><!DOCTYPE rss [<!ENTITY nbsp \"\">]>" +
                            Rss(Nbsp_Item),
                        rr_Failed, ""},
        // What is not a reference, or names a declared one, reads as it always did.
        T_Document_Case{"declared_entity_stays_as_written",
                        "<!DOCTYPE rss [<!ENTITY nbsp \"&#160;\">]>" + Rss(Nbsp_Item), rr_New_Data,
                        "Caf&nbsp;1"},
        T_Document_Case{"references_in_cdata_and_comments",
                        Rss("<!-- &nbsp; --><item><title><![CDATA[a&nbsp;b]]></title>"
                            "<pubDate>Fri, 04 Dec 2026</pubDate></item>"),
                        rr_New_Data, "a&nbsp;b"},
        T_Document_Case{"predefined_and_character_references",
                        Rss("<item><title>&lt;&amp;&#233;&#xE9;&gt;</title>"
                            "<pubDate>Fri, 04 Dec 2026</pubDate></item>"),
                        rr_New_Data, "<&\xc3\xa9\xc3\xa9>"},
        T_Document_Case{"ampersand_that_starts_no_reference",
                        Rss("<item><title>R&D &amp co</title>"
                            "<pubDate>Fri, 04 Dec 2026</pubDate></item>"),
                        rr_New_Data, "R&D &amp co"},
        // XML has no NUL character: one anywhere, even inside the last tag, is not a feed.
        T_Document_Case{"nul_inside_the_closing_tag",
                        Rss(New_First).insert(Rss(New_First).size() - 1, std::string(3, '\0')),
                        rr_Failed, ""},
        T_Document_Case{"nul_in_a_title",
                        Rss("<item><title>a" + std::string(1, '\0') +
                            "b</title><pubDate>Fri, 04 Dec 2026</pubDate></item>"),
                        rr_Failed, ""},
        // Encodings: decoded by what the document declares.
        T_Document_Case{"windows_1252", Encoded_Feed("windows-1252", "\x93\x80 5\x94 caf\xe9"),
                        rr_New_Data, "\xe2\x80\x9c\xe2\x82\xac 5\xe2\x80\x9d caf\xc3\xa9"},
        T_Document_Case{"koi8_r", Encoded_Feed("KOI8-R", "\xf0\xd2\xc9\xd7\xc5\xd4"), rr_New_Data,
                        "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82"},
        T_Document_Case{"iso_8859_1", Encoded_Feed("ISO-8859-1", "caf\xe9"), rr_New_Data,
                        "caf\xc3\xa9"},
        T_Document_Case{"utf8_named_in_lower_case", Encoded_Feed("utf-8", "caf\xc3\xa9"),
                        rr_New_Data, "caf\xc3\xa9"},
        T_Document_Case{"utf16_little_endian_with_mark",
                        Utf16(Encoded_Feed("UTF-16", "Wide"), false, true), rr_New_Data, "Wide"},
        T_Document_Case{"utf16_big_endian_without_mark",
                        Utf16(Encoded_Feed("UTF-16", "Wide"), true, false), rr_New_Data, "Wide"},
        T_Document_Case{"encoding_nobody_knows", Encoded_Feed("x-no-such-encoding", "N"), rr_Failed,
                        ""},
        T_Document_Case{"encoding_name_with_an_iconv_suffix", Encoded_Feed("UTF-8//IGNORE", "N"),
                        rr_Failed, ""},
        T_Document_Case{"bytes_outside_the_declared_encoding", Encoded_Feed("US-ASCII", "caf\xe9"),
                        rr_Failed, ""},
        T_Document_Case{"utf16_cut_in_the_middle_of_a_unit",
                        Utf16(Encoded_Feed("UTF-16", "Wide"), false, true) + "<", rr_Failed, ""}),
    [](const auto& test) { return std::string(test.param.Name); });

TEST(Feed_Reply, ReadReplyReadsTheBodyOnceAndTheSameBodyIsThenUnchanged) {
    T_RSS_Reader reader("http://127.0.0.1:1/unused");
    std::string body = Feed_ABC;
    ASSERT_EQ(reader.Read_Reply(body), rr_New_Data);
    std::shared_ptr<const T_RSS_Array> items;
    reader.Get_Items(items);
    EXPECT_EQ(Titles(*items), ABC);
    // The list owns its texts: the body the parse worked in may go.
    body.assign(body.size(), 'x');
    // The old content is first overwritten and then dropped, so a record still pointing into it
    // would show up as wrong text in the next check.
    body.clear();
    EXPECT_EQ((*items)[2].link, "https://fennatrope.example/p/C/");
    // A fresh copy, as the first string has been used up. The first date is the same, hence
    // rr_No_Change.
    std::string again = Feed_ABC;
    EXPECT_EQ(reader.Read_Reply(again), rr_No_Change);
}

// ---- Texts of the records ---------------------------------------------------------------------

TEST_F(Feed_Site, RecordsCarryTheFourTextsInFeedOrder) {
    // The first record mixes letters outside ASCII with &, < and >, the characters that have a
    // meaning in XML. The expected texts are the plain ones, so nothing may come back still
    // escaped or decoded twice.
    Site.Set_Feed(Make_Feed_Xml({
        {"Caf\xc3\xa9 & cr\xc3\xa8me <new>", "https://fennatrope.example/p/1/?a=1&b=2",
         "Gr\xc3\xbc\xc3\x9f \xe2\x82\xac 5", "Thu, 03 Dec 2026 10:00:00 +0000"},
        {"Second", "https://fennatrope.example/p/2/", "Two", "Wed, 02 Dec 2026 10:00:00 +0000"},
        {"Third", "https://fennatrope.example/p/3/", "Three", "Tue, 01 Dec 2026 10:00:00 +0000"},
    }));
    T_RSS_Reader reader(Feed_URL());
    ASSERT_EQ(reader.Read_Feed(), rr_New_Data);
    std::shared_ptr<const T_RSS_Array> items;
    reader.Get_Items(items);
    // Fatal, so the indexing below cannot run past a shorter list.
    ASSERT_EQ(items->size(), 3u);
    const T_RSS_Record& first = (*items)[0];
    EXPECT_EQ(first.title, "Caf\xc3\xa9 & cr\xc3\xa8me <new>");
    EXPECT_EQ(first.link, "https://fennatrope.example/p/1/?a=1&b=2");
    EXPECT_EQ(first.description, "Gr\xc3\xbc\xc3\x9f \xe2\x82\xac 5");
    EXPECT_EQ(first.pubDate, "Thu, 03 Dec 2026 10:00:00 +0000");
    // Checking the last record as well shows that the order and the pairing of title and link hold
    // through the list.
    EXPECT_EQ((*items)[2].title, "Third");
    EXPECT_EQ((*items)[2].link, "https://fennatrope.example/p/3/");
}

TEST_F(Feed_Site, DescriptionMissingOrInCdata) {
    // Only the first item has a pubDate, and it needs one: with an empty date the feed would match
    // the new reader's own and its items would not be read. The later ones may do without.
    Site.Set_Feed(Rss("<item><title>No text</title><pubDate>d1</pubDate></item>"
                      "<item><title>Markup</title><description><![CDATA[<p>Bold & <b>new</b>"
                      "</p>]]></description></item>"
                      "<item><title>Spaces</title><description>   </description></item>"));
    T_RSS_Reader reader(Feed_URL());
    ASSERT_EQ(reader.Read_Feed(), rr_New_Data);
    std::shared_ptr<const T_RSS_Array> items;
    reader.Get_Items(items);
    ASSERT_EQ(items->size(), 3u);
    EXPECT_EQ((*items)[0].description, "");
    // Markup inside CDATA is plain text to the parser, so the tags and the bare ampersand come
    // through untouched.
    EXPECT_EQ((*items)[1].description, "<p>Bold & <b>new</b></p>");
    // A description of blanks alone reads as empty, the same as a missing one.
    EXPECT_EQ((*items)[2].description, "");
}

// A text that cannot be read while the items are read: the new date is already kept and the
// list holds what was read up to there, so the same feed again counts as unchanged.
TEST_F(Feed_Site, UnreadableTextWhileReadingItemsKeepsWhatWasRead) {
    // The description mixes text with an element, which makes it unreadable. It comes last in its
    // item, so title, date and link are already stored when the read stops, and C stands behind it
    // to show that reading does not go on.
    const std::string broken = Rss(A +
                                   "<item><title>B</title><pubDate>d2</pubDate><link>l2</link>"
                                   "<description>Two <b>bold</b> words</description></item>" +
                                   C);
    Site.Set_Feed(broken);
    T_RSS_Reader reader(Feed_URL());
    EXPECT_EQ(reader.Read_Feed(), rr_Failed);
    std::shared_ptr<const T_RSS_Array> items;
    reader.Get_Items(items);
    // A and the half-read B. The failing item stays in the list with the texts it had, and C is
    // not there.
    ASSERT_EQ(items->size(), 2u);
    EXPECT_EQ((*items)[0].description, "About A");
    const T_RSS_Record& partial = (*items)[1];
    EXPECT_EQ(partial.title, "B");
    EXPECT_EQ(partial.pubDate, "d2");
    EXPECT_EQ(partial.link, "l2");
    EXPECT_EQ(partial.description, "");
    std::string link;
    // Get_Link works on the partial list too.
    reader.Get_Link(1, link);
    EXPECT_EQ(link, "l2");

    // The same broken feed no longer fails: A's date was kept by the failed read, so the items are
    // not looked at again. Only a different first date, as New_First brings, leads to another full
    // read.
    EXPECT_EQ(reader.Read_Feed(), rr_No_Change);
    Site.Set_Feed(Rss(New_First + A));
    EXPECT_EQ(reader.Read_Feed(), rr_New_Data);
}

// The text of an element: nothing, one text or one CDATA section. Anything else (comments and
// processing instructions included) fails the read.
struct T_Text_Case {
    const char* Name;
    std::string Content;
    // Says whether the read succeeds. For false the expected text is empty, since nothing of an
    // unreadable title is kept.
    bool Readable;
    std::string Text;
};

void PrintTo(const T_Text_Case& c, std::ostream* os) {
    *os << c.Name;
}

class Item_Text : public ::testing::TestWithParam<T_Text_Case> {};

TEST_P(Item_Text, IsOneTextOrNothing) {
    T_RSS_Reader reader("http://127.0.0.1:1/unused");
    // The date is there so that a new reader goes on to read the items, and it stands behind the
    // title under test.
    const std::string feed =
        Rss("<item><title>" + GetParam().Content + "</title><pubDate>d1</pubDate></item>");
    ASSERT_EQ(reader.Parse_Feed(feed), GetParam().Readable ? rr_New_Data : rr_Failed);
    std::shared_ptr<const T_RSS_Array> items;
    reader.Get_Items(items);
    // One record in the failing cases too, because the item is in the list before its title has
    // been read.
    ASSERT_EQ(items->size(), 1u);
    EXPECT_EQ((*items)[0].title, GetParam().Text);
}

// Blanks alone give an empty text, but blanks around words are kept: " two  words " comes back
// unchanged. Two neighbouring pieces fail even when both could be read alone, as "a" followed by a
// CDATA section does. The reference &#x20AC; is the euro sign, E2 82 AC in UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Feed, Item_Text,
    ::testing::Values(T_Text_Case{"empty", "", true, ""},
                      T_Text_Case{"blanks_only", " \n\t ", true, ""},
                      T_Text_Case{"text", " two  words ", true, " two  words "},
                      T_Text_Case{"entities", "a &amp; b &#x20AC;", true, "a & b \xe2\x82\xac"},
                      T_Text_Case{"cdata", "<![CDATA[x < y]]>", true, "x < y"},
                      T_Text_Case{"empty_cdata", "<![CDATA[]]>", true, ""},
                      T_Text_Case{"text_then_cdata", "a<![CDATA[b]]>", false, ""},
                      T_Text_Case{"cdata_then_text", "<![CDATA[a]]>b", false, ""},
                      T_Text_Case{"text_then_comment", "a<!-- c -->", false, ""},
                      T_Text_Case{"comment_then_text", "<!-- c -->a", false, ""},
                      T_Text_Case{"comment_only", "<!-- c -->", false, ""},
                      T_Text_Case{"processing_instruction", "a<?pi x?>", false, ""},
                      T_Text_Case{"text_then_element", "a<b/>", false, ""},
                      T_Text_Case{"element_only", "<b>x</b>", false, ""}),
    [](const auto& test) { return std::string(test.param.Name); });

TEST(Feed_Fetch, UnreachableAddressLeavesListAndDate) {
    T_RSS_Reader reader(Dead_Address() + Feed_Path);
    // Fills list and date without the network, so the fetch below is the only thing that can fail.
    ASSERT_EQ(reader.Parse_Feed(Feed_ABC), rr_New_Data);
    std::shared_ptr<const T_RSS_Array> before, after;
    reader.Get_Items(before);
    EXPECT_EQ(reader.Read_Feed(), rr_Failed);
    reader.Get_Items(after);
    EXPECT_EQ(after, before);
    // rr_No_Change proves that the date survived the failed fetch along with the list.
    EXPECT_EQ(reader.Parse_Feed(Feed_ABC), rr_No_Change);
}

TEST_F(Feed_Site, ListHandedOutIsNotChangedByLaterReads) {
    Site.Set_Feed(Feed_ABC);
    T_RSS_Reader reader(Feed_URL());
    ASSERT_EQ(reader.Read_Feed(), rr_New_Data);
    // Stands for a caller that keeps its pointer while the reader moves on.
    std::shared_ptr<const T_RSS_Array> held;
    reader.Get_Items(held);
    Site.Set_Feed(Rss(New_First));
    ASSERT_EQ(reader.Read_Feed(), rr_New_Data);
    // Fails inside the second item, after the new date of M was accepted, so the reader has begun
    // another list by then. Neither this nor the full replacement before it may write into the one
    // held.
    Site.Set_Feed(Rss(Item("M", "Sat, 05 Dec 2026") + "<item><title><b>x</b></title></item>"));
    ASSERT_EQ(reader.Read_Feed(), rr_Failed);
    EXPECT_EQ(Titles(*held), ABC);
}

// ---- Retrieval ------------------------------------------------------------------------------

TEST_F(Feed_Site, FollowsRedirectsWithoutCredentials) {
    // Two sites with logs of their own, so the request before the redirect and the one after it
    // can be looked at separately.
    T_Test_Site moved;
    ASSERT_NE(moved.Start(), 0);
    moved.Set_Feed(Feed_ABC);
    Site.Set_Redirect_Target(moved.Base_URL() + Feed_Path);
    Site.Set_Fault(T_Site_Endpoint::Feed, T_Site_Fault::Redirect_302);

    T_RSS_Reader reader(Feed_URL());
    EXPECT_EQ(reader.Read_Feed(), rr_New_Data);
    ASSERT_EQ(moved.Request_Count(T_Site_Endpoint::Feed), 1);
    // No Authorization header may go to the site redirected to, nor to the first one below.
    EXPECT_EQ(moved.Requests()[0].Authorization, "");
    EXPECT_EQ(Site.Requests()[0].Authorization, "");
}

TEST_F(Feed_Site, EndlessRedirectsFail) {
    // The feed's address redirects to itself, so only a limit on the reader's side can end the
    // chain.
    Site.Set_Redirect_Target(Feed_URL());
    Site.Set_Fault(T_Site_Endpoint::Feed, T_Site_Fault::Redirect_302);
    T_RSS_Reader reader(Feed_URL());
    EXPECT_EQ(reader.Read_Feed(), rr_Failed);
    // The first request and five redirects, then it gives up.
    EXPECT_EQ(Site.Request_Count(T_Site_Endpoint::Feed), 6);
}

// ---- Conditional requests -----------------------------------------------------------------------

namespace {

struct T_Validators_Case {
    const char* Name;
    // Which validators the test site gives out, and whether it honours them when they come back.
    T_Site_Validators Site;
    bool Sends_ETag;          // If-None-Match on the requests after a read
    bool Sends_Date;          // If-Modified-Since likewise
    // Counts the 304 replies. Of the four reads only the second and the fourth meet an unchanged
    // feed, so 2 is the highest possible value.
    int Not_Modified_Replies; // of the four reads
};

void PrintTo(const T_Validators_Case& c, std::ostream* os) {
    *os << c.Name;
}

class Conditional_Read : public Feed_Site,
                         public ::testing::WithParamInterface<T_Validators_Case> {};

} // namespace

// Whatever the site does with validators, the reads give what a whole feed would: unchanged
// twice, a new first item once it comes, and a 304 keeps the very list it had.
TEST_P(Conditional_Read, GivesWhatTheWholeFeedWouldGive) {
    // The four reads are: whole feed, unchanged, new first item, unchanged. The results must not
    // depend on the kind of site; only the headers and the number of 304 replies checked at the
    // end may differ.
    const auto& c = GetParam();
    Site.Set_Feed_Validators(c.Site);
    Site.Set_Feed(Feed_ABC);
    T_RSS_Reader reader(Feed_URL());
    std::shared_ptr<const T_RSS_Array> first, second;
    EXPECT_EQ(reader.Read_Feed(), rr_New_Data);
    reader.Get_Items(first);
    EXPECT_EQ(reader.Read_Feed(), rr_No_Change);
    reader.Get_Items(second);
    // The same object, whether the site answered 304 or sent the whole feed again with the same
    // first date.
    EXPECT_EQ(second, first);
    Site.Set_Feed(Rss(New_First + A + B + C));
    EXPECT_EQ(reader.Read_Feed(), rr_New_Data);
    reader.Get_Items(second);
    // The parentheses around the vector keep the macro from splitting its arguments at the commas
    // inside the braces.
    EXPECT_EQ(Titles(*second), (std::vector<std::string>{"N", "A", "B", "C"}));
    EXPECT_EQ(reader.Read_Feed(), rr_No_Change);
    reader.Get_Items(first);
    EXPECT_EQ(first, second);
    // Reads 2 and 4 may have been answered 304, which must not be noted as a failure.
    EXPECT_EQ(reader.Last_Failure().Kind, T_Failure_Kind::None);

    EXPECT_EQ(Site.Not_Modified_Count(), c.Not_Modified_Replies);
    const auto log = Site.Requests();
    // One request for each read, so log[i] belongs to read i + 1.
    ASSERT_EQ(log.size(), 4u);
    // The first request has no earlier reply to refer to and must be an unconditional one.
    EXPECT_EQ(log[0].If_None_Match, "");
    EXPECT_EQ(log[0].If_Modified_Since, "");
    for (std::size_t i = 1; i < log.size(); ++i) {
        SCOPED_TRACE("request " + std::to_string(i + 1));
        EXPECT_EQ(!log[i].If_None_Match.empty(), c.Sends_ETag);
        EXPECT_EQ(!log[i].If_Modified_Since.empty(), c.Sends_Date);
    }
}

// With Ignored the reader still sends both headers but receives whole feeds, so it has to find
// "unchanged" by the date alone and the count stays 0.
INSTANTIATE_TEST_SUITE_P(
    Validators, Conditional_Read,
    ::testing::Values(
        T_Validators_Case{"Both", T_Site_Validators::Both, true, true, 2},
        T_Validators_Case{"Last_Modified_Only", T_Site_Validators::Last_Modified, false, true, 2},
        T_Validators_Case{"Ignored_By_The_Site", T_Site_Validators::Ignored, true, true, 0},
        // A site without validators sees exactly the plain GETs.
        T_Validators_Case{"None", T_Site_Validators::None, false, false, 0}),
    [](const auto& test) { return std::string(test.param.Name); });

// A reply that was not read as a feed must not be the version the next request names: the site
// would answer 304 for the same broken page, and the failure would pass for "unchanged".
TEST_F(Feed_Site, FailedReadKeepsNoValidators) {
    // The first good read gives the reader validators to send, which the last line's single 304
    // confirms for this site. Without them the check for an empty If-None-Match would prove
    // nothing.
    Site.Set_Feed(Feed_ABC);
    T_RSS_Reader reader(Feed_URL());
    EXPECT_EQ(reader.Read_Feed(), rr_New_Data);
    // One page is not XML at all, the other is well-formed with the wrong root; both have to end
    // as Not_A_Feed.
    for (const std::string& page : {Html_Page, Xml_Looking_Error}) {
        SCOPED_TRACE(page);
        Site.Set_Feed(page);
        EXPECT_EQ(reader.Read_Feed(), rr_Failed);
        // The second read is the one that matters. Had the first kept the page's validators, the
        // site could answer this request with 304.
        EXPECT_EQ(reader.Read_Feed(), rr_Failed);
        EXPECT_EQ(reader.Last_Failure().Kind, T_Failure_Kind::Not_A_Feed);
        // back() is the request of the second failed read, the first one sent after the page had
        // been refused.
        EXPECT_TRUE(Site.Requests().back().If_None_Match.empty());
    }
    EXPECT_EQ(Site.Not_Modified_Count(), 0);
    // Once the feed is back, it is read whole, and then asked for conditionally again.
    Site.Set_Feed(Feed_ABC);
    // The date of A outlived the failures, so the whole feed counts as unchanged. Its validators
    // are kept again, and the next read is the one answered with 304.
    EXPECT_EQ(reader.Read_Feed(), rr_No_Change);
    EXPECT_EQ(reader.Read_Feed(), rr_No_Change);
    EXPECT_EQ(Site.Not_Modified_Count(), 1);
}

// ---- Get_Link ---------------------------------------------------------------------------------

struct T_Link_Case {
    // With 0 the reader is left without any read, so Get_Link meets its initial empty list.
    int Items;
    // Counted from 0. In a list of 300 the last valid index is 299, which is product 1, and index
    // 0 is product 300; both 300 and -1 lie outside and give an empty link.
    int Index;
    std::string Expected;
};

class Get_Link : public ::testing::TestWithParam<T_Link_Case> {};

TEST_P(Get_Link, GivesTheItemsLinkOrNothing) {
    T_RSS_Reader reader("http://127.0.0.1:1/unused");
    // A feed without items would give rr_No_Change on a new reader and fail the assertion, so it
    // is not parsed.
    if (GetParam().Items > 0) {
        ASSERT_EQ(reader.Parse_Feed(Make_Feed_Xml(GetParam().Items)), rr_New_Data);
    }
    // An index outside the list has to clear the caller's string, not leave the old link in it.
    std::string link = "stale";
    reader.Get_Link(GetParam().Index, link);
    EXPECT_EQ(link, GetParam().Expected);
}

// Make_Feed_Xml(n) numbers its products from n down to 1.
INSTANTIATE_TEST_SUITE_P(
    Feed, Get_Link,
    ::testing::Values(T_Link_Case{300, 299, "https://fennatrope.example/products/1/"},
                      T_Link_Case{300, 0, "https://fennatrope.example/products/300/"},
                      T_Link_Case{300, 300, ""}, T_Link_Case{300, -1, ""}, T_Link_Case{0, 0, ""}));

// ---- Hostile documents ------------------------------------------------------------------------

TEST(Feed_Document, EntityBombExpandsNothing) {
    // The entities are declared in the document itself, so it counts as a feed. The reference must
    // stay in the title as its six written characters, whatever its declaration would grow into.
    std::string bomb;
    ASSERT_TRUE(Read_Whole_File(std::string(FENNATROPE_TEST_DATA) + "/feed/entity_bomb.xml", bomb));
    T_RSS_Reader reader("http://127.0.0.1:1/unused");
    ASSERT_EQ(reader.Parse_Feed(bomb), rr_New_Data);
    std::shared_ptr<const T_RSS_Array> items;
    reader.Get_Items(items);
    ASSERT_EQ(items->size(), 1u);
    EXPECT_EQ((*items)[0].title, "&lol9;");
    // The five predefined entities still are what they are.
    EXPECT_EQ((*items)[0].description, "&lol9;&<>\"'");
}

TEST(Feed_Document, ExternalEntityReadsNoFile) {
    T_Temp_Folder folder;
    const std::string secret = folder / "secret.txt";
    // The file really exists and can be read, so its text missing from the title is due to the
    // reader and not to a wrong path.
    ASSERT_TRUE(Write_File_Atomically(secret, "do-not-leak"));
    const std::string feed =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE rss [<!ENTITY xxe SYSTEM \"file://" + secret +
        "\">]>\n<rss><channel><item><title>&xxe;</title>"
        "<pubDate>d1</pubDate></item></channel></rss>";
    T_RSS_Reader reader("http://127.0.0.1:1/unused");
    // The reference is declared, so the document is accepted and the read succeeds; refusing it
    // would not count as passing.
    ASSERT_EQ(reader.Parse_Feed(feed), rr_New_Data);
    std::shared_ptr<const T_RSS_Array> items;
    reader.Get_Items(items);
    // Asks only that the file's content is absent and does not fix what the title holds instead.
    EXPECT_EQ((*items)[0].title.find("do-not-leak"), std::string::npos);
}

} // namespace
