// Writes the program icon as a Windows .ico file (16, 32 and 64 pixels,
// 32-bit colour with transparency) from the program's picture:
// pelavoro-make-ico FILE.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "flow/ProgramIcon.h"

namespace {

constexpr int kPictureSize = 32;

// The picture as rows of 0xAARRGGBB.
std::vector<std::uint32_t> Picture() {
  int width = 0, height = 0, colours = 0, perPixel = 0;
  std::istringstream(pelavoro::kProgramIconXpm[0]) >> width >> height >> colours >> perPixel;
  std::map<char, std::uint32_t> palette;
  for (int i = 1; i <= colours; ++i) {
    const std::string line = pelavoro::kProgramIconXpm[i];
    const std::string value = line.substr(line.find(" c ") + 3);
    palette[line[0]] =
        value == "None" ? 0u : 0xFF000000u | std::stoul(value.substr(1), nullptr, 16);
  }
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < height; ++y) {
    const char* row = pelavoro::kProgramIconXpm[1 + colours + y];
    for (int x = 0; x < width; ++x) pixels.push_back(palette[row[x]]);
  }
  return pixels;
}

void Put(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// One image of the icon: a bitmap header, the colours bottom-up, the mask.
std::string Image(const std::vector<std::uint32_t>& picture, int size) {
  std::string image;
  Put(image, 40, 4);        // header size
  Put(image, size, 4);      // width
  Put(image, size * 2, 4);  // height of colours and mask together
  Put(image, 1, 2);         // planes
  Put(image, 32, 2);        // bits per pixel
  for (int i = 0; i < 6; ++i) Put(image, 0, 4);
  const auto at = [&](int x, int y) {
    // Grown or shrunk without smoothing: the picture keeps its pixel look.
    return picture[static_cast<std::size_t>(y * kPictureSize / size * kPictureSize +
                                            x * kPictureSize / size)];
  };
  for (int y = size - 1; y >= 0; --y) {
    for (int x = 0; x < size; ++x) Put(image, at(x, y), 4);
  }
  const int maskRow = (size + 31) / 32 * 4;
  for (int y = size - 1; y >= 0; --y) {
    std::string row(static_cast<std::size_t>(maskRow), '\0');
    for (int x = 0; x < size; ++x) {
      if ((at(x, y) >> 24) == 0)
        row[static_cast<std::size_t>(x / 8)] |= static_cast<char>(0x80 >> (x % 8));
    }
    image += row;
  }
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: pelavoro-make-ico FILE\n", stderr);
    return 64;
  }
  const std::vector<std::uint32_t> picture = Picture();
  const int sizes[] = {16, 32, 64};
  std::vector<std::string> images;
  for (int size : sizes) images.push_back(Image(picture, size));
  std::string icon;
  Put(icon, 0, 2);
  Put(icon, 1, 2);  // an icon
  Put(icon, static_cast<std::uint32_t>(images.size()), 2);
  std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    Put(icon, static_cast<std::uint32_t>(sizes[i]), 1);
    Put(icon, static_cast<std::uint32_t>(sizes[i]), 1);
    Put(icon, 0, 2);   // no palette, reserved
    Put(icon, 1, 2);   // planes
    Put(icon, 32, 2);  // bits per pixel
    Put(icon, static_cast<std::uint32_t>(images[i].size()), 4);
    Put(icon, offset, 4);
    offset += static_cast<std::uint32_t>(images[i].size());
  }
  for (const std::string& image : images) icon += image;
  std::ofstream file(argv[1], std::ios::binary);
  file << icon;
  return file.flush() ? 0 : 1;
}
