// FileWriter: the file of the name is replaced only by a file written whole;
// a failure at any step leaves it as it was, and no temporary file behind.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/FileWrite.h"

namespace fs = std::filesystem;

namespace {

std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Writes past `bytes` fail as on a full disk while it lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        signal_ = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        signal(SIGXFSZ, signal_);
    }

private:
    rlimit old_;
    void (*signal_)(int);
};

class FileWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::path(testing::TempDir()) / ("vx_filewrite_" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = (dir / "run.txt").string();
        std::ofstream(path) << "the old file\n";
    }
    void TearDown() override { fs::remove_all(dir); }
    // Everything in the folder but the file of the name.
    size_t Others() const {
        size_t n = 0;
        for (const auto& entry : fs::directory_iterator(dir))
            n += entry.path().filename() != "run.txt";
        return n;
    }

    fs::path dir;
    std::string path;
};

} // namespace

TEST_F(FileWriterTest, ReplacesTheFileOnlyWhenFinished) {
    FileWriter out;
    std::string why;
    ASSERT_TRUE(out.Open(path, why)) << why;
    out.Write("first line\n");
    ASSERT_TRUE(out.Flush()) << out.Error();
    // Flushed: a game killed now leaves it beside the old file, still whole.
    EXPECT_EQ(Slurp(out.Temporary()), "first line\n");
    EXPECT_EQ(Slurp(path), "the old file\n");
    out.Write("second line\n");
    ASSERT_TRUE(out.Finish(why)) << why;
    EXPECT_EQ(Slurp(path), "first line\nsecond line\n");
    EXPECT_EQ(Others(), 0u);
}

TEST_F(FileWriterTest, AFailureLeavesTheOldFileAndNothingElse) {
    const std::string big(64 << 10, 'x');
    struct Case {
        const char* what;
        bool flushEarly; // the failure seen at Flush, or only at Finish
    } cases[] = {{"a write flushed as it goes", true}, {"the last write", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileWriter out;
        std::string why;
        ASSERT_TRUE(out.Open(path, why)) << why;
        {
            FileSizeLimit full(4096);
            out.Write(big);
            if (c.flushEarly) {
                EXPECT_FALSE(out.Flush());
                EXPECT_FALSE(out.Write("more")) << "nothing is taken after a failure";
            }
            EXPECT_FALSE(out.Finish(why));
        }
        EXPECT_EQ(why, "cannot write " + path + ": File too large");
        EXPECT_EQ(Slurp(path), "the old file\n");
        EXPECT_EQ(Others(), 0u);
    }
    // Given up before Finish, as when the run never started.
    {
        FileWriter out;
        std::string why;
        ASSERT_TRUE(out.Open(path, why)) << why;
        out.Write("never kept");
        out.Flush();
    }
    EXPECT_EQ(Slurp(path), "the old file\n");
    EXPECT_EQ(Others(), 0u);
}

TEST_F(FileWriterTest, WholeFilesAreCheckedAndFailInOneLine) {
    std::string why;
    ASSERT_TRUE(WriteWholeFile(path, "picture bytes", why)) << why;
    EXPECT_EQ(Slurp(path), "picture bytes");
    {
        FileSizeLimit full(4);
        EXPECT_FALSE(WriteWholeFile(path, "a longer picture", why));
    }
    EXPECT_EQ(why, "cannot write " + path + ": File too large");
    EXPECT_EQ(Slurp(path), "picture bytes");
    const std::string nowhere = (dir / "no folder" / "shot.png").string();
    EXPECT_FALSE(WriteWholeFile(nowhere, "x", why));
    EXPECT_EQ(why, "cannot write " + nowhere + ": No such file or directory");
    EXPECT_EQ(Others(), 0u);
}
