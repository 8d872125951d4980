// Linked into every test binary: the environment the tests expect, also when a binary is run
// by hand. Values already set by the caller win.
#include <cstdlib>
#include <sys/stat.h>

namespace {
struct TestEnvironment {
    TestEnvironment()
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        setenv("OMBREL_SOURCE_DIR", OMBREL_TEST_SOURCE_DIR, 0);
        setenv("XDG_CONFIG_HOME", OMBREL_TEST_BINARY_DIR "/test-config", 0);
        // Serial lock files of the tests stay out of the system's lock directory.
        setenv("OMBREL_LOCK_DIR", OMBREL_TEST_BINARY_DIR "/test-locks", 0);
        mkdir(getenv("OMBREL_LOCK_DIR"), 0755);
    }
};
const TestEnvironment g_testEnvironment;
} // namespace
