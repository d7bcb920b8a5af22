// Windows-style module resources: numbered data of the program itself (the files built into it) and of
// resource libraries loaded as data files (PE images such as the optional "Animations.dll").
#pragma once

#include <string>

#include "platform/Win32Types.h"

#include <cstdint>

// A module: null is the program itself, anything else a library loaded by LoadLibraryExW.
using HMODULE = HINSTANCE;
struct PlatformResource;
using HRSRC = PlatformResource*;
struct PlatformResourceMemory;
using HGLOBAL = PlatformResourceMemory*;

namespace platform {
// A resource number or type; only numbers are used, so only numbers can be named.
struct ResourceId {
    WORD value = 0;
    friend bool operator==(const ResourceId&, const ResourceId&) = default;
};
}

// A resource number from an integer: its low 16 bits, as Windows takes them.
constexpr platform::ResourceId MAKEINTRESOURCEW(std::uintptr_t number)
{
    return {static_cast<WORD>(number & 0xFFFF)};
}

inline constexpr platform::ResourceId RT_RCDATA = MAKEINTRESOURCEW(10);
inline constexpr DWORD LOAD_LIBRARY_AS_DATAFILE = 0x00000002;

// Loads the PE file `path` for its resources; only LOAD_LIBRARY_AS_DATAFILE loads are possible, as nothing
// here can run Windows code. A relative path is taken beside the program's executable. Null when the file
// is missing, unreadable, larger than 256 MB or not a PE image (the last three with a trace on stderr).
HMODULE LoadLibraryExW(const wchar_t* path, void* reserved, DWORD flags);
// Unloads a library; resource data from it becomes invalid. FALSE for null or a handle not loaded.
BOOL FreeLibrary(HMODULE module);

// The resource `name` of `type` (its first language) in `module`; null when it is not there or the module's
// resource table is damaged (with a trace on stderr). The program's own resources are all of type RT_RCDATA.
HRSRC FindResourceW(HMODULE module, platform::ResourceId name, platform::ResourceId type);
// The handle of the resource's data, valid while its module is loaded; null for a null or foreign resource.
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
// The first byte of the resource's data; null for a null handle.
const void* LockResource(HGLOBAL data);
// The resource's size in bytes; 0 for a null or foreign resource.
DWORD SizeofResource(HMODULE module, HRSRC resource);

namespace platform {

// Where relative library names are looked up instead of beside the executable; empty restores that.
// Tests point it at a folder of their own so that they never share one library file.
void SetLibraryDirectory(const std::string& directory);

}
