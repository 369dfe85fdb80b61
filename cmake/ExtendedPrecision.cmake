# The conversions print the monitor's digits only with the x87 80-bit long
# double: its 64-bit significand rounds the intermediates as the monitor did.
# A long double of another width (53 digits on most ABIs, 106 or 113 on
# aarch64, ppc64le, s390x) would build and silently print other last digits,
# so the build stops here instead.
include(CheckCXXSourceCompiles)

check_cxx_source_compiles([[
#include <limits>
static_assert(std::numeric_limits<long double>::digits == 64, "not x87 extended");
int main() { return 0; }
]] KORVAN_HAVE_X87_LONG_DOUBLE)

if(NOT KORVAN_HAVE_X87_LONG_DOUBLE)
  message(FATAL_ERROR
    "Korvan File Converter needs the x87 80-bit extended long double: "
    "std::numeric_limits<long double>::digits == 64, as g++ and clang++ give on "
    "x86 and x86-64 Linux (without -mlong-double-64 or -mlong-double-128). "
    "This compiler's long double has another significand, and the converted "
    "values would come out with other digits.")
endif()
