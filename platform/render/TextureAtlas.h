// Shared pages that hold many small textures of one renderer, so that a frame of text draws from a few
// textures instead of one per character: each texture switch costs a software rasteriser a stored state.
#pragma once

#include <SDL.h>

#include <vector>

namespace platform {

class TextureAtlas {
public:
    // Where one texture lives: its top-left texel on `page`, with a one-texel border around it.
    struct Cell {
        SDL_Texture* page = nullptr;
        int x = 0;
        int y = 0;
    };

    static constexpr int kPageSize = 1024;

    explicit TextureAtlas(SDL_Renderer* renderer);
    ~TextureAtlas();
    TextureAtlas(const TextureAtlas&) = delete;
    TextureAtlas& operator=(const TextureAtlas&) = delete;

    // Whether a width × height texture is small enough to share a page.
    static bool Fits(int width, int height);
    // A free cell for a width × height texture; a null page when no page could be made.
    Cell Take(int width, int height);
    // The texture of `cell` is gone; its room is reused by the next texture of the same size.
    void Give(const Cell& cell, int width, int height);
    int PageCount() const { return static_cast<int>(m_pages.size()); }

private:
    // A row of equal cells across one page.
    struct Shelf {
        SDL_Texture* page;
        int y;
        int cellWidth;
        int cellHeight;
        int used;
        std::vector<int> freeXs;
    };
    struct Page {
        SDL_Texture* texture;
        int nextShelfY;
    };

    SDL_Renderer* m_renderer;
    std::vector<Page> m_pages;
    std::vector<Shelf> m_shelves;
};

}
