/* Writes a small Ogg Theora test stream whose picture sits at a chosen offset inside the coded frame, so
 * that a player can be checked for showing the picture area only. ffmpeg always places the picture at the
 * top-left, hence this tool. The picture is grey (Cb = Cr = 128) in bands: picture row r and column c get
 * luma 24 + 12 * (r / 8) + 64 * (c / 16) + 4 * frame; everything outside the picture is white (luma 235).
 * With a frame count of 0 only the three header packets are written.
 *
 * usage: band_encoder FRAME_W FRAME_H PIC_W PIC_H PIC_X PIC_Y FRAMES FPS OUTPUT */
#include <ogg/ogg.h>
#include <theora/theoraenc.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static void write_page(FILE* out, const ogg_page* page)
{
    fwrite(page->header, 1, (size_t)page->header_len, out);
    fwrite(page->body, 1, (size_t)page->body_len, out);
}

int main(int argc, char** argv)
{
    if (argc != 10) {
        fprintf(stderr, "usage: %s FRAME_W FRAME_H PIC_W PIC_H PIC_X PIC_Y FRAMES FPS OUTPUT\n", argv[0]);
        return 2;
    }
    const int fw = atoi(argv[1]), fh = atoi(argv[2]);
    const int pw = atoi(argv[3]), ph = atoi(argv[4]);
    const int px = atoi(argv[5]), py = atoi(argv[6]);
    const int frames = atoi(argv[7]), fps = atoi(argv[8]);
    FILE* out = fopen(argv[9], "wb");
    if (!out) {
        perror(argv[9]);
        return 1;
    }

    th_info info;
    th_info_init(&info);
    info.frame_width = (ogg_uint32_t)fw;
    info.frame_height = (ogg_uint32_t)fh;
    info.pic_width = (ogg_uint32_t)pw;
    info.pic_height = (ogg_uint32_t)ph;
    info.pic_x = (ogg_uint32_t)px;
    info.pic_y = (ogg_uint32_t)py;
    info.fps_numerator = (ogg_uint32_t)fps;
    info.fps_denominator = 1;
    info.aspect_numerator = 1;
    info.aspect_denominator = 1;
    info.colorspace = TH_CS_UNSPECIFIED;
    info.pixel_fmt = TH_PF_420;
    info.quality = 63;
    info.target_bitrate = 0;
    info.keyframe_granule_shift = 6;
    th_enc_ctx* enc = th_encode_alloc(&info);
    if (!enc) {
        fprintf(stderr, "th_encode_alloc refused the frame geometry\n");
        return 1;
    }

    ogg_stream_state os;
    ogg_stream_init(&os, 0x5eed); /* fixed serial number: the output is reproducible */
    th_comment comment;
    th_comment_init(&comment);
    ogg_packet op;
    ogg_page og;
    int first = 1;
    while (th_encode_flushheader(enc, &comment, &op) > 0) {
        ogg_stream_packetin(&os, &op);
        if (first) {
            /* The identification header alone on the first page, as players expect. */
            while (ogg_stream_flush(&os, &og))
                write_page(out, &og);
            first = 0;
        }
    }
    while (ogg_stream_flush(&os, &og))
        write_page(out, &og);

    unsigned char* planes[3];
    th_ycbcr_buffer buf;
    for (int i = 0; i < 3; ++i) {
        const int w = i ? fw / 2 : fw, h = i ? fh / 2 : fh;
        planes[i] = malloc((size_t)w * (size_t)h);
        buf[i].width = w;
        buf[i].height = h;
        buf[i].stride = w;
        buf[i].data = planes[i];
    }
    memset(planes[1], 128, (size_t)(fw / 2) * (size_t)(fh / 2));
    memset(planes[2], 128, (size_t)(fw / 2) * (size_t)(fh / 2));
    for (int f = 0; f < frames; ++f) {
        for (int y = 0; y < fh; ++y)
            for (int x = 0; x < fw; ++x) {
                const int r = y - py, c = x - px;
                const int inside = r >= 0 && r < ph && c >= 0 && c < pw;
                planes[0][y * fw + x] = (unsigned char)(inside ? 24 + 12 * (r / 8) + 64 * (c / 16) + 4 * f : 235);
            }
        if (th_encode_ycbcr_in(enc, buf) != 0) {
            fprintf(stderr, "th_encode_ycbcr_in failed\n");
            return 1;
        }
        while (th_encode_packetout(enc, f == frames - 1, &op) > 0)
            ogg_stream_packetin(&os, &op);
        while (ogg_stream_pageout(&os, &og))
            write_page(out, &og);
    }
    while (ogg_stream_flush(&os, &og))
        write_page(out, &og);

    for (int i = 0; i < 3; ++i)
        free(planes[i]);
    th_comment_clear(&comment);
    th_info_clear(&info);
    th_encode_free(enc);
    ogg_stream_clear(&os);
    return fclose(out) == 0 ? 0 : 1;
}
