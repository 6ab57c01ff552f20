// Every test executable runs headless on the same drivers, whether it is
// started by CTest, by hand or by a debugger: the settings are made before
// main, so SDL and the GL driver see them at their first use.
#include <cstdlib>

namespace {

struct TestEnvironmentDefaults {
    TestEnvironmentDefaults() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("MESA_GL_VERSION_OVERRIDE", "3.3", 1);
        setenv("MESA_GLSL_VERSION_OVERRIDE", "330", 1);
        // A sample tree given from outside wins over the one of this build.
        setenv("ODYSSA2_SAMPLE", ODYSSA2_TEST_SAMPLE, 0);
    }
} const TestEnvironmentDefaultsMade;

} // namespace
