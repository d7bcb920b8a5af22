// A video's first Theora stream read packet by packet with libtheora's own decoder, apart from the player, for
// tests that check the player or the built-in videos against it.
#pragma once

#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <span>

struct TheoraPackets {
    int logicalStreams = 0;   // beginning-of-stream pages read
    bool headersDecoded = false;
    th_info info{};   // a copy of the decoded headers' frame description
};

// Reads `data` page by page: the first stream's three headers are decoded, then `each(decoder, packet)` is
// called for each of its data packets until it returns false. Pages of other streams are only counted.
inline TheoraPackets ReadTheoraPackets(std::span<const std::uint8_t> data,
                                       const std::function<bool(th_dec_ctx*, ogg_packet&)>& each)
{
    TheoraPackets read;
    th_info info;
    th_info_init(&info);
    th_comment comment;
    th_comment_init(&comment);
    th_setup_info* setup = nullptr;
    th_dec_ctx* decoder = nullptr;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(data.size()));
    std::memcpy(buffer, data.data(), data.size());
    ogg_sync_wrote(&sync, static_cast<long>(data.size()));
    ogg_stream_state stream;
    bool haveStream = false;
    int headers = 0;
    bool stop = false;
    ogg_page page;
    while (!stop && ogg_sync_pageout(&sync, &page) == 1) {
        if (ogg_page_bos(&page))
            ++read.logicalStreams;
        if (!haveStream) {
            if (!ogg_page_bos(&page))
                continue;
            ogg_stream_init(&stream, ogg_page_serialno(&page));
            haveStream = true;
        }
        if (ogg_page_serialno(&page) != stream.serialno)
            continue;
        ogg_stream_pagein(&stream, &page);
        ogg_packet packet;
        while (!stop && ogg_stream_packetout(&stream, &packet) == 1) {
            if (headers < 3) {
                stop = th_decode_headerin(&info, &comment, &setup, &packet) <= 0;
                if (!stop && ++headers == 3)
                    decoder = th_decode_alloc(&info, setup);
                continue;
            }
            stop = !decoder || !each(decoder, packet);
        }
    }
    read.headersDecoded = decoder != nullptr;
    if (decoder)
        th_decode_free(decoder);
    th_setup_free(setup);
    if (haveStream)
        ogg_stream_clear(&stream);
    ogg_sync_clear(&sync);
    th_comment_clear(&comment);
    read.info = info;
    th_info_clear(&info);
    return read;
}
