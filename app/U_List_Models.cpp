#include "U_List_Models.h"

namespace {

// Longer texts are cut in the tooltip; the whole text stays in the cell.
constexpr qsizetype Tool_Tip_Chars = 600;

bool Is_Direction_Control(char16_t c) {
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

} // namespace

QString Site_Text(const std::string& utf8) {
    QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    text.removeIf([](QChar c) { return Is_Direction_Control(c.unicode()); });
    return text;
}

QString Tool_Tip_Of(const QString& text) {
    if (text.isEmpty())
        return {};
    QString shown = text.size() > Tool_Tip_Chars ? text.left(Tool_Tip_Chars) + u'\u2026' : text;
    // Qt takes a tooltip that looks like markup as markup; escaped inside a paragraph of its
    // own it is plain text, and a rich tooltip is wrapped to the screen.
    return QStringLiteral("<p style='white-space:pre-wrap'>") + shown.toHtmlEscaped() +
           QStringLiteral("</p>");
}
