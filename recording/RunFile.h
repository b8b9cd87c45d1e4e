// A run's file (a recording, a digest log): written as a temporary file
// beside its name, each line flushed as it goes, and put in the name's place
// only when the run closes. A failed write is told once, on stderr; from then
// on nothing is written and nothing replaces the old file.
#pragma once

#include <string>

#include "platform/FileWrite.h"

class RunFile {
public:
    // `option` names it in what is told ("--record").
    bool Open(const char* option, const std::string& path, std::string& error);
    bool IsOpen() const { return file_.IsOpen(); }
    void Line(const std::string& text);
    // Puts the file in place; false (told) when any write failed.
    bool Close();

private:
    void Tell();

    const char* option_ = "";
    bool existed_ = false, told_ = false;
    FileWriter file_; // unclosed, it goes: the old file stays as it was
};
