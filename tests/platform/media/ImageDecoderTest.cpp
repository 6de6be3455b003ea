/*
 * Tests ImageDecoder on PNG, JPEG and GIF bytes, decoded into BitmapData with premultiplied
 * pixels. It covers PNG colour types and bit depths, interlacing, JPEG colour spaces and
 * progressive scans, GIF frames and transparent colours, and refusal with error 2124 of unknown,
 * damaged, oversized or malformed files. Pictures come from the test-support encoders or from
 * crafted files; local helpers build a shade chart, a two-frame GIF and a list of JPEG scan
 * offsets. The pixel limit set through ImageDecoder::setPixelLimit is shared by later decodes, so
 * the test that lowers it puts it back when it ends.
 */
#include "platform/media/ImageDecoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/geom/Rectangle.h"
#include "platform/util/Error.h"
#include "support/PictureFiles.h"
#include "support/PixelAssertions.h"

namespace {

using platform::BitmapData;
using platform::ImageDecoder;
using testsupport::PngPicture;

// Copies the pixels into a vector so that whole pictures can be compared with one EXPECT_EQ.
std::vector<std::uint32_t> pixelsOf(const BitmapData& bitmap) {
    return {bitmap.pixels().begin(), bitmap.pixels().end()};
}

// A picture with a pixel of every shade the tests look for, in rows of 9 so that every pass of an
// interlaced file holds some of them.
BitmapData shades() {
    static constexpr std::uint32_t COLOURS[] = {0xFFFF0000, 0x80FF0000, 0x4000FF00, 0x00000000,
                                                0xFF0000FF, 0xFFFFFFFF, 0xC0123456};
    BitmapData picture(9, 9, true, 0);
    for (int y = 0; y < 9; ++y) {
        // Index (x + 2y) mod 7 shifts each row by two colours; for example, pixel (3, 1) takes
        // COLOURS[5], which is white.
        for (int x = 0; x < 9; ++x) picture.setPixel32(x, y, COLOURS[(x + 2 * y) % 7]);
    }
    return picture;
}

TEST(ImageDecoderTest, PngKeepsTransparencyAsPremultipliedPixels) {
    BitmapData picture(2, 2, true, 0);
    picture.setPixel32(0, 0, 0xFFFF0000);
    picture.setPixel32(1, 0, 0x80FF0000);
    picture.setPixel32(0, 1, 0x4000FF00);
    const std::vector<std::uint8_t> png = testsupport::encodePng(picture);
    ASSERT_EQ(ImageDecoder::detect(png), ImageDecoder::ImageType::Png);

    const auto decoded = ImageDecoder::decode(png);
    ASSERT_EQ(decoded->width(), 2);
    ASSERT_EQ(decoded->height(), 2);
    EXPECT_TRUE(decoded->transparent());
    EXPECT_EQ(decoded->pixels()[0], 0xFFFF0000u);
    // 0xFF red at alpha 0x80 is scaled by 0x80 / 0xFF, giving 0x80.
    EXPECT_EQ(decoded->pixels()[1], 0x80800000u) << "half-transparent red is stored premultiplied";
    // Green 0xFF at alpha 0x40 is stored as 0x40.
    EXPECT_EQ(decoded->pixels()[2], 0x40004000u);
    // Pixel (1, 1) was never set, so it keeps the fill value 0.
    EXPECT_EQ(decoded->pixels()[3], 0u);
}

TEST(ImageDecoderTest, EveryKindOfPngGivesItsColoursPremultiplied) {
    struct Case {
        const char* kind;
        PngPicture picture;
        bool transparent;
        std::vector<std::uint32_t> pixels;
    };
    // Worked values: 2-bit grey is scaled by 255 / 3, so sample 1 gives 0x55. 16-bit samples keep
    // their high byte, so 0x12FF gives 0x12. Grey 0xFF at alpha 0x80 premultiplies to 0x80808080.
    // The RGBA 16 case keeps 0x80 from its alpha of 0x8000. The palette alpha list covers only the
    // first two entries, so the third stays opaque. A pixel that matches the transparent colour
    // exactly becomes 0, while one that differs by a single blue step stays opaque.
    const std::vector<Case> cases = {
        {"grey, 8 bits", {3, 1, PngPicture::GREY, 8, false, {0x00, 0x80, 0xFF}},
         false, {0xFF000000, 0xFF808080, 0xFFFFFFFF}},
        {"grey, 2 bits", {4, 1, PngPicture::GREY, 2, false, {0, 1, 2, 3}},
         false, {0xFF000000, 0xFF555555, 0xFFAAAAAA, 0xFFFFFFFF}},
        {"grey, 16 bits: the high byte", {2, 1, PngPicture::GREY, 16, false, {0x12FF, 0xFFFF}},
         false, {0xFF121212, 0xFFFFFFFF}},
        {"grey with alpha", {2, 1, PngPicture::GREY_ALPHA, 8, false, {0xFF, 0x80, 0x40, 0x00}},
         true, {0x80808080, 0}},
        {"RGB, 8 bits", {2, 1, PngPicture::RGB, 8, false, {0xFF, 0x00, 0x00, 0x00, 0x80, 0xFF}},
         false, {0xFFFF0000, 0xFF0080FF}},
        {"RGBA, 16 bits", {2, 1, PngPicture::RGBA, 16, false, {0xFFFF, 0, 0, 0x8000, 0x0000, 0xFFFF, 0, 0xFFFF}},
         true, {0x80800000, 0xFF00FF00}},
        {"palette, 4 bits", {3, 1, PngPicture::PALETTE, 4, false, {2, 0, 1}, {0xFF0000, 0x00FF00, 0x0000FF}},
         false, {0xFF0000FF, 0xFFFF0000, 0xFF00FF00}},
        {"palette with alpha",
         {3, 1, PngPicture::PALETTE, 8, false, {0, 1, 2}, {0xFF0000, 0x00FF00, 0x0000FF}, {0x80, 0x00}},
         true, {0x80800000, 0, 0xFF0000FF}},
        {"palette with only opaque alpha",
         {2, 1, PngPicture::PALETTE, 8, false, {0, 1}, {0xFF0000, 0x00FF00}, {0xFF, 0xFF}},
         false, {0xFFFF0000, 0xFF00FF00}},
        {"RGB with a transparent colour",
         {2, 1, PngPicture::RGB, 8, false, {10, 20, 30, 10, 20, 31}, {}, {}, std::vector<std::uint16_t>{10, 20, 30}},
         true, {0, 0xFF0A141F}},
        {"grey with a transparent colour",
         {2, 1, PngPicture::GREY, 8, false, {0x77, 0x78}, {}, {}, std::vector<std::uint16_t>{0x77}},
         true, {0, 0xFF787878}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.kind);
        const auto decoded = ImageDecoder::decode(testsupport::encodePng(test.picture));
        EXPECT_EQ(decoded->width(), test.picture.width);
        // A palette whose alpha entries are all 0xFF is expected to give a bitmap that is not
        // transparent, so the flag follows the actual alphas.
        EXPECT_EQ(decoded->transparent(), test.transparent);
        EXPECT_EQ(pixelsOf(*decoded), test.pixels);
    }
}

TEST(ImageDecoderTest, InterlacedPicturesDecodeLikeTheirPlainTwins) {
    const BitmapData picture = shades();
    // The reference is the plain file decoded by the same decoder, so this test checks that
    // interlacing changes nothing, not the absolute colours.
    const std::vector<std::uint32_t> expected = pixelsOf(*ImageDecoder::decode(testsupport::encodePng(picture)));
    PngPicture interlacedPng{9, 9, PngPicture::RGBA, 8, true, {}};
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 9; ++x) {
            const std::uint32_t colour = picture.getPixel32(x, y);
            // Writes red, green, blue and then alpha from the straight colour that getPixel32
            // returns, one 8-bit RGBA sample each.
            for (const int shift : {16, 8, 0, 24}) interlacedPng.samples.push_back(colour >> shift & 0xFF);
        }
    }
    EXPECT_EQ(pixelsOf(*ImageDecoder::decode(testsupport::encodePng(interlacedPng))), expected) << "PNG";
    // The same picture through the GIF encoder with interlacing turned on is compared with its
    // plain encoding.
    EXPECT_EQ(pixelsOf(*ImageDecoder::decode(testsupport::encodeGif(picture, true))),
              pixelsOf(*ImageDecoder::decode(testsupport::encodeGif(picture)))) << "GIF";
}

TEST(ImageDecoderTest, JpegIsOpaqueAndGifHonoursItsTransparentColour) {
    BitmapData grey(8, 8, false, 0xFF808080);
    const auto jpeg = ImageDecoder::decode(testsupport::encodeJpeg(grey));
    EXPECT_FALSE(jpeg->transparent());
    // Index 27 is (3, 3), inside the 8 x 8 picture.
    const std::uint32_t pixel = jpeg->pixels()[27];
    EXPECT_EQ(pixel >> 24, 0xFFu);
    EXPECT_NEAR(static_cast<int>((pixel >> 8) & 0xFF), 0x80, 3) << "JPEG keeps the colour within its loss";

    const auto gif = ImageDecoder::decode(testsupport::redAndTransparentGif());
    ASSERT_EQ(gif->width(), 2);
    EXPECT_TRUE(gif->transparent());
    EXPECT_EQ(gif->pixels()[0], 0xFFFF0000u);
    // Only the alpha is checked, since a premultiplied pixel with alpha 0 keeps no colour.
    EXPECT_EQ(gif->pixels()[1] >> 24, 0u) << "the transparent colour becomes alpha 0";
}

// A GIF of a 4 x 3 screen: a first frame of 2 x 1 at (1, 1) with a palette of its own (red, blue),
// then a second frame of the given size.
std::vector<std::uint8_t> twoFrameGif(std::uint16_t secondWidth, std::uint16_t secondHeight) {
    // GIF stores 16-bit sizes low byte first, so the second frame's width and height are split
    // with these.
    auto low = [](std::uint16_t value) { return static_cast<std::uint8_t>(value & 0xFF); };
    auto high = [](std::uint16_t value) { return static_cast<std::uint8_t>(value >> 8); };
    // The second frame reuses the first frame's two-pixel code data whatever size it declares, so
    // only its header is large.
    return {
        'G', 'I', 'F', '8', '9', 'a',
        0x04, 0x00, 0x03, 0x00, 0x80, 0x00, 0x00,                    // a global table of 2 colours
        0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF,                          // black, white
        0x2C, 0x01, 0x00, 0x01, 0x00, 0x02, 0x00, 0x01, 0x00, 0x80,  // a local table of 2 colours
        0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF,                          // red, blue
        0x02, 0x02, 0x44, 0x0A, 0x00,                                // codes: clear, 0, 1, end
        0x2C, 0x00, 0x00, 0x00, 0x00, low(secondWidth), high(secondWidth), low(secondHeight), high(secondHeight), 0x00,
        0x02, 0x02, 0x44, 0x0A, 0x00,
        0x3B,
    };
}

TEST(ImageDecoderTest, GifGivesItsFirstFrameAtTheFramesOwnSize) {
    const auto decoded = ImageDecoder::decode(twoFrameGif(2, 1));
    // The result takes the first frame's own 2 x 1 size, not the 4 x 3 screen.
    ASSERT_EQ(decoded->width(), 2);
    ASSERT_EQ(decoded->height(), 1);
    EXPECT_FALSE(decoded->transparent());
    EXPECT_EQ(pixelsOf(*decoded), (std::vector<std::uint32_t>{0xFFFF0000, 0xFF0000FF})) << "in its own palette";
}

// The first frame is valid; refusal has to come from the second frame's header, which declares
// about 4.29 billion pixels.
TEST(ImageDecoderTest, RefusesAGifWhoseLaterFrameDeclaresMorePixelsThanABitmapHolds) {
    try {
        ImageDecoder::decode(twoFrameGif(65535, 65535));
        ADD_FAILURE() << "a frame of 65535 x 65535 pixels was let through";
    } catch (const platform::Error& error) {
        EXPECT_EQ(error.errorID(), 2124);
    }
}

TEST(ImageDecoderTest, ALoweredPixelLimitRefusesEveryKindOfPictureAboveIt) {
    struct LimitRestored {
        // The destructor restores the limit even when an expectation fails, so later tests decode
        // with BitmapData::MAX_PIXELS.
        ~LimitRestored() { ImageDecoder::setPixelLimit(BitmapData::MAX_PIXELS); }
    } restored;
    const BitmapData picture = shades();
    const std::vector<std::uint8_t> files[] = {testsupport::encodePng(picture), testsupport::encodeJpeg(picture),
                                               testsupport::encodeGif(picture)};
    for (const auto& file : files) {
        // The picture has exactly 81 pixels: a limit of 81 lets each format through and a limit of
        // 80 refuses it.
        ImageDecoder::setPixelLimit(9 * 9);
        EXPECT_EQ(ImageDecoder::decode(file)->width(), 9);
        ImageDecoder::setPixelLimit(9 * 9 - 1);
        EXPECT_THROW(ImageDecoder::decode(file), platform::Error);
    }
}

TEST(ImageDecoderTest, EveryKindOfJpegGivesOpaqueRgb) {
    // 16 x 8 pictures, red on the left and grey on the right: made here, and crafted CMYK files
    // (magenta and yellow ink on the left, half black ink on the right).
    BitmapData redAndGrey(16, 8, false, 0xFF7F7F7F);
    redAndGrey.fillRect(platform::Rectangle(0, 0, 8, 8), 0xFFFF0000);
    auto crafted = [](const char* name) {
        return testsupport::craftedPicture(name);
    };
    struct Case {
        const char* kind;
        std::vector<std::uint8_t> file;
        std::uint32_t left;
    };
    const std::vector<Case> cases = {
        {"baseline", testsupport::encodeJpeg(redAndGrey), 0xFFFF0000},
        {"progressive", testsupport::encodeJpeg(redAndGrey, 95, testsupport::JpegKind::Progressive), 0xFFFF0000},
        {"grey", testsupport::encodeJpeg(redAndGrey, 95, testsupport::JpegKind::Grey), 0xFF4C4C4C},
        {"inverted CMYK", crafted("cmyk-inverted.jpg"), 0xFFFF0000},
        {"inverted YCCK", crafted("ycck-inverted.jpg"), 0xFFFF0000},
        {"CMYK without Adobe's mark", crafted("cmyk-plain.jpg"), 0xFFFF0000},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.kind);
        const auto decoded = ImageDecoder::decode(test.file);
        ASSERT_EQ(decoded->width(), 16);
        EXPECT_FALSE(decoded->transparent());
        // Samples row 4 at x = 2 on the left half and x = 13 on the grey right half, allowing 4
        // per channel for JPEG loss.
        for (const auto& [x, colour] : {std::pair{2, test.left}, std::pair{13, 0xFF7F7F7Fu}}) {
            const std::uint32_t pixel = decoded->pixels()[static_cast<std::size_t>(16 * 4 + x)];
            EXPECT_EQ(pixel >> 24, 0xFFu) << "opaque";
            for (const int shift : {16, 8, 0}) {
                EXPECT_NEAR(static_cast<int>(pixel >> shift & 0xFF), static_cast<int>(colour >> shift & 0xFF), 4)
                    << std::hex << "pixel " << pixel << " should be about " << colour;
            }
        }
    }
}

// The offsets of a JPEG's start-of-scan markers: an encoder's scan data never holds the bytes FF DA.
std::vector<std::size_t> scanOffsets(const std::vector<std::uint8_t>& jpeg) {
    std::vector<std::size_t> offsets;
    // Stops one byte short of the end so that the pair never reads past the file.
    for (std::size_t at = 0; at + 1 < jpeg.size(); ++at) {
        if (jpeg[at] == 0xFF && jpeg[at + 1] == 0xDA) offsets.push_back(at);
    }
    return offsets;
}

TEST(ImageDecoderTest, RefusesProgressiveJpegsWithScansNoEncoderWrites) {
    const std::vector<std::uint8_t> progressive =
        testsupport::encodeJpeg(shades(), 95, testsupport::JpegKind::Progressive);
    const std::vector<std::size_t> scans = scanOffsets(progressive);
    ASSERT_GE(scans.size(), 2u);
    const auto at = [&](std::size_t offset) { return progressive.begin() + static_cast<std::ptrdiff_t>(offset); };

    std::vector<std::uint8_t> emptyScan = progressive;
    // A segment's 16-bit length is big-endian and counts itself but not its two marker bytes, so
    // adding 2 spans the whole scan header.
    const std::size_t headerLength = 2 + (progressive[scans[1] + 2] << 8 | progressive[scans[1] + 3]);
    // Inserts a copy of the second scan's header just before it, giving a scan with no data
    // followed by the real one.
    emptyScan.insert(emptyScan.begin() + static_cast<std::ptrdiff_t>(scans[1]), at(scans[1]),
                     at(scans[1] + headerLength));

    // Drops the end-of-image marker, then appends copies of the last scan. Each copy holds one
    // scan marker, so the loop stops at exactly 65 scans before the marker is put back.
    std::vector<std::uint8_t> manyScans(progressive.begin(), progressive.end() - 2);
    while (scanOffsets(manyScans).size() <= 64) manyScans.insert(manyScans.end(), at(scans.back()), progressive.end() - 2);
    manyScans.insert(manyScans.end(), {0xFF, 0xD9});

    const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> cases = {
        {"480 scans without data, 4096 x 4096 declared", testsupport::craftedPicture("empty-scans.jpg")},
        {"one scan without data among real ones", emptyScan},
        {"65 scans", manyScans},
    };
    for (const auto& [kind, file] : cases) {
        SCOPED_TRACE(kind);
        try {
            ImageDecoder::decode(file);
            ADD_FAILURE() << "decoded";
        } catch (const platform::Error& error) {
            EXPECT_EQ(error.errorID(), 2124);
        }
    }
}

TEST(ImageDecoderTest, TruncatedJpegsDecodeAsFarAsTheirDataGoesTheRestGrey) {
    BitmapData picture(64, 64, false, 0);
    for (int y = 0; y < 64; ++y) {
        // Red is kept full while green varies from 0 to 127 with position, so that neighbouring
        // blocks differ.
        for (int x = 0; x < 64; ++x) picture.setPixel32(x, y, 0xFFFF0000u | static_cast<std::uint32_t>(x * 37 + y * 91) % 128 << 8);
    }
    const std::vector<std::uint8_t> baseline = testsupport::encodeJpeg(picture);
    const std::size_t scan = scanOffsets(baseline).back();
    const auto whole = ImageDecoder::decode(baseline);
    const auto cut = ImageDecoder::decode(std::vector<std::uint8_t>(
        baseline.begin(), baseline.begin() + static_cast<std::ptrdiff_t>(scan + (baseline.size() - scan) / 2)));
    EXPECT_EQ(cut->getPixel32(5, 0), whole->getPixel32(5, 0)) << "the rows read";
    // Rows past the cut come out mid-grey, 0x808080.
    EXPECT_EQ(cut->getPixel32(5, 63), 0xFF808080u) << "the rows missing";

    const std::vector<std::uint8_t> progressive = testsupport::encodeJpeg(picture, 95, testsupport::JpegKind::Progressive);
    const std::size_t lastScan = scanOffsets(progressive).back();
    // The start of the last scan's data: its marker, plus 2, plus its header length.
    const std::size_t lastScanData = lastScan + 2 + (progressive[lastScan + 2] << 8 | progressive[lastScan + 3]);
    // Cuts once right where the last scan's data starts and once halfway through that data,
    // leaving out the end marker. The earlier scans have already given every row at lower
    // precision, so row 63 stays within 32 of the original.
    for (const std::size_t length : {lastScanData, (lastScanData + progressive.size() - 2) / 2}) {
        SCOPED_TRACE(length);
        const auto decoded = ImageDecoder::decode(
            std::vector<std::uint8_t>(progressive.begin(), progressive.begin() + static_cast<std::ptrdiff_t>(length)));
        EXPECT_TRUE(testsupport::near(decoded->getPixel32(5, 63), picture.getPixel32(5, 63), 32))
            << "a progressive picture cut in its last scan has all its rows";
    }
}

TEST(ImageDecoderTest, RefusesOtherAndDamagedBytesWithError2124) {
    std::vector<std::uint8_t> damagedPng = testsupport::encodePng(BitmapData(4, 4, true, 0xFF00FF00));
    // 20 bytes keep the PNG signature and only part of the first chunk.
    damagedPng.resize(20);
    // Cases: no bytes at all, the start of a BMP, and a cut PNG signature, plus the damaged PNG.
    const std::vector<std::vector<std::uint8_t>> cases = {
        {},
        {'B', 'M', 0, 0},
        {0x89, 'P', 'N'},
        damagedPng,
    };
    for (std::size_t index = 0; index < cases.size(); ++index) {
        SCOPED_TRACE(testing::Message() << "case " << index);
        try {
            ImageDecoder::decode(cases[index]);
            ADD_FAILURE() << "decoded bytes that are no picture";
        } catch (const platform::Error& error) {
            EXPECT_EQ(error.errorID(), 2124);
            EXPECT_STREQ(error.what(), "Error #2124: Loaded file is an unknown type.");
        }
    }
}

}  // namespace
