// The OpenGL renderer asked for in a child process, which loads the driver (and, for a software driver, its
// compiler of some 50 MB) so that this process does not.
#include "platform/window/OpenGlProbe.h"

#include <SDL.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr unsigned kGlRenderer = 0x1F01;

[[noreturn]] void AskAndExit(int out)
{
    // A fresh SDL video of the child's own: the parent has not opened its display connection yet.
    std::string name;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        SDL_Window* window = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
        using GetString = const unsigned char* (*)(unsigned);
        const auto getString = context ? reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString")) : nullptr;
        if (const unsigned char* text = getString ? getString(kGlRenderer) : nullptr)
            name = reinterpret_cast<const char*>(text);
    }
    // "=" first, so that an answer of no renderer differs from no answer at all.
    const std::string message = "=" + name;
    for (std::size_t sent = 0; sent < message.size();) {
        const ssize_t n = write(out, message.data() + sent, message.size() - sent);
        if (n <= 0)
            break;
        sent += static_cast<std::size_t>(n);
    }
    // Nothing of the parent's copied state is torn down.
    _exit(0);
}

}

OpenGlProbe::OpenGlProbe()
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return;
    m_child = fork();
    if (m_child == 0) {
        close(fds[0]);
        AskAndExit(fds[1]);
    }
    close(fds[1]);
    if (m_child < 0)
        close(fds[0]);
    else
        m_pipe = fds[0];
}

OpenGlProbe::~OpenGlProbe()
{
    if (m_child > 0) {
        kill(m_child, SIGKILL);
        waitpid(m_child, nullptr, 0);
    }
    if (m_pipe >= 0)
        close(m_pipe);
}

std::optional<std::string> OpenGlProbe::Answer(int timeoutMs)
{
    if (m_answer)
        return *m_answer;
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool ended = false;
    while (m_pipe >= 0 && !ended) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd wait{m_pipe, POLLIN, 0};
        const int ready = poll(&wait, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        char buffer[256];
        const ssize_t n = read(m_pipe, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            ended = true;
        else
            text.append(buffer, static_cast<std::size_t>(n));
    }
    if (m_child > 0) {
        if (!ended)
            kill(m_child, SIGKILL);
        waitpid(m_child, nullptr, 0);
        m_child = -1;
    }
    // A child that died before answering (a driver that crashes) leaves no usable renderer either.
    if (ended)
        m_answer = std::optional<std::string>(!text.empty() && text[0] == '=' ? text.substr(1) : std::string());
    else
        m_answer = std::optional<std::string>();
    return *m_answer;
}

bool OpenGlProbe::GraphicsDevicePresent()
{
    std::error_code error;
    if (std::filesystem::exists("/dev/nvidiactl", error))
        return true;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("card", 0) == 0 || name.rfind("renderD", 0) == 0)
            return true;
    }
    return false;
}

bool OpenGlProbe::DrawsOnTheProcessor(const std::string& renderer)
{
    if (renderer.empty())
        return true;
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
        if (renderer.find(software) != std::string::npos)
            return true;
    return false;
}

}
