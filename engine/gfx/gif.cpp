/*
 * Turns equally sized RGBA frames into a looping GIF, built entirely in memory before any file is
 * written. encodeGif() and GifWriter both cut the animation into runs and hand each to
 * encodeRun(), which builds a palette and lookup table, remaps the frames in parallel, marks
 * unchanged pixels and passes the frames in order to GifStream. GifStream lets giflib append to a
 * string owned by the caller, which has to outlive it. A GifWriter needs open(), then addFrame()
 * calls, then close(); without close() no file appears.
 */
#include "engine/gfx/gif.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <thread>

#include <fmt/format.h>
#include <gif_lib.h>
#include <libimagequant.h>

#include "engine/core/log.h"
#include "engine/core/threads.h"
#include "engine/services/files.h"

namespace engine {

// Averages, for each output pixel, the box of source pixels it covers. Going from 5 columns to 2,
// column 0 averages source columns 0 and 1, and column 1 averages 2 to 4. Returns an empty image
// when a size is not positive or the buffer does not hold 4 bytes per pixel.
Image resizeImage(const Image& src, int width, int height) {
  Image out;
  if (src.empty() || width <= 0 || height <= 0 ||
      src.pixels.size() != static_cast<size_t>(src.width) * src.height * 4)
    return out;
  if (src.width == width && src.height == height) return src;
  out.width = width;
  out.height = height;
  out.pixels.resize(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    const int y0 = y * src.height / height;
    // When enlarging, both bounds can round to the same row; the box then still takes one row,
    // which also keeps the divisor n above zero.
    const int y1 = std::max(y0 + 1, (y + 1) * src.height / height);
    for (int x = 0; x < width; ++x) {
      const int x0 = x * src.width / width;
      const int x1 = std::max(x0 + 1, (x + 1) * src.width / width);
      uint32_t sum[4] = {0, 0, 0, 0};
      for (int sy = y0; sy < y1; ++sy)
        for (int sx = x0; sx < x1; ++sx) {
          const uint8_t* p = src.at(sx, sy);
          for (int c = 0; c < 4; ++c) sum[c] += p[c];
        }
      const uint32_t n = static_cast<uint32_t>((y1 - y0) * (x1 - x0));
      uint8_t* d = out.at(x, y);
      for (int c = 0; c < 4; ++c) d[c] = static_cast<uint8_t>(sum[c] / n);
    }
  }
  return out;
}

namespace {

// 5 bits give 32 cells per channel, each 8 levels wide, and 32768 table entries in all.
constexpr int kTableBits = 5;                    // per channel of the colour lookup table
constexpr int kTableSide = 1 << kTableBits;      // cells per channel
constexpr int kCellWidth = 256 / kTableSide;     // channel levels per cell
constexpr int kSampleFrames = 6;                 // frames of a run the palette is built from
constexpr int kDitherAmplitude = kCellWidth / 2;  // channel levels the ordered dither spans
// The palette is limited to 255 colours, indices 0 to 254, so no real colour can land on this one.
constexpr int kKeepIndex = 255;                  // transparent: the pixel keeps the previous frame's colour

struct Palette {
  std::array<GifColorType, 256> colors{};
  int count = 0;
};

bool validImage(const Image& f) {
  return !f.empty() && f.pixels.size() == static_cast<size_t>(f.width) * f.height * 4;
}

// An explicit request is limited only by the number of jobs; the cap of 8 applies to the automatic
// choice. With 16 cores, 20 jobs get 8 threads and 3 jobs get 3. hardware_concurrency() may report
// 0, hence the floor of 1.
int threadCount(int asked, int jobs) {
  int n = asked > 0 ? asked : std::min(8, static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
  return std::clamp(n, 1, std::max(1, jobs));
}

/// Runs job(i) for i in [0, count) on up to `threads` threads (the caller's among them).
template <typename Job>
void parallelFor(int count, int threads, const Job& job) {
  // Shared counter that hands each index to exactly one thread, so a thread that finishes early
  // simply takes more. Jobs run in no fixed order.
  std::atomic<int> next{0};
  auto work = [&] {
    for (int i; (i = next.fetch_add(1)) < count;) job(i);
  };
  std::vector<std::thread> pool;
  for (int t = 1; t < threads; ++t) pool.push_back(startThreadOrRun(work, "GIF encoding"));
  work();
  // The workers use next and job by reference, so they must end before this function returns.
  for (auto& t : pool) t.join();
}

/// One palette for the frames, from every other pixel of every other row of a few of them.
std::optional<Palette> buildPalette(std::span<const Image> frames, std::string& error) {
  liq_attr* attr = liq_attr_create();
  if (!attr) {
    error = "the quantiser could not start";
    return std::nullopt;
  }
  liq_set_max_colors(attr, kKeepIndex);  // the last index is kept for "unchanged"
  liq_set_speed(attr, 10);
  liq_histogram* hist = liq_histogram_create(attr);
  const int samples = std::min<int>(kSampleFrames, static_cast<int>(frames.size()));
  std::vector<uint8_t> sample;
  // The first failure stops the remaining steps, and the common cleanup at the end frees whatever
  // was created up to then.
  bool ok = hist != nullptr;
  for (int s = 0; ok && s < samples; ++s) {
    // Spreads the samples evenly over the run: 20 frames with 6 samples give frames 0, 3, 6, 10,
    // 13 and 16.
    const Image& f = frames[static_cast<size_t>(s) * frames.size() / samples];
    // Rounded up so that a one-pixel side still yields a sample; a width of 5 gives 3 columns,
    // read from 0, 2 and 4.
    const int w = (f.width + 1) / 2, h = (f.height + 1) / 2;
    sample.resize(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint8_t* p = f.at(x * 2, y * 2);
        uint8_t* d = &sample[(static_cast<size_t>(y) * w + x) * 4];
        // Alpha is forced opaque so that no palette entries go to translucent colours; the frames'
        // own alpha plays no part in the encoding.
        d[0] = p[0], d[1] = p[1], d[2] = p[2], d[3] = 255;
      }
    liq_image* img = liq_image_create_rgba(attr, sample.data(), w, h, 0);
    ok = img && liq_histogram_add_image(hist, attr, img) == LIQ_OK;
    // The image refers to the sample buffer, which the next pass overwrites, so it is destroyed
    // first.
    if (img) liq_image_destroy(img);
  }
  liq_result* res = nullptr;
  ok = ok && liq_histogram_quantize(hist, attr, &res) == LIQ_OK;
  std::optional<Palette> out;
  if (ok) {
    const liq_palette* pal = liq_get_palette(res);
    Palette p;
    p.count = static_cast<int>(std::min<unsigned>(pal->count, 256));
    for (int i = 0; i < p.count; ++i) p.colors[i] = {pal->entries[i].r, pal->entries[i].g, pal->entries[i].b};
    out = p;
  } else {
    error = "the palette could not be built";
  }
  if (res) liq_result_destroy(res);
  if (hist) liq_histogram_destroy(hist);
  liq_attr_destroy(attr);
  return out;
}

/// The nearest palette entry of every cell of an RGB cube, kTableBits per channel.
std::vector<uint8_t> buildTable(const Palette& pal, int threads) {
  std::vector<uint8_t> table(kTableSide * kTableSide * kTableSide);
  // Each job fills only the entries of its own red level, so the threads share the table without a
  // lock.
  parallelFor(kTableSide, threads, [&](int r) {
    // A cell is represented by its middle: cell 3 covers levels 24 to 31 and is matched as 28.
    const int cr = r * kCellWidth + kCellWidth / 2;
    for (int g = 0; g < kTableSide; ++g) {
      const int cg = g * kCellWidth + kCellWidth / 2;
      for (int b = 0; b < kTableSide; ++b) {
        const int cb = b * kCellWidth + kCellWidth / 2;
        int best = 0, bestD = 1 << 30;
        for (int i = 0; i < pal.count; ++i) {
          const int dr = cr - pal.colors[i].Red, dg = cg - pal.colors[i].Green, db = cb - pal.colors[i].Blue;
          // Weighted by the eye's sensitivity (green most, blue least).
          const int d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
          // The strict comparison gives ties to the lower index. The starting distance exceeds the
          // largest possible one, 9 * 255 * 255 = 585225.
          if (d < bestD) bestD = d, best = i;
        }
        table[(r * kTableSide + g) * kTableSide + b] = static_cast<uint8_t>(best);
      }
    }
  });
  return table;
}

/// Palette indices of a frame: each channel nudged by a 4 x 4 Bayer threshold (fixed per pixel
/// position, so still areas stay still), then looked up.
void remap(const Image& f, const std::vector<uint8_t>& table, bool dither, uint8_t* out) {
  static constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  for (int y = 0; y < f.height; ++y) {
    const uint8_t* p = f.at(0, y);
    uint8_t* o = out + static_cast<size_t>(y) * f.width;
    for (int x = 0; x < f.width; ++x, p += 4) {
      // The nudge runs from -2 to 1. A level of 25 becomes 23 (cell 2) at x = 0, y = 0, but stays
      // 25 (cell 3) at x = 1, so neighbouring pixels mix the two cells.
      const int n = dither ? (kBayer[y & 3][x & 3] * kDitherAmplitude) / 16 - kDitherAmplitude / 2 : 0;
      // Clamping keeps a nudged level, such as 0 - 2, from indexing outside the table.
      const int r = std::clamp(p[0] + n, 0, 255) >> (8 - kTableBits);
      const int g = std::clamp(p[1] + n, 0, 255) >> (8 - kTableBits);
      const int b = std::clamp(p[2] + n, 0, 255) >> (8 - kTableBits);
      o[x] = table[(r * kTableSide + g) * kTableSide + b];
    }
  }
}

// Write callback for giflib; UserData is the string given to EGifOpen(). Returning n reports that
// every byte was taken.
int appendToString(GifFileType* gif, const GifByteType* data, int n) {
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), static_cast<size_t>(n));
  return n;
}

// Allocates all 256 entries whatever the palette holds, so that kKeepIndex lies inside the map;
// unused entries are black. The caller frees the map.
ColorMapObject* makeMap(const Palette& pal) {
  ColorMapObject* map = GifMakeMapObject(256, nullptr);
  if (!map) return nullptr;
  for (int i = 0; i < 256; ++i) map->Colors[i] = i < pal.count ? pal.colors[i] : GifColorType{0, 0, 0};
  return map;
}

}  // namespace

/// giflib writing into a string: the screen takes the first palette as its global colour map,
/// frames with another palette carry their own.
class GifStream {
 public:
  GifStream(std::string& out, int width, int height) : out_(out), width_(width), height_(height) {}
  ~GifStream() {
    // Closing an abandoned stream may still append to out_, so the string must exist at this
    // point.
    if (gif_) EGifCloseFile(gif_, nullptr);
  }

  bool putFrame(const Palette& pal, bool sameAsGlobal, const uint8_t* indices, int delayCentiseconds, bool keepsPrevious) {
    // The header waits for the first frame because its palette becomes the global colour map.
    if (!gif_ && !begin(pal)) return false;
    ColorMapObject* local = nullptr;
    if (!sameAsGlobal && !(local = makeMap(pal))) return fail("out of memory for a colour map");
    GraphicsControlBlock gcb{};
    // Each frame stays on the canvas, so the transparent pixels of the next one show it through.
    gcb.DisposalMode = DISPOSE_DO_NOT;
    gcb.DelayTime = std::max(delayCentiseconds, 1);
    gcb.TransparentColor = keepsPrevious ? kKeepIndex : NO_TRANSPARENT_COLOR;
    GifByteType ext[4];
    const size_t n = EGifGCBToExtension(&gcb, ext);
    bool ok = EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(n), ext) != GIF_ERROR &&
              EGifPutImageDesc(gif_, 0, 0, width_, height_, false, local) != GIF_ERROR;
    for (int y = 0; ok && y < height_; ++y)
      ok = EGifPutLine(gif_, const_cast<GifPixelType*>(indices + static_cast<size_t>(y) * width_), width_) != GIF_ERROR;
    // giflib works on its own copy of the map, so this one is freed whether or not the frame was
    // written.
    if (local) GifFreeMapObject(local);
    return ok || fail(GifErrorString(gif_->Error));
  }

  bool finish() {
    if (!gif_) return fail("no frames");
    int err = 0;
    const bool ok = EGifCloseFile(gif_, &err) != GIF_ERROR;
    // Cleared whatever the result, so that the destructor does not close the file a second time.
    gif_ = nullptr;
    return ok || fail(GifErrorString(err));
  }

  const std::string& error() const { return error_; }

 private:
  bool begin(const Palette& pal) {
    int err = 0;
    gif_ = EGifOpen(&out_, appendToString, &err);
    if (!gif_) return fail(GifErrorString(err));
    // Selects GIF89a, the version that defines the graphics control and application extensions
    // used here.
    EGifSetGifVersion(gif_, true);
    ColorMapObject* global = makeMap(pal);
    if (!global) return fail("out of memory for a colour map");
    bool ok = EGifPutScreenDesc(gif_, width_, height_, 8, 0, global) != GIF_ERROR;
    GifFreeMapObject(global);
    // NETSCAPE2.0 application extension: loop forever.
    unsigned char app[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    // Sub-block id 1, then the repeat count in two bytes, low byte first; a count of 0 means
    // endless.
    unsigned char loop[] = {1, 0, 0};
    ok = ok && EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) != GIF_ERROR &&
         EGifPutExtensionBlock(gif_, sizeof app, app) != GIF_ERROR &&
         EGifPutExtensionBlock(gif_, sizeof loop, loop) != GIF_ERROR && EGifPutExtensionTrailer(gif_) != GIF_ERROR;
    return ok || fail("cannot write the header");
  }
  bool fail(std::string why) {
    // Keeps the first reason, since later failures are usually its consequences.
    if (error_.empty()) error_ = std::move(why);
    return false;
  }

  std::string& out_;
  int width_, height_;
  GifFileType* gif_ = nullptr;
  std::string error_;
};

namespace {

/// Quantises one run of frames to a shared palette and appends it to the stream.
bool encodeRun(GifStream& stream, bool firstRun, std::span<const Image> frames, std::span<const int> delays,
               const GifOptions& options, int& done, int total, std::string& error) {
  // The frames must be non-empty and of equal size, as the sizes below come from the first one and
  // n.
  auto pal = buildPalette(frames, error);
  if (!pal) return false;
  const int n = static_cast<int>(frames.size());
  const int threads = threadCount(options.threads, n);
  const std::vector<uint8_t> table = buildTable(*pal, threads);
  const size_t area = static_cast<size_t>(frames[0].width) * frames[0].height;
  std::vector<uint8_t> indices(area * n);
  // Starts at the count of earlier runs, so a second run of 20 reports 21 to 40. Calls to
  // onProgress may overlap and arrive out of order.
  std::atomic<int> remapped{done};
  parallelFor(n, threads, [&](int i) {
    remap(frames[i], table, options.dither, indices.data() + area * i);
    const int now = remapped.fetch_add(1) + 1;
    if (options.onProgress) options.onProgress(now, total);
  });
  done += n;
  // After the run's first frame, a pixel whose shown colour is still close to the frame's own is
  // written as "unchanged": still areas (kept identical by the ordered dither) and small shifts
  // of colour cost almost nothing. Each pixel's error stays within the tolerance.
  std::vector<uint8_t> written(area * n);
  // The first frame is written in full, because a pixel left over from the previous run was drawn
  // with that run's palette.
  std::copy_n(indices.begin(), area, written.begin());
  const int tolerance = options.keepTolerance * options.keepTolerance;
  // Split by pixel range and not by frame, as each decision depends on what earlier frames left at
  // that pixel. With 1000 pixels and 3 threads the parts start at 0, 333 and 666.
  parallelFor(threads, threads, [&](int part) {
    const size_t begin = area * part / threads, end = area * (part + 1) / threads;
    // Palette index visible at each pixel of this part; it changes only when a pixel is really
    // written, so a slow fade is measured against the colour on show and cannot drift unnoticed.
    std::vector<uint8_t> shown(indices.begin() + begin, indices.begin() + end);
    for (int i = 1; i < n; ++i) {
      const uint8_t* cur = indices.data() + area * i;
      uint8_t* out = written.data() + area * i;
      const Image& f = frames[i];
      for (size_t p = begin; p < end; ++p) {
        uint8_t& s = shown[p - begin];
        bool keep = cur[p] == s;
        if (!keep && tolerance > 0) {
          const uint8_t* c = f.pixels.data() + p * 4;
          const GifColorType& k = pal->colors[s];
          const int dr = c[0] - k.Red, dg = c[1] - k.Green, db = c[2] - k.Blue;
          // 9 is the sum of the weights, so an equal shift in all channels gives its plain square.
          // With keepTolerance 10, a shift of 10 gives 100 and is kept; 11 gives 121 and is
          // written.
          keep = (3 * dr * dr + 4 * dg * dg + 2 * db * db) / 9 <= tolerance;
        }
        if (keep) {
          out[p] = kKeepIndex;
        } else {
          out[p] = cur[p];
          s = cur[p];
        }
      }
    }
  });
  for (int i = 0; i < n; ++i) {
    // Frames beyond the end of delays fall back to the options' delay.
    const int delay = i < static_cast<int>(delays.size()) ? delays[i] : options.delayCentiseconds;
    if (!stream.putFrame(*pal, firstRun, written.data() + area * i, delay, i > 0)) {
      error = stream.error();
      return false;
    }
  }
  return true;
}

}  // namespace

// Checks every frame before encoding starts. On failure bytes stays unset and error holds the
// reason.
GifBytes encodeGif(std::span<const Image> frames, const GifOptions& options, std::span<const int> delays) {
  GifBytes out;
  if (frames.empty()) {
    out.error = "no frames";
    return out;
  }
  const int w = frames[0].width, h = frames[0].height;
  // GIF stores width and height in 16 bits.
  if (w > 65535 || h > 65535) {
    out.error = fmt::format("frames of {}x{} are too large", w, h);
    return out;
  }
  for (const Image& f : frames)
    if (!validImage(f) || f.width != w || f.height != h) {
      out.error = "the frames differ in size or hold no pixels";
      return out;
    }
  std::string bytes;
  GifStream stream(bytes, w, h);
  const int total = static_cast<int>(frames.size());
  const size_t run = static_cast<size_t>(std::max(1, options.framesPerPalette));
  int done = 0;
  for (size_t first = 0; first < frames.size(); first += run) {
    const size_t count = std::min(run, frames.size() - first);
    // delays may be shorter than frames, and a subspan past its end is undefined. With runs of 20
    // and 25 delays, the second run gets 5 and the third an empty span.
    const std::span<const int> runDelays = first < delays.size() ? delays.subspan(first, std::min(count, delays.size() - first))
                                                                 : std::span<const int>{};
    if (!encodeRun(stream, first == 0, frames.subspan(first, count), runDelays, options, done, total, out.error))
      return out;
  }
  // Closing appends the GIF trailer, so it must come before the bytes are moved out.
  if (!stream.finish()) {
    out.error = stream.error();
    return out;
  }
  out.bytes = std::move(bytes);
  return out;
}

GifFileResult writeGifFile(const std::filesystem::path& path, std::span<const Image> frames, const GifOptions& options) {
  GifBytes gif = encodeGif(frames, options);
  if (!gif) return {false, fmt::format("{} was not written: {}", path.string(), gif.error)};
  if (FileStatus s = writeFileAtomic(path, *gif.bytes); !s)
    return {false, fmt::format("{} was not written: {}", path.string(), s.error)};
  return {true, {}};
}

// ---- GifWriter ------------------------------------------------------------------------------

GifWriter::GifWriter() = default;
GifWriter::~GifWriter() { abort(); }

bool GifWriter::open(const std::filesystem::path& path, int width, int height, int delayCentiseconds) {
  // An animation still in progress is dropped even when the new arguments turn out to be bad.
  abort();
  if (width <= 0 || height <= 0 || width > 65535 || height > 65535) {
    log::warningf("GIF: bad size {}x{}", width, height);
    return false;
  }
  std::error_code ec;
  // A bare file name has an empty parent path, which stands for the current folder.
  const std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
  if (!std::filesystem::is_directory(folder, ec)) {
    log::warningf("GIF: cannot write {} (no folder {})", path.string(), folder.string());
    return false;
  }
  path_ = path;
  width_ = width;
  height_ = height;
  delay_ = std::max(delayCentiseconds, 1);
  frames_ = 0;
  failed_ = false;
  bytes_.clear();
  stream_ = std::make_unique<GifStream>(bytes_, width, height);
  open_ = true;
  return true;
}

bool GifWriter::addFrame(const Image& input, int delayCentiseconds) {
  if (!open_ || failed_) return false;
  Image frame = (input.width == width_ && input.height == height_) ? input : resizeImage(input, width_, height_);
  // An unusable frame is refused without setting failed_, so later frames can still be added; a
  // failed run ends the animation.
  if (!validImage(frame) || frame.width != width_ || frame.height != height_) return false;
  run_.push_back(std::move(frame));
  runDelays_.push_back(delayCentiseconds >= 0 ? delayCentiseconds : delay_);
  // Counted before the flush, because flushRun() compares frames_ with the run's length.
  ++frames_;
  if (static_cast<int>(run_.size()) >= GifOptions{}.framesPerPalette) return flushRun();
  return true;
}

bool GifWriter::flushRun() {
  if (run_.empty()) return true;
  // True only while every frame added so far is in this run: 20 against 20 at the first flush, 40
  // against 20 at the second. It decides whether the global colour map applies.
  const bool first = frames_ == static_cast<int>(run_.size());
  std::string error;
  int done = 0;
  GifOptions options;
  if (!encodeRun(*stream_, first, run_, runDelays_, options, done, static_cast<int>(run_.size()), error)) {
    failed_ = true;
    log::warningf("GIF: cannot add frames to {} ({})", path_.string(), error);
  }
  run_.clear();
  runDelays_.clear();
  return !failed_;
}

bool GifWriter::close() {
  if (!open_) return false;
  open_ = false;
  const bool flushed = flushRun();
  // An animation without frames is not finished and counts as a failure.
  const bool finished = flushed && frames_ > 0 && stream_->finish();
  stream_.reset();
  if (!finished || failed_) {
    log::warningf("GIF: {} was not written", path_.string());
    bytes_.clear();
    return false;
  }
  const FileStatus s = writeFileAtomic(path_, bytes_);
  bytes_.clear();
  if (!s) log::warningf("GIF: cannot write {} ({})", path_.string(), s.error);
  return s.ok;
}

void GifWriter::abort() {
  open_ = false;
  // Dropped before bytes_ is cleared, as closing the stream may still append to it.
  stream_.reset();
  run_.clear();
  runDelays_.clear();
  bytes_.clear();
}

}  // namespace engine
