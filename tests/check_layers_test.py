#!/usr/bin/env python3
"""Checks that the include check itself catches each kind of include the build cannot refuse, so that a rule
cannot rot silently. (Upward includes are refused by the build: check_layer_build.py.)"""

import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from check_layers import broken_rules  # noqa: E402


class LayerCheckCatches(unittest.TestCase):
    def test_each_kind_of_probe_include_is_refused(self):
        probes = [
            ("platform/Probe.cpp", '#include "../gui/IMControl.h"'),     # a relative step out of the folder
            ("platform/Probe.cpp", "#include <../exercise/App.h>"),
            ("gui/Probe.cpp", '#include "./IMControl.h"'),
            ("gui/Probe.cpp", '#include "IMControl.h"'),                 # no folder named
            ("gui/Probe.cpp", "#include <SDL2/SDL.h>"),                  # a wrapped library outside platform/
        ]
        for path, line in probes:
            with self.subTest(path=path, include=line):
                self.assertTrue(list(broken_rules(line + "\n", path)), f"{path}: {line} passed the check")

    def test_downward_and_system_includes_pass(self):
        allowed = [
            ("graphics/IMResourceManager.h", '#include "sound/CSoundSystem.h"'),
            ("media/IMTheoraView.cpp", "#include <gui/IMControl.h>"),
            ("gui/IMControl.cpp", "#include <boost/signals2.hpp>"),
            ("gui/IMControl.cpp", "#include <vector>"),
            ("platform/window/Backend.cpp", "#include <SDL.h>"),
        ]
        for path, line in allowed:
            with self.subTest(path=path, include=line):
                self.assertEqual(list(broken_rules(line + "\n", path)), [])


if __name__ == "__main__":
    unittest.main()
