// A real temporary folder for a test, removed with everything in it at the end.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

class T_Temp_Folder {
public:
    T_Temp_Folder() {
        const char* base = std::getenv("TMPDIR");
        std::string tmpl = std::string(base && *base ? base : "/tmp") + "/fennatrope-test-XXXXXX";
        if (char* made = ::mkdtemp(tmpl.data()))
            Path_Value = made;
    }
    ~T_Temp_Folder() {
        std::error_code ec;
        std::filesystem::remove_all(Path_Value, ec);
    }
    T_Temp_Folder(const T_Temp_Folder&) = delete;
    T_Temp_Folder& operator=(const T_Temp_Folder&) = delete;

    // Without a trailing "/".
    const std::string& Path() const { return Path_Value; }
    // The folder followed by "/" and name.
    std::string operator/(const std::string& name) const { return Path_Value + "/" + name; }

private:
    std::string Path_Value;
};
