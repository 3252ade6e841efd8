/* fdlibm.h - what the float routines taken from newlib (sinf, cosf, sincosf, atanf, atan2f) need
   of newlib's own header of that name, for the WebAssembly build. Those routines give the
   same results as the native C library's, bit for bit; the WebAssembly C library's own differ
   in the last bit for about one argument in a hundred, so screens and data files would. */
#include <math.h>
#include <stdint.h>
#include <string.h>

#define __OBSOLETE_MATH 0
typedef int32_t __int32_t;
typedef uint32_t __uint32_t;

#define GET_FLOAT_WORD(i, d) \
  do {                       \
    float f_ = (d);          \
    uint32_t u_;             \
    memcpy(&u_, &f_, 4);     \
    (i) = u_;                \
  } while (0)
#define SET_FLOAT_WORD(d, i) \
  do {                       \
    uint32_t u_ = (i);       \
    float f_;                \
    memcpy(&f_, &u_, 4);     \
    (d) = f_;                \
  } while (0)
#define FLT_UWORD_IS_NAN(x) ((x) > 0x7f800000L)
#define FLT_UWORD_IS_ZERO(x) ((x) == 0)
#define FLT_UWORD_IS_INFINITE(x) ((x) == 0x7f800000L)
