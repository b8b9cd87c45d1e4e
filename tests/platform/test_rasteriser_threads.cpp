// The software rasteriser's threads: two a core on small machines, and a
// count the player set is never overridden.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/RasteriserThreads.h"

namespace {

TEST(RasteriserThreads, TwoACoreOnlyWhereAThreadCanBeLeftWaiting) {
    const struct {
        int cores, threads;
    } cases[] = {{0, 0}, {1, 0}, {2, 4}, {3, 6}, {8, 16}, {9, 0}, {64, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(SoftwareRasteriserThreads(c.cores), c.threads) << c.cores << " cores";
}

#ifdef __linux__
// Restores the variable as the test found it.
class SavedThreads {
public:
    SavedThreads() {
        if (const char* v = std::getenv(Name))
            saved_ = v, had_ = true;
    }
    ~SavedThreads() {
        if (had_)
            setenv(Name, saved_.c_str(), 1);
        else
            unsetenv(Name);
    }
    static constexpr const char* Name = "LP_NUM_THREADS";

private:
    std::string saved_;
    bool had_ = false;
};

TEST(RasteriserThreads, ThePlayersCountIsKept) {
    SavedThreads saved;
    for (const char* set : {"3", "0", ""}) {
        setenv(SavedThreads::Name, set, 1);
        ChooseSoftwareRasteriserThreads();
        const char* now = std::getenv(SavedThreads::Name);
        ASSERT_NE(now, nullptr);
        EXPECT_STREQ(now, set);
    }
}
#endif

} // namespace
