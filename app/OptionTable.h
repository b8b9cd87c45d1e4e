// A command line as one table, for the game and stgame_trace alike: each row
// an option's name, the name of its value (none for a flag), its help, and
// what it sets. The usage text and the parser both read the table.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

template <typename Options>
struct OptionRow {
    const char* name;     // with its leading dashes
    const char* argument; // the value's name in the usage text; null: takes none
    const char* help;
    // Sets what the option sets; false with the reason when the value is bad.
    bool (*apply)(Options& options, std::string_view value, std::string& error);
};

// One line a row, the helps lined up.
template <typename Options>
std::string OptionLines(const OptionRow<Options>* rows, size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        std::string left = std::string("  ") + rows[i].name;
        if (rows[i].argument)
            left += std::string(" ") + rows[i].argument;
        left.resize(std::max<size_t>(left.size() + 2, 24), ' ');
        text += left + rows[i].help + "\n";
    }
    return text;
}

// Applies argv[1..] to `options`, as "--name value" or "--name=value". False
// with the reason at the first unknown option or bad value.
template <typename Options>
bool ApplyOptions(int argc, char** argv, const OptionRow<Options>* rows, size_t count,
                  Options& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        std::string_view name = arg, value;
        const size_t equals = arg.find('=');
        const bool inlineValue = arg.starts_with("--") && equals != std::string_view::npos;
        if (inlineValue) {
            name = arg.substr(0, equals);
            value = arg.substr(equals + 1);
        }
        const OptionRow<Options>* option = nullptr;
        for (size_t r = 0; r < count; ++r)
            if (name == rows[r].name)
                option = &rows[r];
        if (!option) {
            error = "unknown option '" + std::string(arg) + "'";
            return false;
        }
        if (!option->argument && inlineValue) {
            error = std::string(option->name) + " takes no value";
            return false;
        }
        if (option->argument && !inlineValue) {
            if (i + 1 >= argc) {
                error = std::string(option->name) + " needs " + option->argument;
                return false;
            }
            value = argv[++i];
        }
        std::string why;
        if (!option->apply(options, value, why)) {
            error = std::string(option->name) + ": " + why;
            return false;
        }
    }
    return true;
}
