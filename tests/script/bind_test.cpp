// Binding templates: receiver and argument checks, their messages, and result conversion.
#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "script/array.h"
#include "script/bind.h"
#include "script/error.h"
#include "script/native_class.h"
#include "script/ref.h"
#include "script/vm.h"

#include "tests/support/script_fixture.h"

namespace {

using as3::Value;

// Globals registered with the VM in every SetUp. Members bound by one test stay on point_class for
// the tests that follow.
as3::NativeClass point_class;
as3::NativeClass rectangle_class;

// The native object behind flash.geom.Point. length() feeds the getter tests.
struct PointObject : as3::Object {
  const as3::NativeClass* native_class() const override { return &point_class; }
  double x = 0;
  double y = 0;
  bool shown = false;
  double length() const { return std::sqrt(x * x + y * y); }
};
// A subclass with no class of its own. It shows that members bound for PointObject accept derived
// objects.
struct NamedPoint : PointObject {
  std::string label = "named";
};
// A point whose Object part does not start the object.
struct Tag {
  virtual ~Tag() = default;
  int tag = 7;
};
// Tag comes first, so the PointObject part sits at a non-zero offset. The receiver has to adjust
// the pointer rather than reuse the object address.
struct TaggedPoint : Tag, PointObject {};
// A registered class unrelated to points. It supplies the wrong-receiver message
// "flash.geom.Rectangle".
struct RectangleObject : as3::Object {
  const as3::NativeClass* native_class() const override { return &rectangle_class; }
};

class Bind : public ::testing::Test {
 protected:
  // Point is registered with bind::creates<PointObject>() as its factory, and Rectangle with none.
  // Registration gives the package-qualified names that the error messages print.
  void SetUp() override {
    as3::Vm& vm = script_test::empty_vm();  // Object, Array and Vector are registered with it
    vm.add_class(point_class, "flash.geom", "Point", &as3::object_native_class,
                 as3::bind::creates<PointObject>());
    vm.add_class(rectangle_class, "flash.geom", "Rectangle", &as3::object_native_class, {});
  }

  static Value point_value(double x = 0, double y = 0) {
    auto p = as3::make_ref<PointObject>();
    p->x = x;
    p->y = y;
    return as3::make_object_value(p);
  }

  // The span views the initializer_list's array, which lives until the end of the full expression,
  // so it stays valid for the whole call.
  static Value call(const as3::NativeFunction& f, const Value& self, std::initializer_list<Value> args = {}) {
    return f(script_test::empty_vm(), self, std::span<const Value>(args.begin(), args.size()));
  }
};

TEST_F(Bind, ReceiverNamesWhatWasGiven) {
  auto vector = as3::make_array({});
  vector->is_vector = true;
  struct Case {
    Value v;
    const char* message;
  };
  // A wrong receiver is named by its registered qualified class name, by null or undefined, or by
  // the primitive's own text, as with 2.5 and "text".
  const Case cases[] = {
      {as3::make_object_value(as3::make_ref<RectangleObject>()),
       "TypeError: receiver is flash.geom.Rectangle"},
      {as3::make_object_value(as3::make_ref<as3::Object>()), "TypeError: receiver is Object"},
      {as3::make_object_value(as3::make_array({})), "TypeError: receiver is Array"},
      {as3::make_object_value(vector), "TypeError: receiver is __AS3__.vec.Vector"},
      {Value::null(), "TypeError: receiver is null"},
      {Value(), "TypeError: receiver is undefined"},
      {Value::number(2.5), "TypeError: receiver is 2.5"},
      {as3::make_string_value("text"), "TypeError: receiver is text"},
  };
  Value p = point_value();
  Value named = as3::make_object_value(as3::make_ref<NamedPoint>());
  auto tagged = as3::make_ref<TaggedPoint>();
  // The second pass meets the subclasses again once their types are known to be points.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    for (const Case& c : cases) {
      // error_of yields the text of the thrown error, which must match exactly.
      EXPECT_EQ(error_of([&] { as3::bind::receiver<PointObject>(c.v); }), c.message);
    }
    // A matching receiver comes back as the object's own pointer. receiver<as3::Object> accepts
    // any object.
    EXPECT_EQ(as3::bind::receiver<PointObject>(p), p.object_ptr());
    EXPECT_EQ(as3::bind::receiver<as3::Object>(p), p.object_ptr());
    EXPECT_EQ(as3::bind::receiver<PointObject>(named), named.object_ptr());
    // Compared against static_cast, which applies the Tag offset, rather than against the raw
    // object pointer.
    EXPECT_EQ(as3::bind::receiver<PointObject>(as3::make_object_value(tagged)),
              static_cast<PointObject*>(tagged.get()));
  }
}

// Messages number arguments from 1, so position 2 reports "missing argument 3". A null argument
// that is present fails the type check with the receiver message.
TEST_F(Bind, ArgumentChecksPresenceThenType) {
  const Value args[] = {Value::null(), point_value()};
  EXPECT_EQ(error_of([&] { as3::bind::argument<PointObject>(args, 0, 0); }),
            "ArgumentError: missing argument 1");
  EXPECT_EQ(error_of([&] { as3::bind::argument<PointObject>(args, 2, 2); }),
            "ArgumentError: missing argument 3");
  EXPECT_EQ(error_of([&] { as3::bind::argument<PointObject>(args, 2, 0); }), "TypeError: receiver is null");
  EXPECT_EQ(as3::bind::argument<PointObject>(std::span<const Value>(args), 1), args[1].object_ptr());
}

// The bound wrapper checks the receiver, then passes the running Vm, the typed object and the
// arguments. The point starts at (1, 1), so adding 3 gives y = 4. A NamedPoint passes the check,
// and a Rectangle is refused before the body runs.
TEST_F(Bind, MethodChecksTheReceiverAndPassesMachineObjectAndArguments) {
  as3::Vm* seen_vm = nullptr;
  as3::bind::method<PointObject>(point_class, "offset", 2,
                                 [&](as3::Vm& vm, PointObject& self, std::span<const Value> args) {
                                   seen_vm = &vm;
                                   self.x += as3::to_number(as3::arg(args, 0));
                                   self.y += as3::to_number(as3::arg(args, 1));
                                 });
  const as3::NativeMember* m = point_class.find_member("offset");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->arity, 2);
  Value p = point_value(1, 1);
  EXPECT_TRUE(call(m->method, p, {Value::number(2), Value::number(3)}).is_undefined());
  EXPECT_EQ(seen_vm, &script_test::empty_vm());
  EXPECT_EQ(static_cast<PointObject*>(p.object_ptr())->y, 4);
  // Members bound on a base class work on derived objects; others are refused.
  Value named = as3::make_object_value(as3::make_ref<NamedPoint>());
  call(m->method, named, {Value::number(1)});
  EXPECT_EQ(static_cast<PointObject*>(named.object_ptr())->x, 1);
  EXPECT_EQ(error_of([&] { call(m->method, as3::make_object_value(as3::make_ref<RectangleObject>())); }),
            "TypeError: receiver is flash.geom.Rectangle");
}

TEST_F(Bind, ResultsBecomeValues) {
  // Each call binds "r" anew, so the checks rely on find_member returning the body bound last.
  auto bind_and_call = [&](auto body) {
    as3::bind::method<PointObject>(point_class, "r", 0, body);
    return call(point_class.find_member("r")->method, point_value());
  };
  using Args = std::span<const Value>;
  // The wrapper converts results by type: void gives undefined, bool gives a boolean, and int and
  // uint32_t give numbers, with 4294967295 kept unsigned rather than read back as -1. std::string
  // and const char* give strings, and a Value passes through unchanged.
  EXPECT_TRUE(bind_and_call([](as3::Vm&, PointObject&, Args) {}).is_undefined());
  Value b = bind_and_call([](as3::Vm&, PointObject&, Args) { return true; });
  EXPECT_TRUE(b.is_boolean() && b.as_boolean());
  Value i = bind_and_call([](as3::Vm&, PointObject&, Args) { return -3; });
  EXPECT_TRUE(i.is_number() && i.as_number() == -3);
  Value u = bind_and_call([](as3::Vm&, PointObject&, Args) { return uint32_t{4294967295u}; });
  EXPECT_EQ(u.as_number(), 4294967295.0);
  Value d = bind_and_call([](as3::Vm&, PointObject&, Args) { return 0.5; });
  EXPECT_EQ(d.as_number(), 0.5);
  Value s = bind_and_call([](as3::Vm&, PointObject&, Args) { return std::string("str"); });
  EXPECT_EQ(s.as_string(), "str");
  Value c = bind_and_call([](as3::Vm&, PointObject&, Args) { return "chars"; });
  EXPECT_EQ(c.as_string(), "chars");
  Value v = bind_and_call([](as3::Vm&, PointObject&, Args) { return Value::null(); });
  EXPECT_TRUE(v.is_null());
}

TEST_F(Bind, GetterIsReadOnly) {
  // A getter can come from a lambda or a member function pointer. Neither form gets a setter, and
  // (3, 4) gives length 5.
  as3::bind::getter<PointObject>(point_class, "length", [](PointObject& p) { return p.length(); });
  as3::bind::getter<PointObject>(point_class, "lengthByMember", &PointObject::length);
  for (const char* name : {"length", "lengthByMember"}) {
    const as3::NativeMember* m = point_class.find_member(name);
    ASSERT_NE(m, nullptr);
    EXPECT_FALSE(m->setter);
    EXPECT_EQ(call(m->getter, point_value(3, 4)).as_number(), 5);
    EXPECT_EQ(error_of([&] { call(m->getter, Value::null()); }), "TypeError: receiver is null");
  }
}

// The setter receives only the first argument, or undefined when none is passed, and the call
// returns undefined. A number receiver is refused with its text, "1".
TEST_F(Bind, PropSetterGetsTheFirstArgumentOrUndefined) {
  std::vector<Value> received;
  as3::bind::prop<PointObject>(
      point_class, "tag", [](PointObject&) { return std::string("tag"); },
      [&](PointObject&, const Value& v) { received.push_back(v); });
  const as3::NativeMember* m = point_class.find_member("tag");
  Value p = point_value();
  EXPECT_TRUE(call(m->setter, p, {Value::number(1), Value::number(2)}).is_undefined());
  call(m->setter, p);
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].as_number(), 1);
  EXPECT_TRUE(received[1].is_undefined());
  EXPECT_EQ(call(m->getter, p).as_string(), "tag");
  EXPECT_EQ(error_of([&] { call(m->setter, Value::number(1), {Value::number(1)}); }),
            "TypeError: receiver is 1");
}

// A double field stores the number conversion of the argument: "3" gives 3, true gives 1 and null
// gives 0. "abc", a missing argument and undefined all give NaN.
TEST_F(Bind, FieldStoresNumbers) {
  as3::bind::field<PointObject>(point_class, "x", &PointObject::x);
  const as3::NativeMember* m = point_class.find_member("x");
  Value p = point_value();
  auto* point = static_cast<PointObject*>(p.object_ptr());
  struct Case {
    std::vector<Value> args;
    double stored;  // NaN expects NaN
  };
  const Case cases[] = {
      {{as3::make_string_value("3")}, 3},
      {{Value::boolean(true)}, 1},
      {{Value::null()}, 0},
      {{as3::make_string_value("abc")}, NAN},
      {{}, NAN},
      {{Value()}, NAN},
  };
  for (const Case& c : cases) {
    m->setter(script_test::empty_vm(), p, c.args);
    if (std::isnan(c.stored)) {
      EXPECT_TRUE(std::isnan(point->x));
    } else {
      EXPECT_EQ(point->x, c.stored);
    }
  }
  point->x = 2.5;
  Value got = call(m->getter, p);
  EXPECT_TRUE(got.is_number());
  EXPECT_EQ(got.as_number(), 2.5);
}

// A bool field stores truthiness: the non-empty string "false", -1 and an object are true, while
// "", NaN, null and a missing argument are false. The field is set to the opposite value first, so
// a setter that stored nothing would fail.
TEST_F(Bind, BooleanFieldStoresTheTruthOfTheValue) {
  as3::bind::field<PointObject>(point_class, "shown", &PointObject::shown);
  const as3::NativeMember* m = point_class.find_member("shown");
  Value p = point_value();
  auto* point = static_cast<PointObject*>(p.object_ptr());
  struct Case {
    std::vector<Value> args;
    bool stored;
  };
  const Case cases[] = {
      {{as3::make_string_value("false")}, true},
      {{as3::make_string_value("")}, false},
      {{Value::number(NAN)}, false},
      {{Value::number(-1)}, true},
      {{point_value()}, true},
      {{Value::null()}, false},
      {{}, false},
  };
  for (const Case& c : cases) {
    point->shown = !c.stored;
    m->setter(script_test::empty_vm(), p, c.args);
    EXPECT_EQ(point->shown, c.stored);
    const Value got = call(m->getter, p);
    ASSERT_TRUE(got.is_boolean());
    EXPECT_EQ(got.as_boolean(), c.stored);
  }
}

// The factory from creates<PointObject>() builds the object, and its text form takes the
// registered name "Point".
TEST_F(Bind, CreatesMakesTheClassObject) {
  as3::Ref<as3::Object> made = point_class.factory(script_test::empty_vm());
  ASSERT_NE(made, nullptr);
  EXPECT_NE(dynamic_cast<PointObject*>(made.get()), nullptr);
  EXPECT_EQ(made->native_class(), &point_class);
  EXPECT_EQ(made->to_string(), "[object Point]");
}

// method_self passes the original receiver Value beside the typed reference, and both must point
// at the same object.
TEST_F(Bind, MethodSelfGetsTheReceiverValue) {
  as3::bind::method_self<PointObject>(point_class, "self", 0,
                                      [](as3::Vm&, PointObject& self, const Value& receiver, as3::Args) {
                                        EXPECT_EQ(receiver.object_ptr(), &self);
                                        return receiver;
                                      });
  Value p = point_value();
  EXPECT_EQ(call(point_class.find_member("self")->method, p).object_ptr(), p.object_ptr());
  EXPECT_EQ(error_of([&] { call(point_class.find_member("self")->method, Value::null()); }),
            "TypeError: receiver is null");
}

// A value_method skips the receiver check, so numbers, null and objects all reach the body.
TEST_F(Bind, ValueMethodsTakeAnyReceiver) {
  as3::bind::value_method(point_class, "text", 0,
                          [](as3::Vm&, const Value& self, as3::Args) { return as3::to_string(self); });
  const as3::NativeFunction& text = point_class.find_member("text")->method;
  EXPECT_EQ(call(text, Value::number(5)).as_string(), "5");
  EXPECT_EQ(call(text, Value::null()).as_string(), "null");
  EXPECT_EQ(call(text, point_value()).as_string(), "[object Point]");
}

// A class with its own wrong-receiver error (Array) gets it from every bound member.
TEST_F(Bind, AClassMayNameItsOwnReceiverError) {
  // The message "not an Array" belongs to the Array type. Binding on this local class still
  // produces it, for a Point, null or a number alike.
  as3::NativeClass list_class;
  as3::bind::method<as3::Array>(list_class, "size", 0,
                                [](as3::Vm&, as3::Array& self, as3::Args) { return self.elements.size(); });
  as3::bind::getter<as3::Array>(list_class, "empty", [](as3::Array& self) { return self.elements.empty(); });
  const as3::NativeMember* size = list_class.find_member("size");
  const as3::NativeMember* empty = list_class.find_member("empty");
  EXPECT_EQ(call(size->method, as3::make_object_value(as3::make_array({Value()}))).as_number(), 1);
  for (const Value& wrong : {point_value(), Value::null(), Value::number(1)}) {
    EXPECT_EQ(error_of([&] { call(size->method, wrong); }), "TypeError: not an Array");
    EXPECT_EQ(error_of([&] { call(empty->getter, wrong); }), "TypeError: not an Array");
  }
}

// Accessors may take the Vm as their first parameter. The setter doubles what it gets, so 4 is
// read back as 8.
TEST_F(Bind, AccessorsMayTakeTheMachine) {
  as3::Vm* seen = nullptr;
  as3::bind::prop<PointObject>(
      point_class, "both",
      [&](as3::Vm& vm, PointObject& self) {
        seen = &vm;
        return self.x;
      },
      [&](as3::Vm& vm, PointObject& self, const Value& v) {
        seen = &vm;
        self.x = as3::to_number(v) * 2;
      });
  const as3::NativeMember* m = point_class.find_member("both");
  Value p = point_value();
  call(m->setter, p, {Value::number(4)});
  EXPECT_EQ(seen, &script_test::empty_vm());
  seen = nullptr;
  EXPECT_EQ(call(m->getter, p).as_number(), 8);
  EXPECT_EQ(seen, &script_test::empty_vm());
}

// Static members live in their own table, so find_member("twice") finds nothing, and their
// receiver is never checked. number_arg's fallback of 21 turns a missing argument into 42.
TEST_F(Bind, StaticMembersDoNotCheckTheReceiver) {
  double stored = 0;
  as3::bind::static_method(point_class, "twice", 1,
                           [](as3::Vm&, as3::Args args) { return as3::number_arg(args, 0, 21) * 2; });
  as3::bind::static_getter(point_class, "answer", [](as3::Vm&) { return 42; });
  as3::bind::static_prop(
      point_class, "stored", [&](as3::Vm&) { return stored; },
      [&](as3::Vm&, const Value& v) { stored = as3::to_number(v); });
  const as3::NativeMember* twice = point_class.find_static_member("twice");
  ASSERT_NE(twice, nullptr);
  EXPECT_EQ(twice->arity, 1);
  EXPECT_EQ(call(twice->method, Value::null(), {Value::number(5)}).as_number(), 10);
  EXPECT_EQ(call(twice->method, Value::null()).as_number(), 42);
  EXPECT_EQ(call(point_class.find_static_member("answer")->getter, Value()).as_number(), 42);
  EXPECT_FALSE(point_class.find_static_member("answer")->setter);
  call(point_class.find_static_member("stored")->setter, Value(), {Value::number(7)});
  EXPECT_EQ(call(point_class.find_static_member("stored")->getter, Value()).as_number(), 7);
  EXPECT_EQ(point_class.find_member("twice"), nullptr);
  // bind::native wraps a free function; this one returns the argument count, 2.
  as3::NativeFunction f = as3::bind::native([](as3::Vm&, as3::Args args) { return args.size(); });
  EXPECT_EQ(call(f, Value(), {Value(), Value()}).as_number(), 2);
}

TEST(Args, AbsentArgumentsGiveTheFallback) {
  const Value args[] = {Value::number(2.5), Value(), Value::null(), as3::make_string_value("x"),
                        Value::number(1e10)};
  const as3::Args a(args);
  struct Case {
    std::size_t index;
    double number;
    int32_t integer;
    bool boolean;
    const char* text;
    const char* text_or_empty;
    int32_t saturated;
  };
  // Positions 1 (undefined) and 9 (past the end) give each fallback, except string_or_empty_arg,
  // which gives "". Null converts to 0, false and "null". 1e10 wraps modulo 2^32 to 1410065408 as
  // an int, but saturating_arg clamps it to 2147483647. "x" is NaN as a number and 0 as an int.
  const Case cases[] = {
      {0, 2.5, 2, true, "2.5", "2.5", 2},
      {1, -1, -1, true, "fallback", "", -1},
      {2, 0, 0, false, "null", "", 0},
      {3, NAN, 0, true, "x", "x", 0},
      {4, 1e10, 1410065408, true, "10000000000", "10000000000", 2147483647},
      {9, -1, -1, true, "fallback", "", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    double n = as3::number_arg(a, c.index, -1);
    if (std::isnan(c.number)) {
      EXPECT_TRUE(std::isnan(n));
    } else {
      EXPECT_EQ(n, c.number);
    }
    EXPECT_EQ(as3::int_arg(a, c.index, -1), c.integer);
    EXPECT_EQ(as3::uint_arg(a, c.index, 7),
              c.index == 1 || c.index == 9 ? 7u : static_cast<uint32_t>(c.integer));
    EXPECT_EQ(as3::bool_arg(a, c.index, true), c.boolean);
    EXPECT_EQ(as3::string_arg(a, c.index, "fallback"), c.text);
    EXPECT_EQ(as3::string_or_empty_arg(a, c.index), c.text_or_empty);
    EXPECT_EQ(as3::saturating_arg<int32_t>(a, c.index, -1), c.saturated);
  }
}

// object_or_null turns a null pointer or an empty Ref into null. make_vector's set_length pads
// with null, where int_vector pads with 0.
TEST(Args, ResultsAndTheRunningMachine) {
  as3::Vm& vm = script_test::empty_vm();
  EXPECT_TRUE(as3::object_or_null(static_cast<as3::Object*>(nullptr)).is_null());
  EXPECT_TRUE(as3::object_or_null(as3::Ref<as3::Array>()).is_null());
  const as3::Ref<as3::Array> list = as3::make_array({});
  EXPECT_EQ(as3::object_or_null(list.get()).object_ptr(), list.get());

  const as3::Ref<as3::Array> vector = as3::make_vector({Value::number(1)});
  vector->set_length(2);
  EXPECT_EQ(vector->native_class(), &as3::vector_native_class);
  EXPECT_TRUE(vector->elements[1].is_null());

  EXPECT_EQ(&as3::running_vm(), &vm);
  // current_vm is cleared so running_vm throws "Error: no virtual machine", then restored so later
  // tests still find the VM.
  as3::Vm* const kept = std::exchange(as3::current_vm, nullptr);
  EXPECT_EQ(error_of([] { as3::running_vm(); }), "Error: no virtual machine");
  as3::current_vm = kept;
}

}  // namespace
