// The help texts of the parameter sliders and their lookup by parameter ID.

#include "ParameterHelpText.h"
#include "ParamTable.h"

#include <gtest/gtest.h>

TEST (ParameterHelp, EveryParameterIdFindsItsHelp)
{
    // Expected help for each parameter, in the order of Ostrilonparam::FxParams; sizing the array
    // by NumParams keeps its index in step with p below. The spring and digital decay and damping
    // texts are identical, so the lookup has to go by ID, not by position in the text.
    const char* const helpByParameter[Ostrilonparam::NumParams] = {
        "Adjusts the Low-Pass filter cutoff applied to the output signal",
        "Adjusts the High-Pass filter cutoff applied to the input signal",
        "Adjusts the total decay time of the reverb effect",
        "Adjusts the amount of damping applied to the reverb effect",
        "Adjusts the sprint tension, this also affects the reverb length and timbre",
        "Adjusts the timbre of the reverb effect, usually dependant on the materials and the structure of the reverb tank",
        "Adjusts the amounf of dispersion of the vibrations along the srpings",
        "Adjusts the amount of stereo separation between left and right channel",
        "Adjusts the overall level of the Spring Reverb effect",
        "Adjusts the amount of reverberation applied to the low-end",
        "Adjusts the amount of reverberation applied to the high-end",
        "Adjusts the total decay time of the reverb effect",
        "Adjusts the amount of damping applied to the reverb effect",
        "Adjusts the length of the delay applied before the actual reverberation",
        "Adjusts the level of the early reflections",
        "Adjusts the amount of diffusion of the reverberating waves through the virtual room",
        "Adjusts the size of the virtual room",
        "Adjusts the overall level of the Digital Reverb effect",
        "Adjusts the level of the dry sound mixed with the reverberated sound",
        "Sets the routing option",
    };

    // Each ID from the table is looked up as it stands and must return exactly the text at the
    // same index.
    for (int p = 0; p < Ostrilonparam::NumParams; ++p)
        EXPECT_EQ (getParameterHelp (Ostrilonparam::FxParams[p].id), juce::String (helpByParameter[p]))
            << Ostrilonparam::FxParams[p].id;
}

TEST (ParameterHelp, IdsThatNoLineCarriesGetTheFallback)
{
    // Lookup needs an exact, whole ID. A different case, a trailing space, a name with a space, a
    // prefix, the empty string and the field separator on its own all miss.
    for (const char* id : { "dig_pdl", "ROUTING", "Routing ", "Spring Decay", "Unknown", "", "|", "Spr" })
        EXPECT_EQ (getParameterHelp (id), "No help for this parameter...") << '"' << id << '"';
}

TEST (ParameterHelp, TextHoldsOneLinePerParameterInTableOrderWithItsDisplayName)
{
    juce::StringArray lines;
    // addLines splits on line breaks, so each parameter line and each blank line becomes one
    // entry.
    lines.addLines (ParameterHelpText);

    // A leading line break, a blank line after the spring and the digital
    // groups, and two line breaks at the end.
    const juce::String text (ParameterHelpText);
    EXPECT_TRUE (text.startsWith ("\n|Spr_LoP|"));
    EXPECT_TRUE (text.endsWith ("|Sets the routing option\n\n"));
    // That is 1 leading blank, 9 spring lines, 1 blank, 9 digital lines, 1 blank, the last 2
    // parameters and 2 trailing empty entries: 25 in all, with blanks at indices 0, 10 and 20.
    ASSERT_EQ (lines.size(), 1 + 9 + 1 + 9 + 1 + 2 + 2); // addLines gives the end's two breaks an empty entry each
    for (const int blank : { 0, 10, 20 })
        EXPECT_TRUE (lines[blank].isEmpty()) << blank;

    // line starts at 1, past the leading blank line, and advances with p.
    int line = 1;
    for (int p = 0; p < Ostrilonparam::NumParams; ++p, ++line)
    {
        if (p == 9 || p == 18)
            ++line;
        juce::StringArray fields;
        // Each line has the form |ID|name|help. The leading separator gives an empty first token,
        // so exactly four tokens means the help text holds no further separator.
        fields.addTokens (lines[line], "|", {});
        ASSERT_EQ (fields.size(), 4) << lines[line];
        EXPECT_TRUE (fields[0].isEmpty());
        EXPECT_EQ (fields[1], Ostrilonparam::FxParams[p].id);
        EXPECT_EQ (fields[2], Ostrilonparam::FxParams[p].name);
    }
}
