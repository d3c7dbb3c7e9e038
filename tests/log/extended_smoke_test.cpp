#include <gtest/gtest.h>

#include "log/extended.h"

namespace talwnd {
namespace {

TEST(ExtendedSmoke, RoundTripsADouble) {
    // 1650.5 is exact in binary, so EXPECT_EQ needs no tolerance.
    EXPECT_EQ(toDouble(fromDouble(1650.5)), 1650.5);
}

}  // namespace
}  // namespace talwnd
