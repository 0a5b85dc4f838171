#pragma once
// A host that talks to the built bundle through the VST3 interfaces alone, as
// Ardour does: the module's factory, the component and the controller
// connected to each other, a component handler, and the editor's view
// embedded in an X window with a plug frame that lends the host's own run
// loop, which the host pumps itself (registered descriptors and timers), as a
// GTK host does. No JUCE on the host's side.
//
// The host's window is built as GTK builds one: a top-level window with a
// window class that takes part in the window manager's focus protocol
// (WM_TAKE_FOCUS), a child window of its own that takes the keys (the host
// puts the focus there when activated), and a child window the view is
// embedded in. The host holds the keyboard when the view opens and counts
// the key presses that reach it.
//
// The process's X error handler (prepareX) records every error, where GTK's
// ends the process: a host can tell whether the plug-in caused any.
//
// The host knows when it is inside one of its own calls into the plug-in
// (call()); its component handler records every call the plug-in makes into
// the host, and whether the host was inside a call of its own on that thread
// then. A host that holds a lock around its call and takes it again in the
// handler (Ardour) hangs on such a call.
//
// Threads: the thread that constructs the host is its GUI thread; it makes
// every call and pumps the loop. The plug-in may call the handler from
// threads of its own; the handler records them as such.

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace directhost
{
namespace Vst = Steinberg::Vst;

// One call of the plug-in into the host's component handler.
struct HandlerCall
{
    std::string what;        // "beginEdit", "performEdit", "endEdit", "restartComponent"
    Vst::ParamID id = 0;
    double value = 0.0;
    Steinberg::int32 flags = 0;
    bool onHostThread = false;
    std::string insideCall;  // the host's own call it came inside, or empty
};

// The values the plug-in's own state holds (its "PARAM" elements in order).
struct SavedParameter
{
    std::string name;
    double valueFloat = 0.0;
};

// The SDK's interfaces have no virtual destructor: their objects go through
// release(). These are the host's own and never deleted through them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

// An IBStream over bytes in memory.
class MemoryStream : public Steinberg::IBStream
{
public:
    MemoryStream() = default;
    explicit MemoryStream (std::vector<char> bytesToRead) : bytes (std::move (bytesToRead)) {}

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID wanted, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
    Steinberg::tresult PLUGIN_API read (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override;
    Steinberg::tresult PLUGIN_API write (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesWritten) override;
    Steinberg::tresult PLUGIN_API seek (Steinberg::int64 position, Steinberg::int32 mode, Steinberg::int64* result) override;
    Steinberg::tresult PLUGIN_API tell (Steinberg::int64* position) override;

    std::vector<char> bytes;
    size_t position = 0;
};

class DirectHost : public Vst::IHostApplication,
                   public Vst::IComponentHandler,
                   public Steinberg::IPlugFrame,
                   public Steinberg::Linux::IRunLoop
{
public:
    // Loads the bundle's module, creates, initialises and connects the
    // component and the controller, sets the handler and hands the
    // component's state to the controller, as Ardour does. Check loaded().
    explicit DirectHost (const std::string& bundlePath);
    // Closes the view, disconnects, terminates and releases the plug-in.
    ~DirectHost();

    bool loaded() const noexcept { return component != nullptr && controller != nullptr; }
    std::string loadError;

    // Runs work as the host's call named what into the plug-in.
    void call (const std::string& what, const std::function<void()>& work);

    // Pumps the host's run loop: descriptors and timers the plug-in
    // registered, and the host window's X events.
    void pump (int milliseconds);

    // Creates the editor's view, embeds it in a new host window at
    // viewOrigin (no window manager: exactly there) and lends it the run
    // loop (through the plug frame); then gives the host's window the
    // keyboard and pumps until the view has drawn.
    bool openView();
    // Detaches and releases the view, then closes the host's window.
    void closeView();

    static constexpr int viewOriginX = 50;
    static constexpr int viewOriginY = 50;

    // Key presses that reached the host's window since the view opened, and
    // how many of them were the space bar.
    int keyPressesAtHost = 0;
    int spacesAtHost = 0;

    // What the handler recorded; clearCalls forgets it.
    std::vector<HandlerCall> handlerCalls() const;
    void clearCalls();

    // The plug-in's state as the component gives it.
    std::vector<char> componentState();
    // The parameter values in that state, its program number and the name of the program being edited.
    std::vector<SavedParameter> savedParameters();
    int savedProgramNumber();
    std::string savedProgramName();

    Vst::IComponent* component = nullptr;
    Vst::IAudioProcessor* processor = nullptr;
    Vst::IEditController* controller = nullptr;
    Vst::IUnitInfo* unitInfo = nullptr;

    // The program-change parameter and the plug-in's own parameters (those
    // the state holds), in the controller's order.
    Vst::ParamID programParameter = Vst::kNoParamId;
    std::vector<Vst::ParamID> ownParameters;

    //==========================================================================
    // The host's side of the interfaces.
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID wanted, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    Steinberg::tresult PLUGIN_API getName (Vst::String128 name) override;
    Steinberg::tresult PLUGIN_API createInstance (Steinberg::TUID cid, Steinberg::TUID iid, void** object) override;

    Steinberg::tresult PLUGIN_API beginEdit (Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API performEdit (Vst::ParamID id, Vst::ParamValue value) override;
    Steinberg::tresult PLUGIN_API endEdit (Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API restartComponent (Steinberg::int32 flags) override;

    Steinberg::tresult PLUGIN_API resizeView (Steinberg::IPlugView* view, Steinberg::ViewRect* newSize) override;

    Steinberg::tresult PLUGIN_API registerEventHandler (Steinberg::Linux::IEventHandler* handler, Steinberg::Linux::FileDescriptor fd) override;
    Steinberg::tresult PLUGIN_API unregisterEventHandler (Steinberg::Linux::IEventHandler* handler) override;
    Steinberg::tresult PLUGIN_API registerTimer (Steinberg::Linux::ITimerHandler* handler, Steinberg::Linux::TimerInterval milliseconds) override;
    Steinberg::tresult PLUGIN_API unregisterTimer (Steinberg::Linux::ITimerHandler* handler) override;

private:
    void record (HandlerCall handlerCall);
    // Runs work on the component's and the controller's connection points.
    void withConnectionPoints (const std::function<void (Vst::IConnectionPoint&, Vst::IConnectionPoint&)>& work);
    void findParameters();

    struct Timer
    {
        Steinberg::Linux::ITimerHandler* handler;
        Steinberg::Linux::TimerInterval interval;
        long long due;
    };

    void* module = nullptr;
    bool (*moduleExit)() = nullptr;
    Steinberg::IPluginFactory* factory = nullptr;

    // The <PROGRAM> element's attribute in the plug-in's state; empty when absent.
    std::string savedProgramAttribute (const std::string& name);
    // Gives the host's window and the view's window within it that size.
    void resizeHostWindow (const Steinberg::ViewRect& size);
    // Handles the host window's own events: counts key presses, and takes
    // the focus into its key window when asked to (WM_TAKE_FOCUS).
    void handleHostEvent (void* event);

    Steinberg::IPlugView* view = nullptr;
    void* display = nullptr;       // Display*
    unsigned long topLevel = 0;    // Window: the host's top-level window
    unsigned long keyWindow = 0;   // Window: its child that takes the keys
    unsigned long window = 0;      // Window: its child the view is embedded in
    unsigned long wmProtocols = 0; // Atom
    unsigned long wmTakeFocus = 0; // Atom

    std::thread::id hostThread;
    std::vector<std::string> callStack; // host thread only
    std::atomic<int> callDepth { 0 };

    mutable std::mutex callsLock;
    std::vector<HandlerCall> calls;

    std::vector<std::pair<Steinberg::Linux::IEventHandler*, int>> eventHandlers; // host thread only
    std::vector<Timer> timers;                                                    // host thread only
};
#pragma GCC diagnostic pop

// Before the first host: X for more than one thread (JUCE's windows live on
// the host's thread and JUCE's own), and an X error handler that records
// every error of the process, where a GTK host's ends the process.
void prepareX();

// The X errors recorded since the last clearXErrors(), one line each
// (error code, request code, resource), from any thread's connection.
std::vector<std::string> xErrors();
void clearXErrors();
} // namespace directhost
