/*
 * PNG bytes named by a resource URL become an Image with ARGB pixels. The loaders open a stream,
 * decode it through a temporary RGBA buffer and wrap the result with its cell layout. A failed
 * decode travels up as an empty pixmap, which the loaders turn into a null image. The remaining
 * functions set the handle point or mark the pixels for another upload.
 */
#include "platform/draw/image.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "platform/files/resources.h"

namespace platform {
namespace {

struct PngSource {
  const unsigned char* data;
  size_t size;
  size_t pos;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
  auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
  // pos never passes size, so the subtraction cannot wrap, while pos + count could. png_error does
  // not return, so a short copy is never made.
  if (count > src->size - src->pos) png_error(png, "truncated PNG data");
  std::memcpy(out, src->data + src->pos, count);
  src->pos += count;
}

}  // namespace

Pixmap DecodePng(const unsigned char* data, size_t size) {
  // The length is tested first because png_sig_cmp reads eight bytes. It consumes nothing: reading
  // still starts at position 0, signature included.
  if (data == nullptr || size < 8 || png_sig_cmp(data, 0, 8) != 0) return {};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return {};
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return {};
  }
  PngSource src{data, size, 0};
  // What a failed read leaves behind is made before setjmp: png_error jumps
  // back here, past whatever is made later.
  Pixmap result;
  std::vector<unsigned char> rgba;
  std::vector<png_bytep> rows;
  // setjmp gives 0 on the first pass and nonzero when png_error jumps here, so the branch runs
  // only after a failure.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return {};
  }
  png_set_read_fn(png, &src, ReadFromMemory);
  png_read_info(png, info);
  const png_uint_32 w = png_get_image_width(png, info);
  const png_uint_32 h = png_get_image_height(png, info);
  // Whatever the file holds, hand the game 8-bit RGBA.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  // The transformations must be set before this call, which fixes the row layout; the buffer below
  // relies on exactly four bytes a pixel.
  png_read_update_info(png, info);
  rgba.resize(static_cast<size_t>(w) * h * 4);
  rows.resize(h);
  // The row pointers point into rgba, so it must not be resized after this. With w = 3, row 2
  // starts at byte 24.
  for (png_uint_32 y = 0; y < h; ++y) rows[y] = rgba.data() + static_cast<size_t>(y) * w * 4;
  png_read_image(png, rows.data());
  // This reads on to the end of the PNG, so data cut off after the last pixel row also fails the
  // decode.
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);

  result = Pixmap(static_cast<int>(w), static_cast<int>(h));
  for (png_uint_32 y = 0; y < h; ++y) {
    uint32_t* row = result.Row(static_cast<int>(y));
    // The bytes are R, G, B, A in memory: 10 20 30 FF (hex) becomes the value 0xFF102030, whatever
    // the machine's byte order.
    const unsigned char* p = rows[y];
    for (png_uint_32 x = 0; x < w; ++x, p += 4)
      row[x] = (uint32_t{p[3]} << 24) | (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
  }
  return result;
}

namespace {

// The decoded file as a strip of cells; the game always starts at cell 0, and a
// later first cell only shifts which cell is numbered 0.
ImagePtr MakeImage(std::string_view url, Pixmap pixels, int w, int h, int first, int count,
                   int flags) {
  auto image = std::make_shared<Image>();
  // "embed::menu.png" gives "menu.png". Without a colon, rfind returns npos, adding 1 wraps to 0,
  // and the whole URL is kept.
  image->name = std::string(url.substr(url.rfind(':') + 1));
  image->pixels = std::move(pixels);
  image->cellWidth = w;
  image->cellHeight = h;
  image->firstCell = first;
  image->cellCount = count;
  image->flags = flags;
  return image;
}

Pixmap DecodeResource(std::string_view url) {
  auto stream = OpenStream(url);
  return stream ? DecodePng(stream->Data(), stream->Size()) : Pixmap{};
}

}  // namespace

ImagePtr LoadAnimImage(std::string_view url, int w, int h, int first, int count, int flags) {
  Pixmap all = DecodeResource(url);
  if (all.Empty() || w <= 0 || h <= 0 || count <= 0 || first < 0) return nullptr;
  return MakeImage(url, std::move(all), w, h, first, count, flags);
}

ImagePtr LoadImage(std::string_view url, int flags) {
  Pixmap all = DecodeResource(url);
  if (all.Empty()) return nullptr;
  const int w = all.Width(), h = all.Height();
  return MakeImage(url, std::move(all), w, h, 0, 1, flags);
}

void SetImageHandle(const ImagePtr& image, float x, float y) {
  if (!image) return;
  image->handleX = x;
  image->handleY = y;
}

void MidHandleImage(const ImagePtr& image) {
  if (!image) return;
  // Dividing as floats keeps the half: a cell 33 wide gets handle 16.5.
  image->handleX = static_cast<float>(image->cellWidth) / 2.0f;
  image->handleY = static_cast<float>(image->cellHeight) / 2.0f;
}

// The image must not be null. The mark is set here, not at the write, so pixels written after Flip
// has uploaded them need another lock to be shown.
Pixmap& LockImage(const ImagePtr& image) {
  image->stale = true;
  return image->pixels;
}

}  // namespace platform
