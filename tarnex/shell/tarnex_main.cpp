// The main program's entry routine: start-up notice, single instance, main form, mode
// choice, creation of every object behind the progress bar, first device refresh, the
// database check, auto refresh, the free-space test and the message loop.

#include <sys/stat.h>

#include "forms.h"
#include "tarnex_start.h"

#ifdef TARNEX_QT_VIEW
#include "ui_qt.h"
#endif

int main(int argc, char** argv) {
    // What the program writes is its user's alone, whatever the umask it was started with.
    ::umask(077);
#ifdef TARNEX_QT_VIEW
    ui_qt::install(argc, argv);
#else
    (void)argc;
    (void)argv;
#endif
    return tarnex_start::run();
}
