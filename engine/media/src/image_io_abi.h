// The image module's interface: plain C, so that no C++ type and no exception
// crosses between liborvelune_image_io.so and the program that opens it.
#pragma once

#include <stddef.h>
#include <stdint.h>

#define ORVELUNE_IMAGE_IO_EXPORT __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

// Decoded samples, rows from the top, `channels` bytes a pixel.
struct OrveluneImageIoPicture {
  int width;
  int height;
  int channels;
  int alphaChannel;  // the file's alpha channel, -1 when it names none
  uint8_t* samples;  // given back with orvelune_image_io_free
};

enum {
  ORVELUNE_IMAGE_IO_NOT_OPENED = 0,  // no reader of the format, or it doesn't take the file
  ORVELUNE_IMAGE_IO_SIZE_NOT_SUPPORTED = 1,
  ORVELUNE_IMAGE_IO_READ_FAILED = 2,  // *error holds the reader's text, which may be empty
  ORVELUNE_IMAGE_IO_READ = 3,
};

// The first picture of `path` through the reader of `format`, as stored (alpha
// not premultiplied). Pictures wider or taller than `maxDimension`, empty or
// of more than one slice are refused before their samples are read.
ORVELUNE_IMAGE_IO_EXPORT int orvelune_image_io_read_still(const char* path, const char* format, int maxDimension,
                                 struct OrveluneImageIoPicture* picture, char** error);

// Four half floats a pixel written to `path` as a 16-bit RGBA PNG marked sRGB;
// 1 when written, else *error says why.
ORVELUNE_IMAGE_IO_EXPORT int orvelune_image_io_write_png16(const char* path, const uint16_t* halfPixels, uint32_t width, uint32_t height,
                                  size_t bytesPerRow, char** error);

// Gives back memory the module handed out.
ORVELUNE_IMAGE_IO_EXPORT void orvelune_image_io_free(void* memory);

#ifdef __cplusplus
}
#endif
