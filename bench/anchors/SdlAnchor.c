/* The floor the program is measured against: a minimal SDL2 program with an 800 x 600 window and renderer.
 *   dorvelin_sdl_anchor first-frame   prints the monotonic clock (ns) once its first frame is presented
 *   dorvelin_sdl_anchor idle SECONDS  presents once, waits for events, and prints its processor time over
 *                                     SECONDS as a share of one core (percent)
 *   dorvelin_sdl_anchor blink SECONDS as idle, but every 500 ms copies a kept 800 x 600 render target to the
 *                                     screen and presents it: the least a caret blink can cost that keeps
 *                                     the rest of the frame from its last present
 *   dorvelin_sdl_anchor memory        presents a few frames and prints its peak resident memory (MB)
 * The renderer is chosen as the program chooses it: accelerated if SDL has one, SDL_RENDER_DRIVER decides. */
#include <SDL.h>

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

int main(int argc, char** argv)
{
    if (argc < 2 || (strcmp(argv[1], "first-frame") != 0 && strcmp(argv[1], "idle") != 0 &&
                     strcmp(argv[1], "blink") != 0 && strcmp(argv[1], "memory") != 0)) {
        fprintf(stderr, "usage: %s first-frame | idle SECONDS | blink SECONDS | memory\n", argv[0]);
        return 2;
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) {
        fprintf(stderr, "%s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("anchor", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 800, 600, 0);
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC) : NULL;
    if (!renderer && window)
        renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer) {
        fprintf(stderr, "%s\n", SDL_GetError());
        return 1;
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    if (strcmp(argv[1], "first-frame") == 0) {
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
    const int blink = strcmp(argv[1], "blink") == 0;
    SDL_Texture* kept = blink ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 800, 600)
                              : NULL;
    if (blink && !kept) {
        fprintf(stderr, "%s\n", SDL_GetError());
        return 1;
    }
    /* Settle first, as the program does, so only waiting is counted. */
    SDL_Delay(1000);
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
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
