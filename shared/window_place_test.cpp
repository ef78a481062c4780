#include "shared/window_place.h"

#include <gtest/gtest.h>

TEST(KeptInsideTest, MovesAndShrinksAPlaceOntoTheArea) {
    const CWindowPlace area{10, 20, 800, 600};
    struct Case {
        CWindowPlace place, kept;
    } const cases[] = {
        {{100, 100, 200, 200}, {100, 100, 200, 200}},   // inside: unchanged
        {{-50, 100, 200, 200}, {10, 100, 200, 200}},    // off the left edge
        {{700, 500, 200, 200}, {610, 420, 200, 200}},   // off the right and bottom edges
        {{100, -30, 200, 200}, {100, 20, 200, 200}},    // off the top edge
        {{300, 300, 900, 700}, {10, 20, 800, 600}},     // larger: the area itself
        {{740, 60, 440, 360}, {370, 60, 440, 360}},     // saved on a wider screen
        {{5000, 5000, 900, 100}, {10, 520, 800, 100}},  // far outside and wider
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeptInside(c.place, area), c.kept) << c.place.left << "," << c.place.top;
}
