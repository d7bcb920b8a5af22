// Checks the built-in pictures against the sizes and channels the texture registry and the screens rely on.
#include "platform/resources/EmbeddedResources.h"
#include "platform/resources/ResourceNames.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Decodes pictures built into the program with libpng and compares their size, format flags and
// chosen pixels with fixed expectations. Decode turns a resource name into RGBA pixels plus the
// format the file itself had, and ExpectPicture holds one table row against that result. Two tests
// walk the tables this way. The other three read the pixels directly: button corners and centres,
// the menu highlight, and the space key under its marker. The tests share only constant tables, so
// each decodes its pictures anew and their order does not matter.
enum class Channels { Rgb, Rgba, Any };

// One table row. Channels::Any leaves the format unchecked, so such a row tests only that the
// picture decodes and has this size.
struct PictureExpectation {
    const wchar_t* name;
    int width;
    int height;
    Channels channels;
};

// The pixels have the same 4-byte layout whatever the file held, so fileFormat is the one place
// that still tells an RGB file from an RGBA one.
struct DecodedPicture {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    png_uint_32 fileFormat = 0;       // the file's own format flags (colour, alpha, 16-bit, palette)
    std::vector<std::uint8_t> rgba;   // the pixels, 4 bytes each, row by row
};

// png_image_free releases what libpng allocated behind the image, not the png_image itself, which
// is why a unique_ptr with this deleter may point at a local variable.
struct ImageDeleter {
    void operator()(png_image* image) const { png_image_free(image); }
};

// Cuts each character down to one char, which keeps ASCII names readable. The result serves only
// as trace text in failure messages, never for a lookup.
std::string Narrow(const wchar_t* name)
{
    std::string out;
    for (const wchar_t* p = name; *p; ++p)
        out += static_cast<char>(*p);
    return out;
}

// Decodes one embedded PNG to RGBA; empty when the resource is missing or does not decode.
std::optional<DecodedPicture> Decode(const wchar_t* name)
{
    const auto bytes = platform::FindEmbeddedResource(name);
    if (bytes.empty())
        return std::nullopt;
    // libpng's simplified API wants the structure zeroed, with its internal pointer null, and the
    // version set before reading begins.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // Declared after image, so it is destroyed first and every return below frees libpng's state.
    // After a finished read that state is already gone and the second free does nothing.
    std::unique_ptr<png_image, ImageDeleter> guard(&image);
    // Reads only the header: width, height and format are known from here on, the pixels are not
    // yet decoded.
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return std::nullopt;
    DecodedPicture picture;
    picture.width = image.width;
    picture.height = image.height;
    // Has to be saved before the next line overwrites the field with the wanted output format.
    picture.fileFormat = image.format;
    // Asks libpng to convert on reading: palette, grey and 16-bit files also come out as 8-bit
    // RGBA, and a file without alpha gets 255 throughout.
    image.format = PNG_FORMAT_RGBA;
    // The macro computes from image.format, so it must follow the assignment above. A 21 × 21
    // picture takes 21 * 21 * 4 = 1764 bytes.
    picture.rgba.resize(PNG_IMAGE_SIZE(image));
    // Row stride 0 means tightly packed rows from the top down, which the index arithmetic in the
    // tests relies on. No background colour is needed because the alpha is kept.
    if (!png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr))
        return std::nullopt;
    return picture;
}

// Alpha is the fourth byte of a pixel. In a 21 × 21 picture the pixel (20, 20) gives (20 * 21 +
// 20) * 4 + 3 = 1763, the last byte. Nothing checks the range, so x and y must lie inside the
// picture.
std::uint8_t AlphaAt(const DecodedPicture& picture, png_uint_32 x, png_uint_32 y)
{
    return picture.rgba[(y * picture.width + x) * 4 + 3];
}

// The start-up skins and the task buttons: 8-bit truecolour without palette, exactly these sizes and channels.
const PictureExpectation kRegistryPictures[] = {
    {L"DefaultBackGround", 800, 600, Channels::Rgb},
    {L"ExitButton", 21, 21, Channels::Rgba},
    {L"PrintButton", 84, 47, Channels::Rgba},
    {L"PrintButtonKlick", 84, 47, Channels::Rgba},
    {L"PrintButtonNuv", 84, 47, Channels::Rgba},
    {L"StartPopStartButton", 84, 47, Channels::Rgba},
    {L"StartPopStartButtonKlick", 84, 47, Channels::Rgba},
    {L"StartPopStartButtonNuv", 84, 47, Channels::Rgba},
    {L"SaveAsButton", 148, 47, Channels::Rgba},
    {L"SaveAsButtonKlick", 148, 47, Channels::Rgba},
    {L"SaveAsButtonNuv", 148, 47, Channels::Rgba},
    {L"RetryButton", 109, 47, Channels::Rgba},
    {L"RetryButtonKlick", 109, 47, Channels::Rgba},
    {L"RetryButtonNuv", 109, 47, Channels::Rgba},
    {L"SubmitButton", 109, 47, Channels::Rgba},
    {L"SubmitButtonKlick", 109, 47, Channels::Rgba},
    {L"SubmitButtonNuv", 109, 47, Channels::Rgba},
    {L"OptionsButton", 109, 47, Channels::Rgba},
    {L"OptionsButtonKlick", 109, 47, Channels::Rgba},
    {L"OptionsButtonNuv", 109, 47, Channels::Rgba},
    {L"CloseButton", 111, 47, Channels::Rgba},
    {L"CloseButtonKlick", 111, 47, Channels::Rgba},
    {L"CloseButtonNuv", 111, 47, Channels::Rgba},
    {L"CancelButton", 111, 47, Channels::Rgba},
    {L"CancelButtonKlick", 111, 47, Channels::Rgba},
    {L"CancelButtonNuv", 111, 47, Channels::Rgba},
    {L"EscButton", 37, 25, Channels::Rgb},
    {L"F1Button", 37, 25, Channels::Rgb},
    {L"F12Button", 37, 25, Channels::Rgb},
    {L"SliderSliderVertical", 19, 10, Channels::Rgba},
    {L"SliderSliderVerticalHover", 19, 10, Channels::Rgba},
    {L"SliderSliderHorizontal", 11, 20, Channels::Rgba},
    {L"SliderSliderHorizontalHover", 11, 20, Channels::Rgba},
    {L"ScrollSlider", 16, 2, Channels::Rgb},
    {L"ScrollSliderHorizontal", 2, 16, Channels::Rgb},
    {L"ScrollBackground", 16, 16, Channels::Rgb},
    {L"CheckBoxUnchecked", 16, 16, Channels::Rgb},
    {L"CheckBoxChecked", 16, 16, Channels::Rgb},
    {L"CheckBoxDisUnchecked", 16, 16, Channels::Rgb},
    {L"CheckBoxDisChecked", 16, 16, Channels::Rgb},
    {L"ScrollButtonUp", 16, 16, Channels::Rgba},
    {L"ScrollButtonDown", 16, 16, Channels::Rgba},
    {L"RadioButtonUnchecked", 16, 16, Channels::Rgba},
    {L"RadioButtonChecked", 16, 16, Channels::Rgba},
    {L"RadioButtonDisUnchecked", 16, 16, Channels::Rgba},
    {L"RadioButtonDisChecked", 16, 16, Channels::Rgba},
    {L"EditBarBackGround", 1, 1, Channels::Rgb},
    {L"EditBarCornerLT", 8, 8, Channels::Rgba},
    {L"EditBarCornerRT", 8, 8, Channels::Rgba},
    {L"EditBarCornerLB", 8, 8, Channels::Rgba},
    {L"EditBarCornerRB", 8, 8, Channels::Rgba},
    {L"EditBarBorderL", 8, 1, Channels::Rgb},
    {L"EditBarBorderR", 8, 1, Channels::Rgb},
    {L"EditBarBorderT", 1, 8, Channels::Rgb},
    {L"EditBarBorderB", 1, 8, Channels::Rgb},
    {L"EditBarKaretka", 1, 19, Channels::Rgb},
    {L"SelectionMask", 1, 1, Channels::Rgba},
    {kDoneButton, 113, 64, Channels::Rgba},
    {kDoneButtonHover, 113, 64, Channels::Rgba},
    {kDoneButtonPressed, 113, 64, Channels::Rgba},
    {kRetryButton, 113, 64, Channels::Rgba},
    {kRetryButtonHover, 113, 64, Channels::Rgba},
    {kRetryButtonPressed, 113, 64, Channels::Rgba},
    {kExampleButton, 113, 64, Channels::Rgba},
    {kExampleButtonHover, 113, 64, Channels::Rgba},
    {kExampleButtonPressed, 113, 64, Channels::Rgba},
    {kFoldNoteButton, 113, 64, Channels::Rgba},
    {kFoldNoteButtonHover, 113, 64, Channels::Rgba},
    {kFoldNoteButtonPressed, 113, 64, Channels::Rgba},
    {kNoteButton, 113, 64, Channels::Rgba},
    {kNoteButtonHover, 113, 64, Channels::Rgba},
    {kNoteButtonPressed, 113, 64, Channels::Rgba},
};

// Pictures the screens register themselves: their sizes are laid out against, their channels are free
// except where a picture is given pixel by pixel.
const PictureExpectation kScreenPictures[] = {
    {kWindowIcon, 64, 64, Channels::Any},
    {L"DefaultDirectoryIcon", 70, 64, Channels::Any},
    {L"DefaultFileIcon", 61, 73, Channels::Any},
    {L"DefaultFileGifIcon", 61, 73, Channels::Any},
    {L"DefaultFileJpgIcon", 61, 73, Channels::Any},
    {L"DefaultFileMp3Icon", 61, 73, Channels::Any},
    {L"DefaultFilePngIcon", 61, 73, Channels::Any},
    {L"DefaultFileTifIcon", 61, 73, Channels::Any},
    {L"DefaultFileTxtIcon", 61, 73, Channels::Any},
    {L"DefaultFileWavIcon", 61, 73, Channels::Any},
    {L"MenuIconBackGround", 39, 1, Channels::Rgb},
    {L"MenuNameBackGround", 1, 1, Channels::Rgb},
    {L"MenuMaskLeft", 2, 31, Channels::Rgba},
    {L"MenuMaskMiddle", 1, 31, Channels::Rgba},
    {L"MenuMaskRight", 2, 31, Channels::Rgba},
    {L"MenuIconCreateFolder", 29, 29, Channels::Any},
    {L"MenuIconRename", 29, 29, Channels::Any},
    {L"MenuIconCut", 29, 29, Channels::Any},
    {L"MenuIconCopy", 29, 29, Channels::Any},
    {L"MenuIconPaste", 29, 29, Channels::Any},
    {L"MenuIconDelete", 29, 29, Channels::Any},
    {L"IMNoteHideButton", 16, 16, Channels::Any},
    {L"ExampleCloseButton", 22, 22, Channels::Rgba},
    {L"ExampleCloseButtonNuv", 22, 22, Channels::Rgba},
    {L"ExampleCloseButtonKlick", 22, 22, Channels::Rgba},
    {L"KEYBOARDPIC", 524, 230, Channels::Any},
    {L"MOUSE", 246, 246, Channels::Any},
    {L"KEYSPACE", 112, 14, Channels::Any},
    {L"oblako_png", 506, 350, Channels::Any},
};

// A failed ASSERT returns from this function only, so the loops in the tests go on and report
// every bad row in one run.
void ExpectPicture(const PictureExpectation& expected)
{
    SCOPED_TRACE(Narrow(expected.name));
    const auto picture = Decode(expected.name);
    // Fatal, because the checks below dereference the optional.
    ASSERT_TRUE(picture.has_value()) << "missing or not a PNG";
    EXPECT_EQ(picture->width, static_cast<png_uint_32>(expected.width));
    EXPECT_EQ(picture->height, static_cast<png_uint_32>(expected.height));
    // Exact format flags: colour, alpha only for RGBA, and neither 16-bit samples nor a palette.
    if (expected.channels == Channels::Rgb) {
        // The comparison is for equality, not for a set bit: an RGB file that marks one colour as
        // transparent also carries the alpha flag and fails here.
        EXPECT_EQ(picture->fileFormat, static_cast<png_uint_32>(PNG_FORMAT_RGB));
    }
    if (expected.channels == Channels::Rgba) {
        // The flags are colour 2 and alpha 1, together 3. A palette would add 8 and 16-bit samples
        // 4, and either makes the values differ.
        EXPECT_EQ(picture->fileFormat, static_cast<png_uint_32>(PNG_FORMAT_RGBA));
    }
}

}   // namespace

TEST(ArtResources, RegistryPicturesHaveTheirSizeAndChannels)
{
    for (const PictureExpectation& expected : kRegistryPictures)
        ExpectPicture(expected);
}

TEST(ArtResources, ScreenPicturesHaveTheirSize)
{
    for (const PictureExpectation& expected : kScreenPictures)
        ExpectPicture(expected);
}

// Hit testing reads pixel alpha: the pointer must pass through the rounded-off corners of a button
// and must hit its middle.
TEST(ArtResources, ButtonsAreSeeThroughOutsideTheirRoundedShape)
{
    // A sample across button families and looks. The last two names stand in neither table above,
    // so this is their only check here.
    const wchar_t* buttons[] = {L"ExitButton",
                                L"PrintButton",
                                L"SaveAsButtonNuv",
                                L"RetryButtonKlick",
                                L"CloseButton",
                                L"CancelButtonNuv",
                                L"StartPopStartButtonKlick",
                                kDoneButton,
                                kRetryButtonHover,
                                kExampleButtonPressed,
                                kNoteButton,
                                L"IMFileiewDialogButtonUp_normal",
                                L"IMFileiewDialogButtonCopy_pressed"};
    for (const wchar_t* name : buttons) {
        SCOPED_TRACE(Narrow(name));
        const auto picture = Decode(name);
        // This assertion sits in the test body itself, so a missing picture ends the whole test
        // and the names after it are not looked at.
        ASSERT_TRUE(picture.has_value());
        const png_uint_32 w = picture->width;
        const png_uint_32 h = picture->height;
        // The corners must be exactly 0, not merely faint. Subtracting 1 from the unsigned sizes
        // cannot wrap, since a PNG has no zero width or height.
        EXPECT_EQ(AlphaAt(*picture, 0, 0), 0);
        EXPECT_EQ(AlphaAt(*picture, w - 1, 0), 0);
        EXPECT_EQ(AlphaAt(*picture, 0, h - 1), 0);
        EXPECT_EQ(AlphaAt(*picture, w - 1, h - 1), 0);
        // Integer division picks the middle: (10, 10) for 21 × 21, (42, 23) for 84 × 47.
        EXPECT_EQ(AlphaAt(*picture, w / 2, h / 2), 255);
    }
}

// The menu highlight is given pixel by pixel: a translucent orange bar with a one-pixel dark frame.
TEST(ArtResources, MenuHighlightPiecesHaveTheirExactPixels)
{
    struct Case {
        const wchar_t* name;
        unsigned frameColumn;   // the column that is frame from top to bottom, or ~0u for none
    };
    // The frame column is the outer edge of each end piece: column 0 of the left one and column 1
    // of the two-pixel-wide right one. ~0u equals no real x, so the middle piece has frame only in
    // its top and bottom rows.
    const Case cases[] = {{L"MenuMaskLeft", 0}, {L"MenuMaskMiddle", ~0u}, {L"MenuMaskRight", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.name));
        const auto picture = Decode(c.name);
        ASSERT_TRUE(picture.has_value());
        for (png_uint_32 y = 0; y < picture->height; ++y) {
            for (png_uint_32 x = 0; x < picture->width; ++x) {
                const std::uint8_t* px = &picture->rgba[(y * picture->width + x) * 4];
                // With 31 rows, rows 0 and 30 are frame in all three pieces. In MenuMaskLeft
                // column 0 is frame all the way down, while column 1 has the fill in rows 1 to 29.
                const bool frame = x == c.frameColumn || y == 0 || y == picture->height - 1;
                // Widened to int so that a failure prints numbers rather than characters, and all
                // four channels show up in one message.
                const std::vector<int> got{px[0], px[1], px[2], px[3]};
                const std::vector<int> want =
                    frame ? std::vector<int>{1, 10, 34, 255} : std::vector<int>{254, 170, 2, 28};
                EXPECT_EQ(got, want) << "at " << x << "," << y;
            }
        }
    }
}

// The help screen lays the yellow bar over the keyboard picture at (130, 155); under it must be the space key,
// its face filling the bar and its outline running along the bar's edges, with the keyboard's body just outside.
TEST(ArtResources, SpaceBarMarkerLiesExactlyOverTheSpaceKey)
{
    const auto keyboard = Decode(L"KEYBOARDPIC");
    const auto marker = Decode(L"KEYSPACE");
    ASSERT_TRUE(keyboard.has_value());
    ASSERT_TRUE(marker.has_value());
    const png_uint_32 left = 130, top = 155;
    // Both are inclusive, the last column and row under the bar. A 112 × 14 marker gives 130 + 111
    // = 241 and 155 + 13 = 168.
    const png_uint_32 right = left + marker->width - 1, bottom = top + marker->height - 1;
    // The probes below read one column beyond the right edge but no row beyond the bottom, hence
    // the + 1 here and none in the next line.
    ASSERT_LT(right + 1, keyboard->width);
    ASSERT_LT(bottom, keyboard->height);
    // Leaves out alpha, so only the colours of the keyboard picture are compared.
    const auto rgb = [&](png_uint_32 x, png_uint_32 y) {
        const std::uint8_t* px = &keyboard->rgba[(y * keyboard->width + x) * 4];
        return std::vector<int>{px[0], px[1], px[2]};
    };
    const std::vector<int> face{0xFF, 0xFF, 0xFF};   // a key's top
    const std::vector<int> body{0xCF, 0xDB, 0xE8};   // the keyboard between the keys
    // Keeps two pixels away from each edge, where the outline runs: rows 157 to 166 and columns
    // 132 to 239. Writing y + 2 <= bottom avoids a subtraction on unsigned numbers.
    for (png_uint_32 y = top + 2; y + 2 <= bottom; ++y)
        for (png_uint_32 x = left + 2; x + 2 <= right; ++x)
            EXPECT_EQ(rgb(x, y), face) << "inside the bar at " << x << "," << y;
    // Rounded down, this is (185, 161), so every edge is probed near its middle, away from the
    // key's corners.
    const png_uint_32 midX = (left + right) / 2, midY = (top + bottom) / 2;
    // Four points lie on the bar's own border and three lie one pixel outside it, to the left, to
    // the right and above. Together they pin the position: a shift by one pixel would move a probe
    // off the outline.
    const struct {
        png_uint_32 x, y;
        bool outline;   // the key's outline here, or the keyboard's body
    } edges[] = {
        {left, midY, true},      {right, midY, true},      {midX, top, true},      {midX, bottom, true},
        {left - 1, midY, false}, {right + 1, midY, false}, {midX, top - 1, false},
    };
    for (const auto& e : edges) {
        SCOPED_TRACE(std::to_string(e.x) + "," + std::to_string(e.y));
        if (e.outline) {
            // The outline's colour is not fixed; it only has to differ from both the key's top and
            // the keyboard around it.
            EXPECT_NE(rgb(e.x, e.y), face);
            EXPECT_NE(rgb(e.x, e.y), body);
        } else {
            EXPECT_EQ(rgb(e.x, e.y), body);
        }
    }
}
