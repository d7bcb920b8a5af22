// Standard error carries warnings on every run, and the debugging traces only when DORVELIN_DEBUG=1 asks.
#include "platform/Diagnostics.h"
#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

// Runs one debug trace and one warning through captured standard error with DORVELIN_DEBUG unset,
// 0 and 1, expecting the warning each time and the trace only for 1.
TEST(Diagnostics, TracesOnlyWhenAskedWarningsAlways)
{
    const char* old = std::getenv("DORVELIN_DEBUG");
    // The value is copied into a string because setenv and unsetenv below may invalidate the
    // pointer getenv returned.
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    // Null stands for the unset variable; the cast gives the list one element type.
    for (const char* value : {static_cast<const char*>(nullptr), "0", "1"}) {
        if (value)
            setenv("DORVELIN_DEBUG", value, 1);
        else
            unsetenv("DORVELIN_DEBUG");
        testing::internal::CaptureStderr();
        OutputDebugStringW(L"FPS: 60\n");
        platform::Warn(L"Sound: no sound device, the program runs silently\n");
        const std::string err = testing::internal::GetCapturedStderr();
        const bool wanted = value && std::string(value) == "1";
        EXPECT_EQ(err.find("FPS: 60") != std::string::npos, wanted) << (value ? value : "unset");
        EXPECT_NE(err.find("no sound device"), std::string::npos) << (value ? value : "unset");
    }
    if (saved)
        setenv("DORVELIN_DEBUG", saved->c_str(), 1);
    else
        unsetenv("DORVELIN_DEBUG");
}
