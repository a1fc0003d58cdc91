// Timeline movies: construction, init, advancing, every op of the byte code, labels, looping and
// "complete", random frame rates, and the guards against code and scripts that would never end.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <random>

#include "animation/juggler.h"
#include "audio/audio_engine.h"
#include "audio/sound.h"
#include "display/quad.h"
#include "files/timeline_ops.h"
#include "runtime/runtime_globals.h"
#include "script/ref.h"
#include "tests/game/movie_fixture.h"
#include "tests/support/error_of.h"

using namespace writers;

namespace movie_test {
namespace {

using game::TimelineMovie;
using Strings = std::vector<std::string>;

// Two frames, then the end: 02 00 80 80 00.
TimelineCodeWriter two_empty_frames() {
  TimelineCodeWriter code(2);
  code.end_frame().end_frame().end();
  return code;
}

// The draw the timelines and Math.random make: two words, the first the low half.
double expected_draw(std::mt19937& engine) {
  // Two 32-bit words, the first taken as the low half: r = (high * 2^32 + low) / 2^64. Rounding to
  // a double can make r exactly 1 when high is all ones, so it is clamped to the largest double
  // below 1.
  const double low = engine();
  const double high = engine();
  const double r = (high * 4294967296.0 + low) * 0x1p-64;
  return r >= 1 ? 1 - 0x1p-53 : r;
}

TEST_F(MovieTest, ConstructionRefusesCodeWithoutFrames) {
  struct Case {
    Bytes code;
    std::string error;
  };
  // The code needs the two-byte frame count and at least one more byte, and a count of 0 is
  // refused; 01 00 80, one frame made of one end-of-frame byte, constructs.
  const Case cases[] = {
      {{0x01, 0x00}, "timeline too short"},
      {{0x01}, "timeline too short"},
      {{0x00, 0x00, 0x80}, "timeline has no frames"},
      {{0x01, 0x00, 0x80}, "no error"},
  };
  for (const Case& c : cases) {
    TimelineCodeWriter code(0);
    Bytes bytes = c.code;
    EXPECT_EQ(error_of([&] { TimelineMovie m(nullptr, game::ByteSpan(bytes), 25); }), c.error);
  }
  // Construction reads only the header: totalFrames is the declared 3 though the code has one
  // frame, and nothing is run or scheduled until init.
  auto m = unstarted(TimelineCodeWriter(3).end_frame());
  EXPECT_EQ(m->totalFrames, 3);
  EXPECT_FALSE(m->playing);
  EXPECT_EQ(m->currentFrame, 0);
  EXPECT_EQ(m->frame_time, 0);
  EXPECT_FALSE(in_juggler(*m));
}

TEST_F(MovieTest, FramesRunOnceTheTimePassesTheirStart) {
  auto m = movie(two_empty_frames());
  EXPECT_TRUE(m->playing);
  EXPECT_TRUE(in_juggler(*m));
  EXPECT_EQ(m->currentFrame, 1);
  // 3 is past the two-byte frame count and frame 1's end-of-frame byte; the duration is 2 frames *
  // 0.04 s at the default 25 per second.
  EXPECT_EQ(m->read_pos, 3u);
  EXPECT_DOUBLE_EQ(m->duration, 0.08);

  m->advance_time(0.04);  // time equals frame_time: not past it
  EXPECT_EQ(m->currentFrame, 1);
  m->advance_time(0.04);
  EXPECT_EQ(m->currentFrame, 2);
  EXPECT_EQ(m->read_pos, 4u);
  m->advance_time(0.01);  // past 0.08: the end op loops and frame 1 runs in the same call
  EXPECT_EQ(m->currentFrame, 1);
  EXPECT_EQ(m->read_pos, 3u);
  EXPECT_NEAR(m->time, 0.01, 1e-12);
  EXPECT_TRUE(m->playing);

  // The juggler drives it the same way.
  animation::default_juggler()->advance_time(0.04);
  EXPECT_EQ(m->currentFrame, 2);
}

TEST_F(MovieTest, WithoutLoopTheEndOpStopsAtTheLastFrame) {
  auto m = movie(two_empty_frames());
  // Without loop the end op stops the movie instead of rewinding it.
  m->loop = false;
  on_complete(*m);
  m->advance_time(0.2);
  EXPECT_FALSE(m->playing);
  EXPECT_FALSE(in_juggler(*m));
  EXPECT_EQ(m->currentFrame, 2);
  // 5 is past the end op: the whole code's size.
  EXPECT_EQ(m->read_pos, 5u);
  EXPECT_EQ(log, Strings{"complete"});
  m->play();
  // Playing again does not rewind: run_frame from position 5 has no byte left to read.
  EXPECT_EQ(error_of([&] { m->run_frame(); }), "read past end at 5");
}

TEST_F(MovieTest, CompleteIsSentOncePerPassBeforeTheLoop) {
  auto m = movie(two_empty_frames());
  m->set_fps(8);  // frame time 1/8: exact sums
  on_complete(*m, [&] { log.push_back("at frame " + std::to_string(m->currentFrame)); });
  for (int i = 0; i < 8; ++i)
    m->advance_time(0.125);
  // One frame per advance: frame 2, then the end op and frame 1 in one run, four times over.
  EXPECT_EQ(log, (Strings{"complete", "at frame 2", "complete", "at frame 2", "complete", "at frame 2",
                          "complete", "at frame 2"}));
  EXPECT_EQ(m->currentFrame, 1);
}

TEST_F(MovieTest, ALabelReachesTheHandlerAtTheStartOfTheNextFrame) {
  store->strings[3] = "open";
  store->strings[4] = "close";
  store->strings[5] = "bang";
  TimelineCodeWriter code(4);
  code.end_frame().end_frame().label(3).end_frame().named_sound(5).end_frame().end();
  auto m = movie(code);
  m->name = "door";
  handle_labels(*m);
  machine->verbose = true;
  m->advance_time(0.09);  // frames 2 and 3
  EXPECT_EQ(m->label, std::optional<std::string>("open"));
  EXPECT_TRUE(log.empty());
  m->advance_time(0.04);
  EXPECT_EQ(log, (Strings{"label:open", "sound:bang,1,2"}));
  EXPECT_FALSE(m->label.has_value());
  EXPECT_EQ(machine.notes.back(), "[label] door open");
}

TEST_F(MovieTest, ALabelWaitsForAHandlerAndTheNextOneReplacesIt) {
  store->strings[3] = "first";
  store->strings[4] = "second";
  TimelineCodeWriter code(3);
  code.label(3).end_frame().label(4).end_frame().end_frame().end();
  auto m = movie(code);
  m->advance_time(0.05);
  EXPECT_EQ(m->label, std::optional<std::string>("second"));
  m->onFrameLabel = Value::null();
  m->advance_time(0.04);
  EXPECT_EQ(m->label, std::optional<std::string>("second"));
  handle_labels(*m);
  m->advance_time(0.04);
  EXPECT_EQ(log, Strings{"label:second"});
}

TEST_F(MovieTest, GlobalLabelHandlerOpTakesCoreGlobalsOnlyWhenNoneIsSet) {
  TimelineCodeWriter code(1);
  code.op(files::timeline_op::kGlobalLabelHandler).end_frame().end();
  // The value the onGlobalAnimLabel getter hands to the op.
  global_anim_label = script_test::str("global");

  auto m = unstarted(code);
  handle_labels(*m);
  const Value own = m->onFrameLabel;
  m->init();
  // The movie's own handler stays: the op takes the global one only in place of null.
  EXPECT_EQ(m->onFrameLabel.object_ptr(), own.object_ptr());

  m->onFrameLabel = Value::null();
  m->init();
  EXPECT_EQ(as3::to_string(m->onFrameLabel), "global");

  global_anim_label = Value();
  m->onFrameLabel = Value::null();
  m->init();
  // An undefined global is copied as well, leaving undefined rather than null.
  EXPECT_TRUE(m->onFrameLabel.is_undefined());
}

// The place ops' optional fields: matrix parts, colour transform, alpha.
TEST_F(MovieTest, PlaceFieldsFollowTheFlags) {
  // Four multipliers then four offsets, as the checks of multiplier[1] against 0.25 and offset[0]
  // against 0.1 read them.
  const std::array<float, 8> color{0.5f, 0.25f, 1, 1, 0.1f, 0, 0, 0};
  struct Case {
    PlaceFields fields;
    gfx::Matrix matrix;
    double alpha;
    bool colored;
  };
  // Alpha is a byte scaled by 255: 51 gives 0.2; with no alpha field it stays 1.
  const Case cases[] = {
      {{}, {1, 0, 0, 1, 0, 0}, 1.0, false},
      {{.translate = {{10, 20}}, .alpha = 51}, {1, 0, 0, 1, 10, 20}, 0.2, false},
      {{.translate = {{3, 4}}, .color = color}, {1, 0, 0, 1, 3, 4}, 1.0, true},
      {{.scale = {{2, 3}}}, {2, 0, 0, 3, 0, 0}, 1.0, false},
      {{.skew = {{0.5f, -0.5f}}}, {1, 0.5, -0.5, 1, 0, 0}, 1.0, false},
      {{.color = color, .flags = 0xC0}, {1, 0, 0, 1, 0, 0}, 1.0, true},  // no alpha byte follows
  };
  uint16_t id = 100;
  for (const Case& c : cases) {
    TimelineCodeWriter code(1);
    PlaceFields fields = c.fields;
    // The id also names the case's timeline, so each case defines a level of its own.
    fields.id = id;  // a new image each time
    // The second place, after the first one's optional fields, reads correctly only if those
    // fields took exactly the bytes the flags announced.
    code.place(fields).place({.id = 41, .depth = 1, .alpha = 255}).end_frame().end();
    auto m = movie(code, id);
    ASSERT_EQ(ids(*m), (std::vector<int>{id++, 41})) << int(TimelineCodeWriter::flags_of(fields));
    display::DisplayObject& child = *m->children()[0];
    const gfx::Matrix& got = child.transformation_matrix();
    EXPECT_NEAR(got.a, c.matrix.a, 1e-6);
    EXPECT_NEAR(got.b, c.matrix.b, 1e-6);
    EXPECT_NEAR(got.c, c.matrix.c, 1e-6);
    EXPECT_NEAR(got.d, c.matrix.d, 1e-6);
    EXPECT_NEAR(got.tx, c.matrix.tx, 1e-6);
    EXPECT_NEAR(got.ty, c.matrix.ty, 1e-6);
    EXPECT_DOUBLE_EQ(child.alpha(), c.alpha);
    EXPECT_EQ(child.has_color_transform, c.colored);
    if (c.colored) {
      EXPECT_EQ(child.color_transform.multiplier[1], 0.25f);
      EXPECT_EQ(child.color_transform.offset[0], 0.1f);
    }
    m->dispose();
  }
}

TEST_F(MovieTest, PlaceInsertsReplacesAndRemovesByDepth) {
  TimelineCodeWriter code(2);
  code.place({.id = 1, .depth = 0})
      .place({.id = 2, .depth = 0})
      .place({.id = 3, .depth = 9})
      .end_frame();  // 2 goes under 1; 9 appends
  // Depth acts as an index into the children: frame 1 leaves 2, 1, 3; then 4 replaces 1 at index
  // 1, remove(0) drops 2, remove(7) finds nothing and does nothing, and index 30 appends 5, giving
  // 4, 3, 5.
  code.place_replacing({.id = 4, .depth = 1})
      .remove(0)
      .remove(7)
      .place_replacing({.id = 5, .depth = 30})
      .end_frame()
      .end();
  auto m = movie(code);
  EXPECT_EQ(ids(*m), (std::vector<int>{2, 1, 3}));
  as3::WeakRef<display::DisplayObject> replaced = m->children()[1];
  m->advance_time(0.05);
  EXPECT_EQ(ids(*m), (std::vector<int>{4, 3, 5}));
  EXPECT_EQ(replaced.lock()->parent(), nullptr);  // disposed and back in its pool
}

TEST_F(MovieTest, PlaceOfAnUnknownKindFailsAfterItsHeader) {
  TimelineCodeWriter code(1);
  // The error names object 77, so the id was read before the kind was refused.
  code.place({.id = 77, .depth = 0, .kind = Placed{3}, .translate = {{1, 1}}}).end_frame().end();
  auto m = unstarted(code);
  EXPECT_EQ(error_of([&] { m->init(); }), "unknown timeline object 77");
}

TEST_F(MovieTest, ModifyPatchesTheCachedMatrixAndTheColour) {
  TimelineCodeWriter code(2);
  code.place({.id = 1, .depth = 0, .translate = {{5, 6}}, .alpha = 255}).end_frame();
  // Scale and alpha are patched by separate ops at the same depth; the scale keeps the translation
  // 5, 6 placed in frame 1.
  code.modify({.depth = 0, .scale = {{2, 4}}}).modify({.depth = 0, .alpha = 0}).end_frame().end();
  auto m = movie(code);
  display::DisplayObject& child = *m->children()[0];
  m->advance_time(0.05);
  const gfx::Matrix& got = child.transformation_matrix();
  EXPECT_EQ(got.a, 2);
  EXPECT_EQ(got.d, 4);
  EXPECT_EQ(got.tx, 5);
  EXPECT_EQ(child.scale_x(), 1);  // the fields stay: only the cache was written
  EXPECT_EQ(child.alpha(), 0);

  TimelineCodeWriter without(1);
  without.place({.id = 1, .depth = 0, .alpha = 51})
      .modify({.depth = 0, .translate = {{1, 1}}})
      .end_frame()
      .end();
  auto kept = movie(without, 2);
  EXPECT_DOUBLE_EQ(kept->children()[0]->alpha(), 0.2);  // no alpha flag: alpha unchanged

  TimelineCodeWriter past(1);
  past.place({.id = 1, .depth = 0})
      .place({.id = 1, .depth = 1})
      .place({.id = 1, .depth = 2})
      .modify({.depth = 5})
      .end_frame()
      .end();
  // Depth 5 with three children: the modify fails with the bounds error of the children vector's
  // at().
  auto failing = unstarted(past, 3);
  const std::string error = error_of([&] { failing->init(); });
  EXPECT_NE(error.find("__n (which is 5) >= this->size() (which is 3)"), std::string::npos) << error;
}

TEST_F(MovieTest, SoundOpsPlayTheLevelsSoundsAndCallPlaySound) {
  store->sounds[12] = audio::make_sound("ding", nullptr, 0);
  store->strings[1] = "step";
  store->strings[2] = "door";
  TimelineCodeWriter code(1);
  code.sound(12, 3, 16384, 32768).sound(13, 1, 0, 0);  // 13: no such sound
  code.named_sound(2).named_sound(2, 1).random_sound(1, 3).random_sound(1, 9, 4).end_frame().end();
  auto m = movie(code);

  const auto& channels = audio::AudioEngine::instance().channels();
  // One channel: sound 13 is not in the store and plays nothing, with no error; the named and
  // random sounds go through playSound, not the engine.
  ASSERT_EQ(channels.size(), 1u);
  EXPECT_EQ(channels[0]->sound->name, "ding");
  EXPECT_EQ(channels[0]->loops, 3);
  EXPECT_EQ(channels[0]->transform->volume, 0.5);  // core.Global.globalVolume
  EXPECT_EQ(channels[0]->transform->left_to_left, 0.5);
  EXPECT_EQ(channels[0]->transform->right_to_right, 1.0);
  EXPECT_EQ(channels[0]->transform->left_to_right, 0.0);

  // The shared generator was reset in SetUp, so a fresh engine seeded 1 replays the two draws; a
  // random sound appends to the name the rounded draw times its count, e.g. 0.4 * 3 rounds to 1,
  // "step1".
  std::mt19937 engine(1);
  const auto k1 = std::lround(expected_draw(engine) * 3);
  const auto k2 = std::lround(expected_draw(engine) * 9);
  EXPECT_EQ(log, (Strings{"sound:door,1,2", "sound:door,1,2", "sound:step" + std::to_string(k1) + ",1,2",
                          "sound:step" + std::to_string(k2) + ",1,2"}));
}

TEST_F(MovieTest, NamedPlaceNamesTheChildAndReportsIt) {
  store->strings[6] = "lever";
  TimelineCodeWriter code(1);
  code.place_named(6, {.id = 8, .depth = 0, .translate = {{2, 0}}}).end_frame().end();
  // The hook runs after the child is placed and transformed, so it sees a parent and x = 2.
  on_named_object = [&](const Value& child) {
    auto* object = child.object_as<display::DisplayObject>();
    ASSERT_NE(object, nullptr);
    EXPECT_NE(object->parent(), nullptr);  // already placed
    EXPECT_EQ(object->x(), 2);
  };
  auto m = movie(code);
  EXPECT_EQ(log, Strings{"named:lever"});
  EXPECT_EQ(m->children()[0]->name, "lever");
}

TEST_F(MovieTest, FrameRateOpsSetTheClock) {
  TimelineCodeWriter code(3);
  code.end_frame().fps(10).end_frame().end_frame().end();
  auto m = movie(code);
  m->advance_time(0.05);
  EXPECT_EQ(m->currentFrame, 2);
  EXPECT_EQ(m->fps, 10);
  EXPECT_DOUBLE_EQ(m->frame_time, 0.1);
  EXPECT_DOUBLE_EQ(m->duration, 0.3);
  EXPECT_DOUBLE_EQ(m->time, 0.1);  // the start of frame 2 at the new rate
  // The new rate moved the clock to frame 2's start, 1 * 0.1, so frame 3 is due only past 0.2:
  // this step reaches exactly 0.2 and the 0.01 after it passes it.
  m->advance_time(0.1);
  EXPECT_EQ(m->currentFrame, 2);
  m->advance_time(0.01);
  EXPECT_EQ(m->currentFrame, 3);

  // A rate of 0 pauses; a later rate resumes.
  m->set_fps(0);
  m->advance_time(100);
  EXPECT_EQ(m->currentFrame, 3);
  // A negative rate is stored as 0, another pause.
  m->set_fps(-7);
  EXPECT_EQ(m->fps, 0);
  m->advance_time(100);
  EXPECT_EQ(m->currentFrame, 3);
  m->set_fps(20);
  m->advance_time(0.001);
  EXPECT_EQ(m->currentFrame, 1);  // looped
}

TEST_F(MovieTest, RandomRatesDrawTwoWordsFromTheSharedGenerator) {
  TimelineCodeWriter code(2);
  // random_fps(10, 20) gives trunc(r * 20 + 10), a rate from 10 to 29; random_fps_from_one(30)
  // gives trunc(r * 30 + 1), from 1 to 30.
  code.random_fps(10, 20).end_frame().random_fps_from_one(30).end_frame().end();
  std::mt19937& shared = runtime::runtime_globals().random;
  shared();  // someone else drew first: the movies continue the sequence
  std::mt19937 engine(1);
  // The test engine skips the same word, so the two sequences stay aligned.
  engine();
  auto m = movie(code);
  EXPECT_EQ(m->fps, std::trunc(expected_draw(engine) * 20 + 10));
  m->loop = false;  // frame 1 and its draw do not come again
  m->advance_time(1);
  EXPECT_EQ(m->fps, std::trunc(expected_draw(engine) * 30 + 1));
  // Each draw took two words, so the next word of the shared generator is the test engine's next.
  EXPECT_EQ(shared(), engine());
}

TEST_F(MovieTest, StopOpFinishesTheFrame) {
  store->strings[1] = "after";
  TimelineCodeWriter code(2);
  // The stop op stops playback, but the rest of its frame still runs: the sound plays and child 5
  // is placed.
  code.stop().named_sound(1).place({.id = 5, .depth = 0}).end_frame().end_frame().end();
  auto m = movie(code);
  EXPECT_FALSE(m->playing);
  EXPECT_FALSE(in_juggler(*m));
  EXPECT_EQ(m->currentFrame, 1);
  EXPECT_EQ(log, Strings{"sound:after,1,2"});
  EXPECT_EQ(ids(*m), std::vector<int>{5});
  // A stopped movie is out of the juggler, and advance_time runs no frame either.
  m->advance_time(1);
  EXPECT_EQ(m->currentFrame, 1);
}

TEST_F(MovieTest, RemoveSelfOpDisposesTheMovieAndEndsTheFrame) {
  TimelineCodeWriter code(2);
  code.place({.id = 1, .depth = 0})
      .end_frame()
      .place({.id = 2, .depth = 1})
      .remove_self()
      .place({.id = 3, .depth = 2})
      .end_frame()
      .end();
  auto m = movie(code);
  auto holder = as3::make_ref<display::Sprite>();
  holder->add_child_at(m, 0);
  // Frame 2 places child 2, then remove_self takes the movie out of its holder, disposes it and
  // ends the frame, so child 3 is never placed.
  m->advance_time(0.05);
  EXPECT_EQ(holder->num_children(), 0u);
  EXPECT_EQ(m->parent(), nullptr);
  EXPECT_FALSE(m->playing);
  EXPECT_FALSE(in_juggler(*m));
  EXPECT_EQ(m->num_children(), 0u);
  EXPECT_EQ(m->currentFrame, 1);  // not counted
  // Disposal sets the label handler to null.
  EXPECT_TRUE(m->onFrameLabel.is_null());
}

TEST_F(MovieTest, VisibilityAndTouchOps) {
  TimelineCodeWriter code(3);
  code.make_touchable().hide().end_frame().show().end_frame().end_frame().end();
  auto m = movie(code);  // init makes the movie untouchable, then frame 1 runs
  // So the touchable op in frame 1 is what makes it touchable again.
  EXPECT_TRUE(m->touchable);
  EXPECT_FALSE(m->visible);
  m->advance_time(0.05);
  EXPECT_TRUE(m->visible);
}

TEST_F(MovieTest, OpsWithoutMeaningAndCodeThatEndsEarlyFail) {
  struct Case {
    Bytes ops;
    std::string error;
  };
  // The first three bytes are no known op; the others are known but need operand bytes the code
  // lacks, and the offset in the message is where the read that ran past the end began, 3 being
  // just past the frame count and the op byte.
  const Case cases[] = {
      {{0x0b}, "unknown timeline op 11"},  {{0x26}, "unknown timeline op 38"},
      {{0x81}, "unknown timeline op 129"}, {{0x04}, "read past end at 3"},
      {{0x25}, "read past end at 3"},      {{0x01, 0x05, 0x00, 0x00}, "read past end at 5"},
  };
  uint16_t id = 1;
  for (const Case& c : cases) {
    TimelineCodeWriter code(1);
    code.raw(c.ops);
    auto m = unstarted(code, id++);
    EXPECT_EQ(error_of([&] { m->init(); }), c.error);
  }
}

// The op list against the writer and the player: each listed op, written by its call of the writer
// (after what it needs in place), plays without being unknown; every other value is unknown.
TEST_F(MovieTest, EveryListedOpIsWrittenAndPlayedAndEveryOtherIsUnknown) {
  namespace op = files::timeline_op;
  store->strings[1] = "one";
  using Write = std::function<void(TimelineCodeWriter&)>;
  struct Row {
    uint8_t op;
    Write write;
    Write before = [](TimelineCodeWriter&) {};
  };
  const Write place_one = [](TimelineCodeWriter& c) { c.place({.id = 1}); };
  const Row rows[] = {
      {op::kEnd, [](TimelineCodeWriter& c) { c.end(); }},
      {op::kPlace,
       [](TimelineCodeWriter& c) {
         c.place({.id = 1, .translate = {{1, 2}}});
       }},
      {op::kModify, [](TimelineCodeWriter& c) { c.modify({.alpha = 9}); }, place_one},
      {op::kRemove, [](TimelineCodeWriter& c) { c.remove(0); }, place_one},
      {op::kLabel, [](TimelineCodeWriter& c) { c.label(1); }},
      {op::kPlaceReplacing, [](TimelineCodeWriter& c) { c.place_replacing({.id = 2}); }, place_one},
      {op::kSound, [](TimelineCodeWriter& c) { c.sound(5, 1, 0, 0); }},
      {op::kGlobalLabelHandler, [](TimelineCodeWriter& c) { c.op(op::kGlobalLabelHandler); }},
      {op::kRandomSound, [](TimelineCodeWriter& c) { c.random_sound(1, 2, 1); }},
      {op::kNamedSound, [](TimelineCodeWriter& c) { c.named_sound(1, 1); }},
      {op::kPlaceNamed, [](TimelineCodeWriter& c) { c.place_named(1, {.id = 1}); }},
      {op::kFps, [](TimelineCodeWriter& c) { c.fps(30); }},
      {op::kRandomFps, [](TimelineCodeWriter& c) { c.random_fps(10, 5); }},
      {op::kRandomFpsFromOne, [](TimelineCodeWriter& c) { c.random_fps_from_one(5); }},
      {op::kStop, [](TimelineCodeWriter& c) { c.stop(); }},
      {op::kRemoveSelf, [](TimelineCodeWriter& c) { c.remove_self(); }},
      {op::kTouchable, [](TimelineCodeWriter& c) { c.make_touchable(); }},
      {op::kHide, [](TimelineCodeWriter& c) { c.hide(); }},
      {op::kShow, [](TimelineCodeWriter& c) { c.show(); }},
      {op::kEndFrame, [](TimelineCodeWriter& c) { c.end_frame(); }},
  };
// The op table macro expands to each listed op's value, so the list follows the table itself.
#define KORVANEL_LISTED_OP(Name, value) value,
  const std::vector<uint8_t> listed = {KORVANEL_TIMELINE_OPS(KORVANEL_LISTED_OP)};
#undef KORVANEL_LISTED_OP
  for (uint8_t value : listed) {
    // Each listed op needs a row, so an op cannot join the table without a writer call here.
    EXPECT_TRUE(std::ranges::any_of(rows, [&](const Row& r) { return r.op == value; })) << int(value);
  }
  uint16_t id = 1000;
  for (const Row& row : rows) {
    SCOPED_TRACE(int(row.op));
    TimelineCodeWriter code(2);
    // Ops that need a child to act on are written first; the row's own bytes start after them and
    // must begin with its op value.
    row.before(code);
    const std::size_t at = code.size();
    row.write(code);
    ASSERT_GT(code.size(), at);
    EXPECT_EQ(code.bytes()[at], row.op);
    // Two more frames end the code, so an op that ends or leaves frame 1 still has a whole
    // timeline after it.
    code.end_frame().end_frame().end();
    auto m = unstarted(code, id++);
    m->loop = false;  // an End in frame 1 stops instead of looping into itself
    EXPECT_EQ(error_of([&] {
                m->init();
                // A second of play also runs frame 2 and the end op.
                m->advance_time(1);
              }),
              "no error");
  }
  // Any other byte value as the first op of frame 1 fails at init, with that value in the message.
  for (unsigned value = 0; value < 256; ++value) {
    if (std::ranges::find(listed, value) != listed.end()) continue;
    TimelineCodeWriter code(1);
    code.op(static_cast<uint8_t>(value)).end_frame().end();
    EXPECT_EQ(error_of([&] { unstarted(code, id++)->init(); }),
              "unknown timeline op " + std::to_string(value));
  }
}

TEST_F(MovieTest, LoopingKeepsChildrenOfTheSameIdAtTheirDepth) {
  TimelineCodeWriter code(2);
  code.place({.id = 1, .depth = 0})
      .place({.id = 2, .depth = 1, .translate = {{1, 0}}})
      .place({.id = 3, .depth = 2})
      .end_frame();
  code.modify({.depth = 1, .translate = {{50, 0}}}).remove(2).place({.id = 4, .depth = 2}).end_frame().end();
  // Frame 1 again after the loop: depth 0 holds id 1 (kept), depth 1 id 2 (kept, matrix reset),
  // depth 2 holds id 4: removed and a new id 3 placed.
  auto m = movie(code);
  auto first = m->children()[0];
  auto second = m->children()[1];
  m->advance_time(0.05);
  auto fourth = m->children()[2];
  EXPECT_EQ(ids(*m), (std::vector<int>{1, 2, 4}));
  // The modify moved child 2 to x = 50 through its matrix.
  EXPECT_EQ(second->transformation_matrix().tx, 50);
  m->advance_time(0.04);
  EXPECT_EQ(m->currentFrame, 1);
  EXPECT_EQ(ids(*m), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(m->children()[0], first);
  EXPECT_EQ(m->children()[1], second);
  EXPECT_EQ(second->x(), 1);
  EXPECT_EQ(fourth->parent(), nullptr);
  // just_looped is false again once frame 1 of the new pass has run.
  EXPECT_FALSE(m->just_looped);
}

TEST_F(MovieTest, AfterALoopPlacesPastTheLastChildAddAsUsual) {
  TimelineCodeWriter code(2);
  code.place({.id = 1, .depth = 0})
      .place({.id = 2, .depth = 1})
      .end_frame()
      .remove(1)
      .remove(0)
      .end_frame()
      .end();
  auto m = movie(code);
  m->advance_time(0.05);
  // Frame 2 removed both children, so after the loop frame 1's places find no child at their
  // depths and append.
  EXPECT_TRUE(ids(*m).empty());
  m->advance_time(0.04);
  EXPECT_EQ(ids(*m), (std::vector<int>{1, 2}));
}

TEST_F(MovieTest, NestedMoviesPlayTheirFirstFrameBeforeBeingPlaced) {
  TimelineCodeWriter inner(2);
  inner.place({.id = 100, .depth = 0}).end_frame().place({.id = 101, .depth = 1}).end_frame().end();
  define(20, inner);
  TimelineCodeWriter outer(1);
  outer.place({.id = 20, .depth = 0, .kind = Placed::timeline}).end_frame().end();
  auto m = movie(outer);
  auto* child = dynamic_cast<TimelineMovie*>(m->children()[0].get());
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->num_id, 20);
  // The child ran its frame 1 when it was made, so it holds child 100 as soon as the outer frame
  // places it.
  EXPECT_EQ(ids(*child), std::vector<int>{100});
  EXPECT_TRUE(child->playing);
  // The nested movie is in the juggler itself: 0.05 passes its frame 1's end, and frame 2 places
  // 101.
  animation::default_juggler()->advance_time(0.05);
  EXPECT_EQ(ids(*child), (std::vector<int>{100, 101}));
}

TEST_F(MovieTest, TintPassesToNewChildrenDuringPlayback) {
  TimelineCodeWriter code(2);
  code.end_frame().place({.id = 1, .depth = 0}).end_frame().end();
  auto m = movie(code);
  // The tint is set before frame 2 places the child.
  m->set_color_transform(0.5, 1, 1, 0);
  m->advance_time(0.05);
  auto* quad = dynamic_cast<display::Quad*>(m->children()[0].get());
  ASSERT_NE(quad, nullptr);
  // The red channel 0xFF times 0.5 gives 0x7F in the new quad's colour.
  EXPECT_EQ(quad->color() & 0xFF0000u, 0x7F0000u);
}

// ---- Guards against code and scripts that would never end ----

TEST_F(MovieTest, ALongStepSkipsWholePassesAndKeepsTheLoopsPhase) {
  // Four frames at 25 per second: a pass takes 0.16 s. The frames and times are those of running
  // every frame one by one from frame 1 at time 0, to the last bit (1 s ends a hair before frame
  // 2 is due); past 65536 passes only the phase is kept.
  struct Case {
    double step;
    int frame;
    double time;
  };
  // 0.7 s is four passes of 0.16 and 0.06 over, past frame 1's end at 0.04, so frame 2; 1.0 is six
  // passes and 0.04, which by the summed rounding falls just short of frame 1's end. The larger
  // steps must reach the same phase while running at most two passes.
  const Case cases[] = {
      {0.7, 2, 0.05999999999999989},        {1.0, 1, 0.03999999999999987},
      {1.01, 2, 0.04999999999999988},       {2.345, 3, 0.10500000000000023},
      {100.05, 2, 0.05000000000142052},     {3600.1, 3, 0.10000000095416997},
      {1e6 + 0.05, 2, 0.04999999995590026},
  };
  store->strings[1] = "f";
  TimelineCodeWriter code(4);
  for (int i = 0; i < 4; ++i)
    code.named_sound(1).end_frame();
  code.end();
  for (const Case& c : cases) {
    auto m = movie(code);
    log.clear();
    m->advance_time(c.step);
    EXPECT_EQ(m->currentFrame, c.frame) << c.step;
    // Exact: the time must equal the frame-by-frame sums, rounding included.
    EXPECT_EQ(m->time, c.time) << c.step;
    EXPECT_LE(log.size(), 10u) << c.step;  // one pass, then at most one more
    m->dispose();
  }
}

TEST_F(MovieTest, AnEndlessStepOrAFrameCountThatLiesDropsTheTimeLeft) {
  store->strings[1] = "f";
  TimelineCodeWriter code(3);
  code.named_sound(1).end_frame().named_sound(1).end_frame().named_sound(1).end_frame().end();
  auto m = movie(code);
  // Neither step can be run off pass by pass: the time left is dropped and the clock kept inside
  // the current frame.
  for (double step : {std::numeric_limits<double>::infinity(), 1e300}) {
    log.clear();
    m->advance_time(step);
    EXPECT_LE(log.size(), 8u) << step;  // totalFrames + 1 frames, twice at most
    // The clock lies in the current frame's span: after (currentFrame - 1) * frame_time and at
    // most currentFrame * frame_time.
    EXPECT_LE(m->time, m->frame_time * m->currentFrame) << step;
    EXPECT_GT(m->time, m->frame_time * (m->currentFrame - 1)) << step;
  }
  // Infinity leaves no phase to keep: the next frame is due at once, the one after is not.
  log.clear();
  m->advance_time(std::numeric_limits<double>::infinity());
  // Four frames ran for this step, and the clock sits exactly at the current frame's end.
  EXPECT_EQ(log.size(), 4u);
  EXPECT_DOUBLE_EQ(m->time, m->frame_time * m->currentFrame);
  const int frame = m->currentFrame;
  m->advance_time(0.001);
  // 0.001 passes the frame's end, so the next frame runs, frame 3 wrapping to 1.
  EXPECT_EQ(m->currentFrame, frame % 3 + 1);

  // Two frames said, five in the code: no pass ever catches up with the clock.
  TimelineCodeWriter liar(2);
  for (int i = 0; i < 5; ++i)
    liar.named_sound(1).end_frame();
  // The declared count gives a 0.08 s pass, but the code runs five frames before its end op, so
  // the clock never catches up.
  auto l = movie(liar.end(), 2);
  log.clear();
  l->advance_time(10);
  EXPECT_EQ(log.size(), 3u);  // 3 frames, then the rest is dropped
  EXPECT_DOUBLE_EQ(l->time, l->frame_time * l->currentFrame);

  // Even this extreme first argument to speed_up must leave the clock finite.
  m->speed_up(1e-300, 0, 0);
  m->advance_time(0.001);
  EXPECT_TRUE(std::isfinite(m->time));
}

TEST_F(MovieTest, ATimelinePlacedInsideItselfIsRefused) {
  // Timeline 1 places 2 at once; in their second frames each places a timeline: itself, the other,
  // a second copy of a sibling, or the empty timeline 3.
  auto second_frame_places = [](uint16_t id) {
    TimelineCodeWriter code(2);
    code.end_frame().place({.id = id, .depth = 9, .kind = Placed::timeline}).end_frame().end();
    return code;
  };
  struct Case {
    const char* what;
    uint16_t outer_places, inner_places;
    bool seek;
    const char* error;
  };
  // The outer timeline 1 places 2 in frame 1 and outer_places in frame 2; 2 places inner_places in
  // its own frame 2. A placement fails when the id is that of the placing movie or of one of its
  // ancestors; a second copy of 2 beside the first does not.
  const Case cases[] = {
      {"itself", 1, 3, false, "timeline object 1 is placed inside itself"},
      {"itself, seeking", 1, 3, true, "timeline object 1 is placed inside itself"},
      {"its child itself", 3, 2, false, "timeline object 2 is placed inside itself"},
      {"its parent", 3, 1, false, "timeline object 1 is placed inside itself"},
      {"a sibling of the same id", 2, 3, false, "no error"},
  };
  for (const Case& c : cases) {
    store->timeline_pool.clear();  // no copy of an earlier case's timeline 2
    define(2, second_frame_places(c.inner_places));
    // 3 is empty: the placement that tests nothing, for the side not under test.
    define(3, TimelineCodeWriter(2).end_frame().end_frame().end());
    TimelineCodeWriter outer(2);
    outer.place({.id = 2, .kind = Placed::timeline}).end_frame();
    outer.place({.id = c.outer_places, .depth = 9, .kind = Placed::timeline}).end_frame().end();
    auto m = movie(outer);
    auto* inner = dynamic_cast<game::TimelineMovie*>(m->children().at(0).get());
    ASSERT_NE(inner, nullptr) << c.what;
    // The outer movie's second frame first, then the inner one's.
    const std::string error = error_of([&] {
      if (c.seek) {
        // The seek replays the outer movie's frame 2, so the check holds during a replay too.
        m->goto_and_stop(game::FrameTarget{2});
      } else {
        m->advance_time(0.05);
        inner->advance_time(0.05);
      }
    });
    EXPECT_EQ(error, c.error) << c.what;
    // At most three children across both movies: a refused timeline is not added.
    EXPECT_LE(m->num_children() + inner->num_children(), 3u) << c.what;
    m->dispose();
  }
}

TEST_F(MovieTest, AFirstFrameWithoutEndOfFrameStopsWithAnError) {
  auto m = unstarted(TimelineCodeWriter(2).end());  // 02 00 00
  on_complete(*m);
  // With no end-of-frame byte, the end op loops straight back into frame 1; after two loops with
  // no frame finished, init fails, having sent "complete" once per loop.
  EXPECT_EQ(error_of([&] { m->init(); }), "timeline loops without an end of frame");
  EXPECT_FALSE(m->playing);
  EXPECT_FALSE(in_juggler(*m));
  EXPECT_EQ(log, (Strings{"complete", "complete"}));
}

// ---- Scripts that act on the running movie ----

TEST_F(MovieTest, AScriptThatUnloadsTheLevelLeavesTheRunningFrameItsBytes) {
  store->strings[1] = "bell";
  TimelineCodeWriter code(2);
  code.end_frame().named_sound(1).place({.id = 1, .depth = 0}).place({.id = 2, .depth = 1}).end_frame().end();
  auto m = movie(code);
  // Unloading during frame 2's sound removes the store's entries, yet the frame goes on placing 1
  // and 2.
  on_play_sound = [&](const std::string&) { store->unload_level("t1"); };
  m->advance_time(0.05);
  EXPECT_EQ(ids(*m), (std::vector<int>{1, 2}));
  EXPECT_EQ(m->currentFrame, 2);
  EXPECT_TRUE(store->timelines.empty());
  m->advance_time(0.04);  // still plays from the bytes it holds
  EXPECT_EQ(m->currentFrame, 1);
}

TEST_F(MovieTest, AScriptThatDisposesTheMovieEndsTheFrame) {
  store->strings[1] = "bell";
  store->strings[2] = "gone";
  TimelineCodeWriter code(2);
  code.end_frame().named_sound(1).place({.id = 1, .depth = 0}).named_sound(2).end_frame().end();
  auto m = movie(code);
  auto holder = as3::make_ref<display::Sprite>();
  holder->add_child_at(m, 0);
  on_play_sound = [&](const std::string& name) {
    // Disposing from the first sound ends frame 2 at once: child 1 and the sound "gone" never
    // come.
    if (name == "bell") m->dispose();
  };
  m->advance_time(0.05);
  EXPECT_EQ(log, Strings{"sound:bell,1,2"});
  EXPECT_EQ(m->num_children(), 0u);
  EXPECT_EQ(m->currentFrame, 1);
  EXPECT_EQ(m->parent(), nullptr);
  EXPECT_FALSE(in_juggler(*m));

  // A "complete" listener and a label handler may do the same.
  auto ended = movie(two_empty_frames(), 2);
  // Disposing from "complete" stops the loop: the movie stays at frame 2 with read_pos 4, at the
  // end op rather than past it.
  on_complete(*ended, [&] { ended->dispose(); });
  ended->advance_time(0.2);
  EXPECT_FALSE(ended->playing);
  EXPECT_EQ(ended->currentFrame, 2);
  EXPECT_EQ(ended->read_pos, 4u);
}

TEST_F(MovieTest, AScriptThatMovesTheMovieKeepsWhatItsControlEstablished) {
  store->strings[1] = "go";
  store->strings[2] = "mark";
  TimelineCodeWriter code(3);
  code.place({.id = 1, .depth = 0})
      .end_frame()
      .label(2)
      .named_sound(1)
      .place({.id = 2, .depth = 1})
      .end_frame()
      .place({.id = 3, .depth = 2})
      .end_frame()
      .end();
  auto m = movie(code);
  on_play_sound = [&](const std::string&) { m->goto_and_stop(game::FrameTarget{3}); };
  m->advance_time(0.05);
  // The jump replayed frames 2 and 3 from the running frame's start; the running frame ended with
  // it instead of placing its object a second time.
  EXPECT_EQ(ids(*m), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(m->currentFrame, 3);
  // size - 1 is the end op: a jump to the last frame stops before it, unlike a non-looping pass,
  // which reads through it.
  EXPECT_EQ(m->read_pos, code.size() - 1);
  EXPECT_FALSE(m->playing);

  // A "complete" listener that jumps suppresses the loop and keeps its jump.
  auto looped = movie(two_empty_frames(), 2);
  looped->loop = true;
  // The jump from "complete" replaces the loop: time 0 and read_pos 3, the end of frame 1, as a
  // plain jump to 1 leaves them.
  on_complete(*looped, [&] { looped->goto_and_play(game::FrameTarget{1}); });
  // 0.09 passes the 0.08 pass and reaches the end op.
  looped->advance_time(0.09);
  EXPECT_TRUE(looped->playing);
  EXPECT_EQ(looped->currentFrame, 1);
  EXPECT_EQ(looped->read_pos, 3u);
  EXPECT_EQ(looped->time, 0);
}

// Every script hook a frame calls, each doing each of the three things that pull the ground from
// under the running frame: unloading the movie's level, disposing the movie, jumping it elsewhere.
TEST_F(MovieTest, EveryHookMayUnloadDisposeOrMoveTheRunningMovie) {
  store->strings[1] = "lbl";
  store->strings[2] = "snd";
  store->strings[3] = "obj";
  TimelineCodeWriter code(3);
  code.place({.id = 1, .depth = 0}).end_frame();
  code.label(1).named_sound(2).place_named(3, {.id = 2, .depth = 1}).place({.id = 3, .depth = 2}).end_frame();
  code.place({.id = 4, .depth = 3}).end_frame().end();
  enum class Hook { named_object, play_sound, label, complete };
  enum class Action { unload, dispose, jump };
  uint16_t id = 10;
  for (Hook hook : {Hook::named_object, Hook::play_sound, Hook::label, Hook::complete}) {
    for (Action action : {Action::unload, Action::dispose, Action::jump}) {
      const std::string where = std::to_string(int(hook)) + "/" + std::to_string(int(action));
      auto m = movie(code, id);
      auto holder = as3::make_ref<display::Sprite>();
      holder->add_child_at(m, 0);
      bool fired = false;
      // act runs once per movie, since each pass would call the hook again; the level to unload is
      // the one define named after the id.
      auto act = [&, level = "t" + std::to_string(id)] {
        if (fired) return;
        fired = true;
        if (action == Action::unload) store->unload_level(level);
        if (action == Action::dispose) m->dispose();
        // While frame 2 runs, currentFrame still reads 1, so its hooks jump to 3; the label hook,
        // run at the start of frame 3, and "complete" see 2 or 3 and jump back to 1.
        if (action == Action::jump) m->goto_and_stop(game::FrameTarget{m->currentFrame == 1 ? 3 : 1});
      };
      on_named_object =
          hook == Hook::named_object ? [&](const Value&) { act(); } : std::function<void(const Value&)>();
      on_play_sound = hook == Hook::play_sound ? [&](const std::string&) { act(); }
                                               : std::function<void(const std::string&)>();
      if (hook == Hook::label) handle_labels(*m, [&](const std::string&) { act(); });
      if (hook == Hook::complete) on_complete(*m, act);
      // Six steps of 0.05 reach 0.3, past the 0.12 pass, so every hook has had its chance to fire.
      for (int step = 0; step < 6; ++step)
        m->advance_time(0.05);
      ASSERT_TRUE(fired) << where;
      switch (action) {
        case Action::unload:
          EXPECT_TRUE(m->playing) << where;
          // Unloading takes the timeline from the store, but the movie plays on.
          EXPECT_FALSE(store->timelines.contains(id)) << where;
          break;
        case Action::dispose:
          EXPECT_FALSE(m->playing) << where;
          EXPECT_FALSE(in_juggler(*m)) << where;
          EXPECT_EQ(m->parent(), nullptr) << where;
          EXPECT_EQ(m->num_children(), 0u) << where;
          break;
        case Action::jump:
          // Frame 2's hooks jump ahead to 3, replaying frame 2 from its start (the named object's
          // hook comes after its object was placed, so that object stands twice); the label
          // handler (before frame 3) and the "complete" listener jump back to 1.
          EXPECT_FALSE(m->playing) << where;
          if (hook == Hook::label || hook == Hook::complete) {
            EXPECT_EQ(m->currentFrame, 1) << where;
            EXPECT_EQ(ids(*m), std::vector<int>{1}) << where;
            // 9 is just past frame 1's end-of-frame byte.
            EXPECT_EQ(m->read_pos, 9u) << where;
          } else {
            EXPECT_EQ(m->currentFrame, 3) << where;
            EXPECT_EQ(ids(*m), hook == Hook::named_object ? (std::vector<int>{1, 2, 3, 4, 2})
                                                          : (std::vector<int>{1, 2, 3, 4}))
                << where;
            EXPECT_EQ(m->read_pos, code.size() - 1) << where;
          }
          break;
      }
      m->dispose();
      ++id;
    }
  }
}

}  // namespace
}  // namespace movie_test
