"""Presses and releases physical keys (X key codes) through XTEST, as a keyboard does:
the layout decides what they mean, not this helper."""
import sys
import time

from Xlib import X, display
from Xlib.ext import xtest

d = display.Display()
for code in sys.argv[1:]:
    for kind in (X.KeyPress, X.KeyRelease):
        xtest.fake_input(d, kind, int(code))
        d.sync()
        time.sleep(0.03)
d.close()
