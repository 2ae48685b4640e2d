// Shows what a window manager is asked when a program raises one of its windows: every
// _NET_ACTIVE_WINDOW request sent to the root window, with the time stamp that vouches for it,
// and the display server's time whenever a line arrives on standard input. Lines on standard
// output:
//
//   READY                            listening
//   REQUEST <window> <source> <time> a request: the window, who asks (1 a program, 2 a pager)
//   NOW <time>                       the server's time, after a line on standard input

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fputs("no display\n", stderr);
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    // Requests to the window manager go to the root window with this mask: anyone selecting it
    // sees them too.
    XSelectInput(display, root, SubstructureNotifyMask);
    // A property change on a window of our own comes back stamped with the server's time.
    const Window clock = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(display, clock, PropertyChangeMask);
    const Atom activate = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    const Atom mark = XInternAtom(display, "_ACTIVE_WINDOW_REQUESTS_CLOCK", False);
    XSync(display, False);
    std::puts("READY");
    std::fflush(stdout);

    pollfd sources[2] = {{ConnectionNumber(display), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == ClientMessage && event.xclient.message_type == activate) {
                std::printf("REQUEST %lu %ld %lu\n", event.xclient.window, event.xclient.data.l[0],
                            static_cast<unsigned long>(event.xclient.data.l[1]) & 0xffffffffUL);
            } else if (event.type == PropertyNotify && event.xproperty.window == clock) {
                std::printf("NOW %lu\n", static_cast<unsigned long>(event.xproperty.time));
            }
            std::fflush(stdout);
        }
        if (poll(sources, 2, -1) < 0) continue;
        if (sources[1].revents) {
            char line[256];
            if (read(STDIN_FILENO, line, sizeof line) <= 0) return 0;
            XChangeProperty(display, clock, mark, XA_INTEGER, 32, PropModeReplace, nullptr, 0);
            XFlush(display);
        }
    }
}
