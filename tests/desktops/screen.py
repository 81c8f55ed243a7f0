#!/usr/bin/env python3
"""What the desktop's screen shows, read through the compositor's own
screenshot D-Bus: GNOME Shell's org.gnome.Shell.Screenshot (which answers a
client that owns the name org.gnome.Screenshot) or KWin's
org.kde.KWin.ScreenShot2 (which answers any client when KWin runs with
KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1). Neither flashes nor plays a sound.

  screen.py gnome|kde shot FILE [cursor]
      the whole layout as a picture file (PNG from GNOME, binary PPM from
      KDE), with the live cursor drawn in where `cursor` is given
  screen.py gnome|kde watch SECONDS X,Y,W,H...
      the areas read in turn, a round every 16 ms at most, for SECONDS: says
      "watching" as it begins, "white MS" for each round where every area
      was white (every channel of nearly every pixel 0xf0 or more: a white
      frame over the whole screen), and at the end how many rounds it read
"""
import os
import struct
import sys
import time
import zlib

import dbus


class Gnome:
    def __init__(self, bus):
        bus.request_name("org.gnome.Screenshot")
        self.shell = dbus.Interface(bus.get_object("org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot"),
                                    "org.gnome.Shell.Screenshot")
        self.file = os.path.join(os.environ["XDG_RUNTIME_DIR"], "screen-%d.png" % os.getpid())

    def shot(self, path, cursor):
        done, _ = self.shell.Screenshot(cursor, False, path)
        if not done:
            raise RuntimeError("GNOME Shell took no screenshot")

    def read(self, area):
        done, _ = self.shell.ScreenshotArea(*area, False, self.file)
        if not done:
            raise RuntimeError("GNOME Shell took no screenshot")
        with open(self.file, "rb") as f:
            data = f.read()
        os.unlink(self.file)
        return decode_png(data)


class Kde:
    def __init__(self, bus):
        self.kwin = dbus.Interface(bus.get_object("org.kde.KWin", "/org/kde/KWin/ScreenShot2"),
                                   "org.kde.KWin.ScreenShot2")

    def shot(self, path, cursor):
        width, height, rgb = self.capture(None, cursor)
        with open(path, "wb") as f:
            f.write(b"P6 %d %d 255\n" % (width, height) + rgb)

    def read(self, area):
        return self.capture(area, False)

    def capture(self, area, cursor):
        options = dbus.Dictionary({"include-cursor": cursor, "native-resolution": True}, signature="sv")
        readable, writable = os.pipe()
        try:
            if area:
                answer = self.kwin.CaptureArea(*area, options, dbus.types.UnixFd(writable))
            else:
                answer = self.kwin.CaptureWorkspace(options, dbus.types.UnixFd(writable))
        finally:
            os.close(writable)
        chunks = []
        while chunk := os.read(readable, 1 << 20):
            chunks.append(chunk)
        os.close(readable)
        data = b"".join(chunks)
        width, height, stride = int(answer["width"]), int(answer["height"]), int(answer["stride"])
        # QImage's 32-bit formats: B, G, R, A in memory on a little-endian machine.
        rows = [data[y * stride:y * stride + width * 4] for y in range(height)]
        packed = b"".join(rows)
        rgb = bytearray(width * height * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = packed[2::4], packed[1::4], packed[0::4]
        return width, height, bytes(rgb)


def decode_png(data):
    """8-bit RGB or RGBA, not interlaced, as cairo writes them: width, height,
    RGB. (Plain Python: for the small areas the watch reads.)"""
    pos, width, height, depth, kind, idat = 8, 0, 0, 0, 0, []
    while pos < len(data):
        length, tag = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if tag == b"IHDR":
            width, height, depth, kind = struct.unpack(">IIBB", body[:10])
        elif tag == b"IDAT":
            idat.append(body)
        pos += 12 + length
    if depth != 8 or kind not in (2, 6):
        raise RuntimeError("a PNG of depth %d, colour type %d" % (depth, kind))
    channels = 3 if kind == 2 else 4
    raw = zlib.decompress(b"".join(idat))
    row_bytes = width * channels
    previous = bytearray(row_bytes)
    out = bytearray()
    for y in range(height):
        start = y * (row_bytes + 1)
        kind_of_filter, row = raw[start], bytearray(raw[start + 1:start + 1 + row_bytes])
        for i in range(row_bytes):
            a = row[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind_of_filter == 1:
                row[i] = (row[i] + a) & 0xFF
            elif kind_of_filter == 2:
                row[i] = (row[i] + b) & 0xFF
            elif kind_of_filter == 3:
                row[i] = (row[i] + (a + b) // 2) & 0xFF
            elif kind_of_filter == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        previous = row
        out += row if channels == 3 else b"".join(bytes(row[x:x + 3]) for x in range(0, row_bytes, 4))
    return width, height, bytes(out)


def white(rgb):
    pixels = len(rgb) // 3
    bright = sum(1 for i in range(0, len(rgb), 3) if min(rgb[i], rgb[i + 1], rgb[i + 2]) >= 0xF0)
    return bright * 10 >= pixels * 9


def main():
    desktop, command = sys.argv[1], sys.argv[2]
    reader = (Gnome if desktop == "gnome" else Kde)(dbus.SessionBus())
    if command == "shot":
        reader.shot(sys.argv[3], len(sys.argv) > 4 and sys.argv[4] == "cursor")
        return
    seconds = float(sys.argv[3])
    areas = [tuple(int(v) for v in a.split(",")) for a in sys.argv[4:]]
    print("watching", flush=True)
    start = time.monotonic()
    rounds = 0
    while time.monotonic() - start < seconds:
        began = time.monotonic()
        if all([white(reader.read(area)[2]) for area in areas]):
            print("white %d" % ((began - start) * 1000), flush=True)
        rounds += 1
        rest = 0.016 - (time.monotonic() - began)
        if rest > 0:
            time.sleep(rest)
    took = time.monotonic() - start
    print("rounds %d in %.1f s, one every %d ms" % (rounds, took, took * 1000 / max(rounds, 1)), flush=True)


if __name__ == "__main__":
    main()
