// What the sanitizers should not report in test programs that run Qt.
//
// fontconfig keeps its configuration cache until the process ends, which
// LeakSanitizer reports when Qt lays out text.
//
// Qt's and GLib's libraries are not built for ThreadSanitizer, so the
// hand-over of work to their own threads (the thread pool behind a signal
// spy's wait, image work of QtGui, the D-Bus worker of GLib that asks for the
// secret store) is invisible to it and reported as races on their
// allocations. Only calls from inside those libraries are left out; every
// access made by our code is still checked.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the sanitizer's hook
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

// NOLINTNEXTLINE(bugprone-reserved-identifier): the sanitizer's hook
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libQt6Core.so.6\ncalled_from_lib:libQt6Gui.so.6\ncalled_from_lib:libglib-2.0.so.0\n";
}
