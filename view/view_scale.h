#pragma once

// The arithmetic of the view: fitting the drawing and the changes of the
// user scale that the navigation makes, each refusing a scale that single
// precision cannot hold.

#include <optional>

#include "render/geometry.h"

namespace DXF {

struct UserScale {
  float Left = 0, Top = 0, Width = 0, Height = 0;
  friend bool operator==(const UserScale&, const UserScale&) = default;
};

// True when the scale is finite, not degenerate, and fine enough that one
// pixel of the canvas still spans distinct single-precision values.
[[nodiscard]] bool UsableScale(const UserScale& scale);

// The scale that shows `box` (drawing coordinates, y upwards) on a canvas
// whose outer size is width x height and that is pixelsWide x pixelsHigh
// pixels: with a margin of 15 units, or 15% of the box's larger side when
// that is less, on the left and above, and the whole box inside whatever the
// canvas's proportions, at least two pixels from every edge of the canvas.
// Nothing for an empty box, a canvas of no pixels or a scale that cannot be held.
[[nodiscard]] std::optional<UserScale> FitScale(const Box& box, double outerWidth, double outerHeight,
                                                double pixelsWide, double pixelsHigh);

// The scale that shows `box` (drawing coordinates, y upwards) as large as it
// fits whole on a canvas whose outer size is width x height, without a
// margin: its sides touch the canvas's edges along one axis, and it is
// centred along the other. Nothing for a box that is empty or of no size
// either way, or a scale that cannot be held.
[[nodiscard]] std::optional<UserScale> ViewScale(const Box& box, double outerWidth, double outerHeight);

// Both sides times `factor`, the top-left corner kept.
[[nodiscard]] std::optional<UserScale> ZoomScale(const UserScale& scale, double factor);
// Both sides times `factor` about the surface point (x, y), which stays where it is on screen.
[[nodiscard]] std::optional<UserScale> ZoomScaleAbout(const UserScale& scale, double factor, double x, double y);
// The band between the surface points (x1, y1) and (x2, y2) made square on its
// width, from its top-left corner; the height follows the canvas's
// proportions. Nothing for a band of no width.
[[nodiscard]] std::optional<UserScale> MagnifyScale(double x1, double y1, double x2, double y2,
                                                    double outerWidth, double outerHeight);

}  // namespace DXF
