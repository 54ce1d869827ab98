#include "ui/window_fit.h"

#include <algorithm>
#include <limits>

namespace {

// The least move that puts [at, at + length) inside [low, high); at `low` when
// it is longer than that.
int moved_inside(int at, int length, int low, int high) { return std::max(low, std::min(at, high - length)); }

// The content area that the work area leaves room for, at least a pixel; no
// bound for a work area of no size.
ScreenSize room_in(ScreenRect work_area, FrameExtents frame) {
    if (work_area.width <= 0 || work_area.height <= 0)
        return {std::numeric_limits<int>::max(), std::numeric_limits<int>::max()};
    return {std::max(1, work_area.width - frame.left - frame.right),
            std::max(1, work_area.height - frame.top - frame.bottom)};
}

}  // namespace

WindowFit fit_window(ScreenSize wanted, ScreenSize minimum, ScreenPoint position, FrameExtents frame,
                     ScreenRect work_area) {
    const ScreenSize room = room_in(work_area, frame);
    WindowFit fit;
    fit.minimum = {std::min(minimum.width, room.width), std::min(minimum.height, room.height)};
    const ScreenSize size{std::max(wanted.width, fit.minimum.width), std::max(wanted.height, fit.minimum.height)};
    fit.position = position;
    if (size.width <= room.width && size.height <= room.height) {
        fit.size = size;
        return fit;
    }
    fit.size = {std::min(size.width, room.width), std::min(size.height, room.height)};
    fit.position = {moved_inside(position.x, fit.size.width, work_area.x + frame.left,
                                 work_area.x + work_area.width - frame.right),
                    moved_inside(position.y, fit.size.height, work_area.y + frame.top,
                                 work_area.y + work_area.height - frame.bottom)};
    fit.moved = fit.position.x != position.x || fit.position.y != position.y;
    return fit;
}
