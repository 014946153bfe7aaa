/*
 * Lets lookups chain without checks between them, since a missing member comes back as null and
 * reads as 0.
 */
#include "U_Json_Value.h"

const rapidjson::Value* Find_Member(const rapidjson::Value* obj, std::string_view name) {
    if (!obj || !obj->IsObject())
        return nullptr;
    for (auto m = obj->MemberBegin(); m != obj->MemberEnd(); ++m)
        if (std::string_view(m->name.GetString(), m->name.GetStringLength()) == name)
            return &m->value;
    return nullptr;
}

std::int32_t Read_Int32(const rapidjson::Value* v) {
    if (!v || !v->IsNumber())
        return 0;
    if (v->IsInt())
        return v->GetInt();
    if (v->IsDouble()) {
        double d = v->GetDouble();
        // The cast truncates, so the open bounds lie one outside the range: -2147483648.9 still
        // fits.
        if (d > -2147483649.0 && d < 2147483648.0)
            return static_cast<std::int32_t>(d);
    }
    return 0;
}
