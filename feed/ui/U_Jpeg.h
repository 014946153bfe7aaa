// Decoding a JPEG with libjpeg.
#pragma once

#include <QImage>

#include <cstddef>

// The decoded picture, or a null image when the data is not a JPEG libjpeg can decode whole
// (corrupt or cut-off data included).
QImage Decode_Jpeg(const unsigned char* data, std::size_t size);
