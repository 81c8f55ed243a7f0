#pragma once
// An xcb reply (or error), which xcb allocates with malloc, owned until the
// scope ends.
#include <cstdlib>
#include <memory>

namespace cindrel::x11 {

template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <class T>
Reply<T> reply(T* r) {
    return Reply<T>(r, &std::free);
}

}  // namespace cindrel::x11
