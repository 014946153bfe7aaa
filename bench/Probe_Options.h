// The command lines of the probe programs: options, each with its value unless it is a flag, and
// after "--" the program a probe starts.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

struct T_Probe_Option {
    const char* Name;
    // Takes the option's value; a flag's is empty.
    std::function<void(const std::string&)> Take;
    bool Flag = false;
};

// Reads the options of argv. With a program expected, returns the index of its first word after
// "--"; otherwise argc. Prints usage and exits with status 2 on anything else: an unknown option,
// a missing value, or no program where one is expected.
inline int Read_Probe_Options(int argc, char** argv, const std::vector<T_Probe_Option>& options,
                              const char* usage, bool program_follows) {
    auto refuse = [usage]() {
        std::fprintf(stderr, "usage: %s\n", usage);
        std::exit(2);
    };
    for (int i = 1; i < argc; ++i) {
        if (program_follows && std::strcmp(argv[i], "--") == 0) {
            if (i + 1 >= argc)
                refuse();
            return i + 1;
        }
        const T_Probe_Option* option = nullptr;
        for (const T_Probe_Option& o : options)
            if (std::strcmp(argv[i], o.Name) == 0)
                option = &o;
        if (!option || (!option->Flag && i + 1 >= argc))
            refuse();
        option->Take(option->Flag ? std::string() : std::string(argv[++i]));
    }
    if (program_follows)
        refuse();
    return argc;
}
