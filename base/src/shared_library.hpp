#pragma once
// A system library opened when a feature first needs it rather than at start: the window's first
// frame does not wait for the loader to map a library (and all it depends on) that the session may
// never use. The functions are looked up by name, with the types of the library's own header.
#include <initializer_list>

namespace base {

class SharedLibrary {
 public:
  // Opens the first of `names` (file names the loader searches for) that loads; none leaves it
  // closed, and every lookup then finds nothing.
  explicit SharedLibrary(std::initializer_list<const char*> names);
  // The library stays loaded for the rest of the process: its threads and callbacks (an audio
  // stream's, a D-Bus connection's) may outlive any one user of it.
  ~SharedLibrary() = default;
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  bool loaded() const { return handle_ != nullptr; }
  // The function `name` of the library or of one it depends on; nothing when it is closed or has
  // no such function.
  void* symbol(const char* name) const;
  // Sets `fn` to the function `name`; false (and `fn` null) when it is not there.
  template <class F>
  bool bind(F*& fn, const char* name) const {
    fn = reinterpret_cast<F*>(symbol(name));
    return fn != nullptr;
  }

 private:
  void* handle_ = nullptr;
};

}  // namespace base
