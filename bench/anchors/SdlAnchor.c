/* The floor the program is measured against: a minimal SDL2 program with an 800 x 600 window and renderer.
 *   dorvelin_sdl_anchor first-frame   prints the monotonic clock (ns) once its first frame is presented
 *   dorvelin_sdl_anchor idle SECONDS  presents once, waits for events, and prints its processor time over
 *                                     SECONDS as a share of one core (percent)
 *   dorvelin_sdl_anchor blink SECONDS as idle, but every 500 ms copies a kept 800 x 600 render target to the
 *                                     screen and presents it: the least a caret blink can cost that keeps
 *                                     the rest of the frame from its last present
 *   dorvelin_sdl_anchor memory        presents a few frames and prints its peak resident memory (MB)
 *   dorvelin_sdl_anchor play SECONDS FPS W H DW DH
 *                                     a bare player on the program's kind of window (desktop-sized full
 *                                     screen, 800 x 600 logical, linear scaling): FPS times a second it writes
 *                                     a new W x H picture into a streaming texture, draws it into DW x DH in
 *                                     the middle and presents; prints its processor time over SECONDS as a
 *                                     share of one core (percent). A picture smaller than the frame is drawn
 *                                     over a kept frame, copied first where the output does not keep pixels.
 *   dorvelin_sdl_anchor play-video SECONDS FILE DW DH
 *                                     the same player showing an Ogg Theora file as it falls due, from the
 *                                     start again at its end: each frame decoded with libtheora, converted to
 *                                     RGB by SDL into the streaming texture, drawn into DW x DH and presented
 *   dorvelin_sdl_anchor desktop-first-frame
 *                                     as first-frame, on the program's kind of window
 * The renderer is chosen as the program chooses it: accelerated if SDL has one, SDL_RENDER_DRIVER decides. */
#include <SDL.h>
#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <time.h>

static double Now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

static double ProcessorSeconds(void)
{
    struct rusage u;
    getrusage(RUSAGE_SELF, &u);
    return (double)u.ru_utime.tv_sec + (double)u.ru_utime.tv_usec * 1e-6 + (double)u.ru_stime.tv_sec +
           (double)u.ru_stime.tv_usec * 1e-6;
}

/* VmHWM of this process, in MB. */
static double PeakResidentMb(void)
{
    FILE* status = fopen("/proc/self/status", "r");
    char line[256];
    double mb = -1;
    while (status && fgets(line, sizeof line, status))
        if (strncmp(line, "VmHWM:", 6) == 0)
            mb = atof(line + 6) / 1024.0;
    if (status)
        fclose(status);
    return mb;
}

static Uint32 WakeUp(Uint32 interval, void* param)
{
    (void)param;
    SDL_Event event;
    memset(&event, 0, sizeof event);
    event.type = SDL_USEREVENT;
    SDL_PushEvent(&event);
    return interval;
}

/* The program's kind of window: borderless, full screen at the desktop's size, drawn at 800 x 600 logical
 * pixels scaled (linearly) and letter-boxed to it. */
static SDL_Window* DesktopWindow(void)
{
    SDL_DisplayMode desktop;
    int w = 800, h = 600;
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
        w = desktop.w;
        h = desktop.h;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    return SDL_CreateWindow("anchor", 0, 0, w, h, SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS);
}

/* Where the player's pictures come from: prepared frames written in turn, or a Theora file decoded. */
typedef struct Source {
    int width, height, fps;
    Uint32* frames; /* two prepared pictures, or null */
    long shown;
    const unsigned char* file; /* the whole Ogg file, or null */
    long size, read;
    ogg_sync_state sync;
    ogg_stream_state stream;
    th_info info;
    th_comment comment;
    th_setup_info* setup;
    th_dec_ctx* decoder;
    int streaming;
    Uint8* planes; /* the picture's planes side by side, as SDL's IYUV has them */
} Source;

static int NextPage(Source* source, ogg_page* page)
{
    while (ogg_sync_pageout(&source->sync, page) != 1) {
        if (source->read >= source->size)
            return 0;
        const long n = source->size - source->read < 8192 ? source->size - source->read : 8192;
        memcpy(ogg_sync_buffer(&source->sync, n), source->file + source->read, (size_t)n);
        ogg_sync_wrote(&source->sync, n);
        source->read += n;
    }
    return 1;
}

/* Reads the headers from the start of the file; 0 when it holds no Theora stream. */
static int OpenTheora(Source* source)
{
    ogg_page page;
    ogg_packet packet;
    int headers = 0;
    ogg_sync_init(&source->sync);
    th_info_init(&source->info);
    th_comment_init(&source->comment);
    source->setup = NULL;
    source->streaming = 0;
    source->read = 0;
    while (headers < 3 && NextPage(source, &page)) {
        if (ogg_page_bos(&page) && !source->streaming) {
            ogg_stream_init(&source->stream, ogg_page_serialno(&page));
            source->streaming = 1;
        }
        if (!source->streaming || ogg_stream_pagein(&source->stream, &page) != 0)
            continue;
        while (headers < 3 && ogg_stream_packetout(&source->stream, &packet) > 0) {
            if (th_decode_headerin(&source->info, &source->comment, &source->setup, &packet) <= 0)
                return 0;
            ++headers;
        }
    }
    if (headers < 3)
        return 0;
    source->decoder = th_decode_alloc(&source->info, source->setup);
    source->width = (int)source->info.pic_width;
    source->height = (int)source->info.pic_height;
    source->fps = source->info.fps_denominator ? (int)(source->info.fps_numerator / source->info.fps_denominator) : 25;
    return source->decoder != NULL;
}

static void CloseTheora(Source* source)
{
    th_decode_free(source->decoder);
    th_setup_free(source->setup);
    th_comment_clear(&source->comment);
    th_info_clear(&source->info);
    ogg_stream_clear(&source->stream);
    ogg_sync_clear(&source->sync);
}

/* Decodes the next frame into the IYUV planes; from the start again at the end of the file. */
static int DecodeNext(Source* source)
{
    for (int again = 0; again < 2; ++again) {
        ogg_packet packet;
        ogg_page page;
        for (;;) {
            if (ogg_stream_packetout(&source->stream, &packet) > 0) {
                if (th_decode_packetin(source->decoder, &packet, NULL) != 0)
                    continue;
                th_ycbcr_buffer yuv;
                th_decode_ycbcr_out(source->decoder, yuv);
                const int w = source->width, h = source->height;
                const int x = (int)source->info.pic_x, y = (int)source->info.pic_y;
                Uint8* out = source->planes;
                for (int plane = 0; plane < 3; ++plane) {
                    const int shift = plane == 0 ? 0 : 1;
                    for (int row = 0; row < h >> shift; ++row) {
                        memcpy(out, yuv[plane].data + (long)((y >> shift) + row) * yuv[plane].stride + (x >> shift),
                               (size_t)(w >> shift));
                        out += w >> shift;
                    }
                }
                return 1;
            }
            if (!NextPage(source, &page))
                break;
            ogg_stream_pagein(&source->stream, &page);
        }
        CloseTheora(source);
        if (!OpenTheora(source))
            return 0;
    }
    return 0;
}

static void WritePicture(Source* source, void* bits, int pitch)
{
    const int w = source->width, h = source->height;
    if (source->file) {
        if (DecodeNext(source))
            SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_IYUV, source->planes, w, SDL_PIXELFORMAT_RGB888, bits, pitch);
        return;
    }
    const Uint32* from = source->frames + (size_t)(source->shown % 2) * w * h;
    for (int y = 0; y < h; ++y)
        memcpy((char*)bits + (size_t)y * pitch, from + (size_t)y * w, (size_t)w * 4);
}

static int Play(SDL_Renderer* renderer, double seconds, Source* source, int dw, int dh)
{
    SDL_RendererInfo info;
    SDL_GetRendererInfo(renderer, &info);
    const int w = source->width, h = source->height;
    const int keepsPixels = strcmp(info.name, "software") == 0;
    const int partial = dw < 800 || dh < 600;
    SDL_Texture* picture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, w, h);
    SDL_Texture* kept =
        partial ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 800, 600) : NULL;
    if (!picture || (partial && !kept)) {
        fprintf(stderr, "%s\n", SDL_GetError());
        return 1;
    }
    if (kept)
        SDL_SetTextureBlendMode(kept, SDL_BLENDMODE_NONE);
    SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_NONE);
    const SDL_Rect at = {(800 - dw) / 2, (600 - dh) / 2, dw, dh};
    SDL_Delay(1000);
    SDL_Event event;
    while (SDL_PollEvent(&event)) {}
    const double start = Now(), used = ProcessorSeconds();
    SDL_AddTimer((Uint32)(seconds * 1000), WakeUp, NULL);
    SDL_AddTimer((Uint32)(1000 / source->fps), WakeUp, NULL);
    while (Now() - start < seconds) {
        if (SDL_WaitEvent(&event) && event.type == SDL_QUIT)
            break;
        if (event.type != SDL_USEREVENT)
            continue;
        void* bits = NULL;
        int pitch = 0;
        if (SDL_LockTexture(picture, NULL, &bits, &pitch) == 0) {
            WritePicture(source, bits, pitch);
            SDL_UnlockTexture(picture);
        }
        if (partial && !keepsPixels)
            SDL_RenderCopy(renderer, kept, NULL, NULL);
        SDL_RenderCopy(renderer, picture, NULL, &at);
        SDL_RenderPresent(renderer);
        ++source->shown;
    }
    const double elapsed = Now() - start;
    printf("%.4f\n", 100.0 * (ProcessorSeconds() - used) / elapsed);
    return 0;
}

static int PlayPrepared(SDL_Renderer* renderer, double seconds, int fps, int w, int h, int dw, int dh)
{
    Source source;
    memset(&source, 0, sizeof source);
    source.width = w;
    source.height = h;
    source.fps = fps > 0 ? fps : 25;
    source.frames = malloc((size_t)w * h * 4 * 2);
    if (!source.frames)
        return 1;
    for (size_t i = 0; i < (size_t)w * h * 2; ++i)
        source.frames[i] = (Uint32)(i * 2654435761u) | 0xFF000000u;
    const int result = Play(renderer, seconds, &source, dw, dh);
    free(source.frames);
    return result;
}

static int PlayFile(SDL_Renderer* renderer, double seconds, const char* path, int dw, int dh)
{
    Source source;
    memset(&source, 0, sizeof source);
    FILE* file = fopen(path, "rb");
    if (!file) {
        fprintf(stderr, "cannot read %s\n", path);
        return 1;
    }
    fseek(file, 0, SEEK_END);
    source.size = ftell(file);
    fseek(file, 0, SEEK_SET);
    unsigned char* bytes = malloc((size_t)source.size);
    if (!bytes || fread(bytes, 1, (size_t)source.size, file) != (size_t)source.size) {
        fclose(file);
        return 1;
    }
    fclose(file);
    source.file = bytes;
    if (!OpenTheora(&source)) {
        fprintf(stderr, "%s holds no Theora video\n", path);
        return 1;
    }
    source.planes = malloc((size_t)source.width * source.height * 2);
    const int result = source.planes ? Play(renderer, seconds, &source, dw, dh) : 1;
    CloseTheora(&source);
    free(source.planes);
    free(bytes);
    return result;
}

int main(int argc, char** argv)
{
    if (argc < 2 ||
        (strcmp(argv[1], "first-frame") != 0 && strcmp(argv[1], "idle") != 0 && strcmp(argv[1], "blink") != 0 &&
         strcmp(argv[1], "memory") != 0 && strcmp(argv[1], "desktop-first-frame") != 0 &&
         (strcmp(argv[1], "play") != 0 || argc != 8) && (strcmp(argv[1], "play-video") != 0 || argc != 6))) {
        fprintf(stderr,
                "usage: %s first-frame | desktop-first-frame | idle SECONDS | blink SECONDS | memory | "
                "play SECONDS FPS W H DW DH | play-video SECONDS FILE DW DH\n",
                argv[0]);
        return 2;
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) {
        fprintf(stderr, "%s\n", SDL_GetError());
        return 1;
    }
    const int desktop = strncmp(argv[1], "play", 4) == 0 || strcmp(argv[1], "desktop-first-frame") == 0;
    SDL_Window* window =
        desktop ? DesktopWindow()
                : SDL_CreateWindow("anchor", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 800, 600, 0);
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC) : NULL;
    if (!renderer && window)
        renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer) {
        fprintf(stderr, "%s\n", SDL_GetError());
        return 1;
    }
    if (desktop)
        SDL_RenderSetLogicalSize(renderer, 800, 600);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    if (strcmp(argv[1], "first-frame") == 0 || strcmp(argv[1], "desktop-first-frame") == 0) {
        printf("%.0f\n", Now() * 1e9);
        fflush(stdout);
        _Exit(0);
    }
    if (strcmp(argv[1], "memory") == 0) {
        for (int i = 0; i < 10; ++i) {
            SDL_RenderClear(renderer);
            SDL_RenderPresent(renderer);
            SDL_Delay(20);
        }
        printf("%.1f\n", PeakResidentMb());
        return 0;
    }
    const double seconds = argc > 2 ? atof(argv[2]) : 10.0;
    if (strcmp(argv[1], "play") == 0)
        return PlayPrepared(renderer, seconds, atoi(argv[3]), atoi(argv[4]), atoi(argv[5]), atoi(argv[6]),
                            atoi(argv[7]));
    if (strcmp(argv[1], "play-video") == 0)
        return PlayFile(renderer, seconds, argv[3], atoi(argv[4]), atoi(argv[5]));
    const int blink = strcmp(argv[1], "blink") == 0;
    SDL_Texture* kept =
        blink ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 800, 600) : NULL;
    if (blink && !kept) {
        fprintf(stderr, "%s\n", SDL_GetError());
        return 1;
    }
    /* Settle first, as the program does, so only waiting is counted. */
    SDL_Delay(1000);
    SDL_Event event;
    while (SDL_PollEvent(&event)) {}
    const double start = Now(), used = ProcessorSeconds();
    SDL_AddTimer((Uint32)(seconds * 1000), WakeUp, NULL);
    if (blink)
        SDL_AddTimer(500, WakeUp, NULL);
    while (Now() - start < seconds) {
        if (SDL_WaitEvent(&event) && event.type == SDL_QUIT)
            break;
        if (blink && event.type == SDL_USEREVENT) {
            SDL_RenderCopy(renderer, kept, NULL, NULL);
            SDL_RenderPresent(renderer);
        }
    }
    const double elapsed = Now() - start;
    printf("%.4f\n", 100.0 * (ProcessorSeconds() - used) / elapsed);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
