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

// A text of the screen and the columns of its box that its letters ink, left to right.
struct TextColumns {
    std::wstring text;
    RECT box;
    DWORD colour;
    std::vector<bool> inked;
};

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

    // The texts on screen, each with its box's inked columns read from the frame; a box column counts as
    // inked where any output pixel it is scaled to has the text's colour (more loosely once scaled, as the
    // scaling smooths the letters).
    std::vector<TextColumns> Columns()
    {
        const auto frame = platform::headless::ReadFrame();
        const Placement at = PlacementIn(frame);
        std::vector<TextColumns> texts;
        Walk(window, [&](IMControl* c) {
            auto* t = dynamic_cast<IMStaticPictureBase<IMTextView>*>(c);
            if (!t || Hidden(c) || t->GetText().empty() || t->GetCharTextColour(0) != kScreenTextColour)
                return;
            const RECT r = t->GetRect();
            const POINT p = Screen(t->GetParent(), r.left, r.top);
            TextColumns columns{t->GetText(), RECT{p.x, p.y, p.x + (r.right - r.left), p.y + (r.bottom - r.top)},
                                t->GetCharTextColour(0), {}};
            const RECT& b = columns.box;
            const int top = at.top + static_cast<int>(std::floor(b.top * at.scale));
            const int bottom = at.top + static_cast<int>(std::ceil(b.bottom * at.scale));
            for (int x = b.left; x < b.right; ++x) {
                const int from = at.left + static_cast<int>(std::floor(x * at.scale));
                const int to = at.left + static_cast<int>(std::ceil((x + 1) * at.scale));
                bool inked = false;
                for (int ox = std::max(from, 0); ox < std::min(to, frame.width) && !inked; ++ox)
                    for (int oy = std::max(top, 0); oy < std::min(bottom, frame.height) && !inked; ++oy)
                        inked = IsInk(frame.At(ox, oy), columns.colour, at.scale > 1 ? 120 : 40);
                columns.inked.push_back(inked);
            }
            texts.push_back(std::move(columns));
        });
        return texts;
    }

    int outputWidth = 0;
    int outputHeight = 0;
};

TEST_F(ScaledDisplay, TextsKeepTheirEdgeColumnsWhenTheFrameIsScaled)
{
    const std::vector<TextColumns> unscaled = Columns();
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
        const std::vector<TextColumns> scaled = Columns();
        ASSERT_EQ(scaled.size(), unscaled.size());
        for (std::size_t i = 0; i < scaled.size(); ++i) {
            const TextColumns& want = unscaled[i];
            const TextColumns& got = scaled[i];
            ASSERT_EQ(got.text, want.text);
            // Uninked columns before the first inked one, and after the last.
            const auto first = [](const std::vector<bool>& v) { return std::ranges::find(v, true) - v.begin(); };
            const auto last = [](const std::vector<bool>& v) {
                return std::find(v.rbegin(), v.rend(), true) - v.rbegin();
            };
            // Thin strokes inside a word blur when scaled; its first and last letters must not lose a column.
            EXPECT_LE(first(got.inked), first(want.inked)) << platform::WideToUtf8(want.text);
            EXPECT_LE(last(got.inked), last(want.inked)) << platform::WideToUtf8(want.text) << ": a column short";
        }
    }
}
