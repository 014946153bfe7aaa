#include "U_Read_Marks.h"

#include "U_Files.h"
#include "U_Ini.h"
#include "U_Key_Set.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>
#include <sys/stat.h>

namespace {

// Every file named after a login ends in "_notifications.txt" or in this, so no login makes a
// read file that is another user's notification file, or the other way round.
constexpr std::string_view User_Suffix = "_read.txt";
// Not "_read.txt" at its end: no login's read file can take this name, whatever the login.
constexpr std::string_view Products_Name = "products-read.txt";

// A file of marks for a hundred thousand products is about 2 MB; anything far larger was not
// written by the agent, and reading it would only cost time and memory.
constexpr off_t Largest_File = 64 * 1024 * 1024;

} // namespace

std::string Read_Marks_File_Name(const std::string& login) {
    return User_File_Name(login, User_Suffix);
}

std::string Product_Read_Marks_File_Name() {
    return Data_Folder() + std::string(Products_Name);
}

std::uint64_t Product_Read_Key(std::string_view link, std::string_view date) {
    // MurmurHash64A (the public-domain one), eight bytes a step: a feed of a hundred thousand
    // products is megabytes of links and dates, hashed anew at every feed that changes. The
    // date's hash is seeded with the link's, so "ab" + "c" and "a" + "bc" stay apart.
    constexpr std::uint64_t m = 0xc6a4a7935bd1e995ull;
    constexpr int r = 47;
    auto hash = [](std::string_view bytes, std::uint64_t seed) {
        std::uint64_t h = seed ^ (bytes.size() * m);
        const char* p = bytes.data();
        const char* const end = p + bytes.size() / 8 * 8;
        for (; p != end; p += 8) {
            std::uint64_t k;
            // The file stays on the machine that wrote it: its byte order is the one that counts.
            std::memcpy(&k, p, 8);
            k *= m;
            k ^= k >> r;
            k *= m;
            h ^= k;
            h *= m;
        }
        const std::size_t tail = bytes.size() % 8;
        if (tail != 0) {
            for (std::size_t i = tail; i-- > 0;)
                h ^= static_cast<std::uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
            h *= m;
        }
        h ^= h >> r;
        h *= m;
        h ^= h >> r;
        return h;
    };
    return hash(date, hash(link, 0));
}

template <class T_Key>
T_Read_Marks<T_Key>::T_Read_Marks(std::string path) : File(std::move(path)) {}

template <class T_Key> T_Read_File T_Read_Marks<T_Key>::Load() {
    Read.clear();
    Has_Record = false;
    Changed = false;
    if (File.empty())
        return rf_None;
    struct stat info {};
    if (::stat(File.c_str(), &info) != 0)
        return errno == ENOENT ? rf_None : rf_Unreadable;
    std::string text;
    if (!S_ISREG(info.st_mode) || info.st_size > Largest_File || !Read_Whole_File(File, text))
        return rf_Unreadable;
    Read = Keys_Of(text);
    Has_Record = true;
    // A list taken before is measured against what was read.
    Unread = Count_Not_In(Listed, Read);
    return rf_Read;
}

template <class T_Key> bool T_Read_Marks<T_Key>::Take_List(std::vector<T_Key> keys) {
    Sort_Keys(keys);
    Listed = std::move(keys);
    bool changed = false;
    if (!Has_Record) {
        Read = Key_Set_Of(Listed);
        Has_Record = true;
        changed = true;
    } else {
        std::vector<T_Key> kept = Keys_Listed(Read, Listed);
        changed = kept.size() != Read.size();
        Read = std::move(kept);
    }
    Unread = Count_Not_In(Listed, Read);
    Changed = Changed || changed;
    return changed;
}

template <class T_Key> bool T_Read_Marks<T_Key>::Is_Unread(T_Key key) const {
    return Has_Key(Listed, key) && !Has_Key(Read, key);
}

template <class T_Key> bool T_Read_Marks<T_Key>::Mark_Read(T_Key key) {
    if (!Is_Unread(key))
        return false;
    Read.insert(std::lower_bound(Read.begin(), Read.end(), key), key);
    const auto same = std::equal_range(Listed.begin(), Listed.end(), key);
    Unread -= static_cast<std::size_t>(same.second - same.first);
    Changed = true;
    return true;
}

template <class T_Key> bool T_Read_Marks<T_Key>::Mark_All_Read() {
    if (Unread == 0)
        return false;
    Read = Key_Set_Of(Listed);
    Unread = 0;
    Changed = true;
    return true;
}

template <class T_Key> bool T_Read_Marks<T_Key>::Save() {
    if (!Changed)
        return true;
    if (!File.empty() && !Write_File_Atomically(File, Text_Of(Read), 0600)) {
        Failure = "Unable to write to " + File + ": " + std::strerror(errno);
        return false;
    }
    Failure.clear();
    Changed = false;
    return true;
}

template <class T_Key> std::string T_Read_Marks<T_Key>::Text_Of(const std::vector<T_Key>& keys) {
    // The most digits a key has, its sign and the line end.
    constexpr std::size_t Line = std::numeric_limits<T_Key>::digits10 + 3;
    std::string text(keys.size() * Line, '\0');
    char* out = text.data();
    for (T_Key key : keys) {
        out = std::to_chars(out, out + Line, key).ptr;
        *out++ = '\n';
    }
    text.resize(static_cast<std::size_t>(out - text.data()));
    return text;
}

template <class T_Key> std::vector<T_Key> T_Read_Marks<T_Key>::Keys_Of(std::string_view text) {
    std::vector<T_Key> keys;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        // A line ended the Windows way by a hand edit still counts.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        T_Key key{};
        const auto [stop, error] = std::from_chars(line.data(), line.data() + line.size(), key);
        if (error == std::errc() && stop == line.data() + line.size() && !line.empty())
            keys.push_back(key);
    }
    Sort_Keys(keys);
    return Key_Set_Of(std::move(keys));
}

template class T_Read_Marks<std::int32_t>;
template class T_Read_Marks<std::uint64_t>;
