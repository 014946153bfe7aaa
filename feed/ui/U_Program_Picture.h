// The program picture of the About box: a JPEG made from the project's icon by tools/Make_Icons.
#pragma once

#include <cstddef>

extern const unsigned char Program_Picture_Jpeg[];
extern const std::size_t Program_Picture_Jpeg_Size;
