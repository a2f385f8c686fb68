#pragma once
// Libraries loaded the first time a feature needs them rather than with the
// program: a feature most runs never use then costs no start-up.

#include <dlfcn.h>

#include <mutex>
#include <string>

namespace cw {

// The library of that name (its soname), loaded for its calls alone
// (RTLD_NOW, RTLD_LOCAL); null when it cannot be, the loader's reason then
// in *why.
inline void* OpenSharedLibrary(const char* soname, std::string* why = nullptr) {
  void* library = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!library && why) {
    const char* reason = ::dlerror();
    *why = reason ? reason : std::string(soname) + ": cannot be loaded";
  }
  return library;
}

// The library's call of that name, as a pointer of its own type; false
// (and null) when the library has none.
template <class F>
bool TakeLibraryCall(void* library, const char* name, F*& to) {
  to = reinterpret_cast<F*>(::dlsym(library, name));
  return to != nullptr;
}

// A library's calls named by a list macro (LIST(X) gives X(name) for each
// call): CW_LIBRARY_CALLS(Type, LIST) defines the struct Type, a pointer of
// the header's own type for each call and Take, which fills them from a
// loaded library.  A call the header declares as a variable (a pointer the
// library keeps) becomes a pointer to that variable.
#define CW_LIBRARY_CALL_POINTER(name) decltype(&::name) name = nullptr;
#define CW_LIBRARY_CALL_TAKE(name) \
  if (!::cw::TakeLibraryCall(library, #name, name)) return #name;
#define CW_LIBRARY_CALLS(Type, LIST)                                              \
  struct Type {                                                                   \
    LIST(CW_LIBRARY_CALL_POINTER)                                                 \
    /* Null when every call was found, else the name of the first missing. */     \
    const char* Take([[maybe_unused]] void* library) {                           \
      LIST(CW_LIBRARY_CALL_TAKE)                                                  \
      return nullptr;                                                             \
    }                                                                             \
  }

// The calls of the library of that soname, loaded the first time they are
// asked for (once, whatever the threads); null when the library or one of
// its calls is missing, the reason then in *why.
template <class Calls>
const Calls* LoadLibraryCalls(const char* soname, std::string* why = nullptr) {
  struct Loaded {
    Calls calls;
    std::string failure;
    bool ok = false;
  };
  static Loaded loaded;
  static std::once_flag once;
  std::call_once(once, [soname] {
    void* library = OpenSharedLibrary(soname, &loaded.failure);
    if (!library) return;
    if (const char* missing = loaded.calls.Take(library)) {
      loaded.failure = std::string(soname) + ": no " + missing;
      return;
    }
    loaded.ok = true;
  });
  if (!loaded.ok && why) *why = loaded.failure;
  return loaded.ok ? &loaded.calls : nullptr;
}

}  // namespace cw
