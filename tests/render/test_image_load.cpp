// LoadImageFrame: what a picture becomes in memory, and how bad files fail.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <webp/encode.h>

#include "Fixtures.h"
#include "platform/ImageLoad.h"

#include <jpeglib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

// What one load attempt left behind. The reason is kept beside the frame, so a test can print it
// when a good file is refused and search it when a bad one is.
struct Loaded {
    bool ok = false;
    ImageFrame frame;
    std::string reason;
};

// LoadImageFrame reports failure by throwing an int after filling its reason argument. The throw
// skips the line that sets ok, so a refusal comes back as ok == false with the reason intact, and
// a code other than -1 fails the test without ending it.
Loaded Load(const std::string& name) {
    Loaded l;
    try {
        LoadImageFrame(name, l.frame, l.reason);
        l.ok = true;
    } catch (int code) {
        EXPECT_EQ(code, -1);
    }
    return l;
}

struct DecodeResult {
    bool ok = false;
    ImageFrame frame;
    std::string why;
};

// A well-formed GIF of 3 x 2 red pixels: GIF is refused whole, as its decoder
// is not safe on damaged ones.
const std::vector<uint8_t> RedGif = {
    0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x03, 0x00, 0x02, 0x00, 0xf0, 0x00, 0x00, 0xff, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x21, 0xf9, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00,
    0x00, 0x00, 0x03, 0x00, 0x02, 0x00, 0x00, 0x02, 0x02, 0x84, 0x5f, 0x00, 0x3b};

// A JPEG from libjpeg: 3 components (RGB samples) or 4 (CMYK, inverted as
// Adobe's files store them), in the given scans when there are any.
std::vector<uint8_t> EncodeJpeg(int width, int height, int components,
                                const std::vector<uint8_t>& samples,
                                const std::vector<jpeg_scan_info>& scans = {}) {
    jpeg_compress_struct c;
    jpeg_error_mgr errors;
    c.err = jpeg_std_error(&errors);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = static_cast<JDIMENSION>(width);
    c.image_height = static_cast<JDIMENSION>(height);
    c.input_components = components;
    c.in_color_space = components == 4 ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 95, TRUE);
    if (!scans.empty()) {
        c.scan_info = scans.data();
        c.num_scans = static_cast<int>(scans.size());
    }
    jpeg_start_compress(&c, TRUE);
    for (int y = 0; y < height; ++y) {
        JSAMPROW row = const_cast<JSAMPROW>(&samples[size_t(y) * width * components]);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::vector<uint8_t> bytes(out, out + size);
    std::free(out);
    return bytes;
}

// A QOI of chunks that each give one pixel whole.
std::vector<uint8_t> EncodeQoi(uint32_t width, uint32_t height, const std::vector<Rgba>& px) {
    std::vector<uint8_t> q = {'q', 'o', 'i', 'f'};
    for (uint32_t v : {width, height})
        q.insert(q.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
    q.insert(q.end(), {4, 0});
    for (const Rgba& p : px)
        q.insert(q.end(), {0xFF, p.r, p.g, p.b, p.a});
    q.insert(q.end(), {0, 0, 0, 0, 0, 0, 0, 1});
    return q;
}

DecodeResult Decode(const std::vector<uint8_t>& bytes) {
    DecodeResult r;
    r.ok = DecodeImage(bytes.data(), bytes.size(), r.frame, r.why);
    return r;
}

} // namespace

TEST(LoadImageFrame, KeepsAlphaPremultipliedAndMakesRgbOpaque) {
    TempFolder dir;
    // The same six pixels go into both files. They mix full, partial and zero alpha, so the two
    // loads can be told apart: one has to scale the colours, the other has to leave them alone.
    const std::vector<Rgba> px = {{255, 0, 0, 128},    {0, 200, 100, 255}, {10, 20, 30, 0},
                                  {255, 255, 255, 64}, {1, 2, 3, 255},     {90, 180, 255, 51}};
    WritePng(dir.Path() / "alpha.png", 3, 2, px, true);
    WritePng(dir.Path() / "opaque.png", 3, 2, px, false);

    Loaded alpha = Load((dir.Path() / "alpha.png").string());
    ASSERT_TRUE(alpha.ok) << alpha.reason;
    EXPECT_EQ(alpha.frame.width, 3);
    EXPECT_EQ(alpha.frame.height, 2);
    // Each colour is scaled by its alpha over 255, and alpha itself is kept. The last pixel has
    // alpha 51, a fifth of 255, so 90, 180, 255 become 18, 36, 51. The pixel with alpha 0 loses
    // its colour altogether, while alpha 255 changes nothing.
    const std::vector<uint8_t> premultiplied = {128, 0,  0,  128, 0, 200, 100, 255, 0,  0,  0,  0,
                                                64,  64, 64, 64,  1, 2,   3,   255, 18, 36, 51, 51};
    EXPECT_EQ(alpha.frame.pixels, premultiplied);

    // A JPEG has no alpha: opaque too.
    SDL_Surface* photo = SDL_CreateRGBSurfaceWithFormat(0, 8, 4, 24, SDL_PIXELFORMAT_RGB24);
    ASSERT_NE(photo, nullptr);
    ASSERT_EQ(IMG_SaveJPG(photo, (dir.Path() / "photo.jpg").c_str(), 90), 0) << IMG_GetError();
    SDL_FreeSurface(photo);
    Loaded jpeg = Load((dir.Path() / "photo.jpg").string());
    ASSERT_TRUE(jpeg.ok) << jpeg.reason;
    EXPECT_EQ(jpeg.frame.width, 8);
    EXPECT_EQ(jpeg.frame.height, 4);
    // JPEG is lossy, so the colours are not compared. Starting at 3 and stepping by 4 visits just
    // the alpha byte of each pixel.
    for (size_t i = 3; i < jpeg.frame.pixels.size(); i += 4)
        EXPECT_EQ(jpeg.frame.pixels[i], 255);

    Loaded opaque = Load((dir.Path() / "opaque.png").string());
    ASSERT_TRUE(opaque.ok) << opaque.reason;
    // Without stored alpha the colours must come back unscaled. The third pixel shows it: 10, 20,
    // 30 with alpha 0 in the source list has to load as 10, 20, 30, 255, not as black.
    for (size_t i = 0; i < px.size(); ++i) {
        const uint8_t* p = &opaque.frame.pixels[i * 4];
        EXPECT_EQ((std::vector<uint8_t>{p[0], p[1], p[2], p[3]}),
                  (std::vector<uint8_t>{px[i].r, px[i].g, px[i].b, 255}))
            << "pixel " << i;
    }
}

// Every colour against every alpha, in a row whose last pixel is left over
// from the groups of four the decoder takes at once.
TEST(LoadImageFrame, PremultipliesEveryColourAndAlphaRoundedToNearest) {
    TempFolder dir;
    // 257 is 64 groups of four plus one pixel. Along a row x runs through the 256 values of a byte
    // and wraps to 0 at the last pixel, and each of the 256 rows has its own alpha, so red meets
    // every pairing of colour and alpha.
    constexpr int W = 257, H = 256;
    std::vector<Rgba> px;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            px.push_back({static_cast<uint8_t>(x), static_cast<uint8_t>(255 - x),
                          static_cast<uint8_t>(x * 7 + y), static_cast<uint8_t>(y)});
    WritePng(dir.Path() / "ramp.png", W, H, px);
    Loaded l = Load((dir.Path() / "ramp.png").string());
    ASSERT_TRUE(l.ok) << l.reason;
    ASSERT_EQ(l.frame.pixels.size(), px.size() * 4);
    int wrong = 0;
    for (size_t i = 0; i < px.size(); ++i) {
        const Rgba& s = px[i];
        // Adding 127 before the integer division by 255 rounds to nearest. Colour 3 at alpha 128
        // gives 384, which is 1.506 times 255: (384 + 127) / 255 is 2, where plain division would
        // give 1. A tie cannot occur because 255 is odd.
        const uint8_t want[4] = {static_cast<uint8_t>((s.r * s.a + 127) / 255),
                                 static_cast<uint8_t>((s.g * s.a + 127) / 255),
                                 static_cast<uint8_t>((s.b * s.a + 127) / 255), s.a};
        // The counter goes up only on a mismatch, since && skips it otherwise. The first five are
        // described and the rest merely counted, which keeps a broken decoder from printing up to
        // 263168 failures.
        for (int c = 0; c < 4; ++c)
            if (l.frame.pixels[i * 4 + c] != want[c] && ++wrong <= 5)
                ADD_FAILURE() << "pixel " << i << " channel " << c << ": "
                              << int(l.frame.pixels[i * 4 + c]) << ", not " << int(want[c]);
    }
    EXPECT_EQ(wrong, 0);
}

TEST(LoadImageFrame, ReadsBackslashNamesRelativeToTheCurrentFolder) {
    TempFolder dir;
    std::filesystem::create_directories(dir.Path() / "images");
    WritePng(dir.Path() / "images" / "jiki1.png", 1, 1, {{1, 2, 3, 255}});
    // The current folder belongs to the whole process, so it is saved here and put back before the
    // result is checked. Load turns the loader's int exception into a result, so a refused picture
    // still reaches the restoring line.
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    // On a POSIX system a backslash is an ordinary character in a file name, so this opens the
    // picture only if the loader treats it as a folder separator.
    Loaded l = Load("images\\jiki1.png");
    std::filesystem::current_path(previous);
    EXPECT_TRUE(l.ok) << l.reason;
}

TEST(LoadImageFrame, RefusesBadFilesWithAReason) {
    TempFolder dir;
    std::vector<Rgba> px(64 * 64, Rgba{200, 100, 50, 255});
    for (size_t i = 0; i < px.size(); ++i)
        px[i].g = static_cast<uint8_t>(i * 37); // keeps the picture from compressing to nothing
    WritePng(dir.Path() / "good.png", 64, 64, px);
    const std::vector<uint8_t> good = ReadBytes(dir.Path() / "good.png");

    std::vector<uint8_t> truncated(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    WriteBytes(dir.Path() / "truncated.png", truncated);
    std::vector<uint8_t> corrupt = good;
    for (size_t i = 60; i < corrupt.size() - 20; i += 7)
        corrupt[i] ^= 0x5A;
    WriteBytes(dir.Path() / "corrupt.png", corrupt);
    // A valid header that announces 100000 x 100000 pixels, then nothing.
    std::vector<uint8_t> huge(good.begin(), good.begin() + 33);
    huge[16] = 0, huge[17] = 0x01, huge[18] = 0x86, huge[19] = 0xA0;
    huge[20] = 0, huge[21] = 0x01, huge[22] = 0x86, huge[23] = 0xA0;
    WriteBytes(dir.Path() / "huge.png", huge);
    // 16384 x 16384 is within a side but over 256 MiB of pixels.
    std::vector<uint8_t> wide = huge;
    wide[16] = 0, wide[17] = 0, wide[18] = 0x40, wide[19] = 0;
    wide[20] = 0, wide[21] = 0, wide[22] = 0x40, wide[23] = 0;
    WriteBytes(dir.Path() / "wide.png", wide);
    SDL_Surface* photo = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 24, SDL_PIXELFORMAT_RGB24);
    ASSERT_NE(photo, nullptr);
    ASSERT_EQ(IMG_SaveJPG(photo, (dir.Path() / "photo.jpg").c_str(), 90), 0) << IMG_GetError();
    SDL_FreeSurface(photo);
    const std::vector<uint8_t> jpeg = ReadBytes(dir.Path() / "photo.jpg");
    WriteBytes(
        dir.Path() / "truncated.jpg",
        std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() / 2)));
    // A JPEG frame header announcing 40000 x 40000, and an end of image.
    WriteBytes(dir.Path() / "huge.jpg", {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x11, 0x08, 0x9C, 0x40, 0x9C,
                                         0x40, 0x03, 0x01, 0x22, 0x00, 0xFF, 0xD9});
    WriteBytes(dir.Path() / "text.png", {'h', 'e', 'l', 'l', 'o', '\n'});
    WriteBytes(dir.Path() / "empty.png", {});
    std::filesystem::create_directories(dir.Path() / "folder.png");
    ASSERT_EQ(mkfifo((dir.Path() / "fifo.png").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", dir.Path() / "device.png");
    std::filesystem::create_symlink(dir.Path() / "nowhere.png", dir.Path() / "dangling.png");
    std::filesystem::create_symlink(dir.Path() / "loop.png", dir.Path() / "loop.png");
    // An ancillary chunk that says it runs far past the end of the file.
    std::vector<uint8_t> overlong = good;
    const uint8_t chunk[] = {0, 0, 0x10, 0, 't', 'E', 'X', 't', 'a', 'b'};
    overlong.resize(33 + sizeof chunk);
    std::copy(chunk, chunk + sizeof chunk, overlong.begin() + 33);
    WriteBytes(dir.Path() / "overlong.png", overlong);
    // The same claiming 1.8 GB, over libpng's own limit, at which it only
    // warns and allocates the whole length before reading.
    overlong[33] = 0x6C, overlong[34] = 0, overlong[35] = 0, overlong[36] = 0x25;
    WriteBytes(dir.Path() / "overlong-2g.png", overlong);
    // Starts like a JPEG, but the rest is SVG text: nothing may decode it as SVG.
    std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='40000' height='40000'/>";
    std::vector<uint8_t> disguised = {0xFF, 0xD8, 0xFF};
    disguised.insert(disguised.end(), svg.begin(), svg.end());
    disguised.push_back(0xFF), disguised.push_back(0xD9);
    WriteBytes(dir.Path() / "svg.jpg", disguised);
    // Headers of other formats announcing 100000 or 65535 a side.
    std::vector<uint8_t> bmp(54, 0);
    bmp[0] = 'B', bmp[1] = 'M', bmp[14] = 40;
    bmp[18] = 0xA0, bmp[19] = 0x86, bmp[20] = 0x01; // 100000 wide
    bmp[22] = 0xA0, bmp[23] = 0x86, bmp[24] = 0x01; // and high
    WriteBytes(dir.Path() / "huge.bmp", bmp);
    WriteBytes(dir.Path() / "red.gif", RedGif);
    WriteBytes(dir.Path() / "huge.webp",
               {'R', 'I', 'F', 'F', 22, 0, 0, 0, 'W', 'E',  'B',  'P', 'V',  'P',  '8',
                'X', 10,  0,   0,   0,  0, 0, 0, 0,   0xFF, 0xFF, 0,   0xFF, 0xFF, 0});

    struct Case {
        const char* file;
        const char* reasonHas;
    } cases[] = {
        {"missing.png", "no such file"},
        {"truncated.png", "truncated or corrupt PNG: a chunk runs past"},
        {"corrupt.png", "cannot decode"},
        {"huge.png", "100000 x 100000"},
        {"wide.png", "16384 x 16384"},
        {"huge.jpg", "40000 x 40000"},
        {"truncated.jpg", "truncated JPEG"},
        {"text.png", "not a picture"},
        {"empty.png", "is empty"},
        {"folder.png", "is a folder"},
        {"fifo.png", "is not a regular file (a FIFO)"},
        {"device.png", "is not a regular file (a device)"},
        {"dangling.png", "link to a file that does not exist"},
        {"loop.png", "loops"},
        {"overlong.png", "a chunk runs past the end of the file"},
        {"overlong-2g.png", "a chunk runs past the end of the file"},
        {"svg.jpg", "corrupt JPEG"},
        {"huge.bmp", "BMP picture is 100000 x 100000"},
        {"red.gif", "a GIF picture, which the game does not read"},
        {"huge.webp", "WebP picture is 65536 x 65536"},
    };
    for (const Case& c : cases) {
        Loaded l = Load((dir.Path() / c.file).string());
        EXPECT_FALSE(l.ok) << c.file;
        EXPECT_NE(l.reason.find(c.file), std::string::npos) << l.reason;
        EXPECT_NE(l.reason.find(c.reasonHas), std::string::npos) << c.file << ": " << l.reason;
    }
}

// Whether the inflater or the chunk's CRC sees it first, any changed byte of
// the picture data is refused.
// The side cap is inclusive: 16384 pixels are a picture, 16385 are not.
TEST(LoadImageFrame, TakesPicturesUpToTheSideCap) {
    TempFolder dir;
    struct Case {
        int width, height;
        const char* refusedAs; // null: loaded
    } cases[] = {
        {16384, 1, nullptr},
        {1, 16384, nullptr},
        {16385, 1, "16385 x 1"},
        {1, 16385, "1 x 16385"},
    };
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.width) + "x" + std::to_string(c.height) + ".png";
        const size_t pixels = static_cast<size_t>(c.width) * static_cast<size_t>(c.height);
        WritePng(dir.Path() / name, c.width, c.height,
                 std::vector<Rgba>(pixels, Rgba{10, 20, 30, 255}));
        Loaded l = Load((dir.Path() / name).string());
        if (!c.refusedAs) {
            ASSERT_TRUE(l.ok) << name << ": " << l.reason;
            EXPECT_EQ(l.frame.width, c.width) << name;
            EXPECT_EQ(l.frame.height, c.height) << name;
        } else {
            EXPECT_FALSE(l.ok) << name;
            EXPECT_NE(l.reason.find(c.refusedAs), std::string::npos) << name << ": " << l.reason;
        }
    }
}

// Whether the inflater or the chunk's CRC sees it first, any changed byte of
// the picture data is refused.
TEST(LoadImageFrame, RefusesPictureDataChangedAnywhere) {
    TempFolder dir;
    std::vector<Rgba> px(64 * 64);
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = {static_cast<uint8_t>(i * 37), static_cast<uint8_t>(i), 90, 255};
    WritePng(dir.Path() / "good.png", 64, 64, px);
    const std::vector<uint8_t> good = ReadBytes(dir.Path() / "good.png");
    const uint8_t tag[] = {'I', 'D', 'A', 'T'};
    // A PNG chunk is a four-byte length, a four-byte name, then its data. The search lands on the
    // name, so the length lies just before it and the data starts four bytes after. The assertion
    // must come first, because the negative indexes below need a real match.
    const auto idat = std::search(good.begin(), good.end(), std::begin(tag), std::end(tag));
    ASSERT_NE(idat, good.end());
    const size_t first = static_cast<size_t>(idat - good.begin()) + 4;
    const size_t length =
        size_t{idat[-4]} << 24 | size_t{idat[-3]} << 16 | size_t{idat[-2]} << 8 | idat[-1];
    ASSERT_GT(length, 100u);
    for (size_t at = first; at < first + length; at += 7) {
        std::vector<uint8_t> changed = good;
        // Flips a single bit. Steps of 7 move at % 8 through all eight bit positions in turn, and
        // the length check above guarantees at least 15 attempts. DecodeImage is called on memory
        // directly and reports refusal by returning false, not by throwing.
        changed[at] ^= static_cast<uint8_t>(1u << (at % 8));
        ImageFrame frame;
        std::string why;
        EXPECT_FALSE(DecodeImage(changed.data(), changed.size(), frame, why)) << "byte " << at;
        EXPECT_NE(why.find("cannot decode"), std::string::npos) << "byte " << at << ": " << why;
    }
}

// Every format with a size in its header is read, not only the shipped PNG.
TEST(LoadImageFrame, ReadsOtherFormats) {
    TempFolder dir;
    SDL_Surface* red = SDL_CreateRGBSurfaceWithFormat(0, 3, 2, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(red, nullptr);
    SDL_FillRect(red, nullptr, SDL_MapRGBA(red->format, 255, 0, 0, 255));
    ASSERT_EQ(SDL_SaveBMP(red, (dir.Path() / "red.bmp").c_str()), 0) << SDL_GetError();
    SDL_FreeSurface(red);
    WriteBytes(dir.Path() / "red.webp",
               {0x52, 0x49, 0x46, 0x46, 0x1c, 0x00, 0x00, 0x00, 0x57, 0x45, 0x42, 0x50,
                0x56, 0x50, 0x38, 0x4c, 0x0f, 0x00, 0x00, 0x00, 0x2f, 0x02, 0x40, 0x00,
                0x00, 0x07, 0x10, 0xfd, 0x8f, 0xfe, 0x07, 0x22, 0xa2, 0xff, 0x01, 0x00});
    // An uncompressed true-colour TGA, pixels stored blue, green, red.
    std::vector<uint8_t> tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 2, 0, 24, 0x20};
    // Six pixels fill the 3 x 2 picture. Their bytes 0, 0, 255 must load as 255, 0, 0, 255, so a
    // decoder that forgot to swap red and blue would show up here.
    for (int i = 0; i < 6; ++i)
        tga.insert(tga.end(), {0, 0, 255});
    WriteBytes(dir.Path() / "red.tga", tga);
    for (const char* file : {"red.bmp", "red.webp", "red.tga"}) {
        Loaded l = Load((dir.Path() / file).string());
        ASSERT_TRUE(l.ok) << file << ": " << l.reason;
        EXPECT_EQ(l.frame.width, 3) << file;
        EXPECT_EQ(l.frame.height, 2) << file;
        EXPECT_EQ((std::vector<uint8_t>(l.frame.pixels.begin(), l.frame.pixels.begin() + 4)),
                  (std::vector<uint8_t>{255, 0, 0, 255}))
            << file;
    }
}

// The decoders of JPEG, QOI and TGA draw missing data from nothing (grey,
// the last pixel, uninitialised memory) instead of failing: what the header
// promises is checked against the file first. Each good file loads; each
// cut or lying one is refused with the reason.
TEST(LoadImageFrame, RefusesPicturesWhoseDataFallsShort) {
    std::vector<Rgba> px;
    for (int i = 0; i < 16 * 16; ++i)
        px.push_back({uint8_t(i), uint8_t(255 - i), uint8_t(i * 7), 255});
    const std::vector<uint8_t> qoi = EncodeQoi(16, 16, px);
    std::vector<uint8_t> lyingQoi(qoi.begin(), qoi.begin() + 14);
    lyingQoi[6] = 0x20, lyingQoi[7] = 0, lyingQoi[10] = 0x20, lyingQoi[11] = 0; // 8192 x 8192
    lyingQoi.insert(lyingQoi.end(), {0, 0, 0, 0, 0, 0, 0, 1});
    // A TGA of 16 x 16 grey pixels: stored, and run-length coded as sixteen
    // runs of 16 (whose last crosses nothing) or as runs that cross rows.
    std::vector<uint8_t> tga = {0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16, 0, 16, 0, 8, 0x20};
    std::vector<uint8_t> rle = tga, crossing = tga;
    rle[2] = crossing[2] = 11;
    for (int i = 0; i < 256; ++i)
        tga.push_back(uint8_t(i));
    for (int i = 0; i < 16; ++i)
        rle.insert(rle.end(), {0x8F, uint8_t(i * 16)});
    // 100 raw pixels, then a run of 128, then 28 raw: rows crossed both ways.
    crossing.push_back(99);
    for (int i = 0; i < 100; ++i)
        crossing.push_back(uint8_t(i));
    crossing.insert(crossing.end(), {0xFF, 100, 27});
    for (int i = 0; i < 28; ++i)
        crossing.push_back(uint8_t(i));
    auto cut = [](const std::vector<uint8_t>& v, size_t keep) {
        return std::vector<uint8_t>(v.begin(), v.begin() + static_cast<long>(keep));
    };
    std::vector<uint8_t> rleHalf = cut(rle, rle.size() / 2);
    // A run-length coded PCX of 16 x 16 RGB (three planes), a run a plane's
    // row; the same header saying 16 x 4096.
    std::vector<uint8_t> pcx(128, 0);
    pcx[0] = 0x0A, pcx[1] = 5, pcx[2] = 1, pcx[3] = 8, pcx[8] = 15, pcx[10] = 15;
    pcx[65] = 3, pcx[66] = 16;
    for (int i = 0; i < 16 * 3; ++i)
        pcx.insert(pcx.end(), {0xD0, uint8_t(i)});
    std::vector<uint8_t> tallPcx = pcx, zeroRunPcx = pcx;
    tallPcx[10] = 0xFF, tallPcx[11] = 0x0F;
    zeroRunPcx[130] = 0xC0; // the second run's length
    std::vector<uint8_t> crossingShort = cut(crossing, crossing.size() - 1);

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* refusal; // null: loads
    } cases[] = {
        {"qoi", qoi, nullptr},
        {"qoi cut in half", cut(qoi, qoi.size() / 2), "truncated QOI: its data ends after"},
        {"qoi without its end marker", cut(qoi, qoi.size() - 8), "of the 256 pixels"},
        {"22-byte qoi of 8192 x 8192", lyingQoi, "ends after 0 of the 67108864 pixels"},
        {"tga", tga, nullptr},
        {"tga cut in half", cut(tga, tga.size() / 2), "truncated TGA: its data ends after 119"},
        {"rle tga", rle, nullptr},
        {"rle tga runs crossing rows", crossing, nullptr},
        {"rle tga of half the pixels", rleHalf, "truncated TGA: its data ends after 48 of"},
        {"rle tga missing a byte", crossingShort, "ends after 228 of the 256 pixels"},
        {"pcx", pcx, nullptr},
        {"pcx header of 16 x 4096", tallPcx, "too little data for its 16 x 4096 pixels"},
        {"pcx missing its last run's byte", cut(pcx, pcx.size() - 1), "too little data for its 16"},
        {"pcx with a run of length 0", zeroRunPcx, "corrupt PCX: a run of length 0 at byte 130"},
    };
    for (const Case& c : cases) {
        const DecodeResult r = Decode(c.bytes);
        if (!c.refusal) {
            EXPECT_TRUE(r.ok) << c.name << ": " << r.why;
            EXPECT_EQ(r.frame.width, 16) << c.name;
        } else {
            EXPECT_FALSE(r.ok) << c.name;
            EXPECT_NE(r.why.find(c.refusal), std::string::npos) << c.name << ": " << r.why;
        }
    }
    const DecodeResult q = Decode(qoi);
    ASSERT_EQ(q.frame.pixels.size(), px.size() * 4);
    EXPECT_EQ(
        (std::vector<uint8_t>(q.frame.pixels.begin() + 4 * 17, q.frame.pixels.begin() + 4 * 18)),
        (std::vector<uint8_t>{17, 238, 119, 255}));
    const DecodeResult t = Decode(crossing);
    ASSERT_EQ(t.frame.pixels.size(), 256u * 4);
    EXPECT_EQ(t.frame.pixels[4 * 99], 99);   // the last raw pixel
    EXPECT_EQ(t.frame.pixels[4 * 227], 100); // the run's last
    EXPECT_EQ(t.frame.pixels[4 * 255], 27);  // the last of the picture
}

// Real JPEGs that are not plain baseline ones: progressive, with fill bytes
// before a marker, CMYK; and a progressive one of more scans than the limit.
TEST(LoadImageFrame, ReadsProgressiveCmykAndPaddedJpegsAndBoundsTheScans) {
    constexpr int W = 32, H = 16;
    std::vector<uint8_t> rgb, cmyk;
    for (int i = 0; i < W * H; ++i) {
        rgb.insert(rgb.end(), {200, 40, 30});
        cmyk.insert(cmyk.end(), {255, 0, 0, 255}); // Adobe's inverted: no cyan, no black
    }
    const std::vector<uint8_t> baseline = EncodeJpeg(W, H, 3, rgb);
    // libjpeg's own progressive script (ten scans), and one scan per
    // coefficient and bit of each component: valid, and far beyond any.
    std::vector<jpeg_scan_info> ten = {{3, {0, 1, 2, 0}, 0, 0, 0, 1}, {1, {0}, 1, 5, 0, 2},
                                       {1, {2}, 1, 63, 0, 1},         {1, {1}, 1, 63, 0, 1},
                                       {1, {0}, 6, 63, 0, 2},         {1, {0}, 1, 63, 2, 1},
                                       {3, {0, 1, 2, 0}, 0, 0, 1, 0}, {1, {2}, 1, 63, 1, 0},
                                       {1, {1}, 1, 63, 1, 0},         {1, {0}, 1, 63, 1, 0}};
    std::vector<jpeg_scan_info> many = {{3, {0, 1, 2, 0}, 0, 0, 0, 0}};
    for (int component = 0; component < 3; ++component)
        for (int k = 1; k < 64; ++k) {
            many.push_back({1, {component}, k, k, 0, 1});
            many.push_back({1, {component}, k, k, 1, 0});
        }
    // Two extra 0xFF before the frame header.
    std::vector<uint8_t> padded = baseline;
    for (size_t at = 2; at + 1 < padded.size(); at += 2 + (padded[at + 2] << 8 | padded[at + 3]))
        if (padded[at + 1] == 0xC0) {
            padded.insert(padded.begin() + static_cast<long>(at), {0xFF, 0xFF});
            break;
        }
    ASSERT_GT(padded.size(), baseline.size());

    for (const auto& [name, bytes] : std::vector<std::pair<const char*, std::vector<uint8_t>>>{
             {"baseline", baseline},
             {"progressive", EncodeJpeg(W, H, 3, rgb, ten)},
             {"fill bytes", padded},
             {"cmyk", EncodeJpeg(W, H, 4, cmyk)}}) {
        const DecodeResult r = Decode(bytes);
        ASSERT_TRUE(r.ok) << name << ": " << r.why;
        ASSERT_EQ(r.frame.pixels.size(), size_t{W} * H * 4) << name;
        const uint8_t* p = &r.frame.pixels[4 * (W * 8 + 16)];
        const uint8_t want[4] = {uint8_t(std::string(name) == "cmyk" ? 255 : 200),
                                 uint8_t(std::string(name) == "cmyk" ? 0 : 40),
                                 uint8_t(std::string(name) == "cmyk" ? 0 : 30), 255};
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(p[c], want[c], 4) << name << " channel " << c;
    }
    const DecodeResult r = Decode(EncodeJpeg(W, H, 3, rgb, many));
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.why.find("more than 256 scans"), std::string::npos) << r.why;
}

namespace {

// One picture in every format that carries alpha, written here byte by byte
// where the format is simple and by its own library where it is not.
void Put16(std::vector<uint8_t>& out, unsigned v) {
    out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8)});
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
}

std::vector<uint8_t> Tga(int w, int h, const std::vector<Rgba>& px) {
    // True colour, 8 alpha bits, top row first.
    std::vector<uint8_t> out = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Put16(out, w);
    Put16(out, h);
    out.insert(out.end(), {32, 0x28});
    for (const Rgba& p : px)
        out.insert(out.end(), {p.b, p.g, p.r, p.a});
    return out;
}

// Uncompressed RGBA in one strip; `associated` says the colours are stored
// premultiplied (extra sample 1) rather than straight (2).
std::vector<uint8_t> Tiff(int w, int h, const std::vector<uint8_t>& rgba, bool associated) {
    std::vector<uint8_t> out = {'I', 'I', 42, 0};
    const uint32_t pixels = 8, ifd = pixels + uint32_t(rgba.size()), entries = 11;
    const uint32_t bits = ifd + 2 + entries * 12 + 4;
    Put32(out, ifd);
    out.insert(out.end(), rgba.begin(), rgba.end());
    Put16(out, entries);
    auto entry = [&](unsigned tag, unsigned type, uint32_t count, uint32_t value) {
        Put16(out, tag);
        Put16(out, type);
        Put32(out, count);
        Put32(out, value);
    };
    const unsigned Short = 3, Long = 4;
    entry(256, Long, 1, uint32_t(w));
    entry(257, Long, 1, uint32_t(h));
    entry(258, Short, 4, bits);
    entry(259, Short, 1, 1); // no compression
    entry(262, Short, 1, 2); // RGB
    entry(273, Long, 1, pixels);
    entry(277, Short, 1, 4);
    entry(278, Long, 1, uint32_t(h));
    entry(279, Long, 1, uint32_t(rgba.size()));
    entry(284, Short, 1, 1); // samples interleaved
    entry(338, Short, 1, associated ? 1 : 2);
    Put32(out, 0);
    for (int i = 0; i < 4; ++i)
        Put16(out, 8);
    return out;
}

std::vector<uint8_t> Bmp(int w, int h, const std::vector<Rgba>& px,
                         const std::filesystem::path& path) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s)
        return {};
    for (int y = 0; y < h; ++y)
        std::memcpy(static_cast<uint8_t*>(s->pixels) + y * s->pitch, &px[size_t(y) * w],
                    size_t(w) * 4);
    const bool saved = SDL_SaveBMP(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return saved ? ReadBytes(path) : std::vector<uint8_t>{};
}

std::vector<uint8_t> Webp(int w, int h, const std::vector<Rgba>& px) {
    uint8_t* encoded = nullptr;
    const size_t size =
        WebPEncodeLosslessRGBA(reinterpret_cast<const uint8_t*>(px.data()), w, h, w * 4, &encoded);
    std::vector<uint8_t> out(encoded, encoded + size);
    WebPFree(encoded);
    return out;
}

} // namespace

// Each decoder hands its pixels over in its own way (libtiff's premultiplied,
// the others' straight): whichever the file, the frame holds the same bytes
// as the PNG of the picture, premultiplied once.
TEST(LoadImageFrame, EveryFormatWithAlphaGivesThePngsPixels) {
    TempFolder dir;
    constexpr int w = 16, h = 16;
    std::vector<Rgba> px;
    for (int i = 0; i < w * h; ++i) // every alpha, colours spread over the range
        px.push_back(Rgba{uint8_t(255 - i), uint8_t(i * 7 + 3), uint8_t(i * 53 + 200), uint8_t(i)});
    WritePng(dir.Path() / "picture.png", w, h, px, true);
    const std::vector<uint8_t> png = ReadBytes(dir.Path() / "picture.png");
    ImageFrame expected;
    std::string why;
    ASSERT_TRUE(DecodeImage(png.data(), png.size(), expected, why)) << why;
    ASSERT_EQ(expected.pixels[220 * 4 + 3], 220);
    std::vector<uint8_t> straight(px.size() * 4);
    std::memcpy(straight.data(), px.data(), straight.size());

    const struct {
        const char* format;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"TGA", Tga(w, h, px)},
        {"32-bit BMP", Bmp(w, h, px, dir.Path() / "picture.bmp")},
        {"lossless WebP", Webp(w, h, px)},
        {"TIFF, straight alpha", Tiff(w, h, straight, false)},
        {"TIFF, premultiplied alpha", Tiff(w, h, expected.pixels, true)},
        {"QOI", EncodeQoi(w, h, px)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        ImageFrame frame;
        ASSERT_TRUE(DecodeImage(c.bytes.data(), c.bytes.size(), frame, why)) << why;
        ASSERT_EQ(frame.width, w);
        ASSERT_EQ(frame.height, h);
        int differ = 0, first = -1;
        for (size_t i = 0; i < frame.pixels.size(); ++i)
            if (frame.pixels[i] != expected.pixels[i] && differ++ == 0)
                first = int(i);
        EXPECT_EQ(differ, 0) << "first at pixel " << first / 4 << ", byte " << first % 4 << ": "
                             << int(frame.pixels[size_t(first)]) << " for the PNG's "
                             << int(expected.pixels[size_t(first)]);
    }
}

namespace {

// A TIFF of 2 x 2 grey pixels, stored whole: `samples` a pixel of `bits`.
std::vector<uint8_t> TinyTiff(uint16_t samples, uint16_t bits) {
    std::vector<uint8_t> t = {'I', 'I', 42, 0, 8, 0, 0, 0};
    const uint16_t entries = 9;
    const uint32_t pixels = 8 + 2 + entries * 12 + 4;
    auto entry = [&](uint16_t tag, uint16_t type, uint32_t value) {
        t.insert(t.end(),
                 {uint8_t(tag), uint8_t(tag >> 8), uint8_t(type), 0, 1, 0, 0, 0, uint8_t(value),
                  uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)});
    };
    t.insert(t.end(), {uint8_t(entries), 0});
    entry(256, 3, 2), entry(257, 3, 2), entry(258, 3, bits), entry(259, 3, 1), entry(262, 3, 1);
    entry(273, 4, pixels), entry(277, 3, samples), entry(278, 3, 2), entry(279, 4, 4);
    t.insert(t.end(), {0, 0, 0, 0});
    t.insert(t.end(), {0, 80, 160, 240});
    return t;
}

} // namespace

// The TIFF decoder takes memory for the strips as they are stored: a header
// whose samples a pixel are many or wide is refused before it runs.
TEST(LoadImageFrame, RefusesTiffsOfMoreSamplesThanAPictureHas) {
    const DecodeResult grey = Decode(TinyTiff(1, 8));
    ASSERT_TRUE(grey.ok) << grey.why;
    EXPECT_EQ(grey.frame.pixels[4 * 3], 240);
    for (const auto& [samples, bits] : {std::pair{62977, 8}, std::pair{1, 64}, std::pair{9, 8}}) {
        const DecodeResult r = Decode(TinyTiff(uint16_t(samples), uint16_t(bits)));
        EXPECT_FALSE(r.ok) << samples << " x " << bits;
        EXPECT_EQ(r.why, "the TIFF picture has " + std::to_string(samples) + " samples of " +
                             std::to_string(bits) +
                             " bits a pixel; the game reads at most 8 samples of 1, 2, 4, 8 or "
                             "16 bits");
    }
}
