/*
 * Hosts the plug-in's VST3 module directly, with no host framework between them. The constructor
 * loads the shared library, creates the component and the controller from its factory, connects
 * the two and hands the component's state to the controller; the destructor undoes these steps in
 * reverse. The host also acts as the plug-in's host application, component handler, plug frame and
 * Linux run loop. Each edit or restart the plug-in reports is recorded with its thread and with
 * the host call it arrived inside, which call() tracks. openView builds an X11 window like a GTK
 * host's and embeds the editor in it, and pump drives X events, registered timers and
 * file-descriptor handlers on this thread.
 */
#include "DirectHost.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstplugview.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <dlfcn.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace directhost
{
namespace
{
using Steinberg::kResultOk;
using Steinberg::kResultTrue;
using Steinberg::kResultFalse;
using Steinberg::kNoInterface;
using Steinberg::kInvalidArgument;
using Steinberg::tresult;

// Xlib can call the error handler on any thread that uses Xlib, so the recorded list is kept
// behind this lock.
std::mutex xErrorsLock;
std::vector<std::string> recordedXErrors; // guarded by xErrorsLock

// Each X error is kept as text instead of going to Xlib's default handler, which ends the program;
// returning 0 lets the failed request's caller go on.
int recordXError (Display*, XErrorEvent* error)
{
    const std::lock_guard<std::mutex> lock (xErrorsLock);
    recordedXErrors.push_back ("error " + std::to_string (error->error_code) + ", request " + std::to_string (error->request_code)
                               + ", resource " + std::to_string (error->resourceid));
    return 0;
}

// Uses the steady clock, so a change to the wall clock cannot move timer due times or pump
// deadlines.
long long nowMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool sameIid (const Steinberg::TUID a, const Steinberg::TUID b)
{
    return Steinberg::FUnknownPrivate::iidEqual (a, b);
}

// Returns the quoted value of name="..." in one element's text, or empty text if the attribute is
// absent. The leading space keeps NAME from matching inside XNAME. Example: element <PROGRAM
// NUMBER="3" with name NUMBER gives 3.
std::string attributeOf (const std::string& element, const std::string& name)
{
    const auto key = " " + name + "=\"";
    const auto start = element.find (key);
    if (start == std::string::npos)
        return {};
    const auto from = start + key.size();
    return element.substr (from, element.find ('"', from) - from);
}

// The XML text of a state of the plug-in ("VC2!", its length, the text).
std::string xmlOf (const std::vector<char>& state)
{
    // The state must hold at least the tag and a 4-byte length. Shorter data, or data with another
    // tag, gives empty text, in which no PARAM or PROGRAM element can be found.
    if (state.size() < 8 || std::memcmp (state.data(), "VC2!", 4) != 0)
        return {};
    // The length is read in the machine's own byte order.
    Steinberg::uint32 length = 0;
    std::memcpy (&length, state.data() + 4, 4);
    // The read never passes the data: a length of 1000 in a 108-byte state reads only the 100
    // bytes present, and strnlen stops earlier at a null byte within them.
    const size_t available = std::min<size_t> (length, state.size() - 8);
    return std::string (state.data() + 8, strnlen (state.data() + 8, available));
}
} // namespace

void prepareX()
{
    // XInitThreads has to come before any other Xlib call so that the plug-in's threads and the
    // host can share Xlib.
    XInitThreads();
    XSetErrorHandler (recordXError);
    // A GTK host's display holds this atom from the start (with a window
    // manager every display does); JUCE looks it up once when it connects
    // and later reads the property without checking that it exists. The
    // connection stays open, as a host's does, so the atom does too.
    if (auto* application = XOpenDisplay (nullptr))
        XInternAtom (application, "WM_STATE", False);
}

std::vector<std::string> xErrors()
{
    const std::lock_guard<std::mutex> lock (xErrorsLock);
    return recordedXErrors;
}

void clearXErrors()
{
    const std::lock_guard<std::mutex> lock (xErrorsLock);
    recordedXErrors.clear();
}

//==============================================================================
tresult PLUGIN_API MemoryStream::queryInterface (const Steinberg::TUID wanted, void** object)
{
    // Only IBStream and FUnknown are handed out. No reference is added, because the streams here
    // live on their caller's stack.
    if (sameIid (wanted, Steinberg::IBStream::iid) || sameIid (wanted, Steinberg::FUnknown::iid))
    {
        *object = static_cast<Steinberg::IBStream*> (this);
        return kResultOk;
    }
    *object = nullptr;
    return kNoInterface;
}

// Copies at most what is left after position. A read at the end succeeds with a count of 0, and a
// negative numBytes counts as 0.
tresult PLUGIN_API MemoryStream::read (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead)
{
    const size_t count = std::min (static_cast<size_t> (std::max (numBytes, 0)), bytes.size() - position);
    std::memcpy (buffer, bytes.data() + position, count);
    position += count;
    if (numBytesRead != nullptr)
        *numBytesRead = static_cast<Steinberg::int32> (count);
    return kResultOk;
}

// The buffer grows to reach position + count, so a write after a seek first overwrites and then
// extends: 10 bytes written at position 6 of a 12-byte stream leave 16 bytes.
tresult PLUGIN_API MemoryStream::write (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesWritten)
{
    const size_t count = static_cast<size_t> (std::max (numBytes, 0));
    if (bytes.size() < position + count)
        bytes.resize (position + count);
    std::memcpy (bytes.data() + position, buffer, count);
    position += count;
    if (numBytesWritten != nullptr)
        *numBytesWritten = static_cast<Steinberg::int32> (count);
    return kResultOk;
}

// The mode makes offset relative to the start, the current position or the end. A target before 0
// or past the end is refused and the position is kept. Example: offset -4 from the end of 20 bytes
// moves to 16.
tresult PLUGIN_API MemoryStream::seek (Steinberg::int64 offset, Steinberg::int32 mode, Steinberg::int64* result)
{
    Steinberg::int64 target = offset;
    if (mode == kIBSeekCur)
        target += static_cast<Steinberg::int64> (position);
    else if (mode == kIBSeekEnd)
        target += static_cast<Steinberg::int64> (bytes.size());
    if (target < 0 || target > static_cast<Steinberg::int64> (bytes.size()))
        return kInvalidArgument;
    position = static_cast<size_t> (target);
    if (result != nullptr)
        *result = target;
    return kResultTrue;
}

tresult PLUGIN_API MemoryStream::tell (Steinberg::int64* result)
{
    if (result == nullptr)
        return kInvalidArgument;
    *result = static_cast<Steinberg::int64> (position);
    return kResultTrue;
}

//==============================================================================
DirectHost::DirectHost (const std::string& bundlePath)
    : hostThread (std::this_thread::get_id())
{
    // The library path inside the bundle for 64-bit x86 Linux.
    const auto library = bundlePath + "/Contents/x86_64-linux/Ostrilon.so";
    // RTLD_NOW resolves every symbol at load time, so a missing symbol fails here rather than in a
    // later call; RTLD_LOCAL keeps the module's symbols out of global lookup.
    module = dlopen (library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr)
    {
        // loadError gives callers the reason. Each failure below also returns early, leaving the
        // host partly built, and the destructor checks every pointer before using it.
        loadError = dlerror();
        return;
    }

    using Entry = bool (*) (void*);
    using GetFactory = Steinberg::IPluginFactory* (*)();
    auto moduleEntry = reinterpret_cast<Entry> (dlsym (module, "ModuleEntry"));
    moduleExit = reinterpret_cast<bool (*)()> (dlsym (module, "ModuleExit"));
    auto getFactory = reinterpret_cast<GetFactory> (dlsym (module, "GetPluginFactory"));
    if (moduleEntry == nullptr || moduleExit == nullptr || getFactory == nullptr)
    {
        loadError = "the module lacks its entry points";
        return;
    }

    // ModuleEntry receives the library handle and runs before the factory is requested.
    call ("ModuleEntry", [&] { moduleEntry (module); });
    call ("GetPluginFactory", [&] { factory = getFactory(); });
    if (factory == nullptr)
    {
        loadError = "no factory";
        return;
    }

    Steinberg::PClassInfo info {};
    // Takes the first class in the audio-effect category. If no class matches, info is cleared.
    call ("getClassInfo", [&]
          {
              for (Steinberg::int32 i = 0; i < factory->countClasses(); ++i)
                  if (factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
                      return;
              info = Steinberg::PClassInfo {};
          });

    Steinberg::TUID controllerClass {};
    call ("create the component", [&]
          {
              void* object = nullptr;
              if (factory->createInstance (info.cid, Vst::IComponent::iid, &object) != kResultOk || object == nullptr)
                  return;
              component = static_cast<Vst::IComponent*> (object);
              // The component gets this host as its context before it is asked for its processor
              // interface and its controller's class id.
              component->initialize (static_cast<Vst::IHostApplication*> (this));
              component->queryInterface (Vst::IAudioProcessor::iid, reinterpret_cast<void**> (&processor));
              component->getControllerClassId (controllerClass);
          });
    if (component == nullptr)
    {
        loadError = "no component";
        return;
    }

    call ("create the controller", [&]
          {
              void* object = nullptr;
              if (factory->createInstance (controllerClass, Vst::IEditController::iid, &object) != kResultOk || object == nullptr)
                  return;
              controller = static_cast<Vst::IEditController*> (object);
              controller->initialize (static_cast<Vst::IHostApplication*> (this));
              // With this host as the component handler, the edits and restarts the controller
              // reports arrive at beginEdit, performEdit, endEdit and restartComponent below.
              controller->setComponentHandler (this);
              controller->queryInterface (Vst::IUnitInfo::iid, reinterpret_cast<void**> (&unitInfo));

              // Component and controller are connected in both directions so that each can send
              // messages to the other.
              withConnectionPoints ([] (Vst::IConnectionPoint& ofComponent, Vst::IConnectionPoint& ofController)
                                    {
                                        ofComponent.connect (&ofController);
                                        ofController.connect (&ofComponent);
                                    });
          });
    if (controller == nullptr)
    {
        loadError = "no controller";
        return;
    }

    // The component's state is written, rewound and given to the controller, so the two agree
    // before the parameters are listed.
    MemoryStream state;
    call ("getState", [&] { component->getState (&state); });
    state.position = 0;
    call ("setComponentState", [&] { controller->setComponentState (&state); });
    findParameters();
}

// Teardown runs in reverse of construction: the view, then the connections and the controller,
// then the component, the factory and finally ModuleExit.
DirectHost::~DirectHost()
{
    closeView();

    if (controller != nullptr)
    {
        call ("disconnect and terminate", [&]
              {
                  withConnectionPoints ([] (Vst::IConnectionPoint& ofComponent, Vst::IConnectionPoint& ofController)
                                        {
                                            ofComponent.disconnect (&ofController);
                                            ofController.disconnect (&ofComponent);
                                        });
                  if (unitInfo != nullptr)
                      unitInfo->release();
                  // The handler is cleared before terminate, so the controller cannot report to a
                  // host that is being destroyed.
                  controller->setComponentHandler (nullptr);
                  controller->terminate();
                  controller->release();
              });
    }
    if (component != nullptr)
    {
        call ("terminate the component", [&]
              {
                  if (processor != nullptr)
                      processor->release();
                  component->terminate();
                  component->release();
              });
    }
    if (factory != nullptr)
        call ("release the factory", [&] { factory->release(); });
    if (moduleExit != nullptr)
        call ("ModuleExit", [&] { moduleExit(); });
    // The module stays loaded: JUCE leaves threads of its own behind.
}

// Gets each side's connection point and runs work only when both exist. Whatever queryInterface
// returned is released afterwards, because it came with a reference.
void DirectHost::withConnectionPoints (const std::function<void (Vst::IConnectionPoint&, Vst::IConnectionPoint&)>& work)
{
    Vst::IConnectionPoint* ofComponent = nullptr;
    Vst::IConnectionPoint* ofController = nullptr;
    component->queryInterface (Vst::IConnectionPoint::iid, reinterpret_cast<void**> (&ofComponent));
    controller->queryInterface (Vst::IConnectionPoint::iid, reinterpret_cast<void**> (&ofController));
    if (ofComponent != nullptr && ofController != nullptr)
        work (*ofComponent, *ofController);
    if (ofComponent != nullptr)
        ofComponent->release();
    if (ofController != nullptr)
        ofController->release();
}

// Every host-to-plug-in call goes through here, so record() can tell which host call a handler
// call arrived during. Nested calls stack up, with the innermost name last.
void DirectHost::call (const std::string& what, const std::function<void()>& work)
{
    callStack.push_back (what);
    ++callDepth;
    work();
    --callDepth;
    callStack.pop_back();
}

// The program-change parameter is kept apart. The others are taken in the controller's order, only
// up to the number of parameters in the saved state: with 40 saved, the first 40 other parameters
// are kept.
void DirectHost::findParameters()
{
    const auto saved = savedParameters();
    call ("getParameterInfo", [&]
          {
              for (Steinberg::int32 i = 0; i < controller->getParameterCount(); ++i)
              {
                  Vst::ParameterInfo info {};
                  if (controller->getParameterInfo (i, info) != kResultOk)
                      continue;
                  if ((info.flags & Vst::ParameterInfo::kIsProgramChange) != 0)
                      programParameter = info.id;
                  else if (ownParameters.size() < saved.size())
                      ownParameters.push_back (info.id); // the processor's own come first, in its order
              }
          });
}

//==============================================================================
void DirectHost::pump (int milliseconds)
{
    const auto end = nowMilliseconds() + milliseconds;
    for (;;)
    {
        // X events for the host's own windows are handled first, so keys and focus messages are
        // counted before any plug-in code runs.
        if (display != nullptr)
        {
            auto* x = static_cast<Display*> (display);
            while (XPending (x) > 0)
            {
                XEvent event;
                XNextEvent (x, &event);
                handleHostEvent (&event);
            }
        }

        const auto now = nowMilliseconds();
        // A timer whose due time has passed fires once and is rescheduled from now, so a late pump
        // never fires it again to catch up. A 30 ms timer seen at 45 ms fires once and is next due
        // at 75.
        for (size_t i = 0; i < timers.size(); ++i)
        {
            if (timers[i].due > now)
                continue;
            timers[i].due = now + static_cast<long long> (timers[i].interval);
            timers[i].handler->onTimer(); // may unregister timers: the index is checked again
        }
        // The deadline is checked after timers and X events, so pump (0) still runs one round of
        // both.
        if (now >= end)
            return;

        // poll's descriptors must line up with a fixed list, while handlers may unregister during
        // the callbacks; the copy gives that fixed list.
        const auto handlers = eventHandlers;
        std::vector<pollfd> descriptors;
        for (const auto& [handler, fd] : handlers)
            descriptors.push_back ({ fd, POLLIN, 0 });
        // Waiting at most 5 ms bounds how late a timer or X event can be handled.
        poll (descriptors.data(), descriptors.size(), 5);
        for (size_t i = 0; i < descriptors.size(); ++i)
        {
            // Hang-up and error wake the handler too, so it sees its descriptor closing.
            if ((descriptors[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                continue;
            // A handler may have gone in the meantime.
            for (const auto& registered : eventHandlers)
                if (registered == handlers[i])
                {
                    handlers[i].first->onFDIsSet (handlers[i].second);
                    break;
                }
        }
    }
}

// Returns at once if a view already exists. Otherwise builds three X windows: topLevel, a 1 by 1
// input-only keyWindow that takes the host's keys, and window, into which the editor is embedded.
bool DirectHost::openView()
{
    if (view != nullptr)
        return true;

    display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;
    auto* x = static_cast<Display*> (display);

    // 800 by 430 holds only until the view reports its own size.
    topLevel = XCreateSimpleWindow (x, DefaultRootWindow (x), viewOriginX, viewOriginY, 800, 430, 0, 0, 0);
    XStoreName (x, topLevel, "Ostrilon in a direct host");
    XClassHint windowClass { const_cast<char*> ("directhost"), const_cast<char*> ("DirectHost") };
    XSetClassHint (x, topLevel, &windowClass);
    // Offering WM_TAKE_FOCUS makes a window manager ask the host to set focus itself, which
    // handleHostEvent answers.
    wmProtocols = XInternAtom (x, "WM_PROTOCOLS", False);
    wmTakeFocus = XInternAtom (x, "WM_TAKE_FOCUS", False);
    Atom protocols[] = { static_cast<Atom> (wmTakeFocus) };
    XSetWMProtocols (x, topLevel, protocols, 1);
    XSelectInput (x, topLevel, KeyPressMask | StructureNotifyMask);

    // As GTK's focus window: off the visible area, never under the pointer.
    XSetWindowAttributes keyAttributes {};
    keyAttributes.event_mask = KeyPressMask | KeyReleaseMask | FocusChangeMask;
    keyWindow = XCreateWindow (x, topLevel, -1, -1, 1, 1, 0, 0, InputOnly, CopyFromParent, CWEventMask, &keyAttributes);
    window = XCreateSimpleWindow (x, topLevel, 0, 0, 800, 430, 0, 0, 0);
    XMapWindow (x, keyWindow);
    XMapWindow (x, window);
    XMapWindow (x, topLevel);
    // Blocks until topLevel is mapped: setting input focus on keyWindow before its parent is
    // viewable is an X error.
    for (XEvent event; XWindowEvent (x, topLevel, StructureNotifyMask, &event), event.type != MapNotify;)
        ;
    // The host's window is the active one and has the keyboard.
    XSetInputFocus (x, keyWindow, RevertToParent, CurrentTime);
    XSync (x, False);
    // The counters restart with each view, so a test sees only the keys that reached the host
    // after the editor opened.
    keyPressesAtHost = 0;
    spacesAtHost = 0;

    bool attached = false;
    call ("createView and attached", [&]
          {
              view = controller->createView (Vst::ViewType::kEditor);
              // Only an editor that embeds into an X11 window id is attached. Otherwise attached
              // stays false while the view is kept, and closeView releases it.
              if (view == nullptr || view->isPlatformTypeSupported (Steinberg::kPlatformTypeX11EmbedWindowID) != kResultTrue)
                  return;
              // The frame is set before attaching, so resize requests made during attached() reach
              // resizeView.
              view->setFrame (this);
              Steinberg::ViewRect size {};
              if (view->getSize (&size) == kResultOk)
                  resizeHostWindow (size);
              attached = view->attached (reinterpret_cast<void*> (window), Steinberg::kPlatformTypeX11EmbedWindowID) == kResultOk;
          });
    // Half a second of pumping lets the editor set up its timers and handlers and paint before the
    // caller checks anything.
    pump (500);
    return attached;
}

// Can be called more than once. Destroying topLevel also destroys its child windows before the
// display is closed.
void DirectHost::closeView()
{
    if (view != nullptr)
    {
        call ("removed", [&]
              {
                  view->removed();
                  view->setFrame (nullptr);
                  view->release();
              });
        view = nullptr;
    }
    if (display != nullptr)
    {
        auto* x = static_cast<Display*> (display);
        XDestroyWindow (x, topLevel);
        XCloseDisplay (x);
        display = nullptr;
        // The window ids are zeroed together with the display, so a later call sees no windows.
        topLevel = keyWindow = window = 0;
    }
}

// Does nothing without a display. Both the top-level window and the embedding window take the
// view's size, and XSync applies the change before returning.
void DirectHost::resizeHostWindow (const Steinberg::ViewRect& size)
{
    if (display == nullptr)
        return;
    auto* x = static_cast<Display*> (display);
    XResizeWindow (x, topLevel, static_cast<unsigned> (size.getWidth()), static_cast<unsigned> (size.getHeight()));
    XResizeWindow (x, window, static_cast<unsigned> (size.getWidth()), static_cast<unsigned> (size.getHeight()));
    XSync (x, False);
}

// Counts every key press reaching the host's windows, and spaces separately. A take-focus message
// from a window manager puts focus back on keyWindow, using the message's own timestamp.
void DirectHost::handleHostEvent (void* anEvent)
{
    auto& event = *static_cast<XEvent*> (anEvent);
    if (event.type == KeyPress)
    {
        ++keyPressesAtHost;
        if (XLookupKeysym (&event.xkey, 0) == XK_space)
            ++spacesAtHost;
    }
    else if (event.type == ClientMessage && event.xclient.window == topLevel && event.xclient.message_type == wmProtocols
             && static_cast<unsigned long> (event.xclient.data.l[0]) == wmTakeFocus)
    {
        XSetInputFocus (static_cast<Display*> (display), keyWindow, RevertToParent, static_cast<Time> (event.xclient.data.l[1]));
    }
}

//==============================================================================
std::vector<HandlerCall> DirectHost::handlerCalls() const
{
    // Handler calls can arrive on other threads, so the list is copied under its lock.
    const std::lock_guard<std::mutex> lock (callsLock);
    return calls;
}

void DirectHost::clearCalls()
{
    const std::lock_guard<std::mutex> lock (callsLock);
    calls.clear();
}

// Marks whether the call came on the thread that built the host and, if so, which host call it
// arrived inside. callStack is read only on that thread, the thread that writes it.
void DirectHost::record (HandlerCall handlerCall)
{
    handlerCall.onHostThread = std::this_thread::get_id() == hostThread;
    if (handlerCall.onHostThread && callDepth.load() > 0)
        handlerCall.insideCall = callStack.back();
    const std::lock_guard<std::mutex> lock (callsLock);
    calls.push_back (std::move (handlerCall));
}

std::vector<char> DirectHost::componentState()
{
    MemoryStream state;
    call ("getState", [&] { component->getState (&state); });
    return state.bytes;
}

// For each <PARAM ...>text</PARAM> element in order, pairs the text with its ValueFloat attribute:
// <PARAM ValueFloat="0.25">Level</PARAM> gives Level and 0.25. An empty or unreadable state gives
// an empty list.
std::vector<SavedParameter> DirectHost::savedParameters()
{
    const auto xml = xmlOf (componentState());
    std::vector<SavedParameter> parameters;
    // Each search restarts one character past the last match.
    for (size_t at = xml.find ("<PARAM "); at != std::string::npos; at = xml.find ("<PARAM ", at + 1))
    {
        const auto tagEnd = xml.find ('>', at);
        const auto element = xml.substr (at, tagEnd - at);
        const auto textEnd = xml.find ("</PARAM>", tagEnd);
        parameters.push_back ({ xml.substr (tagEnd + 1, textEnd - tagEnd - 1), std::stod (attributeOf (element, "ValueFloat")) });
    }
    return parameters;
}

std::string DirectHost::savedProgramAttribute (const std::string& name)
{
    const auto xml = xmlOf (componentState());
    const auto at = xml.find ("<PROGRAM ");
    if (at == std::string::npos)
        return {};
    return attributeOf (xml.substr (at, xml.find ('>', at) - at), name);
}

int DirectHost::savedProgramNumber()
{
    const auto number = savedProgramAttribute ("NUMBER");
    // Gives -1 when the state has no PROGRAM element or that element has no NUMBER attribute.
    return number.empty() ? -1 : std::stoi (number);
}

std::string DirectHost::savedProgramName()
{
    return savedProgramAttribute ("NAME");
}

//==============================================================================
tresult PLUGIN_API DirectHost::queryInterface (const Steinberg::TUID wanted, void** object)
{
    // Hands out the four host roles by interface id, with FUnknown mapped to the host application.
    // No reference is added.
    if (sameIid (wanted, Vst::IHostApplication::iid) || sameIid (wanted, Steinberg::FUnknown::iid))
        *object = static_cast<Vst::IHostApplication*> (this);
    else if (sameIid (wanted, Vst::IComponentHandler::iid))
        *object = static_cast<Vst::IComponentHandler*> (this);
    else if (sameIid (wanted, Steinberg::IPlugFrame::iid))
        *object = static_cast<Steinberg::IPlugFrame*> (this);
    else if (sameIid (wanted, Steinberg::Linux::IRunLoop::iid))
        *object = static_cast<Steinberg::Linux::IRunLoop*> (this);
    else
    {
        *object = nullptr;
        return kNoInterface;
    }
    return kResultOk;
}

tresult PLUGIN_API DirectHost::getName (Vst::String128 name)
{
    // Copies the text including its terminating null, widening each char to a TChar.
    const char text[] = "Direct host";
    for (size_t i = 0; i < sizeof (text); ++i)
        name[i] = static_cast<Vst::TChar> (text[i]);
    return kResultOk;
}

// The host creates no objects for the plug-in: every request fails with a null result.
tresult PLUGIN_API DirectHost::createInstance (Steinberg::TUID, Steinberg::TUID, void** object)
{
    *object = nullptr;
    return kResultFalse;
}

tresult PLUGIN_API DirectHost::beginEdit (Vst::ParamID id)
{
    // Each edit report is recorded with its parameter id and value; the flags field is 0 for
    // edits.
    record ({ "beginEdit", id, 0.0, 0, false, {} });
    return kResultOk;
}

tresult PLUGIN_API DirectHost::performEdit (Vst::ParamID id, Vst::ParamValue value)
{
    record ({ "performEdit", id, value, 0, false, {} });
    return kResultOk;
}

tresult PLUGIN_API DirectHost::endEdit (Vst::ParamID id)
{
    record ({ "endEdit", id, 0.0, 0, false, {} });
    return kResultOk;
}

tresult PLUGIN_API DirectHost::restartComponent (Steinberg::int32 flags)
{
    // A restart is recorded with its flags and no parameter.
    record ({ "restartComponent", 0, 0.0, flags, false, {} });
    return kResultOk;
}

// The host windows are resized first; the view is then told its new size, and onSize's result is
// returned.
tresult PLUGIN_API DirectHost::resizeView (Steinberg::IPlugView* resizedView, Steinberg::ViewRect* newSize)
{
    if (resizedView == nullptr || newSize == nullptr)
        return kInvalidArgument;
    resizeHostWindow (*newSize);
    return resizedView->onSize (newSize);
}

// The descriptor joins the poll in the next pump round. One handler may register several
// descriptors.
tresult PLUGIN_API DirectHost::registerEventHandler (Steinberg::Linux::IEventHandler* handler, Steinberg::Linux::FileDescriptor fd)
{
    if (handler == nullptr)
        return kInvalidArgument;
    eventHandlers.emplace_back (handler, fd);
    return kResultTrue;
}

tresult PLUGIN_API DirectHost::unregisterEventHandler (Steinberg::Linux::IEventHandler* handler)
{
    // Removes every entry of the handler, whatever its descriptor.
    eventHandlers.erase (std::remove_if (eventHandlers.begin(), eventHandlers.end(),
                                         [handler] (const auto& entry) { return entry.first == handler; }),
                         eventHandlers.end());
    return kResultTrue;
}

tresult PLUGIN_API DirectHost::registerTimer (Steinberg::Linux::ITimerHandler* handler, Steinberg::Linux::TimerInterval milliseconds)
{
    if (handler == nullptr)
        return kInvalidArgument;
    // A new timer is first due one interval after it is registered.
    timers.push_back ({ handler, milliseconds, nowMilliseconds() + static_cast<long long> (milliseconds) });
    return kResultTrue;
}

tresult PLUGIN_API DirectHost::unregisterTimer (Steinberg::Linux::ITimerHandler* handler)
{
    // Removes every timer of the handler. pump re-reads the list's size on each step, so a removal
    // made inside onTimer shortens that round.
    timers.erase (std::remove_if (timers.begin(), timers.end(), [handler] (const Timer& timer) { return timer.handler == handler; }),
                  timers.end());
    return kResultTrue;
}
} // namespace directhost
