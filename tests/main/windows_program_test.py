#!/usr/bin/python3
"""The Windows program under Wine, which has no WebView2 runtime: the start-up runs up to the
window, whose web view cannot be made. Checks the data folder and the migrated database, the
set-up's lines, "Failed to setup app: " with the host's text, exit status 101, and that no
process (a crash dialog among them) is left in the program's Wine prefix. The program runs
from the folder that `cmake --install` lays out; then once more without WebView2Loader.dll
beside it. Run with Debian's python3:
    windows_program_test.py WINE_RUN CMAKE PROGRAM OUTPUT_FOLDER
"""
import getpass
import os
import re
import shutil
import sqlite3
import subprocess
import sys
import unittest

WINE_RUN, CMAKE, PROGRAM, OUTPUT = sys.argv[1:5]
BUILD = os.path.dirname(os.path.abspath(PROGRAM))
TRACES = (r'\[src/database:\d+:\d+\] &path = "C:\\\\users\\\\[^"]+\\\\AppData\\\\Roaming'
          r'\\\\com\.ornifen\.dev\\\\db\.sqlite"\n'
          r'\[src/database:\d+:\d+\] path\.string\(\) = "[^"]+"\n')


def run(program, prefix):
    return subprocess.run([WINE_RUN, "--nothing-left", "--fresh-prefix", prefix, program],
                          capture_output=True, text=True, timeout=120)


class WithoutRuntime(unittest.TestCase):
    def test_the_database_is_made_and_the_window_fails_with_the_hosts_text(self):
        installed = os.path.join(OUTPUT, "program-installed")
        shutil.rmtree(installed, ignore_errors=True)
        subprocess.run([CMAKE, "--install", BUILD, "--prefix", installed], check=True,
                       capture_output=True)
        self.assertEqual(sorted(os.listdir(installed)), ["WebView2Loader.dll", "ornifen.exe"])
        ran = run(os.path.join(installed, "ornifen.exe"), "program-no-runtime")
        self.assertEqual(ran.returncode, 101, ran.stderr)
        self.assertEqual(ran.stdout, "database file created\n")
        self.assertRegex(ran.stderr, "^" + TRACES + re.escape(
            "Failed to setup app: could not create the web view of window main: "
            "no WebView2 runtime is installed (0x80070002)\n") + "$")

        roaming = os.path.join(BUILD, "wine", "program-no-runtime", "drive_c", "users",
                               getpass.getuser(), "AppData", "Roaming")
        database = os.path.join(roaming, "com.ornifen.dev", "db.sqlite")
        self.assertTrue(os.path.isfile(database), database)
        with sqlite3.connect(database) as db:
            self.assertEqual(db.execute("SELECT group_concat(id) FROM note").fetchone()[0], "1,2")
            self.assertEqual(
                db.execute("SELECT count(*) FROM _ornifen_migrations WHERE success").fetchone()[0],
                len(os.listdir(os.path.join(os.path.dirname(__file__), "..", "..",
                                            "migrations"))))
        # The web view would keep its data beside the database; no window, so none was made.
        self.assertFalse(os.path.exists(os.path.join(roaming, "com.ornifen.dev", "EBWebView")))

    def test_without_the_loader_beside_it_the_text_names_the_loader(self):
        folder = os.path.join(OUTPUT, "program-without-loader")
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        alone = os.path.join(folder, "ornifen.exe")
        shutil.copy(PROGRAM, alone)
        ran = run(alone, "program-without-loader")
        self.assertEqual(ran.returncode, 101, ran.stderr)
        self.assertEqual(ran.stdout, "database file created\n")
        self.assertTrue(ran.stderr.endswith(
            "Failed to setup app: could not create the web view of window main: "
            "WebView2Loader.dll could not be loaded from the program's folder (0x8007007E)\n"),
            ran.stderr)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
