/*
 * Wraps one row of the parameter table as a host parameter: it holds a normalised value in an
 * atomic, starting from the row's default scaled against its maxValue, and hands every setValue on
 * to the owning processor's pushParameter under this parameter's index.
 */
#include "PluginProcessor.h"

using Param = OstrilonAudioProcessor::PnxParameter;

Param::PnxParameter (OstrilonAudioProcessor& ownerToUse, const Ostrilonparam::FxParamStruct& row)
    : owner (&ownerToUse),
      maxValue (row.maxValue),
      value (Ostrilonparam::toNormalised (row.defaultValue, row.maxValue)),
      defaultValue (Ostrilonparam::toNormalised (row.defaultValue, row.maxValue)),
      id (row.id),
      name (row.name)
{
}

float Param::getValue() const
{
    return value.load (std::memory_order_relaxed);
}

void Param::setValue (float newValue)
{
    value.store (newValue, std::memory_order_relaxed);
    // The owner gets the same normalised value that was just stored.
    owner->pushParameter (getParameterIndex(), newValue);
}

float Param::getDefaultValue() const
{
    return defaultValue;
}

juce::String Param::getName (int) const
{
    return name;
}

juce::String Param::getLabel() const
{
    return {};
}

float Param::getValueForText (const juce::String& text) const
{
    auto characters = text.getCharPointer();
    // The parsed number is returned as it stands, without scaling by maxValue.
    return static_cast<float> (juce::CharacterFunctions::readDoubleValue (characters));
}

bool Param::isMetaParameter() const
{
    return true;
}
