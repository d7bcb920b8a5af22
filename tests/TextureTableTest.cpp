// The texture table with real pictures: the built-in skins in their slots, registration by name and
// reference, slot reuse, names that are resource numbers (the program's own, then the resource library),
// file paths, the placeholder for anything that does not decode, exhausted video memory, device loss, and
// writing a region of a texture.
#include "platform/TextEncoding.h"
#include "platform/resources/EmbeddedResources.h"
#include "platform/resources/ModuleResources.h"
#include "platform/resources/ResourceNames.h"
#include "support/HeadlessProgram.h"
#include "support/Pictures.h"
#include "support/Textures.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>

#include <unistd.h>

using pictures::Bytes;
using pictures::Fixture;
using pictures::Image;
using pictures::ReadAll;

namespace {

namespace fs = std::filesystem;

Image EmbeddedPng(const wchar_t* name)
{
    const std::span<const std::uint8_t> data = platform::FindEmbeddedResource(name);
    const std::optional<Image> image = pictures::ReferencePng(data);
    EXPECT_TRUE(image) << "no built-in picture " << fs::path(name);
    return image.value_or(Image{});
}

Image Expected(const std::string& fixture, int w, int h)
{
    return Image{w, h, ReadAll(Fixture(fixture))};
}

bool IsPlaceholder(unsigned slot)
{
    const TextureEntry* e = g_engine->Entry(slot);
    if (!e || !e->texture || e->imageRect != (RECT{0, 0, 16, 16}))
        return false;
    const Image pixels = pictures::EntryPixels(*e);
    return pictures::PixelAt(pixels, 0, 0) == IMResourceManager::kPlaceholderColour &&
           pictures::PixelAt(pixels, 4, 0) == 0xFF000000u &&
           pictures::PixelAt(pixels, 4, 4) == IMResourceManager::kPlaceholderColour;
}

// The path as the program's wide string, independent of the test's locale.
std::wstring Wide(const fs::path& path)
{
    std::wstring out;
    for (const char32_t c : platform::DecodeUtf8(path.string()))
        out += static_cast<wchar_t>(c);
    return out;
}

}

using TextureTable = HeadlessProgram;

TEST_F(TextureTable, BuiltInSkinsTakeTheFirstSlotsInOrderWithTheirExactPixels)
{
    const auto names = IMResourceManager::BuiltInTextureNames();
    ASSERT_EQ(names.size(), 57u);
    ASSERT_GE(g_engine->SlotCount(), 57u);
    for (unsigned i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(fs::path(names[i]).string());
        EXPECT_EQ(g_engine->FindTexture(names[i]), i);
        const TextureEntry* e = g_engine->Entry(i);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->name, names[i]);
        EXPECT_EQ(e->refCount, 1);
        EXPECT_NE(e->texture, nullptr);
        EXPECT_EQ(e->format, D3DFMT_A8R8G8B8);
        EXPECT_EQ(e->texWidth, IMResourceManager::PowerOfTwoAtLeast(e->imageRect.right));
        EXPECT_EQ(e->texHeight, IMResourceManager::PowerOfTwoAtLeast(e->imageRect.bottom));
        EXPECT_EQ(pictures::EntryPixels(*e), EmbeddedPng(names[i]));
    }
    const auto size = [](const wchar_t* name) {
        const TextureEntry* e = g_engine->Entry(g_engine->FindTexture(name));
        return std::tuple{e->imageRect, e->texWidth, e->texHeight};
    };
    EXPECT_EQ(size(L"DefaultBackGround"), std::tuple(RECT{0, 0, 800, 600}, 1024, 1024));
    EXPECT_EQ(size(L"EscButton"), std::tuple(RECT{0, 0, 37, 25}, 64, 32));
    EXPECT_EQ(size(L"EditBarKaretka"), std::tuple(RECT{0, 0, 1, 19}, 1, 32));
    EXPECT_EQ(size(L"SelectionMask"), std::tuple(RECT{0, 0, 1, 1}, 1, 1));
}

// A resident texture keeps its pixels readable, so the table's own copy (which would double every picture) is
// taken only when a reader asks for it, and then holds the picture.
TEST_F(TextureTable, ThePictureCopyIsTakenOnlyWhenSomethingNeedsIt)
{
    const unsigned background = g_engine->FindTexture(L"DefaultBackGround");
    const TextureEntry* e = g_engine->Entry(background);
    ASSERT_NE(e, nullptr);
    ASSERT_NE(e->texture, nullptr);
    EXPECT_FALSE(e->HasCopy());
    g_engine->SyncCopy(background);
    ASSERT_TRUE(e->HasCopy());
    EXPECT_EQ(e->sysCopy.size(), static_cast<std::size_t>(e->sysPitch) * static_cast<std::size_t>(e->texHeight));
    EXPECT_EQ(pictures::EntryPixels(*e), EmbeddedPng(L"DefaultBackGround"));
}

TEST_F(TextureTable, RegisteringAKnownNameOnlyAddsAReference)
{
    const unsigned builtIn = g_engine->FindTexture(L"ExitButton");
    g_engine->Release(builtIn);
    ASSERT_EQ(g_engine->FindTexture(L"ExitButton"), g_engine->SlotCount());

    const std::span<const std::uint8_t> data = platform::FindEmbeddedResource(L"ExitButton");
    const unsigned slot = g_engine->LoadTextureFromMemory(L"ExitButton", data.data(), data.size());
    EXPECT_EQ(slot, builtIn);   // the slot just freed
    // The second registration ignores its data: this would decode to the placeholder.
    EXPECT_EQ(g_engine->LoadTextureFromMemory(L"ExitButton", "junk", 4), slot);
    EXPECT_EQ(g_engine->Entry(slot)->refCount, 2);
    EXPECT_EQ(g_engine->Entry(slot)->imageRect, (RECT{0, 0, 21, 21}));
    EXPECT_EQ(g_engine->LoadTexture(L"ExitButton"), slot);
    EXPECT_EQ(g_engine->Entry(slot)->refCount, 3);
    g_engine->Release(slot);
    g_engine->Release(slot);
    EXPECT_EQ(g_engine->FindTexture(L"ExitButton"), slot);
    g_engine->Release(slot);
    EXPECT_EQ(g_engine->Entry(slot), nullptr);
    EXPECT_EQ(g_engine->FindTexture(L"ExitButton"), g_engine->SlotCount());
    EXPECT_EQ(g_engine->AddRef(slot), g_engine->SlotCount());
    EXPECT_EQ(g_engine->FindTexture(L"NoSuchTexture"), g_engine->SlotCount());
}

TEST_F(TextureTable, LastReleasedSlotIsReusedFirst)
{
    const unsigned count = g_engine->SlotCount();
    g_engine->Release(5);
    g_engine->Release(9);
    EXPECT_EQ(g_engine->LoadTexture(kDoneButtonHover), 9u);
    EXPECT_EQ(g_engine->LoadTexture(kDoneButtonPressed), 5u);
    EXPECT_EQ(g_engine->LoadTexture(kRetryButton), count);
    EXPECT_EQ(g_engine->SlotCount(), count + 1);
}

TEST_F(TextureTable, NamesThatAreDecimalIntegersAreProgramResources)
{
    // Resource 101 is a 113 × 64 picture: it fills the top-left of a 128 × 64 texture.
    const Image button = EmbeddedPng(kDoneButton);
    ASSERT_EQ(button.width, 113);
    ASSERT_EQ(button.height, 64);
    const unsigned slot101 = g_engine->LoadTexture(kDoneButton);
    const TextureEntry* e = g_engine->Entry(slot101);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->imageRect, (RECT{0, 0, 113, 64}));
    EXPECT_EQ(e->texWidth, 128);
    EXPECT_EQ(e->texHeight, 64);
    EXPECT_EQ(pictures::EntryPixels(*e), button);

    struct Case {
        const wchar_t* name;
        bool resource101;
    };
    for (const Case& c : {Case{L"0101", true},
                          {L"+101", true},
                          {L"65637", true},
                          {L"101 ", false},
                          {L" 101", false},
                          {L"1e2", false},
                          {L"101.png", false},
                          {L"", false},
                          {L"-", false},
                          {L"+", false}}) {
        SCOPED_TRACE(fs::path(c.name).string() + "|");
        const unsigned slot = g_engine->LoadTexture(c.name);
        ASSERT_NE(g_engine->Entry(slot), nullptr);
        EXPECT_NE(slot, slot101);   // another name, another entry
        EXPECT_EQ(g_engine->FindTexture(c.name), slot);
        if (c.resource101) {
            EXPECT_EQ(pictures::EntryPixels(*g_engine->Entry(slot)), button);
        } else {
            EXPECT_TRUE(IsPlaceholder(slot));
        }
    }
}

TEST_F(TextureTable, ResourceLibraryIsAskedOnlyForNumbersTheProgramLacks)
{
    // Without the library a number the program lacks gets the placeholder.
    const unsigned missing = g_engine->LoadTexture(L"7778");
    EXPECT_TRUE(IsPlaceholder(missing));
    g_engine->Release(missing);

    // A library folder of this process's own, so tests running side by side never share the file.
    const fs::path folder = fs::temp_directory_path() / ("dorvelin-image-library-" + std::to_string(getpid()));
    fs::create_directories(folder);
    fs::copy_file(fs::path(DORVELIN_TEST_DATA) / "pe" / "resources64.dll", folder / "Animations.dll",
                  fs::copy_options::overwrite_existing);
    platform::SetLibraryDirectory(folder.string());
    struct Remove {
        fs::path path;
        ~Remove()
        {
            platform::SetLibraryDirectory("");
            std::error_code ignored;
            fs::remove_all(path, ignored);
        }
    } removeAfterwards{folder};

    // 7778 is a PNG and 7779 a JPEG in the library; 7777 is text there; 101 exists in both, and the
    // program's own picture wins over the library's 256 bytes.
    const unsigned png = g_engine->LoadTexture(L"7778");
    ASSERT_NE(g_engine->Entry(png), nullptr);
    EXPECT_EQ(pictures::EntryPixels(*g_engine->Entry(png)), Expected("palette8.bgra", 13, 7));
    const unsigned jpeg = g_engine->LoadTexture(L"7779");
    ASSERT_NE(g_engine->Entry(jpeg), nullptr);
    EXPECT_EQ(pictures::EntryPixels(*g_engine->Entry(jpeg)),
              pictures::ReferenceJpeg(ReadAll(Fixture("solid_10_20_30.jpg"))));
    EXPECT_TRUE(IsPlaceholder(g_engine->LoadTexture(L"7777")));
    EXPECT_TRUE(IsPlaceholder(g_engine->LoadTexture(L"9999")));
    EXPECT_EQ(g_engine->Entry(g_engine->LoadTexture(kDoneButton))->imageRect, (RECT{0, 0, 113, 64}));
}

TEST_F(TextureTable, OtherNamesAreFilePathsDecodedAsPngThenJpeg)
{
    const fs::path dir = pictures::OutputDir("texture-table-" + std::to_string(getpid()));
    const Bytes png = ReadAll(Fixture("rgba16_adam7.png"));
    const fs::path cyrillic = dir / "Лето.png";
    pictures::WriteAll(cyrillic, png);
    const fs::path truncated = dir / "truncated.png";
    pictures::WriteAll(truncated, std::span(png).first(png.size() / 2));
    const fs::path jpegNamedPng = dir / "picture.png";   // the content decides, not the name
    pictures::WriteAll(jpegNamedPng, ReadAll(Fixture("pattern.jpg")));

    const Image adam7 = Expected("rgba16_adam7.bgra", 13, 11);
    const Image pattern = pictures::ReferenceJpeg(ReadAll(Fixture("pattern.jpg")));
    struct Case {
        fs::path path;
        std::optional<Image> image;   // none: the placeholder
    };
    for (const Case& c : {Case{Fixture("rgba16_adam7.png"), adam7},
                          {cyrillic, adam7},
                          {Fixture("pattern.jpg"), pattern},
                          {jpegNamedPng, pattern},
                          {truncated, std::nullopt},
                          {dir / "missing.png", std::nullopt},
                          {dir, std::nullopt},
                          {Fixture("rgba16_adam7.bgra"), std::nullopt}}) {
        SCOPED_TRACE(c.path.string());
        const unsigned slot = g_engine->LoadTexture(Wide(c.path));
        ASSERT_NE(g_engine->Entry(slot), nullptr);
        if (c.image) {
            EXPECT_EQ(pictures::EntryPixels(*g_engine->Entry(slot)), *c.image);
        } else {
            EXPECT_TRUE(IsPlaceholder(slot));
        }
    }
    fs::remove_all(dir);
}

TEST_F(TextureTable, DamagedDataInMemoryIsTriedAsJpegAndThenGetsThePlaceholder)
{
    const Bytes png = ReadAll(Fixture("palette4_trns.png"));
    testing::internal::CaptureStderr();
    const unsigned slot = g_engine->LoadTextureFromMemory(L"damaged", png.data(), png.size() - 10);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(IsPlaceholder(slot));
    // One line from each decoder: PNG failed on the truncated stream, then JPEG on the same data.
    EXPECT_NE(err.find("libpng error"), std::string::npos) << err;
    EXPECT_EQ(err.find("libpng error"), err.rfind("libpng error")) << err;
    EXPECT_NE(err.find("libjpeg error"), std::string::npos) << err;
    EXPECT_TRUE(IsPlaceholder(g_engine->LoadTextureFromMemory(L"nothing", nullptr, 0)));
    // A placeholder is an ordinary entry: drawn, counted and released like any other.
    EXPECT_EQ(g_engine->LoadTextureFromMemory(L"damaged", png.data(), png.size()), slot);
    EXPECT_EQ(g_engine->Entry(slot)->refCount, 2);
    const auto frame = DrawFrame([&] { g_engine->DrawTexture(slot, RECT{0, 0, 16, 16}, nullptr, 0xFFFFFFFF, 0.0f); });
    EXPECT_EQ(frame.At(1, 1), IMResourceManager::kPlaceholderColour);
    EXPECT_EQ(frame.At(5, 1), 0xFF000000u);
}

TEST_F(TextureTable, ExhaustedVideoMemoryEvictsTheBackgroundFirstAndWaitsInSystemMemoryWhenNothingIsLeft)
{
    ASSERT_EQ(g_engine->FindTexture(L"DefaultBackGround"), 0u);
    const Image background = pictures::EntryPixels(*g_engine->Entry(0));
    platform::headless::SetVideoMemoryBudget(platform::headless::VideoMemoryInUse());
    const unsigned slot = g_engine->LoadTexture(kDoneButton);
    ASSERT_LT(slot, g_engine->SlotCount());
    EXPECT_EQ(g_engine->Entry(0)->texture, nullptr);   // dropped, its copy kept
    EXPECT_NE(g_engine->Entry(1)->texture, nullptr);
    // Drawing the background brings it back, dropping others in its turn.
    const auto frame = DrawFrame([&] { g_engine->DrawTexture(0, RECT{0, 0, 800, 600}, nullptr, 0xFFFFFFFF, 0.0f); });
    EXPECT_NE(g_engine->Entry(0)->texture, nullptr);
    EXPECT_EQ(frame.At(400, 300), pictures::PixelAt(background, 400, 300));
    EXPECT_EQ(frame.At(13, 577), pictures::PixelAt(background, 13, 577));

    // With no room and nothing to drop, loading does not fail for good: each picture (a placeholder for
    // one that does not decode) is kept in system memory and reaches the device when there is room.
    platform::headless::SetVideoMemoryBudget(0);
    const std::span<const std::uint8_t> data = platform::FindEmbeddedResource(L"ExitButton");
    const unsigned waiting[] = {g_engine->LoadTexture(kDoneButtonHover), g_engine->LoadTexture(L"no-such-file.png"),
                                g_engine->LoadTextureFromMemory(L"another", data.data(), data.size())};
    for (const unsigned s : waiting) {
        ASSERT_LT(s, g_engine->SlotCount());
        EXPECT_EQ(g_engine->Entry(s)->texture, nullptr) << s;
    }
    EXPECT_EQ(g_engine->FindTexture(kDoneButtonHover), waiting[0]);
    for (unsigned i = 0; i < g_engine->SlotCount(); ++i)
        if (const TextureEntry* e = g_engine->Entry(i)) {
            EXPECT_TRUE(e->texture || e->HasCopy()) << i;
        }
    platform::headless::SetVideoMemoryBudget(-1);
    const Image exit = pictures::EntryPixels(*g_engine->Entry(waiting[2]));
    const auto later = DrawFrame([&] {
        g_engine->DrawTexture(waiting[2], RECT{0, 0, 21, 21}, nullptr, 0xFFFFFFFF, 0.0f);
    });
    EXPECT_NE(g_engine->Entry(waiting[2])->texture, nullptr);
    EXPECT_EQ(later.At(10, 10), pictures::PixelAt(exit, 10, 10));
    const auto placeholder = DrawFrame([&] {
        g_engine->DrawTexture(waiting[1], RECT{0, 0, 16, 16}, nullptr, 0xFFFFFFFF, 0.0f);
    });
    EXPECT_EQ(placeholder.At(1, 1), IMResourceManager::kPlaceholderColour);
}

TEST_F(TextureTable, AfterDeviceLossEveryEntryComesBackInItsOwnFormat)
{
    // A video-style texture without alpha, over an opaque white one: if it came back with its zero fourth
    // byte read as alpha it would vanish and show the white.
    const unsigned white = MakeSolidTexture(L"white", 8, 8, 0xFFFFFFFF);
    const unsigned video = g_engine->CreateBlankTexture(L"video", 8, 8, D3DFMT_X8R8G8B8);
    ASSERT_LT(video, g_engine->SlotCount());
    platform::headless::LoseDevice();
    ASSERT_TRUE(g_engine->IsDeviceLost());
    ASSERT_TRUE(g_engine->RestoreDevice());
    for (unsigned i = 0; i < g_engine->SlotCount(); ++i)
        if (const TextureEntry* e = g_engine->Entry(i)) {
            EXPECT_EQ(e->texture, nullptr) << i;
        }

    const RECT r{0, 0, 8, 8};
    const auto frame = DrawFrame([&] {
        g_engine->DrawTexture(white, r, nullptr, 0xFFFFFFFF, 0.0f);
        g_engine->DrawTexture(video, r, nullptr, 0xFFFFFFFF, 0.0f);
        g_engine->DrawTexture(g_engine->FindTexture(L"EscButton"), RECT{100, 100, 137, 125}, nullptr, 0xFFFFFFFF, 0.0f);
    });
    D3DSURFACE_DESC desc;
    g_engine->Entry(video)->texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(frame.At(3, 3), 0xFF000000u);
    const Image esc = EmbeddedPng(L"EscButton");
    EXPECT_EQ(frame.At(100, 100), pictures::PixelAt(esc, 0, 0));
    EXPECT_EQ(frame.At(136, 124), pictures::PixelAt(esc, 36, 24));
    EXPECT_EQ(frame.At(118, 112), pictures::PixelAt(esc, 18, 12));
}

// Writing a region of a large texture (one whose pixels sit at an offset in their storage) hands out the
// region's top-left texel with the texture's pitch, and uploads it without disturbing the texels around it.
TEST_F(TextureTable, WritingARegionChangesOnlyThatRegion)
{
    const unsigned slot = MakeSolidTexture(L"large", 256, 256, 0xFFFFFFFF);
    ASSERT_LT(slot, g_engine->SlotCount());
    const RECT region{16, 8, 48, 40};
    int pitch = 0;
    g_engine->WritePixels(
        slot,
        [&](std::uint8_t* bits, int rowPitch, int) {
            pitch = rowPitch;
            for (int y = 0; y < region.bottom - region.top; ++y)
                for (int x = 0; x < region.right - region.left; ++x) {
                    const std::uint32_t red = 0xFFFF0000u;
                    std::memcpy(bits + y * rowPitch + x * 4, &red, 4);
                }
        },
        &region);
    EXPECT_EQ(pitch, 256 * 4);
    const auto frame = DrawFrame([&] { g_engine->DrawTexture(slot, RECT{0, 0, 256, 256}, nullptr, 0xFFFFFFFF, 0.0f); });
    const struct {
        int x, y;
        std::uint32_t colour;
    } probes[] = {{16, 8, 0xFFFF0000u},  {47, 39, 0xFFFF0000u}, {15, 8, 0xFFFFFFFFu},    {16, 7, 0xFFFFFFFFu},
                  {48, 39, 0xFFFFFFFFu}, {47, 40, 0xFFFFFFFFu}, {255, 255, 0xFFFFFFFFu}, {0, 0, 0xFFFFFFFFu}};
    for (const auto& p : probes)
        EXPECT_EQ(frame.At(p.x, p.y), p.colour) << p.x << "," << p.y;
}

// What WritePixels wrote lives only in the device texture until it is dropped; a device loss, an eviction
// and a write while the device is lost must all still show the last pixels written, as must the copy that
// hit testing reads. Also for a writer that overwrites its region whole, whose texture of its own then hands
// out the renderer's memory instead of a copy (a small one stays in the shared atlas).
TEST_F(TextureTable, WrittenPixelsSurviveDropsAndWritesWhileLost)
{
    using Write = IMResourceManager::PixelWrite;
    const struct {
        int size;
        Write how;
    } cases[] = {{16, Write::Some}, {16, Write::Whole}, {256, Write::Some}, {256, Write::Whole}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + (c.how == Write::Whole ? " whole" : " some"));
        const RECT region{4, 4, 12, 12};
        auto fill = [&](unsigned slot, std::uint32_t colour) {
            g_engine->WritePixels(
                slot,
                [&](std::uint8_t* bits, int rowPitch, int) {
                    for (int y = 0; y < region.bottom - region.top; ++y)
                        for (int x = 0; x < region.right - region.left; ++x)
                            std::memcpy(bits + y * rowPitch + x * 4, &colour, 4);
                },
                &region, c.how);
        };
        auto shown = [&](unsigned slot) {
            const auto frame = DrawFrame([&] {
                g_engine->DrawTexture(slot, RECT{0, 0, c.size, c.size}, nullptr, 0xFFFFFFFF, 0.0f);
            });
            return std::pair{frame.At(5, 5), frame.At(2, 2)};
        };
        const std::wstring name = L"written" + std::to_wstring(c.size) + (c.how == Write::Whole ? L"w" : L"s");
        const unsigned slot = MakeSolidTexture(name, c.size, c.size, 0xFFFFFFFF);
        ASSERT_LT(slot, g_engine->SlotCount());

        fill(slot, 0xFFFF0000u);
        EXPECT_EQ(shown(slot), (std::pair{0xFFFF0000u, 0xFFFFFFFFu}));
        g_engine->SyncCopy(slot);
        std::uint32_t copied = 0;
        const TextureEntry* entry = g_engine->Entry(slot);
        std::memcpy(&copied, entry->sysCopy.data() + 5 * entry->sysPitch + 5 * 4, 4);
        EXPECT_EQ(copied, 0xFFFF0000u);
        int alpha = -1;
        EXPECT_TRUE(g_engine->AlphaAt(slot, 5, 5, alpha));
        EXPECT_EQ(alpha, 0xFF);

        fill(slot, 0xFF00FF00u);
        platform::headless::LoseDevice();
        ASSERT_TRUE(g_engine->IsDeviceLost());
        ASSERT_TRUE(g_engine->RestoreDevice());
        EXPECT_EQ(shown(slot), (std::pair{0xFF00FF00u, 0xFFFFFFFFu}));

        fill(slot, 0xFF0000FFu);
        g_engine->DropTexture(slot);   // as an eviction does
        EXPECT_EQ(shown(slot), (std::pair{0xFF0000FFu, 0xFFFFFFFFu}));

        platform::headless::LoseDevice();
        ASSERT_TRUE(g_engine->IsDeviceLost());
        fill(slot, 0xFFFFFF00u);
        ASSERT_TRUE(g_engine->RestoreDevice());
        EXPECT_EQ(shown(slot), (std::pair{0xFFFFFF00u, 0xFFFFFFFFu}));
        g_engine->Release(slot);
    }
}

// A picture smaller than its texture has its last column and row repeated just beyond it, so a filtered
// draw (a scaled picture, or the frame scaled to a larger display) blends its edge with itself and not
// with the undefined padding, which showed as seams along glyphs and pictures.
TEST_F(TextureTable, EveryPictureRepeatsItsEdgeJustBeyondItself)
{
    const auto texel = [](const TextureEntry& e, int x, int y) {
        std::uint32_t p = 0;
        std::memcpy(&p, e.sysCopy.data() + static_cast<std::size_t>(y) * e.sysPitch + static_cast<std::size_t>(x) * 4,
                    4);
        return p;
    };
    for (const wchar_t* name : {L"EscButton", L"SliderSliderVertical", L"EditBarKaretka"}) {
        SCOPED_TRACE(fs::path(name).string());
        const unsigned slot = g_engine->FindTexture(name);
        g_engine->SyncCopy(slot);
        const TextureEntry* e = g_engine->Entry(slot);
        ASSERT_NE(e, nullptr);
        ASSERT_TRUE(e->HasCopy());
        const int w = e->imageRect.right, h = e->imageRect.bottom;
        if (w < e->texWidth) {
            for (int y = 0; y < h; ++y)
                ASSERT_EQ(texel(*e, w, y), texel(*e, w - 1, y)) << "row " << y;
        }
        ASSERT_LT(h, e->texHeight);
        for (int x = 0; x < std::min(w + 1, e->texWidth); ++x)
            ASSERT_EQ(texel(*e, x, h), texel(*e, x, h - 1)) << "column " << x;
    }
}
