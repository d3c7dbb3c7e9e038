#include "base/power_of_ten.h"

#include <cstdlib>

namespace talwnd {

// The nearest extended values of the exact powers, ties to even. The test
// PowerOfTenTable.EachEntryIsTheNearestExtendedValueOfItsPower, in
// tests/base/power_of_ten_test.cpp, recomputes every entry from the powers
// with big-integer arithmetic.
const PowerOfTenTable powerOfTenTable = {
    {{
        {0xA000000000000000, 16386, false},  // 1e1
        {0xC800000000000000, 16389, false},  // 1e2
        {0xFA00000000000000, 16392, false},  // 1e3
        {0x9C40000000000000, 16396, false},  // 1e4
        {0xC350000000000000, 16399, false},  // 1e5
        {0xF424000000000000, 16402, false},  // 1e6
        {0x9896800000000000, 16406, false},  // 1e7
        {0xBEBC200000000000, 16409, false},  // 1e8
        {0x8E1BC9BF04000000, 16436, false},  // 1e16
        {0xD3C21BCECCEDA100, 16462, false},  // 1e24
        {0x9DC5ADA82B70B59E, 16489, false},  // 1e32
        {0xEB194F8E1AE525FD, 16515, false},  // 1e40
        {0xAF298D050E4395D7, 16542, false},  // 1e48
        {0x82818F1281ED44A0, 16569, false},  // 1e56
        {0xC2781F49FFCFA6D5, 16595, false},  // 1e64
        {0x93BA47C980E98CE0, 16808, false},  // 1e128
        {0xE070F78D3927556B, 17020, false},  // 1e192
        {0xAA7EEBFB9DF9DE8E, 17233, false},  // 1e256
        {0x81842F29F2CCE376, 17446, false},  // 1e320
    }},
    {{
        {0xCCCCCCCCCCCCCCCD, 16379, false},  // 1e-1
        {0xA3D70A3D70A3D70A, 16376, false},  // 1e-2
        {0x83126E978D4FDF3B, 16373, false},  // 1e-3
        {0xD1B71758E219652C, 16369, false},  // 1e-4
        {0xA7C5AC471B478423, 16366, false},  // 1e-5
        {0x8637BD05AF6C69B6, 16363, false},  // 1e-6
        {0xD6BF94D5E57A42BC, 16359, false},  // 1e-7
        {0xABCC77118461CEFD, 16356, false},  // 1e-8
        {0xE69594BEC44DE15B, 16329, false},  // 1e-16
        {0x9ABE14CD44753B53, 16303, false},  // 1e-24
        {0xCFB11EAD453994BA, 16276, false},  // 1e-32
        {0x8B61313BBABCE2C6, 16250, false},  // 1e-40
        {0xBB127C53B17EC159, 16223, false},  // 1e-48
        {0xFB158592BE068D2F, 16196, false},  // 1e-56
        {0xA87FEA27A539E9A5, 16170, false},  // 1e-64
        {0xDDD0467C64BCE4A1, 15957, false},  // 1e-128
        {0x91FF83775423CC06, 15745, false},  // 1e-192
        {0xC0314325637A193A, 15532, false},  // 1e-256
        {0xFD00B897478238D1, 15319, false},  // 1e-320
    }},
};

Extended scaleByPowerOfTen(Extended x, int m) {
    const auto& half = m > 0 ? powerOfTenTable.positive : powerOfTenTable.negative;
    int rest = std::abs(m);
    for (int group = 0; group < 3 && rest != 0; ++group, rest /= 8) {
        const int digit = rest % 8;
        if (digit != 0) x = multiply(x, half[static_cast<std::size_t>(powerOfTenIndex(group, digit))]);
    }
    return x;
}

}  // namespace talwnd
