// Text wrapping: the break rule over made-up widths, then the real face over
// the game's own texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/Timeline.h"
#include "platform/Text.h"

namespace {

// 10 pixels a character, whatever its bytes.
int TenEach(std::string_view text) {
    int n = 0;
    for (unsigned char c : text)
        n += (c & 0xC0) != 0x80;
    return n * 10;
}

TEST(WrapParagraph, BreaksAtTheLastOpportunityThatFits) {
    struct Case {
        std::string text;
        int width;
        std::vector<std::string> lines;
    } cases[] = {
        {"AAAA BBBB CCCC", 140, {"AAAA BBBB CCCC"}},
        {"AAAA BBBB CCCC", 95, {"AAAA BBBB", "CCCC"}},
        {"AAAA BBBB CCCC", 90, {"AAAA BBBB", "CCCC"}}, // exactly the width fits
        {"AAAA BBBB CCCC", 89, {"AAAA", "BBBB", "CCCC"}},
        {"AA   BB", 40, {"AA", "BB"}},               // the spaces hang and go
        {"AA BB   ", 50, {"AA BB"}},                 // trailing spaces never overflow
        {"ABCDEFGHIJ KL", 50, {"ABCDEFGHIJ", "KL"}}, // a wider word stays whole
        {"敵帝国軍戦闘機", 35, {"敵帝国", "軍戦闘", "機"}},
        {"突破！", 25, {"突", "破！"}},         // no line starts with "！"
        {"「敵」帝国", 25, {"「敵」", "帝国"}}, // nor ends with "「"
        {"のVORTANIX", 50, {"のVORTANIX"}},     // between CJK and Latin: no break
        {"のVORTANIX QTV-48が", 120, {"のVORTANIX", "QTV-48が"}},
        {"GAME CLEAR", 1, {"GAME", "CLEAR"}},
        {"", 100, {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " in " + std::to_string(c.width));
        std::vector<std::string> lines;
        for (std::string_view line : WrapParagraph(c.text, c.width, &TenEach))
            lines.emplace_back(line);
        EXPECT_EQ(lines, c.lines);
    }
}

class FaceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        face = TextFace::Open(GameTextPixels, error).release();
        ASSERT_NE(face, nullptr) << error;
    }
    static void TearDownTestSuite() { delete face; }
    static TextFace* face;
};
TextFace* FaceTest::face = nullptr;

// The ending texts in the 600-pixel layout: a line that fits stays as it is,
// the one wider than the layout (the first text's second line on this face)
// breaks at its space into two that fit, and every line is centred apart.
TEST_F(FaceTest, EndingTextLinesWrapToTheLayout) {
    for (std::string_view text : EndingTexts) {
        TextImage wrapped;
        face->Render(text, wrapped, 600);
        size_t n = 0;
        for (size_t start = 0; start <= text.size();) {
            size_t end = text.find('\n', start);
            if (end == std::string_view::npos)
                end = text.size();
            const std::string_view line = text.substr(start, end - start);
            const int width = face->Width(line);
            std::printf("%4d px  %.*s\n", width, static_cast<int>(line.size()), line.data());
            ASSERT_LT(n, wrapped.lines.size());
            if (width <= 600) {
                EXPECT_EQ(wrapped.lines[n++].width, width) << line;
                start = end + 1;
                continue;
            }
            const auto pieces =
                WrapParagraph(line, 600, [](std::string_view t) { return face->Width(t); });
            EXPECT_GE(pieces.size(), 2u) << line;
            for (std::string_view piece : pieces) {
                ASSERT_LT(n, wrapped.lines.size());
                EXPECT_LE(wrapped.lines[n].width, 600) << piece;
                EXPECT_EQ(wrapped.lines[n++].width, face->Width(piece)) << piece;
                std::printf("  -> %4d px  %.*s\n", face->Width(piece),
                            static_cast<int>(piece.size()), piece.data());
            }
            start = end + 1;
        }
        EXPECT_EQ(n, wrapped.lines.size());
    }
}

// A line made long enough to wrap: every piece fits, and the pieces put back
// together are the line, spaces aside.
TEST_F(FaceTest, ALongLineWrapsToTheWidth) {
    const std::string line = "敵帝国軍戦闘機HOLLOW9SPIREを全滅した！ヴォルタニクスネットのVORTANIX "
                             "QTV-48が敵対抗勢力圏内突破！";
    auto width = [](std::string_view t) { return face->Width(t); };
    ASSERT_GT(width(line), 1200);
    const std::vector<std::string_view> lines = WrapParagraph(line, 600, width);
    ASSERT_GE(lines.size(), 3u);
    std::string joined, spaceless;
    for (std::string_view piece : lines) {
        EXPECT_LE(width(piece), 600) << piece;
        for (char c : piece)
            if (c != ' ')
                joined += c;
    }
    for (char c : line)
        if (c != ' ')
            spaceless += c;
    EXPECT_EQ(joined, spaceless);
    TextImage image;
    face->Render(line, image, 600);
    EXPECT_EQ(image.lines.size(), lines.size());
}

} // namespace
