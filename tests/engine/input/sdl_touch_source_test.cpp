// The SDL source: mouse, mirrored finger, touchscreen fingers and keys, with HiDPI scaling.
#include <cstring>

#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/input/sdl_touch_source.h"

namespace engine {
namespace {

// Builds a press or release in window points with y growing downwards, as SDL reports them.
// Zeroing the event first leaves the unset fields at 0. The default device 0 stands for a real
// mouse; a test passes SDL_TOUCH_MOUSEID to pose as a mouse event that SDL derived from a finger.
SDL_Event mouseButton(bool down, Uint8 button, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  e.button.which = which;
  return e;
}
SDL_Event mouseMotion(int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  e.motion.which = which;
  return e;
}
// Finger positions are fractions of the window from 0 to 1, not points. The default touch device
// only has to differ from SDL_MOUSE_TOUCHID, which marks fingers derived from the mouse.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID touch = 7) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = touch;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}
SDL_Event key(bool down, SDL_Scancode code) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.scancode = code;
  return e;
}

// A 540 x 960 point window drawn at 1080 x 1920 pixels.
struct SdlFixture : testing::Test {
  // Borrowed: the Input below owns the source, so this pointer is good only while that Input keeps
  // it.
  SdlTouchSource* source = nullptr;
  Input input;
  void SetUp() override {
    auto s = std::make_unique<SdlTouchSource>(SdlTouchSourceDesc{.useAccelerometer = false});
    s->setWindowMetrics(540, 960, 1080, 1920);
    source = s.get();
    input.setSource(std::move(s));
  }
  // Events must reach the source before the update that turns them into this frame's touches. The
  // returned reference names the Input's own touch state, so a test keeps it and sees later frames
  // through it.
  const TouchInput& frame(std::initializer_list<SDL_Event> events) {
    for (const SDL_Event& e : events) source->handleEvent(e);
    input.update(1.0f / 40);
    return input.touches();
  }
};

TEST_F(SdlFixture, MouseDragIsOneTouchInYUpPixels) {
  const TouchInput& ti = frame({mouseButton(true, SDL_BUTTON_LEFT, 100, 200)});
  ASSERT_EQ(ti.touches().size(), 1u);
  EXPECT_TRUE(ti.touches()[0].wentDown());
  // Two pixels per point: x is 100 * 2 = 200, and y is flipped to 1920 - 200 * 2 = 1520.
  EXPECT_EQ(ti.touches()[0].position, (Vec2{200, 1520}));

  // Two moves in one frame merge: the previous position is where the last frame ended, and the
  // position is the last move, (120 * 2, 1920 - 210 * 2) = (240, 1500).
  frame({mouseMotion(110, 200), mouseMotion(120, 210)});
  EXPECT_EQ(ti.touches()[0].previousPosition, (Vec2{200, 1520}));
  EXPECT_EQ(ti.touches()[0].position, (Vec2{240, 1500}));

  frame({mouseButton(false, SDL_BUTTON_LEFT, 120, 210)});
  EXPECT_TRUE(ti.touches()[0].wentUp());
  frame({mouseMotion(0, 0)});  // moving without a button makes no touch
  EXPECT_TRUE(ti.touches().empty());
}

TEST_F(SdlFixture, RightButtonOrMirrorKeyAddsAMirroredFinger) {
  const TouchInput& ti = frame({mouseButton(true, SDL_BUTTON_RIGHT, 100, 200)});
  ASSERT_EQ(ti.touches().size(), 2u);
  // The second finger is the first one mirrored through the screen centre: (200, 1520) gives (880,
  // 400).
  EXPECT_EQ(ti.touches()[1].position, (Vec2{1080 - 200, 1920 - 1520}));
  frame({mouseButton(false, SDL_BUTTON_RIGHT, 100, 200)});
  EXPECT_TRUE(ti.touches()[0].wentUp() && ti.touches()[1].wentUp());
  // Lifted touches stay listed for one frame; an empty frame clears them before the count below.
  frame({});

  frame({mouseButton(true, SDL_BUTTON_LEFT, 0, 0)});
  EXPECT_EQ(ti.touches().size(), 1u);
  frame({key(true, SDL_SCANCODE_M)});
  ASSERT_EQ(ti.touches().size(), 2u);
  EXPECT_NE(ti.touches()[0].index, ti.touches()[1].index);
  EXPECT_TRUE(ti.touches()[1].wentDown());
  EXPECT_TRUE(input.keyboard().wentDown("M"));
  // Releasing the key lifts the mirrored finger only, since the left button is still down.
  frame({key(false, SDL_SCANCODE_M)});
  EXPECT_TRUE(ti.touches()[1].wentUp());
  EXPECT_TRUE(ti.touches()[0].held);
}

TEST_F(SdlFixture, FingersAreTouchesOfTheirOwnAndSynthesisedEventsAreIgnored) {
  const TouchInput& ti = frame({finger(SDL_FINGERDOWN, 11, 0.25f, 0.25f), finger(SDL_FINGERDOWN, 12, 0.5f, 0.5f),
                                finger(SDL_FINGERDOWN, 0, 0.9f, 0.9f, SDL_MOUSE_TOUCHID),
                                mouseButton(true, SDL_BUTTON_LEFT, 10, 10, SDL_TOUCH_MOUSEID)});
  // Four events give two touches: the last two are SDL's mouse and touch echoes of each other, and
  // counting them would double a pointer.
  ASSERT_EQ(ti.touches().size(), 2u);
  EXPECT_EQ(ti.touches()[0].index, 0);
  EXPECT_EQ(ti.touches()[1].index, 1);
  EXPECT_EQ(ti.touches()[0].position, (Vec2{270, 1440}));

  // Finger 11 lifts and a new finger lands in the same frame: it must not take index 0 yet.
  frame({finger(SDL_FINGERUP, 11, 0.25f, 0.25f), finger(SDL_FINGERDOWN, 13, 0.1f, 0.1f)});
  // Index 0 is still in use by the lifting finger and 1 by finger 12, so finger 13 gets 2.
  ASSERT_EQ(ti.touches().size(), 3u);
  EXPECT_TRUE(ti.find(0)->wentUp());
  EXPECT_TRUE(ti.find(2)->wentDown());
  frame({finger(SDL_FINGERMOTION, 12, 0.5f, 0.25f)});
  EXPECT_EQ(ti.find(1)->position, (Vec2{540, 1440}));
  EXPECT_EQ(ti.find(0), nullptr);
}

TEST_F(SdlFixture, KeysTextAndSteadyAccelerometer) {
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  std::strcpy(text.text.text, "ab");
  SDL_Event repeat = key(true, SDL_SCANCODE_TAB);
  repeat.key.repeat = 1;
  frame({key(true, SDL_SCANCODE_TAB), repeat, key(true, SDL_SCANCODE_LSHIFT), key(true, SDL_SCANCODE_LCTRL), text});
  const Keyboard& kb = input.keyboard();
  EXPECT_TRUE(kb.wentDown("Tab") && kb.held("LeftShift") && kb.held("LeftControl"));
  EXPECT_EQ(input.typedText(), "ab");
  // The fixture turns the accelerometer off, so the reading is a constant pull straight down.
  EXPECT_EQ(input.acceleration(), (Vec3{0, -1, 0}));
  EXPECT_EQ(keyNameFromScancode(SDL_SCANCODE_N), "N");

  // Losing focus lifts the mouse touch and every held key.
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  // The button goes down in a frame of its own so that it is already held when focus is lost. The
  // keys from the first frame are still held too, because no key-up was sent.
  frame({mouseButton(true, SDL_BUTTON_LEFT, 1, 1)});
  frame({focus});
  EXPECT_TRUE(kb.wentUp("Tab") && kb.wentUp("LeftShift") && !kb.held("LeftControl"));
  EXPECT_TRUE(input.touches().touches()[0].wentUp());
  EXPECT_EQ(keyNameFromScancode(SDL_SCANCODE_BACKSPACE), "Backspace");
}

}  // namespace
}  // namespace engine
