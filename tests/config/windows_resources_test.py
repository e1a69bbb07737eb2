#!/usr/bin/python3
"""Reads the program's resources back from a built Windows executable and checks every field:
the icon group 32512 and its images, the version block, the manifest, the resource language
and the graphical subsystem. Run with Debian's python3 (python3-pefile):
    windows_resources_test.py EXECUTABLE ICON_FILE
"""
import struct
import sys
import unittest
import xml.etree.ElementTree as ElementTree

import pefile

EXECUTABLE, ICON_FILE = sys.argv[1], sys.argv[2]
ENGLISH_US = 1033
ASSEMBLY = "{urn:schemas-microsoft-com:asm.v1}"


def ico_images(data):
    """The images of a .ico file as (width, height, bits, bytes), in file order."""
    _, _, count = struct.unpack("<HHH", data[:6])
    images = []
    for i in range(count):
        width, height, _, _, _, bits, size, offset = struct.unpack(
            "<BBBBHHII", data[6 + 16 * i:22 + 16 * i])
        images.append((width or 256, height or 256, bits, data[offset:offset + size]))
    return images


class WindowsResources(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.pe = pefile.PE(EXECUTABLE)

    def resources(self, kind):
        """{(name id, language): bytes} of one resource type."""
        found = {}
        for entry in self.pe.DIRECTORY_ENTRY_RESOURCE.entries:
            if entry.id != kind:
                continue
            for name in entry.directory.entries:
                for language in name.directory.entries:
                    rva, size = language.data.struct.OffsetToData, language.data.struct.Size
                    found[(name.id, language.id)] = self.pe.get_data(rva, size)
        return found

    def test_every_resource_is_in_english_us(self):
        for entry in self.pe.DIRECTORY_ENTRY_RESOURCE.entries:
            for name in entry.directory.entries:
                for language in name.directory.entries:
                    self.assertEqual(language.id, ENGLISH_US, (entry.id, name.id))

    def test_it_is_a_graphical_program(self):
        self.assertEqual(self.pe.OPTIONAL_HEADER.Subsystem,
                         pefile.SUBSYSTEM_TYPE["IMAGE_SUBSYSTEM_WINDOWS_GUI"])

    def test_icon_group_32512_holds_the_four_images_of_the_icon_file(self):
        groups = self.resources(pefile.RESOURCE_TYPE["RT_GROUP_ICON"])
        self.assertEqual(list(groups), [(32512, ENGLISH_US)])
        group = groups[(32512, ENGLISH_US)]
        reserved, kind, count = struct.unpack("<HHH", group[:6])
        self.assertEqual((reserved, kind, count), (0, 1, 4))
        icons = self.resources(pefile.RESOURCE_TYPE["RT_ICON"])
        with open(ICON_FILE, "rb") as f:
            expected = ico_images(f.read())
        sizes = []
        for i in range(count):
            width, height, _, _, _, bits, size, icon_id = struct.unpack(
                "<BBBBHHIH", group[6 + 14 * i:20 + 14 * i])
            image = icons[(icon_id, ENGLISH_US)]
            self.assertEqual(len(image), size)
            sizes.append((width or 256, height or 256, bits))
            self.assertEqual(image, expected[i][3])
            if (width or 256) == 256:
                self.assertEqual(image[:8], b"\x89PNG\r\n\x1a\n")
            else:
                header_size, dib_width, dib_height, _, dib_bits = struct.unpack(
                    "<IiiHH", image[:16])
                self.assertEqual((header_size, dib_width, dib_height, dib_bits),
                                 (40, width, 2 * height, 32))
        self.assertEqual(sizes, [(16, 16, 32), (32, 32, 32), (128, 128, 32), (256, 256, 32)])

    def test_version_block(self):
        fixed = self.pe.VS_FIXEDFILEINFO[0]
        version_0_0_1_0 = (0x00000000, 0x00010000)
        self.assertEqual((fixed.FileVersionMS, fixed.FileVersionLS), version_0_0_1_0)
        self.assertEqual((fixed.ProductVersionMS, fixed.ProductVersionLS), version_0_0_1_0)
        self.assertEqual(fixed.FileOS, 0x40004)
        self.assertEqual(fixed.FileType, 1)  # an application
        self.assertEqual(fixed.FileFlagsMask, 0x3F)
        self.assertEqual(fixed.FileFlags, 0)

        string_tables, translations = [], []
        for info in self.pe.FileInfo[0]:
            if info.Key == b"StringFileInfo":
                string_tables += info.StringTable
            elif info.Key == b"VarFileInfo":
                translations += [var.entry for var in info.Var]
        self.assertEqual([table.LangID for table in string_tables], [b"000004b0"])
        entries = list(string_tables[0].entries.items())
        self.assertEqual([key for key, _ in entries],
                         [b"FileDescription", b"FileVersion", b"ProductName", b"ProductVersion"])
        self.assertTrue(entries[0][1])
        self.assertEqual(entries[1:], [(b"FileVersion", b"0.0.1"), (b"ProductName", b"ornifen"),
                                       (b"ProductVersion", b"0.0.1")])
        self.assertEqual(translations, [{b"Translation": "0x0000 0x04b0"}])

    def test_manifest_depends_on_common_controls_6_only(self):
        manifests = self.resources(pefile.RESOURCE_TYPE["RT_MANIFEST"])
        self.assertEqual(list(manifests), [(1, ENGLISH_US)])
        root = ElementTree.fromstring(manifests[(1, ENGLISH_US)])
        self.assertEqual([child.tag for child in root], [ASSEMBLY + "dependency"])
        identities = root.findall(f"{ASSEMBLY}dependency/{ASSEMBLY}dependentAssembly/"
                                  f"{ASSEMBLY}assemblyIdentity")
        self.assertEqual(len(identities), 1)
        self.assertEqual(identities[0].attrib, {
            "type": "win32",
            "name": "Microsoft.Windows.Common-Controls",
            "version": "6.0.0.0",
            "processorArchitecture": "*",
            "publicKeyToken": "6595b64144ccf1df",
            "language": "*",
        })


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
