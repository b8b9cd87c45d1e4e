/*
 * Compares the project's float-to-text routine with std::to_chars, which defines the expected
 * text. Selected values are checked against literal strings, then a large spread of bit patterns
 * is run through both and the outputs compared.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "recording/FloatText.h"

namespace {

// The string is built from the buffer and the returned end, so no terminator is needed.
std::string Ours(float v) {
    char buf[FloatTextMax];
    return std::string(buf, FloatToText(buf, v));
}

std::string Library(float v) {
    char buf[64];
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

// Copies the bits instead of converting the number, which gives access to subnormals and to NaNs
// of either sign.
float FromBits(uint32_t bits) {
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

TEST(FloatText, WritesWhatToCharsWrites) {
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {0.0f, "0"},
        {-0.0f, "-0"},
        {-768.0f, "-768"},
        {300.0f, "300"},
        {-2550.0f, "-2550"},
        {0.5166667f, "0.5166667"},
        {0.1f, "0.1"},
        {1e4f, "10000"},
        {1e5f, "1e+05"},       // scientific once strictly shorter
        {123456.0f, "123456"}, // a tie in length stays fixed
        {0.001f, "0.001"},
        {0.0001f, "1e-04"},
        {67141608.0f, "67141608"}, // fixed integers are exact, not padded with zeros
        {123456792.0f, "123456792"},
        {1.234568e12f, "1.234568e+12"},
        {1.5e10f, "1.5e+10"},
        {16777216.0f, "16777216"},
        {FromBits(1), "1e-45"},
        {FromBits(0x007FFFFF), "1.1754942e-38"},
        {std::numeric_limits<float>::min(), "1.1754944e-38"},
        {-std::numeric_limits<float>::min(), "-1.1754944e-38"},
        {std::numeric_limits<float>::max(), "3.4028235e+38"},
        {std::numeric_limits<float>::infinity(), "inf"},
        {-std::numeric_limits<float>::infinity(), "-inf"},
        {FromBits(0x7FC00000), "nan"},
        {FromBits(0xFFC00001), "-nan"},
    };
    // Checking the library against the same literals shows whether a mismatch comes from the
    // routine or from the expected text.
    for (const auto& c : cases) {
        EXPECT_EQ(Ours(c.value), c.text);
        EXPECT_EQ(Library(c.value), c.text);
    }
}

// Every float is checked once by bench/float_text_check; here a spread of them
// whose low bits vary, and every power of two with its neighbours.
TEST(FloatText, AgreesWithToCharsOnASpreadOfBitPatterns) {
    int differ = 0;
    auto check = [&](uint32_t bits) {
        const float v = FromBits(bits);
        // Every mismatch is counted, but only the first ten are printed.
        if (Ours(v) != Library(v) && ++differ <= 10)
            ADD_FAILURE() << std::hex << bits << ": " << Ours(v) << " vs " << Library(v);
    };
    // The counter is 64 bits wide because a 32-bit one would wrap before reaching the limit and
    // loop forever. The odd stride varies the low bits over about 1.05 million patterns.
    for (uint64_t bits = 0; bits < (1ull << 32); bits += 4093)
        check(static_cast<uint32_t>(bits));
    // Exponent 0 covers zeros and subnormals, 255 infinities and NaNs.
    for (uint32_t exponent = 0; exponent < 256; ++exponent)
        for (uint32_t sign = 0; sign < 2; ++sign)
            for (uint32_t low : {0u, 1u, 2u, 0x7FFFFEu, 0x7FFFFFu})
                check(sign << 31 | exponent << 23 | low);
    EXPECT_EQ(differ, 0);
}

} // namespace
