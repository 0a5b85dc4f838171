// JUCE's X layer on Linux (its display connection and the X calls it loaded),
// so the focus moves on the same connection as JUCE's own focus requests.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "HostKeyboard.h"

#include "XErrorTrap.h"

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

// Names no window: cannot fail.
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

// The requests below name windows that may be another program's: make them
// inside an XErrorTrap. A window gone meanwhile reads as no window.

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

// Whether window is ancestor or inside it.
bool isInside (::Display* display, ::Window window, ::Window ancestor)
{
    for (; window != 0; window = parentOf (display, window))
        if (window == ancestor)
            return true;
    return false;
}

bool isViewable (::Display* display, ::Window window)
{
    XWindowAttributes attributes {};
    return X11Symbols::getInstance()->xGetWindowAttributes (display, window, &attributes) != 0
           && attributes.map_state == IsViewable;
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

// The host's window with the focus when it is outside ours, and the host's top-level window.
struct HostWindows
{
    ::Window focusHolder = 0;
    ::Window topLevel = 0;
};

HostWindows hostWindowsOf (juce::Component& editor)
{
    ::Window ours = 0;
    auto* display = displayOf (editor, ours);
    if (display == nullptr)
        return {};
    ScopedXLock lock;
    XErrorTrap trap (display);
    HostWindows windows;
    const auto focused = focusedWindow (display);
    if (isRealWindow (display, focused) && ! isInside (display, focused, ours))
        windows.focusHolder = focused;
    windows.topLevel = hostTopLevelOf (display, ours);
    return trap.failed() ? HostWindows {} : windows;
}

// Hands the keys to the host's top-level window, when the focus is ours or
// nobody's; true when it did.
bool giveFocusToHost (juce::Component& editor, unsigned long holderBefore)
{
    ::Window ours = 0;
    auto* display = displayOf (editor, ours);
    if (display == nullptr)
        return false;

    ScopedXLock lock;
    XErrorTrap trap (display);
    const auto focused = focusedWindow (display);
    if (isRealWindow (display, focused) && ! isInside (display, focused, ours))
        return false; // not ours to give
    const auto topLevel = hostTopLevelOf (display, ours);
    if (topLevel == 0)
        return false;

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
        const auto target = holderBefore != 0 && isInside (display, holderBefore, topLevel)
                                    && ! isInside (display, holderBefore, ours) && isViewable (display, holderBefore)
                                ? (::Window) holderBefore
                                : topLevel;
        x->xSetInputFocus (display, target, RevertToParent, CurrentTime);
    }
    return ! trap.failed();
}

// Puts the focus in our window when it is there already, nowhere, or in the
// host's top-level window around ours; true when ours has it then.
bool takeFocusFromHost (juce::Component& editor)
{
    ::Window ours = 0;
    auto* display = displayOf (editor, ours);
    if (display == nullptr)
        return false;

    ScopedXLock lock;
    XErrorTrap trap (display);
    const auto focused = focusedWindow (display);
    if (isRealWindow (display, focused))
    {
        if (isInside (display, focused, ours))
            return true;
        const auto topLevel = hostTopLevelOf (display, ours);
        if (topLevel == 0 || ! isInside (display, focused, topLevel) || trap.failed())
            return false; // another program's window, or a window gone
    }
    X11Symbols::getInstance()->xSetInputFocus (display, ours, RevertToParent, CurrentTime);
    return ! trap.failed() && focusedWindow (display) == ours;
}

// The focused window (asks for no other window), or 0.
unsigned long currentFocus (juce::Component& editor)
{
    ::Window ours = 0;
    auto* display = displayOf (editor, ours);
    if (display == nullptr)
        return 0;
    ScopedXLock lock;
    return focusedWindow (display);
}

bool isInsideWindow (juce::Component& editor, unsigned long window, unsigned long ancestor)
{
    ::Window ours = 0;
    auto* display = displayOf (editor, ours);
    if (display == nullptr || ! isRealWindow (display, window) || ancestor == 0)
        return false;
    ScopedXLock lock;
    XErrorTrap trap (display);
    const bool inside = isInside (display, window, ancestor);
    return inside && ! trap.failed();
}
#else
struct HostWindows
{
    unsigned long focusHolder = 0;
    unsigned long topLevel = 0;
};
HostWindows hostWindowsOf (juce::Component&) { return {}; }
bool giveFocusToHost (juce::Component&, unsigned long) { return false; }
bool takeFocusFromHost (juce::Component&) { return false; }
unsigned long currentFocus (juce::Component&) { return 0; }
bool isInsideWindow (juce::Component&, unsigned long, unsigned long) { return false; }
#endif

bool focusIsOurs (juce::Component& editor)
{
    auto* peer = editor.getPeer();
    return peer != nullptr && currentFocus (editor) == (unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle();
}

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

HostKeyboard::HostKeyboard (juce::Component& editorToWatch)
    : editor (editorToWatch)
{
    XErrorTrap::trapJuceWindowTreeQueries();
    editor.addMouseListener (this, true);
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

HostKeyboard::~HostKeyboard()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    editor.removeMouseListener (this);
}

bool HostKeyboard::isHostWindowActive()
{
    // Polled for every tip: the focused window alone, unless it changed.
    const auto focused = currentFocus (editor);
    if (focused != focusWhenAsked || focused == 0)
    {
        focusWhenAsked = focused;
        hostWasActive = isInsideWindow (editor, focused, hostTopLevel);
    }
    return hostWasActive;
}

void HostKeyboard::mouseEnter (const juce::MouseEvent&)
{
    const auto windows = hostWindowsOf (editor);
    if (windows.focusHolder != 0)
        holderBeforePress = windows.focusHolder;
    if (windows.topLevel != 0 && windows.topLevel != hostTopLevel)
    {
        hostTopLevel = windows.topLevel;
        focusWhenAsked = 0;
    }
}

void HostKeyboard::mouseDown (const juce::MouseEvent&)
{
    windowsBefore = countOwnWindows();
    takeBacksLeft = renameTakeBacks;
    startTimer (checkMilliseconds);
}

void HostKeyboard::timerCallback()
{
    // The press goes on, or what it opened does: a menu (which gets its keys
    // through our window), a program rename, a question. Once it is over the
    // keys go back.
    if (juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown() || juce::Component::getNumCurrentlyModalComponents() > 0)
    {
        keepKeysInRenameBox();
        return;
    }
    stopTimer();
    // A press that opened a window (the game) leaves the keys to it, also
    // while a window manager has yet to make it active.
    if (countOwnWindows() > windowsBefore)
        return;
    // No component of ours holds the keys once they are gone, so JUCE gives
    // none of them the keys back when the window is pressed again (it does
    // so before the press has focused anything).
    if (giveFocusToHost (editor, holderBeforePress) && editor.hasKeyboardFocus (true))
        juce::Component::unfocusAllComponents();
}

void HostKeyboard::globalFocusChanged (juce::Component*)
{
    keepKeysInRenameBox();
}

juce::TextEditor* HostKeyboard::openRenameBox() const
{
    // A label of ours being edited; it is modal while the edit lasts.
    auto* label = dynamic_cast<juce::Label*> (juce::Component::getCurrentlyModalComponent());
    if (label == nullptr || ! editor.isParentOf (label))
        return nullptr;
    return label->getCurrentTextEditor();
}

void HostKeyboard::keepKeysInRenameBox()
{
    // JUCE may count the box as focused while the display's focus has moved
    // on without telling our window (it never had it after the press).
    auto* box = openRenameBox();
    if (box == nullptr || (box->hasKeyboardFocus (false) && focusIsOurs (editor)) || takeBacksLeft <= 0)
        return;
    --takeBacksLeft;
    if (takeFocusFromHost (editor))
        box->grabKeyboardFocus();
}
