// The display list without a renderer: matrices, bounds, point conversion, hit tests, the child
// list's index rules, removal and disposal, and the lifetime links between containers and children.
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "display/container.h"
#include "display/display_object.h"
#include "display/quad.h"
#include "script/error.h"
#include "script/ref.h"
#include "tests/support/error_of.h"

namespace {

using namespace display;
using gfx::PixelRegion;
using gfx::Texture;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kPi = std::numbers::pi;

// Builds an empty sprite with the given name. The default empty name matters later, where
// get_child_by_name("") finds the one unnamed child.
as3::Ref<Sprite> sprite(const std::string& name = {}) {
  auto s = as3::make_ref<Sprite>();
  s->name = name;
  return s;
}

// Every quad here is white (0xffffff); only its size and name vary between tests.
as3::Ref<Quad> quad(double w, double h, const std::string& name = {}) {
  auto q = as3::make_ref<Quad>(w, h, 0xffffff);
  q->name = name;
  return q;
}

// The children's names in order, joined by spaces.
std::string names(const Container& c) {
  std::string out;
  for (const auto& child : c.children()) {
    // The check is on the text built so far. A leading child with an empty name therefore adds
    // nothing, and the next name gets no space before it.
    if (!out.empty()) out += ' ';
    out += child->name;
  }
  return out;
}

// All six fields are compared with EXPECT_DOUBLE_EQ, which allows only a few ulps. Results from
// the fast sine and cosine must therefore match the pinned values almost to the last bit.
void expect_matrix(const Matrix& m, const Matrix& want) {
  EXPECT_DOUBLE_EQ(m.a, want.a);
  EXPECT_DOUBLE_EQ(m.b, want.b);
  EXPECT_DOUBLE_EQ(m.c, want.c);
  EXPECT_DOUBLE_EQ(m.d, want.d);
  EXPECT_DOUBLE_EQ(m.tx, want.tx);
  EXPECT_DOUBLE_EQ(m.ty, want.ty);
}

// Unlike expect_matrix, this uses an absolute tolerance, 1e-9 by default. Rotated bounds pass 1e-6
// because the fast trig is not exact at a quarter turn.
void expect_rect(const Rect& r, const Rect& want, double tolerance = 1e-9) {
  EXPECT_NEAR(r.x, want.x, tolerance);
  EXPECT_NEAR(r.y, want.y, tolerance);
  EXPECT_NEAR(r.width, want.width, tolerance);
  EXPECT_NEAR(r.height, want.height, tolerance);
}

// ---- Angles and the transformation matrix ----

TEST(FastTrig, SampleValues) {
  // fast_sin and fast_cos are approximations: fast_cos(0) and fast_sin(π/2) both fall just below
  // 1. The expected values are pinned outputs of these functions, not std::sin or std::cos.
  EXPECT_DOUBLE_EQ(fast_sin(0.5), 0.479328934043031);
  EXPECT_DOUBLE_EQ(fast_cos(0.5), 0.8781913855506219);
  EXPECT_DOUBLE_EQ(fast_cos(0.0), 0.9999999895868145);
  EXPECT_DOUBLE_EQ(fast_sin(kPi / 2), 0.9999999895868144);
}

TEST(Rotation, WrapsIntoHalfTurnsBothWays) {
  struct Case {
    double set;
    double stored;
  };
  const Case cases[] = {
      {7.0, 0.7168146928204138},
      {4.0, -2.2831853071795862},
      {3 * kPi, kPi},
      {-kPi, -kPi},
      {kPi, kPi},
      {-7.0, -0.7168146928204138},
      {0.25, 0.25},
  };
  for (const Case& c : cases) {
    auto o = quad(1, 1);
    o->set_rotation(c.set);
    // EXPECT_EQ rather than a tolerance: the stored value must match bit for bit.
    EXPECT_EQ(o->rotation(), c.stored) << c.set;
  }
}

// Infinities and NaN all store NaN. Finite values of any size, up to the largest double, still end
// inside [-π, π].
TEST(Rotation, NonFiniteStoresNaNAndHugeValuesEndInRange) {
  for (double v : {kInf, -kInf, kNaN}) {
    auto o = quad(1, 1);
    o->set_rotation(v);
    EXPECT_TRUE(std::isnan(o->rotation())) << v;
  }
  for (double v : {1e6, -1e6, 1e300, -1e300, 1.7976931348623157e308}) {
    auto o = quad(1, 1);
    o->set_rotation(v);
    EXPECT_GE(o->rotation(), -kPi) << v;
    EXPECT_LE(o->rotation(), kPi) << v;
  }
  auto o = quad(1, 1);
  o->set_rotation(1e6);
  // For 1e6 the stored value equals std::remainder(1e6, 2π) within a few ulps, so large inputs
  // reduce the way the IEEE remainder does.
  EXPECT_DOUBLE_EQ(o->rotation(), std::remainder(1e6, 2 * kPi));
}

TEST(Rotation, SameValueKeepsTheCachedMatrix) {
  auto o = quad(1, 1);
  o->set_rotation(7.0);
  o->transformation_matrix();
  // This is the value 7.0 was already reduced to, so the setter sees no change and leaves the
  // cached matrix valid. Setting x to its current 0 below behaves the same way.
  o->set_rotation(0.7168146928204138);
  EXPECT_FALSE(o->orientation_changed());
  o->set_x(0.0);
  EXPECT_FALSE(o->orientation_changed());
  // NaN compares unequal to the stored 0, so this store marks the orientation as changed.
  o->set_x(kNaN);
  EXPECT_TRUE(o->orientation_changed());
}

TEST(TransformationMatrix, FromTheFields) {
  struct Case {
    const char* what;
    double x, y, pivot_x, pivot_y, scale_x, scale_y, skew_x, skew_y, rotation;
    Matrix want;
  };
  // In the first case, a = 2 and d = 4, and the pivot (2, 3) is moved by the scaled amounts: tx =
  // 10 − 2·2 = 6 and ty = 20 − 4·3 = 8. The last case keeps the same rule with skew: tx = 5 − 10·a
  // and ty = 7 − 10·b.
  const Case cases[] = {
      {"scale and pivot", 10, 20, 2, 3, 2, 4, 0, 0, 0, {2, 0, 0, 4, 6, 8}},
      {"rotation with the fast approximation",
       0,
       0,
       0,
       0,
       1,
       1,
       0,
       0,
       0.5,
       {0.8781913855506219, 0.479328934043031, -0.479328934043031, 0.8781913855506219, 0, 0}},
      {"rotation, scale and pivot",
       100,
       50,
       10,
       5,
       2,
       3,
       0,
       0,
       0.5,
       {1.7563827711012439, 0.958657868086062, -1.437986802129093, 2.634574156651866, 89.62610629963302,
        27.240550535880054}},
      {"skew without pivot keeps the position",
       5,
       7,
       0,
       0,
       2,
       1,
       0.2,
       0.1,
       0.3,
       {1.8427081242395869, 0.7771772606105449, -0.4784243363086811, 0.8780321073890844, 5, 7}},
      {"skew with pivot (10, 0) moves by -10a, -10b",
       5,
       7,
       10,
       0,
       2,
       1,
       0.2,
       0.1,
       0.3,
       {1.8427081242395869, 0.7771772606105449, -0.4784243363086811, 0.8780321073890844, -13.427081242395868,
        -0.7717726061054488}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto o = quad(1, 1);
    o->set_x(c.x);
    o->set_y(c.y);
    o->set_pivot_x(c.pivot_x);
    o->set_pivot_y(c.pivot_y);
    o->set_scale_x(c.scale_x);
    o->set_scale_y(c.scale_y);
    o->set_skew_x(c.skew_x);
    o->set_skew_y(c.skew_y);
    o->set_rotation(c.rotation);
    expect_matrix(o->transformation_matrix(), c.want);
    // Reading transformation_matrix() rebuilds the cached matrix from the fields and clears the
    // orientation_changed flag.
    EXPECT_FALSE(o->orientation_changed());
  }
}

TEST(TransformationMatrix, TinyRotationIsNotExact) {
  auto o = quad(1, 1);
  o->set_scale_y(2);
  o->set_rotation(1e-12);
  // Even an angle of 1e-12 goes through fast_cos, which is not exactly 1 there. So d comes out as
  // 2·fast_cos(1e-12), not 2.
  EXPECT_DOUBLE_EQ(o->transformation_matrix().d, 2 * fast_cos(1e-12));
  EXPECT_NE(o->transformation_matrix().d, 2.0);
}

TEST(TransformationMatrix, RawStoresWaitForTheFlag) {
  auto o = quad(1, 1);
  o->set_x(5);
  EXPECT_EQ(o->transformation_matrix().tx, 5);
  // store_x writes the raw field without raising orientation_changed. The cache keeps tx 5 until
  // the flag is set by hand.
  o->store_x(9);
  EXPECT_EQ(o->transformation_matrix().tx, 5);
  o->set_orientation_changed(true);
  EXPECT_EQ(o->transformation_matrix().tx, 9);
}

TEST(TransformationMatrix, Decomposition) {
  auto o = quad(1, 1);
  // set_transformation_matrix splits a matrix into scale, skew, rotation and position. It also
  // keeps the given matrix as the cache.
  o->set_transformation_matrix(Matrix{});
  EXPECT_EQ(o->scale_x(), 1);
  EXPECT_EQ(o->scale_y(), 1);
  EXPECT_EQ(o->rotation(), 0);
  EXPECT_EQ(o->skew_x(), 0);
  EXPECT_EQ(o->skew_y(), 0);
  expect_matrix(o->transformation_matrix(), Matrix{});

  const Matrix turned{std::cos(0.3), std::sin(0.3), -std::sin(0.3), std::cos(0.3), 4, 6};
  // The pivot set here is reset to 0 by the decomposition. As a result, x and y come straight from
  // tx 4 and ty 6.
  o->set_pivot_x(3);
  o->set_transformation_matrix(turned);
  EXPECT_DOUBLE_EQ(o->rotation(), 0.3);
  EXPECT_DOUBLE_EQ(o->scale_x(), 1);
  EXPECT_DOUBLE_EQ(o->scale_y(), 1);
  EXPECT_EQ(o->skew_x(), 0);
  EXPECT_EQ(o->pivot_x(), 0);
  EXPECT_EQ(o->x(), 4);
  EXPECT_EQ(o->y(), 6);
  // The cache keeps the given matrix, not the fast-approximation one of the fields.
  expect_matrix(o->transformation_matrix(), turned);

  const double kx = 0.2, ky = 0.201;  // skews 0.001 apart stay skews
  o->set_transformation_matrix(Matrix{std::cos(ky), std::sin(ky), -std::sin(kx), std::cos(kx), 0, 0});
  // With skews 0.2 and 0.201, no rotation is taken out. skew_x comes from c and d, and skew_y from
  // a and b. In the pure turn above, the equal angles folded into rotation instead.
  EXPECT_EQ(o->rotation(), 0);
  EXPECT_DOUBLE_EQ(o->skew_x(), kx);
  EXPECT_DOUBLE_EQ(o->skew_y(), ky);

  o->set_transformation_matrix(Matrix{0, 0, 0, 0, 1, 2});  // 0/0 skews become 0
  EXPECT_EQ(o->skew_x(), 0);
  EXPECT_EQ(o->skew_y(), 0);
}

TEST(Size, WidthAndHeightSetTheScale) {
  auto parent = sprite();
  auto q = quad(50, 25);
  parent->add_child_at(q, 0);
  // Width and height set the scale so the size in the parent reaches the target: 200 / 50 = 4 and
  // 100 / 25 = 4.
  q->set_width(200);
  EXPECT_EQ(q->scale_x(), 4);
  q->set_height(100);
  EXPECT_EQ(q->scale_y(), 4);
  auto flat = quad(0, 10);
  flat->set_scale_x(3);
  // A quad of width 0 gives nothing to divide by. set_width then leaves scale_x at 1, not at the 3
  // set just before.
  flat->set_width(200);
  EXPECT_EQ(flat->scale_x(), 1);
}

TEST(Alpha, ClampsButKeepsNaN) {
  auto o = quad(1, 1);
  // set_alpha clamps to [0, 1] but keeps NaN. store_alpha writes the raw value, so 2 stays 2.
  o->set_alpha(2);
  EXPECT_EQ(o->alpha(), 1);
  o->set_alpha(-1);
  EXPECT_EQ(o->alpha(), 0);
  o->set_alpha(kNaN);
  EXPECT_TRUE(std::isnan(o->alpha()));
  o->store_alpha(2);
  EXPECT_EQ(o->alpha(), 2);
}

// ---- Spaces, bounds and point conversion ----

TEST(Spaces, MatrixBetweenObjects) {
  auto root = sprite();
  auto a = sprite();
  auto b = sprite();
  root->add_child_at(a, 0);
  root->add_child_at(b, 1);
  a->set_x(10);
  a->set_scale_x(2);
  b->set_y(5);
  b->set_scale_y(4);
  // get_transformation_matrix(target) maps a's space into the target's space. The object itself
  // gives the identity, and its parent gives a's own matrix.
  expect_matrix(a->get_transformation_matrix(a.get()), Matrix{});
  expect_matrix(a->get_transformation_matrix(root.get()), a->transformation_matrix());
  // a's space, then out of b's: own · inverse(b's).
  expect_matrix(a->get_transformation_matrix(b.get()), Matrix{2, 0, 0, 0.25, 10, -1.25});
  // A target outside the tree still works. Its matrix (tx 100) is inverted after a's own, giving
  // tx = 10 − 100 = −90.
  auto stranger = sprite();
  stranger->set_x(100);
  expect_matrix(a->get_transformation_matrix(stranger.get()), Matrix{2, 0, 0, 1, -90, 0});
  root->set_x(1000);  // null target includes the topmost ancestor's own matrix
  expect_matrix(a->get_transformation_matrix(nullptr), Matrix{2, 0, 0, 1, 1010, 0});
}

TEST(Bounds, LeavesAndContainers) {
  auto root = sprite();
  auto box = sprite();
  root->add_child_at(box, 0);
  box->set_x(30);
  box->set_y(40);
  // get_bounds returns the axis-aligned box in the target's space.
  expect_rect(box->get_bounds(root.get()), {30, 40, 0, 0});  // empty: its origin

  auto q = quad(100, 50);
  box->add_child_at(q, 0);
  q->set_x(10);
  expect_rect(q->get_bounds(q.get()), {0, 0, 100, 50});
  expect_rect(box->get_bounds(root.get()), {40, 40, 100, 50});  // one child: its bounds

  auto turned = quad(20, 10);
  box->add_child_at(turned, 1);
  turned->set_rotation(kPi / 2);  // a quarter turn: the box of the mapped corners
  // The 20×10 quad turned a quarter turn spans x in [-10, 0] and y in [0, 20]. The 1e-6 tolerance
  // absorbs the fast trig's error at π/2.
  expect_rect(turned->get_bounds(box.get()), {-10, 0, 10, 20}, 1e-6);
  // The union of q, which covers [10, 110], and the turned quad, which covers [-10, 0], spans x in
  // [-10, 110]. That is a width of 120, and adding the box's x of 30 moves its left edge to 20.
  expect_rect(box->get_bounds(root.get()), {20, 40, 120, 50}, 1e-6);

  turned->visible = false;  // invisible children still count
  turned->set_alpha(0);
  expect_rect(box->get_bounds(root.get()), {20, 40, 120, 50}, 1e-6);
}

TEST(Bounds, ZeroWidthQuadIsNeverHit) {
  auto q = quad(0, 10);
  expect_rect(q->get_bounds(q.get()), {0, 0, 0, 10});
  // The box is 0×10, but hit areas are half-open, so x 0 is not inside [0, 0).
  EXPECT_EQ(q->hit_test(false, 0, 5), nullptr);
}

TEST(PointConversion, ThroughNestedPivotsAndScales) {
  auto stage = make_stage(400, 300);
  auto outer = sprite();
  auto inner = sprite();
  stage->add_child_at(outer, 0);
  outer->add_child_at(inner, 0);
  outer->set_x(100);
  outer->set_scale_x(2);
  outer->set_scale_y(2);
  inner->set_pivot_x(5);
  inner->set_pivot_y(10);
  inner->set_y(20);
  // inner's matrix is (1, 0, 0, 1, −5, 10) and outer's is (2, 0, 0, 2, 100, 0). The point (5, 10)
  // therefore becomes (0, 20) and then (100, 40).
  auto [gx, gy] = inner->local_to_global(5, 10);
  EXPECT_DOUBLE_EQ(gx, 100);
  EXPECT_DOUBLE_EQ(gy, 40);
  // The inverse path: (110, 60) through outer's inverse gives (5, 30), and through inner's inverse
  // gives (10, 20).
  auto [lx, ly] = inner->global_to_local(110, 60);
  EXPECT_DOUBLE_EQ(lx, 10);
  EXPECT_DOUBLE_EQ(ly, 20);
  // The stage's own matrix is left out.
  stage->set_x(1000);
  EXPECT_DOUBLE_EQ(inner->local_to_global(5, 10).first, 100);

  // With outer's scale_x at 0, the chain has no inverse. global_to_local then returns the point
  // unchanged as (7, 8).
  outer->set_scale_x(0);
  auto [sx, sy] = inner->global_to_local(7, 8);
  EXPECT_EQ(sx, 7);
  EXPECT_EQ(sy, 8);
}

// ---- Hit tests ----

TEST(HitTest, QuadEdges) {
  auto q = quad(100, 50);
  struct Case {
    double x, y;
    bool hit;
  };
  // The hit area is x in [0, width) and y in [0, height). A NaN coordinate is never hit.
  const Case cases[] = {{0, 0, true},   {99.9, 49.9, true}, {100, 0, false},
                        {0, 50, false}, {-0.1, 5, false},   {kNaN, 5, false}};
  for (const Case& c : cases)
    EXPECT_EQ(q->hit_test(false, c.x, c.y) != nullptr, c.hit) << c.x << ", " << c.y;
  // touchable only counts when the first argument asks for a touch test. With true the untouchable
  // quad misses; with false it is still hit.
  q->touchable = false;
  EXPECT_EQ(q->hit_test(true, 5, 5), nullptr);
  EXPECT_EQ(q->hit_test(false, 5, 5), q.get());
}

TEST(HitTest, NestedScaledInvisibleAndUntouchable) {
  auto stage = make_stage(200, 100);
  auto back = quad(200, 100, "back");
  auto group = sprite("group");
  auto front = quad(10, 10, "front");
  stage->add_child_at(back, 0);
  stage->add_child_at(group, 1);
  group->add_child_at(front, 0);
  group->set_x(50);
  group->set_y(20);
  group->set_scale_x(2);
  group->set_scale_y(2);
  front->set_x(5);
  front->set_y(5);  // front covers [60, 80) x [30, 50) on the stage

  struct Case {
    const char* what;
    double x, y;
    const char* hit;  // name, "stage" or "none"
  };
  auto name_of = [&](DisplayObject* d) -> std::string {
    if (!d) return "none";
    if (d == stage.get()) return "stage";
    return d->name;
  };
  // group was added after back, so it wins where the two overlap. A point that misses every child
  // still hits the stage while inside its 200×100 area, and the corner (200, 100) counts as
  // inside.
  const Case cases[] = {
      {"top-left corner", 60, 30, "front"}, {"inside", 79.9, 49.9, "front"},
      {"right edge", 80, 40, "back"},       {"outside front", 10, 10, "back"},
      {"stage corner", 200, 100, "stage"},  {"left of stage", -0.5, 10, "none"},
      {"below stage", 10, 100.5, "none"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(name_of(stage->hit_test(true, c.x, c.y)), c.hit) << c.what;

  // With back untouchable, a touch test falls through to the stage, while a non-touch test still
  // finds back.
  back->touchable = false;
  EXPECT_EQ(name_of(stage->hit_test(true, 10, 10)), "stage");
  EXPECT_EQ(name_of(stage->hit_test(false, 10, 10)), "back");

  // An invisible group is skipped only in touch tests. With touch off it is still searched, and
  // front is found.
  group->visible = false;
  EXPECT_EQ(name_of(stage->hit_test(true, 70, 40)), "stage");
  EXPECT_EQ(name_of(stage->hit_test(false, 70, 40)), "front");
  group->visible = true;
  // An untouchable container hides its whole subtree from touch tests, even though front itself is
  // still touchable.
  group->touchable = false;
  EXPECT_EQ(name_of(stage->hit_test(true, 70, 40)), "stage");
  EXPECT_EQ(name_of(group->hit_test(false, 10, 10)), "front");
  EXPECT_EQ(group->hit_test(false, 100, 100), nullptr);  // a container never hits itself

  // An untouchable stage returns nothing at all in a touch test, not even itself.
  stage->touchable = false;
  EXPECT_EQ(name_of(stage->hit_test(true, 70, 40)), "none");
}

TEST(HitTest, SingularChildSeesTheUntransformedPoint) {
  auto parent = sprite();
  auto child = sprite();
  auto leaf = quad(10, 10);
  parent->add_child_at(child, 0);
  child->add_child_at(leaf, 0);
  child->set_x(100);
  child->set_scale_x(0);
  // child's scale_x of 0 has no inverse, so (5, 5) reaches child unchanged and lands inside leaf,
  // despite child's x of 100.
  EXPECT_EQ(parent->hit_test(false, 5, 5), leaf.get());
}

// ---- The child list ----

TEST(ChildList, InsertionAndMoveIndexRules) {
  struct Case {
    const char* what;
    const char* moved;  // "D" (new) or an existing child
    int64_t index;
    const char* want;
  };
  // A negative index counts from the end, so a new child at −1 in A B C goes to index 2. Indexes
  // below the range clamp to 0, even INT64_MIN, and indexes above it clamp to the end. An existing
  // child is taken out first, so "A to −1" counts in B C and lands before C.
  const Case cases[] = {
      {"new at -1", "D", -1, "A B D C"},
      {"new at -10", "D", -10, "D A B C"},
      {"new at 3", "D", 3, "A B C D"},
      {"new at 99", "D", 99, "A B C D"},
      {"new at 0", "D", 0, "D A B C"},
      {"A to 2", "A", 2, "B C A"},
      {"A to 99", "A", 99, "B C A"},
      {"A to -1", "A", -1, "B A C"},
      {"A at the count", "A", 3, "B C A"},
      {"C to 0", "C", 0, "C A B"},
      {"huge negative", "D", INT64_MIN, "D A B C"},
  };
  for (const Case& c : cases) {
    auto s = sprite();
    auto a = quad(1, 1, "A"), b = quad(1, 1, "B"), cc = quad(1, 1, "C"), d = quad(1, 1, "D");
    for (auto& child : {a, b, cc})
      s->add_child_at(child, static_cast<int64_t>(s->num_children()));
    // D is not in the list yet; the other letters are found among the current children.
    as3::Ref<DisplayObject> moved = std::string(c.moved) == "D" ? d : s->get_child_by_name(c.moved);
    s->add_child_at(moved, c.index);
    EXPECT_EQ(names(*s), c.want) << c.what;
    EXPECT_EQ(moved->parent(), s.get());
  }
}

TEST(ChildList, MovingBetweenContainers) {
  auto first = sprite(), second = sprite();
  auto a = quad(1, 1, "A"), b = quad(1, 1, "B");
  first->add_child_at(a, 0);
  first->add_child_at(b, 1);
  // Adding a child that already has a parent takes it out of that parent first.
  second->add_child_at(a, 0);
  EXPECT_EQ(names(*first), "B");
  EXPECT_EQ(names(*second), "A");
  EXPECT_EQ(a->parent(), second.get());

  auto stranger = quad(1, 1, "X");
  second->set_child_index(stranger.get(), 0);  // not a child: nothing
  second->remove_child(b.get(), true);         // not a child: nothing
  EXPECT_EQ(names(*first), "B");
  EXPECT_EQ(b->parent(), first.get());
}

TEST(ChildList, RemovalAndReplacement) {
  auto s = sprite();
  auto a = quad(1, 1, "A"), b = quad(1, 1, "B"), c = quad(1, 1, "C");
  s->add_child_at(a, 0);
  s->add_child_at(b, 1);
  // has_color_transform serves as a marker here. Disposal clears it, so a cleared flag shows that
  // a child was disposed.
  a->has_color_transform = true;
  b->has_color_transform = true;
  // An index equal to the count is ignored rather than raising an error.
  s->remove_child_at(2, true);  // at the count: nothing
  EXPECT_EQ(names(*s), "A B");

  // Replacing at 0 with dispose true takes A out, clears its parent and disposes it.
  s->replace_child_at(c, 0, true);
  EXPECT_EQ(names(*s), "C B");
  EXPECT_EQ(a->parent(), nullptr);
  EXPECT_FALSE(a->has_color_transform);  // disposed

  auto d = quad(1, 1, "D");
  s->replace_child_at(d, 7, true);  // past the end appends, disposing nothing
  EXPECT_EQ(names(*s), "C B D");
  EXPECT_TRUE(b->has_color_transform);

  // Its own child: taken out first, so the later ones have moved down before the index applies.
  s->replace_child_at(c, 1, false);
  // Starting from C B D, taking C out leaves B D. Index 1 is then D, which C replaces, giving B C.
  // D loses its parent, and dispose was false.
  EXPECT_EQ(names(*s), "B C");
  EXPECT_EQ(d->parent(), nullptr);

  // Removing with dispose false keeps the marker set.
  b->remove_from_parent(false);
  EXPECT_EQ(names(*s), "C");
  EXPECT_TRUE(b->has_color_transform);
  c->remove_from_parent(true);
  EXPECT_EQ(s->num_children(), 0u);

  b->remove_from_parent(true);  // no parent: disposed all the same
  EXPECT_FALSE(b->has_color_transform);
}

TEST(ChildList, QueriesAndTouchable) {
  auto s = sprite();
  auto nested = sprite("nested");
  auto deeper = sprite("deeper");
  auto leaf = quad(1, 1);
  s->add_child_at(nested, 0);
  s->add_child_at(leaf, 1);
  nested->add_child_at(deeper, 0);
  // get_child_index looks only at direct children. deeper sits one level down, so it gives −1, as
  // null does.
  EXPECT_EQ(s->get_child_index(leaf.get()), 1);
  EXPECT_EQ(s->get_child_index(deeper.get()), -1);
  EXPECT_EQ(s->get_child_index(nullptr), -1);
  // nested is named, so the empty name matches only the unnamed leaf.
  EXPECT_EQ(s->get_child_by_name(""), leaf);
  EXPECT_EQ(s->get_child_by_name("nested"), nested);
  EXPECT_EQ(s->get_child_by_name("none"), nullptr);
  // contains searches the whole subtree and counts the container itself, but never a null pointer.
  EXPECT_TRUE(s->contains(s.get()));
  EXPECT_TRUE(s->contains(deeper.get()));
  EXPECT_FALSE(nested->contains(s.get()));
  EXPECT_FALSE(s->contains(nullptr));

  // set_touchable(false) reaches the container and every container below it. The leaf quad stays
  // touchable.
  s->set_touchable(false);
  EXPECT_FALSE(s->touchable);
  EXPECT_FALSE(nested->touchable);
  EXPECT_FALSE(deeper->touchable);
  EXPECT_TRUE(leaf->touchable);
}

TEST(ChildList, DisposeChildrenEmptiesFirstAndClearsLinks) {
  auto s = sprite();
  std::vector<as3::Ref<Quad>> kids;
  for (int i = 0; i < 3; ++i) {
    kids.push_back(quad(1, 1));
    kids.back()->has_color_transform = true;
    s->add_child_at(kids.back(), i);
  }
  s->has_color_transform = true;
  // Disposing a container empties its list and clears each child's parent link. It also disposes
  // each child and then itself.
  s->dispose();
  EXPECT_EQ(s->num_children(), 0u);
  EXPECT_FALSE(s->has_color_transform);
  for (auto& k : kids) {
    EXPECT_EQ(k->parent(), nullptr);
    EXPECT_FALSE(k->has_color_transform);
  }
}

TEST(Reset, KeepsIdAndParent) {
  auto s = sprite();
  auto q = quad(1, 1, "q");
  s->add_child_at(q, 0);
  q->num_id = 7;
  q->set_x(3);
  q->set_scale_y(2);
  q->set_alpha(0.5);
  q->visible = false;
  q->has_color_transform = true;
  // reset_display_state returns the name, position, scale, alpha, visibility, colour-transform
  // flag and matrix to their defaults. It keeps num_id and the link to the parent.
  q->reset_display_state();
  EXPECT_EQ(q->num_id, 7);
  EXPECT_EQ(q->parent(), s.get());
  EXPECT_EQ(q->name, "");
  EXPECT_EQ(q->x(), 0);
  EXPECT_EQ(q->scale_y(), 1);
  EXPECT_EQ(q->alpha(), 1);
  EXPECT_TRUE(q->visible);
  EXPECT_FALSE(q->has_color_transform);
  expect_matrix(q->transformation_matrix(), Matrix{});
}

// ---- Faults the display list guards against ----

TEST(Lifetime, DestroyedContainerLeavesNoDanglingParent) {
  auto stage = make_stage(100, 100);
  auto child = quad(10, 10);
  auto grandchild_holder = sprite();
  auto grandchild = quad(5, 5);
  {
    auto doomed = sprite();
    stage->add_child_at(doomed, 0);
    doomed->add_child_at(child, 0);
    doomed->add_child_at(grandchild_holder, 1);
    grandchild_holder->add_child_at(grandchild, 0);
    // Taken off the stage, doomed is held only by the local ref, which ends with the block.
    doomed->remove_from_parent(false);
  }  // the last owner of the container goes here
  // Children of the destroyed container lose their parent link. grandchild's own parent is still
  // alive, so its link remains.
  EXPECT_EQ(child->parent(), nullptr);
  EXPECT_EQ(grandchild_holder->parent(), nullptr);
  EXPECT_EQ(grandchild->parent(), grandchild_holder.get());
  // Without a parent, stage() is null and base() is the object itself.
  EXPECT_EQ(child->stage(), nullptr);
  EXPECT_EQ(child->base(), child.get());
  // Removing an object that has no parent does nothing. Later matrix and hit calls treat it as a
  // root.
  child->remove_from_parent(false);
  expect_matrix(child->get_transformation_matrix(nullptr), Matrix{});
  EXPECT_EQ(child->hit_test(false, 1, 1), child.get());
}

// The message embeds kMaxDisplayDepth, so it follows the limit's value.
const std::string kTooDeep =
    "ArgumentError: the display list would be more than " + std::to_string(kMaxDisplayDepth) + " levels deep";

TEST(Lifetime, ATreeBuiltFromTheBottomStopsAtTheDepthLimitAndIsDestroyedWithoutDeepRecursion) {
  auto top = sprite();
  // Each new sprite takes the previous top as its child, making a chain kMaxDisplayDepth + 1
  // levels deep.
  for (std::size_t i = 0; i < kMaxDisplayDepth; ++i) {
    auto next = sprite();
    next->add_child_at(top, 0);
    top = next;
  }
  auto next = sprite();
  // One more level is refused, and both the would-be parent and the child stay as they were.
  EXPECT_EQ(error_of([&] { next->add_child_at(top, 0); }), kTooDeep);
  EXPECT_EQ(next->num_children(), 0u);
  EXPECT_EQ(top->parent(), nullptr);
  top.reset();  // each level is released after the one above, not inside it
}

TEST(Depth, AnAddThatWouldGiveAnObjectTooManyAncestorsIsRefused) {
  // chain[k] has k ancestors; the last one the most allowed.
  std::vector<as3::Ref<Sprite>> chain{sprite("root")};
  for (std::size_t k = 1; k <= kMaxDisplayDepth; ++k) {
    chain.push_back(sprite());
    chain[k - 1]->add_child_at(chain[k], 0);
  }
  const std::size_t last = kMaxDisplayDepth;
  // A sprite over a sprite over a quad: two levels below its top.
  auto two_levels = [] {
    auto top = sprite("two levels");
    auto middle = sprite();
    top->add_child_at(middle, 0);
    // The quad under middle is two levels below top, so top's deepest descendant has two more
    // ancestors than top has.
    middle->add_child_at(make_quad(1, 1, 0), 0);
    return top;
  };
  auto side = sprite("side");
  // side has 2 ancestors, one more than chain[2]'s current parent chain[1].
  chain[1]->add_child_at(side, 1);  // beside chain[2], with 2 ancestors
  struct Case {
    const char* what;
    Container* parent;
    as3::Ref<DisplayObject> child;
    bool replace;
    bool refused;
  };
  // For example, under chain[last − 3] the new top has last − 2 ancestors, so its quad has last,
  // which fits. Under chain[last − 2] the quad would have last + 1. Moving chain[2] under side
  // raises each of its descendants by one level, past the limit. Under chain[0], each drops by
  // one.
  const Case cases[] = {
      {"a leaf below the deepest", chain[last].get(), make_quad(1, 1, 0), false, true},
      {"a leaf beside the deepest", chain[last - 1].get(), make_quad(1, 1, 0), false, false},
      {"two levels that just fit", chain[last - 3].get(), two_levels(), false, false},
      {"two levels one too deep", chain[last - 2].get(), two_levels(), false, true},
      {"replacing with two levels one too deep", chain[last - 2].get(), two_levels(), true, true},
      {"the deep chain moved one level down", side.get(), chain[2], false, true},
      {"the deep chain moved one level up", chain[0].get(), chain[2], false, false},
  };
  for (const Case& c : cases) {
    // The parent and count are recorded before the call, because a refused add must leave both
    // exactly as they were.
    Container* const before = c.child->parent();
    const std::size_t count = c.parent->num_children();
    const std::string error = error_of([&] {
      if (c.replace)
        c.parent->replace_child_at(c.child, 0, false);
      else
        c.parent->add_child_at(c.child, 0);
    });
    if (c.refused) {
      EXPECT_EQ(error, kTooDeep) << c.what;
      EXPECT_EQ(c.child->parent(), before) << c.what;
      EXPECT_EQ(c.parent->num_children(), count) << c.what;
    } else {
      EXPECT_EQ(error, "no error") << c.what;
      EXPECT_EQ(c.child->parent(), c.parent) << c.what;
    }
  }
}

TEST(Cycles, AddingAContainerIntoItselfOrItsSubtreeIsRefused) {
  const std::string message =
      "ArgumentError: An object cannot be added as a child to itself or one of its children";
  auto outer = sprite("outer");
  auto middle = sprite("middle");
  auto inner = sprite("inner");
  outer->add_child_at(middle, 0);
  middle->add_child_at(inner, 0);

  // Any call here must throw as3::Error. It must carry the cycle message and an undefined value.
  auto expect_refused = [&](auto&& call) {
    try {
      call();
      ADD_FAILURE() << "no error";
    } catch (const as3::Error& e) {
      EXPECT_EQ(e.what(), message);
      EXPECT_TRUE(e.value.is_undefined());
    }
  };
  // Add and replace both refuse a child that is the container itself or that contains it, whatever
  // index is given.
  expect_refused([&] { outer->add_child_at(outer, 0); });
  expect_refused([&] { inner->add_child_at(outer, 0); });
  expect_refused([&] { inner->add_child_at(middle, 5); });
  expect_refused([&] { middle->replace_child_at(middle, 0, true); });
  expect_refused([&] { inner->replace_child_at(outer, 0, false); });
  // Nothing moved.
  EXPECT_EQ(names(*outer), "middle");
  EXPECT_EQ(names(*middle), "inner");
  EXPECT_EQ(inner->num_children(), 0u);
  EXPECT_EQ(outer->parent(), nullptr);
  // Moving down the tree the other way is fine.
  outer->add_child_at(inner, 0);
  EXPECT_EQ(names(*outer), "inner middle");
}

// ---- Quads and images ----

TEST(Quad, ColourKeepsTheLowBits) {
  struct Case {
    int32_t set;
    uint32_t color;
    float r, g, b;
  };
  const Case cases[] = {
      {0x00ff00, 0x00ff00, 0, 1, 0},
      {static_cast<int32_t>(0xff102030u), 0x102030, 16 / 255.0f, 32 / 255.0f, 48 / 255.0f},
      {-1, 0xffffff, 1, 1, 1},
      {0x7f000080, 0x000080, 0, 0, 128 / 255.0f},
  };
  for (const Case& c : cases) {
    // make_quad keeps only the low 24 bits of the signed colour. For example, −1 gives 0xffffff
    // and 0x7f000080 gives 0x000080. Red, green and blue are those bytes divided by 255 as floats.
    auto q = make_quad(10, 20, c.set);
    EXPECT_EQ(q->color(), c.color);
    EXPECT_EQ(q->red(), c.r);
    EXPECT_EQ(q->green(), c.g);
    EXPECT_EQ(q->blue(), c.b);
  }
  auto q = make_quad(10, 20, 0x00ff00);
  // The colour has no effect on the geometry; the bounds are just the 10×20 box.
  expect_rect(q->get_bounds(q.get()), {0, 0, 10, 20});
}

TEST(Image, TakesItsSizeFromTheRegion) {
  Texture texture{7, 256, 128};
  // An image takes its width and height from the region (64×8), not from the 256×128 texture. Its
  // colour starts as white.
  auto image = make_image(&texture, PixelRegion{16, 32, 64, 8});
  EXPECT_EQ(image->width, 64);
  EXPECT_EQ(image->height, 8);
  EXPECT_EQ(image->color(), 0xffffffu);
  EXPECT_EQ(image->texture(), &texture);
  EXPECT_EQ(image->region().y, 32);
  // With no parent, get_bounds(nullptr) gives the image's own box.
  expect_rect(image->get_bounds(nullptr), {0, 0, 64, 8});
}

}  // namespace
