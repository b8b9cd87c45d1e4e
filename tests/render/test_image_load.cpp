// LoadImageFrame: what a picture becomes in memory, and how bad files fail.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include "Fixtures.h"
#include "platform/ImageLoad.h"

#include <sys/stat.h>

#include <algorithm>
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

// A well-formed GIF of 3 x 2 red pixels: GIF is refused whole, as its decoder
// is not safe on damaged ones.
const std::vector<uint8_t> RedGif = {
    0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x03, 0x00, 0x02, 0x00, 0xf0, 0x00, 0x00, 0xff, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x21, 0xf9, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00,
    0x00, 0x00, 0x03, 0x00, 0x02, 0x00, 0x00, 0x02, 0x02, 0x84, 0x5f, 0x00, 0x3b};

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

// Builds one file per kind of damage in a temporary folder, then runs them through a single table.
// To add a case, write the file above the table and name a phrase its reason must contain;
// missing.png is deliberately never written.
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
    // Damage starts at byte 60, beyond the 33 bytes of PNG signature and header chunk, and stops
    // 20 bytes before the end, clear of the 12-byte closing chunk. The file therefore still looks
    // like a PNG of a reasonable size and must be refused while decoding.
    for (size_t i = 60; i < corrupt.size() - 20; i += 7)
        corrupt[i] ^= 0x5A;
    WriteBytes(dir.Path() / "corrupt.png", corrupt);
    // A valid header that announces 100000 x 100000 pixels, then nothing.
    std::vector<uint8_t> huge(good.begin(), good.begin() + 33);
    // PNG stores width at byte 16 and height at byte 20, high byte first: 00 01 86 A0 is 100000.
    // The header's checksum is not recomputed, and the expected reason is still the size, so the
    // size has to be judged before a checksum complaint can win.
    huge[16] = 0, huge[17] = 0x01, huge[18] = 0x86, huge[19] = 0xA0;
    huge[20] = 0, huge[21] = 0x01, huge[22] = 0x86, huge[23] = 0xA0;
    WriteBytes(dir.Path() / "huge.png", huge);
    // 16384 x 16384 is within a side but over 256 MiB of pixels.
    std::vector<uint8_t> wide = huge;
    // 0x4000 is 16384. At four bytes a pixel that square needs 1 GiB, so this case exercises the
    // limit on the total where the previous one exceeds the limit on a side.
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
    // Opening a FIFO for reading normally blocks until something writes to it, and nothing here
    // does. A loader that opened it plainly before looking at its type would hang the test rather
    // than fail it.
    ASSERT_EQ(mkfifo((dir.Path() / "fifo.png").c_str(), 0600), 0);
    // Reading /dev/zero never reaches an end, so the type of the link's target has to be checked
    // before the contents are read.
    std::filesystem::create_symlink("/dev/zero", dir.Path() / "device.png");
    std::filesystem::create_symlink(dir.Path() / "nowhere.png", dir.Path() / "dangling.png");
    // This link points at itself, so following it can never finish. The reason must differ from
    // that of the dangling link above, whose target is simply absent.
    std::filesystem::create_symlink(dir.Path() / "loop.png", dir.Path() / "loop.png");
    // An ancillary chunk that says it runs far past the end of the file.
    std::vector<uint8_t> overlong = good;
    // The length field 00 00 10 00 promises 4096 bytes, but just two follow the chunk's name. The
    // resize to 43 bytes keeps the 33 of signature and header and leaves room for these ten.
    const uint8_t chunk[] = {0, 0, 0x10, 0, 't', 'E', 'X', 't', 'a', 'b'};
    overlong.resize(33 + sizeof chunk);
    std::copy(chunk, chunk + sizeof chunk, overlong.begin() + 33);
    WriteBytes(dir.Path() / "overlong.png", overlong);
    // Starts like a JPEG, but the rest is SVG text: nothing may decode it as SVG.
    std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='40000' height='40000'/>";
    std::vector<uint8_t> disguised = {0xFF, 0xD8, 0xFF};
    disguised.insert(disguised.end(), svg.begin(), svg.end());
    disguised.push_back(0xFF), disguised.push_back(0xD9);
    WriteBytes(dir.Path() / "svg.jpg", disguised);
    // Headers of other formats announcing 100000 or 65535 a side.
    std::vector<uint8_t> bmp(54, 0);
    // BMP numbers are stored low byte first, the reverse of PNG, so 100000 is written A0 86 01.
    bmp[0] = 'B', bmp[1] = 'M', bmp[14] = 40;
    bmp[18] = 0xA0, bmp[19] = 0x86, bmp[20] = 0x01; // 100000 wide
    bmp[22] = 0xA0, bmp[23] = 0x86, bmp[24] = 0x01; // and high
    WriteBytes(dir.Path() / "huge.bmp", bmp);
    WriteBytes(dir.Path() / "red.gif", RedGif);
    // This header stores each side less one, so FF FF 00 stands for 65535 + 1, the 65536 expected
    // in the table.
    WriteBytes(dir.Path() / "huge.webp",
               {'R', 'I', 'F', 'F', 22, 0, 0, 0, 'W', 'E',  'B',  'P', 'V',  'P',  '8',
                'X', 10,  0,   0,   0,  0, 0, 0, 0,   0xFF, 0xFF, 0,   0xFF, 0xFF, 0});

    struct Case {
        const char* file;
        const char* reasonHas;
    } cases[] = {
        {"missing.png", "no such file"},
        {"truncated.png", "cannot decode"},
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
        {"overlong.png", "cannot decode: the file ends inside a chunk"},
        {"svg.jpg", "corrupt JPEG"},
        {"huge.bmp", "BMP picture is 100000 x 100000"},
        {"red.gif", "a GIF picture, which the game does not read"},
        {"huge.webp", "WebP picture is 65536 x 65536"},
    };
    // The reason must hold both the file's name and the phrase for its fault, so a message that is
    // right about the fault but silent about which picture failed does not pass.
    for (const Case& c : cases) {
        Loaded l = Load((dir.Path() / c.file).string());
        EXPECT_FALSE(l.ok) << c.file;
        EXPECT_NE(l.reason.find(c.file), std::string::npos) << l.reason;
        EXPECT_NE(l.reason.find(c.reasonHas), std::string::npos) << c.file << ": " << l.reason;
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
