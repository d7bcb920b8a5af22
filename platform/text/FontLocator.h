// Finds the font file for a requested face and style through fontconfig, the system's font mapper.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct FontRequest {
    std::wstring face;   // empty: the system's default sans-serif face
    int weight = 400;    // OpenType weight class, 1..1000
    bool italic = false;
    bool russian = false;   // prefer faces that cover Russian
};

struct FontLocation {
    std::string file;
    int index = 0;                     // face index inside the file
    std::string family;                // family name of the face found
    bool embolden = false;             // the face lacks the requested weight: thicken outlines
    bool hasMatrix = false;            // the face lacks the requested slant: shear outlines by `matrix`
    double matrix[4] = {1, 0, 0, 1};   // xx, xy, yx, yy
};

inline constexpr const char* kFallbackFamily = "DejaVu Sans";

// The face fontconfig chooses for `request`. When the requested family plays no part in the choice
// (the system knows no face by that name or alias), the fallback family is looked up instead.
// Empty only when fontconfig yields no font file at all.
std::optional<FontLocation> LocateFont(const FontRequest& request);

// Text in UTF-8 from wide characters holding UTF-16 code units (or whole code points); unpaired
// surrogates become U+FFFD.
std::string Utf8FromWide(std::wstring_view text);

}
