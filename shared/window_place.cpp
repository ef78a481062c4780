/*
 * Clamps a saved window rectangle into a screen area, size first.
 */
#include "shared/window_place.h"

#include <algorithm>

CWindowPlace KeptInside(const CWindowPlace& place, const CWindowPlace& area) {
    CWindowPlace kept = place;
    kept.width = std::min(place.width, area.width);
    kept.height = std::min(place.height, area.height);
    // E.g. area 0 to 1000, left 900, width 300: min(900, 700) = 700, so it moves just far enough.
    kept.left = std::max(area.left, std::min(place.left, area.left + area.width - kept.width));
    kept.top = std::max(area.top, std::min(place.top, area.top + area.height - kept.height));
    return kept;
}
