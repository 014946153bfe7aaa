// Which items of a list the user has read, kept in a small file of the agent's own so that a
// restart keeps them: a notification's id, or a product's link and date as one number
// (Product_Read_Key). An item is unread while it is listed and its key is not marked read.
//
// The marks only ever hold keys of the list taken last, so the file is never larger than the
// list. With no record at all (no file yet, as on a user's first sign-in), the first list taken
// counts as read: nobody is flooded with what was there before the agent looked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// User_File_Name(login, "_read.txt"): empty when the login cannot be part of a file name, by
// the rule of the notification file.
std::string Read_Marks_File_Name(const std::string& login);
// Data_Folder + "products-read.txt", the agent's one file for the products, which no user shares
// with another.
std::string Product_Read_Marks_File_Name();

// A product has no id: its link and date together tell it apart, and a changed date makes it a
// new item. A 64-bit hash of both, the same from one run to the next.
std::uint64_t Product_Read_Key(std::string_view link, std::string_view date);

enum T_Read_File : std::uint8_t {
    rf_Read = 0,       // the file was read: its marks hold
    rf_None = 1,       // no file: no record of what was read
    rf_Unreadable = 2, // a file that cannot be read (or is far too large) counts as none
};

template <class T_Key> class T_Read_Marks {
public:
    // path: where the marks are kept; empty keeps them in memory only.
    explicit T_Read_Marks(std::string path = {});

    const std::string& Path() const { return File; }
    // Reads the file, replacing the marks. Lines that hold no key are left out.
    T_Read_File Load();

    // A new list, one key per record, in any order: keys no longer listed are dropped from the
    // marks; without a record, every listed key counts as read. True when the marks changed.
    bool Take_List(std::vector<T_Key> keys);
    bool Is_Unread(T_Key key) const;
    // The records of the list that are unread (a key listed twice counts twice).
    std::size_t Unread_Count() const { return Unread; }
    // True when the key was listed and unread.
    bool Mark_Read(T_Key key);
    // True when anything was unread.
    bool Mark_All_Read();

    // Marks changed since the last save (or load).
    bool Unsaved() const { return Changed; }
    // Replaces the file with the marks, atomically and readable by the user alone, when they
    // have changed. False when the file could not be written: the marks stay as they are, still
    // unsaved, and Save_Failure says why.
    bool Save();
    const std::string& Save_Failure() const { return Failure; }

    // The file's content for the marks, and the marks a content holds.
    static std::string Text_Of(const std::vector<T_Key>& sorted_keys);
    static std::vector<T_Key> Keys_Of(std::string_view text);

private:
    std::string File;
    bool Has_Record = false;
    // Sorted, each key once.
    std::vector<T_Key> Read;
    // The list's keys, sorted, repeats kept.
    std::vector<T_Key> Listed;
    std::size_t Unread = 0;
    bool Changed = false;
    std::string Failure;
};

extern template class T_Read_Marks<std::int32_t>;
extern template class T_Read_Marks<std::uint64_t>;

// Notifications by id, products by Product_Read_Key.
using T_Notification_Read_Marks = T_Read_Marks<std::int32_t>;
using T_Product_Read_Marks = T_Read_Marks<std::uint64_t>;
