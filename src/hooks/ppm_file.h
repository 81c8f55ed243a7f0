#pragma once
// The test hooks' picture files (test builds only).
#include <string>

#include "platform/image.h"

namespace cindrel {

// A binary PPM (P6) of the image, written whole or not at all: into a new
// file PATH.part, then renamed to PATH. Nothing already at PATH.part is
// opened (a symbolic link there is not followed): the dump is then not made.
void writePpm(const Image& image, const std::string& path);

}  // namespace cindrel
