// Recordings: what the recorder writes reads back, and every damaged or
// foreign recording is refused naming its file and line.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/CommandLine.h"
#include "app/Recording.h"
#include "game/World.h"

namespace {

// The text as an editor saves it in UTF-16: little-endian, after its mark.
std::string Utf16(const std::string& text) {
    // Fits ASCII text only: each character becomes its own byte followed by a zero byte.
    std::string wide = "\xFF\xFE";
    for (const char c : text)
        wide += std::string{c, '\0'};
    return wide;
}

class RecordingTest : public ::testing::Test {
protected:
    // The edition decides which recordings are accepted and what the recorder writes in its
    // header, so every test starts from edition a. The object's address in the file name keeps
    // fixtures that live at the same time apart.
    void SetUp() override {
        ShellWorld().SecondEdition = false;
        ShellWorld().FrameCount = 0;
        path = (std::filesystem::temp_directory_path() /
                ("vx_recording_" + std::to_string(reinterpret_cast<uintptr_t>(this)) + ".txt"))
                   .string();
    }
    void TearDown() override {
        std::filesystem::remove(path);
        ShellWorld().SecondEdition = false;
        ShellWorld().FrameCount = 0;
    }
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before a test loads it. Binary mode keeps line ends and control bytes as given.
    void Write(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

    std::string path;
};

TEST_F(RecordingTest, WhatIsRecordedReadsBack) {
    {
        // The recorder lives in its own block so that it is closed and gone before the file is
        // read back.
        InputRecorder recorder(ShellWorld());
        std::string error;
        ASSERT_TRUE(recorder.Open(path, 1, error)) << error;
        // A key change belongs to the next frame to run, so it is written with FrameCount + 1:
        // counts of 0, 41 and 99 give frames 1, 42 and 100.
        ShellWorld().FrameCount = 0;
        recorder.KeyChanged(37, true); // before the first frame
        ShellWorld().FrameCount = 41;
        recorder.KeyChanged(32, true);
        recorder.KeyChanged(37, false);
        ShellWorld().FrameCount = 99;
        recorder.KeyChanged(32, false); // after the last paint, before the close
        // Flushed as it goes, beside the name: all there before the end line.
        std::ifstream in(path + ".tmp" + std::to_string(getpid()));
        std::string text((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(text, "# VORTANIX input recording\n# edition a\n# version " VX_VERSION
                        "\n1 down 37\n42 down 32\n42 up 37\n100 up 32\n");
        EXPECT_FALSE(std::filesystem::exists(path)) << "in place only when closed";
        EXPECT_TRUE(recorder.Close());
    }
    Recording recording;
    std::string error, warning;
    ASSERT_TRUE(LoadRecording(path, ShellWorld(), ProgramName(), recording, error, warning))
        << error;
    EXPECT_EQ(warning, "");
    // The end line holds FrameCount itself, 99, while the last event is at frame 100. An event one
    // frame past the end is thus valid, since a key can change between the last paint and the
    // close.
    EXPECT_EQ(recording.frames, 99);
    ASSERT_EQ(recording.events.size(), 4u);
    EXPECT_EQ(recording.events[1].frame, 42);
    EXPECT_TRUE(recording.events[1].down);
    EXPECT_EQ(recording.events[1].vk, 32);
    EXPECT_EQ(recording.startAt, 1);
}

// A run begun with --start-at says so after the version; older recordings
// have no such line and start at frame 1.
TEST_F(RecordingTest, StartAtIsRecordedInTheHeader) {
    {
        InputRecorder recorder(ShellWorld());
        std::string error;
        ASSERT_TRUE(recorder.Open(path, 500, error)) << error;
        // The first key change lands on 499 + 1 = 500, the very frame the run starts at.
        ShellWorld().FrameCount = 499; // fast-forwarded
        recorder.KeyChanged(32, true);
        ShellWorld().FrameCount = 600;
        EXPECT_TRUE(recorder.Close());
    }
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    // The start-at line stands between the version and the events. A run started at 1 writes no
    // such line, as the test above shows.
    EXPECT_EQ(text, "# VORTANIX input recording\n# edition a\n# version " VX_VERSION
                    "\n# start-at 500\n500 down 32\n# frames 600\n");
    Recording recording;
    std::string error, warning;
    ASSERT_TRUE(LoadRecording(path, ShellWorld(), ProgramName(), recording, error, warning))
        << error;
    EXPECT_EQ(recording.startAt, 500);
    EXPECT_EQ(recording.frames, 600);
    ASSERT_EQ(recording.events.size(), 1u);
    EXPECT_EQ(recording.events[0].frame, 500);
}

TEST_F(RecordingTest, BadRecordingsNameFileAndLine) {
    const std::string header =
        "# VORTANIX input recording\n# edition a\n# version " VX_VERSION "\n";
    struct Case {
        const char* what;
        std::string text;
        // Only the beginning of the expected message, so an entry may stop short of the full
        // wording. Faults of the file as a whole, such as UTF-16 text or an event too far past the
        // end, carry no line number.
        std::string error; // after "<path>"
    } cases[] = {
        {"empty", "", ":1: not a recording"},
        {"garbage",
         "\x7f"
         "ELF\x01\x02\n",
         ":1: not a recording"},
        {"a plain trace input", "1 down 37\n", ":1: not a recording"},
        {"the other edition", "# VORTANIX input recording\n# edition b\n# version 1\n# frames 9\n",
         ":2: a recording of edition b; stgame_a plays edition a"},
        {"no edition", "# VORTANIX input recording\n# edition\n# version 1\n# frames 9\n",
         ":2: expected '# edition a' or '# edition b'"},
        {"header cut short", "# VORTANIX input recording\n# edition a\n",
         ":3: the recording ends inside"},
        {"line cut off", header + "5 down 37\n7 do", ":5: the line is cut off"},
        {"no end line", header + "5 down 37\n7 up 37\n", ":5: no '# frames N' line"},
        {"bad end line", header + "# frames many\n", ":4: expected '# frames N'"},
        {"end line inside", header + "# frames 3\n5 down 37\n# frames 9\n",
         ":4: a '# frames' line before"},
        {"bad event", header + "5 down 37\n6 sideways 37\n# frames 9\n", ":5: action must be"},
        {"bad key", header + "5 down 256\n# frames 9\n", ":4: key must be"},
        {"event far after the end", header + "12 down 37\n# frames 9\n", ": an event for frame 12"},
        {"bad start", header + "# start-at 0\n# frames 9\n", ":4: expected '# start-at N'"},
        {"start far away", header + "# start-at 143001\n# frames 200000\n",
         ":4: expected '# start-at N' with N a whole number from 1 to 143000"},
        {"ends before its start", header + "# start-at 20\n# frames 9\n",
         ":5: the run ends at frame 9, before its start at frame 20"},
        // What a bad line holds is quoted, never echoed: no terminal escape
        // code passes, and a long line is cut.
        {"escape codes in a line", header + "5 down \x1b]2;owned\x07\n# frames 9\n",
         ":4: key must be a virtual-key code from 0 to 255: '5 down \\x1B]2;owned\\x07'"},
        {"a line of 100000 bytes", header + "5 down " + std::string(100000, '7') + "\n# frames 9\n",
         ":4: key must be a virtual-key code from 0 to 255: '5 down " + std::string(73, '7') +
             "'... (100007 bytes)"},
        {"a count past the frame counter", header + "5 down 37\n# frames 9223372036854775807\n",
         ":5: expected '# frames N' with N a whole number from 0 to 2147483647, not '# frames "
         "9223372036854775807'"},
        {"UTF-16", Utf16(header + "# frames 9\n"),
         ": is UTF-16 text; a recording is plain ASCII text (save it as UTF-8)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write(c.text);
        Recording recording;
        std::string error, warning;
        EXPECT_FALSE(LoadRecording(path, ShellWorld(), ProgramName(), recording, error, warning));
        // Searching backwards from position 0 can match only at the very start, so a result of 0
        // means the message begins with this text.
        EXPECT_EQ(error.rfind(path + c.error, 0), 0u) << error;
        // Holds the message to a bounded length whatever the line held. The long case has 7 +
        // 100000 = 100007 bytes, of which the quote keeps the first 80: "5 down " and 73 sevens.
        EXPECT_LE(error.size(), path.size() + 200);
    }
    // Files that are not there, or not a file: said so, and a FIFO does not
    // hold the start.
    const std::string fifo = path + ".fifo";
    // Opening a FIFO for reading normally waits until someone opens it for writing, and nobody
    // does here. A loader that simply opened the name would hang this test, so the kind of file
    // has to be checked without waiting.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const auto& [name, reason] : {std::pair{path + ".missing", ": no such file"},
                                       std::pair{fifo, ": is not a regular file (a FIFO)"}}) {
        Recording recording;
        std::string error, warning;
        EXPECT_FALSE(LoadRecording(name, ShellWorld(), ProgramName(), recording, error, warning));
        EXPECT_EQ(error, name + reason);
    }
    // TearDown removes only the path itself, so the FIFO beside it is removed here.
    std::filesystem::remove(fifo);
}

TEST_F(RecordingTest, OtherVersionsAndWindowsLineEndsAreRead) {
    // Carriage returns before the line ends and an empty line after the end line are both
    // accepted.
    Write("# VORTANIX input recording\r\n# edition b\r\n# version 0.9\r\n3 down 32\r\n# frames "
          "3\r\n\n");
    // Must match the "# edition b" line; with edition a in force the load is refused, as in the
    // table above.
    ShellWorld().SecondEdition = true;
    Recording recording;
    std::string error, warning;
    ASSERT_TRUE(LoadRecording(path, ShellWorld(), ProgramName(), recording, error, warning))
        << error;
    EXPECT_EQ(recording.frames, 3);
    // A different version does not stop the load, unlike a different edition: the recording is
    // read and the caller gets a warning that names the version.
    EXPECT_NE(warning.find("recorded by version '0.9'"), std::string::npos) << warning;
}

} // namespace
