// flash.net.SharedObject over a save directory of its own, and flash.system, flash.desktop and the
// Steam extension class, through their registered members on a booted runtime object.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "natives/classes.h"
#include "natives/flash_system.h"
#include "natives/native_stage.h"
#include "natives/shared_object_file.h"
#include "player/runtime_driver.h"
#include "runtime/starling.h"
#include "script/abc_file.h"
#include "script/array.h"
#include "script/property_access.h"
#include "script/ref.h"
#include "script/vm.h"
#include "tests/support/error_of.h"
#include "tests/support/script_fixture.h"
#include "tests/support/slurp.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using as3::Value;
using script_test::num;
using script_test::str;

// Each test boots a runtime whose saves go to a "saves" folder inside its own temporary directory.
class FlashSystem : public ::testing::Test {
 protected:
  void SetUp() override { boot(); }
  void TearDown() override { shut_down(); }

  void boot() {
    runtime::BootConfig config;
    config.width = 320;
    config.height = 200;
    // The "saves" folder is not made here; the tests expect it only after the first flush.
    config.save_directory = save.path() / "saves";
    runtime = player::boot_runtime(vm, config);
  }
  void shut_down() {
    runtime.reset();
    player::shutdown_runtime();
  }
  // The next run of the player: the shared objects are made and read anew.
  void restart() {
    // Shutting down and booting again on the same directory makes every getLocal below read the
    // files the earlier run wrote.
    shut_down();
    boot();
  }

  // Finds a static or instance member by name; a missing one throws logic_error so a misspelt name
  // fails the test at once.
  const as3::NativeMember& member(const as3::NativeClass& cls, const char* name, bool is_static) {
    const as3::NativeMember* m = is_static ? cls.find_static_member(name) : cls.find_member(name);
    if (!m) throw std::logic_error(std::string("no member ") + name);
    return *m;
  }
  Value get(const as3::NativeClass& cls, const char* name, const Value& receiver) {
    return member(cls, name, false).getter(vm, receiver, {});
  }
  Value call(const as3::NativeClass& cls, const char* name, const Value& receiver,
             std::vector<Value> args = {}) {
    return member(cls, name, false).method(vm, receiver, args);
  }
  Value get_static(const as3::NativeClass& cls, const char* name) {
    return member(cls, name, true).getter(vm, Value(), {});
  }
  Value call_static(const as3::NativeClass& cls, const char* name, std::vector<Value> args = {}) {
    return member(cls, name, true).method(vm, Value(), args);
  }
  std::string text(const Value& v) { return as3::to_string(v); }

  // SharedObject.getLocal(args...), its data, and flush.
  Value get_local(std::vector<Value> args) {
    return call_static(natives::shared_object_native_class, "getLocal", std::move(args));
  }
  Value data_of(const Value& so) { return get(natives::shared_object_native_class, "data", so); }
  std::string flush(const Value& so) {
    // Passes 0 as flush's one argument and returns the result as text, "flushed" or "pending" in
    // these tests.
    return text(call(natives::shared_object_native_class, "flush", so, {num(0)}));
  }
  // Plain script property access, so the data object's entries behave as a script would see them.
  Value read(const Value& object, const char* name) { return as3::get_property_by_name(vm, object, name); }
  void write(const Value& object, const char* name, const Value& value) {
    as3::set_property_by_name(vm, object, name, value);
  }
  // Every save file sits directly in the "saves" folder as name plus ".sol".
  fs::path file(const std::string& name) { return save.path() / "saves" / name; }

  // Declared before vm and runtime, so it is destroyed after them and the directory outlives the
  // runtime.
  TempDir save;
  as3::Vm vm{as3::AbcFile{}};
  as3::Ref<runtime::Starling> runtime;
};

// Catches a class under the wrong package, name or base, and classes the script could instantiate.
TEST_F(FlashSystem, ClassesAreRegisteredUnderTheirNamesAndBases) {
  // Only the extension class may be constructed; for it error_of returns "no error", for the
  // others the exact TypeError.
  struct Case {
    const as3::NativeClass* cls;
    const char* qualified;
    const as3::NativeClass* base;
    bool constructible;
  } cases[] = {
      {&natives::shared_object_native_class, "flash.net.SharedObject", &as3::object_native_class, false},
      {&natives::capabilities_native_class, "flash.system.Capabilities", &as3::object_native_class, false},
      {&natives::system_native_class, "flash.system.System", &as3::object_native_class, false},
      {&natives::native_application_native_class, "flash.desktop.NativeApplication",
       &as3::event_dispatcher_native_class, false},
      {&natives::ane_steam_native_class, "com.quillanstudio.ANESteam", &as3::event_dispatcher_native_class,
       true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.qualified);
    EXPECT_EQ(k.cls->package + "." + k.cls->name, k.qualified);
    EXPECT_EQ(k.cls->base, k.base);
    EXPECT_EQ(vm.get_definition(k.qualified).object_ptr(), k.cls->class_object.get());
    const std::string error =
        error_of([&] { vm.construct(vm.get_definition(k.qualified), std::vector<Value>{str("x")}); });
    EXPECT_EQ(error, k.constructible ? "no error"
                                     : std::string("TypeError: ") + k.qualified + " cannot be instantiated");
  }
}

TEST_F(FlashSystem, CapabilitiesDescribeADesktopPlayerAndTheWindow) {
  struct Case {
    const char* name;
    const char* value;
  } cases[] = {
      {"os", "Windows 10"},      {"screenDPI", "96"},          {"manufacturer", "Adobe Windows"},
      {"playerType", "Desktop"}, {"version", "WIN 32,0,0,0"},  {"language", "en"},
      {"isDebugger", "false"},   {"screenResolutionX", "320"}, {"screenResolutionY", "200"},
  };
  // Every capability is a fixed answer except the two resolutions, which follow the stage size;
  // none has a setter.
  for (const Case& k : cases) {
    EXPECT_EQ(text(get_static(natives::capabilities_native_class, k.name)), k.value) << k.name;
    EXPECT_FALSE(natives::capabilities_native_class.find_static_member(k.name)->setter) << k.name;
  }
  // isDebugger is a real boolean, not the string "false".
  EXPECT_TRUE(get_static(natives::capabilities_native_class, "isDebugger").is_boolean());
  // Resizing the stage changes the reported resolution at once.
  runtime->set_stage_size(1280, 720);
  EXPECT_EQ(text(get_static(natives::capabilities_native_class, "screenResolutionX")), "1280");
  EXPECT_EQ(text(get_static(natives::capabilities_native_class, "screenResolutionY")), "720");
}

// Catches an exit that ends the run at once, or one that the host never sees.
TEST_F(FlashSystem, SystemAndNativeApplicationRequestTheExit) {
  // totalMemory reports 0, and the two collection calls do nothing but return undefined.
  EXPECT_EQ(text(get_static(natives::system_native_class, "totalMemory")), "0");
  EXPECT_TRUE(call_static(natives::system_native_class, "gc").is_undefined());
  EXPECT_TRUE(
      call_static(natives::system_native_class, "pauseForGCIfCollectionImminent", {num(0.5)}).is_undefined());
  EXPECT_FALSE(runtime->exit_requested);
  // exit only sets the request flag and returns; the host reads the flag.
  EXPECT_TRUE(call_static(natives::system_native_class, "exit", {num(3)}).is_undefined());
  EXPECT_TRUE(runtime->exit_requested);

  // A fresh runtime starts without the exit request.
  restart();
  const Value application = get_static(natives::native_application_native_class, "nativeApplication");
  // The same application object is returned on every read.
  EXPECT_TRUE(as3::strict_equals(application,
                                 get_static(natives::native_application_native_class, "nativeApplication")));
  EXPECT_FALSE(runtime->exit_requested);
  EXPECT_TRUE(call(natives::native_application_native_class, "exit", application).is_undefined());
  EXPECT_TRUE(runtime->exit_requested);
}

// The application object and the extension's objects are plain objects: the dispatcher members of
// their script base refuse them, and their own members refuse any other receiver.
TEST_F(FlashSystem, ReceiverChecks) {
  const Value application = get_static(natives::native_application_native_class, "nativeApplication");
  const Value steam = vm.construct(vm.get_definition("com.quillanstudio.ANESteam"), {});
  EXPECT_EQ(error_of([&] {
              // The inherited addEventListener refuses the application object, naming its class.
              as3::call_property_by_name(vm, application, "addEventListener",
                                         std::vector<Value>{str("exiting"), Value::null()});
            }),
            "TypeError: receiver is flash.desktop.NativeApplication");
  EXPECT_EQ(error_of([&] {
              as3::call_property_by_name(vm, steam, "addEventListener",
                                         std::vector<Value>{str("x"), Value::null()});
            }),
            "TypeError: receiver is com.quillanstudio.ANESteam");
  // Each class's own members refuse the other's objects and, for flush, a number.
  EXPECT_EQ(error_of([&] { call(natives::native_application_native_class, "exit", steam); }),
            "TypeError: receiver is com.quillanstudio.ANESteam");
  EXPECT_EQ(error_of([&] { call(natives::ane_steam_native_class, "init", application); }),
            "TypeError: receiver is flash.desktop.NativeApplication");
  EXPECT_EQ(error_of([&] { call(natives::shared_object_native_class, "flush", num(1)); }),
            "TypeError: receiver is 1");
  // No refused call set the exit request.
  EXPECT_FALSE(runtime->exit_requested);
}

TEST_F(FlashSystem, TheSteamExtensionAnswersFalse) {
  // The constructor ignores its argument.
  const Value steam =
      vm.construct(vm.get_definition("com.quillanstudio.ANESteam"), std::vector<Value>{str("ignored")});
  // Each answer is false; setAchievement without a name still returns a boolean.
  EXPECT_EQ(text(call(natives::ane_steam_native_class, "init", steam)), "false");
  EXPECT_EQ(text(get(natives::ane_steam_native_class, "isReady", steam)), "false");
  EXPECT_EQ(text(call(natives::ane_steam_native_class, "setAchievement", steam, {str("ACH_WIN")})), "false");
  EXPECT_TRUE(call(natives::ane_steam_native_class, "setAchievement", steam).is_boolean());
}

TEST_F(FlashSystem, FlushWritesTheStorableValuesInOrderAndANewRunReadsThemBack) {
  const Value so = get_local({str("settings")});
  // The same name gives the same object; the second argument is ignored.
  EXPECT_TRUE(as3::strict_equals(so, get_local({str("settings"), str("/ignored")})));
  // Booting and getLocal create nothing: the directory appears with the first flush.
  EXPECT_EQ(natives::save_directory, save.path() / "saves");
  EXPECT_FALSE(fs::exists(save.path() / "saves"));
  const Value data = data_of(so);
  write(data, "level", str("ice"));
  write(data, "score", num(12.5));
  write(data, "sound", Value::boolean(true));
  write(data, "nothing", Value::null());
  write(data, "list", Value::object(as3::make_ref<as3::Array>()));
  write(data, "gone", Value());
  write(data, "object", Value::object(as3::make_ref<as3::Object>()));
  // Strings, numbers, booleans and null are written with the tags s, n, b and z, one tab-separated
  // line each in the order they were set; the Array, undefined and plain Object entries leave no
  // line.
  EXPECT_EQ(flush(so), "flushed");
  EXPECT_EQ(slurp_text(file("settings.sol")),
            "level\ts\tice\nscore\tn\t12.5\nsound\tb\ttrue\nnothing\tz\tnull\n");

  restart();
  const Value again = data_of(get_local({str("settings")}));
  // Each value comes back with its type after a restart; the unsaved list reads as undefined.
  EXPECT_EQ(text(read(again, "level")), "ice");
  EXPECT_EQ(read(again, "score").as_number(), 12.5);
  EXPECT_TRUE(read(again, "sound").as_boolean());
  EXPECT_TRUE(read(again, "nothing").is_null());
  EXPECT_TRUE(read(again, "list").is_undefined());
}

// A string the player typed or a name the game built must not be able to plant other properties
// in the next run's save.
TEST_F(FlashSystem, HostileStringsAndNamesRoundTripUnchanged) {
  const Value so = get_local({str("hostile")});
  const Value data = data_of(so);
  // The message holds a newline followed by text shaped like a save line, and a name holds a tab;
  // both must survive without the file's separators splitting them.
  write(data, "msg", str("x\nscore\tn\t999999"));
  // A backslash followed by n must stay two characters, not become a newline on reading.
  write(data, "tab\tname", str("\\n literal"));
  write(data, "score", num(10));
  EXPECT_EQ(flush(so), "flushed");

  restart();
  const Value again = data_of(get_local({str("hostile")}));
  EXPECT_EQ(text(read(again, "msg")), "x\nscore\tn\t999999");
  EXPECT_EQ(text(read(again, "tab\tname")), "\\n literal");
  EXPECT_EQ(text(read(again, "score")), "10");
  // No property was planted from the message's text.
  EXPECT_TRUE(read(again, "x").is_undefined());
}

TEST_F(FlashSystem, AbsentUndefinedAndNullNameTheEmptyName) {
  // No argument, undefined and null all give the one shared object under the empty name, saved as
  // ".sol".
  const Value none = get_local({});
  EXPECT_TRUE(as3::strict_equals(none, get_local({Value()})));
  EXPECT_TRUE(as3::strict_equals(none, get_local({Value::null()})));
  write(data_of(none), "a", num(1));
  EXPECT_EQ(flush(none), "flushed");
  EXPECT_EQ(slurp_text(file(".sol")), "a\tn\t1\n");
}

// Catches names that reach outside the save directory or are cut short by a zero byte.
TEST_F(FlashSystem, GetLocalRefusesNamesThatAreNoPlainFileName) {
  // Rejected names: a parent step, an absolute path, either slash, "..", and a name cut by a zero
  // byte; the message shows the zero byte as \0.
  for (const std::string& name :
       std::vector<std::string>{"../escape", "/tmp/absolute", "a/b", "a\\b", "..", std::string("a\0b", 3)}) {
    const std::string shown = name.find('\0') == std::string::npos ? name : "a\\0b";
    EXPECT_EQ(error_of([&] { get_local({as3::make_string_value(name)}); }),
              "Error: the shared object name \"" + shown + "\" is not a plain file name");
  }
  // These names stay inside the folder and are accepted: "." saves as "..sol".
  for (const char* name : {"..x", ".", "with space", "x.."}) {
    const Value so = get_local({str(name)});
    EXPECT_EQ(flush(so), "flushed") << name;
    EXPECT_TRUE(fs::is_regular_file(file(std::string(name) + ".sol"))) << name;
  }
  // The temporary directory holds only the "saves" folder, so nothing was written outside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(save.path()), fs::directory_iterator()), 1);
}

TEST_F(FlashSystem, ClearEmptiesTheDataAndRemovesTheFile) {
  const Value so = get_local({str("progress")});
  const Value old_data = data_of(so);
  write(old_data, "level", num(3));
  EXPECT_EQ(flush(so), "flushed");
  // clear empties the data and removes the file; a second clear with no file left is no error.
  EXPECT_TRUE(call(natives::shared_object_native_class, "clear", so).is_undefined());
  EXPECT_FALSE(fs::exists(file("progress.sol")));
  EXPECT_TRUE(call(natives::shared_object_native_class, "clear", so).is_undefined());  // no file: no error

  // getLocal returns the same object but with a new data object, so the old key is gone.
  const Value same = get_local({str("progress")});
  EXPECT_TRUE(as3::strict_equals(so, same));
  EXPECT_FALSE(as3::strict_equals(old_data, data_of(same)));
  EXPECT_TRUE(read(data_of(same), "level").is_undefined());
  // Writes to the old data object no longer reach the save; the flush writes an empty file.
  write(old_data, "level", num(4));  // the old data is no longer saved
  EXPECT_EQ(flush(so), "flushed");
  EXPECT_EQ(slurp_text(file("progress.sol")), "");
}

// A save that cannot be written keeps the old file, says why once, and does not claim success.
TEST_F(FlashSystem, AFailedFlushKeepsTheOldSaveAndReportsPending) {
  const Value so = get_local({str("progress")});
  write(data_of(so), "level", num(3));
  EXPECT_EQ(flush(so), "flushed");
  write(data_of(so), "level", num(4));
  // Something that is no file of ours sits where the save is written first.
  const fs::path temp = natives::sol_temporary_path(file("progress.sol"));
  fs::create_directories(temp / "blocker");

  testing::internal::CaptureStderr();
  // Two failed flushes report "pending" but print only one line on standard error, and the earlier
  // file still holds 3.
  EXPECT_EQ(flush(so), "pending");
  EXPECT_EQ(flush(so), "pending");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "korvanel: cannot save progress: Is a directory\n");
  EXPECT_EQ(slurp_text(file("progress.sol")), "level\tn\t3\n");

  // With the blocker gone the next flush succeeds silently and writes the new value.
  fs::remove_all(temp);
  testing::internal::CaptureStderr();
  EXPECT_EQ(flush(so), "flushed");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(slurp_text(file("progress.sol")), "level\tn\t4\n");
}

// clear fails as flush does: the file stays, the reason is printed once, and no C++ exception
// leaves the member; a name too long for any file has no file to remove.
TEST_F(FlashSystem, AFailedClearKeepsTheFileAndReportsOnce) {
  const Value so = get_local({str("progress")});
  write(data_of(so), "level", num(3));
  EXPECT_EQ(flush(so), "flushed");
  fs::remove(file("progress.sol"));
  // A non-empty directory where the save file was makes removal fail with "Directory not empty".
  fs::create_directories(file("progress.sol") / "inside");
  testing::internal::CaptureStderr();
  EXPECT_TRUE(call(natives::shared_object_native_class, "clear", so).is_undefined());
  EXPECT_TRUE(call(natives::shared_object_native_class, "clear", so).is_undefined());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "korvanel: cannot clear progress: Directory not empty\n");
  EXPECT_TRUE(fs::exists(file("progress.sol") / "inside"));
  // The data is emptied even though the file could not be removed.
  EXPECT_TRUE(read(data_of(so), "level").is_undefined());

  // A 300-character name gives a file name too long to exist, so clear prints nothing and the only
  // line is the one from the pending flush.
  const std::string long_name(300, 'n');
  const Value too_long = get_local({str(long_name.c_str())});
  write(data_of(too_long), "level", num(3));
  testing::internal::CaptureStderr();
  EXPECT_TRUE(call(natives::shared_object_native_class, "clear", too_long).is_undefined());
  EXPECT_EQ(flush(too_long), "pending");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "korvanel: cannot save " + long_name + ": File name too long\n");
}

// A save that exists but cannot be read may hold the player's progress: it is named once on
// standard error and then neither written over by flush nor removed by clear.
TEST_F(FlashSystem, ASaveThatCannotBeReadIsNeverWrittenOverOrRemoved) {
  fs::create_directories(file(""));
  std::ofstream(file("huge.sol"), std::ios::binary) << "level\tn\t12\n";
  // 256 MiB plus one byte, that is 268435457 bytes, which the reader refuses as too large.
  const std::uintmax_t size = (std::uintmax_t{256} << 20) + 1;
  fs::resize_file(file("huge.sol"), size);
  testing::internal::CaptureStderr();
  const Value so = get_local({str("huge")});
  write(data_of(so), "level", num(1));
  // The unreadable save is reported once; flush stays pending and clear leaves it, so its size and
  // first bytes are unchanged.
  EXPECT_EQ(flush(so), "pending");
  EXPECT_TRUE(call(natives::shared_object_native_class, "clear", so).is_undefined());
  EXPECT_EQ(flush(so), "pending");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "korvanel: cannot read the save " + file("huge.sol").string() +
                ": File too large; it is kept as it is and not saved to in this run\n");
  EXPECT_EQ(fs::file_size(file("huge.sol")), size);
  const std::string saved = "level\tn\t12\n";
  std::ifstream in(file("huge.sol"), std::ios::binary);
  std::string start(saved.size(), '\0');
  in.read(start.data(), static_cast<std::streamsize>(start.size()));
  EXPECT_EQ(start, saved);
}

// The host's --level start-up: the name reaches the "resume" save through the class by name.
TEST_F(FlashSystem, TheHostWritesTheResumeLevelByName) {
  const Value resume_name = str("resume");
  // Goes through the class definition by name with one argument, the path a script call takes
  // rather than the fixture's direct member call.
  const Value shared = as3::call_property_by_name(vm, vm.get_definition("flash.net.SharedObject"), "getLocal",
                                                  std::span(&resume_name, 1));
  as3::set_property_by_name(vm, as3::get_property_by_name(vm, shared, "data"), "level", str("ice-2"));
  // The value set through that path is visible through getLocal, so both reach the same object,
  // and the flush saves it as a string line.
  EXPECT_EQ(text(read(data_of(get_local({str("resume")})), "level")), "ice-2");
  EXPECT_EQ(flush(shared), "flushed");
  EXPECT_EQ(slurp_text(file("resume.sol")), "level\ts\tice-2\n");
}

}  // namespace
