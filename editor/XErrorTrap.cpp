// JUCE's X layer on Linux: its loaded X calls, so the trap works on JUCE's connection.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "XErrorTrap.h"

#include <atomic>

#if JUCE_LINUX || JUCE_BSD
namespace
{
using juce::X11Symbols;

// The trap's display and the handler it replaced: written by the thread that
// makes the trap, read by the handler on whichever thread reads an error.
std::atomic<::Display*> trappedDisplay { nullptr };
std::atomic<XErrorHandler> handlerBefore { nullptr };
// Errors caught on the trapped display; the handler runs inside XSync on the
// trap's thread for these.
std::atomic<unsigned long> errorsCaught { 0 };

int catchError (::Display* display, XErrorEvent* error)
{
    if (display == trappedDisplay.load())
    {
        errorsCaught.fetch_add (1);
        return 0;
    }
    if (auto* before = handlerBefore.load())
        return before (display, error);
    return 0;
}

// JUCE's own XQueryTree, as it loaded it.
X11Symbols::XQueryTree juceQueryTree = nullptr;

Status trappedQueryTree (::Display* display, ::Window window, ::Window* root, ::Window* parent, ::Window** children,
                         unsigned int* numChildren)
{
    XErrorTrap trap (display);
    return juceQueryTree (display, window, root, parent, children, numChildren);
}
} // namespace

XErrorTrap::XErrorTrap (_XDisplay* displayToTrap)
    : display (displayToTrap)
{
    sharesAnotherTrap = trappedDisplay.load() != nullptr;
    jassert (! sharesAnotherTrap || trappedDisplay.load() == display); // one display at a time
    if (! sharesAnotherTrap)
    {
        auto* x = X11Symbols::getInstance();
        x->xSync (display, False);
        trappedDisplay = display;
        handlerBefore = x->xSetErrorHandler (catchError);
    }
    errorsBefore = errorsCaught.load();
}

XErrorTrap::~XErrorTrap()
{
    if (sharesAnotherTrap)
        return; // the outer trap syncs and counts
    auto* x = X11Symbols::getInstance();
    x->xSync (display, False);
    x->xSetErrorHandler (handlerBefore.load());
    trappedDisplay = nullptr;
}

void XErrorTrap::trapJuceWindowTreeQueries()
{
    auto* x = X11Symbols::getInstance();
    if (juce::XWindowSystem::getInstance()->isX11Available() && x->xQueryTree != trappedQueryTree)
    {
        juceQueryTree = x->xQueryTree;
        x->xQueryTree = trappedQueryTree;
    }
}

bool XErrorTrap::failed()
{
    X11Symbols::getInstance()->xSync (display, False);
    return errorsCaught.load() != errorsBefore;
}
#else
XErrorTrap::XErrorTrap (_XDisplay* displayToTrap) : display (displayToTrap) {}
XErrorTrap::~XErrorTrap() = default;
bool XErrorTrap::failed() { return false; }
void XErrorTrap::trapJuceWindowTreeQueries() {}
#endif
