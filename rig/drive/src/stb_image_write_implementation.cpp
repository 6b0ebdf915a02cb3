// stb_image_write (Debian's libstb-dev) is a header that holds its code too: compiled here, in
// this one file, alone, so that the static checks' analysis of the callers (png_file.cpp)
// does not walk into the library's own code paths, which are not ours to change.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
