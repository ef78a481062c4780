#pragma once
// A window's place and size as the programs keep them, and keeping them on a screen that may be
// smaller than the one they were saved on.

struct CWindowPlace {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const CWindowPlace&) const = default;
};

// `place` shrunk to `area` where it is larger, then moved inside it as little as it takes.
CWindowPlace KeptInside(const CWindowPlace& place, const CWindowPlace& area);
