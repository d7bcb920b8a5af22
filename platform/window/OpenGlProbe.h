// Finds out, in a short-lived child process, which OpenGL renderer the display would give this program, so
// that a renderer drawn by the processor can be avoided without loading it here.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace platform {

class OpenGlProbe {
public:
    // Forks the child; call it before this process starts SDL's video, whose display connection a child
    // must not share. Nothing is started when fork fails (Answer() then says so).
    OpenGlProbe();
    ~OpenGlProbe();
    OpenGlProbe(const OpenGlProbe&) = delete;
    OpenGlProbe& operator=(const OpenGlProbe&) = delete;

    // The renderer's name as OpenGL gives it; empty when the child could make no OpenGL context or died asking;
    // nothing when it could not be asked or did not answer within `timeoutMs` (the child is then killed).
    std::optional<std::string> Answer(int timeoutMs);

    // Whether a renderer of that name rasterises on the processor (Mesa's software drivers, or none at all).
    static bool DrawsOnTheProcessor(const std::string& renderer);
    // Whether this machine has a graphics device OpenGL could draw on (a kernel graphics device node); without
    // one OpenGL can only draw on the processor, and there is nothing to ask.
    static bool GraphicsDevicePresent();

private:
    pid_t m_child = -1;
    int m_pipe = -1;
    std::optional<std::optional<std::string>> m_answer;
};

}
