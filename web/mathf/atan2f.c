/* atan2f.c - atan2f over newlib's __ieee754_atan2f, as the native C library wraps its own. */
float __ieee754_atan2f(float y, float x);

float atan2f(float y, float x) { return __ieee754_atan2f(y, x); }
