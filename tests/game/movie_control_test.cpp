// Timeline movies: jumps by frame and label with their replay rules, stepping, running ahead,
// play and stop alone and with nested movies, and the speed-up.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <utility>

#include "runtime/runtime_globals.h"
#include "script/ref.h"
#include "tests/game/movie_fixture.h"
#include "tests/support/error_of.h"

using namespace writers;

namespace movie_test {
namespace {

using game::FrameTarget;
using game::TimelineMovie;
using Strings = std::vector<std::string>;

// Index of the label's text in the store's string table; it lies outside 1 to 7, the indices of
// the sound names, so the label and the sounds never share an entry.
constexpr uint8_t kFourLabel = 20;

// Seven frames; frame k places image k at depth k - 1 and plays the named sound "s<k>"; frame 4
// sets the label "four" before its sound.
class Seeking : public MovieTest {
 protected:
  // The string table must be filled before any movie is made, since label and named sound ops
  // carry only an index into it, and the frame 1 that init runs already reads "s1".
  void SetUp() override {
    MovieTest::SetUp();
    for (int k = 1; k <= 7; ++k)
      store->strings[k] = "s" + std::to_string(k);
    store->strings[kFourLabel] = "four";
  }
  // Each frame adds a child at a new depth, so after frame n the movie holds ids 1 to n, bottom
  // first; the end op follows frame 7, and an out-of-range jump reads through it.
  static TimelineCodeWriter seven_frames() {
    TimelineCodeWriter code(7);
    for (uint8_t k = 1; k <= 7; ++k) {
      code.place({.id = k, .depth = static_cast<uint16_t>(k - 1)});
      if (k == 4) code.label(kFourLabel);
      code.named_sound(k).end_frame();
    }
    code.end();
    return code;
  }
  // A playing movie of seven_frames() at frame n, the log emptied.
  as3::Ref<TimelineMovie> at_frame(int n) {
    auto m = movie(seven_frames());
    m->set_fps(8);  // frame time 1/8: exact sums
    // One frame time per step until frame n has run; the movie is at frame 1 after init, so n = 1
    // takes no step.
    while (m->currentFrame < n)
      m->advance_time(0.125);
    // Emptied so each test sees only the sounds and labels its own control produces, not those of
    // frames 1 to n.
    log.clear();
    return m;
  }
};

TEST_F(Seeking, GotoAndStopAtTheCurrentFrameOnlyStops) {
  auto m = at_frame(3);
  const auto children = m->children();
  const uint32_t pos = m->read_pos;
  const double time = m->time;
  // A stop jump to the frame already shown replays nothing: the children, read position and clock
  // are compared with the copies taken before it.
  m->goto_and_stop(FrameTarget{3});
  EXPECT_FALSE(m->playing);
  EXPECT_FALSE(in_juggler(*m));
  EXPECT_EQ(m->children(), children);
  EXPECT_EQ(m->read_pos, pos);
  EXPECT_EQ(m->time, time);
}

TEST_F(Seeking, AJumpBackRebuildsFromFrameOne) {
  auto m = at_frame(5);
  as3::WeakRef<display::DisplayObject> old_fifth = m->children()[4];
  // A target behind the current frame restarts from frame 1 and replays up to it, disposing the
  // children placed since; only the target frame's sound plays, once.
  m->goto_and_play(FrameTarget{1});
  EXPECT_EQ(ids(*m), std::vector<int>{1});
  EXPECT_EQ(old_fifth.lock()->parent(), nullptr);  // disposed (image 1 is taken from its pool again)
  EXPECT_EQ(log, Strings{"sound:s1,1,2"});
  EXPECT_EQ(m->currentFrame, 1);
  EXPECT_EQ(m->time, 0);
  // The clock restarted at 0: frame 2 is not due when the clock reaches exactly 0.125, only once
  // it passes it, which the 0.001 step does.
  m->advance_time(0.125);
  EXPECT_EQ(m->currentFrame, 1);
  m->advance_time(0.001);
  EXPECT_EQ(m->currentFrame, 2);

  log.clear();
  m->goto_and_stop(FrameTarget{1});
  EXPECT_EQ(ids(*m), std::vector<int>{1});
  EXPECT_TRUE(log.empty());  // stopped: no sound
}

TEST_F(Seeking, AJumpForwardReplaysFromTheCurrentPositionWithTheTargetFramesSoundOnly) {
  auto m = at_frame(3);
  const auto before = m->children();
  // Frames 4 to 7 are replayed from the read position already reached, so the children of frames 1
  // to 3 stay the same objects; the clock is set to frame 7's start, 6 * 0.125 = 0.75.
  m->goto_and_play(FrameTarget{7});
  EXPECT_EQ(ids(*m), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(m->children()[0], before[0]);
  EXPECT_EQ(m->children()[2], before[2]);
  EXPECT_EQ(log, Strings{"sound:s7,1,2"});
  EXPECT_EQ(m->currentFrame, 7);
  EXPECT_EQ(m->time, 6 * 0.125);
  EXPECT_EQ(m->label, std::optional<std::string>("four"));  // met on the way, not delivered
}

TEST_F(Seeking, TargetsBeyondTheTimelineStopAtTheLastFrame) {
  // Frame 0, negative frames and frames past 7 all clamp to the last frame, and the movie stops
  // there even with goto_and_play and loop set; read_pos ends as the whole code's size, past the
  // end op.
  const int32_t targets[] = {8, 100, std::numeric_limits<int32_t>::max(),
                             0, -5,  std::numeric_limits<int32_t>::min()};
  for (int32_t target : targets) {
    for (bool play : {true, false}) {
      auto m = at_frame(3);
      ASSERT_TRUE(m->loop);
      if (play)
        m->goto_and_play(FrameTarget{target});
      else
        m->goto_and_stop(FrameTarget{target});
      EXPECT_FALSE(m->playing) << target;
      EXPECT_FALSE(in_juggler(*m)) << target;
      EXPECT_EQ(m->currentFrame, 7) << target;
      EXPECT_EQ(m->read_pos, seven_frames().size()) << target;
      EXPECT_EQ(m->num_children(), 7u) << target;
      // Disposed so this movie leaves the juggler before the next case makes another under the
      // same id.
      m->dispose();
    }
  }
  // prevFrame at frame 1: target 0 jumps to the last frame.
  auto m = at_frame(1);
  m->goto_and_stop(FrameTarget{0});
  EXPECT_EQ(m->currentFrame, 7);
}

TEST_F(Seeking, ALabelTargetRestartsAndStopsAfterItsFrame) {
  auto m = at_frame(6);
  // A label target restarts from frame 1 and replays until the frame holding the label, ending
  // with it: children 1 to 4, frame 4's own sound, and the label left pending for the handler.
  m->goto_and_play(FrameTarget{"four"});
  EXPECT_EQ(ids(*m), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(m->currentFrame, 4);
  EXPECT_EQ(log, Strings{"sound:s4,1,2"});  // the sound after the label op in its frame
  EXPECT_EQ(m->label, std::optional<std::string>("four"));
  handle_labels(*m);
  // The jump set the clock to frame 4's start, 0.375; 0.126 more gives 0.501, past frame 4's end
  // at 0.5, so frame 5 runs and the pending label reaches the handler before frame 5's sound.
  m->advance_time(0.126);
  EXPECT_EQ(log, (Strings{"sound:s4,1,2", "label:four", "sound:s5,1,2"}));

  // Already pending: goto_and_stop changes nothing.
  m->goto_and_stop(FrameTarget{4});
  log.clear();
  m->label = "four";
  // With the label already pending and the movie at its frame, no replay follows and the children
  // stay as they are.
  m->goto_and_stop(FrameTarget{"four"});
  EXPECT_EQ(m->currentFrame, 4);
  EXPECT_EQ(m->num_children(), 4u);

  // A label that never comes: replay to the end op, stopped there.
  m->goto_and_play(FrameTarget{"nowhere"});
  // No frame holds the label, so no target frame is reached and no sound plays; the replay ends at
  // the last frame, stopped.
  EXPECT_FALSE(m->playing);
  EXPECT_EQ(m->currentFrame, 7);
  EXPECT_TRUE(log.empty());
}

TEST_F(Seeking, ReplayIgnoresStopAndSelfRemoval) {
  TimelineCodeWriter code(4);
  code.end_frame()
      .stop()
      .place({.id = 1, .depth = 0})
      .end_frame()
      .remove_self()
      .place({.id = 2, .depth = 1})
      .end_frame()
      .end_frame()
      .end();
  auto m = movie(code);
  auto holder = as3::make_ref<display::Sprite>();
  holder->add_child_at(m, 0);
  // During a replay the stop op of frame 2 and the remove_self op of frame 3 are passed over: the
  // movie keeps playing, stays in its holder and the juggler, and frame 3 still places child 2
  // after remove_self.
  m->goto_and_play(FrameTarget{4});
  EXPECT_TRUE(m->playing);
  EXPECT_TRUE(in_juggler(*m));
  EXPECT_EQ(m->parent(), holder.get());
  EXPECT_EQ(ids(*m), (std::vector<int>{1, 2}));
  EXPECT_EQ(m->currentFrame, 4);
}

TEST_F(Seeking, SeekDrawsForRandomRatesAndOnlyForRandomSoundsThatPlay) {
  store->strings[30] = "r";
  TimelineCodeWriter code(3);
  code.end_frame().random_fps(10, 10).random_sound(30, 5).end_frame().random_sound(30, 5).end_frame().end();
  auto m = movie(code);
  std::mt19937 engine(1);
  m->goto_and_play(FrameTarget{3});  // rate drawn in frame 2, sound drawn in frame 3 only
  // Each draw takes two words of the shared generator, so the rate and the one sound draw use
  // four; the word after them must match a fresh engine seeded 1 after four discards.
  engine.discard(4);
  // Only frame 3's sound is played, so playSound logs once.
  EXPECT_EQ(log.size(), 1u);
  EXPECT_EQ(runtime::runtime_globals().random(), engine());
}

TEST_F(Seeking, AnErrorLeavesTheSeekWhereItStood) {
  TimelineCodeWriter code(4);
  code.place({.id = 1, .depth = 0})
      .end_frame()
      .place({.id = 2, .depth = 1})
      .end_frame()
      .raw({0x0b})
      .end_frame()
      .end_frame()
      .end();
  auto m = movie(code);
  const uint32_t pos = m->read_pos;
  const double time = m->time;
  // The bad op in frame 3 fails the jump: frame 2's child and count stay, but read_pos and time
  // return to their values from before the jump.
  EXPECT_EQ(error_of([&] { m->goto_and_stop(FrameTarget{4}); }), "unknown timeline op 11");
  EXPECT_EQ(ids(*m), (std::vector<int>{1, 2}));
  EXPECT_EQ(m->currentFrame, 2);
  EXPECT_EQ(m->read_pos, pos);
  EXPECT_EQ(m->time, time);

  // A label target restarts from frame 1 (the pending "x" is not the target), so the failure
  // leaves read_pos at 2, the first byte after the two-byte frame count, and time at 0: the
  // restart's values, not those from before the call.
  m->label = "x";
  EXPECT_EQ(error_of([&] { m->goto_and_play(FrameTarget{"y"}); }), "unknown timeline op 11");
  EXPECT_EQ(m->read_pos, 2u);  // after a restart
  EXPECT_EQ(m->time, 0);
}

TEST_F(Seeking, NextFrameRunsOneFrameWithItsEffectsAndKeepsAStoppedMovieStopped) {
  auto m = at_frame(3);
  m->goto_and_stop(FrameTarget{4});  // label "four" pending
  handle_labels(*m);
  // next_frame delivers the pending label first, then runs frame 5 with its sound; the clock goes
  // to frame 5's start, 4 * 0.125, and the movie stays stopped and out of the juggler.
  m->next_frame();
  EXPECT_EQ(log, (Strings{"label:four", "sound:s5,1,2"}));
  EXPECT_EQ(m->currentFrame, 5);
  EXPECT_FALSE(m->playing);
  EXPECT_FALSE(in_juggler(*m));
  EXPECT_EQ(m->time, 4 * 0.125);

  m->goto_and_stop(FrameTarget{7});
  log.clear();
  m->next_frame();  // at the last frame: nothing
  EXPECT_EQ(m->currentFrame, 7);
  EXPECT_TRUE(log.empty());

  // A failing frame leaves it stopped as well.
  TimelineCodeWriter bad(2);
  bad.end_frame().raw({0x0b}).end();
  // Under id 2, so the seven-frame movie's entry under id 1 stays in the store as it was.
  auto broken = movie(bad, 2);
  broken->stop();
  EXPECT_EQ(error_of([&] { broken->next_frame(); }), "unknown timeline op 11");
  EXPECT_FALSE(broken->playing);
}

TEST_F(Seeking, ForwardToFrameRunsUpToTheFrameBeforeTheTarget) {
  struct Case {
    int from;
    int32_t target;
    int frame;
  };
  // Starting frame, target and frame reached: from 2, target 5 runs frames 3 and 4; targets at or
  // behind the current frame run nothing; targets past 7 stop at 7 and never loop.
  const Case cases[] = {
      {2, 5, 4},
      {2, 3, 2},
      {2, 1, 2},
      {2, 100, 7},
      {2, std::numeric_limits<int32_t>::max(), 7},
      {2, std::numeric_limits<int32_t>::min(), 2},
  };
  for (const Case& c : cases) {
    auto m = at_frame(c.from);
    // The listener shows that running up to the last frame sends no "complete".
    on_complete(*m);
    // Stopped first: the control runs frames on a stopped movie and must leave it stopped.
    m->stop();
    m->forward_to_frame(c.target);
    EXPECT_EQ(m->currentFrame, c.frame) << c.target;
    // The clock ends at the start of the frame reached, e.g. 3 * 0.125 for frame 4.
    EXPECT_EQ(m->time, (c.frame - 1) * 0.125) << c.target;
    EXPECT_FALSE(m->playing) << c.target;
    EXPECT_EQ(std::count(log.begin(), log.end(), "complete"), 0) << c.target;
    m->dispose();
    log.clear();
  }
}

TEST_F(Seeking, AFailingFrameLeavesAStoppedMovieStoppedWhicheverControlRanIt) {
  TimelineCodeWriter bad(3);
  bad.end_frame().raw({0x0b}).end_frame().end_frame().end();
  // Both controls run frames on a stopped movie; each must leave it stopped and out of the juggler
  // when its frame fails.
  const std::pair<const char*, std::function<void(TimelineMovie&)>> controls[] = {
      {"next_frame", [](TimelineMovie& m) { m.next_frame(); }},
      {"forward_to_frame", [](TimelineMovie& m) { m.forward_to_frame(3); }},
  };
  for (const auto& [name, control] : controls) {
    auto broken = movie(bad, 2);
    broken->stop();
    EXPECT_EQ(error_of([&] { control(*broken); }), "unknown timeline op 11") << name;
    EXPECT_FALSE(broken->playing) << name;
    EXPECT_FALSE(in_juggler(*broken)) << name;
    // Still a movie that play() starts.
    broken->play();
    EXPECT_TRUE(in_juggler(*broken)) << name;
    broken->dispose();
  }
}

TEST_F(Seeking, ForwardToLabelEndsAtTheLabelOrAfterOnePass) {
  auto m = at_frame(1);
  // From frame 1 it runs frames 2 to 4 and halts at the frame whose op sets the label, with the
  // clock at that frame's start.
  m->forward_to_label("four");
  EXPECT_EQ(m->currentFrame, 4);
  EXPECT_EQ(m->label, std::optional<std::string>("four"));
  EXPECT_EQ(m->time, 3 * 0.125);

  // Looping past the end and never meeting the label: one pass, then it gives up.
  log.clear();
  m->forward_to_label("never");
  // Seven sounds: from frame 4 the search runs 5, 6 and 7, loops, and runs 1 to 4, each frame
  // once, and the movie stays playing.
  EXPECT_EQ(
      std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.starts_with("sound:"); }), 7);
  EXPECT_TRUE(m->playing);

  // A stopped movie runs nothing.
  m->stop();
  const int frame = m->currentFrame;
  m->forward_to_label("four");
  EXPECT_EQ(m->currentFrame, frame);
}

TEST_F(Seeking, PlayLeavesAPlayingMovieAlonePlayAllRestartsTheFrameClock) {
  auto m = at_frame(3);
  m->advance_time(0.1);  // frame 4, 0.1 s into it
  EXPECT_EQ(m->currentFrame, 4);
  m->label = "pending";
  // play on a movie already playing leaves its clock and its pending label as they were.
  m->play();
  EXPECT_EQ(m->time, 3 * 0.125 + 0.1);
  EXPECT_TRUE(m->label.has_value());
  // play_all sets the clock back to frame 4's start, 3 * 0.125, drops the pending label and keeps
  // the movie in the juggler.
  m->play_all();
  EXPECT_EQ(m->time, 3 * 0.125);
  EXPECT_FALSE(m->label.has_value());
  EXPECT_TRUE(in_juggler(*m));

  m->stop();
  m->label = "pending";
  // On a stopped movie, play starts it again and drops the pending label.
  m->play();
  EXPECT_TRUE(m->playing);
  EXPECT_TRUE(in_juggler(*m));
  EXPECT_FALSE(m->label.has_value());
}

TEST_F(Seeking, SpeedUpAddsAFadingBoostAndKeepsTheRate) {
  TimelineCodeWriter code(1000);
  for (int k = 0; k < 1000; ++k)
    code.end_frame();
  code.end();
  auto m = movie(code);
  m->set_fps(1);
  // A rate argument of 0 leaves fps at 1.
  m->speed_up(0.5, 2, 0);
  EXPECT_EQ(m->fps, 1);
  m->advance_time(0.5);
  EXPECT_EQ(m->time, 3.5);  // 1 (frame 1's end) + 0.5 + 2
  // 3.5 is past 3, the end of frame 3, so frames 2 to 4 all run in this one advance.
  EXPECT_EQ(m->currentFrame, 4);
  // The boost fades by 2 / 120 per advance_time call, whatever the step: 119 more calls bring it
  // to about 0, and the 120th leaves it exactly 0.
  EXPECT_DOUBLE_EQ(m->speed_boost, 2 - 2.0 / 120);
  for (int k = 1; k < 120; ++k)
    m->advance_time(0.001);
  EXPECT_NEAR(m->speed_boost, 0, 1e-12);
  m->advance_time(0.001);
  EXPECT_EQ(m->speed_boost, 0);

  // A rate argument of 30.5 sets fps to 30, and a boost of 0 adds nothing.
  m->speed_up(0, 0, 30.5);
  EXPECT_EQ(m->fps, 30);
  EXPECT_EQ(m->speed_boost, 0);
}

// play_all and stop_all reach movies placed directly as children but stop at a TimelineSprite
// child: the movie inside the sprite is reached only through the sprite's own play_all and
// stop_all. The image at depth 2 plays no part.
TEST_F(Seeking, PlayAllAndStopAllReachChildMoviesButNotMoviesInsideSprites) {
  TimelineCodeWriter inner(2);
  inner.end_frame().end_frame().end();
  define(20, inner);
  TimelineCodeWriter sprite(1);
  sprite.place({.id = 20, .depth = 0, .kind = Placed::timeline}).end_frame();
  define(21, sprite);
  TimelineCodeWriter outer(2);
  outer.place({.id = 20, .depth = 0, .kind = Placed::timeline})
      .place({.id = 21, .depth = 1, .kind = Placed::timeline})
      .place({.id = 5, .depth = 2})
      .end_frame()
      .end_frame()
      .end();
  auto m = movie(outer);
  auto* child = dynamic_cast<TimelineMovie*>(m->children()[0].get());
  auto* holder = dynamic_cast<game::TimelineSprite*>(m->children()[1].get());
  ASSERT_TRUE(child && holder);
  auto* nested = dynamic_cast<TimelineMovie*>(holder->children()[0].get());
  ASSERT_NE(nested, nullptr);

  m->stop_all();
  EXPECT_FALSE(m->playing);
  EXPECT_FALSE(child->playing);
  EXPECT_FALSE(in_juggler(*child));
  EXPECT_TRUE(nested->playing);

  // Stopped first, so play_all not reaching it shows as it staying stopped.
  nested->stop();
  m->play_all();
  EXPECT_TRUE(m->playing);
  EXPECT_TRUE(child->playing);
  EXPECT_TRUE(in_juggler(*child));
  EXPECT_FALSE(nested->playing);

  holder->play_all();
  EXPECT_TRUE(nested->playing);
  holder->stop_all();
  EXPECT_FALSE(nested->playing);
}

}  // namespace
}  // namespace movie_test
