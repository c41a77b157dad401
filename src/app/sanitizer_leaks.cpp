// What the sanitizer build's leak check at the desktop's exit needs to know of the libraries
// under it. Qt's scene graph keeps the textures and pixmaps of a window that was shown until its
// render loop ends, and fontconfig keeps the patterns of the fonts it matched in caches of its
// own: those blocks belong to the libraries, not to this program.
#if defined(__SANITIZE_ADDRESS__)

// A library unloaded before the check (the graphics driver goes with the X connection) leaves
// its blocks with no name to suppress them by: the sanitizer build keeps every library loaded
// until the process ends, so that a report names the library.
extern "C" int dlclose(void*) {
  return 0;
}

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libQt6Quick.so\n"
         "leak:libQt6Gui.so\n"
         "leak:libfontconfig.so\n"
         "leak:QtSharedPointer::ExternalRefCountData::getAndRef\n";
}

#endif
