#include "UpdateCheck.h"

void OstrilonAudioProcessor::runDailyUpdateGate() { updateState = std::make_shared<UpdateCheckState>(); }
void OstrilonAudioProcessor::CheckUpdate() {}

UpdateStatus OstrilonAudioProcessor::getUpdateStatus() const
{
    return static_cast<UpdateStatus> (updateState->status.load());
}

void OstrilonAudioProcessor::setUpdateStatus (UpdateStatus status)
{
    updateState->status = static_cast<int> (status);
}

juce::String OstrilonAudioProcessor::getUpdateMessage() const
{
    const juce::SpinLock::ScopedLockType lock (updateState->messageLock);
    return updateState->message;
}
