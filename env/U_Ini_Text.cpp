#include "U_Ini_Text.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Section and key names match as SimpleIni matches them: ASCII letters without regard to case.
bool Same_Name(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return Lower(x) == Lower(y); });
}

bool Is_Blank(char c) {
    return c == ' ' || c == '\t';
}

// lk_Broken_Section: a "[" without "]". SimpleIni still starts a new section there, under a name
// made of the rest of the line and what follows, which no section name of ours can match.
enum T_Line_Kind : std::uint8_t { lk_Other, lk_Section, lk_Broken_Section, lk_Key };

// One entry of the file: usually one line, but a "[" alone on its line takes its name from the
// next line that is not blank, as SimpleIni reads it.
struct T_Line {
    std::size_t Begin = 0; // the first byte of the line
    std::size_t End = 0;   // where its text ends, before the line break
    std::size_t Next = 0;  // where the next line begins
    T_Line_Kind Kind = lk_Other;
    std::string_view Name;  // of the section or the key
    std::size_t Equals = 0; // of a key: where its "=" is
    bool Open = false;      // a "[" with nothing after it up to the end of the file
};

class T_Lines {
public:
    // SimpleIni stops reading at a NUL byte; what follows it is kept as it is and never edited.
    // It also skips a UTF-8 byte order mark.
    explicit T_Lines(std::string_view text)
        : Text(text.substr(0, std::min(text.size(), text.find('\0')))),
          Start(Text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0) {
        std::size_t at = Start;
        while (at < Text.size())
            at = Add_Entry(at);
    }
    std::string_view Text;
    // Where the first line begins.
    std::size_t Start;
    std::vector<T_Line> Lines;

private:
    std::size_t Line_End(std::size_t at) const {
        while (at < Text.size() && Text[at] != '\n' && Text[at] != '\r')
            ++at;
        return at;
    }
    // Past the line break at end: "\r\n", "\r" or "\n".
    std::size_t After_Break(std::size_t end) const {
        if (end >= Text.size())
            return end;
        return Text.compare(end, 2, "\r\n") == 0 ? end + 2 : end + 1;
    }
    std::size_t Skip_Blanks(std::size_t at, std::size_t end) const {
        while (at < end && Is_Blank(Text[at]))
            ++at;
        return at;
    }
    std::string_view Trimmed(std::size_t from, std::size_t to) const {
        while (to > from && Is_Blank(Text[to - 1]))
            --to;
        return Text.substr(from, to - from);
    }

    std::size_t Add_Entry(std::size_t begin) {
        T_Line line;
        line.Begin = begin;
        line.End = Line_End(begin);
        line.Next = After_Break(line.End);
        std::size_t at = Skip_Blanks(begin, line.End);
        if (at < line.End && Text[at] == '[') {
            std::size_t name = Skip_Blanks(at + 1, line.End);
            if (name == line.End) {
                // The name is on the next line with text, however many blank lines come first.
                std::size_t next = line.Next;
                while (next < Text.size()) {
                    std::size_t end = Line_End(next);
                    name = Skip_Blanks(next, end);
                    if (name < end) {
                        line.End = end;
                        line.Next = After_Break(end);
                        break;
                    }
                    next = After_Break(end);
                }
                if (next >= Text.size()) {
                    line.End = line.Next = Text.size();
                    line.Open = true;
                    name = line.End;
                }
            }
            std::size_t close = Text.substr(0, line.End).find(']', name);
            if (close != std::string_view::npos) {
                line.Kind = lk_Section;
                line.Name = Trimmed(name, close);
            } else {
                line.Kind = lk_Broken_Section;
            }
        } else if (at < line.End && Text[at] != ';' && Text[at] != '#') {
            std::size_t equals = Text.substr(0, line.End).find('=', at);
            if (equals != std::string_view::npos && equals > at) {
                line.Kind = lk_Key;
                line.Name = Trimmed(at, equals);
                line.Equals = equals;
            }
        }
        Lines.push_back(line);
        return line.Next;
    }
};

// The line break a line ends with, for a line added after it; "\n" after a last line without one.
std::string Break_After(std::string_view text, const T_Line& line) {
    return line.Next > line.End ? std::string(text.substr(line.End, line.Next - line.End)) : "\n";
}

} // namespace

void Ini_Text_Set(std::string& text, std::string_view section, std::string_view key,
                  std::string_view value) {
    T_Lines lines(text);
    // Lines before the first section header belong to the section without a name.
    bool in_section = section.empty();
    bool section_found = in_section;
    std::size_t insert_at = lines.Start; // after the last line of the section seen so far
    std::string insert_break = "";       // the break that goes in front of a line added there
    const T_Line* key_line = nullptr;    // the last line of the key: that is the one read
    for (const T_Line& line : lines.Lines) {
        if (line.Kind == lk_Section || line.Kind == lk_Broken_Section) {
            in_section = line.Kind == lk_Section && Same_Name(line.Name, section);
            if (!in_section)
                continue;
            section_found = true;
        } else if (!in_section || line.Kind != lk_Key) {
            continue;
        } else if (Same_Name(line.Name, key)) {
            key_line = &line;
        }
        insert_at = line.End;
        insert_break = Break_After(lines.Text, line);
    }
    const std::string entry = std::string(key) + "=" + std::string(value);
    if (key_line) {
        text.replace(key_line->Equals + 1, key_line->End - key_line->Equals - 1, value);
    } else if (section_found) {
        // Into the section without a name that has no line yet: a line of its own at the top.
        text.insert(insert_at, insert_break.empty() ? entry + "\n" : insert_break + entry);
    } else {
        std::size_t end = lines.Text.size();
        // A "[" left open at the end would take the new section's header for its name.
        if (!lines.Lines.empty() && lines.Lines.back().Open)
            end = lines.Lines.back().Begin;
        std::string block;
        if (end > lines.Start && text[end - 1] != '\n' && text[end - 1] != '\r')
            block += "\n";
        if (end > lines.Start)
            block += "\n";
        block += "[" + std::string(section) + "]\n" + entry + "\n";
        text.insert(end, block);
    }
}

// Takes out every line of the key in the section, with its line break.
void Ini_Text_Delete(std::string& text, std::string_view section, std::string_view key) {
    T_Lines lines(text);
    bool in_section = section.empty();
    std::string kept;
    std::size_t copied = 0;
    for (const T_Line& line : lines.Lines) {
        if (line.Kind == lk_Section || line.Kind == lk_Broken_Section) {
            in_section = line.Kind == lk_Section && Same_Name(line.Name, section);
            continue;
        }
        if (!in_section || line.Kind != lk_Key || !Same_Name(line.Name, key))
            continue;
        kept.append(text, copied, line.Begin - copied);
        copied = line.Next;
    }
    kept.append(text, copied, std::string::npos);
    text = std::move(kept);
}

// Takes out every block of the section: its header and the lines up to the next header, but not
// the comments and blank lines right in front of that header, which belong to what follows.
void Ini_Text_Erase_Section(std::string& text, std::string_view section) {
    T_Lines lines(text);
    std::string kept;
    kept.reserve(text.size());
    std::size_t copied = 0;
    const std::size_t count = lines.Lines.size();
    for (std::size_t i = 0; i < count; ++i) {
        const T_Line& line = lines.Lines[i];
        bool implicit =
            i == 0 && section.empty() && line.Kind != lk_Section && line.Kind != lk_Broken_Section;
        if (!implicit && !(line.Kind == lk_Section && Same_Name(line.Name, section)))
            continue;
        std::size_t next = implicit ? i : i + 1;
        while (next < count && lines.Lines[next].Kind != lk_Section &&
               lines.Lines[next].Kind != lk_Broken_Section)
            ++next;
        std::size_t keep = next;
        const std::size_t floor = implicit ? i : i + 1;
        if (next < count)
            while (keep > floor && lines.Lines[keep - 1].Kind == lk_Other)
                --keep;
        std::size_t cut_to = keep < count ? lines.Lines[keep].Begin : lines.Text.size();
        kept.append(text, copied, line.Begin - copied);
        copied = cut_to;
        i = next - 1;
    }
    kept.append(text, copied, std::string::npos);
    text = std::move(kept);
}
