#include "editor/game/WraithStrokes.h"

#include <algorithm>
#include <vector>

namespace WraithStrokes
{
namespace
{
using Point = juce::Point<float>;

class Folding
{
public:
    Folding (float leftIn, float rightIn) : left (leftIn), right (rightIn) {}

    /** The points of one part, folded, for a part from `from` through each point added. */
    void start (Point from)
    {
        points.clear();
        last = from;
        add (fold (from));
    }

    void lineTo (Point to)
    {
        // Where this edge crosses the sides, in the order it meets them.
        Point cuts[2];
        int n = 0;
        for (const auto side : { left, right })
            if ((last.x < side) != (to.x < side))
                cuts[n++] = { side, last.y + (side - last.x) / (to.x - last.x) * (to.y - last.y) };
        if (n == 2 && (to.x < last.x))
            std::swap (cuts[0], cuts[1]);

        for (int i = 0; i < n; ++i)
            add (cuts[i]);

        add (fold (to));
        last = to;
    }

    /** Appends the closed part to `out`, unless it lies wholly on one side. */
    void finish (juce::Path& out) const
    {
        const auto onOneSide = [this] (float side)
        { return std::all_of (points.begin(), points.end(), [side] (Point p) { return p.x == side; }); };
        if (points.empty() || onOneSide (left) || onOneSide (right))
            return;

        out.startNewSubPath (points.front());
        for (size_t i = 1; i < points.size(); ++i)
            out.lineTo (points[i]);
        out.closeSubPath();
    }

private:
    Point fold (Point p) const { return { juce::jlimit (left, right, p.x), p.y }; }

    bool onSide (Point p) const { return p.x == left || p.x == right; }

    void add (Point p)
    {
        // Along a side only the ends of a run count: the heights between are passed anyway.
        const auto n = points.size();
        if (n >= 2 && onSide (p) && points[n - 1].x == p.x && points[n - 2].x == p.x)
            points[n - 1] = p;
        else if (n == 0 || points[n - 1] != p)
            points.push_back (p);
    }

    float left, right;
    Point last;
    std::vector<Point> points;
};
} // namespace

void addPolygons (juce::Path& path, const std::vector<WraithScreenPolygon>& polygons)
{
    for (const auto& polygon : polygons)
    {
        path.startNewSubPath (polygon.points[0].x, polygon.points[0].y);
        for (int i = 1; i < polygon.size; ++i)
            path.lineTo (polygon.points[size_t (i)].x, polygon.points[size_t (i)].y);
        if (polygon.size > 2)
            path.closeSubPath();
    }
}

juce::Path foldedInside (const juce::Path& path, float left, float right)
{
    juce::Path out;
    out.setUsingNonZeroWinding (path.isUsingNonZeroWinding());

    Folding folding (left, right);
    bool open = false;
    Point first;

    // The renderer fills an open part without closing it, by no winding rule: a path with one
    // (or with a line that follows a closed part) stays whole, as does one with curves.
    for (juce::Path::Iterator element (path); element.next();)
    {
        switch (element.elementType)
        {
            case juce::Path::Iterator::startNewSubPath:
                if (open)
                    return path;
                first = { element.x1, element.y1 };
                folding.start (first);
                open = true;
                break;

            case juce::Path::Iterator::lineTo:
                if (! open)
                    return path;
                folding.lineTo ({ element.x1, element.y1 });
                break;

            case juce::Path::Iterator::closePath:
                if (open)
                {
                    folding.lineTo (first);
                    folding.finish (out);
                    open = false;
                }
                break;

            case juce::Path::Iterator::quadraticTo:
            case juce::Path::Iterator::cubicTo:
                return path;
        }
    }

    return open ? path : out;
}

juce::Path foldedStroke (const juce::Path& path, float width, float left, float right)
{
    // Straight lines flatten alike at every scale, so the outline serves every size.
    juce::Path outline;
    juce::PathStrokeType (width, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
        .createStrokedPath (outline, path);
    return foldedInside (outline, left, right);
}
} // namespace WraithStrokes
