#!/usr/bin/python3
"""Installs the program with `cmake --install` into a fresh folder and checks its identity on
a Linux desktop: the program, the desktop entry (checked by desktop-file-validate), the
hicolor icons made from icons/, and the AppStream metainfo (checked by appstreamcli).
    linux_identity_test.py BUILD_DIR ICONS_DIR OUTPUT_DIR
"""
import configparser
import os
import shutil
import struct
import subprocess
import sys
import unittest
import xml.etree.ElementTree as ElementTree

BUILD_DIR, ICONS_DIR, OUTPUT_DIR = sys.argv[1:4]
PREFIX = os.path.join(OUTPUT_DIR, "installed")
SHARE = os.path.join(PREFIX, "share")
APP_ID = "com.ornifen.dev"


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n", path
    return struct.unpack(">II", head[16:24])


class LinuxIdentity(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        shutil.rmtree(PREFIX, ignore_errors=True)
        subprocess.run(["cmake", "--install", BUILD_DIR, "--prefix", PREFIX], check=True,
                       stdout=subprocess.DEVNULL)

    def test_the_program_is_installed(self):
        program = os.path.join(PREFIX, "bin", "ornifen")
        self.assertTrue(os.access(program, os.X_OK))

    def test_desktop_entry(self):
        entry = os.path.join(SHARE, "applications", APP_ID + ".desktop")
        result = subprocess.run(["desktop-file-validate", entry], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(result.stdout + result.stderr, "")
        parser = configparser.ConfigParser(interpolation=None)
        parser.optionxform = str
        parser.read(entry)
        fields = parser["Desktop Entry"]
        self.assertEqual(fields["Type"], "Application")
        self.assertEqual(fields["Name"], "ornifen")
        self.assertEqual(fields["Exec"], "ornifen")
        self.assertEqual(fields["Icon"], APP_ID)
        self.assertEqual(fields["Categories"], "Education;")

    def test_hicolor_icons_are_those_of_icons_folder(self):
        hicolor = os.path.join(SHARE, "icons", "hicolor")
        for size, source in ((32, "32x32.png"), (128, "128x128.png"), (256, "128x128@2x.png")):
            installed = os.path.join(hicolor, f"{size}x{size}", "apps", APP_ID + ".png")
            self.assertEqual(png_size(installed), (size, size))
            with open(installed, "rb") as a, open(os.path.join(ICONS_DIR, source), "rb") as b:
                self.assertEqual(a.read(), b.read())
        scalable = os.path.join(hicolor, "scalable", "apps", APP_ID + ".svg")
        with open(scalable, "rb") as a, open(os.path.join(ICONS_DIR, "icon.svg"), "rb") as b:
            self.assertEqual(a.read(), b.read())

    def test_appstream_metainfo(self):
        metainfo = os.path.join(SHARE, "metainfo", APP_ID + ".metainfo.xml")
        result = subprocess.run(["appstreamcli", "validate", "--no-net", metainfo],
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        root = ElementTree.parse(metainfo).getroot()
        self.assertEqual(root.get("type"), "desktop-application")
        self.assertEqual(root.findtext("id"), APP_ID)
        self.assertEqual(root.findtext("name"), "ornifen")
        self.assertEqual(root.findtext("launchable"), APP_ID + ".desktop")
        self.assertEqual([r.get("version") for r in root.findall("releases/release")], ["0.0.1"])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
