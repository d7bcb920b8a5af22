// JPEG pictures through libjpeg with our own memory source manager and error manager, read from memory or
// from a file read whole first, converted to blue, green, red, alpha bytes.
#pragma once

#include "graphics/ImageDecoder.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class JpegDecoder final : public ImageDecoder {
public:
    // Reads `data`, which must outlive the decoder; nothing beyond its end is ever read.
    static std::unique_ptr<JpegDecoder> FromMemory(std::span<const std::uint8_t> data);
    // Reads the whole file at `path` into the decoder; null when it cannot be opened or read.
    static std::unique_ptr<JpegDecoder> FromFile(const std::wstring& path);

    ~JpegDecoder() override;
    JpegDecoder(const JpegDecoder&) = delete;
    JpegDecoder& operator=(const JpegDecoder&) = delete;

    bool ReadHeader() override;
    int Width() const override { return width; }
    int Height() const override { return height; }
    bool ReadPixels(std::uint8_t* bits, int pitch) override;

    // libjpeg's message for the last error, empty if none was raised.
    const std::string& LastError() const { return lastError; }

    // The libjpeg state, opaque outside the decoder's own file.
    struct Library;

private:
    JpegDecoder(std::span<const std::uint8_t> data, std::vector<std::uint8_t> owned);
    void Finish();

    std::vector<std::uint8_t> owned;   // the file's bytes when read from a file
    std::span<const std::uint8_t> data;
    std::unique_ptr<Library> library;
    enum class Stage { Fresh, HeaderRead, Spent } stage = Stage::Fresh;
    int width = 0;
    int height = 0;
    int components = 0;
    std::string lastError;
};
