// SDL's Emscripten backend in a page: a window with an OpenGL ES 3 (WebGL 2) context cleared and
// read back, two fingers on the canvas arriving as SDL finger events, SDL's Web Audio driver and
// emscripten's OpenAL both opening a device, the haptic and sensor subsystems starting (with no
// devices: the page has its own vibration and motion), and SQLite keeping a WAL-journalled table
// on the page's in-memory file system. Prints one line per check and "sdl ok" at the end.
#include <AL/al.h>
#include <AL/alc.h>
#include <GLES3/gl3.h>
#include <SDL.h>
#include <emscripten.h>
#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Exercises the browser builds of SDL, OpenAL and SQLite, one subsystem per check, with each check
// reporting a plain pass or fail. SDL's video and event parts and the window have to be up first,
// because the GL and touch checks depend on them; the remaining checks start and stop what they
// need themselves. A failed check does not stop the later ones, and the results are printed
// together at the end and combined into the exit code.
bool GlClearsAndReadsBack(SDL_Window* window) {
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) {
    std::printf("no GL context: %s\n", SDL_GetError());
    return false;
  }
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  std::printf("GL_VERSION %s\n", version ? version : "(none)");
  glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  // Starts at zero, so a read that delivers nothing fails the test for red.
  unsigned char pixel[4] = {};
  glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  // Red differs from GL's default clear colour of zeros, so a match shows that both the clear and
  // the read took effect. Alpha is not compared.
  return version && std::strstr(version, "WebGL 2") && pixel[0] == 255 && pixel[1] == 0 && pixel[2] == 0;
}

// The page's script puts finger 1 at (50, 25) and finger 2 at (150, 75) of the 200 x 100 canvas,
// moves finger 1 to (60, 30), then lifts both.
bool TwoFingersArrive() {
  // The script runs to completion before the next line, so events it dispatches synchronously are
  // queued by the time polling starts.
  EM_ASM({ dispatchTestTouches(); });
  int downs = 0, ups = 0, moves = 0;
  bool placed = true;
  // SDL reports finger positions as fractions of the window: (50, 25) on 200 x 100 is (0.25,
  // 0.25), and (60, 30) is (0.3, 0.3). The tolerance of 0.02 allows 4 pixels across and 2 down,
  // yet still tells those two positions apart.
  auto near = [](float a, float b) { return std::fabs(a - b) < 0.02f; };
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    const SDL_TouchFingerEvent& f = e.tfinger;
    if (e.type == SDL_FINGERDOWN) {
      ++downs;
      const bool first = near(f.x, 0.25f) && near(f.y, 0.25f);
      const bool second = near(f.x, 0.75f) && near(f.y, 0.75f);
      // The two presses may arrive in either order. One misplaced event keeps placed false for
      // good.
      placed = placed && (first || second);
    } else if (e.type == SDL_FINGERMOTION) {
      ++moves;
      placed = placed && near(f.x, 0.3f) && near(f.y, 0.3f);
    } else if (e.type == SDL_FINGERUP) {
      ++ups;
    }
  }
  std::printf("fingers down %d, moved %d, up %d\n", downs, moves, ups);
  return downs == 2 && moves == 1 && ups == 2 && placed;
}

bool SdlAudioOpens() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec want{};
  want.freq = 44100;
  want.format = AUDIO_F32;
  want.channels = 2;
  want.samples = 1024;
  // SDL expects the callback to fill the whole buffer. The length is in bytes, and zero bytes are
  // silence in float format.
  want.callback = [](void*, Uint8* stream, int len) { std::memset(stream, 0, len); };
  SDL_AudioSpec got{};
  // The final 0 permits no changes to the requested format, so SDL converts if the device differs.
  // A returned id of 0 means the device did not open.
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
  const char* driver = SDL_GetCurrentAudioDriver();
  std::printf("sdl audio driver %s, device %u\n", driver ? driver : "(none)", device);
  if (device) SDL_CloseAudioDevice(device);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return device != 0 && driver && std::strcmp(driver, "emscripten") == 0;
}

// A looping source on emscripten's OpenAL, the way the game plays its sounds.
bool OpenAlPlays() {
  ALCdevice* device = alcOpenDevice(nullptr);
  ALCcontext* context = device ? alcCreateContext(device, nullptr) : nullptr;
  if (!context || !alcMakeContextCurrent(context)) return false;
  short samples[256] = {};
  for (int i = 0; i < 256; ++i) samples[i] = static_cast<short>(8000 * std::sin(i * 0.2));
  ALuint buffer = 0, source = 0;
  alGenBuffers(1, &buffer);
  alBufferData(buffer, AL_FORMAT_MONO16, samples, sizeof samples, 22050);
  alGenSources(1, &source);
  alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
  // The 256 samples last only about 12 ms at 22050 Hz. Looping keeps the source from running out
  // before its state is queried.
  alSourcei(source, AL_LOOPING, AL_TRUE);
  alSourcePlay(source);
  ALint state = 0;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  // OpenAL holds on to an error until it is asked for, so this single query covers the calls
  // above.
  const bool ok = state == AL_PLAYING && alGetError() == AL_NO_ERROR;
  // Order matters: a buffer still attached to a source cannot be deleted, and the context is
  // released as current before it is destroyed.
  alSourceStop(source);
  alDeleteSources(1, &source);
  alDeleteBuffers(1, &buffer);
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(context);
  alcCloseDevice(device);
  return ok;
}

bool HapticAndSensorsStart() {
  const bool ok = SDL_InitSubSystem(SDL_INIT_HAPTIC | SDL_INIT_SENSOR) == 0;
  // The counts are only printed; zero devices still passes, as the result depends on the
  // subsystems starting.
  std::printf("haptics %d, sensors %d\n", SDL_NumHaptics(), SDL_NumSensors());
  SDL_QuitSubSystem(SDL_INIT_HAPTIC | SDL_INIT_SENSOR);
  return ok;
}

bool Exec(sqlite3* db, const char* sql, std::string* first = nullptr) {
  // Runs once per row and overwrites the string each time, so it suits queries that give one row.
  // A NULL column leaves the string alone, and returning 0 lets the query go on.
  auto keep = [](void* out, int, char** values, char**) {
    if (out && values[0]) *static_cast<std::string*>(out) = values[0];
    return 0;
  };
  return sqlite3_exec(db, sql, keep, first, nullptr) == SQLITE_OK;
}

bool SqliteKeepsAWalTable() {
  const char* path = "/tmp/check.db";
  sqlite3* db = nullptr;
  std::string mode, value;
  bool ok = sqlite3_open(path, &db) == SQLITE_OK && Exec(db, "PRAGMA journal_mode=WAL;", &mode) &&
            Exec(db, "CREATE TABLE kv(k TEXT PRIMARY KEY, v TEXT) WITHOUT ROWID;") &&
            Exec(db, "INSERT INTO kv VALUES('credits', '120');");
  // Closing here means the value is read back through a new connection, from the stored database
  // and not from the state of the one that wrote it.
  sqlite3_close(db);
  ok = ok && sqlite3_open(path, &db) == SQLITE_OK && Exec(db, "SELECT v FROM kv WHERE k='credits';", &value);
  sqlite3_close(db);
  std::printf("sqlite journal %s, read back %s\n", mode.c_str(), value.c_str());
  return ok && mode == "wal" && value == "120";
}

}  // namespace

int main() {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
    std::printf("SDL_Init: %s\nsdl FAILED\n", SDL_GetError());
    return 1;
  }
  // These attributes have to be set before the window and context are created. ES 3.0 is what
  // Emscripten maps to WebGL 2.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_Window* window = SDL_CreateWindow("check", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 200, 100,
                                        SDL_WINDOW_OPENGL);
  // Initialisers in braces are evaluated in order, so the checks run here from top to bottom.
  // Without a window, the GL and touch entries fail without being called.
  const struct {
    const char* name;
    bool ok;
  } checks[] = {{"sdl window", window != nullptr},
                {"sdl gles3", window && GlClearsAndReadsBack(window)},
                {"sdl touch", window && TwoFingersArrive()},
                {"sdl audio", SdlAudioOpens()},
                {"openal", OpenAlPlays()},
                {"sdl haptic+sensor", HapticAndSensorsStart()},
                {"sqlite wal", SqliteKeepsAWalTable()}};
  bool all = true;
  for (const auto& c : checks) {
    std::printf("%s %s\n", c.name, c.ok ? "ok" : "FAILED");
    all = all && c.ok;
  }
  std::printf(all ? "sdl ok\n" : "sdl FAILED\n");
  return all ? 0 : 1;
}
