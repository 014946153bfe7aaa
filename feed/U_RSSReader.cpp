#include "U_RSSReader.h"

#include "U_Http.h"
#include "U_Slicer.h"
#include "U_Xml_Text.h"

#include <cstring>

namespace {

// Items read between two looks at the clock: a few hundred microseconds.
constexpr std::size_t Items_Per_Step = 256;

// The four texts of an item, read in the order title, pubDate, link, description: when one of
// them cannot be read, the ones before it are kept in the record.
bool Read_Item(pugi::xml_node node, T_RSS_Record& record) {
    // One pass over the children finds the first element of each name.
    pugi::xml_node title, pub_date, link, description;
    int missing = 4;
    for (pugi::xml_node child = node.first_child(); child && missing > 0;
         child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        // Dispatch on the first letter: one comparison per child instead of up to four.
        const char* name = child.name();
        pugi::xml_node* slot = nullptr;
        switch (name[0]) {
        case 't':
            slot = std::strcmp(name + 1, "itle") == 0 ? &title : nullptr;
            break;
        case 'p':
            slot = std::strcmp(name + 1, "ubDate") == 0 ? &pub_date : nullptr;
            break;
        case 'l':
            slot = std::strcmp(name + 1, "ink") == 0 ? &link : nullptr;
            break;
        case 'd':
            slot = std::strcmp(name + 1, "escription") == 0 ? &description : nullptr;
            break;
        default:
            break;
        }
        if (slot && !*slot) {
            *slot = child;
            --missing;
        }
    }
    return Xml_Element_Text(title, record.title) && Xml_Element_Text(pub_date, record.pubDate) &&
           Xml_Element_Text(link, record.link) && Xml_Element_Text(description, record.description);
}

T_Http_Settings Feed_Http_Settings() {
    T_Http_Settings settings;
    // The feed request carries no credentials, so following a redirect gives nothing away.
    settings.Follow_Redirects = true;
    settings.Max_Redirects = 5;
    return settings;
}

} // namespace

T_RSS_Reader::T_RSS_Reader(const std::string& feed_address, T_Event_Loop* loop)
    : Loop(loop), Feed_Address(feed_address), Items(std::make_shared<T_RSS_Array>()) {}

T_RSS_Reader::~T_RSS_Reader() = default;

T_Refresh_Result T_RSS_Reader::Read_Feed() {
    // Without an event loop the fetch has ended by the time the task is returned.
    T_Task<T_Refresh_Result> read = Read();
    return read.Done() ? read.Result() : rr_Failed;
}

T_Task<T_Refresh_Result> T_RSS_Reader::Read() {
    Failure = {};
    try {
        if (!Http) {
            Http = std::make_unique<T_Http_Client>(Feed_Http_Settings(), Loop);
            Http->Set_Wait_Function(Wait);
        }
        // Only what this request offered makes a 304 an answer.
        const bool conditional = !Validators.Empty();
        T_Http_Client::T_Fetch fetch = Http->Fetch(Feed_Address, Validators);
        T_Http_Result fetched = co_await fetch;
        if (!fetched.Ok) {
            Failure = std::move(fetched.Failure);
            co_return rr_Failed;
        }
        T_Http_Reply& reply = fetched.Reply;
        if (reply.Status == 304 && conditional)
            co_return rr_No_Change;
        if (reply.Status < 200 || reply.Status > 299) {
            Failure = {T_Failure_Kind::Http_Status, reply.Status,
                       "status " + std::to_string(reply.Status)};
            co_return rr_Failed;
        }
        // As Read_Reply, with the items read in slices.
        T_Refresh_Result result = rr_Failed;
        bool loaded = false;
        pugi::xml_document document;
        try {
            loaded = Xml_Load_In_Place(document, reply.Body);
        } catch (...) {
        }
        if (loaded) {
            T_Task<T_Refresh_Result> read = Read_Document(document, Loop);
            try {
                result = co_await read;
            } catch (...) {
                result = rr_Failed;
            }
        }
        if (result == rr_Failed)
            Failure = {T_Failure_Kind::Not_A_Feed, 0, "the reply is not a feed"};
        Validators = result == rr_Failed ? T_Http_Validators{} : std::move(reply.Validators);
        co_return result;
    } catch (const std::exception& e) {
        Failure = {T_Failure_Kind::Other, 0, e.what()};
    } catch (...) {
        Failure = {T_Failure_Kind::Other, 0, "unknown error"};
    }
    co_return rr_Failed;
}

T_Refresh_Result T_RSS_Reader::Read_Reply(std::string& body) {
    try {
        pugi::xml_document document;
        if (!Xml_Load_In_Place(document, body))
            return rr_Failed;
        return Read_Document_Now(document);
    } catch (...) {
        return rr_Failed;
    }
}

T_Refresh_Result T_RSS_Reader::Parse_Feed(std::string_view text) {
    try {
        pugi::xml_document document;
        if (!Xml_Load(document, text))
            return rr_Failed;
        return Read_Document_Now(document);
    } catch (...) {
        return rr_Failed;
    }
}

T_Refresh_Result T_RSS_Reader::Read_Document_Now(const pugi::xml_document& document) {
    // Without a loop nothing pauses: the task has ended when it is returned.
    T_Task<T_Refresh_Result> read = Read_Document(document, nullptr);
    return read.Result();
}

// An error before the first date has been compared leaves the list and the stored date as they
// were. An error while the items are read leaves the new date stored and the list with the
// records read so far, the last one possibly part-filled: the next read of the same feed then
// reports no change.
T_Task<T_Refresh_Result> T_RSS_Reader::Read_Document(const pugi::xml_document& document,
                                                     T_Event_Loop* loop) {
    // A page served in place of the feed (a maintenance notice, a login form) is a failed read,
    // not a feed without items: it must not empty the list.
    pugi::xml_node root = document.document_element();
    if (std::strcmp(root.name(), "rss") != 0 || !Xml_Child_Element(root, "channel"))
        co_return rr_Failed;
    // The channel is the root's first child by position, whatever it is. When that is text or a
    // comment, it is a channel without items.
    pugi::xml_node item;
    if (!Xml_Starts_With_Text(root)) {
        pugi::xml_node channel = root.first_child();
        if (!channel)
            co_return rr_Failed;
        item = Xml_Child_Element(channel, "item");
    }
    std::string first_date;
    if (item && !Xml_Child_Text(item, "pubDate", first_date))
        co_return rr_Failed;
    if (first_date == Last_First_Date)
        co_return rr_No_Change;

    // The new list is filled aside and replaces the current one at the end: while the loop runs
    // between slices, the current list and date stay as they were, and a read that is abandoned
    // half-way changes nothing. Lists handed out before keep their items.
    auto list = std::make_shared<T_RSS_Array>();
    std::size_t count = 0;
    for (pugi::xml_node node = item; node; node = node.next_sibling())
        ++count;
    list->reserve(count);
    T_Slicer slicer(loop);
    T_Refresh_Result result = rr_New_Data;
    std::size_t in_step = 0;
    // Every node after the first item is read as an item, whatever its name or kind; one
    // without the four children gives a record of empty texts.
    for (pugi::xml_node node = item; node; node = node.next_sibling()) {
        if (!Read_Item(node, list->emplace_back())) {
            result = rr_Failed;
            break;
        }
        if (++in_step == Items_Per_Step) {
            in_step = 0;
            T_Slicer::T_Pause pause = slicer.Pause();
            co_await pause;
        }
    }
    Last_First_Date = std::move(first_date);
    Items = std::move(list);
    co_return result;
}

void T_RSS_Reader::Get_Items(std::shared_ptr<const T_RSS_Array>& items) const {
    items = Items;
}

void T_RSS_Reader::Get_Link(int index, std::string& link) const {
    link.clear();
    if (index >= 0 && static_cast<std::size_t>(index) < Items->size()) {
        try {
            link = (*Items)[static_cast<std::size_t>(index)].link;
        } catch (...) {
            link.clear();
        }
    }
}

void T_RSS_Reader::Set_Wait_Function(std::function<void()> wait) {
    Wait = std::move(wait);
    if (Http)
        Http->Set_Wait_Function(Wait);
}
