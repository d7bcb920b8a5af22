// What the recorder draws over each captured frame of the instruction video: the caption band with its
// progress bar at the bottom, and the mouse pointer, which the headless frame does not show.
#pragma once

#include "platform/headless/Headless.h"

#include <cstdint>

class FrameOverlay {
public:
    // The band the captions are written into afterwards (make_instruction.sh centres them in it). It lies over
    // the empty bottom of the file manager's list and stops short of the screen's buttons, so that the screen
    // is recorded exactly as the exercise shows it.
    static constexpr int kBandLeft = 16;
    static constexpr int kBandTop = 524;
    static constexpr int kBandRight = 662;
    static constexpr int kBandBottom = 594;

    // `progress` from 0 to 1 fills the bar along the band's bottom.
    static void DrawBand(platform::headless::Frame& frame, double progress);
    // The arrow with its tip at (x, y); a held button shows as a yellow ring round the tip.
    static void DrawPointer(platform::headless::Frame& frame, double x, double y, bool pressed);
};
