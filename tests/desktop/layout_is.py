"""Exits 0 when the key left of "1" (key code 49) gives the key symbol with the given number."""
import sys

from Xlib import display

d = display.Display()
sym = d.keycode_to_keysym(49, 0)
d.close()
sys.exit(0 if sym == int(sys.argv[1], 0) else 1)
