/*
 * Converts between an Image and PNG data, writing to memory and reading from a file. libpng
 * reports errors by jumping back to the setjmp point, so each function sets that up before its
 * first real read or write and frees the libpng structures there. A failed encode gives an empty
 * vector, a failed read gives false and a message.
 */
#include "png_file.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <memory>

namespace assetgen {

namespace {

void appendToVector(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// A vector has nothing to flush, but the function must exist: given null, libpng falls back to its
// own flush, which treats the io pointer as a FILE.
void flushNothing(png_structp) {}

}  // namespace

std::vector<std::uint8_t> encodePng(const Image& img) {
  std::vector<std::uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return {};
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return {};
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, appendToVector, flushNothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(img.width()),
               static_cast<png_uint_32>(img.height()), 8, PNG_COLOR_TYPE_RGB_ALPHA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 9);
  png_write_info(png, info);
  const auto& bytes = img.bytes();
  // Rows lie top to bottom without padding, four bytes a pixel: in an image 300 wide, row 2 starts
  // at byte 2400.
  for (int y = 0; y < img.height(); ++y) {
    // libpng's row pointer is not const; it never writes through it.
    auto* row = const_cast<png_bytep>(bytes.data() + static_cast<std::size_t>(y) * img.width() * 4);
    png_write_row(png, row);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

bool readPng(const std::string& path, PngInfo& result, Image& pixels, std::string& error) {
  // Closes the file on every return. It is created before the setjmp, so a jump back there does
  // not skip its destructor.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file) {
    error = "cannot open";
    return false;
  }
  png_byte signature[8] = {};
  if (std::fread(signature, 1, 8, file.get()) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
    error = "not a PNG file";
    return false;
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) {
    error = "out of memory";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    error = "out of memory";
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    error = "corrupt PNG data";
    return false;
  }
  png_init_io(png, file.get());
  // The signature check has already consumed these 8 bytes; untold, libpng would look for the
  // signature again and fail.
  png_set_sig_bytes(png, 8);
  png_read_info(png, info);
  result.width = static_cast<int>(png_get_image_width(png, info));
  result.height = static_cast<int>(png_get_image_height(png, info));
  result.bitDepth = png_get_bit_depth(png, info);
  result.colorType = png_get_color_type(png, info);
  result.interlace = png_get_interlace_type(png, info);
  // Other formats still return true with pixels left untouched, so callers must look at the info
  // before using them.
  if (result.bitDepth == 8 && result.colorType == PNG_COLOR_TYPE_RGB_ALPHA &&
      result.interlace == PNG_INTERLACE_NONE) {
    pixels = Image(result.width, result.height);
    auto& bytes = pixels.bytes();
    for (int y = 0; y < result.height; ++y)
      png_read_row(png, bytes.data() + static_cast<std::size_t>(y) * result.width * 4, nullptr);
    // Reads on to the end chunk, so a file cut off after its last row still counts as corrupt.
    png_read_end(png, nullptr);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace assetgen
