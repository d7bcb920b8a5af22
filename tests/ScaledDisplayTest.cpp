// The program on a display larger than its frame, which is scaled up to fill it: the start screen's texts
// keep their letters up to their boxes' edges, as at the frame's own size.
#include "exercise/ScreenText.h"
#include "platform/TextEncoding.h"
#include "support/ExerciseProgram.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A text of the screen, and which columns and rows of its box its letters ink.
struct TextInk {
    std::wstring text;
    std::vector<bool> columns;
    std::vector<bool> rows;
};

// Uninked lines before the first inked one, and after the last.
long Before(const std::vector<bool>& lines)
{
    return std::ranges::find(lines, true) - lines.begin();
}
long After(const std::vector<bool>& lines)
{
    return std::find(lines.rbegin(), lines.rend(), true) - lines.rbegin();
}

bool IsInk(std::uint32_t pixel, DWORD colour, int tolerance)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int(pixel >> shift & 0xFF) - int(colour >> shift & 0xFF)) >= tolerance)
            return false;
    return true;
}

}

class ScaledDisplay : public ExerciseProgram {
protected:
    void BeforeProgram() override { platform::headless::SetOutputSize(outputWidth, outputHeight); }

    // Starts the program again, presenting to an output of the given size.
    void RestartOn(int width, int height)
    {
        TearDown();
        outputWidth = width;
        outputHeight = height;
        SetUp();
        Pass();
    }

    // The frame's placement in the output: scaled evenly, centred with bars on the longer side.
    struct Placement {
        double scale;
        int left, top;
    };
    static Placement PlacementIn(const platform::headless::Frame& frame)
    {
        const double scale = std::min(frame.width / 800.0, frame.height / 600.0);
        return Placement{scale, static_cast<int>(std::floor((frame.width - 800 * scale) / 2)),
                         static_cast<int>(std::floor((frame.height - 600 * scale) / 2))};
    }

    // The texts on screen in the screens' text colour, with the lines of their boxes they ink; a line of a
    // box counts as inked where any output pixel it is scaled to has the text's colour (more loosely once
    // scaled, as the scaling smooths the letters).
    std::vector<TextInk> Inks()
    {
        const auto frame = platform::headless::ReadFrame();
        const Placement at = PlacementIn(frame);
        const int tolerance = at.scale > 1 ? 150 : 40;
        // Output pixels [from, to) that logical pixels [begin, end) are scaled to along one axis.
        const auto from = [&](int begin, int offset) {
            return offset + static_cast<int>(std::floor(begin * at.scale));
        };
        const auto to = [&](int end, int offset) { return offset + static_cast<int>(std::ceil(end * at.scale)); };
        const auto inked = [&](int x0, int x1, int y0, int y1) {
            for (int x = std::max(x0, 0); x < std::min(x1, frame.width); ++x)
                for (int y = std::max(y0, 0); y < std::min(y1, frame.height); ++y)
                    if (IsInk(frame.At(x, y), kScreenTextColour, tolerance))
                        return true;
            return false;
        };
        std::vector<TextInk> texts;
        Walk(window, [&](IMControl* c) {
            auto* t = dynamic_cast<IMStaticPictureBase<IMTextView>*>(c);
            if (!t || Hidden(c) || t->GetText().empty() || t->GetCharTextColour(0) != kScreenTextColour)
                return;
            const RECT r = t->GetRect();
            const POINT p = Screen(t->GetParent(), r.left, r.top);
            const RECT b{p.x, p.y, p.x + (r.right - r.left), p.y + (r.bottom - r.top)};
            TextInk ink{t->GetText(), {}, {}};
            for (int x = b.left; x < b.right; ++x)
                ink.columns.push_back(
                    inked(from(x, at.left), to(x + 1, at.left), from(b.top, at.top), to(b.bottom, at.top)));
            for (int y = b.top; y < b.bottom; ++y)
                ink.rows.push_back(
                    inked(from(b.left, at.left), to(b.right, at.left), from(y, at.top), to(y + 1, at.top)));
            texts.push_back(std::move(ink));
        });
        return texts;
    }

    int outputWidth = 0;
    int outputHeight = 0;
};

TEST_F(ScaledDisplay, TextsKeepTheirEdgeColumnsAndRowsWhenTheFrameIsScaled)
{
    const std::vector<TextInk> unscaled = Inks();
    ASSERT_NE(Text(L"- выход"), nullptr);
    // Scales that put the legend's boxes on fractions of output pixels, with bars above or beside.
    struct Output {
        int width, height;
    };
    for (const Output output : {Output{1024, 768}, Output{1000, 750}, Output{1280, 1024}, Output{1366, 768}}) {
        SCOPED_TRACE(std::to_string(output.width) + "x" + std::to_string(output.height));
        RestartOn(output.width, output.height);
        const auto frame = platform::headless::ReadFrame();
        ASSERT_EQ(frame.width, output.width);
        ASSERT_EQ(frame.height, output.height);
        SaveFrame("start-screen-at-" + std::to_string(output.width) + "x" + std::to_string(output.height));
        const std::vector<TextInk> scaled = Inks();
        ASSERT_EQ(scaled.size(), unscaled.size());
        for (std::size_t i = 0; i < scaled.size(); ++i) {
            const TextInk& want = unscaled[i];
            const TextInk& got = scaled[i];
            ASSERT_EQ(got.text, want.text);
            SCOPED_TRACE(platform::WideToUtf8(want.text));
            // Thin strokes inside a word blur when scaled; its outer letters must not lose a column or a row.
            EXPECT_LE(Before(got.columns), Before(want.columns)) << "cut on the left";
            EXPECT_LE(After(got.columns), After(want.columns)) << "cut on the right";
            EXPECT_LE(Before(got.rows), Before(want.rows)) << "cut at the top";
            EXPECT_LE(After(got.rows), After(want.rows)) << "cut at the bottom";
        }
    }
}

TEST_F(ScaledDisplay, AFrameSentPartByPartShowsWhatTheWholeFrameWouldShow)
{
    // Scales of a whole period (1.28 = 32/25, 1.25, 1.6, 1.8), letter-boxed or not, and the frame's own size.
    struct Output {
        int width, height;
    };
    for (const Output output :
         {Output{1024, 768}, Output{1000, 750}, Output{1280, 1024}, Output{1920, 1080}, Output{800, 600}}) {
        SCOPED_TRACE(std::to_string(output.width) + "x" + std::to_string(output.height));
        RestartOn(output.width, output.height);
        // Small changes here and there: letters and the caret in the name field, a button lit and put out.
        Type("Мила");
        Press(VK_BACK);
        Type("а Ю");
        Move(Centre(Button(L"StartPopStartButton")));
        Wait(600);
        Move(POINT{5, 595});
        Wait(300);
        const auto parts = platform::headless::ReadFrame();
        // Everything drawn and sent again, as after the frame was lost.
        window->Invalidate(true);
        Pass();
        const auto whole = platform::headless::ReadFrame();
        ASSERT_EQ(parts.width, whole.width);
        ASSERT_EQ(parts.height, whole.height);
        int differing = 0;
        for (std::size_t i = 0; i < whole.pixels.size(); ++i)
            differing += parts.pixels[i] != whole.pixels[i];
        EXPECT_EQ(differing, 0) << "output pixels that differ from the frame sent whole";
        if (differing)
            SaveFrame("sent-part-by-part-" + std::to_string(output.width) + "x" + std::to_string(output.height));
    }
}
