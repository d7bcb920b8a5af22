// Glyph cells drawn by AGG: a rendering buffer over the locked texture with a negative stride, so that
// AGG's row 0 is the bottom of the cell, a solid scan-line renderer and the default curve approximation.
#include "graphics/GlyphRasteriser.h"

#include <agg_conv_curve.h>
#include <agg_pixfmt_rgba.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_rendering_buffer.h>
#include <agg_scanline_p.h>

#include <cassert>

namespace {

agg::rgba8 FromArgb(DWORD argb)
{
    return agg::rgba8((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF, (argb >> 24) & 0xFF);
}

}

void RasteriseGlyph(GlyphPath& path, std::uint8_t* bits, int pitch, int width, int height, DWORD colour,
                    DWORD background)
{
    assert(bits && width > 0 && height > 0 && pitch >= 4 * width);
    agg::rendering_buffer buffer(bits, static_cast<unsigned>(width), static_cast<unsigned>(height), -pitch);
    agg::pixfmt_bgra32 pixels(buffer);
    agg::renderer_base<agg::pixfmt_bgra32> base(pixels);
    base.clear(FromArgb(background));

    agg::rasterizer_scanline_aa<> rasterizer;
    agg::conv_curve<GlyphPath> curves(path);
    rasterizer.add_path(curves);
    agg::scanline_p8 scanline;
    agg::renderer_scanline_aa_solid<agg::renderer_base<agg::pixfmt_bgra32>> solid(base);
    solid.color(FromArgb(colour));
    agg::render_scanlines(rasterizer, scanline, solid);
}
