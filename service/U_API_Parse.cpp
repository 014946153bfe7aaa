#include "U_API_Parse.h"

#include "U_Json_Text.h"
#include "U_Json_Value.h"

#include <rapidjson/document.h>
#include <rapidjson/encodedstream.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <climits>
#include <cstdint>
#include <cstring>

namespace {

using rapidjson::Document;
using rapidjson::Value;

// Stops after the first complete value, so text after it is ignored; iterative, so a body
// nested a million levels deep costs heap, not stack. The bytes are not validated as UTF-8:
// the members that need it are checked one by one.
constexpr unsigned Parse_Flags = rapidjson::kParseStopWhenDoneFlag | rapidjson::kParseIterativeFlag;

// The notifications reply is first read by the recursive parser, about a quarter faster than the
// iterative one, with its nesting held to this depth; a reply nested deeper is read again by the
// iterative parser. Replies as the site writes them are three levels deep.
constexpr std::size_t Recursive_Depth_Limit = 256;

// The parser's one complaint that a reread after Lone_Surrogates_As_Bytes can answer.
constexpr rapidjson::ParseErrorCode Lone_Surrogate_Error =
    rapidjson::kParseErrorStringUnicodeSurrogateInvalid;

bool Parse_Json(Document& doc, std::string_view body) {
    doc.Parse<Parse_Flags>(body.data() ? body.data() : "", body.size());
    if (doc.HasParseError() && doc.GetParseError() == Lone_Surrogate_Error) {
        // The document copies its strings, so the rewritten body may go afterwards.
        const std::string rewritten = Lone_Surrogates_As_Bytes(body);
        doc.Parse<Parse_Flags>(rewritten.data(), rewritten.size());
    }
    return !doc.HasParseError();
}

void Assign_As_Read(std::string& out, const Value* v) {
    if (v && v->IsString())
        out.assign(v->GetString(), v->GetStringLength());
    else
        out.clear();
}

void Assign_UTF8(std::string& out, const Value* v) {
    if (v && v->IsString() && Is_Well_Formed_UTF8({v->GetString(), v->GetStringLength()}))
        out.assign(v->GetString(), v->GetStringLength());
    else
        out.clear();
}

void Assign_UTF8(std::string& out, const char* text, std::size_t length) {
    if (Is_Well_Formed_UTF8({text, length}))
        out.assign(text, length);
}

// Builds the list straight from the parser's events, without a document in between: the
// reply is read once and only the members the list needs are copied. Rules as for a document:
// of two members with one name the first counts, and a member of another JSON type reads as 0
// or as the empty string.
class T_Notifications_Handler
    : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, T_Notifications_Handler> {
public:
    T_Notification_Array List;
    // Containers nested deeper than this stop the parse, with Too_Deep set.
    std::size_t Depth_Limit = SIZE_MAX;
    bool Too_Deep = false;

    bool Null() { return Scalar(); }
    bool Bool(bool) { return Scalar(); }
    bool Int(int i) { return Number(i); }
    bool Uint(unsigned u) { return Number(u <= INT32_MAX ? static_cast<std::int32_t>(u) : 0); }
    bool Int64(std::int64_t) { return Number(0); } // only called outside the 32-bit range
    bool Uint64(std::uint64_t) { return Number(0); }
    bool Double(double d) {
        return Number(d > -2147483649.0 && d < 2147483648.0 ? static_cast<std::int32_t>(d) : 0);
    }

    bool String(const char* text, rapidjson::SizeType length, bool) {
        if (Depth == 0)
            return false;
        T_Notification_Record* r = List.empty() ? nullptr : &List.back();
        switch (Take_Value()) {
        case f_Url:
            r->Url.assign(text, length);
            break;
        case f_Created_At:
            Assign_UTF8(r->Created_At, text, length);
            break;
        case f_Msg_Txt:
            Assign_UTF8(r->Msg_Txt, text, length);
            break;
        case f_Absolute_Url:
            Assign_UTF8(r->Absolute_Url, text, length);
            break;
        case f_Username:
            Assign_UTF8(r->Sender, text, length);
            break;
        default:
            break;
        }
        return true;
    }

    bool StartObject() {
        if (Depth >= Depth_Limit)
            return Stop_Too_Deep();
        if (Depth == 0)
            return false; // the top level must be an array
        T_Field field = Take_Value();
        if (Depth == 1) {
            Element_Is_Object = true;
            Seen = 0;
        } else if (Depth == 2 && field == f_Sender_User) {
            In_Sender = true;
        }
        ++Depth;
        return true;
    }

    bool Key(const char* text, rapidjson::SizeType length, bool) {
        std::string_view name(text, length);
        T_Field field = f_None;
        if (Depth == 2 && Element_Is_Object) {
            field = name == "id"             ? f_Id
                    : name == "url"          ? f_Url
                    : name == "created_at"   ? f_Created_At
                    : name == "sender_user"  ? f_Sender_User
                    : name == "msg_txt"      ? f_Msg_Txt
                    : name == "absolute_url" ? f_Absolute_Url
                                             : f_None;
        } else if (Depth == 3 && In_Sender && name == "username") {
            field = f_Username;
        }
        unsigned bit = 1u << field;
        Pending = field != f_None && !(Seen & bit) ? field : f_None;
        Seen |= bit;
        return true;
    }

    bool EndObject(rapidjson::SizeType) { return End(); }

    bool StartArray() {
        if (Depth >= Depth_Limit)
            return Stop_Too_Deep();
        if (Depth > 0) {
            Take_Value();
            if (Depth == 1)
                Element_Is_Object = false;
        }
        ++Depth;
        return true;
    }

    bool EndArray(rapidjson::SizeType) { return End(); }

    // Back to the start of an element of the list, with only the first records of the list.
    void Rewind(std::size_t records) {
        List.resize(records);
        Depth = 1;
        Element_Is_Object = false;
        In_Sender = false;
        Pending = f_None;
        Seen = 0;
        Too_Deep = false;
    }

private:
    enum T_Field : std::uint8_t {
        f_None,
        f_Url,
        f_Id,
        f_Created_At,
        f_Sender_User,
        f_Msg_Txt,
        f_Absolute_Url,
        f_Username
    };

    // Containers open around the current event: 1 inside the list, 2 inside an element.
    std::size_t Depth = 0;
    // The current element is an object (its members are at depth 2).
    bool Element_Is_Object = false;
    // The container at depth 3 is the current element's "sender_user".
    bool In_Sender = false;
    // The field the next value fills, set by the key just read.
    T_Field Pending = f_None;
    // Fields already met in the current element, one bit each.
    unsigned Seen = 0;

    // Every value goes through here first: inside the list it starts a new element; inside an
    // element it takes the field its key named.
    T_Field Take_Value() {
        if (Depth == 1) {
            List.emplace_back();
            return f_None;
        }
        T_Field field = Pending;
        Pending = f_None;
        return field;
    }

    bool Stop_Too_Deep() {
        Too_Deep = true;
        return false;
    }

    bool Scalar() {
        if (Depth == 0)
            return false;
        Take_Value();
        return true;
    }

    bool Number(std::int32_t value) {
        if (Depth == 0)
            return false;
        if (Take_Value() == f_Id)
            List.back().Id = value;
        return true;
    }

    bool End() {
        --Depth;
        if (Depth == 2)
            In_Sender = false;
        else if (Depth == 1)
            Element_Is_Object = false;
        return true;
    }
};

} // namespace

// ---- The notifications reply, element by element ----------------------------------------------
//
// The top level, "[", the elements with commas between them and "]", is read here, as the
// parser itself reads an array; each element is read by one call of the parser, which stops
// when the element is done. The parser is not resumable, but a call per element is: between
// two elements the reading can pause. The recursive parser reads each element; one nested
// deeper than Recursive_Depth_Limit is read again by the iterative parser.

struct T_Notifications_Reading::T_State {
    using T_Input = rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream>;

    enum T_Phase { ph_Start, ph_Elements, ph_Done };

    // What is being read: the body, or its rewrite after a lone high surrogate.
    std::string Rewritten;
    bool Rewrite_Tried = false;
    std::string_view Original;
    // The input stream keeps a reference to the memory stream: neither ever moves.
    std::optional<rapidjson::MemoryStream> Memory;
    std::optional<T_Input> Input;
    rapidjson::Reader Reader;
    T_Notifications_Handler Handler;
    T_Phase Phase = ph_Start;
    std::size_t Elements = 0;
    bool Ok = false;

    void Begin(std::string_view text) {
        Input.reset();
        Memory.emplace(text.data() ? text.data() : "", text.size());
        // Skips a UTF-8 byte order mark, as a whole-document parse does.
        Input.emplace(*Memory);
        Handler = T_Notifications_Handler{};
        Handler.Depth_Limit = Recursive_Depth_Limit;
        // Growing the list as it fills would move every record about twice and touch fresh
        // memory each time; the site writes an element in well over 128 bytes. Memory reserved
        // and never filled is never touched, so an estimate on the high side costs nothing.
        Handler.List.reserve(text.size() / 128);
        Phase = ph_Start;
        Elements = 0;
    }

    void Finish(bool ok) {
        Phase = ph_Done;
        Ok = ok;
    }

    // A failed reading ends, unless it failed at a lone high surrogate: the rewritten body is
    // then read from the start.
    void Failed() {
        if (Reader.GetParseErrorCode() == Lone_Surrogate_Error && !Rewrite_Tried) {
            Rewrite_Tried = true;
            Rewritten = Lone_Surrogates_As_Bytes(Original);
            Begin(Rewritten);
            return;
        }
        Finish(false);
    }

    // Reads the "[" and what an empty list ends with; false when the reading has ended.
    bool Start() {
        rapidjson::SkipWhitespace(*Input);
        // Any other first value is not a list: the handler refuses it at once.
        if (Input->Peek() != '[') {
            Finish(false);
            return false;
        }
        Input->Take();
        Handler.StartArray();
        rapidjson::SkipWhitespace(*Input);
        if (Input->Peek() == ']') {
            Input->Take();
            Finish(true);
            return false;
        }
        Phase = ph_Elements;
        return true;
    }

    // Reads one element and the comma or "]" after it.
    void Element() {
        const std::size_t records = Handler.List.size();
        const char* at = Memory->src_;
        Reader.Parse<Parse_Flags & ~rapidjson::kParseIterativeFlag>(*Input, Handler);
        if (Reader.HasParseError() && Handler.Too_Deep) {
            Memory->src_ = at;
            Handler.Rewind(records);
            Handler.Depth_Limit = SIZE_MAX;
            Reader.Parse<Parse_Flags>(*Input, Handler);
            Handler.Depth_Limit = Recursive_Depth_Limit;
        }
        if (Reader.HasParseError()) {
            Failed();
            return;
        }
        ++Elements;
        rapidjson::SkipWhitespace(*Input);
        const char c = Input->Take();
        if (c == ']')
            Finish(true);
        else if (c != ',')
            Finish(false);
    }
};

T_Notifications_Reading::T_Notifications_Reading(std::string_view body)
    : State(std::make_unique<T_State>()) {
    State->Original = body;
    State->Begin(body);
}

T_Notifications_Reading::~T_Notifications_Reading() = default;

bool T_Notifications_Reading::Step(std::size_t count) {
    T_State& s = *State;
    for (std::size_t n = 0; s.Phase != T_State::ph_Done && (n < count || n == 0); ++n) {
        if (s.Phase == T_State::ph_Start && !s.Start())
            break;
        if (s.Phase == T_State::ph_Elements)
            s.Element();
    }
    return s.Phase == T_State::ph_Done;
}

std::optional<T_Notification_Array> T_Notifications_Reading::Take_Result() {
    if (State->Phase != T_State::ph_Done || !State->Ok)
        return std::nullopt;
    return std::move(State->Handler.List);
}

std::optional<T_Notification_Array> Parse_Notifications_Body(std::string_view body) {
    T_Notifications_Reading reading(body);
    reading.Step(SIZE_MAX);
    return reading.Take_Result();
}

std::optional<std::int32_t> Parse_API_Version_Body(std::string_view body) {
    Document doc;
    if (!Parse_Json(doc, body))
        return std::nullopt;
    return Read_Int32(Find_Member(&doc, "api_version"));
}

std::optional<T_Profile> Parse_Profile_Body(std::string_view body) {
    Document doc;
    if (!Parse_Json(doc, body))
        return std::nullopt;
    T_Profile profile;
    Assign_UTF8(profile.Nickname, Find_Member(&doc, "nickname"));
    Assign_As_Read(profile.Email, Find_Member(&doc, "email"));
    return profile;
}
