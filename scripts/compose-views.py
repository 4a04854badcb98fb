#!/usr/bin/env python3
"""Runs a command (a Windows program under Wine) and, while it runs, puts the pictures of its 3D
views into the screenshots it saves in a folder:
    compose-views.py FOLDER COMMAND [ARG...]

Wine keeps the picture of a child window that OpenGL draws into in an X window of its own (a child
of a 1x1 window Wine keeps off the screen, one per process), and under Xvfb that picture never
reaches the copy of the screen that the program's screenshot is made of: there the screenshot has
an empty area. The program (platform/testing's SaveScreenshotWithViews) saves its screenshot SHOT,
then asks for its views in SHOT.views, a line per view: where its picture goes in the screenshot
(x y width height). Each view's X window is the one of its size among one process's GL windows;
its picture is read whole (the X tools clip a window at -1,-1 by a row and a column) and put in.
The answer is SHOT.composed: "ok"; "blank" and the views, when a view's picture is black (not
drawn since it was made or resized; the screenshot is put together all the same); "pending" and
why, when no process has GL windows of the views' sizes yet (Wine makes and sizes a view's X window
when the view first draws, which under load can come after the request) or more than one has; or
what failed. The program asks again after "blank" and "pending". The command's exit status is this
script's.
"""
import ctypes
import ctypes.util
import glob
import os
import signal
import subprocess
import sys
import tempfile
import time

ZPIXMAP = 2
COMPOSER = str(os.getpid())
ALL_PLANES = 0xFFFFFFFF


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
                ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong)]


class X11:
    """The few Xlib calls needed, through ctypes (libX11 comes with ImageMagick's import)."""

    def __init__(self):
        name = ctypes.util.find_library("X11") or "libX11.so.6"
        self.lib = x = ctypes.CDLL(name)
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                 ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                 ctypes.POINTER(ctypes.c_uint)]
        x.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong)] + \
            [ctypes.POINTER(ctypes.c_int)] * 2 + [ctypes.POINTER(ctypes.c_uint)] * 4
        x.XGetImage.restype = ctypes.POINTER(XImage)
        x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x.XFree.argtypes = [ctypes.c_void_p]
        x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        # A window that goes while it is looked at gives an X error, which must not end this script.
        self.errors = 0
        handler_type = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)

        def on_error(_display, _event):
            self.errors += 1
            return 0
        self.handler = handler_type(on_error)
        x.XSetErrorHandler(self.handler)

    def children(self, display, window):
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        found, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not self.lib.XQueryTree(display, window, ctypes.byref(root), ctypes.byref(parent), ctypes.byref(found),
                                   ctypes.byref(count)):
            return []
        windows = [found[i] for i in range(count.value)]
        if found:
            self.lib.XFree(found)
        return windows

    def size(self, display, window):
        root = ctypes.c_ulong()
        x, y = ctypes.c_int(), ctypes.c_int()
        w, h, border, depth = ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint()
        if not self.lib.XGetGeometry(display, window, ctypes.byref(root), ctypes.byref(x), ctypes.byref(y),
                                     ctypes.byref(w), ctypes.byref(h), ctypes.byref(border), ctypes.byref(depth)):
            return None
        return w.value, h.value

    def picture(self, display, window, width, height):
        """The window's pixels as binary PPM and whether they are black (not drawn), or None."""
        image = self.lib.XGetImage(display, window, 0, 0, width, height, ALL_PLANES, ZPIXMAP)
        self.lib.XSync(display, 0)
        if not image:
            return None
        im = image.contents
        try:
            if im.bits_per_pixel != 32 or (im.red_mask, im.green_mask, im.blue_mask) != (0xFF0000, 0xFF00, 0xFF) \
                    or im.byte_order != 0:
                return None
            raw = ctypes.string_at(im.data, im.bytes_per_line * height)
        finally:
            self.lib.XFree(im.data)
            self.lib.XFree(image)
        rgb = bytearray(width * height * 3)
        for row in range(height):
            line = raw[row * im.bytes_per_line:row * im.bytes_per_line + width * 4]
            out = row * width * 3
            rgb[out:out + width * 3:3] = line[2::4]
            rgb[out + 1:out + width * 3:3] = line[1::4]
            rgb[out + 2:out + width * 3:3] = line[0::4]
        # Wine's picture of a view that has not drawn since it was made or resized is black (a
        # stray row or column may stay); a drawn scene never is.
        step = 3 * 7
        samples = len(rgb) // step
        black = sum(1 for at in range(0, samples * step, step) if rgb[at:at + 3] == b"\0\0\0")
        return b"P6\n%d %d\n255\n" % (width, height) + bytes(rgb), black >= 0.99 * samples


def gl_windows(x11, display):
    """Per Wine process, the X windows its GL child windows draw into: the children of a 1x1 window
    at the root."""
    groups = []
    for top in x11.children(display, x11.lib.XDefaultRootWindow(display)):
        if x11.size(display, top) != (1, 1):
            continue
        inner = [(w, x11.size(display, w)) for w in x11.children(display, top)]
        inner = [(w, s) for w, s in inner if s is not None]
        if inner:
            groups.append(inner)
    return groups


def place_views(groups, views):
    """The X window of each view (by its size) in the one process whose GL windows give every view
    exactly one; or the reason why there is none ("pending ...": none or several fit for now)."""
    fits = []
    for group in groups:
        chosen = []
        for _x, _y, w, h in views:
            same = [win for win, size in group if size == (w, h)]
            if len(same) != 1:
                break
            chosen.append(same[0])
        else:
            fits.append(chosen)
    if len(fits) == 1:
        return fits[0], None
    sizes = ", ".join("%dx%d" % (w, h) for _x, _y, w, h in views)
    seen = "; ".join(", ".join("%#x %dx%d" % (win, *size) for win, size in group) for group in groups) or "none"
    if not fits:
        return None, "pending no process's GL X windows fit the views (%s); GL X windows: %s" % (sizes, seen)
    # Another program on the display may show views of the same sizes for a while.
    return None, "pending the GL X windows of more than one process fit the views (%s): %s" % (sizes, seen)


def compose(x11, request):
    shot = request[:-len(".views")]
    problem = None
    try:
        with open(request) as f:
            lines = [line for line in f if line.strip()]
    except FileNotFoundError:  # taken by its own composer meanwhile
        return
    # Programs run side by side by composers of their own may save into one folder: a request
    # names the composer its program was started by (VK_COMPOSER), and only that one takes it. One
    # that names none had its program miss the id, and any composer might take it: it is refused.
    if not lines or not lines[0].startswith("composer "):
        os.unlink(request)
        answer(shot, "the request names no composer: VK_COMPOSER did not reach the program")
        return
    if lines[0].split()[1:] != [COMPOSER]:
        return
    lines = lines[1:]
    views = [tuple(int(v) for v in line.split()) for line in lines]
    display = x11.lib.XOpenDisplay(None)
    pictures, blank = [], []
    try:
        if not display:
            problem = "no X display (DISPLAY=%s)" % os.environ.get("DISPLAY", "")
        elif any(len(v) != 4 for v in views):
            problem = "a request line is not \"x y width height\""
        else:
            windows, problem = place_views(gl_windows(x11, display), views)
            for window, (x, y, w, h) in zip(windows or [], views):
                got = x11.picture(display, window, w, h)
                if got is None:
                    problem = "no picture of the X window %#x (%dx%d)" % (window, w, h)
                    break
                ppm, undrawn = got
                if undrawn:
                    blank.append("%d %d %d %d" % (x, y, w, h))
                handle, path = tempfile.mkstemp(suffix=".ppm")
                with os.fdopen(handle, "wb") as out:
                    out.write(ppm)
                pictures.append((path, x, y))
        if problem is None and pictures:
            args = ["convert", shot]
            for path, x, y in pictures:
                args += [path, "-geometry", "%+d%+d" % (x, y), "-composite"]
            done = subprocess.run(args + ["png:" + shot + ".part"], capture_output=True, text=True)
            if done.returncode != 0:
                problem = "the views could not be put in: " + done.stderr.strip()
            elif not os.path.exists(shot + ".part"):
                problem = "convert wrote no picture: " + (done.stderr.strip() or "it said nothing")
            else:
                os.replace(shot + ".part", shot)
    finally:
        if display:
            x11.lib.XCloseDisplay(display)
        for path, _x, _y in pictures:
            os.unlink(path)
        for leftover in (request, shot + ".part"):
            if os.path.exists(leftover):
                os.unlink(leftover)
    answer(shot, problem or ("blank " + "; ".join(blank) if blank else "ok"))


def answer(shot, text):
    """Writes the answer to SHOT's request whole, then renames it: the program never reads half."""
    with open(shot + ".composed.part", "w") as out:
        out.write(text.replace("\n", " ") + "\n")
    os.replace(shot + ".composed.part", shot + ".composed")


def main():
    folder, command = sys.argv[1], sys.argv[2:]
    # The program's windows are on its Wine prefix's own display where it has one (wineenv.sh).
    own_display = os.environ.get("VK_DISPLAY_%s" % os.environ.get("VK_WINE_PREFIX", ""))
    if own_display:
        os.environ["DISPLAY"] = own_display
    x11 = X11()
    # The program reads VK_COMPOSER; Wine hands it a Unix variable of that name only as WINEVK_COMPOSER.
    program = subprocess.Popen(command, env=dict(os.environ, WINEVK_COMPOSER=COMPOSER))
    for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(sig, lambda number, _frame: program.send_signal(number))
    while program.poll() is None:
        for request in sorted(glob.glob(os.path.join(folder, "*.views"))):
            try:
                compose(x11, request)
            except Exception as error:  # the program is told, rather than left waiting
                answer(request[:-len(".views")], "the composer failed: %s" % error)
                if os.path.exists(request):
                    os.unlink(request)
        time.sleep(0.1)
    status = program.returncode
    sys.exit(128 - status if status < 0 else status)


if __name__ == "__main__":
    main()
