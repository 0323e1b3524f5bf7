// Images decoded by what their bytes hold rather than by their names: every format textures come in, with
// exact pixels where the format is lossless, headers checked before decoding, and JPEG images reduced to fit.
#include <span>
#include <string>

#include <gtest/gtest.h>

#include "ImageDecoders.h"
#include "TestImages.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace {

std::span<const unsigned char> Bytes(const std::string& file) {
    return {reinterpret_cast<const unsigned char*>(file.data()), file.size()};
}

void Append(void* out, void* data, int size) { static_cast<std::string*>(out)->append(static_cast<char*>(data), size); }

std::string Png(TRgbImage image) {
    std::string out;
    stbi_write_png_to_func(Append, &out, image.Width, image.Height, 3, image.Rgb.data(), image.Width * 3);
    return out;
}

std::string Tga(TRgbImage image) {
    std::string out;
    stbi_write_tga_to_func(Append, &out, image.Width, image.Height, 3, image.Rgb.data());
    return out;
}

// A GIF of one red pixel: a two-colour palette, red first.
const std::string OneRedPixelGif(
    "GIF89a\x01\x00\x01\x00\x80\x00\x00\xFF\x00\x00\x00\x00\x00"
    ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
    35);

std::string Refusal(const std::string& bytes, long long maxPixels = MaxImagePixels) {
    try {
        DecodeImage(Bytes(bytes), "texture.jpg", maxPixels);
    } catch (const TImageError& error) {
        return error.what();
    }
    return "decoded";
}

TEST(ImageContent, EveryFormatDecodesToItsPixelsWhateverItsName) {
    const TRgbImage expected = ThreeByTwo();
    for (const std::string& file : {Png(expected), Tga(expected), Bmp24(expected)}) {
        const TDecodedImage image = DecodeImage(Bytes(file), "named.jpg");
        EXPECT_EQ(image.Width, 3);
        EXPECT_EQ(image.Height, 2);
        EXPECT_EQ(image.Rgb, expected.Rgb);
    }
    const TDecodedImage gif = DecodeImage(Bytes(OneRedPixelGif), "named.bmp");
    EXPECT_EQ(gif.Rgb, (std::vector<unsigned char>{255, 0, 0}));
    const TDecodedImage jpeg = DecodeImage(Bytes(WriteJpeg(Gradient(16, 16))), "named.png");
    EXPECT_EQ(jpeg.Width, 16);
}

TEST(ImageContent, BytesThatAreNoImageAndHeadersBeyondTheLimitsAreRefusedBeforeDecoding) {
    EXPECT_EQ(Refusal("-----BEGIN OPENSSH PRIVATE KEY-----\nb3BlbnNzaC1rZXktdjEAAAAABG5vbmUA\n"),
              "texture.jpg: not an image the decoders read (BMP, JPEG, PNG, GIF or TGA)");
    EXPECT_EQ(Refusal(""), "texture.jpg: not an image the decoders read (BMP, JPEG, PNG, GIF or TGA)");
    // A PNG header declaring 16385 x 1 pixels, with no image data at all behind it.
    std::string png = Png(ThreeByTwo());
    png.resize(33);
    png[16] = 0, png[17] = 0, png[18] = 0x40, png[19] = 0x01;
    EXPECT_EQ(Refusal(png), "texture.jpg: image of 16385 x 2 pixels has a side longer than 16384");
    EXPECT_EQ(Refusal(Png(Gradient(40, 30)), 1000),
              "texture.jpg: image of 40 x 30 pixels exceeds the 1000 pixels left of the texture budget");
}

TEST(ImageContent, AJpegTooLargeForTheBudgetIsReducedOnlyWhenAskedTo) {
    const std::string jpeg = WriteJpeg(Gradient(64, 48));
    const TDecodedImage quarter = DecodeImage(Bytes(jpeg), "big.jpg", 16 * 12, true);
    EXPECT_EQ(quarter.Width, 16);
    EXPECT_EQ(quarter.Height, 12);
    EXPECT_EQ(DecodeImage(Bytes(jpeg), "big.jpg", 64 * 48, true).Width, 64);
    EXPECT_EQ(Refusal(jpeg, 16 * 12),
              "texture.jpg: image of 64 x 48 pixels exceeds the 192 pixels left of the "
              "texture budget");
    // Not even an eighth fits: refused as any image beyond the budget.
    EXPECT_THROW(DecodeImage(Bytes(jpeg), "big.jpg", 47, true), TImageError);
}

}  // namespace
