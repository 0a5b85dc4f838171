/*
 * Puts JUCE behind the ModalCalls interface and holds the pointer that ModalCalls::current()
 * returns. One JuceModalCalls object lives for the whole program, and the pointer starts at it.
 * Each ScopedOverride swaps in its replacement and, when destroyed, restores the pointer it found
 * rather than the real object, which is why nested scopes must end in reverse order. Each JUCE
 * call's answer is translated into the interface's terms: alert buttons are counted from 0 left to
 * right, and a chooser result becomes a path or address text.
 */
#include "ModalCalls.h"

namespace
{
class JuceModalCalls final : public ModalCalls
{
public:
    int showMenu (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options) override
    {
        // PopupMenu::showMenu is a non-const member, so the const menu is copied into a temporary
        // to make the call.
        return juce::PopupMenu (menu).showMenu (options);
    }

    int showAlertBox (const juce::MessageBoxOptions& options) override
    {
        const auto icon = options.getIconType();
        const auto title = options.getTitle();
        const auto message = options.getMessage();
        auto* component = options.getAssociatedComponent();

        switch (options.getNumButtons())
        {
            case 1:
                juce::AlertWindow::showMessageBox (icon, title, message, options.getButtonText (0), component);
                return 0;
            case 2:
                // showOkCancelBox answers true only for the first button, so true maps to 0, and
                // the second button, Escape or closing the box map to 1.
                return juce::AlertWindow::showOkCancelBox (icon, title, message, options.getButtonText (0),
                                                           options.getButtonText (1), component, nullptr)
                           ? 0
                           : 1;
            case 3:
            {
                // 1, 2 for the first two buttons, 0 for the third (and Escape).
                const int answer = juce::AlertWindow::showYesNoCancelBox (icon, title, message, options.getButtonText (0),
                                                                          options.getButtonText (1),
                                                                          options.getButtonText (2), component, nullptr);
                // Traced: JUCE's 1 becomes 0, 2 becomes 1 and 0 becomes 2, so Escape lands on the
                // last button as the interface promises.
                return answer == 0 ? 2 : answer - 1;
            }
            default:
                jassertfalse; // one to three buttons
                // Release builds skip the assertion and answer -1, which matches no button index.
                return -1;
        }
    }

    void showNoticeAsync (const juce::MessageBoxOptions& options) override
    {
        juce::AlertWindow::showMessageBoxAsync (options.getIconType(), options.getTitle(), options.getMessage(),
                                                options.getButtonText (0), options.getAssociatedComponent());
    }

    juce::String chooseFile (const FileRequest& request) override
    {
        juce::FileChooser chooser (request.title, request.initialFileOrDirectory, request.filePatterns,
                                   request.useNativeDialog, request.treatFilePackagesAsDirectories, nullptr);
        // A false from showDialog means the user cancelled, and the caller gets empty text.
        if (! chooser.showDialog (request.flags, nullptr))
            return {};

        const auto result = chooser.getURLResult();
        if (result.isEmpty())
            return {};
        // A local result is turned into its full path; any other result keeps its address text
        // with parameters.
        return result.isLocalFile() ? result.getLocalFile().getFullPathName() : result.toString (true);
    }

    int runModalLoop (juce::Component& component) override { return component.runModalLoop(); }

    bool launchInBrowser (const juce::URL& url) override { return url.launchInDefaultBrowser(); }
};

// The one real implementation, never replaced itself; overrides only redirect currentCalls.
JuceModalCalls realCalls;
ModalCalls* currentCalls = &realCalls;
} // namespace

ModalCalls& ModalCalls::current()
{
    return *currentCalls;
}

// The previous pointer is saved before the swap so the destructor can put it back exactly.
ModalCalls::ScopedOverride::ScopedOverride (ModalCalls& replacement) : previous (currentCalls)
{
    currentCalls = &replacement;
}

ModalCalls::ScopedOverride::~ScopedOverride()
{
    currentCalls = previous;
}
