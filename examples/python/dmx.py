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
    lumivar.CloseDmx()
