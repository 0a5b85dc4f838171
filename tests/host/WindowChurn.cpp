// Another program on the display that creates, focuses and destroys windows
// in a tight loop, as a busy desktop does with menus and notifications, away
// from where the tests point: each of its windows may be gone between two
// requests of a program that asks about the focused window.
//
// Usage: window_churn SECONDS

#include <X11/Xlib.h>

#include <chrono>
#include <thread>
#include <cstdio>
#include <cstdlib>

namespace
{
// Its own requests fail when a window is gone before they arrive; that is its business.
int ignoreError (Display*, XErrorEvent*)
{
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: window_churn SECONDS\n");
        return 2;
    }
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return 1;
    XSetErrorHandler (ignoreError);

    const auto root = DefaultRootWindow (display);
    const int x = DisplayWidth (display, DefaultScreen (display)) - 12;
    const int y = DisplayHeight (display, DefaultScreen (display)) - 12;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (static_cast<long> (std::atof (argv[1]) * 1000));
    long windows = 0;
    while (std::chrono::steady_clock::now() < end)
    {
        const auto window = XCreateSimpleWindow (display, root, x, y, 10, 10, 0, 0, 0);
        XMapWindow (display, window);
        XSetInputFocus (display, window, RevertToParent, CurrentTime);
        XSync (display, False);
        XDestroyWindow (display, window);
        ++windows;
        // Busy, yet leaving the server room for the others.
        std::this_thread::sleep_for (std::chrono::microseconds (100));
    }
    XCloseDisplay (display);
    std::printf ("%ld windows\n", windows);
    return 0;
}
