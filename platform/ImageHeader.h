// Telling a picture's format from its bytes and reading the size its header
// gives, before any decoder runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace imagefile {

enum class Format { Png, Jpeg, Bmp, Tga, Webp, Tiff, Qoi, Pnm, Pcx };

inline const char* FormatName(Format format) {
    switch (format) {
        case Format::Png:
            return "PNG";
        case Format::Jpeg:
            return "JPEG";
        case Format::Bmp:
            return "BMP";
        case Format::Tga:
            return "TGA";
        case Format::Webp:
            return "WebP";
        case Format::Tiff:
            return "TIFF";
        case Format::Qoi:
            return "QOI";
        case Format::Pnm:
            return "PNM";
        case Format::Pcx:
            return "PCX";
    }
    return "?";
}

// What the header says.
struct Header {
    Format format{};
    uint64_t width = 0, height = 0;
    // JPEG: where its frame header is, and whether its colours are CMYK.
    size_t frameAt = 0;
    bool cmyk = false;
    // TIFF: its samples a pixel and their bits (the format's defaults, 1 and 1).
    uint64_t samples = 1, sampleBits = 1;
};

// More scans than a progressive JPEG has (ten, or a few dozen at most): each
// scan is a pass over the whole picture, so a file of empty ones would decode
// for hours.
constexpr unsigned MaxJpegScans = 256;

// Bounds-checked reads of the file's bytes.
class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    size_t Size() const { return size_; }
    bool Has(size_t at, size_t count) const { return at <= size_ && count <= size_ - at; }
    uint8_t U8(size_t at) const { return Has(at, 1) ? data_[at] : 0; }
    uint32_t Le16(size_t at) const { return U8(at) | U8(at + 1) << 8; }
    uint32_t Be16(size_t at) const { return U8(at) << 8 | U8(at + 1); }
    uint32_t Le32(size_t at) const { return Le16(at) | Le16(at + 2) << 16; }
    uint32_t Be32(size_t at) const { return Be16(at) << 16 | Be16(at + 2); }
    bool Is(size_t at, const char* text) const {
        const size_t n = std::strlen(text);
        return Has(at, n) && std::memcmp(data_ + at, text, n) == 0;
    }
    const uint8_t* Data() const { return data_; }

private:
    const uint8_t* data_;
    size_t size_;
};

// Tells the format from the bytes and reads the size its header gives.
bool ReadHeader(const Bytes& b, Header& h, std::string& why);

bool SizeAllowed(uint64_t width, uint64_t height);

// Whether the file holds all the data its header promises, walked without
// decoding: a JPEG's scans (counted, at most MaxJpegScans), a QOI's chunks
// and a TGA's pixels, whose decoders would draw a cut or lying file from
// missing data instead of failing, a TIFF's samples, which its decoder takes
// memory for, and a PNG's chunk lengths. Run after the size check.
bool DataComplete(const Bytes& b, const Header& h, std::string& why);

} // namespace imagefile
