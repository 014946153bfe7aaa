#include "Fuzz_Targets.h"

#include "U_API_Wrapper.h"
#include "U_CheckUpdate.h"
#include "U_Files.h"
#include "U_Ini.h"
#include "U_Json_Text.h"
#include "U_Json_Value.h"
#include "U_PW.h"
#include "U_RSSReader.h"

#include "Plain_Window.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

bool Broken(const char* rule) {
    std::fprintf(stderr, "fuzz: broken rule: %s\n", rule);
    return false;
}

// ---- Reply bodies ---------------------------------------------------------------------------

using rapidjson::Value;

// The notifications reply read through a whole document: slower than the streaming reader of
// the agent, but plainly right, so any difference between the two is a fault of the streaming one.
std::string Bytes_Of(const Value* v) {
    return v && v->IsString() ? std::string(v->GetString(), v->GetStringLength()) : std::string{};
}

std::string Utf8_Of(const Value* v) {
    std::string s = Bytes_Of(v);
    return Is_Well_Formed_UTF8(s) ? s : std::string{};
}

std::optional<T_Notification_Array> Notifications_By_Document(std::string_view body) {
    constexpr unsigned flags = rapidjson::kParseStopWhenDoneFlag | rapidjson::kParseIterativeFlag;
    rapidjson::Document doc;
    doc.Parse<flags>(body.data() ? body.data() : "", body.size());
    // A lone high surrogate reads as a lone low one does, by the same rewrite as the agent's.
    if (doc.HasParseError() &&
        doc.GetParseError() == rapidjson::kParseErrorStringUnicodeSurrogateInvalid) {
        const std::string rewritten = Lone_Surrogates_As_Bytes(body);
        doc.Parse<flags>(rewritten.data(), rewritten.size());
    }
    if (doc.HasParseError() || !doc.IsArray())
        return std::nullopt;
    T_Notification_Array list;
    for (const Value& e : doc.GetArray()) {
        T_Notification_Record r;
        r.Url = Bytes_Of(Find_Member(&e, "url"));
        r.Id = Read_Int32(Find_Member(&e, "id"));
        r.Created_At = Utf8_Of(Find_Member(&e, "created_at"));
        r.Sender = Utf8_Of(Find_Member(Find_Member(&e, "sender_user"), "username"));
        r.Msg_Txt = Utf8_Of(Find_Member(&e, "msg_txt"));
        r.Absolute_Url = Utf8_Of(Find_Member(&e, "absolute_url"));
        list.push_back(std::move(r));
    }
    return list;
}

bool Fuzz_Notifications(std::string_view input) {
    const std::optional<T_Notification_Array> whole = Parse_Notifications_Body(input);
    if (whole != Notifications_By_Document(input))
        return Broken("the streaming reader and the document disagree on the notifications");
    // The poll reads a large reply a few elements at a time; one at a time comes to the same.
    T_Notifications_Reading reading(input);
    while (!reading.Step(1)) {
    }
    if (reading.Take_Result() != whole)
        return Broken("reading one element at a time differs from the whole reading");
    Parse_API_Version_Body(input);
    if (auto profile = Parse_Profile_Body(input);
        profile && !Is_Well_Formed_UTF8(profile->Nickname))
        return Broken("a nickname that is not UTF-8 was kept");
    return true;
}

// ---- The product feed -----------------------------------------------------------------------

bool Same_Items(const T_RSS_Array& a, const T_RSS_Array& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.title == y.title && x.description == y.description && x.link == y.link &&
               x.pubDate == y.pubDate;
    });
}

bool Fuzz_Feed(std::string_view input) {
    T_RSS_Reader reader("http://127.0.0.1:1/unused");
    T_Refresh_Result first = reader.Parse_Feed(input);
    std::shared_ptr<const T_RSS_Array> held;
    reader.Get_Items(held);
    if (!held)
        return Broken("no list after a read");
    const T_RSS_Array copy = *held;
    // The copy-free reading of a body the caller owns comes to the same.
    {
        T_RSS_Reader in_place("http://127.0.0.1:1/unused");
        std::string body(input);
        if (in_place.Read_Reply(body) != first)
            return Broken("Read_Reply and Parse_Feed disagree on the result");
        std::shared_ptr<const T_RSS_Array> items;
        in_place.Get_Items(items);
        if (!items || !Same_Items(*items, copy))
            return Broken("Read_Reply and Parse_Feed disagree on the items");
    }
    std::string link;
    for (std::size_t i = 0; i < copy.size() && i < INT_MAX; ++i) {
        reader.Get_Link(static_cast<int>(i), link);
        if (link != copy[i].link)
            return Broken("Get_Link differs from the item's link");
    }
    reader.Get_Link(-1, link);
    if (!link.empty())
        return Broken("Get_Link(-1) gave a link");
    if (copy.size() < INT_MAX) {
        reader.Get_Link(static_cast<int>(copy.size()), link);
        if (!link.empty())
            return Broken("Get_Link past the end gave a link");
    }
    // The same document again: it can never be new twice, and once read it is unchanged.
    T_Refresh_Result second = reader.Parse_Feed(input);
    if (second == rr_New_Data)
        return Broken("the same document was new twice");
    if (first != rr_Failed && second != rr_No_Change)
        return Broken("a document read once did not read as unchanged");
    if (!Same_Items(*held, copy))
        return Broken("a later read changed a list handed out before");
    return true;
}

// ---- cfg.ini --------------------------------------------------------------------------------

// A private folder for the configuration, on a memory file system when there is one (every
// write of the agent flushes to disk), removed when the process ends normally.
class T_Ini_Folder {
public:
    T_Ini_Folder() {
        const char* bases[] = {"/dev/shm", std::getenv("TMPDIR"), "/tmp"};
        for (const char* base : bases) {
            if (!base || !*base)
                continue;
            std::string tmpl = std::string(base) + "/fennatrope-fuzz-XXXXXX";
            if (::mkdtemp(tmpl.data())) {
                Path = tmpl;
                break;
            }
        }
        if (Path.empty()) {
            std::perror("fuzz: no folder for cfg.ini");
            std::abort();
        }
        Create_Folders(Path + "/prog");
        Init_Folders(Path + "/prog/", Path + "/data/");
        Ini_Open();
    }
    ~T_Ini_Folder() {
        Ini_Close();
        std::error_code ec;
        std::filesystem::remove_all(Path, ec);
    }
    std::string Path;
};

bool Put_File(const std::string& path, std::string_view bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool ok = true;
    while (ok && !bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        ok = n > 0;
        if (ok)
            bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return ::close(fd) == 0 && ok;
}

// The lines of a text, split at every "\r" and "\n".
std::vector<std::string_view> Lines_Of(std::string_view text) {
    std::vector<std::string_view> lines;
    for (;;) {
        std::size_t end = text.find_first_of("\r\n");
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos)
            return lines;
        text.remove_prefix(end + 1);
    }
}

// Whether after holds every line of before in the same order, but for one line at most (the
// written key's, or the one a NUL byte ends, where a new section goes); lines added in between
// do not matter. The earliest match of each prefix and the latest of each suffix of before
// tell in one pass each whether some line can be left out.
bool Keeps_Lines(std::string_view before, std::string_view after) {
    const std::vector<std::string_view> old_lines = Lines_Of(before);
    const std::vector<std::string_view> new_lines = Lines_Of(after);
    const std::size_t n = old_lines.size(), m = new_lines.size();
    const std::size_t none = SIZE_MAX;
    // prefix[i]: where in after the first i lines of before end at the earliest.
    std::vector<std::size_t> prefix(n + 1, none);
    prefix[0] = 0;
    for (std::size_t i = 0, at = 0; i < n; ++i) {
        while (at < m && new_lines[at] != old_lines[i])
            ++at;
        if (at == m)
            break;
        prefix[i + 1] = ++at;
    }
    if (prefix[n] != none)
        return true;
    // suffix[i]: where in after the lines of before from i on start at the latest.
    std::vector<std::size_t> suffix(n + 1, none);
    suffix[n] = m;
    for (std::size_t i = n, at = m; i > 0; --i) {
        while (at > 0 && new_lines[at - 1] != old_lines[i - 1])
            --at;
        if (at == 0)
            break;
        suffix[i - 1] = --at;
    }
    for (std::size_t k = 0; k < n; ++k)
        if (prefix[k] != none && suffix[k + 1] != none && prefix[k] <= suffix[k + 1])
            return true;
    return false;
}

bool Fuzz_Ini(std::string_view input) {
    static T_Ini_Folder folder;
    // The configuration may have been bound to the program folder by a folder that vanished.
    Ini_Open();
    const std::string cfg = Ini_FilePath();
    if (!Put_File(cfg, input)) {
        std::perror("fuzz: cannot write cfg.ini");
        std::abort();
    }
    std::array<std::string, Ini_Items.size()> items;
    for (std::uint8_t i = 0; i < items.size(); ++i)
        items[i] = Ini_ReadItem(static_cast<T_Ini_Item_Index>(i));
    T_Plain_Window placed;
    Ini_LoadPlacement(placed);

    // A write changes its one key; everything else that could be read before reads the same.
    const std::string nickname = "fuzzed nickname";
    try {
        Ini_WriteItem(ii_Nickname, nickname);
    } catch (const E_Ini_Write&) {
        std::string now;
        if (!Read_Whole_File(cfg, now) || now != input)
            return Broken("a failed write changed cfg.ini");
        return true;
    }
    if (Ini_ReadItem(ii_Nickname) != nickname)
        return Broken("the nickname written does not read back");
    for (T_Ini_Item_Index i : {ii_Login, ii_PW, ii_Email})
        if (Ini_ReadItem(i) != items[i])
            return Broken("writing the nickname changed another item");
    T_Plain_Window again;
    Ini_LoadPlacement(again);
    if (!(again == placed))
        return Broken("writing the nickname changed the placement");
    // What a person wrote stays: the write changed one line or added some.
    std::string written;
    if (!Read_Whole_File(cfg, written) || !Keeps_Lines(input, written))
        return Broken("writing the nickname lost a line of the file");

    // Any password survives the file as it is.
    const std::string password(input.substr(0, 64));
    Ini_WriteItem(ii_PW, password);
    if (Ini_ReadItem(ii_PW) != password)
        return Broken("the password written does not read back");
    return true;
}

// ---- Password encoding ----------------------------------------------------------------------

bool Fuzz_PW(std::string_view input) {
    PW_Decode(input);
    FNV1a_Hash(input);
    Base64_Decode(input);
    if (PW_Decode(PW_Encode(input)) != input)
        return Broken("PW_Decode(PW_Encode(x)) != x");
    std::string encoded = Base64_Encode(input);
    if (encoded.size() != (input.size() + 2) / 3 * 4)
        return Broken("Base64 of the wrong length");
    if (encoded.find_first_not_of(
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=") !=
        std::string::npos)
        return Broken("Base64 outside its alphabet");
    if (Base64_Decode(encoded) != input)
        return Broken("Base64 does not round-trip");
    if (input.size() >= 2) {
        auto key = static_cast<std::uint16_t>(static_cast<unsigned char>(input[0]) |
                                              static_cast<unsigned char>(input[1]) << 8);
        std::string_view rest = input.substr(2);
        std::string scrambled = Scramble(rest, key);
        if (scrambled.size() != rest.size() || Unscramble(scrambled, key) != rest)
            return Broken("Scramble does not round-trip");
    }
    return true;
}

// ---- The version file -----------------------------------------------------------------------

bool Fuzz_Version_File(std::string_view input) {
    std::string message;
    T_Update_Check_Result results[3];
    const std::int32_t running[3][2] = {{INT32_MIN, INT32_MIN}, {1, 0}, {INT32_MAX, INT32_MAX}};
    for (int i = 0; i < 3; ++i) {
        results[i] = Check_Version_File(input, running[i][0], running[i][1], message);
        if (results[i] > uc_Up_To_Date)
            return Broken("a result outside 0..2");
        if (message.empty() == (results[i] == uc_New_Version))
            return Broken("a message without a newer version, or a newer version without one");
    }
    // Whether the file is usable does not depend on the running version.
    if ((results[0] == uc_Failed) != (results[1] == uc_Failed) ||
        (results[1] == uc_Failed) != (results[2] == uc_Failed))
        return Broken("usable for one running version and not for another");
    if (results[2] == uc_New_Version)
        return Broken("newer than the highest version");
    std::int32_t value = 0;
    Parse_Version_Number(std::string(input), value);
    return true;
}

constexpr T_Fuzz_Target Targets[] = {
    {"notifications", Fuzz_Notifications}, {"feed", Fuzz_Feed}, {"ini", Fuzz_Ini}, {"pw", Fuzz_PW},
    {"version_file", Fuzz_Version_File},
};

} // namespace

std::span<const T_Fuzz_Target> Fuzz_Targets() {
    return Targets;
}

const T_Fuzz_Target* Find_Fuzz_Target(std::string_view name) {
    for (const T_Fuzz_Target& t : Targets)
        if (name == t.Name)
            return &t;
    return nullptr;
}
