/*
 * Writes a bitmap to disk through a temporary file, one RGB row at a time. WritePng owns the file,
 * the row buffer and the clean-up; WriteRows does the libpng work and reports failure by its
 * result, so that exceptions are thrown only after libpng's structures are gone.
 */
#include "PngFile.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace {

// The rows through libpng; false when it failed. Its errors come back here
// by longjmp, so nothing in this function has a destructor to skip.
bool WriteRows(std::FILE* file, const TBitmap& bitmap, png_byte* row) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // A libpng error in any call below lands here with a nonzero value, so this must stand before
  // them.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(bitmap.Width()), static_cast<png_uint_32>(bitmap.Height()), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < bitmap.Height(); ++y) {
    for (int x = 0; x < bitmap.Width(); ++x) {
      const TColor c = bitmap.Pixel(x, y);  // $00BBGGRR
      // The lowest byte is red: 0xC06020 becomes the bytes 0x20, 0x60, 0xC0.
      row[3 * x] = static_cast<png_byte>(c & 0xFF);
      row[3 * x + 1] = static_cast<png_byte>((c >> 8) & 0xFF);
      row[3 * x + 2] = static_cast<png_byte>((c >> 16) & 0xFF);
    }
    png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

void WritePng(const TBitmap& bitmap, const std::string& path) {
  if (bitmap.Width() < 1 || bitmap.Height() < 1) throw std::invalid_argument("an empty picture");
  // In the target's own directory, so the rename stays within one file system.
  const std::string temporary = path + ".part";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (file == nullptr) throw std::system_error(errno, std::system_category());
  std::vector<png_byte> row(static_cast<std::size_t>(bitmap.Width()) * 3);
  const bool written = WriteRows(file, bitmap, row.data());
  // The stream's error flag has to be read before fclose ends the stream. fclose can fail too,
  // when the last buffered bytes are written out, so its result counts as well.
  const bool failed = !written || std::ferror(file) != 0;
  const int closeError = std::fclose(file) != 0 ? errno : 0;
  if (failed || closeError != 0) {
    std::remove(temporary.c_str());
    // libpng has said why on standard error; a failed write is an input/output error.
    throw std::system_error(closeError != 0 ? closeError : EIO, std::system_category());
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    // Kept first, since remove may change errno.
    const int e = errno;
    std::remove(temporary.c_str());
    throw std::system_error(e, std::system_category());
  }
}
