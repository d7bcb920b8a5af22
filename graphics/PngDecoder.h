// PNG pictures through libpng, read from memory (the program's own data, a locked resource) or from a file
// through our own read callbacks, converted to blue, green, red, alpha bytes.
#pragma once

#include "graphics/ImageDecoder.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

class PngDecoder final : public ImageDecoder {
public:
    // Reads `data`, which must outlive the decoder; nothing beyond its end is ever read.
    static std::unique_ptr<PngDecoder> FromMemory(std::span<const std::uint8_t> data);
    // Reads the file at `path`; null when it cannot be opened.
    static std::unique_ptr<PngDecoder> FromFile(const std::wstring& path);

    ~PngDecoder() override;
    PngDecoder(const PngDecoder&) = delete;
    PngDecoder& operator=(const PngDecoder&) = delete;

    bool ReadHeader() override;
    int Width() const override { return width; }
    int Height() const override { return height; }
    bool ReadPixels(std::uint8_t* bits, int pitch) override;

    // libpng's message for the last error, empty if none was raised.
    const std::string& LastError() const { return lastError; }

    // The byte source and the libpng state, opaque outside the decoder's own file.
    struct Source;
    struct Library;

private:
    explicit PngDecoder(std::unique_ptr<Source> source);
    void Finish();

    std::unique_ptr<Source> source;
    std::unique_ptr<Library> library;
    enum class Stage { Fresh, HeaderRead, Spent } stage = Stage::Fresh;
    int width = 0;
    int height = 0;
    std::string lastError;
};
