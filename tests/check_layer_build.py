#!/usr/bin/env python3
"""Checks that the build itself refuses an upward include: a scratch source in a layer's folder, compiled with that
layer's own flags, fails to find a header of a layer above and finds the headers of the layers below.

Usage: check_layer_build.py COMPILER LAYER_FLAGS_TSV
"""

import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

# (layer's library, the folder its scratch source sits in, the header it includes (quoted unless written in angle
# brackets), whether that must compile)
PROBES = [
    ("dorvelin_gui", "gui", "exercise/App.h", False),
    ("dorvelin_gui", "gui", "app/MainWindow.h", False),
    ("dorvelin_graphics", "graphics", "gui/IMControl.h", False),
    ("dorvelin_graphics", "graphics", "<media/IMTheoraView.h>", False),
    ("dorvelin_sound", "sound", "graphics/IMResourceManager.h", False),
    ("dorvelin_xml", "xml", "vfs/XMLFileSystem.h", False),
    ("dorvelin_vfs", "vfs", "exercise/App.h", False),
    ("dorvelin_exercise", "exercise", "app/MainWindow.h", False),
    ("dorvelin_media", "media", "vfs/IMvfs.h", False),
    ("dorvelin_platform_window", "platform/window", "gui/IMControl.h", False),
    ("dorvelin_platform_window", "platform/window", "platform/render/SdlRenderDevice.h", False),
    ("dorvelin_platform_render", "platform/render", "platform/headless/Headless.h", False),
    ("dorvelin_platform_text", "platform/text", "platform/print/Printer.h", False),
    ("dorvelin_platform", "platform", "platform/window/Window.h", False),
    ("dorvelin_platform_files", "platform/files", "platform/resources/EmbeddedResources.h", False),
    # The same flags find what lies below, so a refusal above is the layer order and not a broken command.
    ("dorvelin_gui", "gui", "graphics/IMResourceManager.h", True),
    ("dorvelin_exercise", "exercise", "vfs/IMvfs.h", True),
    ("dorvelin_vfs", "vfs", "xml/SafeXmlParser.h", True),
    ("dorvelin_sound", "sound", "platform/audio/DirectSound.h", True),
    ("dorvelin_platform_print", "platform/print", "platform/text/Gdi.h", True),
    ("dorvelin_platform_render", "platform/render", "platform/window/WindowSystem.h", True),
    ("dorvelin_platform_text", "platform/text", "platform/Win32Types.h", True),
]


def read_flags(path: Path):
    flags = {}
    for line in path.read_text(encoding="utf-8").splitlines():
        layer, includes, definitions = (line.split("\t") + ["", ""])[:3]
        flags[layer] = ([f"-I{d}" for d in includes.split(";") if d]
                        + [f"-D{d}" for d in definitions.split(";") if d])
    return flags


def compile_probe(compiler: str, flags, scratch: Path, index: int, probe):
    layer, folder, header, must_compile = probe
    source = scratch / str(index) / folder / "LayerProbe.cpp"
    source.parent.mkdir(parents=True, exist_ok=True)
    written = header if header.startswith("<") else f'"{header}"'
    header = header.strip("<>")
    source.write_text(f"#include {written}\n", encoding="utf-8")
    result = subprocess.run([compiler, "-std=c++20", "-fsyntax-only", *flags[layer], str(source)],
                            capture_output=True, text=True)
    if must_compile:
        if result.returncode != 0:
            return f"{folder}/ cannot include {header}, which lies below it:\n{result.stderr}"
    elif result.returncode == 0:
        return f"{folder}/ includes {header}, which lies above it, and still compiles"
    elif f"{header}: No such file" not in result.stderr:
        return f"{folder}/ including {header} failed for another reason than the layer order:\n{result.stderr}"
    return None


def main() -> int:
    compiler, flags_file = sys.argv[1], Path(sys.argv[2])
    flags = read_flags(flags_file)
    with tempfile.TemporaryDirectory() as scratch, ThreadPoolExecutor(max_workers=4) as pool:
        failures = [f for f in pool.map(lambda p: compile_probe(compiler, flags, Path(scratch), *p), enumerate(PROBES)) if f]
    for failure in failures:
        print(failure, file=sys.stderr)
    if failures:
        return 1
    print(f"check_layer_build: {len(PROBES)} scratch includes compile as the layer order says")
    return 0


if __name__ == "__main__":
    sys.exit(main())
