// A line of a file shown in a message: what it holds could be anything, so
// every byte outside printable ASCII is written as \xNN (no escape code
// reaches the terminal) and a long line is cut.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

inline std::string QuoteLine(std::string_view line, size_t most = 80) {
    std::string quoted = "'";
    size_t shown = 0;
    for (const char c : line) {
        if (shown >= most) {
            quoted += "'... (" + std::to_string(line.size()) + " bytes)";
            return quoted;
        }
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            quoted += c;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            quoted += byte == '\\' ? "\\\\" : escaped;
        }
        ++shown;
    }
    return quoted + "'";
}

// Why `text` is not the plain text a recording is ("" when it is): a file
// saved as UTF-16 (by an editor) reads as NUL bytes between the letters.
inline std::string NotPlainText(std::string_view text) {
    const bool bom = text.size() >= 2 && ((text[0] == '\xFF' && text[1] == '\xFE') ||
                                          (text[0] == '\xFE' && text[1] == '\xFF'));
    const size_t nul = text.find('\0');
    if (bom || (nul != std::string_view::npos && nul <= 1 && text.size() >= 4))
        return "is UTF-16 text; a recording is plain ASCII text (save it as UTF-8)";
    if (nul != std::string_view::npos)
        return "holds NUL bytes: not a text file";
    return "";
}
