#pragma once
// The shortest decimal text of a double that reads back to the same double,
// as the JSON object writes its values.

#include "text/short_text.h"

namespace talwnd {

// The fewest significant digits that strtod reads back to `value`; of those
// of that length, the nearest to `value`. Written in std::to_chars(double)'s
// plain form: fixed or scientific, whichever is shorter, fixed on a tie;
// scientific as "d.ddde+XX" or "de-XX" (at least two exponent digits), a
// fixed whole number with its exact digits; "-" for a negative value, "0"
// and "-0" for zero. At most 24 characters.
//
// Found with libc's snprintf and strtod, which the program has loaded
// anyway, so that neither libm nor the runtime's floating to_chars comes
// along. Both read and write the "C" locale's decimal point and round to
// nearest: the program never calls setlocale or changes the rounding mode.
// Precondition: `value` is finite (the JSON writes null for the rest).
ShortText shortestDoubleText(double value);

}  // namespace talwnd
