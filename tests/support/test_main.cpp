// The main of every test program. It ends the program the way the engine ends (see app/entry.cpp):
// without destroying static objects. Tasks a test left behind, such as a path watcher its
// connection guard aborted, still unwind on the runtime's threads then, and they use static
// objects (error categories, loggers) that an ordinary return from main would destroy under them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const int status = RUN_ALL_TESTS();
#if defined(__SANITIZE_ADDRESS__)
  // The leak check that would run at the end of the process, which _Exit skips.
  __lsan_do_leak_check();
#endif
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(status);
}

// The leak checker of the sanitizer build reads these suppressions from the test program itself.
// Qt's scene graph keeps the textures and pixmaps of a window that was shown until its render loop
// ends, which a test program's exit does not wait for; those blocks belong to Qt, not to the code
// under test. Fontconfig keeps the patterns of fonts a test measured in caches of its own until the
// process ends.
#if defined(__SANITIZE_ADDRESS__)
// A library unloaded before the leak check leaves its blocks with no name to suppress them by:
// test programs keep every library loaded until they end, so a report names the library.
extern "C" int dlclose(void*) {
  return 0;
}
#endif

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libQt6Quick.so\n"
         "leak:libQt6Gui.so\n"
         "leak:libfontconfig.so\n"
         "leak:QtSharedPointer::ExternalRefCountData::getAndRef\n";
}
