#include "U_Jpeg.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace {

// libjpeg ends the process on a fatal error unless error_exit leaves by other means. A longjmp
// back into Decode_Into is the documented way; no C++ object is created between the setjmp and
// any call that may jump.
struct T_Jpeg_Error {
    jpeg_error_mgr Manager;
    std::jmp_buf Jump;
};

[[noreturn]] void On_Fatal_Error(j_common_ptr info) {
    std::longjmp(reinterpret_cast<T_Jpeg_Error*>(info->err)->Jump, 1);
}

void On_Message(j_common_ptr) {}

// A picture larger than this is not ours.
constexpr JDIMENSION Max_Side = 4096;

bool Decode_Into(const unsigned char* data, unsigned long size, QImage* image) {
    jpeg_decompress_struct info;
    T_Jpeg_Error error;
    info.err = jpeg_std_error(&error.Manager);
    error.Manager.error_exit = On_Fatal_Error;
    error.Manager.output_message = On_Message;
    if (setjmp(error.Jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, size);
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || info.image_width > Max_Side ||
        info.image_height > Max_Side) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    if (info.output_components != 3) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    *image = QImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height),
                    QImage::Format_RGB888);
    if (image->isNull()) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image->scanLine(static_cast<int>(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    // Cut-off or corrupt data is only a warning to libjpeg, which fills the rest with grey.
    bool whole = error.Manager.num_warnings == 0;
    jpeg_destroy_decompress(&info);
    return whole;
}

} // namespace

QImage Decode_Jpeg(const unsigned char* data, std::size_t size) {
    QImage image;
    if (!data || size == 0 || !Decode_Into(data, static_cast<unsigned long>(size), &image))
        return QImage();
    return image;
}
