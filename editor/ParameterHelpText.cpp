/*
 * Holds all parameter help as one built-in text and looks an entry up by parameter ID. Each lookup
 * splits the whole text into lines, splits each line at "|" and scans until the ID field matches,
 * so every call repeats the split.
 */
#include "ParameterHelpText.h"

const char* const ParameterHelpText =
    "\n"
    "|Spr_LoP|Spring Low Pass|Adjusts the Low-Pass filter cutoff applied to the output signal\n"
    "|Spr_HiP|Spring High Pass|Adjusts the High-Pass filter cutoff applied to the input signal\n"
    "|Spr_Dcy|Spring Decay|Adjusts the total decay time of the reverb effect\n"
    "|Spr_Dmp|Spring Damping|Adjusts the amount of damping applied to the reverb effect\n"
    "|Spr_Tns|Spring Tension|Adjusts the sprint tension, this also affects the reverb length and timbre\n"
    "|Spr_Tbr|Spring Timbre|Adjusts the timbre of the reverb effect, usually dependant on the materials and the structure of the reverb tank\n"
    "|Spr_Dsp|Spring Dispersion|Adjusts the amounf of dispersion of the vibrations along the srpings\n"
    "|Spr_StW|Spring Stereo Width|Adjusts the amount of stereo separation between left and right channel\n"
    "|Spr_Lvl|Spring Reverb Level|Adjusts the overall level of the Spring Reverb effect\n"
    "\n"
    "|Dig_LSh|Digital Low Shelf|Adjusts the amount of reverberation applied to the low-end\n"
    "|Dig_HSh|Digital High Shelf|Adjusts the amount of reverberation applied to the high-end\n"
    "|Dig_Dcy|Digital Decay|Adjusts the total decay time of the reverb effect\n"
    "|Dig_Dmp|Digital Damping|Adjusts the amount of damping applied to the reverb effect\n"
    "|Dig_PDl|Digital Pre-Delay|Adjusts the length of the delay applied before the actual reverberation\n"
    "|Dig_ERf|Digital Early Reflections|Adjusts the level of the early reflections\n"
    "|Dig_Dif|Digital Diffusion|Adjusts the amount of diffusion of the reverberating waves through the virtual room\n"
    "|Dig_Rsz|Digital Room Size|Adjusts the size of the virtual room\n"
    "|Dig_Lvl|Digital Reverb Level|Adjusts the overall level of the Digital Reverb effect\n"
    "\n"
    "|Dry_Inp|Dry Input Level|Adjusts the level of the dry sound mixed with the reverberated sound\n"
    "|Routing|Effect Routing|Sets the routing option\n"
    "\n";

juce::String getParameterHelp (const juce::String& parameterId)
{
    juce::StringArray lines;
    // addLines splits at the newlines; the leading and separating blank lines become empty
    // entries.
    lines.addLines (ParameterHelpText);

    for (const auto& line : lines)
    {
        juce::StringArray fields;
        // Each line starts with "|", so the first field is empty: "|Dig_Rsz|Digital Room
        // Size|Adjusts the size of the virtual room" gives "", "Dig_Rsz", "Digital Room Size" and
        // the help, putting the ID at index 1 and the help at 3.
        fields.addTokens (line, "|", {});

        // Blank lines give no fields and are passed over; a matching line with fewer than four
        // fields answers with empty text, not the fallback message.
        if (fields.size() >= 2 && fields[1] == parameterId)
            return fields.size() >= 4 ? fields[3] : juce::String();
    }

    // Reached only when no line carries the ID, comparing case by case.
    return "No help for this parameter...";
}
