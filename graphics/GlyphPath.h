// The outline of one character as AGG vertex commands, with the facts of its glyph; the rasteriser
// reads it as its vertex source.
#pragma once

#include "platform/Win32Types.h"

#include <string>
#include <vector>

class GlyphPath {
public:
    // AGG's path commands as stored here.
    static constexpr unsigned kStop = 0;
    static constexpr unsigned kMoveTo = 1;
    static constexpr unsigned kLineTo = 2;
    static constexpr unsigned kCurve3 = 3;          // two in a row: control point, end point
    static constexpr unsigned kCurve4 = 4;          // three in a row: two control points, end point
    static constexpr unsigned kEndPolygon = 0x5F;   // end of polygon, closed, counter-clockwise flag
    static constexpr std::size_t kInitialCapacity = 256;

    GlyphPath();

    // Empties the path: reading it gives a stop at once.
    void Reset();
    // Makes room for at least `vertices` vertices; adding beyond it grows the arrays anyway.
    void Reserve(std::size_t vertices);
    void Add(unsigned command, double x, double y);
    std::size_t Size() const { return commands.size(); }
    std::size_t Capacity() const { return commands.capacity(); }
    unsigned Command(std::size_t i) const { return commands[i]; }
    double X(std::size_t i) const { return coords[2 * i]; }
    double Y(std::size_t i) const { return coords[2 * i + 1]; }

    // AGG vertex source: back to the first vertex, then one vertex per call (a stop after the last).
    void rewind(unsigned pathId);
    unsigned vertex(double* x, double* y);

    // Facts of the glyph, set by the font table's path builder.
    int font = 0;
    std::wstring face;
    int size = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int advance = 0;
    int cellHeight = 0;
    POINT glyphOrigin;
    int blackBoxWidth = 0;
    int blackBoxHeight = 0;
    POINT cellIncrement;

private:
    std::vector<unsigned char> commands;
    std::vector<double> coords;   // x, y of each vertex
    std::size_t cursor = 0;
};
