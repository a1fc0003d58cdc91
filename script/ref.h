// The shared pointers of the script world: strings, objects and everything the player's main thread
// owns through them. Their counts need no atomic instructions: nothing they point to is shared with
// another thread (the audio thread holds only sound bytes and voices, which keep std::shared_ptr).
// With libstdc++, std::shared_ptr pays a locked instruction for every copy and release once the
// process has started any thread, as the player does for audio; its single-threaded policy does not.
#pragma once

#include <memory>
#include <utility>

namespace as3 {

#if defined(__GLIBCXX__)
template <class T>
using Ref = std::__shared_ptr<T, __gnu_cxx::_S_single>;
template <class T>
using WeakRef = std::__weak_ptr<T, __gnu_cxx::_S_single>;
template <class T>
using EnableRefFromThis = std::__enable_shared_from_this<T, __gnu_cxx::_S_single>;
template <class T, class... A>
Ref<T> make_ref(A&&... args) {
  return std::__make_shared<T, __gnu_cxx::_S_single>(std::forward<A>(args)...);
}
#else
template <class T>
using Ref = std::shared_ptr<T>;
template <class T>
using WeakRef = std::weak_ptr<T>;
template <class T>
using EnableRefFromThis = std::enable_shared_from_this<T>;
template <class T, class... A>
Ref<T> make_ref(A&&... args) {
  return std::make_shared<T>(std::forward<A>(args)...);
}
#endif

}  // namespace as3
