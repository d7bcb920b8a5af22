// Theora decoding over libogg and the legacy theora_* interface, fed from memory in chunks of at most
// 8192 bytes. Each shown frame costs one texture swap; its successor is decoded and converted right after,
// so it is ready when it falls due.
#include "media/IMTheoraView.h"

#include "graphics/IMResourceManager.h"
#include "media/YCbCrToBgrx.h"
#include "platform/resources/EmbeddedResources.h"
#include "platform/resources/ModuleResources.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <stdexcept>

namespace {

constexpr std::int32_t kChunkBytes = 8192;
// Larger frames cannot be made into textures; a header claiming one is damaged.
constexpr ogg_uint32_t kMaxFrameSide = 4096;

// Numbers the frame textures of every view apart; grows by one with each opened view.
int g_frameTextureCounter = 0;

[[noreturn]] void Fail(const char* message)
{
    throw std::runtime_error(message);
}

}

IMTheoraView::IMTheoraView()
{
    std::memset(&stream, 0, sizeof stream);
    std::memset(&page, 0, sizeof page);
    std::memset(&packet, 0, sizeof packet);
    std::memset(&decoder, 0, sizeof decoder);
    std::memset(&frame, 0, sizeof frame);
    InitStreams();
}

IMTheoraView::~IMTheoraView()
{
    ReleaseFrameTextures();
    ClearStreams();
}

void IMTheoraView::InitStreams()
{
    ogg_sync_init(&sync);
    theora_info_init(&info);
    theora_comment_init(&comment);
    haveStream = false;
}

void IMTheoraView::ClearStreams()
{
    if (haveDecoder)
        theora_clear(&decoder);
    haveDecoder = false;
    std::memset(&decoder, 0, sizeof decoder);
    theora_comment_clear(&comment);
    theora_info_clear(&info);
    ogg_sync_clear(&sync);
    ogg_stream_clear(&stream);
    haveStream = false;
    std::memset(&page, 0, sizeof page);
    std::memset(&packet, 0, sizeof packet);
    std::memset(&frame, 0, sizeof frame);
}

void IMTheoraView::ReleaseFrameTextures()
{
    if (!haveTextures)
        return;
    haveTextures = false;
    if (g_engine) {
        g_engine->Release(static_cast<unsigned>(frontSlot));
        g_engine->Release(static_cast<unsigned>(backSlot));
    }
}

// ---------------------------------------------------------------------------------------------
// Opening

bool IMTheoraView::OpenResource(int number)
{
    HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(static_cast<std::uintptr_t>(number)), RT_RCDATA);
    if (!resource)
        return false;
    const void* bytes = LockResource(LoadResource(nullptr, resource));
    const DWORD length = SizeofResource(nullptr, resource);
    if (!bytes || length == 0 || length > static_cast<DWORD>(INT32_MAX))
        return false;
    Open(bytes, static_cast<std::int32_t>(length));
    return true;
}

bool IMTheoraView::OpenNamed(const std::wstring& name)
{
    const auto bytes = platform::FindEmbeddedResource(name);
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT32_MAX))
        return false;
    Open(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    return true;
}

void IMTheoraView::Open(const void* bytes, std::int32_t length)
{
    // A second Open starts from scratch; the frames of the first stream are gone.
    if (haveTextures || readPos > 0) {
        readyEvent = false;
        if (hasTexture && g_engine)
            g_engine->Release(static_cast<unsigned>(texture));
        hasTexture = false;
        ReleaseFrameTextures();
        ClearStreams();
        InitStreams();
        currentFrame = 0;
        lastFrame = INT_MAX;
        knownFrames = 0;
        requestedFrame = 0;
    }
    data = static_cast<const std::uint8_t*>(bytes);
    size = data ? std::max<std::int32_t>(length, 0) : 0;
    readPos = 0;
    decodedFrame = 0;
    ParseHeaders();

    if (!g_engine)
        Fail("error during CreateBlankTexture");
    // The picture may sit at an offset inside the coded frame; the textures reach to its far corner.
    const int width = static_cast<int>(info.offset_x + info.frame_width);
    const int height = static_cast<int>(info.offset_y + info.frame_height);
    const std::wstring number = std::to_wstring(g_frameTextureCounter);
    const unsigned first = g_engine->CreateBlankTexture(L"IMTheoraView1" + number, width, height, D3DFMT_X8R8G8B8);
    const unsigned second = g_engine->CreateBlankTexture(L"IMTheoraView2" + number, width, height, D3DFMT_X8R8G8B8);
    ++g_frameTextureCounter;
    if (first >= g_engine->SlotCount() || second >= g_engine->SlotCount()) {
        if (first < g_engine->SlotCount())
            g_engine->Release(first);
        if (second < g_engine->SlotCount())
            g_engine->Release(second);
        Fail("error during CreateBlankTexture");
    }
    frontSlot = static_cast<std::int32_t>(first);
    backSlot = static_cast<std::int32_t>(second);
    haveTextures = true;

    pictureRect = RECT{static_cast<LONG>(info.offset_x), static_cast<LONG>(info.offset_y), width, height};
    SetTexture(frontSlot);
    SetSourceRect(pictureRect);
    pitch = g_engine->GetPitch(static_cast<unsigned>(frontSlot));

    // Frame 0 goes into the back texture, to be swapped in when it is first shown.
    decodedFrame = -1;
    if (!NextPacket()) {
        // No frame at all: nothing to show, and an animation of the view ends at once.
        currentFrame = 0;
        lastFrame = decodedFrame;
        g_engine->Release(static_cast<unsigned>(texture));
        hasTexture = false;
        SetDirty(true);
        return;
    }
    DecodePacket();
    decodedFrame += 1;
    knownFrames = std::max(knownFrames, decodedFrame + 1);
    WriteFrame(static_cast<unsigned>(backSlot));
    readyEvent = true;
    // Frame 0 is on show from the start: the front texture holds only the zeros it was made with, and
    // showing it until frame 1 falls due puts a black picture on screen.
    ShowFrame(0);
}

// ---------------------------------------------------------------------------------------------
// Reading

std::int32_t IMTheoraView::ReadChunk()
{
    const std::int32_t count = std::min(kChunkBytes, size - readPos);
    if (count <= 0)
        return 0;
    char* buffer = ogg_sync_buffer(&sync, count);
    if (!buffer)
        return 0;
    std::memcpy(buffer, data + readPos, static_cast<std::size_t>(count));
    ogg_sync_wrote(&sync, count);
    readPos += count;
    return count;
}

// The next whole page already in `sync`; bytes skipped to regain page sync are passed over.
bool IMTheoraView::NextPage()
{
    for (;;) {
        const int result = ogg_sync_pageout(&sync, &page);
        if (result > 0)
            return true;
        if (result == 0)
            return false;
    }
}

// The next packet of the Theora stream, reading and feeding pages as needed; false at the end of the data.
bool IMTheoraView::NextPacket()
{
    if (!haveStream)
        return false;
    for (;;) {
        const int result = ogg_stream_packetout(&stream, &packet);
        if (result > 0)
            return true;
        if (result < 0)
            continue;   // a gap left by lost or damaged pages: the packets after it still play
        while (!NextPage()) {
            if (ReadChunk() == 0)
                return false;
        }
        // Pages of other logical streams (audio) are refused here and so dropped.
        ogg_stream_pagein(&stream, &page);
    }
}

void IMTheoraView::ParseHeaders()
{
    int headers = 0;
    // Beginning-of-stream pages: find the Theora stream among the logical streams.
    bool beginning = true;
    while (beginning) {
        if (ReadChunk() == 0)
            Fail("eof searched, terminate...");
        while (NextPage()) {
            if (!ogg_page_bos(&page)) {
                if (haveStream)
                    ogg_stream_pagein(&stream, &page);
                beginning = false;
                break;
            }
            ogg_stream_state test;
            if (ogg_stream_init(&test, ogg_page_serialno(&page)) != 0)
                Fail("error during ogg_stream_init");
            if (ogg_stream_pagein(&test, &page) != 0) {
                ogg_stream_clear(&test);
                Fail("error during ogg_stream_pagein");
            }
            const int got = ogg_stream_packetout(&test, &packet);
            if (got == -1) {
                ogg_stream_clear(&test);
                Fail("error during ogg_stream_packetout");
            }
            if (!haveStream && got > 0 && theora_decode_header(&info, &comment, &packet) >= 0) {
                ogg_stream_clear(&stream);
                stream = test;
                haveStream = true;
                headers = 1;
            } else {
                ogg_stream_clear(&test);
            }
        }
    }
    // The comment and setup headers.
    while (headers < 3) {
        int got = 0;
        while (headers < 3 && haveStream && (got = ogg_stream_packetout(&stream, &packet)) != 0) {
            if (got < 0)
                Fail("error during ogg_stream_packetout");
            if (theora_decode_header(&info, &comment, &packet) != 0)
                Fail("error during theora_decode_header (corrupt stream)");
            ++headers;
        }
        if (headers == 3)
            break;
        if (NextPage()) {
            if (haveStream)
                ogg_stream_pagein(&stream, &page);
        } else if (ReadChunk() == 0) {
            Fail("eof searched. terminate...");
        }
    }
    if (info.width == 0 || info.height == 0 || info.width > kMaxFrameSide || info.height > kMaxFrameSide ||
        info.offset_x + info.frame_width > info.width || info.offset_y + info.frame_height > info.height)
        Fail("error during theora_decode_header (corrupt stream)");
    if (theora_decode_init(&decoder, &info) != 0) {
        std::memset(&decoder, 0, sizeof decoder);
        Fail("error during theora_decode_init");
    }
    haveDecoder = true;
}

void IMTheoraView::DecodePacket()
{
    if (theora_decode_packetin(&decoder, &packet) == OC_BADPACKET)
        Fail("error during theora_decode_packetin...");
    if (theora_decode_YUVout(&decoder, &frame) != 0)
        Fail("error during theora_decode_YUVout...");
}

// ---------------------------------------------------------------------------------------------
// Showing and decoding ahead

void IMTheoraView::ShowFrame(int n)
{
    if (!readyEvent) {
        // Nothing was prepared (no frames, or decoding failed): the number moves on, the picture does not.
        currentFrame = n;
        return;
    }
    readyEvent = false;
    currentFrame = n;
    requestedFrame = n;
    SetTexture(backSlot);
    SetSourceRect(pictureRect);
    if (requestedFrame < INT_MAX)
        requestedFrame += 1;
    std::swap(frontSlot, backSlot);
    goEvent = true;
    DecodeAhead();
}

void IMTheoraView::DecodeAhead()
{
    assert(goEvent);
    goEvent = false;
    if (requestedFrame < decodedFrame) {
        Restart();
        decodedFrame = -1;
    }
    // The last frame itself is decoded too once the end is known, so a second run shows it again.
    while (decodedFrame < requestedFrame && requestedFrame <= lastFrame) {
        if (!NextPacket()) {
            lastFrame = decodedFrame;
            break;
        }
        DecodePacket();
        decodedFrame += 1;
        knownFrames = std::max(knownFrames, decodedFrame + 1);
    }
    if (decodedFrame == requestedFrame)
        WriteFrame(static_cast<unsigned>(backSlot));
    readyEvent = true;
}

void IMTheoraView::Restart()
{
    ClearStreams();
    readPos = 0;
    InitStreams();
    ParseHeaders();
}

// Converts `frame` straight into the texture, or into its system-memory copy while the device is lost or
// the texture dropped; the table keeps the copy able to bring the frame back after a device loss.
void IMTheoraView::WriteFrame(unsigned slot)
{
    TextureEntry* entry = g_engine ? g_engine->Entry(slot) : nullptr;
    if (!entry)
        return;
    const int width = std::min(frame.y_width, entry->texWidth);
    const int rows = std::min(frame.y_height, entry->texHeight);
    if (width <= 0 || rows <= 0)
        return;
    // Only the coded picture changes; locking just it keeps the upload to its size, not the whole texture's.
    const RECT picture{0, 0, width, rows};
    g_engine->WritePixels(
        slot, [&](std::uint8_t* bits, int rowPitch, int) { ConvertYCbCrToBgrx(frame, bits, rowPitch, width, rows); },
        &picture, IMResourceManager::PixelWrite::Whole);
}
