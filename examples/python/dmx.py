"""Calling Lumivar.dll from Python with ctypes.

Put the Lumivar.dll of the Python's bitness beside this file: the package's x86 one for a
32-bit Python, its x64 one for a 64-bit Python (struct.calcsize("P") * 8 says which).
"""
import ctypes
import os
import time

# WinDLL: the stdcall convention. A full path, so that no other Lumivar.dll is picked up.
lumivar = ctypes.WinDLL(os.path.join(os.path.dirname(os.path.abspath(__file__)), "Lumivar.dll"))

Frame = ctypes.c_uint8 * 512
# A frame period: the line's 22.6 ms for the frame plus the pause after it, 30 ms unless
# SetDmxRate says otherwise.
FRAME_PERIOD = 0.023 + 0.030

lumivar.Lumivar.argtypes = []
lumivar.Lumivar.restype = ctypes.c_int32
lumivar.CloseDmx.argtypes = []
lumivar.CloseDmx.restype = ctypes.c_int32
lumivar.UpdateDmx.argtypes = [ctypes.POINTER(ctypes.c_uint8)]
lumivar.UpdateDmx.restype = ctypes.c_int32
lumivar.SetDmxRate.argtypes = [ctypes.c_int32]
lumivar.SetDmxRate.restype = ctypes.c_int32
lumivar.SetStartCode.argtypes = [ctypes.c_int32]
lumivar.SetStartCode.restype = ctypes.c_int32

if lumivar.Lumivar() == 1:
    frame = Frame()
    for level in range(0, 256, 15):
        frame[0] = level
        lumivar.UpdateDmx(frame)
        time.sleep(0.05)
    # CloseDmx stops at once. The last levels go out in the frame that begins after the last
    # UpdateDmx, within a frame period, and that frame is whole once the next one begins: two
    # frame periods, with a margin.
    time.sleep(2 * FRAME_PERIOD + 0.02)
    lumivar.CloseDmx()
