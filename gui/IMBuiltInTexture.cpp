// Registration of built-in pictures from the data linked into the program.
#include "gui/IMBuiltInTexture.h"
#include "platform/Diagnostics.h"

#include "graphics/IMResourceManager.h"
#include "platform/resources/EmbeddedResources.h"
#include "platform/window/Window.h"

IMBuiltInTexture::IMBuiltInTexture(const std::wstring& name_) : name(name_)
{
    if (!g_engine)
        return;
    const std::span<const std::uint8_t> data = platform::FindEmbeddedResource(name);
    // Without its data the name still gets the placeholder, so the missing picture shows on screen.
    if (data.empty())
        platform::Warn(L"No built-in picture " + name + L"\n");
    registered = g_engine->LoadTextureFromMemory(name, data.data(), data.size()) < g_engine->SlotCount();
}

IMBuiltInTexture::~IMBuiltInTexture()
{
    if (registered && g_engine)
        g_engine->ReleaseByName(name);
}
