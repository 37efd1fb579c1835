// Each library built for the browser, linked and called once: a PNG written and read back through
// libpng and zlib, FreeType opening the UI font, a JPEG encoded and decoded, the GIF writer and the
// Vorbis decoder set up, HarfBuzz shaping and FriBidi ordering a line, libimagequant reducing an
// image, libsndfile and vorbisfile decoding a sound of the game and libsndfile writing a WAV,
// SQLite keeping a table in WAL mode, and SDL's timer and event queue. Prints one line per library
// and "libs ok" at the end.
#include <SDL.h>
#include <fribidi.h>
#include <ft2build.h>
#include <hb-ft.h>
#include <hb.h>
#include <libimagequant.h>
#include <sndfile.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include FT_FREETYPE_H
#include <gif_lib.h>
#include <png.h>
#include <turbojpeg.h>
#include <vorbis/codec.h>
#include <vorbis/vorbisfile.h>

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

// "Slime" shaped with the UI font: five glyphs, each one the font has, advancing to the right.
bool HarfBuzzShapes(const char* path) {
  FT_Library ft = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&ft) != 0) return false;
  bool ok = false;
  if (FT_New_Face(ft, path, 0, &face) == 0 && FT_Set_Pixel_Sizes(face, 0, 32) == 0) {
    hb_font_t* font = hb_ft_font_create_referenced(face);
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf8(buffer, "Slime", -1, 0, -1);
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(font, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* glyphs = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    ok = count == 5;
    for (unsigned i = 0; ok && i < count; ++i) ok = glyphs[i].codepoint != 0 && positions[i].x_advance > 0;
    hb_buffer_destroy(buffer);
    hb_font_destroy(font);
  }
  FT_Done_FreeType(ft);
  return ok;
}

// "ab " then two Hebrew letters in a left-to-right paragraph: the Hebrew run gets level 1.
bool FriBidiOrders() {
  const char text[] = "ab \xd7\xa9\xd7\x9c";
  FriBidiChar chars[8];
  const FriBidiStrIndex n = fribidi_charset_to_unicode(FRIBIDI_CHAR_SET_UTF8, text, sizeof text - 1, chars);
  FriBidiCharType types[8];
  FriBidiBracketType brackets[8];
  FriBidiLevel levels[8];
  fribidi_get_bidi_types(chars, n, types);
  fribidi_get_bracket_types(chars, n, types, brackets);
  FriBidiParType base = FRIBIDI_PAR_ON;
  if (n != 5 || !fribidi_get_par_embedding_levels_ex(types, brackets, n, &base, levels)) return false;
  return base == FRIBIDI_PAR_LTR && levels[0] == 0 && levels[1] == 0 && levels[3] == 1 && levels[4] == 1;
}

// Four colours in an 8 x 8 image: quantised to a palette of at most four and remapped.
bool ImageQuantReduces() {
  const int w = 8, h = 8;
  std::vector<unsigned char> rgba(w * h * 4);
  const unsigned char colours[4][4] = {
      {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
  for (int i = 0; i < w * h; ++i) std::memcpy(&rgba[i * 4], colours[(i / 4) % 4], 4);
  liq_attr* attr = liq_attr_create();
  liq_image* image = liq_image_create_rgba(attr, rgba.data(), w, h, 0);
  liq_result* result = nullptr;
  bool ok = image && liq_image_quantize(image, attr, &result) == LIQ_OK;
  std::vector<unsigned char> indices(w * h);
  if (ok) {
    ok = liq_write_remapped_image(result, image, indices.data(), indices.size()) == LIQ_OK;
    const liq_palette* palette = liq_get_palette(result);
    ok = ok && palette->count >= 1 && palette->count <= 4;
    const liq_color& c = palette->entries[indices[0]];
    ok = ok && c.r == 255 && c.g == 0 && c.b == 0;
    liq_result_destroy(result);
  }
  if (image) liq_image_destroy(image);
  liq_attr_destroy(attr);
  return ok;
}

// The same sound decoded through vorbisfile alone: as many frames as libsndfile finds.
long VorbisfileFrames(const char* sound) {
  OggVorbis_File file;
  if (ov_fopen(sound, &file) != 0) return -1;
  const int channels = ov_info(&file, -1)->channels;
  long frames = 0;
  char pcm[4096];
  int section = 0;
  for (long got; (got = ov_read(&file, pcm, sizeof pcm, 0, 2, 1, &section)) > 0;)
    frames += got / (2 * channels);
  ov_clear(&file);
  return frames;
}

// One of the game's Ogg Vorbis sounds decoded whole (by libsndfile and by vorbisfile, which must
// agree), and a WAV written and read back.
bool SndfileDecodes(const char* sound, const std::string& wav) {
  SF_INFO info{};
  SNDFILE* in = sf_open(sound, SFM_READ, &info);
  if (!in) {
    std::printf("sndfile: %s\n", sf_strerror(nullptr));
    return false;
  }
  std::vector<float> samples(static_cast<size_t>(info.frames) * info.channels);
  const sf_count_t read = sf_readf_float(in, samples.data(), info.frames);
  sf_close(in);
  float peak = 0;
  for (float v : samples) peak = std::fmax(peak, std::fabs(v));
  const bool vorbis = info.format == (SF_FORMAT_OGG | SF_FORMAT_VORBIS) && info.frames > 0 &&
                      read == info.frames && peak > 0.01f && VorbisfileFrames(sound) == info.frames;

  SF_INFO out_info{.samplerate = 44100, .channels = 1, .format = SF_FORMAT_WAV | SF_FORMAT_PCM_16};
  SNDFILE* out = sf_open(wav.c_str(), SFM_WRITE, &out_info);
  const short tone[4] = {0, 1000, -1000, 0};
  const bool written = out && sf_writef_short(out, tone, 4) == 4;
  if (out) sf_close(out);
  SF_INFO back_info{};
  SNDFILE* back = sf_open(wav.c_str(), SFM_READ, &back_info);
  short again[4] = {};
  const bool wav_ok = written && back && sf_readf_short(back, again, 4) == 4 && again[1] == 1000;
  if (back) sf_close(back);
  return vorbis && wav_ok;
}

bool SqliteKeepsAWalTable(const std::string& path) {
  auto exec = [](sqlite3* db, const char* sql, std::string* first) {
    auto keep = [](void* out, int, char** values, char**) {
      if (out && values[0]) *static_cast<std::string*>(out) = values[0];
      return 0;
    };
    return sqlite3_exec(db, sql, keep, first, nullptr) == SQLITE_OK;
  };
  sqlite3* db = nullptr;
  std::string mode, value;
  bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK && exec(db, "PRAGMA journal_mode=WAL;", &mode) &&
            exec(db, "CREATE TABLE kv(k TEXT PRIMARY KEY, v TEXT) WITHOUT ROWID;", nullptr) &&
            exec(db, "INSERT INTO kv VALUES('credits', '120');", nullptr);
  sqlite3_close(db);
  ok = ok && sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
       exec(db, "SELECT v FROM kv WHERE k='credits';", &value);
  sqlite3_close(db);
  return ok && mode == "wal" && value == "120";
}

// SDL without a page: its clock runs and an event pushed comes back out of the queue.
bool SdlEventsRun() {
  if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0) return false;
  SDL_Event pushed{};
  pushed.type = SDL_USEREVENT;
  pushed.user.code = 42;
  SDL_Event got{};
  const bool ok = SDL_PushEvent(&pushed) == 1 && SDL_PollEvent(&got) == 1 && got.type == SDL_USEREVENT &&
                  got.user.code == 42 && SDL_GetTicks64() < 60000;
  SDL_Quit();
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const char* font = argc > 1 ? argv[1] : CHECK_FONT;
  const char* sound = argc > 2 ? argv[2] : CHECK_SOUND;
  char dir_template[] = "/tmp/libs_check.XXXXXX";
  const char* dir = mkdtemp(dir_template);
  if (!dir) {
    std::printf("no temporary folder\nlibs FAILED\n");
    return 1;
  }
  const std::string db = std::string(dir) + "/kv.db", wav = std::string(dir) + "/tone.wav";
  const struct {
    const char* name;
    bool ok;
  } checks[] = {{"png+zlib", PngRoundTrip()},
                {"turbojpeg", JpegRoundTrip()},
                {"freetype", FontOpens(font)},
                {"giflib", GifColourMap()},
                {"vorbis", VorbisSetUp()},
                {"harfbuzz", HarfBuzzShapes(font)},
                {"fribidi", FriBidiOrders()},
                {"imagequant", ImageQuantReduces()},
                {"sndfile", SndfileDecodes(sound, wav)},
                {"sqlite", SqliteKeepsAWalTable(db)},
                {"sdl2", SdlEventsRun()}};
  for (const char* name : {"/kv.db", "/kv.db-wal", "/kv.db-shm", "/tone.wav"})
    unlink((std::string(dir) + name).c_str());
  rmdir(dir);
  bool all = true;
  for (const auto& c : checks) {
    std::printf("%s %s\n", c.name, c.ok ? "ok" : "FAILED");
    all = all && c.ok;
  }
  std::printf(all ? "libs ok\n" : "libs FAILED\n");
  return all ? 0 : 1;
}
