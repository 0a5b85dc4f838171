#pragma once
// Keeps the X errors of a few requests to itself: requests that name windows
// of other programs (the host's, a window manager's), which may be gone by the
// time a request reaches the X server. Inside a plug-in the host's error
// handler is in force (JUCE installs none there), and some end the process on
// any error, as GTK's does.
//
// While a trap lives, errors on its display are counted here; errors on any
// other connection go on to the handler that was in force. The trap syncs
// with the server when it is made (earlier requests' errors still go to that
// handler) and before it goes, then puts that handler back.
//
// A trap made while another lives (on the same display) shares it without
// a sync of its own: its failed() also counts an error of a request the
// outer trap made just before it and the server has yet to answer.
//
// JUCE's X layer itself asks for the parents of the focused window whenever
// the focus moves in or out of our window (and at every press): a window of
// another program, which may be gone by then. trapJuceWindowTreeQueries()
// makes those requests (JUCE's XQueryTree) go through a trap too.
//
// Threads: X error handlers are the process's; make traps on the thread that
// makes the requests (the message thread), around the requests alone. The
// handler may run on any thread that reads X errors.

#include <juce_gui_basics/juce_gui_basics.h>

struct _XDisplay;

class XErrorTrap
{
public:
    explicit XErrorTrap (_XDisplay* display);
    ~XErrorTrap();

    // Whether a request made since the trap was made failed (syncs first).
    bool failed();

    // Once JUCE's X layer is up: from then on its window tree queries run
    // under a trap of their own (on the message thread, where JUCE makes them).
    static void trapJuceWindowTreeQueries();

private:
    _XDisplay* display;
    bool sharesAnotherTrap = false;
    unsigned long errorsBefore = 0;

    JUCE_DECLARE_NON_COPYABLE (XErrorTrap)
};
