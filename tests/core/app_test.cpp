#include "core/app.h"
#include "core/core_state.h"

#include <gtest/gtest.h>

#include <type_traits>

// Each test builds its own App; it must never be copied by accident.
TEST(App, IsOwnedOnceAndFreshPerTest) {
    static_assert(!std::is_copy_constructible_v<zv::App>);
    zv::App a;
    zv::App b;
    EXPECT_NE(&a.core, &b.core);
}
