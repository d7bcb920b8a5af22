// One opened Ogg Vorbis recording: where its bytes come from (memory, a module resource or a file) and the
// decoder reading 16-bit samples from it.
#pragma once

#include "platform/resources/ModuleResources.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

struct OggVorbis_File;

class CSoundSource {
public:
    // Bytes of an Ogg Vorbis file image read through the decoder's memory callbacks.
    struct MemoryReader {
        const std::uint8_t* base = nullptr;
        std::int64_t position = 0;
        std::int64_t size = 0;
    };

    // Each opener returns null, with the reason in `why`, when the bytes are missing or hold no Ogg Vorbis
    // recording.
    // An Ogg Vorbis file image in memory; `data` must outlive the source.
    static std::unique_ptr<CSoundSource> OpenMemory(const void* data, std::size_t size, std::wstring& why);
    // The RT_RCDATA resource `number` (its low 16 bits) of the program, else of "Animations.dll", which then
    // stays loaded for the life of the source. Resource recordings are shortened by ShortenedFrames.
    static std::unique_ptr<CSoundSource> OpenResource(std::uint32_t number, std::wstring& why);
    // The file `path`, read in binary mode; the source closes it.
    static std::unique_ptr<CSoundSource> OpenFile(const std::wstring& path, std::wstring& why);

    ~CSoundSource();
    CSoundSource(const CSoundSource&) = delete;
    CSoundSource& operator=(const CSoundSource&) = delete;

    // Back to the first frame; false when the decoder cannot seek.
    bool Rewind();
    // Decodes up to `bytes` bytes of little-endian signed 16-bit samples into `area`, stopping at the
    // (possibly shortened) end; returns the number of bytes written.
    std::size_t Decode(void* area, std::size_t bytes);

    int Channels() const { return channels; }
    long Rate() const { return rate; }
    int BytesPerFrame() const { return bytesPerFrame; }
    std::int64_t TotalFrames() const { return totalFrames; }

    // Frames cut from the end of a resource recording: 20 ms of its bytes per second, counted as frames.
    static std::int64_t ShortenedFrames(long rate, int channels);

private:
    CSoundSource() = default;
    // Opens the decoder over the file when there is one, else over the memory reader, and reads the
    // recording's format.
    bool OpenDecoder();

    std::FILE* file = nullptr;
    HMODULE module = nullptr;
    MemoryReader memory;
    int channels = 0;
    long rate = 0;
    int bytesPerFrame = 0;
    std::int64_t totalFrames = 0;
    std::unique_ptr<OggVorbis_File> decoder;   // null until opened
};
