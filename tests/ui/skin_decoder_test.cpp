// Skins made by ImageMagick in every BMP variant the editor meets, decoded by the Qt decoder
// through the skin store, and broken files that must fail cleanly.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "base/paths.h"
#include "base/text.h"
#include "editing/skin_store.h"
#include "files/display_settings.h"
#include "files/ui/qt_image_decoder.h"
#include "shell/program.h"
#include "support/scripted_host.h"
#include "support/temp_dir.h"

namespace pelvano {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::RunTool;
using test::WriteBytes;

// Makes small bitmaps of known content, some with ImageMagick and some by patching header bytes,
// and checks what the skin store reads from them. The fixture gives each test an empty folder and
// a store whose decoder is already set; Convert fills the folder, and TopDown and RleClaiming
// build the variants that are put together by hand. The last test goes one level up:
// ReadDisplaySettings loads a whole list of skins with one broken entry, which must be reported
// without losing the others.
constexpr int kWidth = 40;
constexpr int kHeight = 3;
// Pixels are compared as 0xAARRGGBB, so the leading FF is full opacity.
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kBlue = 0xFF0000FFu;

// Copies the bytes because header fields need not be aligned: 10 and 22 are not multiples of four.
// The value is taken in host byte order, which fits the little-endian fields of a BMP only on a
// little-endian machine.
int32_t Get32(const std::string& bytes, size_t at) {
    uint32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    return static_cast<int32_t>(v);
}

void Put32(std::string& bytes, size_t at, int32_t value) { std::memcpy(&bytes[at], &value, 4); }

class SkinDecoderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(RunTool("convert -version > /dev/null 2>&1"))
            << "ImageMagick's convert makes the test bitmaps; install imagemagick";
    }

    SkinDecoderTest() { store.SetDecoder(std::make_shared<QtImageDecoder>()); }

    // A 40 x 3 grey gradient, red at the top left, blue at the bottom right, written by
    // ImageMagick with `options` to `output` (a format prefix such as BMP3: and a name).
    fs::path Convert(const std::string& options, const std::string& output) {
        // Drops the format prefix: "BMP3:b24.bmp" gives "b24.bmp". Without a colon, find gives
        // npos, npos + 1 wraps to 0 and the whole name is kept.
        const std::string name = output.substr(output.find(':') + 1);
        // The gradient is made 3 wide and 40 high, and the clockwise turn puts its dark top on the
        // right. The points are drawn after the turn, so 0,0 and 39,2 are corners of the finished
        // 40 x 3 picture.
        const std::string command = "cd '" + dir.path().string() +
                                    "' && convert -size 3x40 gradient:gray10-gray90 -rotate 90 "
                                    "-fill red -draw 'point 0,0' -fill blue -draw 'point 39,2' " +
                                    options + " " + output;
        EXPECT_TRUE(RunTool(command)) << command;
        return dir / name;
    }

    // A 24-bit file turned top-down: the height negated and the rows in the other order.
    fs::path TopDown() {
        fs::path bottomUp = Convert("-type TrueColor", "BMP3:updown.bmp");
        std::string bytes = ReadBytes(bottomUp);
        const size_t offset = static_cast<size_t>(Get32(bytes, 10));
        // BMP rows are padded to a multiple of four bytes; here 40 * 3 = 120 needs no padding and
        // stays 120.
        const size_t stride = (kWidth * 3 + 3) / 4 * 4;
        EXPECT_EQ(Get32(bytes, 22), kHeight);
        std::string flipped = bytes.substr(0, offset);
        // The source stores its bottom row first, so copying from the last stored row back puts
        // the top row first. Together with the negative height this describes the same picture,
        // and red must still be at 0, 0.
        for (int row = kHeight - 1; row >= 0; --row) {
            flipped += bytes.substr(offset + static_cast<size_t>(row) * stride, stride);
        }
        Put32(flipped, 22, -kHeight);
        WriteBytes(dir / "topdown.bmp", flipped);
        return dir / "topdown.bmp";
    }

    test::TempDir dir;
    SkinStore store;
};

TEST_F(SkinDecoderTest, DecodesEveryBitmapVariant) {
    struct Case {
        const char* name;
        fs::path file;
        int bitsPerPixel;
    };
    const Case cases[] = {
        {"24-bit", Convert("-type TrueColor", "BMP3:b24.bmp"), 24},
        {"8-bit palette", Convert("-type Palette", "BMP3:b8.bmp"), 8},
        {"32-bit with alpha", Convert("-alpha on -type TrueColorAlpha", "BMP:b32.bmp"), 32},
        {"24-bit top-down", TopDown(), 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = ReadBytes(c.file);
        ASSERT_GT(bytes.size(), 30u);
        EXPECT_EQ(bytes[28], static_cast<char>(c.bitsPerPixel));  // the variant really is one

        std::optional<SkinImage> image = store.LoadSkinBitmap(c.file);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width, kWidth);
        EXPECT_EQ(image->height, kHeight);
        ASSERT_EQ(image->pixels.size(), static_cast<size_t>(kWidth * kHeight));
        EXPECT_EQ(image->At(0, 0), kRed);
        EXPECT_EQ(image->At(kWidth - 1, kHeight - 1), kBlue);
        // The rest is an opaque grey that darkens from left to right.
        const uint32_t left = image->At(1, 1), right = image->At(kWidth - 2, 1);
        // Both samples lie in the middle row, clear of the coloured corners. Equal red and blue
        // parts stand for grey.
        EXPECT_EQ(left >> 24, 0xFFu);
        EXPECT_EQ((left >> 16) & 0xFF, left & 0xFF);
        EXPECT_GT(left & 0xFF, right & 0xFF);
    }
}

// An 8-bit run-length bitmap of `width` x `height` whose data is one "end of bitmap".
std::string RleClaiming(int32_t width, int32_t height) {
    // The 14-byte file header, the 40-byte info header and 256 palette entries of four bytes, 1078
    // bytes in all, start as zeros; only the fields that matter are filled in.
    std::string bytes(14 + 40 + 256 * 4, '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    Put32(bytes, 10, 14 + 40 + 256 * 4);
    Put32(bytes, 14, 40);
    Put32(bytes, 18, width);
    Put32(bytes, 22, height);
    bytes[26] = 1;        // planes
    bytes[28] = 8;        // bits per pixel
    Put32(bytes, 30, 1);  // BI_RLE8
    Put32(bytes, 34, 2);
    Put32(bytes, 46, 256);
    // The length is passed because the text starts with a zero byte, at which a plain C string
    // would end.
    bytes += std::string("\0\1", 2);
    // The file size is written last, when the data is in place: 1078 + 2 = 1080.
    Put32(bytes, 2, static_cast<int32_t>(bytes.size()));
    return bytes;
}

TEST_F(SkinDecoderTest, BrokenFilesFailWithoutCrashing) {
    const std::string good = ReadBytes(Convert("-type TrueColor", "BMP3:good.bmp"));
    // Works on a copy of the good file, so each patched case differs from it in a single field.
    auto patched = [&](size_t at, int32_t value) {
        std::string bytes = good;
        Put32(bytes, at, value);
        return bytes;
    };
    std::string badBits = good;
    badBits[28] = 7;
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"header cut short", good.substr(0, 20)},
        {"only the file header", good.substr(0, 14)},
        {"no BM mark", "XY" + good.substr(2)},
        {"huge width", patched(18, 0x7FFFFFFF)},
        {"huge height", patched(22, 0x40000000)},
        {"negative width", patched(18, -40)},
        {"header size nonsense", patched(14, 3)},
        {"7 bits per pixel", badBits},
        // A few bytes of run-length data that claim 8000 x 8000 pixels.
        {"small RLE claiming a huge picture", RleClaiming(8000, 8000)},
        {"empty file", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(dir / "broken.bmp", c.bytes);
        EXPECT_FALSE(store.LoadSkinBitmap(dir / "broken.bmp"));
    }

    // Another format under a .bmp name is no skin.
    Convert("", "PNG:picture.png");
    fs::rename(dir / "picture.png", dir / "picture.bmp");
    EXPECT_FALSE(store.LoadSkinBitmap(dir / "picture.bmp"));
}

TEST_F(SkinDecoderTest, ABrokenSkinIsReportedWhenTheSettingsAreRead) {
    test::ScriptedHost host;
    Program program(host, dir / "program");
    program.project.projectFolder = dir.path();
    program.project.displaySettingsFile = u"tavo_sys.ini";
    program.skins.SetDecoder(std::make_shared<QtImageDecoder>());

    Convert("-type Palette", "BMP3:skin.bmp");
    WriteBytes(dir / "broken.bmp", ReadBytes(dir / "skin.bmp").substr(0, 20));
    std::string lines;
    for (int k = 0; k < kSkinCount; ++k) {
        // Entry 5 alone names the cut-off file, so one skin must be missing from the count below
        // while slot 0 still has its picture.
        lines += "_SKINDATA_FILEPATH:[" + std::to_string(k) + "]-[1]-[[" +
                 (k == 5 ? "broken.bmp" : "skin.bmp") + "]]\n";
    }
    WriteBytes(dir / "tavo_sys.ini", test::Utf16File(lines));

    ASSERT_TRUE(ReadDisplaySettings(program));
    EXPECT_EQ(program.skins.LoadedCount(), 11);
    EXPECT_EQ(program.skins.slot(0).image->width, kWidth);
    EXPECT_FALSE(program.skins.slot(5).image);
    auto messages = host.messages();
    ASSERT_EQ(host.messageIds(),
              (std::vector<MessageId>{kMsgSkinLoadFailed, kMsgSkinsMissing, kMsgSomeSkinsMissing}));
    EXPECT_EQ(messages[0].text,
              FormatText(u"以下のスキン画像ファイルの読み込みに失敗しました\r\n[[ %s ]]",
                         {PathToText(dir / "broken.bmp")}));
    EXPECT_EQ(messages[0].icon, MsgIcon::Error);
}

}  // namespace
}  // namespace pelvano

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
