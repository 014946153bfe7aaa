// The site's RSS product feed: the items of its channel as a list, and whether a read changed it.
#pragma once

#include "U_Failure.h"
#include "U_Http.h"
#include "U_Refresh_Result.h"
#include "U_Task.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Texts are UTF-8, pubDate exactly as the feed writes it.
struct T_RSS_Record {
    std::string title;
    std::string description;
    std::string link;
    std::string pubDate;
};

using T_RSS_Array = std::vector<T_RSS_Record>;

class T_Event_Loop;
namespace pugi {
class xml_document;
}

class T_RSS_Reader {
public:
    // With an event loop, Read waits for the site on it; without one every read blocks.
    explicit T_RSS_Reader(const std::string& feed_address, T_Event_Loop* loop = nullptr);
    ~T_RSS_Reader();
    T_RSS_Reader(const T_RSS_Reader&) = delete;
    T_RSS_Reader& operator=(const T_RSS_Reader&) = delete;

    // Fetches and reads the feed. rr_New_Data: the first item's pubDate differs from the one of
    // the last read that rebuilt the list, and the list has been rebuilt; rr_No_Change: it is
    // the same, or the site answered a conditional request with 304 (not modified), and
    // nothing was touched; rr_Failed: any error, a reply that is not an RSS document (its root
    // is not "rss", or it has no "channel") included. Never throws.
    T_Refresh_Result Read_Feed();
    // The same read, waiting for the site on the event loop.
    T_Task<T_Refresh_Result> Read();
    // Why the last read failed; empty after one that did not.
    const T_Failure_Reason& Last_Failure() const { return Failure; }

    // The same on the body of a feed reply the caller has fetched. The parse works inside body
    // instead of on a copy, so body is left changed (decoded to UTF-8, or parsed in place).
    T_Refresh_Result Read_Reply(std::string& body);

    // The same on a document already at hand, which is left as it is.
    T_Refresh_Result Parse_Feed(std::string_view document);

    // The current list. A read that rebuilds the list starts a new one, so what the caller holds
    // never changes under it.
    void Get_Items(std::shared_ptr<const T_RSS_Array>& items) const;

    // The link of item index, or "" when there is no such item. Never fails.
    void Get_Link(int index, std::string& link) const;

    // Runs while the feed request waits (the desktop shell keeps its window painted with it).
    void Set_Wait_Function(std::function<void()> wait);

private:
    T_Event_Loop* Loop = nullptr;
    std::unique_ptr<T_Http_Client> Http;
    T_Failure_Reason Failure;
    std::string Feed_Address;
    std::shared_ptr<T_RSS_Array> Items;
    // The first item's pubDate as of the last read that rebuilt the list.
    std::string Last_First_Date;
    // The validators of the last reply that was read as a feed, sent with the next request. A
    // reply that could not be read keeps none: a 304 must never stand for a failed read.
    T_Http_Validators Validators;
    std::function<void()> Wait;

    // Reads the items of a loaded feed; with an event loop, in slices between which the loop
    // runs. The document must stay as it is until the task has ended.
    T_Task<T_Refresh_Result> Read_Document(const pugi::xml_document& document, T_Event_Loop* loop);
    // Read_Document to its end without a loop.
    T_Refresh_Result Read_Document_Now(const pugi::xml_document& document);
};
