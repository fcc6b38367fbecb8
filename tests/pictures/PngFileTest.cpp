// The PNG writer: what is read back is the bitmap, and a file that cannot
// be written is an error that leaves nothing behind.

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "pictures/PngFile.h"

namespace fs = std::filesystem;

TEST(PngFile, ReadsBackAsWrittenAndFailsCleanly) {
  // The process id keeps parallel runs apart, so the entry count at the end sees this test's files
  // alone.
  const fs::path dir = fs::temp_directory_path() / ("korvane_png_test_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  TBitmap bitmap(7, 5);
  // Each channel has its own slope and stays within a byte: at (6, 4) red is 180, green 160 and
  // blue 200, so swapped channels or axes show up.
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) bitmap.SetPixel(x, y, static_cast<TColor>(x * 30 + (y * 40 << 8) + ((x + y) * 20 << 16)));
  const std::string path = (dir / "p.png").string();
  WritePng(bitmap, path);

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means tightly packed rows, 21 bytes here, which the index 3 * (y * 7 + x)
  // below relies on.
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  ASSERT_EQ(image.width, 7u);
  ASSERT_EQ(image.height, 5u);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) {
      const png_byte* p = rgb.data() + 3 * (y * 7 + x);
      EXPECT_EQ(static_cast<TColor>(p[0] | p[1] << 8 | p[2] << 16), bitmap.Pixel(x, y)) << x << ", " << y;
    }

  // The directory "no" is never created, so the file cannot be opened there.
  const std::string missing = (dir / "no" / "p.png").string();
  EXPECT_THROW(WritePng(bitmap, missing), std::system_error);
  EXPECT_FALSE(fs::exists(missing + ".part"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);  // p.png alone
  fs::remove_all(dir);
}
