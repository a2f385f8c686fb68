#pragma once
// Libraries loaded the first time a feature needs them rather than with the
// program: a feature most runs never use then costs no start-up.

#include <dlfcn.h>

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

}  // namespace cw
