// One font of the engine's font table: the request it was made for, its text metrics, and the
// per-character answers of the font queries, each asked of the graphics interface once.
#pragma once

#include "platform/text/Gdi.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct FontRecord {
    FontRecord() = default;
    ~FontRecord();
    FontRecord(const FontRecord&) = delete;
    FontRecord& operator=(const FontRecord&) = delete;

    // Size of every outline buffer: an outline larger than this is refused by GetGlyphOutlineW.
    static constexpr DWORD kOutlineBufferSize = 16352;

    std::wstring face;
    int size = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    TEXTMETRICW metrics;
    std::map<wchar_t, ABC> abcCache;
    std::map<wchar_t, GLYPHMETRICS> glyphMetricsCache;
    std::map<wchar_t, std::vector<std::uint8_t>> outlineCache;   // each kOutlineBufferSize bytes
    std::map<wchar_t, int> outlineSizeCache;                     // bytes of outline, negative on failure
    HFONT font = nullptr;
};
