// Checks that a call throws an exception of a given type with exactly the given message.
#pragma once

#include <string>

#include <gtest/gtest.h>

template <class Exception, class Fn>
void expect_error(Fn&& fn, const std::string& message) {
  try {
    fn();
    ADD_FAILURE() << "no exception; expected \"" << message << "\"";
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.what()), message);
  } catch (const std::exception& e) {
    ADD_FAILURE() << "wrong exception type, message \"" << e.what() << "\"";
  }
}
