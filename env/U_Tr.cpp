/*
 * Hands texts to the one installed translator, or returns the source without one, and fills
 * numbered markers in a single left-to-right pass.
 */
#include "U_Tr.h"

#include <vector>

namespace {

T_Translator Installed = nullptr;

} // namespace

void Set_Translator(T_Translator translator) {
    Installed = translator;
}

std::string Translate(const char* context, const char* source) {
    return Installed ? Installed(context, source) : std::string(source);
}

std::string Fill_Args(std::string_view text, std::initializer_list<std::string_view> args) {
    const std::vector<std::string_view> values(args);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            const auto n = static_cast<std::size_t>(text[i + 1] - '1');
            // With one argument, "%2 of %1" keeps %2 (n is 1, not below 1) and fills %1; "%12" is
            // %1 followed by a 2.
            if (n < values.size()) {
                out += values[n];
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}
