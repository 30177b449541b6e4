// Window events reach the game as the same input calls the sim makes: keys, buttons, pointer
// and fingers in screen pixels with the origin at the bottom left.
#include <gtest/gtest.h>

#include <cmath>

#include "desktop/sdl_input.h"
#include "engine/camera.h"
#include "engine/input.h"
#include "engine/testing.h"
#include "game_world.h"
#include "player/camera/TovikPlayerRotation.h"
#include "player/move/core/Player.h"

using namespace engine;
using desktop::SdlInput;

namespace {

// Hand-made SDL events are fed to SdlInput, and the tests then read back what the engine's Input
// reports. The helpers below build one event each; Feed hands it over with the window size, and
// Frame starts the next input frame, after which the edges, touches and pointer position can be
// checked. Input is static and shared between tests, so the fixture resets it on both sides of
// each one. The mapping tests call the conversion functions directly, and the last test sends
// scripted mouse movement through a loaded scene to check how far the player turns.
constexpr int kW = 800, kH = 600;

SDL_Event Key(Uint32 type, SDL_Keycode sym, bool repeat = false) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = sym;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

// A `which` of 0 stands for an ordinary mouse; passing SDL_TOUCH_MOUSEID instead marks the press
// as one SDL made up from a touch.
SDL_Event Button(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  e.button.which = which;
  return e;
}

// The tests leave xrel and yrel at 0, so a drag distance they check has to come from the change in
// x and y.
SDL_Event Motion(int x, int y, int xrel = 0, int yrel = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  e.motion.xrel = xrel;
  e.motion.yrel = yrel;
  return e;
}

// nx and ny are fractions of the window from 0 to 1, not pixels. The default device number only
// has to differ from SDL_MOUSE_TOUCHID, which marks touches SDL made from the mouse.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float nx, float ny, SDL_TouchID device = 7) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = device;
  e.tfinger.fingerId = id;
  e.tfinger.x = nx;
  e.tfinger.y = ny;
  return e;
}

class InputFeedTest : public ::testing::Test {
 protected:
  void SetUp() override { Input::Reset(); }
  void TearDown() override { Input::Reset(); }
  void Feed(SdlInput& in, const SDL_Event& e) { in.Handle(e, kW, kH); }
  void Frame() { Input::NewFrame(1.0f / 60.0f); }
  engine::testing::World world;
};

TEST(InputMapping, KeysAndButtons) {
  struct Case {
    SDL_Keycode sdl;
    std::optional<KeyCode> key;
  };
  const Case cases[] = {{SDLK_w, KeyCode::W},         {SDLK_a, KeyCode::A},          {SDLK_z, KeyCode::Z},
                        {SDLK_0, KeyCode::Alpha0},    {SDLK_9, KeyCode::Alpha9},     {SDLK_F1, KeyCode::F1},
                        {SDLK_F12, KeyCode::F12},     {SDLK_SPACE, KeyCode::Space},  {SDLK_LSHIFT, KeyCode::LeftShift},
                        {SDLK_ESCAPE, KeyCode::Escape}, {SDLK_UP, KeyCode::UpArrow}, {SDLK_KP_ENTER, KeyCode::Return},
                        {SDLK_CAPSLOCK, std::nullopt}, {SDLK_F13, std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(desktop::KeyFromSdl(c.sdl), c.key) << SDL_GetKeyName(c.sdl);
  EXPECT_EQ(desktop::MouseButtonFromSdl(SDL_BUTTON_LEFT), 0);
  EXPECT_EQ(desktop::MouseButtonFromSdl(SDL_BUTTON_RIGHT), 1);  // SDL numbers the middle button 2
  EXPECT_EQ(desktop::MouseButtonFromSdl(SDL_BUTTON_MIDDLE), 2);
  // SDL counts buttons from 1 and the engine from 0, so SDL's 5 becomes 4; only right and middle
  // also trade places.
  EXPECT_EQ(desktop::MouseButtonFromSdl(SDL_BUTTON_X2), 4);
}

TEST(InputMapping, WindowPointsTurnUpsideDown) {
  EXPECT_EQ(desktop::WindowToScreen(0, 0, kH), (Vector2{0, kH - 1}));  // top-left pixel
  EXPECT_EQ(desktop::WindowToScreen(10, kH - 1, kH), (Vector2{10, 0}));
  // Across, 0.5 * 800 = 400. Down, 0.25 * 600 = 150 from the top, which flips to 600 - 1 - 150 =
  // 449.
  EXPECT_EQ(desktop::FingerToScreen(0.5f, 0.25f, kW, kH), (Vector2{400, 449}));
}

TEST_F(InputFeedTest, KeyEdgesIgnoreAutoRepeat) {
  SdlInput in;
  Feed(in, Key(SDL_KEYDOWN, SDLK_w));
  Frame();
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::W));
  // A held key sends more key-down events. This one must leave the key held without making a
  // second down edge.
  Feed(in, Key(SDL_KEYDOWN, SDLK_w, true));
  Frame();
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::W));
  EXPECT_TRUE(Input::GetKey(KeyCode::W));
  Feed(in, Key(SDL_KEYUP, SDLK_w));
  Frame();
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::W));
}

TEST_F(InputFeedTest, MouseClickLandsAtTheFlippedPointAndCopiesFromTouchAreDropped) {
  SdlInput in;
  Feed(in, Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 100, 50));
  Feed(in, Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 300, 300, SDL_TOUCH_MOUSEID));
  Frame();
  EXPECT_TRUE(Input::GetMouseButtonDown(1));
  EXPECT_FALSE(Input::GetMouseButton(0));
  // Window y 50 flips to 599 - 50 = 549, which is kH - 51. The dropped left press at 300, 300 must
  // not move the pointer either.
  EXPECT_EQ(Input::mousePosition(), (Vector3{100, kH - 51, 0}));
}

TEST_F(InputFeedTest, FingersGetTheLowestFreeIdAndSdlMouseCopiesAreDropped) {
  SdlInput in;
  Feed(in, Finger(SDL_FINGERDOWN, 501, 0.1f, 0.1f));
  Feed(in, Finger(SDL_FINGERDOWN, 502, 0.9f, 0.9f));
  Feed(in, Finger(SDL_FINGERDOWN, 77, 0.5f, 0.5f, SDL_MOUSE_TOUCHID));
  Frame();
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
  EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
  EXPECT_EQ(Input::GetTouch(1).position, desktop::FingerToScreen(0.9f, 0.9f, kW, kH));
  EXPECT_TRUE(Input::touchSupported());

  Feed(in, Finger(SDL_FINGERUP, 501, 0.1f, 0.1f));
  // The first frame can still report the lifted finger as Ended; by the second it has left the
  // list and its id can be given out again.
  Frame();
  Frame();
  Feed(in, Finger(SDL_FINGERDOWN, 503, 0.3f, 0.3f));
  Frame();
  ASSERT_EQ(Input::touchCount(), 2);
  // Touches are listed in landing order, not by id: finger 502 keeps id 1 at index 0, and the
  // newcomer follows it with id 0.
  EXPECT_EQ(Input::GetTouch(1).fingerId, 0);  // id 0 was free again
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
}

TEST_F(InputFeedTest, TouchMouseTurnsTheLeftButtonIntoAFinger) {
  SdlInput in(true);
  Feed(in, Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 200, 100));
  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(Input::GetTouch(0).position, (Vector2{200, kH - 101}));
  EXPECT_FALSE(Input::GetMouseButton(0));
  Feed(in, Motion(220, 100));
  Frame();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
  // The drag went from x 200 to 220 with y unchanged.
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vector2{20, 0}));
  Feed(in, Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 220, 100));
  Frame();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  Feed(in, Motion(300, 300));  // moving with no button down touches nothing
  Frame();
  EXPECT_EQ(Input::touchCount(), 0);
}

// With the cursor captured, moving the mouse across the screen twice turns the boy a whole circle
// at the default sensitivity, as two swipes of a finger across it do.
TEST(MouseLook, TwoSweepsAcrossTheScreenTurnAWholeCircle) {
  gametest::GameWorld world;
  Application::SetMobilePlatform(false);  // a desktop: keyboard and mouse
  ASSERT_TRUE(world.LoadScene("dev/PlayerSandbox")) << world.error();
  world.Step(30);
  auto* player = world.Find("Player")->GetComponent<Tovik::Player>();
  ASSERT_NE(player, nullptr);
  // The turn is measured as a plain difference, so LookDirection must keep counting past 360; a
  // wrapped angle would make a whole circle look like no turn.
  float before = player->playerRotation->LookDirection;
  for (int sweep = 0; sweep < 2; ++sweep)
    for (int moved = 0; moved < Screen::width(); moved += 40) {
      // One 40-pixel move goes in per simulated frame; a width of 1280 would take 32 frames a
      // sweep.
      ScriptedInput::MouseDelta(desktop::MouseLookDelta(40, 0));
      world.Step(1);
    }
  world.StepSeconds(1.0f);
  float turned = std::fabs(player->playerRotation->LookDirection - before);
  // The tolerance is a tenth of a circle either way, 324 to 396 degrees.
  EXPECT_GT(turned, 360.0f * 0.9f);
  EXPECT_LT(turned, 360.0f * 1.1f);
}

}  // namespace
