// The picture target's own, instrumented copy of stb_image (fuzz builds only). Debian's libstb
// is built without coverage or sanitizers, so the fuzzer could neither steer through the
// decoder nor see it overrun a buffer; the executable's definitions take the place of the
// shared library's.
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
