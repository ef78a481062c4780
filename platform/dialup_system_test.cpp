/*
 * Checks that backend choice follows PATH at each call and that the absent backend fails and
 * clears its outputs. It also checks that scoped installs nest and unwind back to the system
 * backend.
 */
#include "platform/dialup_system.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/dialup_none.h"
#include "tests/fixtures/temp_dir.h"

namespace platform {
namespace {

TEST(MakeSystemDialupBackend, TakesNetworkManagerOnlyWhenNmcliIsOnPath) {
    fixtures::TempDir empty("dialup_path");
    ASSERT_TRUE(empty.Ok()) << empty.Error();
    // Saved to restore after the cases; an unset PATH is saved as empty.
    const std::string oldPath = ::getenv("PATH") != nullptr ? ::getenv("PATH") : "";
    const struct {
        std::string path;
        bool present;
    } cases[] = {
        {empty.Path() + ":" + QUARN_FAKE_NMCLI_DIR, true},
        {empty.Path(), false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        ::setenv("PATH", c.path.c_str(), 1);
        // A fresh backend per case, since each call looks at PATH anew.
        EXPECT_EQ(MakeSystemDialupBackend()->Present(), c.present);
    }
    ::setenv("PATH", oldPath.c_str(), 1);
}

TEST(NoDialupBackend, IsAbsentAndFailsEveryOperation) {
    NoDialupBackend backend;
    EXPECT_FALSE(backend.Present());
    std::vector<std::string> names{"stale"};
    EXPECT_EQ(backend.ListActive(names), 0);
    EXPECT_TRUE(names.empty());
    names = {"stale"};
    EXPECT_EQ(backend.ListEntries(names), 0);
    EXPECT_TRUE(names.empty());
    // Dial must reset the handle to none rather than keep "stale".
    DialupHandle handle = "stale";
    EXPECT_EQ(backend.Dial({"entry", "user", "secret"}, handle), 0);
    EXPECT_EQ(handle, std::nullopt);
}

TEST(ScopedDialupBackend, InstallsForItsScopeAndRestoresThePreviousOne) {
    // The first call fixes the system backend in a static, so later calls return the same object.
    DialupBackend& system = CurrentDialupBackend();
    EXPECT_EQ(&CurrentDialupBackend(), &system) << "chosen once";
    NoDialupBackend outer;
    NoDialupBackend inner;
    {
        ScopedDialupBackend installOuter(outer);
        EXPECT_EQ(&CurrentDialupBackend(), &outer);
        {
            ScopedDialupBackend installInner(inner);
            EXPECT_EQ(&CurrentDialupBackend(), &inner);
        }
        EXPECT_EQ(&CurrentDialupBackend(), &outer);
    }
    // With both scopes gone the pointer is null again and the system backend is returned.
    EXPECT_EQ(&CurrentDialupBackend(), &system);
}

}  // namespace
}  // namespace platform
