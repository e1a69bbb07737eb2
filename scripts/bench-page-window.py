#!/usr/bin/python3
# One run of `scripts/bench-page --window`, inside an X server of its own (xvfb-run): launches
# the program and reads everything from the screen, as a user would see it. Each time the X
# server reports that something was drawn (the Damage extension) the screen is photographed
# (the window fills it); nothing is photographed while nothing is drawn, so the page's work is
# not held up while it waits. Keys and clicks go in through XTest, as from a keyboard. Nothing
# is asked of the program or its page. Prints one line of JSON.
#
#   bench-page-window.py PROGRAM HOME PICTURE SETTLE_MS LIMIT_MS [typing]
#
# Start-up: the time from the launch until the window shows the note list in the picture it
# then keeps. Before the list arrives the page shows only "Loading..." on white, and before
# that the window is one plain colour, so a picture is taken as the list drawn once it has more
# than that on white: at least 1 % of its samples not white and at least half of them white.
# The program's trace line of `note_select` says when it began to read the notes.
#
# With "typing": the newest note is opened and its title typed into, and three cases are timed
# from the moment each key is sent: the echo (the title field first shows the key), a key to the
# list (the list's first entry, the note typed into, is first drawn anew), and a burst of 50 keys
# 20 ms apart (from the last key until the list has held still). The process tree's memory (the
# program, WebKit's web and network processes and anything else it started) is sampled
# throughout; its peak is the largest sum of their resident sizes.
import ctypes, hashlib, json, os, random, select, subprocess, sys, threading, time
import gi
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk

program, home, picture = sys.argv[1], sys.argv[2], sys.argv[3]
settle, limit = (float(value) / 1000 for value in sys.argv[4:6])
typing = len(sys.argv) > 6 and sys.argv[6] == "typing"

# Where things are in the 800 x 600 window: the first entry of the note list, and the title
# field of the note editor (inside its border, so that the focus ring is not counted).
list_entry = (20, 100, 300, 170)
entry_click = (160, 120)
title_field = (345, 22, 660, 46)
title_click = (500, 34)
burst_keys, burst_gap = 50, 0.020
pairs = 2

xlib, xdamage, xtest = ctypes.CDLL("libX11.so.6"), ctypes.CDLL("libXdamage.so.1"), ctypes.CDLL("libXtst.so.6")
pointer, xid, number = ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int
xlib.XInitThreads()
xlib.XOpenDisplay.restype, xlib.XOpenDisplay.argtypes = pointer, [ctypes.c_char_p]
xlib.XDefaultRootWindow.restype, xlib.XDefaultRootWindow.argtypes = xid, [pointer]
for name, args in (("XConnectionNumber", [pointer]), ("XPending", [pointer]), ("XFlush", [pointer]),
                   ("XNextEvent", [pointer, pointer])):
    getattr(xlib, name).argtypes = args
xlib.XStringToKeysym.restype, xlib.XStringToKeysym.argtypes = xid, [ctypes.c_char_p]
xlib.XKeysymToKeycode.restype, xlib.XKeysymToKeycode.argtypes = ctypes.c_ubyte, [pointer, xid]
xdamage.XDamageQueryExtension.argtypes = [pointer, ctypes.POINTER(number), ctypes.POINTER(number)]
xdamage.XDamageCreate.restype, xdamage.XDamageCreate.argtypes = xid, [pointer, xid, number]
xdamage.XDamageSubtract.argtypes = [pointer, xid, xid, xid]
xtest.XTestFakeKeyEvent.argtypes = [pointer, ctypes.c_uint, number, xid]
xtest.XTestFakeButtonEvent.argtypes = [pointer, ctypes.c_uint, number, xid]
xtest.XTestFakeMotionEvent.argtypes = [pointer, number, number, number, xid]
report_non_empty = 3

display = xlib.XOpenDisplay(None)
damage_event, damage_error = number(), number()
if not display or not xdamage.XDamageQueryExtension(display, ctypes.byref(damage_event), ctypes.byref(damage_error)):
    print(json.dumps({"failure": "the X server has no Damage extension"}), flush=True)
    sys.exit()
damage = xdamage.XDamageCreate(display, xlib.XDefaultRootWindow(display), report_non_empty)
xlib.XFlush(display)
connection = xlib.XConnectionNumber(display)
event = (ctypes.c_long * 24)()  # an XEvent
screen = Gdk.get_default_root_window()
width, height = screen.get_width(), screen.get_height()
# Keys and clicks go through a connection of their own, so that the burst's sender does not
# share one with the photographing.
keyboard = xlib.XOpenDisplay(None)

env = {name: value for name, value in os.environ.items()
       if name not in ("XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME")}
env["HOME"] = home
asked = []
start, cpu_at_start = time.monotonic(), time.process_time()
child = subprocess.Popen([program], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)

def clock():
    return time.monotonic() - start

# The program's trace lines go to standard error, unbuffered.
def read_output():
    for line in child.stderr:
        if not asked and b"Note select rs." in line:
            asked.append(clock())

threading.Thread(target=read_output, daemon=True).start()

# ---- memory of the process tree ----

memory = {"peak": 0, "startUpPeak": 0, "processes": 0}
page_size = os.sysconf("SC_PAGE_SIZE")
sampling = True

def tree_resident():
    parents = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry, "rb") as stat:
                fields = stat.read().rsplit(b")", 1)[1].split()
            parents[int(entry)] = int(fields[1])
        except (OSError, IndexError, ValueError):
            pass
    tree, grew = {child.pid}, True
    while grew:
        grew = False
        for pid, parent in parents.items():
            if parent in tree and pid not in tree:
                tree.add(pid)
                grew = True
    total = 0
    for pid in tree:
        try:
            with open("/proc/%d/statm" % pid, "rb") as statm:
                total += int(statm.read().split()[1]) * page_size
        except (OSError, IndexError, ValueError):
            pass
    return total, len(tree)

def sample_memory():
    while sampling:
        total, count = tree_resident()
        if total > memory["peak"]:
            memory["peak"], memory["processes"] = total, max(memory["processes"], count)
        time.sleep(0.05)

threading.Thread(target=sample_memory, daemon=True).start()

# ---- the screen ----

class Failure(Exception):
    pass

def next_picture(until):
    """The next picture drawn before `until` (on the run's clock) as (time, pixbuf), or None."""
    while True:
        if child.poll() is not None:
            raise Failure("the program ended with status %d" % child.returncode)
        now = clock()
        if now > limit:
            raise Failure("the run took longer than %d s" % limit)
        if now >= until:
            return None
        if not xlib.XPending(display):
            select.select([connection], [], [], min(0.05, until - now))
            continue
        xlib.XNextEvent(display, event)
        if ctypes.cast(event, ctypes.POINTER(number))[0] != damage_event.value:
            continue
        drawn_at = clock()
        xdamage.XDamageSubtract(display, damage, 0, 0)
        xlib.XFlush(display)
        return drawn_at, Gdk.pixbuf_get_from_window(screen, 0, 0, width, height)

def digest_of(grab, area=None):
    pixels = grab.get_pixels()
    if area is None:
        return hashlib.blake2b(pixels, digest_size=16).digest()
    left, top, right, bottom = area
    stride, channels = grab.get_rowstride(), grab.get_n_channels()
    digest = hashlib.blake2b(digest_size=16)
    for row in range(top, bottom):
        at = row * stride
        digest.update(pixels[at + left * channels:at + right * channels])
    return digest.digest()

def white_share(grab):
    pixels = grab.get_pixels()
    return pixels.count(255) / len(pixels)

result = {"drawings": 0}

def start_up():
    last = None
    shown_since = 0.0
    shown = None
    shown_is_list = False
    while True:
        if shown_is_list and clock() - shown_since >= settle:
            result["drawn"] = shown_since * 1000
            shown.savev(picture, "png", [], [])
            return
        frame = next_picture(clock() + 0.1)
        if frame is None:
            continue
        drawn_at, grab = frame
        result["drawings"] += 1
        digest = digest_of(grab)
        if digest != last:
            white = white_share(grab)
            last, shown_since, shown, shown_is_list = digest, drawn_at, grab, 0.5 <= white <= 0.99
            if 0.99 < white < 1 and "loading" not in result:
                result["loading"] = drawn_at * 1000

# ---- typing ----

def keycode(name):
    return xlib.XKeysymToKeycode(keyboard, xlib.XStringToKeysym(name.encode()))

def press(name, modifiers=()):
    held = [keycode(modifier) for modifier in modifiers]
    for code in held:
        xtest.XTestFakeKeyEvent(keyboard, code, 1, 0)
    code = keycode(name)
    xtest.XTestFakeKeyEvent(keyboard, code, 1, 0)
    xtest.XTestFakeKeyEvent(keyboard, code, 0, 0)
    for code in reversed(held):
        xtest.XTestFakeKeyEvent(keyboard, code, 0, 0)
    xlib.XFlush(keyboard)
    return clock()

def click(x, y):
    xtest.XTestFakeMotionEvent(keyboard, -1, x, y, 0)
    xtest.XTestFakeButtonEvent(keyboard, 1, 1, 0)
    xtest.XTestFakeButtonEvent(keyboard, 1, 0, 0)
    xlib.XFlush(keyboard)

class Watch:
    """What the title field and the list's first entry showed, picture by picture."""
    def __init__(self):
        self.title, self.entry = [], []  # (time, digest) of each change

    def see(self, drawn_at, grab):
        for changes, area in ((self.title, title_field), (self.entry, list_entry)):
            digest = digest_of(grab, area)
            if not changes or changes[-1][1] != digest:
                changes.append((drawn_at, digest))

    def run_until(self, until):
        while True:
            frame = next_picture(until)
            if frame is None:
                return
            self.see(*frame)

    def title_states(self, since):
        """Every state the title field showed from `since` on, the one it showed then included."""
        before = [digest for at, digest in self.title if at < since][-1:]
        return {digest for at, digest in self.title if at >= since} | set(before)

    def first_title_change(self, after, known):
        return next((at for at, digest in self.title if at >= after and digest not in known), None)

    def entry_changes(self, after):
        return [at for at, digest in self.entry if at >= after]

    def wait_title_change(self, after, known, most):
        until = clock() + most
        while clock() < until:
            found = self.first_title_change(after, known)
            if found is not None:
                return found
            self.run_until(min(until, clock() + 0.05))
        return None

    def wait_entry_settled(self, after, hold, most):
        """The last change of the entry after `after`, once it has held still for `hold`."""
        until = clock() + most
        while clock() < until:
            changes = self.entry_changes(after)
            if changes and clock() - changes[-1] >= hold:
                return changes[-1]
            self.run_until(min(until, clock() + 0.05))
        raise Failure("the list did not show the change within %d s" % most)

def type_into_title():
    watch = Watch()
    most = limit
    click(*entry_click)
    watch.run_until(clock() + 0.5)
    # The editor loads; then the title field is chosen and emptied, and its save's list lands.
    screen_still(1.5, 60)
    click(*title_click)
    watch.run_until(clock() + 0.5)
    cleared = press("a", ["Control_L"])
    cleared = press("BackSpace")
    cleared_list = watch.wait_entry_settled(cleared, 2.0, most)
    first_list = cleared_list - cleared
    echoes, keys_to_list, echoes_during_list = [], [], []
    letters = iter("abcdefghijklmnopqrstuvwxyz")
    for pair in range(pairs):
        # One key alone: its echo, and the list's first showing of it.
        quiet = clock()
        watch.run_until(quiet + 1.3)  # the caret blinks: every state it shows at rest is known
        sent = press(next(letters))
        echo = watch.wait_title_change(sent, watch.title_states(quiet), 30)
        if echo is None:
            raise Failure("the title field did not show a key within 30 s")
        echoes.append(echo - sent)
        watch.wait_entry_settled(sent, 2.0, most)
        listed = watch.entry_changes(sent)[0] - sent
        keys_to_list.append(listed)
        # A second key while the first key's list is on its way: its echo must not wait for it.
        quiet = clock()
        watch.run_until(quiet + 1.3)
        sent = press(next(letters))
        echo = watch.wait_title_change(sent, watch.title_states(quiet), 30)
        if echo is None:
            raise Failure("the title field did not show a key within 30 s")
        watch.run_until(sent + (0.3 + 0.4 * random.random()) * listed)
        known = watch.title_states(echo)
        second = press(next(letters))
        second_echo = watch.wait_title_change(second, known, 30)
        if second_echo is None:
            raise Failure("the title field did not show a key within 30 s")
        echoes_during_list.append(second_echo - second)
        watch.wait_entry_settled(second, 2.0, most)

    # The burst: 50 keys 20 ms apart, sent from a thread of their own.
    quiet = clock()
    watch.run_until(quiet + 1.3)
    sent_at = []
    def send_burst():
        due = clock()
        for index in range(burst_keys):
            due += burst_gap
            while clock() < due:
                time.sleep(max(0, due - clock() - 0.001))
            sent_at.append(press("abcdefghijklmnopqrstuvwxyz"[index % 26]))
    sender = threading.Thread(target=send_burst)
    sender.start()
    while sender.is_alive():
        watch.run_until(clock() + 0.02)
    sender.join()
    last_key = sent_at[-1]
    settled = watch.wait_entry_settled(last_key, 2.5, most)
    final = watch.title_states(clock() - 1.0)
    last_echo = next((at for at, digest in watch.title if at >= last_key and digest in final), None)
    return {
        "firstList": first_list * 1000,
        "echo": [value * 1000 for value in echoes],
        "echoWhileListed": [value * 1000 for value in echoes_during_list],
        "keyToList": [value * 1000 for value in keys_to_list],
        "burstToList": (settled - last_key) * 1000,
        "burstLastEcho": None if last_echo is None else (last_echo - last_key) * 1000,
        "burstSpread": (last_key - sent_at[0]) * 1000,
    }

def screen_still(hold, most):
    until = clock() + most
    changed = clock()
    last = None
    while clock() < until:
        frame = next_picture(min(until, clock() + 0.05))
        if frame is None:
            if clock() - changed >= hold:
                return
            continue
        # The title field's caret may blink: it does not count as the screen changing.
        digest = digest_of(frame[1], (0, title_field[3] + 4, width, height))
        if digest != last:
            last, changed = digest, frame[0]
    raise Failure("the window did not come to rest within %d s" % most)

try:
    start_up()
    memory["startUpPeak"] = memory["peak"]
    if typing:
        result["typing"] = type_into_title()
except Failure as failure:
    result["failure"] = str(failure)

sampling = False
if asked:
    result["asked"] = asked[0] * 1000
result["memory"] = memory
result["watcherCpuShare"] = (time.process_time() - cpu_at_start) / clock()
child.terminate()
try:
    child.wait(10)
except subprocess.TimeoutExpired:
    child.kill()
    child.wait()
print(json.dumps(result), flush=True)
