#include "U_Command_Line.h"

#include "Build_Config.h"
#include "U_Ini.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <string_view>

using namespace Qt::StringLiterals;

namespace {

constexpr const char* Program_Name = "fennatrope-agent";

struct T_Option {
    QStringList Names;
    const char* Description;
};

// The one list of options: the parser, --help and so the man page are all made from it.
const T_Option Options[] = {
    {{u"h"_s, u"help"_s}, "Show this help and exit."},
    {{u"v"_s, u"version"_s}, "Show the program's version and exit."},
    {{u"hidden"_s}, "Start in the notification area without showing the window."},
    {{u"verbose"_s},
     "Print debug messages of the agent's own logging categories (fennatrope.http, "
     "fennatrope.api, fennatrope.feed, fennatrope.app) on standard error. Passwords, "
     "authorization headers and cookies are never printed."},
};

enum T_Option_Index { oi_Help, oi_Version, oi_Hidden, oi_Verbose };

QCommandLineOption Make_Option(const T_Option& o) {
    return QCommandLineOption(o.Names, QString::fromUtf8(o.Description));
}

// head, then the words of text in lines of at most 79 columns, each continuation indented to
// where the text began, so that a terminal and help2man both read it as one entry.
std::string Wrapped(const std::string& head, std::string_view text) {
    const std::size_t indent = head.size(), limit = 79;
    std::string out = head;
    std::size_t column = indent;
    bool first = true;
    while (!text.empty()) {
        const std::size_t end = text.find(' ');
        const std::string_view word = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!first && column + 1 + word.size() > limit) {
            out += "\n" + std::string(indent, ' ');
            column = indent;
        } else if (!first) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
        first = false;
    }
    return out + "\n";
}

} // namespace

T_Command_Line Parse_Command_Line(const std::vector<std::string>& arguments) {
    QCommandLineParser parser;
    // Single-dash words are long names, as Qt's own options are written ("-platform xcb",
    // "-reverse"): read as bundled letters, "-reverse" would contain -v and answer --version.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const T_Option& o : Options)
        parser.addOption(Make_Option(o));

    QStringList list{QString::fromUtf8(Program_Name)};
    for (const std::string& a : arguments)
        list << QString::fromLocal8Bit(a.data(), static_cast<qsizetype>(a.size()));
    // An unknown option makes parse() report an error, yet every option it knows is still
    // taken; the agent has always ignored what it does not understand, so the error is dropped.
    (void)parser.parse(list);

    T_Command_Line line;
    line.Help = parser.isSet(Options[oi_Help].Names.front());
    line.Version = parser.isSet(Options[oi_Version].Names.front());
    line.Hidden = parser.isSet(Options[oi_Hidden].Names.front());
    line.Verbose = parser.isSet(Options[oi_Verbose].Names.front());
    line.Debug = !arguments.empty() && arguments.front() == "Debug";
    return line;
}

std::string Help_Text() {
    std::string text = std::string("Usage: ") + Program_Name + " [Debug] [options]\n" +
                       "Notifications and new products of the Fennatrope site, from the tray.\n"
                       "\nOptions:\n";
    // Qt's own help layout (QCommandLineParser::helpText) needs an application object, which
    // cannot exist without a display; the layout is simple enough to do here.
    std::vector<std::string> heads;
    std::size_t width = 0;
    for (const T_Option& o : Options) {
        std::string head;
        for (const QString& n : o.Names)
            head += (head.empty() ? "" : ", ") + std::string(n.size() == 1 ? "-" : "--") +
                    n.toStdString();
        width = std::max(width, head.size());
        heads.push_back(head);
    }
    for (std::size_t i = 0; i < heads.size(); ++i)
        text += Wrapped("  " + heads[i] + std::string(width - heads[i].size() + 2, ' '),
                        Options[i].Description);
    text += "\nArguments:\n" + Wrapped("  Debug  ",
                                       "As the first argument: debug mode, against the development "
                                       "server http://127.0.0.1:8000.");
    return text;
}

std::string Version_Text() {
    return std::string(Program_Name) + " " FENNATROPE_VERSION_TEXT "\n";
}

bool Answer_Command_Line(const T_Command_Line& line) {
    if (!line.Help && !line.Version)
        return false;
    const std::string text = line.Help ? Help_Text() : Version_Text();
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    return true;
}

bool Hidden_At_Start(const T_Command_Line& line) {
    return line.Hidden || Ini_Read_Option(io_Start_Hidden) != 0;
}
