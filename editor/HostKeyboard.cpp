// JUCE's X layer on Linux (its display connection and the X calls it loaded),
// so the focus moves on the same connection as JUCE's own focus requests.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "HostKeyboard.h"

#include <cstring>

namespace
{
#if JUCE_LINUX || JUCE_BSD
using juce::X11Symbols;
using juce::XWindowSystem;
using juce::XWindowSystemUtilities::GetXProperty;
using juce::XWindowSystemUtilities::ScopedXLock;

::Display* displayOf (juce::Component& editor, ::Window& ours)
{
    auto* peer = editor.getPeer();
    auto* windowSystem = XWindowSystem::getInstanceWithoutCreating();
    if (peer == nullptr || windowSystem == nullptr || ! windowSystem->isX11Available())
        return nullptr;
    ours = (::Window) peer->getNativeHandle();
    return ours != 0 ? windowSystem->getDisplay() : nullptr;
}

::Window focusedWindow (::Display* display)
{
    ::Window focused = None;
    int revertTo = 0;
    X11Symbols::getInstance()->xGetInputFocus (display, &focused, &revertTo);
    return focused;
}

bool isRealWindow (::Display* display, ::Window window)
{
    return window != None && window != PointerRoot && window != X11Symbols::getInstance()->xDefaultRootWindow (display);
}

bool isInside (::Window window, ::Window ancestor)
{
    return XWindowSystem::getInstance()->isParentWindowOf (ancestor, window);
}

bool isViewable (::Display* display, ::Window window)
{
    XWindowAttributes attributes {};
    return X11Symbols::getInstance()->xGetWindowAttributes (display, window, &attributes) != 0
           && attributes.map_state == IsViewable;
}

::Window parentOf (::Display* display, ::Window window)
{
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned int numChildren = 0;
    if (X11Symbols::getInstance()->xQueryTree (display, window, &root, &parent, &children, &numChildren) == 0)
        return 0;
    if (children != nullptr)
        X11Symbols::getInstance()->xFree (children);
    return parent == root ? 0 : parent;
}

// The host's top-level window: the nearest window around ours with a window
// class, which top-level windows carry. 0 when ours is a top-level window
// itself (an editor opened without a host).
::Window hostTopLevelOf (::Display* display, ::Window ours)
{
    for (auto window = parentOf (display, ours); window != 0; window = parentOf (display, window))
        if (GetXProperty (display, window, XA_WM_CLASS, 0, 1024, false, XA_STRING).success)
            return window;
    return 0;
}

// Whether window takes part in the window manager's focus protocol.
bool takesFocusOnRequest (::Display* display, ::Window window, Atom wmProtocols, Atom wmTakeFocus)
{
    if (wmProtocols == None || wmTakeFocus == None)
        return false;
    GetXProperty property (display, window, wmProtocols, 0, 64, false, XA_ATOM);
    if (! property.success || property.actualType != XA_ATOM || property.actualFormat != 32)
        return false;
    // Format 32 data arrives as an array of longs.
    for (unsigned long i = 0; i < property.numItems; ++i)
    {
        long atom = 0;
        std::memcpy (&atom, property.data + i * sizeof (long), sizeof (long));
        if ((Atom) atom == wmTakeFocus)
            return true;
    }
    return false;
}

unsigned long focusHolderOutside (juce::Component& editor)
{
    ::Window ours = 0;
    auto* display = displayOf (editor, ours);
    if (display == nullptr)
        return 0;
    ScopedXLock lock;
    const auto focused = focusedWindow (display);
    return isRealWindow (display, focused) && ! isInside (focused, ours) ? focused : 0;
}

void giveFocusToHost (juce::Component& editor, unsigned long holderBefore)
{
    ::Window ours = 0;
    auto* display = displayOf (editor, ours);
    if (display == nullptr)
        return;

    ScopedXLock lock;
    const auto focused = focusedWindow (display);
    if (isRealWindow (display, focused) && ! isInside (focused, ours))
        return; // not ours to give
    const auto topLevel = hostTopLevelOf (display, ours);
    if (topLevel == 0)
        return;

    auto* x = X11Symbols::getInstance();
    const auto wmProtocols = x->xInternAtom (display, "WM_PROTOCOLS", True);
    const auto wmTakeFocus = x->xInternAtom (display, "WM_TAKE_FOCUS", True);
    if (takesFocusOnRequest (display, topLevel, wmProtocols, wmTakeFocus))
    {
        // As a window manager activates it: the host puts the focus where its
        // keys arrive (GTK, Qt and JUCE windows each have a window for that).
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.display = display;
        event.xclient.window = topLevel;
        event.xclient.message_type = wmProtocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = (long) wmTakeFocus;
        event.xclient.data.l[1] = CurrentTime;
        x->xSendEvent (display, topLevel, False, NoEventMask, &event);
    }
    else
    {
        // Without that protocol (no window manager): back where it was before
        // the press, when that was the host's, else to the host's window.
        const auto target = holderBefore != 0 && isInside (holderBefore, topLevel) && ! isInside (holderBefore, ours)
                                    && isViewable (display, holderBefore)
                                ? (::Window) holderBefore
                                : topLevel;
        x->xSetInputFocus (display, target, RevertToParent, CurrentTime);
    }
    x->xFlush (display);
}

bool hostHoldsFocus (juce::Component& component)
{
    ::Window ours = 0;
    auto* display = displayOf (component, ours);
    if (display == nullptr)
        return false;
    ScopedXLock lock;
    const auto topLevel = hostTopLevelOf (display, ours);
    const auto focused = focusedWindow (display);
    return topLevel != 0 && isRealWindow (display, focused) && isInside (focused, topLevel);
}
#else
unsigned long focusHolderOutside (juce::Component&) { return 0; }
void giveFocusToHost (juce::Component&, unsigned long) {}
bool hostHoldsFocus (juce::Component&) { return false; }
#endif

// The plug-in's windows, menus and tips not counted.
int countOwnWindows()
{
    int windows = 0;
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
        if ((juce::ComponentPeer::getPeer (i)->getStyleFlags() & juce::ComponentPeer::windowIsTemporary) == 0)
            ++windows;
    return windows;
}
} // namespace

bool HostKeyboard::isHostWindowActive (juce::Component& component)
{
    return hostHoldsFocus (component);
}

HostKeyboard::HostKeyboard (juce::Component& editorToWatch)
    : editor (editorToWatch)
{
    editor.addMouseListener (this, true);
}

HostKeyboard::~HostKeyboard()
{
    editor.removeMouseListener (this);
}

void HostKeyboard::mouseEnter (const juce::MouseEvent&)
{
    if (const auto holder = focusHolderOutside (editor); holder != 0)
        holderBeforePress = holder;
}

void HostKeyboard::mouseDown (const juce::MouseEvent&)
{
    windowsBefore = countOwnWindows();
    startTimer (checkMilliseconds);
}

void HostKeyboard::timerCallback()
{
    // The press goes on, or what it opened does: a menu (which gets its keys
    // through our window), a program rename, a question. Once it is over the
    // keys go back.
    if (juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown() || juce::Component::getNumCurrentlyModalComponents() > 0)
        return;
    stopTimer();
    // A press that opened a window (the game) leaves the keys to it, also
    // while a window manager has yet to make it active.
    if (countOwnWindows() > windowsBefore)
        return;
    giveFocusToHost (editor, holderBeforePress);
}
