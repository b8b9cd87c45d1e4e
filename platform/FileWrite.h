// Writing a file without ever destroying the one of that name: the bytes go
// to a temporary file beside it, each write checked, and only a file written
// whole and on the disk is renamed over the name.
#pragma once

#include <cstddef>
#include <string>

class FileWriter {
public:
    FileWriter() = default;
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;
    // An unfinished file is removed; the file of the name stays as it was.
    ~FileWriter();

    // Creates the temporary file "<path>.tmp<pid>". False with the reason.
    bool Open(const std::string& path, std::string& why);
    bool IsOpen() const { return fd_ >= 0; }
    // Kept in memory until Flush. False once any write has failed.
    bool Write(const void* data, size_t size);
    bool Write(const std::string& text) { return Write(text.data(), text.size()); }
    // Hands what was written to the system, so that a game killed now leaves
    // it in the temporary file. False with Error() when the system refused.
    bool Flush();
    // Flushes, puts the file on the disk, closes it and renames it over the
    // name. False with the reason, the temporary file removed, the old file
    // of the name untouched.
    bool Finish(std::string& why);
    // Drops the temporary file.
    void Discard();
    // The first failure, as "cannot write FILE: why"; empty while all is well.
    const std::string& Error() const { return error_; }
    const std::string& Temporary() const { return temporary_; }

private:
    void Fail(const char* what, int error);

    int fd_ = -1;
    std::string path_, temporary_, buffer_, error_;
};

// Writes `bytes` as the whole of `path` through a FileWriter, then reads the
// file back to check it holds them. False with the reason.
bool WriteWholeFile(const std::string& path, const std::string& bytes, std::string& why);
