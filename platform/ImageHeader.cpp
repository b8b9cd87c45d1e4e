// The header walks of the picture formats: each reads the sides from its
// format's header, bounds-checked, without decoding anything.
#include "platform/ImageHeader.h"

#include <algorithm>

#include "platform/ImageLoad.h"

namespace imagefile {

namespace {

bool PngHeader(const Bytes& b, Header& h, std::string& why) {
    if (!b.Has(0, 24) || !b.Is(12, "IHDR")) {
        why = "truncated or corrupt PNG: no image header";
        return false;
    }
    h.width = b.Be32(16);
    h.height = b.Be32(20);
    return true;
}

bool JpegHeader(const Bytes& b, Header& h, std::string& why) {
    // The decoder fills a cut-off JPEG with grey instead of failing, so look
    // for the end-of-image marker near the end first.
    bool ended = false;
    for (size_t i = b.Size() > 32 ? b.Size() - 32 : 0; i + 1 < b.Size(); ++i)
        ended |= b.U8(i) == 0xFF && b.U8(i + 1) == 0xD9;
    if (!ended) {
        why = "truncated JPEG: no end of image";
        return false;
    }
    // Walk the markers up to the first start of frame. Any number of 0xFF
    // fill bytes may come before a marker.
    size_t at = 2;
    for (;;) {
        while (b.U8(at) == 0xFF && b.U8(at + 1) == 0xFF)
            ++at;
        if (!b.Has(at, 4) || b.U8(at) != 0xFF) {
            why = "truncated or corrupt JPEG: no frame header";
            return false;
        }
        const uint8_t kind = b.U8(at + 1);
        if (kind >= 0xC0 && kind <= 0xCF && kind != 0xC4 && kind != 0xC8 && kind != 0xCC) {
            if (!b.Has(at, 10)) {
                why = "truncated JPEG frame header";
                return false;
            }
            h.height = b.Be16(at + 5);
            h.width = b.Be16(at + 7);
            h.frameAt = at;
            h.cmyk = b.U8(at + 9) == 4;
            return true;
        }
        at += 2 + b.Be16(at + 2);
    }
}

// The scans after the frame header: each a marker segment, then its coded
// data up to the next marker that is not a restart marker.
bool JpegScans(const Bytes& b, const Header& h, std::string& why) {
    const uint8_t* data = b.Data();
    const size_t size = b.Size();
    size_t at = h.frameAt, scans = 0;
    while (at + 1 < size) {
        if (data[at] != 0xFF || data[at + 1] == 0xFF || data[at + 1] == 0) {
            ++at; // fill bytes, or bytes the decoder skips with a warning
            continue;
        }
        const uint8_t kind = data[at + 1];
        if (kind == 0xD9)
            break;
        if ((kind >= 0xD0 && kind <= 0xD7) || kind == 0x01) {
            at += 2;
            continue;
        }
        const size_t length = b.Be16(at + 2);
        at += 2 + length;
        if (kind != 0xDA)
            continue;
        if (++scans > MaxJpegScans) {
            why = "the JPEG picture has more than " + std::to_string(MaxJpegScans) +
                  " scans, far more than a real one has (a progressive JPEG has about 10)";
            return false;
        }
        // The coded data: a 0xFF in it is followed by 0 (a data byte) or by
        // a restart marker.
        for (;;) {
            const void* next = at < size ? std::memchr(data + at, 0xFF, size - at) : nullptr;
            if (!next) {
                at = size;
                break;
            }
            at = static_cast<size_t>(static_cast<const uint8_t*>(next) - data);
            const uint8_t after = b.U8(at + 1);
            if (after != 0 && !(after >= 0xD0 && after <= 0xD7))
                break;
            at += 2;
        }
    }
    return true;
}

// QOI: the chunks, each one to five bytes, must cover every pixel before the
// eight bytes of the end marker.
bool QoiChunks(const Bytes& b, const Header& h, std::string& why) {
    const uint64_t pixels = h.width * h.height;
    const uint8_t* data = b.Data();
    const size_t end = b.Size() >= 22 ? b.Size() - 8 : 14;
    uint64_t covered = 0;
    size_t at = 14;
    while (covered < pixels && at < end) {
        const uint8_t op = data[at];
        if (op == 0xFE)
            at += 4, covered += 1;
        else if (op == 0xFF)
            at += 5, covered += 1;
        else if ((op & 0xC0) == 0xC0)
            at += 1, covered += (op & 0x3F) + 1u;
        else if ((op & 0xC0) == 0x80)
            at += 2, covered += 1;
        else
            at += 1, covered += 1;
    }
    if (covered < pixels || at > end) {
        why = "truncated QOI: its data ends after " + std::to_string(std::min(covered, pixels)) +
              " of the " + std::to_string(pixels) + " pixels its header gives";
        return false;
    }
    return true;
}

// TGA: the colour map and then the pixels, stored or run-length coded; runs
// may cross rows, and the decoder reads only what the picture needs.
bool TgaPixels(const Bytes& b, const Header& h, std::string& why) {
    const uint8_t type = b.U8(2);
    const uint64_t bpp = (b.U8(16) + 7u) / 8;
    uint64_t at = 18 + uint64_t{b.U8(0)};
    if (b.U8(1) == 1)
        at += uint64_t{b.Le16(5)} * ((b.U8(7) + 7u) / 8);
    const uint64_t pixels = h.width * h.height, size = b.Size();
    uint64_t covered = 0;
    if (type < 8) {
        covered = at <= size ? std::min(pixels, (size - at) / bpp) : 0;
    } else {
        while (covered < pixels && at < size) {
            const uint8_t packet = b.U8(at++);
            const uint64_t count = (packet & 0x7Fu) + 1;
            const uint64_t used = std::min(count, pixels - covered);
            const uint64_t bytes = packet & 0x80 ? bpp : used * bpp;
            if (bytes > size - at)
                break;
            at += bytes;
            covered += used;
        }
    }
    if (covered < pixels) {
        why = "truncated TGA: its data ends after " + std::to_string(covered) + " of the " +
              std::to_string(pixels) + " pixels its header gives";
        return false;
    }
    return true;
}

bool BmpHeader(const Bytes& b, Header& h, std::string& why) {
    if (!b.Has(0, 26)) {
        why = "truncated BMP: no picture header";
        return false;
    }
    if (b.Le32(14) == 12) { // the old OS/2 header: 16-bit sides
        h.width = b.Le16(18);
        h.height = b.Le16(20);
        return true;
    }
    // Sides are signed; a negative height means top row first.
    const auto width = static_cast<int32_t>(b.Le32(18));
    const auto height = static_cast<int32_t>(b.Le32(22));
    if (width < 0 || height == INT32_MIN) {
        why = "corrupt BMP: a negative width";
        return false;
    }
    h.width = static_cast<uint64_t>(width);
    h.height = static_cast<uint64_t>(height < 0 ? -int64_t{height} : height);
    return true;
}

bool WebpHeader(const Bytes& b, Header& h, std::string& why) {
    why = "truncated or corrupt WebP: no picture header";
    if (b.Is(12, "VP8X") && b.Has(0, 30)) {
        h.width = 1 + (b.Le32(24) & 0xFFFFFF);
        h.height = 1 + (b.Le32(27) & 0xFFFFFF);
    } else if (b.Is(12, "VP8L") && b.Has(0, 25) && b.U8(20) == 0x2F) {
        const uint32_t bits = b.Le32(21);
        h.width = 1 + (bits & 0x3FFF);
        h.height = 1 + (bits >> 14 & 0x3FFF);
    } else if (b.Is(12, "VP8 ") && b.Has(0, 30) && b.U8(23) == 0x9D && b.U8(24) == 0x01 &&
               b.U8(25) == 0x2A) {
        h.width = b.Le16(26) & 0x3FFF;
        h.height = b.Le16(28) & 0x3FFF;
    } else {
        return false;
    }
    why.clear();
    return true;
}

bool TiffHeader(const Bytes& b, Header& h, std::string& why) {
    why = "truncated or corrupt TIFF: no picture size";
    const bool little = b.U8(0) == 'I';
    auto u16 = [&](size_t at) { return little ? b.Le16(at) : b.Be16(at); };
    auto u32 = [&](size_t at) { return little ? b.Le32(at) : b.Be32(at); };
    const size_t dir = u32(4);
    if (!b.Has(dir, 2))
        return false;
    const uint32_t entries = u16(dir);
    bool haveWidth = false, haveHeight = false;
    // A tag given twice counts with its larger value, whichever the decoder takes.
    for (uint32_t i = 0; i < entries; ++i) {
        const size_t at = dir + 2 + size_t{i} * 12;
        if (!b.Has(at, 12))
            return false;
        const uint32_t tag = u16(at), type = u16(at + 2), count = u32(at + 4);
        // A SHORT value sits in the first two bytes of the value field; more
        // than two of them sit where the field points.
        const size_t place = type == 3 && count > 2 ? u32(at + 8) : at + 8;
        const uint64_t value = type == 3 ? u16(place) : type == 4 ? u32(at + 8) : UINT64_MAX;
        if (tag == 256)
            h.width = std::max(h.width, value), haveWidth = true;
        if (tag == 257)
            h.height = std::max(h.height, value), haveHeight = true;
        if (tag == 258)
            h.sampleBits = std::max(h.sampleBits, value);
        if (tag == 277)
            h.samples = std::max(h.samples, value);
    }
    if (!haveWidth || !haveHeight)
        return false;
    why.clear();
    return true;
}

// The decoder reads a TIFF's strips as they are stored, before it converts
// them: their samples must be few and small enough for the picture's cap too
// (a header of 62977 samples a pixel had it allocate 14 GB).
bool TiffSamples(const Header& h, std::string& why) {
    if (h.samples > 8 || (h.sampleBits != 1 && h.sampleBits != 2 && h.sampleBits != 4 &&
                          h.sampleBits != 8 && h.sampleBits != 16)) {
        why = "the TIFF picture has " + std::to_string(h.samples) + " samples of " +
              std::to_string(h.sampleBits) +
              " bits a pixel; the game reads at most 8 samples of 1, 2, 4, 8 or 16 bits";
        return false;
    }
    if (h.width * h.height * h.samples * h.sampleBits / 8 > MaxPicturePixelBytes) {
        why = "the TIFF picture's samples take more than the 256 MiB a picture may have";
        return false;
    }
    return true;
}

// Netpbm: "P1".."P6", then width and height as text, with comments between.
bool PnmHeader(const Bytes& b, Header& h, std::string& why) {
    size_t at = 2;
    auto number = [&](uint64_t& out) {
        for (;;) {
            while (b.Has(at, 1) && std::strchr(" \t\r\n\v\f", b.U8(at)) && b.U8(at))
                ++at;
            if (b.U8(at) != '#')
                break;
            while (b.Has(at, 1) && b.U8(at) != '\n')
                ++at;
        }
        if (!b.Has(at, 1) || b.U8(at) < '0' || b.U8(at) > '9')
            return false;
        out = 0;
        while (b.Has(at, 1) && b.U8(at) >= '0' && b.U8(at) <= '9') {
            out = std::min<uint64_t>(out * 10 + (b.U8(at) - '0'), UINT32_MAX);
            ++at;
        }
        return true;
    };
    if (!number(h.width) || !number(h.height)) {
        why = "truncated or corrupt PNM: no picture size";
        return false;
    }
    return true;
}

// The decoder takes the bytes of a row from the header as a signed number, so
// a row's length is checked against the width here.
bool PcxHeader(const Bytes& b, Header& h, std::string& why) {
    why = "truncated or corrupt PCX: no picture header";
    if (!b.Has(0, 128) || b.Le16(8) < b.Le16(4) || b.Le16(10) < b.Le16(6))
        return false;
    h.width = b.Le16(8) - b.Le16(4) + 1;
    h.height = b.Le16(10) - b.Le16(6) + 1;
    const uint32_t bits = b.U8(3), planes = b.U8(65), rowBytes = b.Le16(66);
    if ((bits != 1 && bits != 2 && bits != 4 && bits != 8) || planes < 1 || planes > 4 ||
        rowBytes >= 0x8000 || uint64_t{rowBytes} * 8 < h.width * bits)
        return false;
    why.clear();
    return true;
}

// Each chunk up to the end marker must fit in the file. libpng only warns at
// a chunk longer than its limit, then allocates the whole stated length (up
// to 2 GB for a text chunk of a 228-byte file) before finding the file short.
bool PngChunks(const Bytes& b, std::string& why) {
    for (size_t at = 8; b.Has(at, 8) && !b.Is(at + 4, "IEND");) {
        const size_t length = b.Be32(at);
        if (!b.Has(at + 8, length) || !b.Has(at + 8 + length, 4)) {
            why = "truncated or corrupt PNG: a chunk runs past the end of the file";
            return false;
        }
        at += 12 + length;
    }
    return true;
}

// The decoder takes a run of length 0 (0xC0) as one that never ends, filling
// the rest of the picture from one byte (a 252-byte file whose header said
// 1771 x 12918 decoded for over a second), so the runs are walked here: none
// of length 0, and enough of them for every row (runs may cross rows).
bool PcxData(const Bytes& b, const Header& h, std::string& why) {
    const uint64_t total = uint64_t{h.height} * b.U8(65) * b.Le16(66);
    const auto tooLittle = [&] {
        why = "truncated PCX: too little data for its " + std::to_string(h.width) + " x " +
              std::to_string(h.height) + " pixels";
        return false;
    };
    if (b.U8(2) != 1)
        return b.Size() - 128 >= total || tooLittle();
    uint64_t decoded = 0;
    size_t at = 128;
    for (; decoded < total && b.Has(at, 1); ++at) {
        const uint8_t code = b.U8(at);
        if (code < 0xC0) {
            ++decoded;
            continue;
        }
        if ((code & 0x3F) == 0) {
            why = "corrupt PCX: a run of length 0 at byte " + std::to_string(at);
            return false;
        }
        if (!b.Has(at + 1, 1))
            break;
        decoded += code & 0x3F;
        ++at; // the run's byte
    }
    return decoded >= total || tooLittle();
}

// TGA has no signature: a header whose every field is one the format allows.
bool LooksLikeTga(const Bytes& b) {
    if (!b.Has(0, 18))
        return false;
    const uint8_t mapType = b.U8(1), type = b.U8(2), depth = b.U8(16);
    const bool mapped = type == 1 || type == 9;
    const bool plain = type == 2 || type == 3 || type == 10 || type == 11;
    const bool depthOk = depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
    return depthOk && ((mapped && mapType == 1) || (plain && mapType == 0)) &&
           (b.U8(17) & 0xC0) == 0;
}

} // namespace

bool ReadHeader(const Bytes& b, Header& h, std::string& why) {
    static const uint8_t PngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (b.Has(0, 8) && std::memcmp(b.Data(), PngSignature, 8) == 0) {
        h.format = Format::Png;
        return PngHeader(b, h, why);
    }
    if (b.U8(0) == 0xFF && b.U8(1) == 0xD8 && b.U8(2) == 0xFF) {
        h.format = Format::Jpeg;
        return JpegHeader(b, h, why);
    }
    if (b.Is(0, "BM")) {
        h.format = Format::Bmp;
        return BmpHeader(b, h, why);
    }
    // SDL_image's GIF decoder (2.6.3) lets a code table that loops back on
    // itself run its stack over the memory that follows.
    if (b.Is(0, "GIF87a") || b.Is(0, "GIF89a")) {
        why = "a GIF picture, which the game does not read (its decoder is not safe on "
              "damaged files): use PNG";
        return false;
    }
    if (b.Is(0, "RIFF") && b.Is(8, "WEBP")) {
        h.format = Format::Webp;
        return WebpHeader(b, h, why);
    }
    if ((b.Is(0, "II") && b.U8(2) == 42 && b.U8(3) == 0) ||
        (b.Is(0, "MM") && b.U8(2) == 0 && b.U8(3) == 42)) {
        h.format = Format::Tiff;
        return TiffHeader(b, h, why);
    }
    if (b.Is(0, "qoif")) {
        h.format = Format::Qoi;
        if (!b.Has(0, 14)) {
            why = "truncated QOI: no picture header";
            return false;
        }
        h.width = b.Be32(4);
        h.height = b.Be32(8);
        return true;
    }
    if (b.U8(0) == 'P' && b.U8(1) >= '1' && b.U8(1) <= '6') {
        h.format = Format::Pnm;
        return PnmHeader(b, h, why);
    }
    if (b.U8(0) == 0x0A && b.U8(2) == 1 && b.U8(1) <= 5) {
        h.format = Format::Pcx;
        return PcxHeader(b, h, why);
    }
    if (LooksLikeTga(b)) {
        h.format = Format::Tga;
        h.width = b.Le16(12);
        h.height = b.Le16(14);
        return true;
    }
    why = "not a picture the game reads (PNG, JPEG, BMP, TGA, WebP, TIFF, QOI, PNM or PCX)";
    return false;
}

bool SizeAllowed(uint64_t width, uint64_t height) {
    return width <= MaxPictureSide && height <= MaxPictureSide &&
           width * height * 4 <= MaxPicturePixelBytes;
}

bool DataComplete(const Bytes& b, const Header& h, std::string& why) {
    switch (h.format) {
        case Format::Png:
            return PngChunks(b, why);
        case Format::Jpeg:
            return JpegScans(b, h, why);
        case Format::Qoi:
            return QoiChunks(b, h, why);
        case Format::Tga:
            return TgaPixels(b, h, why);
        case Format::Tiff:
            return TiffSamples(h, why);
        case Format::Pcx:
            return PcxData(b, h, why);
        default:
            return true; // their decoders fail on a short read
    }
}

} // namespace imagefile
