// Compiled with the engine's include path; must fail (see CMakeLists.txt).
#include <JuceHeader.h>
#include "COstrilon.h"
