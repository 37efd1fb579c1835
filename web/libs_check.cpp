// Each library built for the browser, linked and called once: a PNG written and read back through
// libpng and zlib, FreeType opening the UI font, a JPEG encoded and decoded, the GIF writer and the
// Vorbis decoder set up. Prints one line per library and "libs ok" at the end.
#include <cstdio>
#include <cstring>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <gif_lib.h>
#include <png.h>
#include <turbojpeg.h>
#include <vorbis/codec.h>

namespace {

bool PngRoundTrip() {
  const int w = 8, h = 8;
  std::vector<unsigned char> rgba(w * h * 4);
  for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<unsigned char>(i * 7);
  png_image out{};
  out.version = PNG_IMAGE_VERSION;
  out.width = w;
  out.height = h;
  out.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  if (!png_image_write_get_memory_size(out, size, 0, rgba.data(), 0, nullptr)) return false;
  std::vector<unsigned char> file(size);
  if (!png_image_write_to_memory(&out, file.data(), &size, 0, rgba.data(), 0, nullptr)) return false;
  png_image in{};
  in.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&in, file.data(), size)) return false;
  in.format = PNG_FORMAT_RGBA;
  std::vector<unsigned char> back(PNG_IMAGE_SIZE(in));
  if (!png_image_finish_read(&in, nullptr, back.data(), 0, nullptr)) return false;
  return back == rgba;
}

bool JpegRoundTrip() {
  const int w = 16, h = 16;
  std::vector<unsigned char> rgb(w * h * 3, 128);
  tjhandle enc = tjInitCompress();
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  const bool encoded = tjCompress2(enc, rgb.data(), w, 0, h, TJPF_RGB, &jpeg, &size, TJSAMP_420, 75, 0) == 0;
  tjDestroy(enc);
  int dw = 0, dh = 0, sub = 0, space = 0;
  tjhandle dec = tjInitDecompress();
  const bool decoded = encoded && tjDecompressHeader3(dec, jpeg, size, &dw, &dh, &sub, &space) == 0;
  tjDestroy(dec);
  tjFree(jpeg);
  return decoded && dw == w && dh == h;
}

bool FontOpens(const char* path) {
  FT_Library ft = nullptr;
  if (FT_Init_FreeType(&ft) != 0) return false;
  FT_Face face = nullptr;
  const bool ok = FT_New_Face(ft, path, 0, &face) == 0 && FT_Set_Pixel_Sizes(face, 0, 32) == 0 &&
                  FT_Load_Char(face, 'S', FT_LOAD_RENDER) == 0 && face->glyph->bitmap.width > 0;
  if (face) FT_Done_Face(face);
  FT_Done_FreeType(ft);
  return ok;
}

bool GifColourMap() {
  GifColorType colours[2] = {{0, 0, 0}, {255, 255, 255}};
  ColorMapObject* map = GifMakeMapObject(2, colours);
  const bool ok = map && map->BitsPerPixel == 1;
  GifFreeMapObject(map);
  return ok;
}

bool VorbisSetUp() {
  vorbis_info info;
  vorbis_info_init(&info);
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return std::strlen(vorbis_version_string()) > 0;
}

}  // namespace

int main(int argc, char** argv) {
  const char* font = argc > 1 ? argv[1] : "/fonts/DejaVuSans.ttf";
  const struct { const char* name; bool ok; } checks[] = {
      {"png+zlib", PngRoundTrip()}, {"turbojpeg", JpegRoundTrip()}, {"freetype", FontOpens(font)},
      {"giflib", GifColourMap()}, {"vorbis", VorbisSetUp()}};
  bool all = true;
  for (const auto& c : checks) {
    std::printf("%s %s\n", c.name, c.ok ? "ok" : "FAILED");
    all = all && c.ok;
  }
  std::printf(all ? "libs ok\n" : "libs FAILED\n");
  return all ? 0 : 1;
}
