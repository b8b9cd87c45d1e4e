// Shortest digits by the Ryu method (exact integer arithmetic on the rounding
// interval of the float), then the layout to_chars chooses: fixed notation
// unless scientific notation is strictly shorter.
#include "recording/FloatText.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr int MantissaBits = 23;
constexpr int ExponentBias = 127;
constexpr int Pow5InvBits = 59;
constexpr int Pow5Bits = 61;

// ceil(log2(5^e)) for e >= 1, and 1 for e = 0.
constexpr int32_t Pow5BitLength(int32_t e) {
    return static_cast<int32_t>((static_cast<uint32_t>(e) * 1217359) >> 19) + 1;
}
// floor(log10(2^e)) and floor(log10(5^e)).
constexpr uint32_t Log10Pow2(int32_t e) {
    return (static_cast<uint32_t>(e) * 78913) >> 18;
}
constexpr uint32_t Log10Pow5(int32_t e) {
    return (static_cast<uint32_t>(e) * 732923) >> 20;
}

using u128 = unsigned __int128;

constexpr u128 Pow5(int q) {
    u128 p = 1;
    for (int i = 0; i < q; ++i)
        p *= 5;
    return p;
}

struct Tables {
    uint64_t inv[32]; // floor(2^(Pow5BitLength(q) - 1 + Pow5InvBits) / 5^q) + 1
    uint64_t pow[48]; // 5^i scaled to Pow5Bits significant bits, truncated
};

constexpr Tables MakeTables() {
    Tables t{};
    for (int q = 0; q < 32; ++q) {
        // 2^n / 5^q by long division a bit at a time: 2^n needs more than 128 bits.
        const u128 d = Pow5(q);
        const int n = Pow5BitLength(q) - 1 + Pow5InvBits;
        u128 r = 0, quotient = 0;
        for (int bit = n; bit >= 0; --bit) {
            r = 2 * r + (bit == n ? 1 : 0);
            quotient *= 2;
            if (r >= d) {
                r -= d;
                quotient += 1;
            }
        }
        t.inv[q] = static_cast<uint64_t>(quotient + 1);
    }
    for (int i = 0; i < 48; ++i) {
        const int shift = Pow5BitLength(i) - Pow5Bits;
        const u128 p = Pow5(i);
        t.pow[i] = static_cast<uint64_t>(shift >= 0 ? p >> shift : p << -shift);
    }
    return t;
}

constexpr Tables Table = MakeTables();

uint32_t MulShift(uint32_t m, uint64_t factor, int32_t shift) {
    const uint64_t low = static_cast<uint64_t>(m) * static_cast<uint32_t>(factor);
    const uint64_t high = static_cast<uint64_t>(m) * (factor >> 32);
    return static_cast<uint32_t>(((low >> 32) + high) >> (shift - 32));
}

uint32_t Pow5Factor(uint32_t v) {
    uint32_t count = 0;
    while (v % 5 == 0) {
        v /= 5;
        ++count;
    }
    return count;
}

bool MultipleOfPow5(uint32_t v, uint32_t p) {
    return Pow5Factor(v) >= p;
}
bool MultipleOfPow2(uint32_t v, uint32_t p) {
    return (v & ((1u << p) - 1)) == 0;
}

struct Decimal {
    uint32_t digits;  // without trailing zeros beyond what is shortest
    int32_t exponent; // value = digits * 10^exponent
};

// The shortest digits inside the float's rounding interval, the closest to it
// when several are, ties to even.
Decimal Shortest(uint32_t ieeeMantissa, uint32_t ieeeExponent) {
    int32_t e2;
    uint32_t m2;
    if (ieeeExponent == 0) {
        e2 = 1 - ExponentBias - MantissaBits - 2;
        m2 = ieeeMantissa;
    } else {
        e2 = static_cast<int32_t>(ieeeExponent) - ExponentBias - MantissaBits - 2;
        m2 = (1u << MantissaBits) | ieeeMantissa;
    }
    const bool acceptBounds = (m2 & 1) == 0;
    // The interval is (mm, mp) around mv, all in units of 2^e2; its lower half
    // is narrower just above a power of two.
    const uint32_t mv = 4 * m2;
    const uint32_t mp = 4 * m2 + 2;
    const uint32_t mmShift = ieeeMantissa != 0 || ieeeExponent <= 1;
    const uint32_t mm = 4 * m2 - 1 - mmShift;

    uint32_t vr, vp, vm;
    int32_t e10;
    bool vmTrailingZeros = false, vrTrailingZeros = false;
    uint32_t lastRemoved = 0;
    if (e2 >= 0) {
        const uint32_t q = Log10Pow2(e2);
        e10 = static_cast<int32_t>(q);
        const int32_t k = Pow5InvBits + Pow5BitLength(static_cast<int32_t>(q)) - 1;
        const int32_t i = -e2 + static_cast<int32_t>(q) + k;
        vr = MulShift(mv, Table.inv[q], i);
        vp = MulShift(mp, Table.inv[q], i);
        vm = MulShift(mm, Table.inv[q], i);
        if (q != 0 && (vp - 1) / 10 <= vm / 10) {
            const int32_t l = Pow5InvBits + Pow5BitLength(static_cast<int32_t>(q) - 1) - 1;
            lastRemoved =
                MulShift(mv, Table.inv[q - 1], -e2 + static_cast<int32_t>(q) - 1 + l) % 10;
        }
        if (q <= 9) {
            if (mv % 5 == 0)
                vrTrailingZeros = MultipleOfPow5(mv, q);
            else if (acceptBounds)
                vmTrailingZeros = MultipleOfPow5(mm, q);
            else
                vp -= MultipleOfPow5(mp, q);
        }
    } else {
        const uint32_t q = Log10Pow5(-e2);
        e10 = static_cast<int32_t>(q) + e2;
        const int32_t i = -e2 - static_cast<int32_t>(q);
        const int32_t k = Pow5BitLength(i) - Pow5Bits;
        int32_t j = static_cast<int32_t>(q) - k;
        vr = MulShift(mv, Table.pow[i], j);
        vp = MulShift(mp, Table.pow[i], j);
        vm = MulShift(mm, Table.pow[i], j);
        if (q != 0 && (vp - 1) / 10 <= vm / 10) {
            j = static_cast<int32_t>(q) - 1 - (Pow5BitLength(i + 1) - Pow5Bits);
            lastRemoved = MulShift(mv, Table.pow[i + 1], j) % 10;
        }
        if (q <= 1) {
            vrTrailingZeros = true;
            if (acceptBounds)
                vmTrailingZeros = mmShift == 1;
            else
                --vp;
        } else if (q < 31) {
            vrTrailingZeros = MultipleOfPow2(mv, q - 1);
        }
    }

    int32_t removed = 0;
    auto dropDigit = [&] {
        lastRemoved = vr % 10;
        vr /= 10;
        vp /= 10;
        vm /= 10;
        ++removed;
    };
    uint32_t output;
    if (vmTrailingZeros || vrTrailingZeros) {
        // Exact decimal boundaries: keep removing digits while they stay inside.
        while (vp / 10 > vm / 10) {
            vmTrailingZeros &= vm % 10 == 0;
            vrTrailingZeros &= lastRemoved == 0;
            dropDigit();
        }
        if (vmTrailingZeros) {
            while (vm % 10 == 0) {
                vrTrailingZeros &= lastRemoved == 0;
                dropDigit();
            }
        }
        if (vrTrailingZeros && lastRemoved == 5 && vr % 2 == 0)
            lastRemoved = 4; // exactly halfway: round to even
        output = vr + ((vr == vm && (!acceptBounds || !vmTrailingZeros)) || lastRemoved >= 5);
    } else {
        while (vp / 10 > vm / 10)
            dropDigit();
        output = vr + (vr == vm || lastRemoved >= 5);
    }
    return {output, e10 + removed};
}

constexpr uint32_t Pow10[10] = {1,      10,      100,      1000,      10000,
                                100000, 1000000, 10000000, 100000000, 1000000000};

constexpr char DigitPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233"
                              "34353637383940414243444546474849505152535455565758596061626364656667"
                              "6869707172737475767778798081828384858687888990919293949596979899";

// Shortest digits have at most 9 digits; most of the trace's have 6 to 8.
int DigitCount(uint32_t v) {
    if (v >= 1000000)
        return v >= 100000000 ? 9 : v >= 10000000 ? 8 : 7;
    if (v >= 1000)
        return v >= 100000 ? 6 : v >= 10000 ? 5 : 4;
    return v >= 100 ? 3 : v >= 10 ? 2 : 1;
}

// Writes the `count` low digits of v ending just before `end`, two at a time.
void WriteDigits(char* end, uint32_t v, int count) {
    for (; count >= 2; count -= 2) {
        end -= 2;
        std::memcpy(end, DigitPairs + 2 * (v % 100), 2);
        v /= 100;
    }
    if (count)
        end[-1] = static_cast<char>('0' + v % 10);
}

} // namespace

char* FloatToText(char* out, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    const uint32_t mantissa = bits & ((1u << MantissaBits) - 1);
    const uint32_t exponent = (bits >> MantissaBits) & 0xFF;
    if (bits >> 31)
        *out++ = '-';
    if (exponent == 0xFF) {
        std::memcpy(out, mantissa ? "nan" : "inf", 3);
        return out + 3;
    }
    if (exponent == 0 && mantissa == 0) {
        *out++ = '0';
        return out;
    }
    const Decimal d = Shortest(mantissa, exponent);
    const int length = DigitCount(d.digits);
    const int sciExponent = d.exponent + length - 1;
    const int sciAbs = sciExponent < 0 ? -sciExponent : sciExponent; // at most 45
    const int sciLength = length + (length > 1) + 4;
    const int fixedLength = d.exponent >= 0        ? length + d.exponent
                            : -d.exponent < length ? length + 1
                                                   : 2 - d.exponent;
    if (sciLength < fixedLength) {
        // d.ddde±XX
        out[0] = static_cast<char>('0' + d.digits / Pow10[length - 1]);
        char* p = out + 1;
        if (length > 1) {
            *p++ = '.';
            WriteDigits(p + length - 1, d.digits, length - 1);
            p += length - 1;
        }
        *p++ = 'e';
        *p++ = sciExponent < 0 ? '-' : '+';
        WriteDigits(p + 2, static_cast<uint32_t>(sciAbs), 2);
        return p + 2;
    }
    if (d.exponent >= 0) {
        if (exponent > ExponentBias + MantissaBits) {
            // Any digits in place of the zeros give as short a text, so to_chars
            // writes the closest: the float's exact integer value.
            uint64_t whole = static_cast<uint64_t>((1u << MantissaBits) | mantissa)
                             << (exponent - ExponentBias - MantissaBits);
            for (char* p = out + fixedLength; p != out; whole /= 10)
                *--p = static_cast<char>('0' + whole % 10);
            return out + fixedLength;
        }
        WriteDigits(out + length, d.digits, length);
        std::memset(out + length, '0', static_cast<size_t>(d.exponent));
        return out + fixedLength;
    }
    if (-d.exponent < length) {
        const int whole = length + d.exponent;
        WriteDigits(out + length + 1, d.digits, -d.exponent);
        out[whole] = '.';
        WriteDigits(out + whole, d.digits / Pow10[-d.exponent], whole);
        return out + fixedLength;
    }
    out[0] = '0';
    out[1] = '.';
    std::memset(out + 2, '0', static_cast<size_t>(-d.exponent - length));
    WriteDigits(out + fixedLength, d.digits, length);
    return out + fixedLength;
}
