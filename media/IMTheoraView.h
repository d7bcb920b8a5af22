// A texture view that plays an Ogg Theora stream held in memory, one frame at a time on request: the
// frame asked for is swapped in from the texture it was decoded into ahead of time, and the next one is
// decoded into the texture that went out of sight.
#pragma once

#include "gui/IMTextureView.h"
#include "media/IMAnimationView.h"

#include <ogg/ogg.h>
#include <theora/theora.h>

#include <climits>
#include <cstdint>
#include <string>

class IMTheoraView : public IMTextureView, public IMAnimationView {
public:
    IMTheoraView();
    ~IMTheoraView() override;

    // Attaches `size` bytes at `data` (not copied: they must outlive the view), reads the headers, makes
    // the two frame textures and decodes frame 0. Raises std::runtime_error on undecodable data; the view
    // then shows nothing and has no frames. A stream without any frame opens without error and has none.
    void Open(const void* data, std::int32_t size);
    // Opens the RCDATA resource `number` of the program itself; false (and nothing opened) when the
    // program has no such resource. Decoding errors are raised as by Open.
    bool OpenResource(int number);
    // Opens the program's built-in data file with the base name `name`; false when there is none.
    bool OpenNamed(const std::wstring& name);

    void ShowFrame(int n) override;
    int GetFrame() override { return currentFrame; }
    int GetFirstFrame() override { return firstFrame; }
    int GetLastFrame() override { return lastFrame; }
    void SetFirstFrame(int n) override { firstFrame = n; }
    void SetLastFrame(int n) override { lastFrame = n; }

    // Whether a decoded frame is ready to be shown: false before Open, for a stream without frames and
    // after a decoding error. An animation over a view without frames ends at once.
    bool HasFrames() const { return readyEvent; }
    // The picture area inside the coded frame, in texels of the frame textures.
    RECT GetPictureRect() const { return pictureRect; }
    // Highest decoded frame number + 1.
    int GetKnownFrames() const { return knownFrames; }

private:
    void InitStreams();
    void ClearStreams();
    void ReleaseFrameTextures();
    std::int32_t ReadChunk();
    bool NextPage();
    bool NextPacket();
    void ParseHeaders();
    void DecodePacket();
    void DecodeAhead();
    void Restart();
    void WriteFrame(unsigned slot);

    ogg_stream_state stream;
    ogg_sync_state sync;
    ogg_page page;
    ogg_packet packet;
    theora_comment comment;
    theora_info info;
    theora_state decoder;
    yuv_buffer frame;
    std::int32_t pitch = 0;
    const std::uint8_t* data = nullptr;
    std::int32_t size = 0;
    std::int32_t readPos = 0;
    std::int32_t currentFrame = 0;
    std::int32_t lastFrame = INT_MAX;
    std::int32_t firstFrame = 0;
    std::int32_t frontSlot = 0;
    std::int32_t backSlot = 0;
    std::int32_t knownFrames = 0;
    std::int32_t decodedFrame = 0;
    std::int32_t requestedFrame = 0;
    // Hand-over marks between ShowFrame and decoding ahead. Decoding is synchronous, so they never need
    // waiting for; readyEvent is clear outside ShowFrame exactly when nothing can be shown.
    bool goEvent = false;
    bool readyEvent = false;

    bool haveStream = false;     // `stream` holds the Theora logical stream
    bool haveDecoder = false;    // `decoder` was initialised
    bool haveTextures = false;   // frontSlot and backSlot hold references
    RECT pictureRect{};
};
