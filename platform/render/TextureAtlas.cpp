// Shelf packing of small textures into shared pages, with cells of one size reused as textures come and go.
#include "platform/render/TextureAtlas.h"

#include <algorithm>

namespace platform {

namespace {
// Larger textures are few (pictures, backgrounds) and gain nothing from sharing.
constexpr int kLargestSide = 128;
// Every cell has one spare texel on each side, which SdlTexture::Upload fills with copies of the
// picture's edge; a 32x20 picture takes a 34x22 cell.
constexpr int kBorder = 1;
}

TextureAtlas::TextureAtlas(SDL_Renderer* renderer) : m_renderer(renderer)
{}

// Has to run while the renderer still exists, because destroying an SDL renderer frees its
// textures too.
TextureAtlas::~TextureAtlas()
{
    for (const Page& page : m_pages)
        SDL_DestroyTexture(page.texture);
}

bool TextureAtlas::Fits(int width, int height)
{
    return width > 0 && height > 0 && width <= kLargestSide && height <= kLargestSide;
}

// Shelves hold cells of exactly one size, so any freed slot fits the next request without
// searching for gaps. When no page can be made, the cell's page is null and SdlTexture::Create
// falls back to a texture of its own.
TextureAtlas::Cell TextureAtlas::Take(int width, int height)
{
    const int cellWidth = width + 2 * kBorder;
    const int cellHeight = height + 2 * kBorder;
    const auto cellOf = [](const Shelf& shelf, int x) { return Cell{shelf.page, x + kBorder, shelf.y + kBorder}; };
    for (Shelf& shelf : m_shelves) {
        if (shelf.cellWidth != cellWidth || shelf.cellHeight != cellHeight)
            continue;
        if (!shelf.freeXs.empty()) {
            const int x = shelf.freeXs.back();
            shelf.freeXs.pop_back();
            return cellOf(shelf, x);
        }
        if (shelf.used + cellWidth <= kPageSize) {
            const int x = shelf.used;
            shelf.used += cellWidth;
            return cellOf(shelf, x);
        }
    }
    // No shelf of this size has room, so a new one goes on the first page with enough height left.
    auto page = std::find_if(m_pages.begin(), m_pages.end(),
                             [&](const Page& p) { return p.nextShelfY + cellHeight <= kPageSize; });
    if (page == m_pages.end()) {
        SDL_Texture* texture =
            SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kPageSize, kPageSize);
        if (!texture)
            return Cell{};
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        m_pages.push_back(Page{texture, 0});
        page = m_pages.end() - 1;
    }
    // The used width starts at one cell, since the slot at x 0 is handed out right below.
    m_shelves.push_back(Shelf{page->texture, page->nextShelfY, cellWidth, cellHeight, cellWidth, {}});
    page->nextShelfY += cellHeight;
    return cellOf(m_shelves.back(), 0);
}

// The size must be the one passed to Take, as it helps find the shelf; the slot keeps its old
// pixels until reused.
void TextureAtlas::Give(const Cell& cell, int width, int height)
{
    const int cellWidth = width + 2 * kBorder;
    const int cellHeight = height + 2 * kBorder;
    for (Shelf& shelf : m_shelves) {
        if (shelf.page == cell.page && shelf.y == cell.y - kBorder && shelf.cellWidth == cellWidth &&
            shelf.cellHeight == cellHeight) {
            shelf.freeXs.push_back(cell.x - kBorder);
            return;
        }
    }
}

}
