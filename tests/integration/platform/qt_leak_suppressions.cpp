// The leak checker of the sanitizer build reads these suppressions from the test program itself.
// Qt's scene graph keeps the textures and pixmaps of a window that was shown on a real display
// until its render loop ends, which a test program's exit does not wait for; those blocks belong to
// Qt, not to the code under test.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libQt6Quick.so\n"
         "leak:libQt6Gui.so\n"
         "leak:QtSharedPointer::ExternalRefCountData::getAndRef\n";
}
