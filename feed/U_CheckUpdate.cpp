#include "U_CheckUpdate.h"

#include "Build_Config.h"
#include "U_Files.h"
#include "U_Http.h"
#include "U_Tr.h"
#include "U_URLs.h"
#include "U_Ver.h"
#include "U_Xml_Text.h"

#include <charconv>

bool Parse_Version_Number(const std::string& text, std::int32_t& value) {
    std::size_t at = text.find_first_not_of(" \t");
    if (at == std::string::npos)
        return false;
    const char* first = text.data() + at;
    const char* last = text.data() + text.size();
    // from_chars takes a "-" but not a "+".
    if (*first == '+' && last - first > 1 && first[1] != '-')
        ++first;
    std::int32_t parsed = 0;
    auto [end, error] = std::from_chars(first, last, parsed, 10);
    if (error != std::errc() || end != last)
        return false;
    value = parsed;
    return true;
}

T_Update_Check_Result Check_Version_File(std::string_view file, std::int32_t running_major,
                                         std::int32_t running_minor, std::string& message) {
    message.clear();
    try {
        // Read as the feed is: decoded from the encoding it declares, and refused when it refers
        // to an entity it does not declare (a document that does is not well-formed XML).
        pugi::xml_document document;
        if (!Xml_Load(document, file))
            return uc_Failed;
        pugi::xml_node root = document.document_element();
        std::string text;
        std::int32_t major = 0;
        std::int32_t minor = 0;
        if (!Xml_Child_Text(root, "MAJOR", text) || !Parse_Version_Number(text, major))
            return uc_Failed;
        if (!Xml_Child_Text(root, "MINOR", text) || !Parse_Version_Number(text, minor))
            return uc_Failed;
        // The token tells the maker's own file from anything else served at that address.
        if (!Xml_Child_Text(root, "VALIDATE_XML", text) || text != FENNATROPE_VALIDATE_TOKEN)
            return uc_Failed;
        if (major > running_major || (major == running_major && minor > running_minor)) {
            message = Fill_Args(Translate("T_Update_Check",
                                          "New version %1.%2 of Fennatrope agent available! "
                                          "Click to open the download page in browser!"),
                                {std::to_string(static_cast<std::uint32_t>(major)),
                                 std::to_string(static_cast<std::uint32_t>(minor))});
            return uc_New_Version;
        }
        return uc_Up_To_Date;
    } catch (...) {
        message.clear();
        return uc_Failed;
    }
}

T_Update_Check_Result Check_Update(std::string& message) {
    // Without an event loop the fetch has ended by the time the task is returned.
    T_Task<T_Update_Check_Result> check = Check_Update(nullptr, message);
    return check.Done() ? check.Result() : uc_Failed;
}

T_Task<T_Update_Check_Result> Check_Update(T_Event_Loop* loop, std::string& message) {
    message.clear();
    try {
        const std::string location = Version_File_URL();
        std::string file;
        if (Debug_Mode) {
            if (!Read_Whole_File(location, file))
                co_return uc_Failed;
        } else {
            T_Http_Settings settings;
            // No credentials travel with this request, so a moved file may be followed.
            settings.Follow_Redirects = true;
            settings.Max_Redirects = 5;
            T_Http_Client http(settings, loop);
            T_Http_Client::T_Fetch fetch = http.Fetch(location);
            T_Http_Result fetched = co_await fetch;
            if (!fetched.Ok || fetched.Reply.Status < 200 || fetched.Reply.Status > 299)
                co_return uc_Failed;
            file = std::move(fetched.Reply.Body);
        }
        co_return Check_Version_File(file, Prog_Ver_Major, Prog_Ver_Minor, message);
    } catch (...) {
        message.clear();
    }
    co_return uc_Failed;
}
